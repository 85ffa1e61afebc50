/*
 * Runs 32-bit Windows DLLs inside a Unicorn x86 emulator, as one process that the modules share.
 * Loading copies a PE file into mapped memory, relocates it, points its imports at small stubs and
 * calls its entry point. Process::run makes the calls into module code; a stub's int 0x80 leads
 * back through on_interrupt to on_stub, which runs a host function and hands over its result in
 * EAX or kDoubleSlot. Such a function may call into the module again, so runs nest. Hooks record
 * faults and exceptions in Impl, and run turns them into HostError once the emulator has stopped.
 * panels_table must come before a module uses a panel function.
 */
#include "host/i386_process.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

#include "frame/records32.h"
#include "host/error.h"

namespace host::i386 {

namespace {

// The process's layout. Nothing is mapped below 64 KiB, so a null pointer
// and small offsets from it fault; gaps between the areas fault too.
constexpr Addr kStackBase = 0x00100000;
constexpr Addr kStackSize = 0x00100000;  // 1 MiB, as Windows gives a thread by default
constexpr Addr kStubBase = 0x00300000;   // one stub per system function bound
constexpr Addr kStubSize = 16;
constexpr Addr kStubArea = 0x00010000;
constexpr Addr kDataBase = 0x00320000;   // the return pad, the panel table, scratch
constexpr Addr kDataSize = 0x00010000;
constexpr Addr kThreadBase = 0x00340000;  // the thread's TEB page, the PEB page, the descriptor table
constexpr Addr kTeb = kThreadBase;
constexpr Addr kPeb = kThreadBase + 0x1000;
constexpr Addr kGdt = kThreadBase + 0x2000;
constexpr Addr kHeapBase = 0x01000000;
constexpr Addr kHeapChunk = 0x01000000;  // the heap grows by 16 MiB ...
constexpr Addr kHeapEnd = 0x10000000;    // ... up to 240 MiB
constexpr Addr kImageLow = 0x10000000;   // where a module that cannot have its own base goes
constexpr Addr kPage = 0x1000;

// The data area's fixed places.
constexpr Addr kReturnPad = kDataBase;           // calls returning in EAX return here
// The instruction takes six bytes, up to kDataBase + 0x16, so it ends before the slot it writes at
// + 0x20.
constexpr Addr kDoublePad = kDataBase + 0x10;    // calls returning a double: fstp qword [kDoubleSlot]
// Used in both directions: on_stub fills it before a stub's fld, and the double pad's fstp fills
// it before run reads it.
constexpr Addr kDoubleSlot = kDataBase + 0x20;   // the double a call or a system function returns
constexpr Addr kErrnoSlot = kDataBase + 0x28;
constexpr Addr kPanelsTable = kDataBase + 0x40;  // records32::PANELS
constexpr Addr kIobArea = kDataBase + 0x100;     // the C runtime's three standard streams
constexpr Addr kMbCurMax = kDataBase + 0x200;    // int: bytes of the longest character (1)
constexpr Addr kLconv = kDataBase + 0x240;       // the C locale's struct lconv
// The offsets matter to the users of this area: "." is at 0, the empty text is its terminator at
// 1, "C" is at 2 and "unknown error" at 4.
constexpr Addr kTexts = kDataBase + 0x300;       // ".", "", "C", "unknown error"

// The largest file load accepts. The image it unfolds into may be four times as large, 256 MiB.
constexpr std::uint32_t kMaxFile = 64u << 20;

// Rounds up to a multiple of a, which must be a power of two for the mask to work:
// align_up(0x1234, 0x1000) is 0x2000, and 0x2000 stays as it is.
Addr align_up(Addr v, Addr a) { return (v + a - 1) & ~(a - 1); }

// Pads to eight digits, so 0x1F becomes 0x0000001f.
std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

// Changes ASCII letters only, so the result does not depend on the host's locale.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The bare name Windows matches a loaded library by: no directory, no ".dll".
std::string stem_of(std::string name) {
    // Both separators count, since the names come from Windows modules as well as from host paths.
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    name = lower(name);
    // The size test keeps a file named just ".dll" from ending up with an empty name. Other
    // extensions stay: "C:\X\FOO.DLL" gives "foo", but "FOO.GAU" gives "foo.gau".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
    return name;
}

// A mapped area of the process. The host memory behind it comes from aligned_alloc and belongs to
// the region until unmap or ~Process frees it; the size is in whole pages.
struct Region {
    Addr size;
    std::uint8_t* memory;
};

}  // namespace

// A quick test of the first two bytes; a file that is missing or shorter than that gives false.
// Whether the file can really be loaded is found out by load.
bool looks_like_pe(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[2] = {};
    return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

// A system function as a module imports it: which library, which name, how
// it takes its arguments and what it returns.
struct Args;
struct SystemFunction {
    const char* library;  // lower case
    const char* name;
    // Zero and -1 give the same plain return in stub_for, because with no arguments to pop the two
    // conventions agree.
    int stdcall_args;     // the words a stdcall function pops; -1: cdecl
    Returns returns;
    std::uint64_t (*run)(Process::Impl&, const Args&);  // the EAX value or the double's bits
};

// What stands behind one stub. The stub at index i lies at kStubBase + 16 * i and on_interrupt
// computes the index back from the address, so entries must not be removed or reordered once code
// is bound to them.
struct Stub {
    std::string library;
    std::string name;
    const SystemFunction* function;  // null: not provided, an error when called
    int panel = -1;                  // a panel function: its index in PANELS
};

// The state behind Process. The system functions and the hooks receive it directly, so they can
// reach memory, modules and the error fields without going through the public class.
struct Process::Impl {
    Process& self;
    uc_engine* uc = nullptr;
    // Regions never overlap, as load asks free_range first and the other areas have fixed places
    // of their own. host relies on this when it looks at one candidate only.
    std::map<Addr, Region> regions;  // by start
    std::vector<Stub> stubs;
    // The library part is the stem_of form, so "KERNEL32.dll" and "kernel32" share an entry. The
    // panel functions' stubs are not in here; modules reach them through the panel table.
    std::map<std::string, Addr> stub_by_name;  // "library!name"
    // Held by pointer so that an Image& stays valid while the vector grows, for instance when an
    // entry point loads another library.
    std::vector<std::unique_ptr<Image>> images;
    // Borrowed from the caller of panels_table, and null until then.
    PANELS* panels = nullptr;

    // Heap: a bump allocator with exact-size reuse; sizes kept in a header.
    Addr heap_top = kHeapBase;
    // The end of the mapped part of the heap. It moves up by whole chunks, and heap_top never
    // passes it.
    Addr heap_mapped = kHeapBase;
    // Released blocks by their rounded size, which is what alloc searches for.
    std::multimap<std::uint32_t, Addr> free_blocks;

    // The process's own variables, empty at the start and filled by SetEnvironmentVariableA. The
    // host's environment is not looked at.
    std::map<std::string, std::string> environment;
    std::uint32_t last_error = 0;
    std::vector<std::uint32_t> tls_slots;

    // The call going on.
    int depth = 0;
    // Blocks of code run since the outermost call began. Nested calls add to the same count, so
    // they cannot stretch the budget.
    std::uint64_t blocks = 0;
    // The hooks' description of what went wrong, phrased to follow "module: doing " in the message
    // that run builds.
    std::string fault;
    // An exception raised in a host function while the emulator is on the stack. It is parked here
    // until run can throw it again outside the emulator.
    std::exception_ptr thrown;
    std::vector<std::filesystem::path> search_dirs;  // the directories of the loaded modules

    explicit Impl(Process& p) : self(p) {}

    void check(uc_err err, const char* what) {
        if (err != UC_ERR_OK) throw HostError(std::string("the 32-bit emulator: ") + what + ": " + uc_strerror(err));
    }

    // Tells whether a range may be mapped, keeping clear of the lowest and highest 64 KiB. Sums
    // are made in 64 bits so a range near 4 GiB cannot wrap. Ranges are half-open: with a region
    // of 0x20000 bytes at 0x10000000, one starting at 0x10020000 does not overlap it.
    bool free_range(Addr start, Addr size) const {
        if (start < 0x10000 || std::uint64_t(start) + size > 0xFFFF0000ull) return false;
        for (const auto& [s, r] : regions) {
            if (start < s + r.size && s < start + size) return false;
        }
        return true;
    }

    // Gives the emulator host memory to use directly, so a write on either side is at once visible
    // to the other. The size is rounded first because the allocation and the emulator both need
    // whole pages.
    std::uint8_t* map(Addr start, Addr size) {
        size = align_up(size, kPage);
        auto* memory = static_cast<std::uint8_t*>(std::aligned_alloc(kPage, size));
        if (memory == nullptr) throw HostError("the 32-bit emulator: out of memory");
        // Modules count on fresh memory being zero: the part of a section the file does not store
        // is never written by load, and alloc does not clear a block cut from a new chunk.
        std::memset(memory, 0, size);
        const uc_err err = uc_mem_map_ptr(uc, start, size, UC_PROT_ALL, memory);
        if (err != UC_ERR_OK) {
            // Freed by hand, as check throws and no region owns the memory yet.
            std::free(memory);
            check(err, "mapping memory");
        }
        regions[start] = Region{size, memory};
        forget_code(start, size);
        return memory;
    }

    // The emulator keeps its translations of code by address: a module
    // loaded where another was unloaded must not run the other's code.
    void forget_code(Addr start, Addr size) {
        uc_ctl_remove_cache(uc, start, std::uint64_t(start) + size);
        uc_ctl_flush_tlb(uc);
    }

    // Takes the area from the emulator before freeing its memory, which the emulator would
    // otherwise still use. Pointers obtained from host into this area are dead afterwards. A start
    // that is not mapped is ignored.
    void unmap(Addr start) {
        const auto found = regions.find(start);
        if (found == regions.end()) return;
        uc_mem_unmap(uc, start, found->second.size);
        forget_code(start, found->second.size);
        std::free(found->second.memory);
        regions.erase(found);
    }

    // Translates an address of the process to host memory, or gives null unless the whole range
    // lies in one region. For the stack, which ends at 0x00200000, host(0x001FFFFE, 4) is null,
    // since two of the four bytes fall outside.
    std::uint8_t* host(Addr addr, std::uint32_t size) {
        // upper_bound finds the first region starting after the address, so the one before it is
        // the only one that can contain it.
        auto it = regions.upper_bound(addr);
        if (it == regions.begin()) return nullptr;
        --it;
        const Addr off = addr - it->first;
        if (std::uint64_t(off) + size > it->second.size) return nullptr;
        return it->second.memory + off;
    }

    // Reads through memcpy, as module addresses need not be aligned. The error starts with a verb
    // because run puts the module and what it was doing in front.
    std::uint32_t u32(Addr addr) {
        const std::uint8_t* p = host(addr, 4);
        if (p == nullptr) throw HostError("reads unmapped memory at " + hex(addr));
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    void put32(Addr addr, std::uint32_t v) {
        std::uint8_t* p = host(addr, 4);
        if (p == nullptr) throw HostError("writes unmapped memory at " + hex(addr));
        std::memcpy(p, &v, 4);
    }

    std::uint32_t reg(int r) {
        std::uint32_t v = 0;
        uc_reg_read(uc, r, &v);
        return v;
    }
    void set_reg(int r, std::uint32_t v) { uc_reg_write(uc, r, &v); }

    // Returns a zeroed block aligned to 16, or 0 when the heap is exhausted. Sixteen bytes in
    // front of each block keep its rounded size. On a fresh heap alloc(20) needs 32 bytes: the
    // block is at 0x01000010 and heap_top moves from 0x01000000 to 0x01000030. A request for 0
    // bytes still gets a block of 16.
    Addr alloc(std::uint32_t size) {
        const std::uint32_t need = align_up(std::max<std::uint32_t>(size, 1), 16);
        const auto reuse = free_blocks.find(need);
        if (reuse != free_blocks.end()) {
            const Addr block = reuse->second;
            free_blocks.erase(reuse);
            // A reused block holds old data; clearing it gives the same zeroed memory as a new
            // block, which calloc depends on.
            std::memset(host(block, need), 0, need);
            return block;
        }
        // With its header such a block would not fit in any chunk.
        if (need > kHeapChunk - 16) return 0;
        // A block never crosses the end of a chunk: each chunk is its own host memory.
        const Addr chunk_end = align_up(heap_top + 1, kHeapChunk);
        // The rest of the chunk is given up. With heap_top at 0x01FFFFE0 and 32 bytes needed,
        // header and block would end at 0x02000010, so the block goes into the chunk at
        // 0x02000000. The + 1 above makes a heap_top exactly on a boundary count as the next
        // chunk's start.
        if (heap_top + 16 + need > chunk_end) heap_top = chunk_end;
        // One new chunk is enough, because the block was just made to fit within a single chunk.
        if (heap_top + 16 + need > heap_mapped) {
            if (heap_mapped >= kHeapEnd) return 0;
            map(heap_mapped, kHeapChunk);
            heap_mapped += kHeapChunk;
        }
        const Addr block = heap_top + 16;
        put32(heap_top, need);
        heap_top += 16 + need;
        return block;
    }

    // Accepts 0 as free does. The block stays mapped with its header, waiting in free_blocks for a
    // request of the same rounded size; neighbouring blocks are not joined.
    void release_block(Addr block) {
        if (block == 0) return;
        if (block < kHeapBase + 16 || block >= heap_top) {
            throw HostError("frees " + hex(block) + ", which the heap never gave");
        }
        free_blocks.emplace(u32(block - 16), block);
    }

    // The rounded size, not the one asked for: a request of 20 bytes reports 32.
    std::uint32_t block_size(Addr block) { return u32(block - 16); }

    Addr stub_for(const std::string& library, const std::string& name);
    Image& load(const std::filesystem::path& path);
    void start(Image& image);
    void release(Image& image);
    void on_stub(std::size_t index);
};

// The arguments of a system function, read from the module's stack on demand. At a stub's first
// instruction ESP points at the return address, so word 0 is at esp + 4 and word 2 at esp + 12.
struct Args {
    Process::Impl& p;
    Addr esp;  // at the return address
    std::uint32_t u(int word) const { return p.u32(esp + 4 + 4 * Addr(word)); }
    std::int32_t i(int word) const { return static_cast<std::int32_t>(u(word)); }
    // A double takes two words, the low half first, so the argument after it starts two words
    // further on.
    double d(int word) const {
        const std::uint64_t bits = std::uint64_t(u(word)) | std::uint64_t(u(word + 1)) << 32;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // Copies the text, of at most 4095 characters, so it stays valid when the module's memory
    // changes. `what` names the argument in the error.
    std::string str(int word, const char* what) const { return p.self.read_string(u(word), 4096, what); }
};

namespace {

// Carries a double through the 64-bit result that SystemFunction::run has for both kinds of
// return.
std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

using Impl = Process::Impl;

// --- KERNEL32 ---------------------------------------------------------------

std::uint64_t k_nothing(Impl&, const Args&) { return 0; }
std::uint64_t k_true(Impl&, const Args&) { return 1; }
std::uint64_t k_get_last_error(Impl& p, const Args&) { return p.last_error; }
std::uint64_t k_set_last_error(Impl& p, const Args& a) {
    p.last_error = a.u(0);
    return 0;
}
std::uint64_t k_current_process(Impl&, const Args&) { return 0xFFFFFFFFu; }
// This and the thread id below must agree with the words the constructor stores in the TEB at 0x20
// and 0x24.
std::uint64_t k_process_id(Impl&, const Args&) { return 0x100; }
std::uint64_t k_thread_id(Impl&, const Args&) { return 0x104; }
// The clock never advances, so two readings differ by 0. A module that waits for it to move on is
// stopped by the block budget.
std::uint64_t k_tick_count(Impl&, const Args&) { return 1000; }

// Times are fixed: the modules' results must not depend on when they ran.
std::uint64_t k_system_time(Impl& p, const Args& a) {
    p.put32(a.u(0), 0);
    p.put32(a.u(0) + 4, 0x01D00000);
    return 0;
}
std::uint64_t k_performance_counter(Impl& p, const Args& a) {
    p.put32(a.u(0), 1);
    p.put32(a.u(0) + 4, 0);
    return 1;
}

std::uint64_t k_get_module_handle(Impl& p, const Args& a) {
    if (a.u(0) == 0) return 0;  // no program image in this process
    Image* image = p.self.find(a.str(0, "GetModuleHandleA's name"));
    if (image == nullptr) {
        p.last_error = 126;  // ERROR_MOD_NOT_FOUND
        return 0;
    }
    return image->base;
}

// A wide name, as far as a library's name goes: ASCII.
std::uint64_t k_get_module_handle_w(Impl& p, const Args& a) {
    // Null asks for the program's own module, and there is none here.
    if (a.u(0) == 0) return 0;
    std::string name;
    for (Addr at = a.u(0);; at += 2) {
        const std::uint8_t* w = p.host(at, 2);
        if (w == nullptr) throw HostError("GetModuleHandleW's name reaches unmapped memory at " + hex(at));
        if (w[0] == 0 && w[1] == 0) break;
        // A character beyond the low byte, or more than 4096 of them, cannot name a library of
        // ours, so the answer is "not loaded" and not an error.
        if (w[1] != 0 || name.size() == 4096) return 0;
        name.push_back(static_cast<char>(w[0]));
    }
    Image* image = p.self.find(name);
    if (image == nullptr) p.last_error = 126;
    return image != nullptr ? image->base : 0;
}

std::uint64_t k_load_library(Impl& p, const Args& a) {
    const std::string name = a.str(0, "LoadLibraryA's name");
    // Matched by stem alone, so a started module of that name is used whichever directory it came
    // from. The added reference is what a later FreeLibrary takes back.
    if (Image* loaded = p.self.find(name)) {
        ++loaded->refs;
        return loaded->base;
    }
    // A bare name is searched beside the modules, as the simulator finds
    // libraries beside its own program; ".dll" is added when it has no
    // extension.
    std::string file = name;
    // "foo" becomes "foo.dll", while "foo.gau" is looked for as it is.
    if (std::filesystem::path(file).extension().empty()) file += ".dll";
    for (const auto& dir : p.search_dirs) {
        std::error_code ec;
        const auto candidate = dir / file;
        // load runs the library's entry point as a nested call before this returns, and it may add
        // to search_dirs, so the loop must not continue after it. A file that exists but cannot be
        // loaded throws; null is returned only when no file is found.
        if (std::filesystem::is_regular_file(candidate, ec)) return p.self.load(candidate).base;
    }
    p.last_error = 126;
    return 0;
}

// A module's handle is its base address. The list of images is searched directly, not with find,
// so a module can also ask about itself while its entry point is still running.
std::uint64_t k_get_proc_address(Impl& p, const Args& a) {
    const Addr handle = a.u(0);
    for (const auto& image : p.images) {
        if (image->base != handle) continue;
        // Windows passes an ordinal in place of the name pointer when the value is below 64 KiB,
        // so it must not be read as an address.
        if (a.u(1) < 0x10000) return 0;  // by ordinal: none of ours are
        const auto found = image->exports.find(a.str(1, "GetProcAddress's name"));
        if (found != image->exports.end()) return found->second;
        p.last_error = 127;  // ERROR_PROC_NOT_FOUND
        return 0;
    }
    p.last_error = 6;  // ERROR_INVALID_HANDLE
    return 0;
}

std::uint64_t k_free_library(Impl& p, const Args& a) {
    for (const auto& image : p.images) {
        if (image->base == a.u(0)) {
            // release may erase this image from the list being walked, so the function has to
            // return at once.
            p.self.release(*image);
            return 1;
        }
    }
    p.last_error = 6;
    return 0;
}

// Follows the Windows rule for lengths. For the value "abc" a buffer of 4 receives the text and
// the result is 3, without the terminator; a buffer of 3 is left alone and the result is 4, the
// size needed.
std::uint64_t k_get_environment(Impl& p, const Args& a) {
    const auto found = p.environment.find(a.str(0, "GetEnvironmentVariableA's name"));
    if (found == p.environment.end()) {
        p.last_error = 203;  // ERROR_ENVVAR_NOT_FOUND
        return 0;
    }
    const std::uint32_t size = a.u(2);
    const std::string& value = found->second;
    if (value.size() + 1 > size) return value.size() + 1;
    std::uint8_t* out = p.host(a.u(1), size);
    if (out == nullptr) throw HostError("GetEnvironmentVariableA writes unmapped memory at " + hex(a.u(1)));
    std::memcpy(out, value.c_str(), value.size() + 1);
    return value.size();
}

std::uint64_t k_set_environment(Impl& p, const Args& a) {
    const std::string name = a.str(0, "SetEnvironmentVariableA's name");
    // A null value deletes the variable, which differs from setting it to an empty text.
    if (a.u(1) == 0) {
        p.environment.erase(name);
    } else {
        p.environment[name] = a.str(1, "SetEnvironmentVariableA's value");
    }
    return 1;
}

// Both texts are copied before anything is written, so appending a buffer to itself works. The
// copy starts on the old terminator and brings its own.
std::uint64_t k_lstrcat(Impl& p, const Args& a) {
    const std::string tail = a.str(1, "lstrcatA's text");
    const std::string head = a.str(0, "lstrcatA's buffer");
    std::uint8_t* out = p.host(a.u(0) + Addr(head.size()), Addr(tail.size()) + 1);
    if (out == nullptr) throw HostError("lstrcatA writes past mapped memory at " + hex(a.u(0)));
    std::memcpy(out, tail.c_str(), tail.size() + 1);
    return a.u(0);
}

std::uint64_t k_lstrlen(Impl&, const Args& a) { return a.u(0) == 0 ? 0 : a.str(0, "lstrlenA's text").size(); }

// Describes the whole region around an address, with the size counted from the queried page to the
// region's end. For 0x00101234 in the stack that is page 0x00101000, allocation base 0x00100000
// and size 0xFF000. An address in no region gives 0.
std::uint64_t k_virtual_query(Impl& p, const Args& a) {
    const Addr addr = a.u(0);
    auto it = p.regions.upper_bound(addr);
    if (it == p.regions.begin()) return 0;
    --it;
    if (addr >= it->first + it->second.size) return 0;
    const Addr info = a.u(1);
    const Addr page = addr & ~(kPage - 1);
    const std::uint32_t fields[7] = {page, it->first, 0x40, it->first + it->second.size - page, 0x1000, 0x40, 0x1000000};
    std::uint8_t* out = p.host(info, sizeof fields);
    if (out == nullptr) throw HostError("VirtualQuery writes unmapped memory at " + hex(info));
    std::memcpy(out, fields, sizeof fields);
    return sizeof fields;
}

std::uint64_t k_virtual_protect(Impl& p, const Args& a) {
    if (a.u(3) != 0) p.put32(a.u(3), 0x40);  // PAGE_EXECUTE_READWRITE: all of it is
    return 1;
}

// The slot's number is its position in the vector, and a new slot reads as 0.
std::uint64_t k_tls_alloc(Impl& p, const Args&) {
    p.tls_slots.push_back(0);
    return p.tls_slots.size() - 1;
}
// An index that was never given out reads as 0, the value an empty slot has too.
std::uint64_t k_tls_get(Impl& p, const Args& a) { return a.u(0) < p.tls_slots.size() ? p.tls_slots[a.u(0)] : 0; }
std::uint64_t k_tls_set(Impl& p, const Args& a) {
    if (a.u(0) >= p.tls_slots.size()) return 0;
    p.tls_slots[a.u(0)] = a.u(1);
    return 1;
}

// A module that ends its process must not end the host's. The exception is parked by on_interrupt,
// the emulator is stopped and run throws it on.
[[noreturn]] std::uint64_t k_abort(Impl&, const Args&) { throw HostError("the module ended the process (abort)"); }
[[noreturn]] std::uint64_t k_exit_code(Impl&, const Args& a) {
    throw HostError("the module ended the process (exit code " + std::to_string(a.u(0)) + ")");
}
[[noreturn]] std::uint64_t k_amsg_exit(Impl&, const Args& a) {
    throw HostError("the C runtime stopped the module (runtime error " + std::to_string(a.u(0)) + ")");
}

// --- msvcrt -----------------------------------------------------------------

std::uint64_t c_malloc(Impl& p, const Args& a) { return p.alloc(a.u(0)); }
std::uint64_t c_calloc(Impl& p, const Args& a) {
    // Multiplied in 64 bits: 0x10000 items of 0x10000 bytes would wrap to 0 in 32 and yield a tiny
    // block, but here the result is null. The zeroing calloc promises is done by alloc.
    const std::uint64_t size = std::uint64_t(a.u(0)) * a.u(1);
    return size > 0xFFFFFFFFu ? 0 : p.alloc(static_cast<std::uint32_t>(size));
}
std::uint64_t c_free(Impl& p, const Args& a) {
    p.release_block(a.u(0));
    return 0;
}
std::uint64_t c_realloc(Impl& p, const Args& a) {
    const Addr old = a.u(0);
    const std::uint32_t size = a.u(1);
    if (old == 0) return p.alloc(size);
    const std::uint32_t had = p.block_size(old);
    // had is the rounded size, so a block asked for with 20 bytes can grow to 32 in place.
    // Shrinking never moves a block either.
    if (size <= had && size != 0) return old;
    const Addr fresh = p.alloc(size);
    // The old block is released only after a successful copy, so on failure the module still owns
    // its data.
    if (fresh == 0) return 0;
    std::memcpy(p.host(fresh, std::min(had, size)), p.host(old, std::min(had, size)), std::min(had, size));
    p.release_block(old);
    return fresh;
}

// Checks a range for the C functions and names the caller in the error. A size of 0 gives null
// without looking at the address, so callers handle that case before using the pointer.
std::uint8_t* span_of(Impl& p, Addr addr, std::uint32_t size, const char* who) {
    if (size == 0) return nullptr;
    std::uint8_t* m = p.host(addr, size);
    if (m == nullptr) throw HostError(std::string(who) + " reaches unmapped memory at " + hex(addr));
    return m;
}

std::uint64_t c_memcpy(Impl& p, const Args& a) {
    // memmove, because the table also binds the module's memmove to this function and its ranges
    // may overlap.
    if (a.u(2) != 0) std::memmove(span_of(p, a.u(0), a.u(2), "memcpy"), span_of(p, a.u(1), a.u(2), "memcpy"), a.u(2));
    return a.u(0);
}
std::uint64_t c_memset(Impl& p, const Args& a) {
    if (a.u(2) != 0) std::memset(span_of(p, a.u(0), a.u(2), "memset"), a.i(1), a.u(2));
    return a.u(0);
}
std::uint64_t c_memcmp(Impl& p, const Args& a) {
    if (a.u(2) == 0) return 0;
    // The cast keeps the sign for the module: -1 travels as 0xFFFFFFFF in EAX, which it reads as a
    // negative int.
    return static_cast<std::uint32_t>(
        std::memcmp(span_of(p, a.u(0), a.u(2), "memcmp"), span_of(p, a.u(1), a.u(2), "memcmp"), a.u(2)));
}
std::uint64_t c_strlen(Impl&, const Args& a) { return a.str(0, "strlen's text").size(); }
std::uint64_t c_strcmp(Impl&, const Args& a) {
    return static_cast<std::uint32_t>(std::strcmp(a.str(0, "strcmp's text").c_str(), a.str(1, "strcmp's text").c_str()));
}
std::uint64_t c_strncmp(Impl& p, const Args& a) {
    // Only up to the count is read: the texts need not end within it.
    const std::uint32_t n = a.u(2);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint8_t* x = span_of(p, a.u(0) + k, 1, "strncmp");
        const std::uint8_t* y = span_of(p, a.u(1) + k, 1, "strncmp");
        // Compared as unsigned bytes, as C asks: 0xE9 sorts after 'a' (0x61).
        if (*x != *y) return static_cast<std::uint32_t>(int(*x) - int(*y));
        if (*x == 0) return 0;
    }
    return 0;
}
// The address of a fixed word that the module reads and writes itself. The functions here leave it
// alone.
std::uint64_t c_errno(Impl&, const Args&) { return kErrnoSlot; }
std::uint64_t c_iob(Impl&, const Args&) { return kIobArea; }
std::uint64_t c_nothing(Impl&, const Args&) { return 0; }
std::uint64_t c_localeconv(Impl&, const Args&) { return kLconv; }
// The answer is the same whatever locale is asked for, so the locale never changes.
std::uint64_t c_setlocale(Impl&, const Args&) { return kTexts + 2; }  // "C"
std::uint64_t c_strerror(Impl&, const Args&) { return kTexts + 4; }
std::uint64_t c_atoi(Impl&, const Args& a) {
    return static_cast<std::uint32_t>(std::atoi(a.str(0, "atoi's text").c_str()));
}
std::uint64_t c_strchr(Impl& p, const Args& a) {
    const char c = static_cast<char>(a.u(1));
    for (Addr at = a.u(0);; ++at) {
        const std::uint8_t* b = span_of(p, at, 1, "strchr");
        // Tested before the end of the text, so that searching for the character 0 finds the
        // terminator.
        if (static_cast<char>(*b) == c) return at;
        if (*b == 0) return 0;
    }
}
std::uint64_t c_wcslen(Impl& p, const Args& a) {
    for (Addr n = 0;; ++n) {
        // Windows wide characters take two bytes; the host's own wcslen may use a wider type, so
        // the count is made by hand.
        const std::uint8_t* w = span_of(p, a.u(0) + 2 * n, 2, "wcslen");
        if (w[0] == 0 && w[1] == 0) return n;
    }
}

// The C runtime of a module registers its exit functions in a table of its
// own that this grows (a DLL's atexit); it runs them itself when detached.
std::uint64_t c_dllonexit(Impl& p, const Args& a) {
    const Addr fn = a.u(0), pbegin = a.u(1), pend = a.u(2);
    // Both arguments point at variables of the module, which hold the table's start and the place
    // just past its last entry; a start of 0 means there is no table yet. With two functions
    // registered end - begin is 8 and n is 2, so the new table has 12 bytes, the function goes in
    // at offset 8 and the end is set to table + 12.
    const Addr begin = p.u32(pbegin), end = p.u32(pend);
    const std::uint32_t n = begin == 0 ? 0 : (end - begin) / 4;
    const Addr table = p.alloc((n + 1) * 4);
    if (table == 0) return 0;
    for (std::uint32_t k = 0; k < n; ++k) p.put32(table + 4 * k, p.u32(begin + 4 * k));
    p.put32(table + 4 * n, fn);
    // Released only after its entries were copied. The old table must be a block of this heap, as
    // release_block checks the range and reads the header.
    if (begin != 0) p.release_block(begin);
    p.put32(pbegin, table);
    p.put32(pend, table + 4 * (n + 1));
    return fn;
}

std::uint64_t c_initterm(Impl& p, const Args& a) {
    // The second address is just past the table, and null entries are skipped.
    for (Addr at = a.u(0); at < a.u(1); at += 4) {
        const Addr fn = p.u32(at);
        // Enters the emulator again from inside a system function. run saves the interrupted
        // code's registers and gives this call its own stretch of the stack.
        if (fn != 0) p.self.call(fn, {}, Convention::Cdecl, p.self.running_module(), "a start-up routine of its C runtime");
    }
    return 0;
}

// Doubles through the host's own C library: the same results the native
// modules get.
std::uint64_t m_floor(Impl&, const Args& a) { return bits_of(std::floor(a.d(0))); }
std::uint64_t m_ceil(Impl&, const Args& a) { return bits_of(std::ceil(a.d(0))); }
std::uint64_t m_sqrt(Impl&, const Args& a) { return bits_of(std::sqrt(a.d(0))); }
// The second double starts at word 2, the first taking words 0 and 1.
std::uint64_t m_fmod(Impl&, const Args& a) { return bits_of(std::fmod(a.d(0), a.d(2))); }
std::uint64_t m_pow(Impl&, const Args& a) { return bits_of(std::pow(a.d(0), a.d(2))); }
std::uint64_t m_sin(Impl&, const Args& a) { return bits_of(std::sin(a.d(0))); }
std::uint64_t m_cos(Impl&, const Args& a) { return bits_of(std::cos(a.d(0))); }
std::uint64_t m_tan(Impl&, const Args& a) { return bits_of(std::tan(a.d(0))); }
std::uint64_t m_atan(Impl&, const Args& a) { return bits_of(std::atan(a.d(0))); }
std::uint64_t m_atan2(Impl&, const Args& a) { return bits_of(std::atan2(a.d(0), a.d(2))); }
std::uint64_t m_asin(Impl&, const Args& a) { return bits_of(std::asin(a.d(0))); }
std::uint64_t m_acos(Impl&, const Args& a) { return bits_of(std::acos(a.d(0))); }
std::uint64_t m_exp(Impl&, const Args& a) { return bits_of(std::exp(a.d(0))); }
std::uint64_t m_log(Impl&, const Args& a) { return bits_of(std::log(a.d(0))); }
std::uint64_t m_log10(Impl&, const Args& a) { return bits_of(std::log10(a.d(0))); }
std::uint64_t m_fabs(Impl&, const Args& a) { return bits_of(std::fabs(a.d(0))); }

// The system functions modules may call, found by library stem and exact name. The word count must
// be the real function's: stub_for builds the return from it, and a wrong one would leave the
// caller's stack off after each call. The return kind decides whether the stub loads a double onto
// the x87 stack.
constexpr SystemFunction kSystem[] = {
    {"kernel32", "DeleteCriticalSection", 1, Returns::Int, k_nothing},
    {"kernel32", "EnterCriticalSection", 1, Returns::Int, k_nothing},
    {"kernel32", "InitializeCriticalSection", 1, Returns::Int, k_nothing},
    {"kernel32", "LeaveCriticalSection", 1, Returns::Int, k_nothing},
    {"kernel32", "GetLastError", 0, Returns::Int, k_get_last_error},
    {"kernel32", "SetLastError", 1, Returns::Int, k_set_last_error},
    {"kernel32", "GetCurrentProcess", 0, Returns::Int, k_current_process},
    {"kernel32", "GetCurrentProcessId", 0, Returns::Int, k_process_id},
    {"kernel32", "GetCurrentThreadId", 0, Returns::Int, k_thread_id},
    {"kernel32", "GetTickCount", 0, Returns::Int, k_tick_count},
    {"kernel32", "GetSystemTimeAsFileTime", 1, Returns::Int, k_system_time},
    {"kernel32", "QueryPerformanceCounter", 1, Returns::Int, k_performance_counter},
    {"kernel32", "GetModuleHandleA", 1, Returns::Int, k_get_module_handle},
    {"kernel32", "GetModuleHandleW", 1, Returns::Int, k_get_module_handle_w},
    {"kernel32", "LoadLibraryA", 1, Returns::Int, k_load_library},
    {"kernel32", "GetProcAddress", 2, Returns::Int, k_get_proc_address},
    {"kernel32", "FreeLibrary", 1, Returns::Int, k_free_library},
    {"kernel32", "GetEnvironmentVariableA", 3, Returns::Int, k_get_environment},
    {"kernel32", "SetEnvironmentVariableA", 2, Returns::Int, k_set_environment},
    {"kernel32", "lstrcatA", 2, Returns::Int, k_lstrcat},
    {"kernel32", "lstrlenA", 1, Returns::Int, k_lstrlen},
    {"kernel32", "SetUnhandledExceptionFilter", 1, Returns::Int, k_nothing},
    {"kernel32", "Sleep", 1, Returns::Int, k_nothing},
    {"kernel32", "VirtualQuery", 3, Returns::Int, k_virtual_query},
    {"kernel32", "VirtualProtect", 4, Returns::Int, k_virtual_protect},
    {"kernel32", "TlsAlloc", 0, Returns::Int, k_tls_alloc},
    {"kernel32", "TlsGetValue", 1, Returns::Int, k_tls_get},
    {"kernel32", "TlsSetValue", 2, Returns::Int, k_tls_set},
    {"kernel32", "IsDebuggerPresent", 0, Returns::Int, k_nothing},
    {"kernel32", "DisableThreadLibraryCalls", 1, Returns::Int, k_true},
    {"kernel32", "ExitProcess", 1, Returns::Int, k_exit_code},
    {"kernel32", "TerminateProcess", 2, Returns::Int, k_exit_code},
    {"msvcrt", "abort", -1, Returns::Int, k_abort},
    {"msvcrt", "exit", -1, Returns::Int, k_exit_code},
    {"msvcrt", "_exit", -1, Returns::Int, k_exit_code},
    {"msvcrt", "_amsg_exit", -1, Returns::Int, k_amsg_exit},
    {"msvcrt", "malloc", -1, Returns::Int, c_malloc},
    {"msvcrt", "calloc", -1, Returns::Int, c_calloc},
    {"msvcrt", "free", -1, Returns::Int, c_free},
    {"msvcrt", "realloc", -1, Returns::Int, c_realloc},
    {"msvcrt", "memcpy", -1, Returns::Int, c_memcpy},
    {"msvcrt", "memmove", -1, Returns::Int, c_memcpy},
    {"msvcrt", "memset", -1, Returns::Int, c_memset},
    {"msvcrt", "memcmp", -1, Returns::Int, c_memcmp},
    {"msvcrt", "strlen", -1, Returns::Int, c_strlen},
    {"msvcrt", "strcmp", -1, Returns::Int, c_strcmp},
    {"msvcrt", "strncmp", -1, Returns::Int, c_strncmp},
    {"msvcrt", "_errno", -1, Returns::Int, c_errno},
    {"msvcrt", "__iob_func", -1, Returns::Int, c_iob},
    {"msvcrt", "localeconv", -1, Returns::Int, c_localeconv},
    {"msvcrt", "setlocale", -1, Returns::Int, c_setlocale},
    {"msvcrt", "strerror", -1, Returns::Int, c_strerror},
    {"msvcrt", "atoi", -1, Returns::Int, c_atoi},
    {"msvcrt", "strchr", -1, Returns::Int, c_strchr},
    {"msvcrt", "wcslen", -1, Returns::Int, c_wcslen},
    {"msvcrt", "_lock", -1, Returns::Int, c_nothing},
    {"msvcrt", "_unlock", -1, Returns::Int, c_nothing},
    {"msvcrt", "__dllonexit", -1, Returns::Int, c_dllonexit},
    {"msvcrt", "_initterm", -1, Returns::Int, c_initterm},
    {"msvcrt", "floor", -1, Returns::Double, m_floor},
    {"msvcrt", "ceil", -1, Returns::Double, m_ceil},
    {"msvcrt", "sqrt", -1, Returns::Double, m_sqrt},
    {"msvcrt", "fmod", -1, Returns::Double, m_fmod},
    {"msvcrt", "pow", -1, Returns::Double, m_pow},
    {"msvcrt", "sin", -1, Returns::Double, m_sin},
    {"msvcrt", "cos", -1, Returns::Double, m_cos},
    {"msvcrt", "tan", -1, Returns::Double, m_tan},
    {"msvcrt", "atan", -1, Returns::Double, m_atan},
    {"msvcrt", "atan2", -1, Returns::Double, m_atan2},
    {"msvcrt", "asin", -1, Returns::Double, m_asin},
    {"msvcrt", "acos", -1, Returns::Double, m_acos},
    {"msvcrt", "exp", -1, Returns::Double, m_exp},
    {"msvcrt", "log", -1, Returns::Double, m_log},
    {"msvcrt", "log10", -1, Returns::Double, m_log10},
    {"msvcrt", "fabs", -1, Returns::Double, m_fabs},
};

// Null means not provided. stub_for binds a stub all the same, so a module that imports such a
// function but never calls it still loads.
const SystemFunction* find_system(const std::string& library, const std::string& name) {
    const std::string lib = stem_of(library);
    for (const SystemFunction& f : kSystem) {
        if (lib == f.library && name == f.name) return &f;
    }
    return nullptr;
}

// The panel functions: stdcall, each with its argument count.
constexpr int kPanelArgs[5] = {1, 2, 3, 2, 1};
// The order is shared by kPanelArgs, the cases in on_stub and the table the constructor writes for
// the modules. Change all of them together.
constexpr const char* kPanelNames[5] = {"lookup_var", "trigger_key_event", "register_var_by_name",
                                        "initialize_var_by_name", "unregister_var_by_name"};

// --- hooks ------------------------------------------------------------------

void on_interrupt(uc_engine* uc, std::uint32_t number, void* data) {
    auto& p = *static_cast<Impl*>(data);
    std::uint32_t eip = 0;
    uc_reg_read(uc, UC_X86_REG_EIP, &eip);
    // EIP is already past the two-byte int 0x80, so the stub begins two bytes back. An EIP of
    // 0x00300022 means the stub at 0x00300020, index 2.
    const Addr stub = eip - 2;
    // Only an int 0x80 at the start of a bound stub is a system call. The same instruction in a
    // module's own code is reported below as a CPU exception.
    if (number == 0x80 && stub >= kStubBase && stub < kStubBase + kStubArea && (stub - kStubBase) % kStubSize == 0 &&
        (stub - kStubBase) / kStubSize < p.stubs.size()) {
        try {
            p.on_stub((stub - kStubBase) / kStubSize);
        } catch (...) {
            // A C++ exception must not unwind through the emulator's C code, so it is kept here
            // and the emulator is asked to stop. The first one is kept, as it holds the cause.
            if (!p.thrown) p.thrown = std::current_exception();
            uc_emu_stop(uc);
        }
        return;
    }
    static constexpr const char* kNames[] = {"a division by zero", "a debug trap", "a non-maskable interrupt",
                                             "a breakpoint", "an overflow trap", "a bound range fault",
                                             "an invalid instruction", "an FPU fault"};
    // The names are in the order of the x86 exception numbers, 0 to 7; higher ones are reported by
    // number.
    p.fault = (number < std::size(kNames) ? std::string(kNames[number]) : "CPU exception " + std::to_string(number)) +
              " at " + hex(eip);
    uc_emu_stop(uc);
}

bool on_bad_memory(uc_engine* uc, uc_mem_type type, std::uint64_t address, int size, std::int64_t, void* data) {
    auto& p = *static_cast<Impl*>(data);
    std::uint32_t eip = 0;
    uc_reg_read(uc, UC_X86_REG_EIP, &eip);
    const char* verb = "reaches";
    switch (type) {
        case UC_MEM_READ_UNMAPPED: verb = "reads"; break;
        case UC_MEM_WRITE_UNMAPPED: verb = "writes"; break;
        case UC_MEM_FETCH_UNMAPPED: verb = "jumps to"; break;
        default: break;
    }
    // Kept as text for run, which prefers it to the emulator's general error code.
    p.fault = std::string(verb) + " unmapped memory at " + hex(static_cast<std::uint32_t>(address)) + " (" +
              std::to_string(size) + " bytes, code at " + hex(eip) + ")";
    // False says the access was not repaired, so the emulator stops. Returning true would make it
    // try the access again.
    return false;
}

void on_block(uc_engine* uc, std::uint64_t, std::uint32_t, void* data) {
    auto& p = *static_cast<Impl*>(data);
    // The only limit on running time, since run starts the emulator with neither a timeout nor an
    // instruction count.
    if (++p.blocks > p.self.block_budget()) {
        p.fault = "ran " + std::to_string(p.self.block_budget()) + " blocks of code without returning (an endless loop?)";
        uc_emu_stop(uc);
    }
}

}  // namespace

// Does the work of one stub. The interrupt hook stands in for real interrupt delivery, so nothing
// was pushed and ESP still points at the return address. Afterwards the emulator goes on inside
// the stub, whose own return instruction takes control back to the module. The panel functions
// leave EAX as it was.
void Process::Impl::on_stub(std::size_t index) {
    const Stub& stub = stubs[index];
    const Addr esp = reg(UC_X86_REG_ESP);
    const Args args{*this, esp};
    if (stub.panel >= 0) {
        if (panels == nullptr) throw HostError("a panel function was called before the host gave its table");
        switch (stub.panel) {
            case 0: {
                // The process's MODULE_VAR has the host's layout up to its
                // pointer, which lookup_var does not touch.
                auto* var = reinterpret_cast<MODULE_VAR*>(host(args.u(0), sizeof(records32::MODULE_VAR)));
                // Null is passed on as null; another address that is not mapped is an error.
                if (args.u(0) != 0 && var == nullptr) throw HostError("lookup_var of unmapped memory at " + hex(args.u(0)));
                panels->lookup_var(var);
                break;
            }
            case 1: panels->trigger_key_event(args.u(0), args.u(1)); break;
            case 2: {
                void* storage = args.u(0) == 0 ? nullptr : host(args.u(0), 4);
                if (args.u(0) != 0 && storage == nullptr) {
                    throw HostError("register_var_by_name of unmapped memory at " + hex(args.u(0)));
                }
                const std::string name = args.str(2, "register_var_by_name's name");
                panels->register_var_by_name(storage, args.u(1), name.c_str());
                break;
            }
            case 3: {
                auto* var = reinterpret_cast<MODULE_VAR*>(host(args.u(0), sizeof(records32::MODULE_VAR)));
                if (args.u(0) != 0 && var == nullptr) {
                    throw HostError("initialize_var_by_name of unmapped memory at " + hex(args.u(0)));
                }
                const std::string name = args.str(1, "initialize_var_by_name's name");
                panels->initialize_var_by_name(var, name.c_str());
                if (var != nullptr) {
                    // The host wrote the storage's host address; the module
                    // needs it as an address of its own process.
                    auto* record = reinterpret_cast<records32::MODULE_VAR*>(var);
                    void* storage = nullptr;
                    std::memcpy(&storage, reinterpret_cast<std::uint8_t*>(var) + offsetof(MODULE_VAR, var_ptr),
                                sizeof storage);
                    const Addr addr = self.addr_of(storage);
                    // The host's pointer is cleared over its full width before the module's
                    // four-byte address goes in, otherwise its upper half would stay behind.
                    // addr_of gives 0 for storage outside the process's memory, so the module then
                    // sees a null pointer.
                    std::memset(reinterpret_cast<std::uint8_t*>(var) + offsetof(MODULE_VAR, var_ptr), 0, sizeof storage);
                    record->var_ptr = addr;
                }
                break;
            }
            case 4: {
                const std::string name = args.str(0, "unregister_var_by_name's name");
                panels->unregister_var_by_name(name.c_str());
                break;
            }
        }
        return;
    }
    if (stub.function == nullptr) {
        throw HostError("calls " + stub.library + "!" + stub.name + ", a system function the emulated process does not provide");
    }
    const std::uint64_t result = stub.function->run(*this, args);
    if (stub.function->returns == Returns::Double) {
        // The stub's next instruction loads this slot into ST0, where 32-bit code expects a
        // returned double.
        std::memcpy(host(kDoubleSlot, 8), &result, 8);
    } else {
        set_reg(UC_X86_REG_EAX, static_cast<std::uint32_t>(result));
    }
}

// Gives the address to store in an import table. Each pair of library and function gets one stub,
// shared by the modules that import it: "KERNEL32.dll" and "Sleep" make the key "kernel32!Sleep".
// For the two data imports below a stub would be wrong, as the module would read its code bytes as
// data.
Addr Process::Impl::stub_for(const std::string& library, const std::string& name) {
    const std::string key = stem_of(library) + "!" + name;
    // The C runtime's data, imported as the address of the data itself.
    if (key == "msvcrt!_iob") return kIobArea;
    if (key == "msvcrt!__mb_cur_max") return kMbCurMax;
    const auto known = stub_by_name.find(key);
    if (known != stub_by_name.end()) return known->second;
    // The area holds 4096 stubs of 16 bytes, and the five panel functions take the first of them.
    if ((stubs.size() + 1) * kStubSize > kStubArea) throw HostError("the modules import too many system functions");
    const SystemFunction* f = find_system(library, name);
    const Addr at = kStubBase + Addr(stubs.size()) * kStubSize;
    // int 0x80 (the host runs the function), then, for a double, fld qword
    // [kDoubleSlot], then the return the convention asks for. A function
    // not provided gets the same stub: it fails only when called.
    std::uint8_t code[kStubSize] = {0xCD, 0x80};
    std::size_t n = 2;
    if (f != nullptr && f->returns == Returns::Double) {
        code[n++] = 0xDD;
        code[n++] = 0x05;
        std::memcpy(code + n, &kDoubleSlot, 4);
        n += 4;
    }
    // The argument count of an unknown function cannot be known. The plain return it gets is never
    // reached, because on_stub throws first.
    const int words = f != nullptr ? f->stdcall_args : -1;
    if (words > 0) {
        // A return that also pops the arguments: two words give C2 08 00. With the int, the fld
        // and this return a stub takes at most 11 of its 16 bytes.
        code[n++] = 0xC2;
        const std::uint16_t bytes = static_cast<std::uint16_t>(words * 4);
        std::memcpy(code + n, &bytes, 2);
    } else {
        code[n++] = 0xC3;
    }
    std::memcpy(host(at, kStubSize), code, kStubSize);
    // Must follow the address computed above from stubs.size(), so that index and address keep
    // matching.
    stubs.push_back(Stub{library, name, f});
    stub_by_name.emplace(key, at);
    return at;
}

// Builds the empty process: first the fixed areas, then the tables and code in them, then the
// CPU's registers, and last the hooks and the panel stubs. Module code must not run before this is
// complete.
Process::Process() : impl_(std::make_unique<Impl>(*this)) {
    Impl& p = *impl_;
    p.check(uc_open(UC_ARCH_X86, UC_MODE_32, &p.uc), "opening");
    p.map(kStackBase, kStackSize);
    p.map(kStubBase, kStubArea);
    p.map(kDataBase, kDataSize);
    // The return pads: fstp qword [kDoubleSlot] at the double pad.
    std::uint8_t fstp[6] = {0xDD, 0x1D};
    // The instruction's operand is the slot's absolute address.
    std::memcpy(fstp + 2, &kDoubleSlot, 4);
    std::memcpy(p.host(kDoublePad, 6), fstp, 6);
    // FS holds the thread's information block, as on Windows: the C runtime
    // reads its own address there (fs:[0x18]), the exception chain's end and
    // the stack's bounds.
    p.map(kThreadBase, 0x3000);
    p.put32(kTeb + 0x00, 0xFFFFFFFFu);
    // Windows counts the stack's base as its high end, while kStackBase is the low one: 0x00200000
    // goes here and 0x00100000 in the next field.
    p.put32(kTeb + 0x04, kStackBase + kStackSize);
    p.put32(kTeb + 0x08, kStackBase);
    p.put32(kTeb + 0x18, kTeb);
    p.put32(kTeb + 0x20, 0x100);
    p.put32(kTeb + 0x24, 0x104);
    p.put32(kTeb + 0x30, kPeb);
    {
        // A flat code and data segment (selectors 0x08, 0x10) and the
        // thread's block (0x18); loading FS alone would leave the stack
        // segment without its 32-bit descriptor.
        const auto descriptor = [](std::uint32_t base, std::uint32_t limit, std::uint8_t access, std::uint8_t flags) {
            // Packs a segment descriptor, whose base and limit are split over several fields. The
            // flat code segment comes out as 0x00CF9A000000FFFF, and the thread's segment, with
            // base 0x00340000, as 0x0040923400000FFF.
            return (limit & 0xFFFF) | std::uint64_t(base & 0xFFFFFF) << 16 | std::uint64_t(access) << 40 |
                   std::uint64_t((limit >> 16) & 0xF) << 48 | std::uint64_t(flags) << 52 |
                   std::uint64_t(base >> 24) << 56;
        };
        // A selector is the entry's index times 8, so 0x18 is the fourth entry; the first must
        // stay empty. The flat limits count 4 KiB pages and so span 4 GiB, while the last entry's
        // limit counts bytes and ends with the TEB page.
        const std::uint64_t table[4] = {0, descriptor(0, 0xFFFFF, 0x9A, 0xC), descriptor(0, 0xFFFFF, 0x92, 0xC),
                                        descriptor(kTeb, 0xFFF, 0x92, 0x4)};
        std::memcpy(p.host(kGdt, sizeof table), table, sizeof table);
        uc_x86_mmr gdtr{};
        gdtr.base = kGdt;
        // The limit is the offset of the table's last byte, 31 here.
        gdtr.limit = sizeof table - 1;
        // Has to come before the selectors below, because loading one reads its descriptor from
        // this table.
        p.check(uc_reg_write(p.uc, UC_X86_REG_GDTR, &gdtr), "setting the descriptor table");
        const std::pair<int, std::uint32_t> selectors[] = {{UC_X86_REG_CS, 0x08}, {UC_X86_REG_SS, 0x10},
                                                           {UC_X86_REG_DS, 0x10}, {UC_X86_REG_ES, 0x10},
                                                           {UC_X86_REG_GS, 0x10}, {UC_X86_REG_FS, 0x18}};
        for (const auto& [reg, selector] : selectors) {
            p.check(uc_reg_write(p.uc, reg, &selector), "setting the segments");
        }
    }
    p.put32(kMbCurMax, 1);
    // 18 bytes take in the final terminator as well.
    std::memcpy(p.host(kTexts, 18), ".\0C\0unknown error", 18);
    // struct lconv: decimal_point ".", the other texts empty, the numbers CHAR_MAX.
    for (Addr k = 0; k < 10; ++k) p.put32(kLconv + 4 * k, k == 0 ? kTexts : kTexts + 1);
    // The structure starts with ten pointers, so the one-byte numbers begin at offset 40.
    std::memset(p.host(kLconv + 40, 8), 127, 8);
    // SSE on, the x87 unit used: the modules do their arithmetic in SSE2.
    std::uint32_t cr0 = p.reg(UC_X86_REG_CR0);
    // With the emulation bit set, x87 and SSE instructions would raise an exception instead of
    // running.
    cr0 = (cr0 & ~0x4u) | 0x2u;
    p.set_reg(UC_X86_REG_CR0, cr0);
    p.set_reg(UC_X86_REG_CR4, p.reg(UC_X86_REG_CR4) | 0x600u);
    // The x87 and SSE control words a Windows thread starts with: every
    // exception masked, x87 arithmetic rounded to double precision.
    const std::uint16_t fpcw = 0x27F;
    p.check(uc_reg_write(p.uc, UC_X86_REG_FPCW, &fpcw), "setting the FPU");
    p.set_reg(UC_X86_REG_MXCSR, 0x1F80);
    uc_hook hook;
    // A range whose start lies above its end, 1 to 0, makes a hook apply to all addresses. The
    // hooks keep a pointer to Impl, which stays in place as long as the Process owns it.
    p.check(uc_hook_add(p.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt), &p, 1, 0), "hooking");
    p.check(uc_hook_add(p.uc, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(on_bad_memory), &p, 1, 0), "hooking");
    p.check(uc_hook_add(p.uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(on_block), &p, 1, 0), "hooking");
    // The panel functions' stubs, in the order of PANELS.
    for (int k = 0; k < 5; ++k) {
        // The first stubs of the process, 0 to 4. Their returns pop the counts in kPanelArgs:
        // lookup_var ends in C2 04 00, register_var_by_name in C2 0C 00.
        const Addr at = kStubBase + Addr(p.stubs.size()) * kStubSize;
        std::uint8_t code[kStubSize] = {0xCD, 0x80, 0xC2};
        const std::uint16_t bytes = static_cast<std::uint16_t>(kPanelArgs[k] * 4);
        std::memcpy(code + 3, &bytes, 2);
        std::memcpy(p.host(at, kStubSize), code, kStubSize);
        p.stubs.push_back(Stub{"panels", kPanelNames[k], nullptr, k});
        p.put32(kPanelsTable + 4 * Addr(k), at);
    }
}

// The engine is closed first, since it works directly on the regions' memory and does not own it.
// Modules still loaded are not told: their entry points are not called with a detach.
Process::~Process() {
    if (impl_->uc != nullptr) uc_close(impl_->uc);
    for (auto& [start, region] : impl_->regions) std::free(region.memory);
}

namespace {
std::unique_ptr<Process>& the_process() {
    static std::unique_ptr<Process> process;
    return process;
}
}  // namespace

// Creates the process on first use. If the constructor throws, the pointer stays empty and the
// next call tries again.
Process& Process::get() {
    auto& process = the_process();
    if (!process) process.reset(new Process());
    return *process;
}

// Null when nothing has needed the process yet, so a caller can ask without starting an emulator.
Process* Process::existing() { return the_process().get(); }

// Keeps the pointer, not a copy, so the table must outlive the calls into modules. There is one
// for the whole process: a later call replaces it for the modules already loaded too. The address
// returned is always the same and belongs to the table of stubs.
Addr Process::panels_table(PANELS* panels) {
    impl_->panels = panels;
    return kPanelsTable;
}

std::uint8_t* Process::host(Addr addr, std::uint32_t size) { return impl_->host(addr, size); }

// The reverse of host, by a search through the regions. A pointer into other host memory, null
// included, gives 0.
Addr Process::addr_of(const void* p) const {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (const auto& [start, region] : impl_->regions) {
        if (b >= region.memory && b < region.memory + region.size) return start + Addr(b - region.memory);
    }
    return 0;
}

// Looks up each byte on its own, so a text may end on the last byte of a region. max counts the
// terminator: with max 4, "abc" is read and "abcd" throws.
std::string Process::read_string(Addr addr, std::size_t max, const std::string& what) {
    std::string out;
    for (std::size_t k = 0;; ++k) {
        if (k == max) throw HostError(what + " at " + hex(addr) + " does not end within " + std::to_string(max) + " bytes");
        const std::uint8_t* c = impl_->host(addr + Addr(k), 1);
        if (c == nullptr) throw HostError(what + " reaches unmapped memory at " + hex(addr + Addr(k)));
        if (*c == 0) return out;
        out.push_back(static_cast<char>(*c));
    }
}

// For the host's own requests: running out throws here, whereas Impl::alloc returns 0 for malloc
// to pass on.
Addr Process::alloc(std::uint32_t size) {
    const Addr a = impl_->alloc(size);
    if (a == 0) throw HostError("the 32-bit process is out of memory");
    return a;
}
void Process::free(Addr addr) { impl_->release_block(addr); }

// nullopt means never set or deleted, as distinct from set to an empty text.
std::optional<std::string> Process::environment(const std::string& name) const {
    const auto found = impl_->environment.find(name);
    if (found == impl_->environment.end()) return std::nullopt;
    return found->second;
}

// Counts only modules whose start-up has finished, so one still in its entry point, or already
// detaching, is not found. The pointer dies with the module's last release.
Image* Process::find(const std::string& name) {
    const std::string stem = stem_of(name);
    for (auto& image : impl_->images) {
        if (image->stem == stem && image->started) return image.get();
    }
    return nullptr;
}

// Calls a function of a module and returns EAX or a double's bits. It pushes the arguments and a
// pad's address, runs until the pad is reached, then checks in turn for a parked exception, a
// recorded fault, an emulator error, a wrong end address and a stack out of balance. Throws
// HostError for those it finds itself.
std::uint64_t Process::run(Addr fn, std::span<const std::uint32_t> args, Convention convention, Returns returns,
                           const std::string& module, const char* doing) {
    Impl& p = *impl_;
    uc_context* saved = nullptr;
    Addr esp;
    if (p.depth == 0) {
        esp = kStackBase + kStackSize - 64;
        // Reset for the outermost call only, so that nested calls share its budget.
        p.blocks = 0;
        p.fault.clear();
        p.thrown = nullptr;
    } else {
        // A call from inside a system function: below the caller's frame.
        p.check(uc_context_alloc(p.uc, &saved), "saving the caller");
        uc_context_save(p.uc, saved);
        // Leaves 256 bytes below the interrupted code's stack pointer and aligns to 16: from
        // 0x001FFF74 the nested call starts at 0x001FFE70. The saved context covers registers, not
        // memory, so the caller's frame must not be touched.
        esp = (p.reg(UC_X86_REG_ESP) - 256) & ~Addr(15);
    }
    const std::string outer_module = running_module_;
    running_module_ = module;
    // Undoes the nesting on return and on throw alike. It runs after the result was read from EAX
    // or the slot; restoring the registers earlier would lose it.
    struct Restore {
        Impl& p;
        uc_context* saved;
        std::string& running;
        std::string outer;
        ~Restore() {
            --p.depth;
            running = outer;
            if (saved != nullptr) {
                uc_context_restore(p.uc, saved);
                uc_context_free(saved);
            }
        }
    } restore{p, saved, running_module_, outer_module};
    ++p.depth;

    const Addr pad = returns == Returns::Double ? kDoublePad : kReturnPad;
    // The first argument ends up lowest. For an outermost call with three arguments ESP goes from
    // 0x001FFFC0 to 0x001FFFB4, and the return address lies at 0x001FFFB0.
    esp -= Addr(args.size()) * 4;
    for (std::size_t k = 0; k < args.size(); ++k) p.put32(esp + 4 * Addr(k), args[k]);
    esp -= 4;
    p.put32(esp, pad);
    p.set_reg(UC_X86_REG_ESP, esp);
    // For a double the pad's six bytes must still run, to move ST0 into the slot, so the end is
    // just behind them. For an integer the emulator stops on arriving at the pad, where there is
    // no code.
    const Addr until = returns == Returns::Double ? kDoublePad + 6 : kReturnPad;
    const uc_err err = uc_emu_start(p.uc, fn, until, 0, 0);

    const auto fail = [&](const std::string& what) -> HostError {
        return HostError(module + ": " + doing + " " + what);
    };
    // Looked at first, because a stop asked for by the hook need not show up as an emulator error.
    if (p.thrown) {
        std::exception_ptr thrown = p.thrown;
        p.thrown = nullptr;
        // Inside another call the exception goes on unchanged, through the system function that
        // made this one, to be parked again for the outer run. The outermost run adds the module
        // and what it was doing.
        if (p.depth > 1) std::rethrow_exception(thrown);
        try {
            std::rethrow_exception(thrown);
        } catch (const HostError& e) {
            // A system function's own words; said once, at the outermost call.
            const std::string what = e.what();
            // A nested run may already have named this module; the text is then passed on without
            // a second prefix.
            if (what.rfind(module + ": ", 0) == 0) throw;
            throw fail(what);
        }
    }
    if (!p.fault.empty()) {
        const std::string what = p.fault;
        // A nested fault travels on as the exception thrown below, which the outer run sees before
        // this field. The next outermost call clears it.
        if (p.depth == 1) p.fault.clear();
        throw fail(what);
    }
    if (err != UC_ERR_OK) throw fail(std::string("stopped the emulator: ") + uc_strerror(err));
    if (p.reg(UC_X86_REG_EIP) != until) throw fail("did not return");
    // In the example above a stdcall function leaves ESP at 0x001FFFC0, having popped its 12
    // bytes, and a cdecl one at 0x001FFFB4. A cdecl function called as stdcall is therefore
    // reported as 12 bytes lower.
    const Addr expected = esp + 4 + (convention == Convention::Stdcall ? 4 * Addr(args.size()) : 0);
    const Addr now = p.reg(UC_X86_REG_ESP);
    if (now != expected) {
        const long diff = static_cast<long>(now) - static_cast<long>(expected);
        throw fail("returned with the stack " + std::to_string(diff > 0 ? diff : -diff) + " bytes " +
                   (diff > 0 ? "higher" : "lower") + " than " +
                   (convention == Convention::Stdcall ? std::string("stdcall") : std::string("cdecl")) +
                   " leaves it: it was built with another calling convention");
    }
    if (returns == Returns::Double) {
        std::uint64_t bits;
        std::memcpy(&bits, p.host(kDoubleSlot, 8), 8);
        return bits;
    }
    return p.reg(UC_X86_REG_EAX);
}

std::uint32_t Process::call(Addr fn, std::span<const std::uint32_t> args, Convention convention,
                            const std::string& module, const char* doing) {
    return static_cast<std::uint32_t>(run(fn, args, convention, Returns::Int, module, doing));
}

// Always stdcall. The result passes from ST0 through the double pad into the slot and comes back
// as bits.
double Process::call_double(Addr fn, std::span<const std::uint32_t> args, const std::string& module,
                            const char* doing) {
    const std::uint64_t bits = run(fn, args, Convention::Stdcall, Returns::Double, module, doing);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// --- the loader -------------------------------------------------------------

namespace {

// The raw file with checked reads at file offsets. It refers to the caller's path, which must
// outlive it.
struct File {
    const std::filesystem::path& path;
    std::vector<std::uint8_t> bytes;

    [[noreturn]] void bad(const std::string& why) const {
        throw HostError(path.string() + " is not a loadable 32-bit Windows module: " + why);
    }
    std::uint32_t u32(std::size_t at) const {
        // The second test catches an offset so large that adding 4 wraps around.
        if (at + 4 > bytes.size() || at + 4 < at) bad("its headers end early");
        std::uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    std::uint16_t u16(std::size_t at) const {
        if (at + 2 > bytes.size() || at + 2 < at) bad("its headers end early");
        std::uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    }
};

}  // namespace

Image& Process::load(const std::filesystem::path& path) { return impl_->load(path); }

// Loads a file, or adds a reference if it is loaded already. The steps depend on each other:
// sections must be in place before relocations, imports and exports are read from the image, and
// the entry point runs last, when the imports are bound. On failure the image is unmapped again
// and the error goes on.
Image& Process::Impl::load(const std::filesystem::path& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    for (auto& image : images) {
        // Compared in canonical form, so one file under two spellings is loaded once. A module
        // still starting up is found here as well, so libraries that load each other do not
        // recurse without end.
        if (image->path == canonical) {
            ++image->refs;
            return *image;
        }
    }
    File f{path, {}};
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) throw HostError("cannot read " + path.string());
        // The file was opened at its end, so the position is its size. A failed query becomes a
        // huge number, which the next test refuses.
        const auto size = static_cast<std::uint64_t>(in.tellg());
        if (size > kMaxFile) f.bad("it is larger than " + std::to_string(kMaxFile >> 20) + " MiB");
        f.bytes.resize(size);
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(f.bytes.data()), static_cast<std::streamsize>(size))) {
            throw HostError("cannot read " + path.string());
        }
    }
    if (f.bytes.size() < 64 || f.bytes[0] != 'M' || f.bytes[1] != 'Z') f.bad("no DOS header");
    const std::uint32_t pe = f.u32(0x3C);
    if (f.u32(pe) != 0x00004550) f.bad("no PE signature");
    const std::uint16_t machine = f.u16(pe + 4);
    if (machine != 0x14C) {
        f.bad(machine == 0x8664 ? "it is a 64-bit module (this runs the 32-bit ones)" : "it is not for the x86 processor");
    }
    const std::uint16_t sections = f.u16(pe + 6);
    const std::uint16_t optional_size = f.u16(pe + 20);
    const std::uint16_t characteristics = f.u16(pe + 22);
    if ((characteristics & 0x2000) == 0) f.bad("it is a program, not a library");
    // The four signature bytes and the 20-byte file header come first.
    const std::size_t opt = pe + 24;
    if (f.u16(opt) != 0x10B) f.bad("its optional header is not PE32");
    const Addr entry_rva = f.u32(opt + 16);
    const Addr image_base = f.u32(opt + 28);
    const Addr size_of_image = f.u32(opt + 56);
    const Addr size_of_headers = f.u32(opt + 60);
    const std::uint32_t directories = f.u32(opt + 92);
    if (size_of_image == 0 || size_of_image > kMaxFile * 4) f.bad("its image size is " + std::to_string(size_of_image));
    const auto directory = [&](std::uint32_t k) -> std::pair<Addr, Addr> {
        // A directory the header does not have reads as {0, 0}, which the users below take as "no
        // such table". The entries start 96 bytes into the optional header with 8 bytes each, so
        // the imports, entry 1, are at 104.
        if (k >= directories || 96 + 8 * (k + 1) > optional_size) return {0, 0};
        return {f.u32(opt + 96 + 8 * k), f.u32(opt + 96 + 8 * k + 4)};
    };

