// The module file's bitmap section reader: any file either yields the
// section (possibly empty) or is refused with a HostError, reading nothing
// outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz/input_file.h"
#include "host/error.h"
#include "host/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile file;
    try {
        const auto section = host::read_elf_section(file.write(data, size), ".gauge_bitmaps");
        if (section.size() > size) std::abort();
    } catch (const host::HostError&) {
    }
    return 0;
}
