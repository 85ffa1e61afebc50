/*
 * Builds uncompressed BMP images in memory and writes byte buffers to disk. Both encoders take the
 * same path: check the input, let headers() start the buffer, append the palette if there is one,
 * then append the rows from the last to the first. The sizes in the headers are worked out before
 * any pixel is appended, so headers() and the row loops must agree on the row length, which is why
 * both get it from stride().
 */
#include "art/bmp.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace art {

namespace {

constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t info_header_size = 40;

// BMP fields are little-endian, so the low byte goes first whatever the host's byte order: 0x1234
// becomes 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
}

// The signs are tested first because a negative size converted to size_t would become a huge
// number. Widening width before the multiplication keeps the product from being computed in int.
void check_size(int width, int height, std::size_t pixels) {
    if (width <= 0 || height <= 0 || pixels != std::size_t(width) * height) {
        throw std::invalid_argument("bmp: a " + std::to_string(width) + " x " + std::to_string(height) +
                                    " image needs that many pixels");
    }
}

// Bytes per row rounded up to a multiple of 4: 5 pixels at 24 bits take 15 bytes, and (15 + 3) &
// ~3 gives 16. The division is exact for the 8 and 24 bits used here; a depth below 8 would first
// need rounding up to whole bytes.
std::uint32_t stride(int width, int bits) { return (std::uint32_t(width) * bits / 8 + 3) & ~3u; }

// The two headers; the caller appends palette and rows.
std::vector<std::uint8_t> headers(int width, int height, int bits, std::uint32_t colours) {
    // For 5 x 2 pixels at 24 bits the stride is 16, the image size 32, the offset 54 and the file
    // size 86.
    const std::uint32_t image_size = stride(width, bits) * std::uint32_t(height);
    const std::uint32_t offset = file_header_size + info_header_size + colours * 4;
    std::vector<std::uint8_t> out;
    out.reserve(offset + image_size);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image_size);  // bfSize
    put16(out, 0);                    // bfReserved1
    put16(out, 0);                    // bfReserved2
    put32(out, offset);               // bfOffBits
    // BITMAPINFOHEADER
    put32(out, info_header_size);        // biSize
    put32(out, std::uint32_t(width));    // biWidth
    put32(out, std::uint32_t(height));   // biHeight: positive, rows bottom-up
    put16(out, 1);                       // biPlanes
    put16(out, std::uint16_t(bits));     // biBitCount
    put32(out, 0);                       // biCompression: BI_RGB
    put32(out, image_size);              // biSizeImage
    put32(out, 0);                       // biXPelsPerMeter
    put32(out, 0);                       // biYPelsPerMeter
    put32(out, colours);                 // biClrUsed
    put32(out, 0);                       // biClrImportant: all
    return out;
}

// The length is counted from the start of the row, not of the buffer, because pixel data begins at
// offsets such as 54 that are not multiples of 4.
void pad_row(std::vector<std::uint8_t>& out, std::size_t row_start, std::uint32_t row_stride) {
    while (out.size() - row_start < row_stride) out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> encode_bmp(const PaletteImage& image) {
    check_size(image.width, image.height, image.indices.size());
    if (image.palette.empty() || image.palette.size() > 256) {
        throw std::invalid_argument("bmp: a palette of " + std::to_string(image.palette.size()) +
                                    " colours; 1 to 256 fit in 8 bits");
    }
    // A palette of 3 colours accepts the indices 0 to 2.
    for (std::uint8_t index : image.indices) {
        if (index >= image.palette.size()) throw std::invalid_argument("bmp: a pixel refers past the palette");
    }
    const auto colours = std::uint32_t(image.palette.size());
    std::vector<std::uint8_t> out = headers(image.width, image.height, 8, colours);
    for (Rgb c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        // The fourth byte of a palette entry is reserved and zero; headers() has already counted 4
        // bytes per colour in the offset.
        out.push_back(0);
    }
    const std::uint32_t row_stride = stride(image.width, 8);
    // y must be signed, since the loop ends when it drops to -1.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        const auto row = image.indices.begin() + std::ptrdiff_t(y) * image.width;
        out.insert(out.end(), row, row + image.width);
        pad_row(out, start, row_stride);
    }
    return out;
}

std::vector<std::uint8_t> encode_bmp(const Image& image) {
    check_size(image.width, image.height, image.pixels.size());
    std::vector<std::uint8_t> out = headers(image.width, image.height, 24, 0);
    const std::uint32_t row_stride = stride(image.width, 24);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = image.at(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        pad_row(out, start, row_stride);
    }
    return out;
}

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing here flushes the buffered bytes while a failure can still be reported; the
    // destructor would swallow it.
    if (file) file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

}  // namespace art