    // Bases are multiples of 64 KiB, as Windows hands them out, so the size is rounded the same
    // way.
    const Addr size = align_up(size_of_image, 0x10000);
    Addr base = image_base;
    // The module's preferred base is used when it is aligned and free, which spares the
    // relocations.
    if ((base & 0xFFFF) != 0 || !free_range(base, size)) {
        base = 0;
        for (Addr at = kImageLow; at < 0xF0000000u; at += 0x10000) {
            // Asks for 64 KiB more than it maps, so a free gap follows the module when it is
            // placed and running past its end faults.
            if (free_range(at, size + 0x10000)) {
                base = at;
                break;
            }
        }
        if (base == 0) f.bad("no room for it in the 32-bit process");
    }
    std::uint8_t* mem = map(base, size);
    auto image = std::make_unique<Image>();
    image->path = canonical;
    image->file_name = path.filename().string();
    image->stem = stem_of(image->file_name);
    image->base = base;
    image->size = size;
    try {
        // The headers are part of the image: start reads them again from there.
        std::memcpy(mem, f.bytes.data(), std::min<std::size_t>(std::min(size_of_headers, size), f.bytes.size()));
        // The section table follows the optional header, 40 bytes per entry.
        const std::size_t table = opt + optional_size;
        for (std::uint16_t s = 0; s < sections; ++s) {
            const std::size_t h = table + 40 * std::size_t(s);
            const Addr virtual_size = f.u32(h + 8), rva = f.u32(h + 12), raw_size = f.u32(h + 16), raw_at = f.u32(h + 20);
            // The file may pad a section beyond its virtual size, and that part is not copied. The
            // other way round, with a virtual size of 0x1800 and 0x200 bytes in the file, 0x200
            // are copied and the remaining 0x1600 stay zero from map. A virtual size of 0 means
            // the raw size counts.
            const Addr n = std::min(raw_size, virtual_size == 0 ? raw_size : virtual_size);
            if (n == 0) continue;
            if (std::uint64_t(rva) + n > size || std::uint64_t(raw_at) + n > f.bytes.size()) {
                f.bad("section " + std::to_string(s + 1) + " lies outside the file or the image");
            }
            std::memcpy(mem + rva, &f.bytes[raw_at], n);
        }
        const auto in_image = [&](Addr rva, Addr n) { return std::uint64_t(rva) + n <= size; };
        // Reads the tables below from the mapped image with a bounds check, as their offsets come
        // from the file.
        const auto r32 = [&](Addr rva) -> std::uint32_t {
            if (!in_image(rva, 4)) f.bad("a table points outside the image");
            std::uint32_t v;
            std::memcpy(&v, mem + rva, 4);
            return v;
        };
        // Stops at the image's end or after 256 characters; an address outside the image gives an
        // empty name.
        const auto name_at = [&](Addr rva) {
            std::string s;
            for (Addr k = rva; k < size && mem[k] != 0 && s.size() < 256; ++k) s.push_back(static_cast<char>(mem[k]));
            return s;
        };

        // Base relocations, when it does not sit at its own base.
        const auto [reloc_rva, reloc_size] = directory(5);
        // Works modulo 2^32: moving down gives a delta that wraps, and adding it still lands on
        // the right address.
        const std::uint32_t delta = base - image_base;
        if (delta != 0) {
            if (reloc_rva == 0 || (characteristics & 0x0001) != 0) f.bad("it cannot move from its base and the base is taken");
            for (Addr at = reloc_rva; at + 8 <= reloc_rva + reloc_size;) {
                const Addr page = r32(at), block = r32(at + 4);
                // A block shorter than its own header would keep the loop from moving on.
                if (block < 8 || !in_image(at, block)) f.bad("its relocations are damaged");
                for (Addr e = at + 8; e + 2 <= at + block; e += 2) {
                    std::uint16_t entry;
                    std::memcpy(&entry, mem + e, 2);
                    const int type = entry >> 12;
                    // Type 0 is filler that pads a block to a multiple of four bytes.
                    if (type == 0) continue;
                    if (type != 3) f.bad("relocation type " + std::to_string(type));
                    // The upper four bits of an entry are the type and the lower twelve the offset
                    // in the page: entry 0x3010 on page 0x5000 is type 3 at 0x5010, a 32-bit
                    // address to which the delta is added.
                    const Addr where = page + (entry & 0xFFF);
                    // r32 also checks the place for the write that follows.
                    std::uint32_t v = r32(where);
                    v += delta;
                    std::memcpy(mem + where, &v, 4);
                }
                at += block;
            }
        }

        // Imports: every one bound to a stub, provided or not.
        const auto [import_rva, import_size] = directory(1);
        if (import_rva != 0) {
            for (Addr d = import_rva;; d += 20) {
                // Each library has a 20-byte entry, and an entry without name and thunks ends the
                // list. The library itself is not loaded from here; its functions come from
                // stub_for alone.
                const Addr lookup = r32(d), name_rva = r32(d + 12), thunks = r32(d + 16);
                if (name_rva == 0 && thunks == 0) break;
                const std::string library = name_at(name_rva);
                for (Addr k = 0;; k += 4) {
                    // Some linkers leave out the lookup table. The thunk table then holds the same
                    // entries until they are overwritten, so each is read before its stub goes in.
                    const Addr entry = r32((lookup != 0 ? lookup : thunks) + k);
                    if (entry == 0) break;
                    // The top bit marks an import by number: 0x80000005 becomes "#5". Otherwise
                    // the value is the address of a two-byte hint with the name behind it.
                    const std::string name =
                        (entry & 0x80000000u) ? "#" + std::to_string(entry & 0xFFFF) : name_at((entry & 0x7FFFFFFF) + 2);
                    const Addr stub = stub_for(library, name);
                    if (!in_image(thunks + k, 4)) f.bad("its import table is damaged");
                    // An absolute address, written after the relocations so that the delta is not
                    // added to it.
                    std::memcpy(mem + thunks + k, &stub, 4);
                }
            }
        }

        // Exports by name.
        const auto [export_rva, export_size] = directory(0);
        if (export_rva != 0) {
            const std::uint32_t names = r32(export_rva + 24);
            const Addr functions = r32(export_rva + 28), name_table = r32(export_rva + 32),
                       ordinals = r32(export_rva + 36);
            // The name table and the ordinal table run in parallel, and the ordinal is the index
            // into the functions: if entry 2 of the ordinals holds 5, name 2 belongs to function
            // 5. Ordinals have 16 bits, hence the limit.
            for (std::uint32_t k = 0; k < names && k < 65536; ++k) {
                if (!in_image(ordinals + 2 * k, 2)) f.bad("its export table is damaged");
                std::uint16_t ordinal;
                std::memcpy(&ordinal, mem + ordinals + 2 * k, 2);
                image->exports[name_at(r32(name_table + 4 * k))] = base + r32(functions + 4 * Addr(ordinal));
            }
        }
        const auto [resource_rva, resource_size] = directory(2);
        // Kept relative to the base, unlike the entry point and the exports, which are stored as
        // full addresses.
        image->resource_rva = resource_rva;
        image->resource_size = resource_size;
        image->entry = entry_rva != 0 ? base + entry_rva : 0;
        // Thread-local data: the slot index is 0, the one thread's.
        const auto [tls_rva, tls_size] = directory(9);
        if (tls_rva != 0 && r32(tls_rva + 8) != 0) {
            // This directory holds full addresses, already relocated, so the base is taken off
            // again. An address below the base wraps to a large offset, which in_image rejects.
            const Addr index_at = r32(tls_rva + 8) - base;
            if (in_image(index_at, 4)) std::memset(mem + index_at, 0, 4);
        }
    } catch (...) {
        // The image is not in the list yet, so only its memory has to go. Stubs bound for it stay,
        // as other modules may share them.
        unmap(base);
        throw;
    }
    image->refs = 1;
    Image& loaded = *image;
    // Listed before it starts, so that the entry point can already use its own handle with
    // GetProcAddress.
    images.push_back(std::move(image));
    const auto dir = path.parent_path();
    // Also added before the start, because an entry point may load libraries that lie beside the
    // module.
    if (std::find(search_dirs.begin(), search_dirs.end(), dir) == search_dirs.end()) search_dirs.push_back(dir);
    try {
        start(loaded);
    } catch (...) {
        // Unmapped first, since the base is read from the image that the next line destroys. No
        // detach call is made for a module that never finished starting.
        unmap(loaded.base);
        std::erase_if(images, [&](const auto& i) { return i.get() == &loaded; });
        throw;
    }
    return loaded;
}

