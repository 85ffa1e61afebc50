// The bitmap decoder of module resources: the input as a bitmap resource
// (from the info header on) and as a BMP file. Each decodes into a picture
// that is as large as it says, or is refused with a HostError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "host/error.h"
#include "host/resources.h"

namespace {

void check(const host::Bitmap& bmp) {
    const bool sane = bmp.width > 0 && bmp.height > 0 && (bmp.bits == 8 || bmp.bits == 24) &&
                      bmp.rgb.size() == std::size_t(bmp.width) * std::size_t(bmp.height) * 3;
    if (!sane) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    try {
        check(host::decode_dib(input));
    } catch (const host::HostError&) {
    }
    try {
        check(host::decode_bmp_file(input));
    } catch (const host::HostError&) {
    }
    return 0;
}
