/*
 * Loads a gauge library, natively or through the emulated process, and checks the records it
 * exports. The constructor either finishes with a usable linkage, gauge, element chain and mouse
 * list or throws, so the call functions at the end use the stored gauge without testing it again.
 * Each call function picks the emulated route when there is one and otherwise calls the library's
 * own callback.
 */
#include "host/module.h"

#include <unordered_set>

#include "host/element_kinds.h"
#if defined(GAUGES_WITH_I386)
#include "host/i386_module.h"
#else
namespace host::i386 {
// An empty definition is enough here: the unique_ptr member needs a complete type to be destroyed,
// even in a build where it stays null.
class GaugeRecords {};
}  // namespace host::i386
#endif

namespace host {

bool valid_gauge_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        // Explicit ranges do not depend on the locale, and dots and slashes fail them, so "../x"
        // cannot lead out of the module directory.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

namespace {

template <class T>
T* export_of(HMODULE handle, const char* name) {
    // Null when the name is not exported. Nothing checks that the symbol really is a T.
    return reinterpret_cast<T*>(GetProcAddress(handle, name));
}

}  // namespace

Module::Module(const std::filesystem::path& dir, const std::string& name, PANELS* panels) : name_(name) {
    if (!valid_gauge_name(name)) {
        throw HostError("invalid gauge name \"" + excerpt(name) + "\": use only letters, digits and underscores");
    }
    path_ = dir / (name + ".gau");
    std::error_code ec;
    // With the error code, a failed lookup counts as no file and ends in the HostError below
    // instead of a filesystem_error.
    if (!std::filesystem::is_regular_file(path_, ec)) {
        throw HostError("no gauge module " + excerpt(name) + ".gau in " + dir.string());
    }
    // Stays null for an emulated module, so has_imports carries the result of the check for both
    // kinds.
    IMPORT_TABLE* imports = nullptr;
    bool has_imports = false;
#if defined(GAUGES_WITH_I386)
    if (i386::looks_like_pe(path_)) {
        // A Windows module on a host that is not Windows: the 32-bit ones run
        // in the emulated process, exactly as built.
        emulated_ = std::make_unique<i386::GaugeRecords>(path_, name_, panels);
        linkage_ = emulated_->linkage();
        has_imports = emulated_->has_import_table();
    }
#endif
    if (!emulated_) {
#if defined(_WIN32)
        // A full path in Windows' own spelling, as the loader documents it.
        handle_ = LoadLibraryA(std::filesystem::absolute(path_).make_preferred().string().c_str());
#else
        handle_ = LoadLibraryA(path_.string().c_str());
#endif
        if (handle_ == nullptr) {
#if defined(_WIN32)
            throw HostError(path_.string() + " is not a gauge module: it cannot be loaded as a library");
#else
            throw HostError(path_.string() + " is not a gauge module: " + libsvc_last_error());
#endif
        }
    }
    try {
        if (!emulated_) {
            linkage_ = export_of<MODULE_LINKAGE>(handle_, "Linkage");
            imports = export_of<IMPORT_TABLE>(handle_, "ImportTable");
            has_imports = imports != nullptr;
        }
        if (linkage_ == nullptr) throw HostError(path_.string() + " is not a gauge module: it exports no Linkage");
        if (!has_imports) throw HostError(path_.string() + " is not a gauge module: it exports no ImportTable");
        // Checked before gauge_header_ptr is followed, so a record with another id is not read any
        // further.
        if (linkage_->module_id != MODULE_LINKAGE_ID) {
            throw HostError(path_.string() + " is not a gauge module: its Linkage has module id " +
                            std::to_string(linkage_->module_id));
        }
        gauge_ = linkage_->gauge_header_ptr[0];
        if (gauge_ == nullptr) throw HostError(path_.string() + " declares no gauge");
        if (gauge_->gauge_name == nullptr || name_ != gauge_->gauge_name) {
            throw HostError(path_.string() + " declares the gauge \"" +
                            std::string(gauge_->gauge_name ? gauge_->gauge_name : "") + "\", not " + name_);
        }
        if (gauge_->gauge_callback == nullptr) throw HostError(path_.string() + ": the gauge has no callback");

        // The panel functions, before any call into the module.
        // (The emulated module's loader wrote its own.)
        if (panels != nullptr && imports != nullptr && imports->panels.id == IMPORT_PANELS_ID) imports->panels.ptr = panels;

        std::unordered_set<ELEMENT_HEADER*> seen;
        for (ELEMENT_HEADER* e = gauge_->elements_list; e != nullptr; e = e->next_element) {
            // A repeated header ends a loop early: A, B, A throws at the third step. The length
            // limit stops a chain that never repeats; 4096 elements pass, one more throws.
            if (!seen.insert(e).second || chain_.size() == kMaxChainLength) {
                throw HostError(path_.string() + ": the element chain does not end");
            }
            if (find_element_kind(e->element_type) == nullptr) {
                throw HostError(path_.string() + ": element " + std::to_string(chain_.size() + 1) +
                                " has unknown kind " + std::to_string(e->element_type));
            }
            // The flags are copied so the declared value survives later changes to the header.
            chain_.push_back({e, e->image_flags});
        }

        if (MOUSERECT* rects = gauge_->mouse_rect) {
            std::size_t n = 0;
            while (rects[n].rect_type != MOUSE_RECT_EOL) {
                if (++n == kMaxMouseRects) throw HostError(path_.string() + ": the mouse rectangle list does not end");
            }
            // The span includes the end entry: with three rectangles n is 3 and the span holds 4.
            // Without a list it stays empty.
            mouse_ = {rects, n + 1};
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is released here;
        // emulated_ frees itself as a member.
        if (handle_ != nullptr) FreeLibrary(handle_);
        throw;
    }
}

Module::~Module() {
    if (handle_ != nullptr) FreeLibrary(handle_);
}

void Module::call_gauge(SINT32 service_id, UINT32 extra) {
#if defined(GAUGES_WITH_I386)
    if (emulated_) return emulated_->call_gauge(service_id, extra);
#endif
    gauge_->gauge_callback(gauge_, service_id, extra);
}

std::optional<double> Module::call_update(ELEMENT_HEADER& element, const ElementKind& kind, std::size_t axis) {
#if defined(GAUGES_WITH_I386)
    if (emulated_) return emulated_->call_update(element, kind, axis);
#endif
    // The axis indexes the kind's table directly, so it must be one the kind has.
    return kind.call(element, kind.axes[axis].callback);
}

void Module::call_mouse(const MOUSERECT& rect, PIXPOINT relative, FLAGS32 flags) {
#if defined(GAUGES_WITH_I386)
    if (emulated_) return emulated_->call_mouse(rect, relative, flags);
#endif
    // The callback gets the address of this call's own copy, valid only until it returns.
    rect.mouse_function(&relative, flags);
}

}  // namespace host
