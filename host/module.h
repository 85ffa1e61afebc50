// A loaded gauge module: its library handle and the static records it
// exports, read the way the panel system reads them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/gauges.h"
#include "host/error.h"
#include "platform/libsvc.h"

namespace host {

struct ElementKind;
namespace i386 {
class GaugeRecords;
}

// Letters, digits and underscores only: a gauge name becomes a file name.
bool valid_gauge_name(std::string_view name);

// The elements of a chain in draw order, with each one's declared flags.
struct ChainElement {
    ELEMENT_HEADER* header;
    FLAGS32 declared_flags;
};

// The longest chain the host walks; a longer one is taken for a loop.
inline constexpr std::size_t kMaxChainLength = 4096;
// The longest mouse rectangle list the host walks without an end entry.
inline constexpr std::size_t kMaxMouseRects = 4096;

class Module {
public:
    // Loads <dir>/<name>.gau, checks its records and writes `panels` into its
    // ImportTable (unless null: a look that calls nothing); throws HostError.
    Module(const std::filesystem::path& dir, const std::string& name, PANELS* panels);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    HMODULE handle() const { return handle_; }
    MODULE_LINKAGE& linkage() const { return *linkage_; }
    GAUGEHDR& gauge() const { return *gauge_; }
    const std::vector<ChainElement>& chain() const { return chain_; }
    // The mouse rectangle list up to and including its end entry.
    std::span<MOUSERECT> mouse() const { return mouse_; }

    // A 32-bit Windows module run in the emulated process: the records above
    // are the host's mirrors of its own. Null for a module of this platform.
    i386::GaugeRecords* emulated() const { return emulated_.get(); }

    // The calls into the module's code, made the way its kind of module
    // takes them.
    void call_gauge(SINT32 service_id, UINT32 extra);
    // An element's update callback for one axis of its kind; empty when the
    // element declares none.
    std::optional<double> call_update(ELEMENT_HEADER& element, const ElementKind& kind, std::size_t axis);
    void call_mouse(const MOUSERECT& rect, PIXPOINT relative, FLAGS32 flags);

private:
    std::string name_;
    std::filesystem::path path_;
    HMODULE handle_ = nullptr;
    MODULE_LINKAGE* linkage_ = nullptr;
    GAUGEHDR* gauge_ = nullptr;
    std::vector<ChainElement> chain_;
    std::span<MOUSERECT> mouse_;
    std::unique_ptr<i386::GaugeRecords> emulated_;
};

}  // namespace host
