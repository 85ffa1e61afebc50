#include "host/render/renderer.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "host/json.h"
#include "host/panel_config.h"

namespace host::render {

namespace {

constexpr double kPi = 3.14159265358979323846;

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
        const std::uint32_t id = bmp.id;
        entries_.emplace(id, std::move(e));
    }
}

ModuleImages::~ModuleImages() {
    for (auto& [id, e] : entries_) {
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

    const Font& get(const std::string& face, int weight) {
        const std::string key = face + "\n" + std::to_string(weight);
        const auto found = fonts_.find(key);
        if (found != fonts_.end()) return found->second;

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
        return fonts_.emplace(key, font).first->second;
    }

private:
    std::map<std::string, Font> fonts_;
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

void paint_image(cairo_t* cr, cairo_surface_t* image, double x, double y) {
    if (image == nullptr) return;
    cairo_set_source_surface(cr, image, x, y);
    cairo_paint(cr);
}

void draw_needle(cairo_t* cr, const ModuleImages& images, const ELEMENT_NEEDLE& n, double value) {
    cairo_surface_t* image = images.image(n.header.resource_id);
    if (image == nullptr || n.nonlinearity_table == nullptr) return;
    const auto direction = needle_direction({n.nonlinearity_table, n.nonlinearity_count}, n.header.position, value);
    if (!direction) return;
    cairo_save(cr);
    // The needle bitmap points along its x axis, turning about its offset point.
    cairo_translate(cr, n.header.position.x + 0.5, n.header.position.y + 0.5);
    cairo_rotate(cr, *direction * kPi / 180.0);
    cairo_set_source_surface(cr, image, -n.header.ofs.x - 0.5, -n.header.ofs.y - 0.5);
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
void show_segments(cairo_t* cr, const std::string& text, double x, double baseline, double cell, double ink_height) {
    const double point_cell = cell * kPointCell;
    const double dot = std::max(2.0, ink_height * kPointSize);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8_length(text, i);
        const std::string glyph = text.substr(i, n);
        i += n;
        if (glyph == ".") {
            cairo_rectangle(cr, x + (point_cell - dot) / 2, baseline - dot, dot, dot);
            cairo_fill(cr);
            x += point_cell;
            continue;
        }
        if (glyph != " ") {
            cairo_move_to(cr, x, baseline);
            cairo_show_text(cr, glyph.c_str());
        }
        x += cell;
    }
}

void draw_string(cairo_t* cr, const ELEMENT_STRING& s, std::string_view bytes) {
    const std::string text = cp1252_to_utf8(bytes);
    if (text.empty() || s.img_size.x <= 0 || s.img_size.y <= 0) return;
    const Font& font = fonts().get(std::string(s.font_face, strnlen(s.font_face, FONT_NAME_LENGTH)), s.font_weight);
    cairo_save(cr);
    cairo_rectangle(cr, s.header.position.x, s.header.position.y, s.img_size.x, s.img_size.y);
    cairo_clip(cr);
    if (s.bg_color != 0) {
        set_colour(cr, s.bg_color);
        cairo_paint(cr);
    }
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
    set_colour(cr, s.fg_color);
    if (font.choice.advance > 0) {
        cairo_text_extents_t digit;  // the pitch the face itself sets its digits at, at this size
        cairo_text_extents(cr, "0", &digit);
        show_segments(cr, text, s.header.position.x, s.header.position.y + baseline, digit.x_advance,
                      font.choice.ink_height * h);
    } else {
        cairo_move_to(cr, s.header.position.x, s.header.position.y + baseline);
        cairo_show_text(cr, text.c_str());
    }
    cairo_restore(cr);
}

void draw_through_window(cairo_t* cr, const ModuleImages& images, ID window, PIXPOINT at,
                         const std::function<void(cairo_t*)>& place_source) {
    cairo_surface_t* mask = images.window_mask(window);
    if (mask == nullptr) return;
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    place_source(cr);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    paint_image(cr, images.window_art(window), at.x, at.y);
}

void draw_moving_image(cairo_t* cr, const ModuleImages& images, const ELEMENT_MOVING_IMAGE& m, double x, double y) {
    const ID strip_id = m.header.resource_id;
    const Bitmap* strip = images.bitmap(strip_id);
    const Bitmap* window = images.bitmap(strip_id + 1);
    if (strip == nullptr || window == nullptr) return;
    const double dx = strip_offset(x, m.min_x, m.max_x, strip->width, window->width);
    const double dy = strip_offset(y, m.min_y, m.max_y, strip->height, window->height);
    draw_through_window(cr, images, strip_id + 1, m.header.position, [&](cairo_t* c) {
        cairo_set_source_surface(c, images.image(strip_id), dx, dy);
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
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;  // a texture scaled to nothing
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(images.image(texture_id));
        cairo_pattern_set_matrix(pattern, &m);  // maps the window's space to the texture's
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_set_source(c, pattern);
        cairo_pattern_destroy(pattern);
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
            paint_image(cr, images.image(e->resource_id), e->position.x, e->position.y);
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
            paint_image(cr, images.image(e->resource_id), e->position.x + shift->first, e->position.y + shift->second);
            break;
        }
        case ELEMENT_TYPE_ICON: {
            const auto image = icon_image(*reinterpret_cast<const ELEMENT_ICON*>(e), v[0]);
            if (!image) break;
            paint_image(cr, images.image(*image), e->position.x, e->position.y);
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

void Renderer::draw(cairo_t* cr, const Gauge& gauge, const Options& options) {
    const ModuleImages& imgs = images(gauge.module());
    const auto& chain = gauge.module().chain();
    check(cr, "before " + gauge.name());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementState& state = gauge.element(i);
        if (state.hidden()) continue;
        const bool dim = options.night && !state.bright();
        if (dim) cairo_push_group(cr);
        draw_element(cr, imgs, chain[i].header, state);
        if (dim) {
            // Darken what the element drew, leaving its transparent parts alone.
            cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
            cairo_set_source_rgba(cr, 0, 0, 0, 1.0 - kNightIntensity);
            cairo_paint(cr);
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_paint(cr);
        }
        // Once in its error state the context draws nothing more: say which
        // element put it there rather than hand back a blank picture.
        check(cr, gauge.name() + " element " + std::to_string(i + 1));
    }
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

void write_png(cairo_surface_t* surface, const std::filesystem::path& file) {
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.string().c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw HostError("cannot write " + file.string() + ": " + cairo_status_to_string(status));
    }
}

}  // namespace host::render

// Fontconfig loses a few hundred bytes while reading its configuration,
// beyond anything we can free; under the leak checker of the sanitizer build
// that would fail every picture the host draws. (The art tools say the same
// in their own text drawing; no program links both.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
