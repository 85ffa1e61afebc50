// One emulated 32-bit Windows process for the deliverables: the 32-bit x86
// modules exactly as built, run on the Unicorn CPU emulator. It maps PE32
// files (sections, base relocations), binds their imports to small host
// implementations of the system functions they use, runs their entry points
// and calls into them with the 32-bit conventions. Every module and the
// sound library share the one address space, as in the simulator's process.
//
// Every byte of the process is host memory mapped into the emulator, so a
// record in the process is also readable here at a host address (host()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/gauges.h"

struct uc_struct;

namespace host::i386 {

using Addr = std::uint32_t;

// A file starts with the DOS header every Windows executable has.
bool looks_like_pe(const std::filesystem::path& file);

// A PE32 file mapped into the process.
struct Image {
    std::string file_name;  // as found, e.g. "GaugeSound.dll"
    std::string stem;       // lower case without extension: what GetModuleHandleA matches
    std::filesystem::path path;
    Addr base = 0;
    Addr size = 0;
    Addr entry = 0;  // 0: no entry point
    Addr resource_rva = 0;
    Addr resource_size = 0;
    std::map<std::string, Addr> exports;  // by name
    int refs = 0;
    bool started = false;  // the entry point accepted the load
};

// How the callee must leave the stack.
enum class Convention { Stdcall, Cdecl };
// What the callee returns: in EAX, or a double on the x87 stack.
enum class Returns { Int, Double };

class Process {
public:
    // The one process, made on first use.
    static Process& get();
    // The process, if one has been made.
    static Process* existing();
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Loads a module file (a reference more if loaded already); throws
    // HostError naming the file on anything it cannot load or start.
    Image& load(const std::filesystem::path& path);
    // Drops a reference; the last runs the entry point's detach and unmaps.
    void release(Image& image);
    // A loaded image by the bare name Windows would match ("GaugeSound"), or null.
    Image* find(const std::string& name);

    // The panel functions the modules reach through their ImportTable: the
    // address of the table of stubs that call these.
    Addr panels_table(PANELS* panels);

    // Host memory behind [addr, addr + size), or null when any of it is not
    // mapped.
    std::uint8_t* host(Addr addr, std::uint32_t size);
    // The process address of host memory inside the process, or 0.
    Addr addr_of(const void* p) const;
    // A zero-terminated string of at most `max` bytes; throws when unmapped
    // or longer.
    std::string read_string(Addr addr, std::size_t max, const std::string& what);

    template <class T>
    T* at(Addr addr) {
        return reinterpret_cast<T*>(host(addr, sizeof(T)));
    }

    // Process heap, as the C runtime's malloc gives it.
    Addr alloc(std::uint32_t size);
    void free(Addr addr);

    // Calls the code at `fn` with 32-bit arguments. Checks, after the
    // return, that the callee left the stack as the convention says. Any
    // fault (a wrong convention, an access outside mapped memory, a CPU
    // fault, an unknown system function called, an endless loop) throws
    // HostError naming `module` and `doing`. A call made from inside
    // another (a library's entry point run while a module loads it) nests.
    std::uint32_t call(Addr fn, std::span<const std::uint32_t> args, Convention convention, const std::string& module,
                       const char* doing);
    double call_double(Addr fn, std::span<const std::uint32_t> args, const std::string& module, const char* doing);

    // The process environment (the sound library keeps its counters there).
    std::optional<std::string> environment(const std::string& name) const;

    // The most basic blocks one call from the host may run before it is
    // taken for an endless loop.
    void set_block_budget(std::uint64_t blocks) { block_budget_ = blocks; }
    std::uint64_t block_budget() const { return block_budget_; }

    // The module running now, for the errors of the system functions.
    const std::string& running_module() const { return running_module_; }

    struct Impl;

private:
    Process();
    std::uint64_t run(Addr fn, std::span<const std::uint32_t> args, Convention convention, Returns returns,
                      const std::string& module, const char* doing);

    std::unique_ptr<Impl> impl_;
    std::uint64_t block_budget_ = 50'000'000;
    std::string running_module_;
    friend struct Impl;
};

}  // namespace host::i386
