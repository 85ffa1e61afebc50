#include "host/module.h"

#include <unordered_set>

#include "host/element_kinds.h"

namespace host {

bool valid_gauge_name(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

namespace {

template <class T>
T* export_of(HMODULE handle, const char* name) {
    return reinterpret_cast<T*>(GetProcAddress(handle, name));
}

}  // namespace

Module::Module(const std::filesystem::path& dir, const std::string& name, PANELS* panels) : name_(name) {
    if (!valid_gauge_name(name)) {
        throw HostError("invalid gauge name \"" + excerpt(name) + "\": use only letters, digits and underscores");
    }
    path_ = dir / (name + ".gau");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) {
        throw HostError("no gauge module " + excerpt(name) + ".gau in " + dir.string());
    }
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
    try {
        linkage_ = export_of<MODULE_LINKAGE>(handle_, "Linkage");
        auto* imports = export_of<IMPORT_TABLE>(handle_, "ImportTable");
        if (linkage_ == nullptr) throw HostError(path_.string() + " is not a gauge module: it exports no Linkage");
        if (imports == nullptr) throw HostError(path_.string() + " is not a gauge module: it exports no ImportTable");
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
        if (panels != nullptr && imports->panels.id == IMPORT_PANELS_ID) imports->panels.ptr = panels;

        std::unordered_set<ELEMENT_HEADER*> seen;
        for (ELEMENT_HEADER* e = gauge_->elements_list; e != nullptr; e = e->next_element) {
            if (!seen.insert(e).second || chain_.size() == kMaxChainLength) {
                throw HostError(path_.string() + ": the element chain does not end");
            }
            if (find_element_kind(e->element_type) == nullptr) {
                throw HostError(path_.string() + ": element " + std::to_string(chain_.size() + 1) +
                                " has unknown kind " + std::to_string(e->element_type));
            }
            chain_.push_back({e, e->image_flags});
        }

        if (MOUSERECT* rects = gauge_->mouse_rect) {
            std::size_t n = 0;
            while (rects[n].rect_type != MOUSE_RECT_EOL) {
                if (++n == kMaxMouseRects) throw HostError(path_.string() + ": the mouse rectangle list does not end");
            }
            mouse_ = {rects, n + 1};
        }
    } catch (...) {
        FreeLibrary(handle_);
        throw;
    }
}

Module::~Module() {
    if (handle_ != nullptr) FreeLibrary(handle_);
}

}  // namespace host