void Process::Impl::start(Image& image) {
    const std::uint32_t attach[3] = {image.base, 1, 0};  // DLL_PROCESS_ATTACH
    // The thread-local callbacks first, as Windows runs them.
    const std::uint8_t* headers = host(image.base, kPage);
    std::uint32_t pe;
    std::memcpy(&pe, headers + 0x3C, 4);
    std::uint32_t tls_rva = 0;
    if (pe + 24 + 96 + 8 * 10 <= kPage) std::memcpy(&tls_rva, headers + pe + 24 + 96 + 8 * 9, 4);
    if (tls_rva != 0) {
        // Holds the full address of a list of callbacks that ends with 0; an address of 0 means
        // there is no list.
        const Addr callbacks = u32(image.base + tls_rva + 12);
        for (Addr at = callbacks; at != 0; at += 4) {
            const Addr fn = u32(at);
            if (fn == 0) break;
            self.call(fn, attach, Convention::Stdcall, image.file_name, "a thread-local start-up callback");
        }
    }
    if (image.entry != 0) {
        // An entry point that returns 0 refuses to be loaded; load then removes the module again.
        if (self.call(image.entry, attach, Convention::Stdcall, image.file_name, "its entry point (process attach)") == 0) {
            throw HostError(image.path.string() + ": its entry point refused the load");
        }
    }
    // From here on find offers the module, and its last release calls the entry point to detach.
    image.started = true;
}

void Process::release(Image& image) { impl_->release(image); }

// Drops one reference; the last one detaches the module and removes it, after which the Image& is
// dead. Blocks the module left on the heap are not freed.
void Process::Impl::release(Image& image) {
    if (--image.refs > 0) return;
    if (image.started && image.entry != 0) {
        const std::uint32_t detach[3] = {image.base, 0, 0};  // DLL_PROCESS_DETACH
        // Cleared before the call, so find no longer offers a module that is on its way out.
        image.started = false;
        try {
            self.call(image.entry, detach, Convention::Stdcall, image.file_name, "its entry point (process detach)");
        } catch (...) {
            // The module goes even if its detach fails; the error is passed on afterwards.
            unmap(image.base);
            std::erase_if(images, [&](const auto& i) { return i.get() == &image; });
            throw;
        }
    }
    unmap(image.base);
    std::erase_if(images, [&](const auto& i) { return i.get() == &image; });
}

}  // namespace host::i386
