#include "host/render/renderer.h"

#include <cairo-ft.h>
#include <png.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "host/json.h"
#include "host/panel_config.h"

namespace host::render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// No image to draw: an icon beyond its images, a slider carried out of reach.
constexpr ID kNoImage = ~ID(0);

// An element moved this far (in gauge pixels) lies outside any picture the
// host draws, at any scale a panel gives it; it is not drawn, and Cairo is
// never asked to place anything so far from the origin.
constexpr double kBeyondAnyPicture = 1 << 20;

bool within_reach(double offset) { return std::abs(offset) <= kBeyondAnyPicture; }

cairo_surface_t* new_surface(cairo_format_t format, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(format, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw HostError("cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    }
    return s;
}

// Fills a surface pixel by pixel from the bitmap: `pick` returns the ARGB
// value (or alpha for A8) of each RGB pixel.
template <class Pick>
cairo_surface_t* surface_from(const Bitmap& b, cairo_format_t format, Pick pick) {
    cairo_surface_t* s = new_surface(format, b.width, b.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* src = &b.rgb[std::size_t(y) * b.width * 3];
        unsigned char* row = data + std::size_t(y) * stride;
        for (int x = 0; x < b.width; ++x, src += 3) {
            const std::uint32_t v = pick(src[0], src[1], src[2]);
            if (format == CAIRO_FORMAT_A8) {
                row[x] = static_cast<unsigned char>(v);
            } else {
                std::memcpy(row + std::size_t(x) * 4, &v, 4);
            }
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

std::uint32_t opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

// Darkens what is drawn on the context's target, leaving its transparent
// parts alone: how the dimmed lighting shows an element that is not lit.
void darken(cairo_t* cr) {
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0, 0, 0, 1.0 - kNightIntensity);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

bool is_black(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (r | g | b) == 0; }
bool is_window(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return r == 1 && g == 1 && b == 1; }

Ink ink_of(const Bitmap& b) {
    Ink ink;
    ink.rows.resize(std::size_t(std::max(b.height, 0)));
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
    return bottom > top ? Bounds{left, top, right - left, bottom - top} : Bounds{};
}

// An ink box with its margin, within the bitmap.
Bounds inked_part(const Bitmap& b, const Bounds& ink) {
    if (ink.empty()) return {};
    const int left = std::max(0, ink.x - kInkMargin), top = std::max(0, ink.y - kInkMargin);
    const int right = std::min(b.width, ink.x + ink.width + kInkMargin);
    const int bottom = std::min(b.height, ink.y + ink.height + kInkMargin);
    return {left, top, right - left, bottom - top};
}

// The part of a picture: the picture itself when the part is all of it.
Inked part_of(cairo_surface_t* whole, const Bounds& part) {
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
    return {s, part.x, part.y, part.width, part.height};
}

}  // namespace

// ---------------------------------------------------------------------------
// Module images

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
        e.image_part = inked_part(bmp, e.ink.box);
        e.art_part = inked_part(bmp, ink_box(bmp, [](auto r, auto g, auto b) { return !is_window(r, g, b); }));
        e.inked_image = part_of(e.image, e.image_part);
        e.inked_art = part_of(e.art, e.art_part);
        const std::uint32_t id = bmp.id;
        entries_.emplace(id, std::move(e));
    }
}

ModuleImages::~ModuleImages() {
    for (auto& [id, e] : entries_) {
        for (const Inked* part : {&e.inked_image, &e.inked_art, &e.inked_dimmed}) {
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

cairo_surface_t* ModuleImages::window_art(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? e->art : nullptr;
}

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
    if (e->inked_dimmed.surface == nullptr && !e->image_part.empty()) {
        e->inked_dimmed = part_of(dimmed(id), e->image_part);
    }
    return e->inked_dimmed;
}

const Bitmap* ModuleImages::bitmap(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? &e->bitmap : nullptr;
}

const Ink* ModuleImages::ink(std::uint32_t id) const {
    const Entry* e = find(id);
    return e ? &e->ink : nullptr;
}

// ---------------------------------------------------------------------------
// Geometry

std::optional<double> needle_direction(std::span<const NONLINEARITY> cal, PIXPOINT pivot, double value) {
    if (!std::isfinite(value) || cal.empty()) return std::nullopt;
    auto angle_of = [&](const NONLINEARITY& p) {
        return std::atan2(double(p.pt.y - pivot.y), double(p.pt.x - pivot.x)) * 180.0 / kPi;
    };
    if (cal.size() == 1) return angle_of(cal[0]);

    // The segment holding the value, or the nearest one at either end.
    std::size_t i = 0;
    while (i + 2 < cal.size() && value > cal[i + 1].value) ++i;
    const NONLINEARITY& a = cal[i];
    const NONLINEARITY& b = cal[i + 1];
    if (b.value == a.value) return angle_of(a);
    double turn = std::fmod(angle_of(b) - angle_of(a), 360.0);
    if (turn <= 0) turn += 360.0;  // clockwise, in (0, 360]
    // Far beyond the ends the turns run past any double: a direction only
    // where they do not, and that within one turn.
    const double turns = (value - a.value) / (b.value - a.value) * (turn / 360.0);
    if (!std::isfinite(turns)) return std::nullopt;
    const double direction = angle_of(a) + std::fmod(turns, 1.0) * 360.0;
    return std::isfinite(direction) ? std::optional(direction) : std::nullopt;
}

double strip_offset(double value, double min, double max, int strip_extent, int window_extent) {
    if (std::isnan(value) || max == min) return 0;
    value = std::clamp(value, std::min(min, max), std::max(min, max));
    const double f = (value - min) / (max - min);
    const double offset = f * double(window_extent - strip_extent);
    return std::isfinite(offset) ? offset : 0;  // a range too wide for a double: the strip's top
}

// ---------------------------------------------------------------------------
// Fonts

FontChoice map_font(std::string_view face, int weight) {
    // "Quartz" is a segment display, "Glass Gauge" a condensed sans in the
    // simulator's panels; these are their nearest installed faces.
    if (face == "Quartz") {
        // Narrow digits a little over half the box high, as the simulator's
        // own segment face draws them: readouts in rows 25 pixels apart with
        // 36-pixel boxes stay clear of each other, and the panels' display
        // windows fit a digit every 14 (36-pixel box) to 16 pixels (42).
        const int w = weight <= 200 ? FC_WEIGHT_LIGHT : weight >= 500 ? FC_WEIGHT_MEDIUM : FC_WEIGHT_REGULAR;
        return {"DSEG14 Classic", w, 0.56, 0.38};
    }
    if (face == "Glass Gauge") {
        return {"DejaVu Sans Condensed", weight <= 200 ? FC_WEIGHT_REGULAR : FC_WEIGHT_BOLD};
    }
    return {"DejaVu Sans", weight <= 200 ? FC_WEIGHT_LIGHT : weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR};
}

namespace {

struct Font {
    cairo_font_face_t* face = nullptr;
    FontChoice choice;
    double cell_per_size = 1;  // ascent + descent at size 1
    double ascent_per_size = 1;
    double digit_per_size = 0.6;  // the advance of "0" at size 1
};

class FontCache {
public:
    ~FontCache() {
        for (auto& [key, font] : fonts_) cairo_font_face_destroy(font.face);
    }

    const Font& get(std::string_view face, int weight) {
        // The last font asked for is most often asked for again.
        if (last_ != nullptr && last_face_ == face && last_weight_ == weight) return *last_;
        const auto found = fonts_.find(Key{face, weight});
        if (found != fonts_.end()) return remember(face, weight, found->second);

        const FontChoice choice = map_font(face, weight);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(choice.family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, choice.weight);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        Font font;
        font.choice = choice;
        font.face = match != nullptr ? cairo_ft_font_face_create_for_pattern(match)
                                     : cairo_toy_font_face_create("sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        if (match != nullptr) FcPatternDestroy(match);

        // Measure the face once: the box height is the text's cell height.
        cairo_matrix_t size, identity;
        cairo_matrix_init_scale(&size, 1, 1);
        cairo_matrix_init_identity(&identity);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_scaled_font_t* scaled = cairo_scaled_font_create(font.face, &size, &identity, options);
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(scaled, &extents);
        cairo_text_extents_t digit;
        cairo_scaled_font_text_extents(scaled, "0", &digit);
        if (digit.x_advance > 0) font.digit_per_size = digit.x_advance;
        cairo_scaled_font_destroy(scaled);
        cairo_font_options_destroy(options);
        if (extents.ascent + extents.descent > 0) {
            font.cell_per_size = extents.ascent + extents.descent;
            font.ascent_per_size = extents.ascent;
        }
        return remember(face, weight, fonts_.emplace(std::pair(std::string(face), weight), font).first->second);
    }

private:
    const Font& remember(std::string_view face, int weight, const Font& font) {
        last_face_.assign(face);
        last_weight_ = weight;
        last_ = &font;
        return font;
    }

    struct Key {
        std::string_view face;
        int weight;
    };
    struct Less {
        using is_transparent = void;
        static Key key(const std::pair<std::string, int>& k) { return {k.first, k.second}; }
        static Key key(const Key& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const Key x = key(a), y = key(b);
            return x.face < y.face || (x.face == y.face && x.weight < y.weight);
        }
    };
    std::map<std::pair<std::string, int>, Font, Less> fonts_;
    const Font* last_ = nullptr;
    std::string last_face_;
    int last_weight_ = 0;
};

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

void set_colour(cairo_t* cr, UINT32 bbggrr) {
    cairo_set_source_rgb(cr, (bbggrr & 0xFF) / 255.0, ((bbggrr >> 8) & 0xFF) / 255.0, ((bbggrr >> 16) & 0xFF) / 255.0);
}

// ---------------------------------------------------------------------------
// Elements

// Whether Cairo's default filter, for a picture drawn through the context's
// matrix, reaches no further than a bilinear one: the picture is not shrunk
// below three quarters, where Cairo widens its filter with the shrinking.
bool bilinear_reach(cairo_matrix_t m) {
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
    constexpr double kWidest = 1.25;  // a little short of 1 / 0.75
    return std::hypot(m.xx, m.xy) <= kWidest && std::hypot(m.yx, m.yy) <= kWidest;
}

bool bilinear_reach(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return bilinear_reach(m);
}

// Paints an image with its top left at (x, y): only its inked part, which
// puts down the same pixels for less work, where the filter stays within
// the part's margin.
void paint_image(cairo_t* cr, cairo_surface_t* image, const Inked& part, double x, double y) {
    if (image == nullptr || part.surface == nullptr) return;  // nothing shows
    if (bilinear_reach(cr)) {
        cairo_set_source_surface(cr, part.surface, x + part.x, y + part.y);
    } else {
        cairo_set_source_surface(cr, image, x, y);
    }
    cairo_paint(cr);
}

void draw_needle(cairo_t* cr, const ModuleImages& images, const ELEMENT_NEEDLE& n, double value) {
    const Inked image = images.inked_image(n.header.resource_id);
    if (image.surface == nullptr || n.nonlinearity_table == nullptr) return;
    const auto direction = needle_direction({n.nonlinearity_table, n.nonlinearity_count}, n.header.position, value);
    if (!direction) return;
    cairo_save(cr);
    // The needle bitmap points along its x axis, turning about its offset point.
    cairo_translate(cr, n.header.position.x + 0.5, n.header.position.y + 0.5);
    cairo_rotate(cr, *direction * kPi / 180.0);
    cairo_set_source_surface(cr, image.surface, image.x - n.header.ofs.x - 0.5, image.y - n.header.ofs.y - 0.5);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The bytes of the UTF-8 character that starts at `at`.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(n, text.size() - at);
}

// A segment display: every character in a cell a digit wide, a space too
// (a blank digit, so that columns of readouts stay in step and a label's
// spaces push its number on), and a decimal point in a narrow cell of its
// own after the digit it belongs to, drawn as a square dot on the baseline.
// The face's own point is a zero-width sliver that vanishes at panel sizes.
//
// What a readout shows is laid out once and kept until its text, font,
// place or the context's matrix changes: the glyphs of each piece as
// Cairo's own text call would place them, and the dots.
struct Piece {
    bool dot = false;
    double x = 0, y = 0, side = 0;      // a dot
    std::vector<cairo_glyph_t> glyphs;  // text
};

// The glyphs Cairo's text call places for `text` starting at (x, y): it
// starts where the current point, kept in device fixed point, comes back as.
Piece glyphs_at(cairo_t* cr, cairo_scaled_font_t* font, double x, double y, const std::string& text) {
    Piece piece;
    cairo_move_to(cr, x, y);
    cairo_get_current_point(cr, &x, &y);
    cairo_new_path(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, x, y, text.c_str(), int(text.size()), &glyphs, &count, nullptr,
                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
        piece.glyphs.assign(glyphs, glyphs + count);
    }
    cairo_glyph_free(glyphs);
    return piece;
}

void lay_out_segments(cairo_t* cr, cairo_scaled_font_t* font, const std::string& text, double x, double baseline,
                      double cell, double ink_height, std::vector<Piece>& pieces) {
    const double point_cell = cell * kPointCell;
    const double dot = std::max(2.0, ink_height * kPointSize);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8_length(text, i);
        const std::string glyph = text.substr(i, n);
        i += n;
        if (glyph == ".") {
            Piece p;
            p.dot = true, p.x = x + (point_cell - dot) / 2, p.y = baseline - dot, p.side = dot;
            pieces.push_back(std::move(p));
            x += point_cell;
            continue;
        }
        if (glyph != " ") pieces.push_back(glyphs_at(cr, font, x, baseline, glyph));
        x += cell;
    }
}

struct Readout {
    cairo_scaled_font_t* font = nullptr;  // a reference held: the pointer is not reused meanwhile
    cairo_matrix_t ctm{};
    std::string bytes;
    PIXPOINT position{};
    PIXPOINT box{};
    bool blank = true;  // no text once converted
    std::vector<Piece> pieces;

    Readout() = default;
    Readout(const Readout&) = delete;
    Readout& operator=(const Readout&) = delete;
    ~Readout() {
        if (font != nullptr) cairo_scaled_font_destroy(font);
    }
};

bool same_matrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// The readouts laid out, by element record. A record's address may come
// back with another module: an entry is used only when everything it was
// laid out from is the same.
std::map<const ELEMENT_STRING*, Readout>& readouts() {
    static std::map<const ELEMENT_STRING*, Readout> cache;
    return cache;
}

void draw_string(cairo_t* cr, const ELEMENT_STRING& s, std::string_view bytes) {
    if (bytes.empty() || s.img_size.x <= 0 || s.img_size.y <= 0) return;
    const Font& font = fonts().get(std::string_view(s.font_face, strnlen(s.font_face, FONT_NAME_LENGTH)), s.font_weight);
    cairo_save(cr);
    const double h = s.img_size.y;
    double size_y = h / font.cell_per_size, size_x = size_y;
    double baseline = font.ascent_per_size * size_y;  // the text cell starts at the box's top
    if (font.choice.ink_height > 0) {
        size_y = font.choice.ink_height * h / font.ascent_per_size;
        baseline = (1 + font.choice.ink_height) / 2 * h;  // the glyphs centred in the box
        size_x = font.choice.advance > 0 ? std::min(size_y, font.choice.advance * h / font.digit_per_size) : size_y;
    }
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, size_x, size_y);
    cairo_set_font_face(cr, font.face);
    cairo_set_font_matrix(cr, &matrix);

    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    Readout& r = readouts()[&s];
    if (r.font != scaled || !same_matrix(r.ctm, ctm) || r.bytes != bytes || r.position.x != s.header.position.x ||
        r.position.y != s.header.position.y || r.box.x != s.img_size.x || r.box.y != s.img_size.y) {
        if (r.font != nullptr) cairo_scaled_font_destroy(r.font);
        r.font = cairo_scaled_font_reference(scaled);
        r.ctm = ctm;
        r.bytes.assign(bytes);
        r.position = s.header.position;
        r.box = s.img_size;
        r.pieces.clear();
        const std::string text = cp1252_to_utf8(bytes);
        r.blank = text.empty();
        if (r.blank) {
        } else if (font.choice.advance > 0) {
            cairo_text_extents_t digit;  // the pitch the face itself sets its digits at, at this size
            cairo_text_extents(cr, "0", &digit);
            lay_out_segments(cr, scaled, text, s.header.position.x, s.header.position.y + baseline, digit.x_advance,
                             font.choice.ink_height * h, r.pieces);
        } else {
            r.pieces.push_back(glyphs_at(cr, scaled, s.header.position.x, s.header.position.y + baseline, text));
        }
    }
    if (r.blank) {
        cairo_restore(cr);
        return;
    }
    cairo_rectangle(cr, s.header.position.x, s.header.position.y, s.img_size.x, s.img_size.y);
    cairo_clip(cr);
    if (s.bg_color != 0) {
        set_colour(cr, s.bg_color);
        cairo_paint(cr);
    }
    set_colour(cr, s.fg_color);
    for (const Piece& p : r.pieces) {
        if (p.dot) {
            cairo_rectangle(cr, p.x, p.y, p.side, p.side);
            cairo_fill(cr);
        } else if (!p.glyphs.empty()) {
            cairo_show_glyphs(cr, p.glyphs.data(), int(p.glyphs.size()));
        }
    }
    cairo_restore(cr);
}

// `place_source` sets the source, false when nothing of it shows.
void draw_through_window(cairo_t* cr, const ModuleImages& images, ID window, PIXPOINT at,
                         const std::function<bool(cairo_t*)>& place_source) {
    cairo_surface_t* mask = images.window_mask(window);
    if (mask == nullptr) return;
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    if (place_source(cr)) cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    paint_image(cr, images.window_art(window), images.inked_art(window), at.x, at.y);
}

void draw_moving_image(cairo_t* cr, const ModuleImages& images, const ELEMENT_MOVING_IMAGE& m, double x, double y) {
    const ID strip_id = m.header.resource_id;
    const Bitmap* strip = images.bitmap(strip_id);
    const Bitmap* window = images.bitmap(strip_id + 1);
    if (strip == nullptr || window == nullptr) return;
    const double dx = strip_offset(x, m.min_x, m.max_x, strip->width, window->width);
    const double dy = strip_offset(y, m.min_y, m.max_y, strip->height, window->height);
    draw_through_window(cr, images, strip_id + 1, m.header.position, [&](cairo_t* c) {
        const Inked part = images.inked_image(strip_id);
        if (part.surface == nullptr) return false;
        if (bilinear_reach(c)) {
            cairo_set_source_surface(c, part.surface, dx + part.x, dy + part.y);
        } else {
            cairo_set_source_surface(c, images.image(strip_id), dx, dy);
        }
        return true;
    });
}

void draw_sprite(cairo_t* cr, const ModuleImages& images, const ELEMENT_SPRITE& s, double x, double y, double rotation) {
    const ID texture_id = s.header.resource_id;
    const Bitmap* texture = images.bitmap(texture_id);
    if (texture == nullptr) return;
    // A fixed axis (scale 0) does not move whatever its value.
    const double sx = s.scale_x == 0 ? 0 : x * s.scale_x, sy = s.scale_y == 0 ? 0 : y * s.scale_y;
    const double turn = s.scale_0 == 0 ? 0 : std::fmod(rotation * s.scale_0, 360.0);
    if (!within_reach(sx) || !within_reach(sy) || !std::isfinite(turn)) return;  // NaN is not within reach
    draw_through_window(cr, images, texture_id + 1, s.header.position, [&](cairo_t* c) {
        // The texture's centre on the offset point, shifted along the
        // texture's own axes, turned counter-clockwise for a positive product.
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, s.header.ofs.x - s.header.position.x, s.header.ofs.y - s.header.position.y);
        cairo_matrix_rotate(&m, -turn * kPi / 180.0);
        cairo_matrix_translate(&m, sx, sy);
        cairo_matrix_scale(&m, s.texture_scale_x, s.texture_scale_y);
        cairo_matrix_translate(&m, -texture->width / 2.0, -texture->height / 2.0);
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;  // a texture scaled to nothing
        const Inked part = images.inked_image(texture_id);
        if (part.surface == nullptr) return false;
        cairo_matrix_t to_part;
        cairo_matrix_init_translate(&to_part, -part.x, -part.y);
        cairo_matrix_multiply(&m, &m, &to_part);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part.surface);
        cairo_pattern_set_matrix(pattern, &m);  // maps the window's space to the texture's inked part
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_set_source(c, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    });
}

// How far a slider's bitmap is moved from its position; empty when a product
// is not finite, and the slider is not drawn.
std::optional<std::pair<double, double>> slider_shift(const ELEMENT_SLIDER& s, const ElementState& state) {
    // A fixed axis (scale 0) does not move whatever its value.
    const double x = s.scale_x == 0 ? 0 : state.values[0] * s.scale_x;
    const double y = s.scale_y == 0 ? 0 : state.values[1] * s.scale_y;
    if (!within_reach(x) || !within_reach(y)) return std::nullopt;  // NaN is not within reach either
    return std::pair{x, y};
}

// The icon's image for its value; empty outside the images or for a value
// that is not a number.
std::optional<ID> icon_image(const ELEMENT_ICON& icon, double value) {
    if (!(value >= 0 && value < icon.switch_count)) return std::nullopt;
    return icon.header.resource_id + static_cast<ID>(value);
}

void draw_element(cairo_t* cr, const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state) {
    const auto& v = state.values;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
            paint_image(cr, images.image(e->resource_id), images.inked_image(e->resource_id), e->position.x, e->position.y);
            break;
        case ELEMENT_TYPE_NEEDLE:
            draw_needle(cr, images, *reinterpret_cast<const ELEMENT_NEEDLE*>(e), v[0]);
            break;
        case ELEMENT_TYPE_STRING:
            draw_string(cr, *reinterpret_cast<const ELEMENT_STRING*>(e), state.shown_text());
            break;
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            if (!shift) break;
            paint_image(cr, images.image(e->resource_id), images.inked_image(e->resource_id), e->position.x + shift->first,
                        e->position.y + shift->second);
            break;
        }
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), v[0]);
            if (!image) break;
            paint_image(cr, images.image(*image), images.inked_image(*image), e->position.x, e->position.y);
            break;
        }
        case ELEMENT_TYPE_MOVING_IMAGE:
            draw_moving_image(cr, images, *reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(e), v[0], v[1]);
            break;
        case ELEMENT_TYPE_SPRITE:
            draw_sprite(cr, images, *reinterpret_cast<const ELEMENT_SPRITE*>(e), v[0], v[1], v[2]);
            break;
    }
}

