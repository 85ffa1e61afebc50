// The panel configuration reader: a panel.cfg either reads or is refused
// with a HostError naming the file and line.
#include <cstddef>
#include <cstdint>

#include "fuzz/input_file.h"
#include "host/error.h"
#include "host/panel_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile file;
    try {
        host::read_panel(file.write(data, size));
    } catch (const host::HostError&) {
    }
    return 0;
}
