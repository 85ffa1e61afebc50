// The Windows library services a module and the host use: find a loaded
// library by name, load one, resolve an export, release a reference.
//
// On Windows these are the system's own. Elsewhere the platform library
// provides them over the dynamic loader with Windows' meaning: a bare name
// gets the platform suffix and is searched in the library directories the host
// names; GetModuleHandleA takes no reference; each LoadLibraryA adds one and
// each FreeLibrary drops one; the last unloads. A handle is the address the
// library is mapped at, so a library unloaded and loaded again elsewhere has
// a new handle.
#pragma once

#ifdef _WIN32
// The core of the Windows headers only: the rest declares names of its own
// (winioctl.h's ELEMENT_TYPE) that clash with the panel system's records.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else

#include <cstddef>

#if defined(LIBSVC_BUILD)
#define LIBSVC_API extern "C" __attribute__((visibility("default")))
#else
#define LIBSVC_API extern "C"
#endif

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();
using BOOL = int;

LIBSVC_API HMODULE GetModuleHandleA(const char* name);
LIBSVC_API HMODULE LoadLibraryA(const char* name);
LIBSVC_API FARPROC GetProcAddress(HMODULE module, const char* name);
LIBSVC_API BOOL FreeLibrary(HMODULE module);

// What the host can read and set here that Windows keeps to itself.

// Directories searched, in order, for a library named without a path.
// Replaces the previous list; `dirs` holds `count` paths.
LIBSVC_API void libsvc_set_search_dirs(const char* const* dirs, std::size_t count);

// References held on the library with this bare name (case-insensitive,
// "GaugeSound"), 0 when it is not loaded.
LIBSVC_API int libsvc_refs(const char* name);

// The text of the last failure of LoadLibraryA, for the host's messages.
LIBSVC_API const char* libsvc_last_error();

// A library reports a call here so that the count outlives its unloading.
LIBSVC_API void libsvc_note_call(const char* library, const char* function);
LIBSVC_API unsigned libsvc_call_count(const char* library, const char* function);
LIBSVC_API void libsvc_reset_call_counts();

#endif