// ---------------------------------------------------------------------------
// Extents: where each element draws, by the same geometry as above.

// Where an element draws, in gauge pixels: edges in double, since a value can
// carry an element anywhere; Renderer::bounds limits them.
struct Extent {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return !(right > left && bottom > top); }
};

// A bitmap's ink placed with its top-left corner at (x, y). A corner beyond
// anything a picture shows is brought nearer first, so that the ink keeps its
// size in doubles (1e300 + 20 is 1e300).
Extent placed(const Ink* ink, double x, double y) {
    if (ink == nullptr || ink->box.empty()) return {};
    constexpr double kFar = 1e12;
    x = std::clamp(x, -kFar, kFar);
    y = std::clamp(y, -kFar, kFar);
    const double left = x + ink->box.x, top = y + ink->box.y;
    return {left, top, left + ink->box.width, top + ink->box.height};
}

// A needle's ink turned about its pivot: the box round the turned ends of
// every row's ink, one pixel wider all round for the bilinear filter.
Extent turned(const Ink* ink, const ELEMENT_NEEDLE& n, double direction) {
    if (ink == nullptr || ink->box.empty()) return {};
    const double a = direction * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const double px = n.header.position.x + 0.5, py = n.header.position.y + 0.5;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    double left = kFar, right = -kFar, top = kFar, bottom = -kFar;
    for (std::size_t y = 0; y < ink->rows.size(); ++y) {
        const auto [first, end] = ink->rows[y];
        if (first == end) continue;
        for (const double u : {double(first), double(end)}) {
            for (const double v : {double(y), double(y) + 1}) {
                const double du = u - n.header.ofs.x - 0.5, dv = v - n.header.ofs.y - 0.5;
                const double gx = px + du * c - dv * s, gy = py + du * s + dv * c;
                left = std::min(left, gx), right = std::max(right, gx);
                top = std::min(top, gy), bottom = std::max(bottom, gy);
            }
        }
    }
    return {left - 1, top - 1, right + 1, bottom + 1};
}

