// The scenario reader: any file either reads as a scenario or is refused
// with a HostError; anything else escaping (another exception, a crash,
// undefined behaviour) is a fault. No module is found in the gauges folder,
// so every gauge a scenario names is refused the way a missing one is.
#include <cstddef>
#include <cstdint>

#include "fuzz/input_file.h"
#include "host/error.h"
#include "host/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile file;
    try {
        host::read_scenario(file.write(data, size), FUZZ_GAUGES_DIR);
    } catch (const host::HostError&) {
    }
    return 0;
}
