// A gauge module that is a 32-bit Windows file, run in the emulated process
// (i386_process.h). Its records have 4-byte pointers, so the host works on
// mirrors of them in its own layout: made once at load, the fields a callback
// may change (image flags, source variables, a string's text) written to the
// module's records before each call into it and read back after.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/gauges.h"
#include "host/i386_process.h"
#include "host/resources.h"

namespace host {

struct ElementKind;

namespace i386 {

class GaugeRecords {
public:
    // Loads the file into the process, runs its start-up, writes `panels`
    // (unless null) into its ImportTable and mirrors its records. Throws
    // HostError naming the file on what it cannot load or read.
    GaugeRecords(const std::filesystem::path& path, const std::string& name, PANELS* panels);
    ~GaugeRecords();
    GaugeRecords(const GaugeRecords&) = delete;
    GaugeRecords& operator=(const GaugeRecords&) = delete;

    // Null when the module exports no such record.
    MODULE_LINKAGE* linkage() { return has_linkage_ ? &linkage_ : nullptr; }
    GAUGEHDR* gauge() { return linkage_.gauge_header_ptr[0]; }
    bool has_import_table() const { return import_table_ != 0; }

    void call_gauge(SINT32 service_id, UINT32 extra);
    std::optional<double> call_update(ELEMENT_HEADER& element, const ElementKind& kind, std::size_t axis);
    void call_mouse(const MOUSERECT& rect, PIXPOINT relative, FLAGS32 flags);

    std::vector<Bitmap> bitmaps();

private:
    struct Element;
    void mirror(const std::filesystem::path& path);
    void push();
    void pull();
    Element* element_of(const ELEMENT_HEADER& header);

    Process& process_;
    Image* image_ = nullptr;
    std::string name_;
    Addr import_table_ = 0;
    Addr gauge_addr_ = 0;
    bool has_linkage_ = false;
    MODULE_LINKAGE linkage_{};
    GAUGEHDR gauge_{};
    std::vector<std::unique_ptr<Element>> elements_;
    std::vector<MOUSERECT> mouse_;
    std::vector<Addr> mouse_functions_;
    std::deque<std::string> strings_;
    std::deque<std::vector<NONLINEARITY>> tables_;
    std::deque<std::vector<FAILURE_RECORD>> failures_;
    std::deque<std::vector<MOUSE_ARG>> args_;
};

}  // namespace i386
}  // namespace host
