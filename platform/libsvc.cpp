// Windows' library services over the dynamic loader.
//
// One registry entry per library file, kept for the life of the process so
// that a handle stays a valid key after its library is unloaded (a stale
// handle resolves nothing, as on Windows once the module is gone).
#include "platform/libsvc.h"

#include "platform/elf_file.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct HINSTANCE__ {
    std::string path;      // canonical file path
    std::string base;      // file name without its extension, for lookups by name
    void* dl = nullptr;    // the loader's handle while loaded
    int refs = 0;
};

namespace {

constexpr const char* kSuffix = ".so";

struct Registry {
    std::deque<HINSTANCE__> libraries;  // stable addresses: they are the handles
    std::vector<std::string> search_dirs;
    std::map<std::string, unsigned> calls;
    std::string last_error;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::string file_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string strip_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Windows' rule: a name whose last component has no extension gets the
// platform's; a name with a directory is used as it is, a bare one is searched.
std::string resolve_path(const std::string& name) {
    std::string file = name;
    if (file_name(file).find('.') == std::string::npos) file += kSuffix;
    if (file.find('/') != std::string::npos) return is_file(file) ? file : std::string();
    for (const std::string& dir : registry().search_dirs) {
        const std::string candidate = dir + "/" + file;
        if (is_file(candidate)) return candidate;
    }
    return {};
}

std::string canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result(real);
    std::free(real);
    return result;
}

HINSTANCE__* find_loaded_by_name(const std::string& name) {
    const std::string wanted = strip_extension(file_name(name));
    for (HINSTANCE__& library : registry().libraries) {
        if (library.refs > 0 && same_name(library.base, wanted)) return &library;
    }
    return nullptr;
}

HINSTANCE__* entry_for_path(const std::string& path) {
    for (HINSTANCE__& library : registry().libraries) {
        if (library.path == path) return &library;
    }
    HINSTANCE__& added = registry().libraries.emplace_back();
    added.path = path;
    added.base = strip_extension(file_name(path));
    return &added;
}

}  // namespace

HMODULE GetModuleHandleA(const char* name) {
    if (name == nullptr) return nullptr;
    return find_loaded_by_name(name);
}

HMODULE LoadLibraryA(const char* name) {
    Registry& reg = registry();
    if (name == nullptr || *name == '\0') {
        reg.last_error = "no library name";
        return nullptr;
    }
    const std::string path = resolve_path(name);
    if (path.empty()) {
        reg.last_error = std::string(name) + ": not found";
        return nullptr;
    }
    HINSTANCE__* library = entry_for_path(canonical(path));
    if (library->refs == 0) {
        // The loader maps the file's segments as they are: one cut short (an
        // interrupted copy) would fault when touched rather than fail here.
        std::string damage;
        if (!elf::read(library->path, damage)) {
            reg.last_error = path + " " + damage;
            return nullptr;
        }
        library->dl = ::dlopen(library->path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library->dl == nullptr) {
            const char* why = ::dlerror();
            reg.last_error = why != nullptr ? why : (path + ": cannot be loaded");
            return nullptr;
        }
    }
    ++library->refs;
    return library;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || name == nullptr || module->refs == 0 || module->dl == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(module->dl, name));
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr || module->refs == 0) return 0;
    if (--module->refs == 0) {
        ::dlclose(module->dl);
        module->dl = nullptr;
    }
    return 1;
}

void libsvc_set_search_dirs(const char* const* dirs, std::size_t count) {
    std::vector<std::string>& search = registry().search_dirs;
    search.clear();
    for (std::size_t i = 0; i < count; ++i) search.emplace_back(dirs[i]);
}

int libsvc_refs(const char* name) {
    const HINSTANCE__* library = name != nullptr ? find_loaded_by_name(name) : nullptr;
    return library != nullptr ? library->refs : 0;
}

const char* libsvc_last_error() { return registry().last_error.c_str(); }

void libsvc_note_call(const char* library, const char* function) {
    ++registry().calls[std::string(library) + "!" + function];
}

unsigned libsvc_call_count(const char* library, const char* function) {
    const auto& calls = registry().calls;
    const auto found = calls.find(std::string(library) + "!" + function);
    return found == calls.end() ? 0 : found->second;
}

void libsvc_reset_call_counts() { registry().calls.clear(); }
