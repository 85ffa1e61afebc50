// Windows' library services over the dynamic loader.
//
// One registry entry per library file, kept for the life of the process. A
// handle is, as on Windows, the address the library is mapped at: it names
// one mapping, so a caller that kept a handle and what it resolved through it
// can tell, by comparing handles, whether the library it finds now is still
// that mapping. A stale handle resolves nothing, as on Windows once the
// module is gone.
#include "platform/libsvc.h"

#include "platform/elf_file.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

struct Library {
    std::string path;            // canonical file path
    std::string base;            // file name without its extension, for lookups by name
    void* dl = nullptr;          // the loader's handle while loaded
    HMODULE handle = nullptr;    // the address it is mapped at while loaded
    int refs = 0;
};

constexpr const char* kSuffix = ".so";

struct Registry {
    std::deque<Library> libraries;  // stable addresses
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

// The bare name without directory or extension, taken apart once and
// compared without case and without building a string: the sound binding
// asks for it at every update.
Library* find_loaded_by_name(const char* name) {
    const char* start = name;
    const char* dot = nullptr;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '/') {
            start = c + 1;
            dot = nullptr;
        } else if (*c == '.') {
            dot = c;
        }
    }
    const std::size_t length = dot != nullptr ? std::size_t(dot - start) : std::strlen(start);
    for (Library& library : registry().libraries) {
        if (library.refs > 0 && library.base.size() == length && strncasecmp(start, library.base.c_str(), length) == 0) {
            return &library;
        }
    }
    return nullptr;
}

Library* find_loaded(HMODULE handle) {
    if (handle == nullptr) return nullptr;
    for (Library& library : registry().libraries) {
        if (library.refs > 0 && library.handle == handle) return &library;
    }
    return nullptr;
}

// Where the loader mapped the library; its own handle where it does not say.
HMODULE mapping_of(void* dl) {
    link_map* map = nullptr;
    if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_addr != 0) {
        return reinterpret_cast<HMODULE>(map->l_addr);
    }
    return static_cast<HMODULE>(dl);
}

Library* entry_for_path(const std::string& path) {
    for (Library& library : registry().libraries) {
        if (library.path == path) return &library;
    }
    Library& added = registry().libraries.emplace_back();
    added.path = path;
    added.base = strip_extension(file_name(path));
    return &added;
}

}  // namespace

HMODULE GetModuleHandleA(const char* name) {
    if (name == nullptr) return nullptr;
    const Library* library = find_loaded_by_name(name);
    return library != nullptr ? library->handle : nullptr;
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
    Library* library = entry_for_path(canonical(path));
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
        library->handle = mapping_of(library->dl);
    }
    ++library->refs;
    return library->handle;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    const Library* library = find_loaded(module);
    if (library == nullptr || name == nullptr || library->dl == nullptr) return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(library->dl, name));
}

BOOL FreeLibrary(HMODULE module) {
    Library* library = find_loaded(module);
    if (library == nullptr) return 0;
    if (--library->refs == 0) {
        ::dlclose(library->dl);
        library->dl = nullptr;
        library->handle = nullptr;
    }
    return 1;
}

void libsvc_set_search_dirs(const char* const* dirs, std::size_t count) {
    std::vector<std::string>& search = registry().search_dirs;
    search.clear();
    for (std::size_t i = 0; i < count; ++i) search.emplace_back(dirs[i]);
}

int libsvc_refs(const char* name) {
    const Library* library = name != nullptr ? find_loaded_by_name(name) : nullptr;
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
