#include "art/text.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <utility>

#include "art/paint.h"

namespace art {

namespace {

// Fontconfig falls back to any face it has for a name it does not know; art
// drawn in a stand-in face would look right in no test, so a face whose
// family names do not include the one asked for is refused.
cairo_font_face_t* load_face(const char* family, Weight weight) {
    FcPattern* want = FcPatternCreate();
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(want, FC_WEIGHT, weight == Weight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    if (!found) throw std::runtime_error(std::string("no font matches \"") + family + "\"");

    bool family_found = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) family_found = true;
    }
    // A face without a bold of its own would be emboldened by smearing its
    // outlines; that is a different look, so it counts as missing too.
    int found_weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &found_weight);
    FcBool synthetic = FcFalse;
    FcPatternGetBool(found, FC_EMBOLDEN, 0, &synthetic);
    const bool weight_found =
        !synthetic && (weight == Weight::Bold ? found_weight >= FC_WEIGHT_DEMIBOLD : found_weight < FC_WEIGHT_DEMIBOLD);
    if (!family_found || !weight_found) {
        FcChar8* file = nullptr;
        FcPatternGetString(found, FC_FILE, 0, &file);
        const std::string what = std::string("font \"") + family + "\"" + (weight == Weight::Bold ? " bold" : "") +
                                 " is not installed (fontconfig offers " +
                                 (file ? reinterpret_cast<const char*>(file) : "nothing") + ")";
        FcPatternDestroy(found);
        throw std::runtime_error(what);
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(found);
    FcPatternDestroy(found);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_font_face_status(face));
        cairo_font_face_destroy(face);
        throw std::runtime_error(std::string("cannot load font \"") + family + "\": " + why);
    }
    return face;
}

// Faces are loaded once and kept for the life of the program.
cairo_font_face_t* face_of(const Font& font) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, Weight>, cairo_font_face_t*> faces;
    const std::lock_guard lock(mutex);
    auto key = std::make_pair(std::string(font.face ? font.face : ""), font.weight);
    auto it = faces.find(key);
    if (it == faces.end()) it = faces.emplace(key, load_face(key.first.c_str(), font.weight)).first;
    return it->second;
}

// Unhinted outlines and metrics: text goes exactly where it is put, at any
// size, and measures the same on every surface.
cairo_font_options_t* text_options() {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    return options;
}

void check_size(const Font& font) {
    if (!(font.size > 0)) throw std::invalid_argument("a font size must be positive");
}

// The origin that puts the ink box's alignment point on `at`.
Point origin_for(const TextExtents& e, Point at, Align align) {
    const double x = align.h == HAlign::Left     ? e.ink.x
                     : align.h == HAlign::Centre ? e.ink.x + e.ink.w / 2
                                                 : e.ink.x + e.ink.w;
    const double y = align.v == VAlign::Baseline ? 0 : e.ink.y + e.ink.h / 2;
    return {at.x - x, at.y - y};
}

}  // namespace

TextExtents measure_text(const Font& font, std::string_view text) {
    check_size(font);
    cairo_font_face_t* face = face_of(font);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, font.size, font.size);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = text_options();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_font_options_destroy(options);
    const std::string s(text);
    cairo_text_extents_t e{};
    cairo_scaled_font_text_extents(scaled, s.c_str(), &e);
    const cairo_status_t status = cairo_scaled_font_status(scaled);
    cairo_scaled_font_destroy(scaled);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot measure text: ") + cairo_status_to_string(status));
    }
    return {{e.x_bearing, e.y_bearing, e.width, e.height}, e.x_advance};
}

Rect text_box(const Font& font, std::string_view text, Point at, Align align) {
    const TextExtents e = measure_text(font, text);
    const Point origin = origin_for(e, at, align);
    return {origin.x + e.ink.x, origin.y + e.ink.y, e.ink.w, e.ink.h};
}

void draw_text(Canvas& canvas, std::string_view text, Point at, const Font& font, const Paint& paint, Align align) {
    const TextExtents e = measure_text(font, text);
    const Point origin = origin_for(e, at, align);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_set_font_face(cr, face_of(font));
    cairo_set_font_size(cr, font.size);
    cairo_font_options_t* options = text_options();
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // Filled as outlines, which places glyphs at fractional positions; the
    // image surface's glyph cache would round each glyph to a whole pixel.
    cairo_new_path(cr);
    cairo_move_to(cr, origin.x, origin.y);
    const std::string s(text);
    cairo_text_path(cr, s.c_str());
    detail::set_source(cr, paint);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace art

// Fontconfig 2.14 loses a few hundred bytes while reading its configuration,
// beyond anything we can free; under the leak checker of the sanitizer build
// that would fail every art tool and test that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
