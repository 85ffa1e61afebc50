// The token settings parser, the one way token values are read: the input
// as a tokens file, and as the text of one command-line TOKEN=VALUE. Each
// reads or is refused with a HostError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/input_file.h"
#include "host/error.h"
#include "host/token_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile file;
    try {
        host::read_token_values(file.write(data, size));
    } catch (const host::HostError&) {
    }
    try {
        host::parse_token_setting(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const host::HostError&) {
    }
    return 0;
}
