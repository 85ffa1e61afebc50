// Module images and their ink: a module's bitmaps decoded once into Cairo
// surfaces (black transparent, windows split into mask and art), where each
// one's visible pixels lie, and the dimmed copies night lighting uses.
#include "host/render/drawing.h"

#include <algorithm>
#include <cstring>

namespace host::render {

namespace detail {

// Cairo reports a failed creation through the surface's status, not a null pointer, so the status
// decides. The error surface is released before the throw, and on success the caller owns the
// reference returned.
cairo_surface_t* new_surface(cairo_format_t format, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(format, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw HostError("cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    }
    return s;
}

// Darkens what is drawn on the context's target, leaving its transparent
// parts alone: how the dimmed lighting shows an element that is not lit.
void darken(cairo_t* cr) {
    // ATOP keeps the target's alpha and mixes the source in by that alpha. Black at 1 -
    // kNightIntensity therefore multiplies the colour by kNightIntensity, and clear pixels stay
    // clear; OVER would put grey on them.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0, 0, 0, 1.0 - kNightIntensity);
    cairo_paint(cr);
    // The operator is left at OVER whatever it was before, so a caller using another one must set
    // it again.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace detail

namespace {

using detail::darken;
using detail::new_surface;

// Fills a surface pixel by pixel from the bitmap: `pick` returns the ARGB
// value (or alpha for A8) of each RGB pixel.
template <class Pick>
cairo_surface_t* surface_from(const Bitmap& b, cairo_format_t format, Pick pick) {
    cairo_surface_t* s = new_surface(format, b.width, b.height);
    // Direct pixel access has to lie between this flush and the mark_dirty below, or Cairo may
    // work from stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y) {
        // Source rows are packed at three bytes a pixel, while the target's rows follow Cairo's
        // stride, which may be padded. At width 5 a source row is 15 bytes and an A8 row is 8, so
        // the two offsets are worked out apart.
        const std::uint8_t* src = &b.rgb[std::size_t(y) * b.width * 3];
        unsigned char* row = data + std::size_t(y) * stride;
        for (int x = 0; x < b.width; ++x, src += 3) {
            const std::uint32_t v = pick(src[0], src[1], src[2]);
            if (format == CAIRO_FORMAT_A8) {
                row[x] = static_cast<unsigned char>(v);
            } else {
                // ARGB32 is one 32-bit word in the machine's own byte order, so copying the word
                // whole is right on either endianness.
                std::memcpy(row + std::size_t(x) * 4, &v, 4);
            }
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

std::uint32_t opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Alpha is full, so the premultiplied colour Cairo expects equals the plain one: 1, 2, 3 gives
    // 0xFF010203.
    return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

bool is_black(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r | g | b) == 0; }
// Exactly (1, 1, 1) marks a window. It looks black but is_black rejects it, so window pixels count
// as ink and stay opaque in the full image.
bool is_window(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return r == 1 && g == 1 && b == 1; }

// Gathers each row's span from first to last ink pixel, and the box round all spans. Gaps inside a
// row are covered by its span, and a row without ink keeps its default entry.
Ink ink_of(const Bitmap& b) {
    Ink ink;
    ink.rows.resize(std::size_t(std::max(b.height, 0)));
    // The edges start inside out so that the first ink pixel sets them all. With no ink, bottom
    // stays at 0, the test at the end fails and the box keeps its default.
    int left = b.width, right = 0, top = b.height, bottom = 0;
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* row = &b.rgb[std::size_t(y) * b.width * 3];
        int first = -1, last = -1;
        for (int x = 0; x < b.width; ++x) {
            if (is_black(row[x * 3], row[x * 3 + 1], row[x * 3 + 2])) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        // Spans are half open: ink from column 3 to column 7 is stored as {3, 8}.
        ink.rows[std::size_t(y)] = {first, last + 1};
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (bottom > top) ink.box = {left, top, right - left, bottom - top};
    return ink;
}

// The box round a bitmap's pixels that are not black and pass `shows`.
template <class Shows>
Bounds ink_box(const Bitmap& b, Shows shows) {
    int left = b.width, right = 0, top = b.height, bottom = 0;
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* row = &b.rgb[std::size_t(y) * b.width * 3];
        for (int x = 0; x < b.width; ++x) {
            const std::uint8_t* p = row + std::size_t(x) * 3;
            if (is_black(p[0], p[1], p[2]) || !shows(p[0], p[1], p[2])) continue;
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = y + 1;
        }
    }
    // The right and bottom edges are exclusive, so columns 2 to 4 on row 5 alone give x 2, y 5,
    // width 3, height 1.
    return bottom > top ? Bounds{left, top, right - left, bottom - top} : Bounds{};
}

// An ink box with its margin, within the bitmap.
Bounds inked_part(const Bitmap& b, const Bounds& ink) {
    // Without this an empty box would gain a margin and become a visible part.
    if (ink.empty()) return {};
    const int left = std::max(0, ink.x - kInkMargin), top = std::max(0, ink.y - kInkMargin);
    const int right = std::min(b.width, ink.x + ink.width + kInkMargin);
    const int bottom = std::min(b.height, ink.y + ink.height + kInkMargin);
    return {left, top, right - left, bottom - top};
}

// The part of a picture: the picture itself when the part is all of it.
Inked part_of(cairo_surface_t* whole, const Bounds& part) {
    // The result either borrows `whole` without taking a reference or holds a new surface that
    // must be destroyed. Whoever releases it tells the two apart by comparing pointers, as the
    // destructor of ModuleImages does.
    if (part.empty()) return {};
    if (part.x == 0 && part.y == 0 && part.width == cairo_image_surface_get_width(whole) &&
        part.height == cairo_image_surface_get_height(whole)) {
        return {whole, 0, 0, part.width, part.height};
    }
    cairo_surface_t* s = cairo_surface_create_for_rectangle(whole, part.x, part.y, part.width, part.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw HostError("cannot make a part of a picture");
    }
    // The sub-surface has its own origin at the part's corner, so the offset goes with it to let a
    // caller put it back in place.
    return {s, part.x, part.y, part.width, part.height};
}

// The window pixels of a bitmap as rectangles: each row's runs, a row with
// the same runs as the one above joining its rectangles; none when they
// come to more than `most`.
std::optional<std::vector<cairo_rectangle_int_t>> boxes_of_window(const Bitmap& b, std::size_t most) {
    // `boxes` holds finished rectangles, `above` those still growing downwards, and `row` the runs
    // of the current row.
    std::vector<cairo_rectangle_int_t> boxes, above, row;
    const auto flush = [&] {
        boxes.insert(boxes.end(), above.begin(), above.end());
        above.clear();
    };
    for (int y = 0; y < b.height; ++y) {
        row.clear();
        const std::uint8_t* px = &b.rgb[std::size_t(y) * b.width * 3];
        for (int x = 0; x < b.width;) {
            if (!is_window(px[x * 3], px[x * 3 + 1], px[x * 3 + 2])) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < b.width && is_window(px[x * 3], px[x * 3 + 1], px[x * 3 + 2])) ++x;
            row.push_back({from, y, x - from, 1});
        }
        // Only x and width are compared, since y and height always differ between a new run and a
        // grown one. Two rows without window pixels also match, which changes nothing.
        const bool same = row.size() == above.size() &&
                          std::equal(row.begin(), row.end(), above.begin(), [](const auto& r, const auto& a) {
                              return r.x == a.x && r.width == a.width;
                          });
        if (same) {
            for (auto& a : above) ++a.height;
        } else {
            // With a run at columns 2 to 4 on rows 0 and 1, then 2 to 6 on row 2, {2, 0, 3, 2} is
            // finished here and {2, 2, 5, 1} starts.
            flush();
            above = row;
        }
        // The total never shrinks from row to row, so the scan can stop at once. Exactly `most` is
        // still accepted, and a bitmap without window pixels gives an empty list, not nullopt.
        if (boxes.size() + above.size() > most) return std::nullopt;
    }
    flush();
    return boxes;
}

}  // namespace

// Window pixels stay opaque here, unlike in the art. The caller owns the surface.
cairo_surface_t* image_surface(const Bitmap& bitmap) {
    return surface_from(bitmap, CAIRO_FORMAT_ARGB32,
                        [](auto r, auto g, auto b) { return is_black(r, g, b) ? 0u : opaque(r, g, b); });
}

ModuleImages::ModuleImages(const Module& module) {
    for (Bitmap& b : read_bitmaps(module)) {
        Entry e;
        e.bitmap = std::move(b);
        const Bitmap& bmp = e.bitmap;
        e.ink = ink_of(bmp);
        e.image = image_surface(bmp);
        e.mask = surface_from(bmp, CAIRO_FORMAT_A8, [](auto r, auto g, auto b) { return is_window(r, g, b) ? 255u : 0u; });
        e.art = surface_from(bmp, CAIRO_FORMAT_ARGB32, [](auto r, auto g, auto b) {
            return is_black(r, g, b) || is_window(r, g, b) ? 0u : opaque(r, g, b);
        });
        e.window_boxes = boxes_of_window(bmp, kMostWindowBoxes);
        e.image_part = inked_part(bmp, e.ink.box);
        // ink_box already leaves out black, so only windows are tested here. This box can be
        // smaller than the image's, whose ink includes the windows.
        e.art_part = inked_part(bmp, ink_box(bmp, [](auto r, auto g, auto b) { return !is_window(r, g, b); }));
        e.inked_image = part_of(e.image, e.image_part);
        e.inked_art = part_of(e.art, e.art_part);
        // The id is copied out first because `bmp` refers into `e`, which is moved from on the
        // next line.
        const std::uint32_t id = bmp.id;
        entries_.emplace(id, std::move(e));
    }
}

ModuleImages::~ModuleImages() {
    for (auto& [id, e] : entries_) {
        for (const Inked* part : {&e.inked_image, &e.inked_art, &e.inked_dimmed}) {
            // A part covering its whole picture is that same surface, which is destroyed once
            // below. Only a sub-surface has a reference of its own to release here.
            if (part->surface != nullptr && part->surface != e.image && part->surface != e.art &&
                part->surface != e.dimmed) {
                cairo_surface_destroy(part->surface);
            }
        }
        if (e.dimmed != nullptr) cairo_surface_destroy(e.dimmed);
        cairo_surface_destroy(e.image);
        cairo_surface_destroy(e.mask);
        cairo_surface_destroy(e.art);
    }
}

const ModuleImages::Entry* ModuleImages::find(std::uint32_t id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

cairo_surface_t* ModuleImages::image(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? e->image : nullptr;
}

cairo_surface_t* ModuleImages::window_mask(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? e->mask : nullptr;
}

// Null means either an unknown id or a window needing more than kMostWindowBoxes rectangles; an
// empty list means there are no window pixels.
const std::vector<cairo_rectangle_int_t>* ModuleImages::window_boxes(std::uint32_t id) const {
    const Entry* e = find(id);
    return e && e->window_boxes ? &*e->window_boxes : nullptr;
}

cairo_surface_t* ModuleImages::window_art(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? e->art : nullptr;
}

// Made on first request and kept in the entry, which goes on owning it; callers must not destroy
// it.
cairo_surface_t* ModuleImages::dimmed(std::uint32_t id) const {
    const Entry* e = find(id);
    if (e == nullptr) return nullptr;
    if (e->dimmed == nullptr) {
        const int width = cairo_image_surface_get_width(e->image), height = cairo_image_surface_get_height(e->image);
        cairo_surface_t* s = new_surface(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_surface(cr, e->image, 0, 0);
        cairo_paint(cr);  // onto transparent: the image's own pixels
        darken(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        // Stored only once drawn, so if new_surface throws, the entry stays without a copy and a
        // later call tries again.
        e->dimmed = s;
    }
    return e->dimmed;
}

Inked ModuleImages::inked_image(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? e->inked_image : Inked{};
}

Inked ModuleImages::inked_art(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? e->inked_art : Inked{};
}

Inked ModuleImages::inked_dimmed(std::uint32_t id) const {
    const Entry* e = find(id);
    if (e == nullptr) return {};
    // A bitmap without ink returns the empty part and never has a dimmed copy made for it. The
    // image's own part serves for the others, because darkening leaves alpha, and so the visible
    // pixels, where they were.
    if (e->inked_dimmed.surface == nullptr && !e->image_part.empty()) {
        e->inked_dimmed = part_of(dimmed(id), e->image_part);
    }
    return e->inked_dimmed;
}

const Bitmap* ModuleImages::bitmap(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? &e->bitmap : nullptr;
}

// Null means an unknown id; a bitmap that is all black still returns its Ink, with the default
// box.
const Ink* ModuleImages::ink(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? &e->ink : nullptr;
}

}  // namespace host::render