Extent element_extent(const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state) {
    const auto& v = state.values;
    const PIXPOINT at = e->position;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return placed(images.ink(e->resource_id), at.x, at.y);
        case ELEMENT_TYPE_NEEDLE: {
            const auto& n = *reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            if (images.image(e->resource_id) == nullptr || n.nonlinearity_table == nullptr) return {};
            const auto direction = needle_direction({n.nonlinearity_table, n.nonlinearity_count}, at, v[0]);
            return direction ? turned(images.ink(e->resource_id), n, *direction) : Extent{};
        }
        case ELEMENT_TYPE_STRING: {
            // The text is clipped to its box, so the box is as far as it reaches.
            const auto& s = *reinterpret_cast<const ELEMENT_STRING*>(e);
            if (state.text[0] == '\0' || s.img_size.x <= 0 || s.img_size.y <= 0) return {};
            return {double(at.x), double(at.y), double(at.x) + s.img_size.x, double(at.y) + s.img_size.y};
        }
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            return shift ? placed(images.ink(e->resource_id), at.x + shift->first, at.y + shift->second) : Extent{};
        }
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), v[0]);
            return image ? placed(images.ink(*image), at.x, at.y) : Extent{};
        }
        case ELEMENT_TYPE_SPRITE: {
            const auto& s = *reinterpret_cast<const ELEMENT_SPRITE*>(e);
            if (!std::isfinite(v[0] * s.scale_x) || !std::isfinite(v[1] * s.scale_y) || !std::isfinite(v[2] * s.scale_0)) {
                return {};
            }
            [[fallthrough]];
        }
        case ELEMENT_TYPE_MOVING_IMAGE:
            // The strip or texture shows only through its window, whose
            // other pixels are drawn as they are.
            if (images.bitmap(e->resource_id) == nullptr) return {};
            return placed(images.ink(e->resource_id + 1), at.x, at.y);
    }
    return {};
}

}  // namespace

