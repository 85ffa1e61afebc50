// Fonts and readouts: the installed faces standing for the gauges' fonts,
// and string elements laid out once (segment cells, decimal dots) and drawn.
#include "host/render/drawing.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "host/json.h"
#include "host/panel_config.h"

namespace host::render {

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
    detail::Extent ink;  // where the pieces draw, in gauge pixels, within the box
    // The glyphs of every piece for one call, when no two pieces' ink
    // comes near (each pixel then gets what one glyph puts down, as one
    // call per piece gives, for less work); empty otherwise.
    std::vector<cairo_glyph_t> together;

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

}  // namespace

namespace detail {

void set_colour(cairo_t* cr, UINT32 bbggrr) {
    cairo_set_source_rgb(cr, (bbggrr & 0xFF) / 255.0, ((bbggrr >> 8) & 0xFF) / 255.0, ((bbggrr >> 16) & 0xFF) / 255.0);
}

namespace {

// Sets the context's font for the string element: the face its record
// names, sized to its box. Returns the baseline below the box's top.
struct Sized {
    const Font* font;
    double baseline;
};
Sized set_font(cairo_t* cr, const ELEMENT_STRING& s) {
    const Font& font = fonts().get(std::string_view(s.font_face, strnlen(s.font_face, FONT_NAME_LENGTH)), s.font_weight);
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
    return {&font, baseline};
}

// The readout laid out for the string element showing `bytes`, drawn
// through the context (its font set by set_font): kept from the last time
// when nothing it depends on changed.
const Readout& laid_out(cairo_t* cr, const ELEMENT_STRING& s, std::string_view bytes, const Sized& sized) {
    const Font& font = *sized.font;
    const double h = s.img_size.y;
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    Readout& r = readouts()[&s];
    if (r.font == scaled && same_matrix(r.ctm, ctm) && r.bytes == bytes && r.position.x == s.header.position.x &&
        r.position.y == s.header.position.y && r.box.x == s.img_size.x && r.box.y == s.img_size.y) {
        return r;
    }
    if (r.font != nullptr) cairo_scaled_font_destroy(r.font);
    r.font = cairo_scaled_font_reference(scaled);
    r.ctm = ctm;
    r.bytes.assign(bytes);
    r.position = s.header.position;
    r.box = s.img_size;
    r.pieces.clear();
    r.ink = {};
    const std::string text = cp1252_to_utf8(bytes);
    r.blank = text.empty();
    const double baseline = s.header.position.y + sized.baseline;
    if (r.blank) {
    } else if (font.choice.advance > 0) {
        cairo_text_extents_t digit;  // the pitch the face itself sets its digits at, at this size
        cairo_text_extents(cr, "0", &digit);
        lay_out_segments(cr, scaled, text, s.header.position.x, baseline, digit.x_advance, font.choice.ink_height * h,
                         r.pieces);
    } else {
        r.pieces.push_back(glyphs_at(cr, scaled, s.header.position.x, baseline, text));
    }
    // Where the pieces put ink, a pixel wider for the glyphs' edges as
    // rasterised, cut to the box that clips them.
    detail::Extent ink{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    const auto join = [&](double left, double top, double right, double bottom) {
        ink = {std::min(ink.left, left), std::min(ink.top, top), std::max(ink.right, right), std::max(ink.bottom, bottom)};
    };
    std::vector<detail::Extent> inks;  // of each piece, a pixel wider
    bool apart = r.pieces.size() > 1;
    for (const Piece& p : r.pieces) {
        if (p.dot) {
            join(p.x, p.y, p.x + p.side, p.y + p.side);
            inks.push_back({p.x - 1, p.y - 1, p.x + p.side + 1, p.y + p.side + 1});
        } else if (!p.glyphs.empty()) {
            apart = apart && p.glyphs.size() == 1;
            cairo_text_extents_t e;
            cairo_scaled_font_glyph_extents(scaled, p.glyphs.data(), int(p.glyphs.size()), &e);
            if (e.width <= 0 || e.height <= 0) continue;  // spaces
            const double x = p.glyphs[0].x + e.x_bearing, y = p.glyphs[0].y + e.y_bearing;
            join(x, y, x + e.width, y + e.height);
            inks.push_back({x - 1, y - 1, x + e.width + 1, y + e.height + 1});
        }
    }
    for (std::size_t i = 0; apart && i < inks.size(); ++i) {
        for (std::size_t j = i + 1; apart && j < inks.size(); ++j) {
            apart = inks[i].right <= inks[j].left || inks[j].right <= inks[i].left || inks[i].bottom <= inks[j].top ||
                    inks[j].bottom <= inks[i].top;
        }
    }
    r.together.clear();
    if (apart) {
        for (const Piece& p : r.pieces) r.together.insert(r.together.end(), p.glyphs.begin(), p.glyphs.end());
    }
    if (!ink.empty()) {
        const double l = s.header.position.x, t = s.header.position.y;
        ink = {std::max(ink.left - 1, l), std::max(ink.top - 1, t), std::min(ink.right + 1, l + s.img_size.x),
               std::min(ink.bottom + 1, t + s.img_size.y)};
    }
    r.ink = ink.empty() ? detail::Extent{} : ink;
    return r;
}

// A context that draws nothing, for laying out readouts where no drawing
// is at hand.
cairo_t* measuring_context() {
    static cairo_t* cr = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* c = cairo_create(s);
        cairo_surface_destroy(s);
        return c;
    }();
    return cr;
}

}  // namespace

void draw_string(cairo_t* cr, const ELEMENT_STRING& s, std::string_view bytes) {
    if (bytes.empty() || s.img_size.x <= 0 || s.img_size.y <= 0) return;
    cairo_save(cr);
    const Readout& r = laid_out(cr, s, bytes, set_font(cr, s));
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
    if (!r.together.empty()) cairo_show_glyphs(cr, r.together.data(), int(r.together.size()));
    for (const Piece& p : r.pieces) {
        if (p.dot) {
            cairo_rectangle(cr, p.x, p.y, p.side, p.side);
            cairo_fill(cr);
        } else if (!p.glyphs.empty() && r.together.empty()) {
            cairo_show_glyphs(cr, p.glyphs.data(), int(p.glyphs.size()));
        }
    }
    cairo_restore(cr);
}

Extent string_reach(const ELEMENT_STRING& s, std::string_view bytes, const cairo_matrix_t& to_device) {
    if (bytes.empty() || s.img_size.x <= 0 || s.img_size.y <= 0) return {};
    const double l = s.header.position.x, t = s.header.position.y;
    if (s.bg_color != 0) return {l, t, l + s.img_size.x, t + s.img_size.y};  // the whole box painted
    cairo_matrix_t inverse = to_device;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return {l, t, l + s.img_size.x, t + s.img_size.y};
    cairo_t* cr = measuring_context();
    cairo_save(cr);
    cairo_set_matrix(cr, &to_device);
    const Extent ink = laid_out(cr, s, bytes, set_font(cr, s)).ink;
    cairo_restore(cr);
    return ink;
}

}  // namespace detail

void draw_text(cairo_t* cr, const ELEMENT_STRING& s, std::string_view text) { detail::draw_string(cr, s, text); }

}  // namespace host::render

// Fontconfig loses a few hundred bytes while reading its configuration,
// beyond anything we can free; under the leak checker of the sanitizer build
// that would fail every picture the host draws. (The art tools say the same
// in their own text drawing; no program links both.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Nor is that known loss reported at exit: a command's standard error says
// only what the command has to say.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
