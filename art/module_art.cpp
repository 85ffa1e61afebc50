/*
 * Renders a module's bitmaps and writes them out in two forms: separate .bmp files listed in a
 * resource script, and one bundle holding them all. Each bitmap goes through render(), which runs
 * its drawing on a new canvas, and encode(), which picks the BMP format. write_module_art() checks
 * the whole list before it touches the disk. After that an exception ends the run at the first
 * failure, with the files written so far left in place.
 */
#include "art/module_art.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "art/bmp.h"
#include "art/quantize.h"

namespace art {

namespace {

// Pads to at least four digits, so 26 becomes 0x001a; a larger id just gets longer, as in 0x10000.
// File names and the resource script both use this form and must stay in step.
std::string hex_id(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", unsigned(id));
    return text;
}

std::string size_text(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
}

}  // namespace

Image render(const Bitmap& bitmap) {
    if (!bitmap.draw) throw std::runtime_error("bitmap " + hex_id(bitmap.id) + " has no drawing");
    Canvas canvas(bitmap.width, bitmap.height);
    bitmap.draw(canvas);
    // The drawing receives the canvas itself and could move another one into it, so the size is
    // checked again afterwards.
    if (canvas.width() != bitmap.width || canvas.height() != bitmap.height) {
        throw std::runtime_error("bitmap " + hex_id(bitmap.id) + " was drawn " +
                                 size_text(canvas.width(), canvas.height()) + " but is declared " +
                                 size_text(bitmap.width, bitmap.height));
    }
    // An error sticks to a Cairo context once it has occurred, so one test after the drawing also
    // catches failures in its earlier calls.
    if (cairo_status(canvas.cr()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("bitmap " + hex_id(bitmap.id) +
                                 ": drawing failed: " + cairo_status_to_string(cairo_status(canvas.cr())));
    }
    return canvas.image();
}

std::vector<std::uint8_t> encode(const Bitmap& bitmap) {
    const Image image = render(bitmap);
    // Any depth other than Rgb24 is reduced to a palette image first.
    return bitmap.depth == Depth::Rgb24 ? encode_bmp(image) : encode_bmp(quantize(image));
}

void write_module_art(const ModuleArt& art, const std::filesystem::path& outdir) {
    const std::string module = art.name ? art.name : "(unnamed module)";
    std::vector<const Bitmap*> order;
    std::set<std::uint32_t> ids;
    for (const Bitmap& b : art.bitmaps) {
        if (b.id > 0xFFFF) throw std::runtime_error(module + ": bitmap id " + hex_id(b.id) + " exceeds 0xffff");
        if (!ids.insert(b.id).second) throw std::runtime_error(module + ": bitmap " + hex_id(b.id) + " is declared twice");
        if (b.width <= 0 || b.height <= 0) {
            throw std::runtime_error(module + ": bitmap " + hex_id(b.id) + " has the size " + size_text(b.width, b.height));
        }
        // The pointers refer to the elements of art.bitmaps, which must stay where they are until
        // the function returns.
        order.push_back(&b);
    }
    // Sorting by id makes the output independent of the order in which the bitmaps were declared.
    std::sort(order.begin(), order.end(), [](const Bitmap* a, const Bitmap* b) { return a->id < b->id; });

    std::error_code ec;
    // A directory that already exists is not an error here.
    std::filesystem::create_directories(outdir, ec);
    if (ec) throw std::runtime_error(module + ": cannot create " + outdir.string() + ": " + ec.message());

    // The bundle is an 8-byte tag and a 32-bit count, then for each bitmap its id, its length and
    // its bytes. A single 86-byte file makes 12 + 8 + 86 = 106 bytes.
    std::vector<std::uint8_t> blob{'G', 'A', 'U', 'B', 'M', 'P', '0', '1'};
    put32(blob, std::uint32_t(order.size()));
    for (const Bitmap* b : order) {
        std::vector<std::uint8_t> file;
        try {
            file = encode(*b);
        } catch (const std::exception& e) {
            // The messages from render() and the encoders do not name the module, so it is put in
            // front here.
            throw std::runtime_error(module + ": " + e.what());
        }
        write_file(outdir / (hex_id(b->id) + ".bmp"), file);
        put32(blob, b->id);
        put32(blob, std::uint32_t(file.size()));
        blob.insert(blob.end(), file.begin(), file.end());
    }
    // The Windows build compiles this list into the module's bitmap
    // resources, so both builds carry the same files under the same ids.
    std::string rc = "// " + module + ": its bitmaps as bitmap resources, written by the art tool.\n";
    for (const Bitmap* b : order) rc += hex_id(b->id) + " BITMAP \"" + hex_id(b->id) + ".bmp\"\n";
    write_file(outdir / "bitmaps.rc", std::vector<std::uint8_t>(rc.begin(), rc.end()));

    // Written last and moved into place whole, so that a failed run never
    // leaves a bundle the build would take for finished.
    const std::filesystem::path bundle = outdir / "bitmaps.bin";
    // The partial file sits in the same directory as the bundle, so the rename does not have to
    // cross file systems.
    const std::filesystem::path partial = outdir / "bitmaps.bin.partial";
    write_file(partial, blob);
    std::filesystem::rename(partial, bundle, ec);
    if (ec) throw std::runtime_error(module + ": cannot write " + bundle.string() + ": " + ec.message());
}

}  // namespace art