void draw_text(cairo_t* cr, const ELEMENT_STRING& s, std::string_view text) { draw_string(cr, s, text); }

// ---------------------------------------------------------------------------
// Renderer

const ModuleImages& Renderer::images(const Module& module) {
    auto& slot = images_[module.path()];
    if (!slot) slot = std::make_unique<ModuleImages>(module);
    return *slot;
}

Size Renderer::size(const Gauge& gauge) {
    const auto& chain = gauge.module().chain();
    if (chain.empty()) return {};
    const Bitmap* background = images(gauge.module()).bitmap(chain.front().header->resource_id);
    return background ? Size{background->width, background->height} : Size{};
}

Renderer::~Renderer() {
    for (Scratch& s : scratches_) {
        cairo_destroy(s.cr);
        cairo_surface_destroy(s.surface);
    }
}

namespace {

// The rectangle a group pushed on `cr` would cover, in device pixels, when
// `cr` draws straight onto an image of its own (no group pushed, no device
// offset); empty otherwise.
std::optional<Bounds> group_extents(cairo_t* cr) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        return std::nullopt;
    }
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (ox != 0 || oy != 0) return std::nullopt;
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    const double w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    x1 = std::clamp(std::floor(x1), 0.0, w), x2 = std::clamp(std::ceil(x2), 0.0, w);
    y1 = std::clamp(std::floor(y1), 0.0, h), y2 = std::clamp(std::ceil(y2), 0.0, h);
    return Bounds{int(x1), int(y1), std::max(0, int(x2 - x1)), std::max(0, int(y2 - y1))};
}

Bounds intersect(const Bounds& a, const Bounds& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
    const int bottom = std::min(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
    return right > left && bottom > top ? Bounds{left, top, right - left, bottom - top} : Bounds{};
}

// An extent in gauge pixels taken to device pixels, a pixel wider all round
// on both sides of the move (a bilinear filter reaches a pixel further at
// any scale), in whole pixels, cut to `within`. Anything not finite reaches
// all of `within`.
Bounds to_device(Extent e, const cairo_matrix_t& m, const Bounds& within) {
    if (e.empty()) return {};
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    for (const double x : {e.left - 1, e.right + 1}) {
        for (const double y : {e.top - 1, e.bottom + 1}) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&m, &dx, &dy);
            left = std::min(left, dx), right = std::max(right, dx);
            top = std::min(top, dy), bottom = std::max(bottom, dy);
        }
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return within;
    static constexpr double kFar = 1 << 30;
    const auto whole = [](double v, double (*round)(double)) { return int(std::clamp(round(v), -kFar, kFar)); };
    const int x1 = whole(left - 1, std::floor), y1 = whole(top - 1, std::floor);
    const int x2 = whole(right + 1, std::ceil), y2 = whole(bottom + 1, std::ceil);
    return intersect({x1, y1, x2 - x1, y2 - y1}, within);
}

// A rectangle of a needle's bitmap turned about its pivot: the box round its
// corners, one pixel wider all round for the bilinear filter.
Extent turned_rect(const ELEMENT_NEEDLE& n, double direction, const Bounds& r) {
    const double a = direction * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    const double px = n.header.position.x + 0.5, py = n.header.position.y + 0.5;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    double left = kFar, right = -kFar, top = kFar, bottom = -kFar;
    for (const double u : {double(r.x), double(r.x) + r.width}) {
        for (const double v : {double(r.y), double(r.y) + r.height}) {
            const double du = u - n.header.ofs.x - 0.5, dv = v - n.header.ofs.y - 0.5;
            const double gx = px + du * c - dv * s, gy = py + du * s + dv * c;
            left = std::min(left, gx), right = std::max(right, gx);
            top = std::min(top, gy), bottom = std::max(bottom, gy);
        }
    }
    return {left - 1, top - 1, right + 1, bottom + 1};
}

// Where an element's drawing can touch, in gauge pixels, drawn through
// `to_device`: the parts of its bitmaps it is drawn from, as placed (their
// transparent pixels too, which Cairo composites all the same), or its box
// for a string.
Extent element_reach(const ModuleImages& images, const ELEMENT_HEADER* e, const ElementState& state,
                     const cairo_matrix_t& to_device) {
    const auto& v = state.values;
    const PIXPOINT at = e->position;
    const bool parts = bilinear_reach(to_device);  // drawn from the inked parts (paint_image)
    const auto image_at = [&](ID id, double x, double y) -> Extent {
        const Bitmap* b = images.bitmap(id);
        if (b == nullptr || b->width <= 0 || b->height <= 0) return {};
        const Inked part = images.inked_image(id);
        if (part.surface == nullptr) return {};  // not drawn
        if (!parts) return {x, y, x + b->width, y + b->height};
        return {x + part.x, y + part.y, x + part.x + part.width, y + part.y + part.height};
    };
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return image_at(e->resource_id, at.x, at.y);
        case ELEMENT_TYPE_NEEDLE: {
            const auto& n = *reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            const Inked part = images.inked_image(e->resource_id);  // always drawn from it
            if (part.surface == nullptr || n.nonlinearity_table == nullptr) return {};
            const auto direction = needle_direction({n.nonlinearity_table, n.nonlinearity_count}, at, v[0]);
            if (!direction) return {};
            return turned_rect(n, *direction, {part.x, part.y, part.width, part.height});
        }
        case ELEMENT_TYPE_STRING:
            return element_extent(images, e, state);
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            return shift ? image_at(e->resource_id, at.x + shift->first, at.y + shift->second) : Extent{};
        }
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), v[0]);
            return image ? image_at(*image, at.x, at.y) : Extent{};
        }
        case ELEMENT_TYPE_MOVING_IMAGE:
        case ELEMENT_TYPE_SPRITE:
            // Strip and texture show only through the window's bitmap.
            if (images.bitmap(e->resource_id) == nullptr) return {};
            if (const Bitmap* b = images.bitmap(e->resource_id + 1); b != nullptr && b->width > 0 && b->height > 0) {
                return {double(at.x), double(at.y), double(at.x) + b->width, double(at.y) + b->height};
            }
            return {};
    }
    return {};
}

// An image drawn where the context's matrix and the element's place put its
// pixels on whole device pixels, unscaled: the image's own pixels, which a
// dimmed copy made once stands for exactly.
std::optional<ID> pixel_aligned_image(cairo_t* cr, const ELEMENT_HEADER* e, const ElementState& state) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0)) {
        return std::nullopt;
    }
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return e->resource_id;
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), state.values[0]);
            return image ? image : std::optional<ID>(kNoImage);
        }
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            if (!shift) return kNoImage;
            if (shift->first != std::floor(shift->first) || shift->second != std::floor(shift->second)) {
                return std::nullopt;
            }
            return e->resource_id;
        }
        default: return std::nullopt;
    }
}

}  // namespace

void Renderer::draw(cairo_t* cr, const Gauge& gauge, const Options& options) {
    const std::optional<Bounds> group = options.night ? group_extents(cr) : std::nullopt;
    if (!options.night || group) {
        draw(cr, gauge, options, group.value_or(Bounds{}));
        return;
    }
    // Drawing into a group of the caller's own: each dimmed element in a
    // group of its own, pushed here.
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, "before " + gauge.name());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        const bool dim = !state.bright();
        if (dim) cairo_push_group(cr);
        host::render::draw_element(cr, imgs, chain[i].header, state);
        if (dim) {
            darken(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        }
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, gauge.name() + " element " + std::to_string(i + 1));
    }
}

void Renderer::draw(cairo_t* cr, const Gauge& gauge, const Options& options, const Bounds& group) {
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, "before " + gauge.name());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        if (options.night && !state.bright()) {
            draw_dimmed(cr, imgs, chain[i].header, state, group);
        } else {
            host::render::draw_element(cr, imgs, chain[i].header, state);
        }
        // Once in its error state the context draws nothing more: say which
        // element put it there rather than hand back a blank picture.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, gauge.name() + " element " + std::to_string(i + 1));
    }
}

// A dimmed element is what its own picture, drawn alone in a group covering
// `group` and darkened there, leaves when composited: an image on whole
// pixels is its dimmed copy; anything else is drawn into a scratch picture
// placed as that group would be (so that Cairo samples every transformed
// bitmap exactly as it would there), in only the pixels it can reach.
void Renderer::draw_dimmed(cairo_t* cr, const ModuleImages& images, const ELEMENT_HEADER* e,
                           const ElementState& state, const Bounds& group) {
    if (const auto id = pixel_aligned_image(cr, e, state)) {
        if (*id == kNoImage) return;
        const PIXPOINT at = e->position;
        double x = at.x, y = at.y;
        if (e->element_type == ELEMENT_TYPE_SLIDER) {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            x += shift->first, y += shift->second;
        }
        paint_image(cr, images.dimmed(*id), images.inked_dimmed(*id), x, y);
        return;
    }
    if (group.empty()) return;  // the group covers nothing: nothing shows
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Bounds reach = to_device(host::render::element_reach(images, e, state, m), m, group);
    if (reach.empty()) return;

    const auto same = [&](const Scratch& s) {
        return s.group.x == group.x && s.group.y == group.y && s.group.width == group.width &&
               s.group.height == group.height;
    };
    auto found = std::find_if(scratches_.begin(), scratches_.end(), same);
    if (found == scratches_.end()) {
        if (scratches_.size() == kScratches) {  // the least recently used goes
            cairo_destroy(scratches_.front().cr);
            cairo_surface_destroy(scratches_.front().surface);
            scratches_.erase(scratches_.begin());
        }
        scratches_.reserve(kScratches);  // nothing throws once the picture is made
        Scratch made{group, new_surface(CAIRO_FORMAT_ARGB32, group.width, group.height), nullptr};
        cairo_surface_set_device_offset(made.surface, -group.x, -group.y);
        made.cr = cairo_create(made.surface);
        scratches_.push_back(made);
        found = scratches_.end() - 1;
    }
    std::rotate(found, found + 1, scratches_.end());  // the last used last
    const Scratch& scratch = scratches_.back();
    cairo_t* g = scratch.cr;
    cairo_reset_clip(g);
    cairo_identity_matrix(g);
    cairo_rectangle(g, reach.x, reach.y, reach.width, reach.height);
    cairo_clip(g);
    cairo_set_operator(g, CAIRO_OPERATOR_CLEAR);
    cairo_paint(g);
    cairo_set_operator(g, CAIRO_OPERATOR_OVER);
    cairo_set_matrix(g, &m);
    host::render::draw_element(g, images, e, state);
    darken(g);
    check(g, "a dimmed element");

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, reach.x, reach.y, reach.width, reach.height);
    cairo_clip(cr);
    cairo_set_source_surface(cr, scratch.surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Renderer::draw_element(cairo_t* cr, const Gauge& gauge, std::size_t index, const Options& options,
                            const Bounds& group) {
    const ElementState& state = gauge.element(index);
    if (state.hidden()) return;
    const ModuleImages& imgs = images(gauge.module());
    const ELEMENT_HEADER* e = gauge.module().chain()[index].header;
    if (options.night && !state.bright()) {
        draw_dimmed(cr, imgs, e, state, group);
    } else {
        host::render::draw_element(cr, imgs, e, state);
    }
    // The message is made only when it is needed: this runs for every
    // element drawn.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) check(cr, gauge.name() + " element " + std::to_string(index + 1));
}

Bounds Renderer::element_reach(const Gauge& gauge, std::size_t index, const cairo_matrix_t& to_device_matrix,
                               const Bounds& within) {
    const ElementState& state = gauge.element(index);
    if (state.hidden()) return {};
    const ModuleImages& imgs = images(gauge.module());
    return to_device(host::render::element_reach(imgs, gauge.module().chain()[index].header, state, to_device_matrix),
                     to_device_matrix,
                     within);
}

bool Renderer::drawn_whole(const Gauge& gauge, std::size_t index, const cairo_matrix_t& to_device_matrix) {
    // An image on whole device pixels, unscaled, is its own pixels wherever
    // it is cut. Everything else is not: Cairo fits a turned or scaled
    // bitmap's sampling to the middle of what it composites, and a string's
    // decimal point (a square on fractions of a pixel) comes out a little
    // different when the clip's boxes cut it.
    const ElementState& state = gauge.element(index);
    if (state.hidden()) return false;  // draws nothing
    const cairo_matrix_t& m = to_device_matrix;
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0)) {
        return true;
    }
    const ELEMENT_HEADER* e = gauge.module().chain()[index].header;
    switch (e->element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE:
        case ELEMENT_TYPE_ICON: return false;
        case ELEMENT_TYPE_SLIDER: {
            const auto shift = slider_shift(*reinterpret_cast<const ELEMENT_SLIDER*>(e), state);
            return shift && (shift->first != std::floor(shift->first) || shift->second != std::floor(shift->second));
        }
        default: return true;
    }
}

Bounds Renderer::reach(const Gauge& gauge, const cairo_matrix_t& to_device_matrix, const Bounds& within) {
    const Size s = size(gauge);
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    Bounds all = to_device(Extent{0, 0, double(s.width), double(s.height)}, to_device_matrix, within);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        const Bounds b = to_device(host::render::element_reach(imgs, chain[i].header, state, to_device_matrix),
                                   to_device_matrix, within);
        if (b.empty()) continue;
        if (all.empty()) {
            all = b;
            continue;
        }
        const int left = std::min(all.x, b.x), top = std::min(all.y, b.y);
        const int right = std::max(all.x + all.width, b.x + b.width), bottom = std::max(all.y + all.height, b.y + b.height);
        all = {left, top, right - left, bottom - top};
    }
    return all;
}

void check(cairo_t* cr, const std::string& drawing) {
    const cairo_status_t status = cairo_status(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw HostError("cannot draw " + drawing + ": " + cairo_status_to_string(status));
    }
}

Bounds Renderer::bounds(const Gauge& gauge) {
    const Size s = size(gauge);
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    Extent all{0, 0, double(s.width), double(s.height)};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        const Extent e = element_extent(imgs, chain[i].header, state);
        if (e.empty()) continue;
        all = {std::min(all.left, e.left), std::min(all.top, e.top), std::max(all.right, e.right),
               std::max(all.bottom, e.bottom)};
    }
    // Whole pixels, within the limit round the background.
    auto limited = [](double v, int low, int high) { return int(std::clamp(v, double(low), double(high))); };
    const int left = limited(std::floor(all.left), -kOverhangLimit, 0);
    const int top = limited(std::floor(all.top), -kOverhangLimit, 0);
    const int right = limited(std::ceil(all.right), s.width, s.width + kOverhangLimit);
    const int bottom = limited(std::ceil(all.bottom), s.height, s.height + kOverhangLimit);
    return {left, top, right - left, bottom - top};
}

cairo_surface_t* Renderer::picture(const Gauge& gauge, const Options& options) {
    const Size s = size(gauge);
    if (s.width <= 0 || s.height <= 0) throw HostError(gauge.name() + " has no background bitmap to size its picture");
    const Bounds b = bounds(gauge);
    if (b.width > kMaxPictureSide || b.height > kMaxPictureSide ||
        std::int64_t(b.width) * b.height > kMaxPicturePixels) {
        throw HostError(gauge.name() + ": a picture of " + std::to_string(b.width) + " x " + std::to_string(b.height) +
                        " is larger than the host draws (" + std::to_string(kMaxPictureSide) + " pixels a side, " +
                        std::to_string(kMaxPicturePixels) + " in all)");
    }
    cairo_surface_t* surface = new_surface(CAIRO_FORMAT_ARGB32, b.width, b.height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -b.x, -b.y);
    try {
        draw(cr, gauge, options);
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

namespace {

// The rows of a picture as PNG stores them: colour not premultiplied, and
// without alpha when every pixel is opaque; the same pixels as Cairo's own
// PNG writer puts down.
struct PngRows {
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<std::uint8_t> bytes;
};

// Of the rectangle `r` (within the surface) alone.
PngRows png_rows(cairo_surface_t* surface, const Bounds& r) {
    cairo_surface_flush(surface);
    PngRows rows;
    rows.width = r.width;
    rows.height = r.height;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const bool has_alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const auto pixel = [&](int x, int y) {
        std::uint32_t v;
        std::memcpy(&v, data + std::size_t(r.y + y) * stride + std::size_t(r.x + x) * 4, 4);
        return v;
    };
    if (has_alpha) {
        for (int y = 0; y < rows.height && !rows.alpha; ++y) {
            for (int x = 0; x < rows.width; ++x) {
                if ((pixel(x, y) >> 24) != 0xFF) {
                    rows.alpha = true;
                    break;
                }
            }
        }
    }
    const std::size_t channels = rows.alpha ? 4 : 3;
    rows.bytes.resize(std::size_t(rows.width) * rows.height * channels);
    std::uint8_t* out = rows.bytes.data();
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < rows.width; ++x) {
            const std::uint32_t v = pixel(x, y);
            const std::uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (!rows.alpha) {
                *out++ = std::uint8_t(r), *out++ = std::uint8_t(g), *out++ = std::uint8_t(b);
                continue;
            }
            const std::uint32_t a = v >> 24;
            if (a == 0) {
                *out++ = 0, *out++ = 0, *out++ = 0, *out++ = 0;
                continue;
            }
            // Rounded as Cairo's writer rounds.
            *out++ = std::uint8_t((r * 255 + a / 2) / a);
            *out++ = std::uint8_t((g * 255 + a / 2) / a);
            *out++ = std::uint8_t((b * 255 + a / 2) / a);
            *out++ = std::uint8_t(a);
        }
    }
    return rows;
}

void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

PngRows png_rows(cairo_surface_t* surface) {
    return png_rows(surface, {0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)});
}

// PNG bytes gathered in memory; a failure to grow is kept for the end, as
// nothing may throw through libpng.
struct PngMemory {
    std::string* bytes;
    bool failed = false;
};

void png_append(png_structp png, png_bytep data, png_size_t length) {
    auto* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (memory->failed) return;
    try {
        memory->bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        memory->failed = true;
    }
}

void png_no_flush(png_structp) {}

// Writes the rows to an open file, or to `memory` when given; false on any
// failure. No object with a destructor lives between the jump point and
// libpng's calls.
bool write_png_rows(const PngRows& rows, std::FILE* out, PngMemory* memory = nullptr) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (memory != nullptr) {
        png_set_write_fn(png, memory, png_append, png_no_flush);
    } else {
        png_init_io(png, out);
    }
    // Pictures to look at: the fastest compression, and the one filter that
    // costs least for the most it saves on flat panel art.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(rows.width), png_uint_32(rows.height), 8,
                 rows.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const std::size_t row_bytes = std::size_t(rows.width) * (rows.alpha ? 4 : 3);
    for (int y = 0; y < rows.height; ++y) {
        png_write_row(png, rows.bytes.data() + std::size_t(y) * row_bytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return memory == nullptr || !memory->failed;
}

}  // namespace

void write_png(cairo_surface_t* surface, const std::filesystem::path& file) {
    const PngRows rows = png_rows(surface);
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) throw HostError("cannot write " + file.string() + ": " + std::strerror(errno));
    const bool written = write_png_rows(rows, out);
    const int error = errno;
    if (std::fclose(out) != 0 || !written) {
        throw HostError("cannot write " + file.string() + ": " + std::strerror(written ? errno : error));
    }
}

void write_png(cairo_surface_t* surface, std::FILE* out, const std::string& name) {
    const PngRows rows = png_rows(surface);
    if (!write_png_rows(rows, out) || std::fflush(out) != 0) {
        throw HostError("cannot write " + name + ": " + std::strerror(errno));
    }
}

std::string png_bytes(cairo_surface_t* surface, const Bounds& rect) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int x0 = std::clamp(rect.x, 0, width), y0 = std::clamp(rect.y, 0, height);
    const int x1 = int(std::clamp<std::int64_t>(std::int64_t(rect.x) + std::max(rect.width, 0), 0, width));
    const int y1 = int(std::clamp<std::int64_t>(std::int64_t(rect.y) + std::max(rect.height, 0), 0, height));
    if (x1 <= x0 || y1 <= y0) throw HostError("cannot encode an empty part of a picture as PNG");
    const PngRows rows = png_rows(surface, {x0, y0, x1 - x0, y1 - y0});
    std::string bytes;
    PngMemory memory{&bytes};
    if (!write_png_rows(rows, nullptr, &memory)) throw HostError("cannot encode a picture as PNG");
    return bytes;
}

}  // namespace host::render

// Fontconfig loses a few hundred bytes while reading its configuration,
// beyond anything we can free; under the leak checker of the sanitizer build
// that would fail every picture the host draws. (The art tools say the same
// in their own text drawing; no program links both.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
