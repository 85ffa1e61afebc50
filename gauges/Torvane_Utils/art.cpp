// The utility panel of Torvane_Utils: a blue-grey metal strip in the
// bezel plate's colours with five captions and six square push-buttons below
// them. Light falls from the top left, as on the bezel plate: the strip's
// outer bevel is lit there, the buttons sit in recesses whose walls do the
// opposite, and engraved lines part the five functions.
//
// Unlit captions and legends are part of the face. The lit versions are
// separate images drawn with the same font at the same place, so that
// lighting one covers exactly its unlit twin.
#include <cstdint>
#include <string_view>

#include "art/draw.h"
#include "art/module_art.h"
#include "art/shapes.h"
#include "art/text.h"
#include "gauges/Torvane_Utils/bitmaps.h"

namespace {

constexpr int width = 546;
constexpr int height = 111;
constexpr int legend_w = 62;
constexpr int legend_h = 42;

constexpr art::Rect strip{0, 0, width, height};
constexpr art::Corners outer = art::Corners::all(6);

constexpr art::Rgb rim{26, 28, 32};
constexpr art::Rgb edge{14, 15, 17};
constexpr art::Rgb body{54, 58, 65};
constexpr art::Rgb groove_dark{28, 30, 35};
constexpr art::Rgb groove_light{80, 85, 95};

constexpr art::Rgb caption_unlit{112, 116, 123};
constexpr art::Rgb caption_lit{183, 183, 183};
constexpr art::Rgb legend_unlit{62, 66, 64};
constexpr art::Rgb legend_lit{0, 228, 27};

const art::Font caption_font{"DejaVu Sans Condensed", 12, art::Weight::Bold};
const art::Font legend_font{"DejaVu Sans Condensed", 15, art::Weight::Bold};

// The captions, centred over their buttons, on one baseline.
constexpr double caption_baseline = 43;
struct Caption {
    std::string_view text;
    double centre;
};
constexpr Caption captions[] = {
    {"BRAKE HELP", 58}, {"VOR 1 INPUT", 189}, {"BARO", 321}, {"CALL OUT", 395}, {"ANNUN. TEST", 489},
};

// The buttons' top-left corners, where their legend images are placed.
struct Button {
    std::string_view legend;
    int x;
};
constexpr int button_y = 56;
constexpr Button buttons[] = {
    {"ON", 27}, {"NAV", 120}, {"GPS", 196}, {"SET", 290}, {"ON", 364}, {"CHK", 458},
};

// Engraved lines between the five functions.
constexpr double grooves[] = {104, 273, 357, 441};

art::LinearGradient diagonal(art::Rect r, art::Rgb top_left, art::Rgb middle, art::Rgb bottom_right) {
    return {{r.x, r.y}, {r.x + r.w, r.y + r.h}, {{0, top_left}, {0.5, middle}, {1, bottom_right}}};
}

void draw_legend(art::Canvas& c, std::string_view text, double x, double y, art::Rgb colour) {
    art::draw_text(c, text, {x + legend_w / 2.0, y + legend_h / 2.0}, legend_font, colour);
}

void draw_captions(art::Canvas& c, art::Rgb colour) {
    for (const Caption& caption : captions) {
        art::draw_text(c, caption.text, {caption.centre, caption_baseline}, caption_font, colour,
                       {art::HAlign::Centre, art::VAlign::Baseline});
    }
}

// A square push-button set into the strip: a recess, a bevelled cap and a
// near-black face carrying the unlit legend.
void draw_button(art::Canvas& c, const Button& b) {
    const art::Rect cap{double(b.x), double(button_y), legend_w, legend_h};
    art::fill_rounded_rect(c, cap.inset(-2), art::Corners::all(5),
                           diagonal(cap.inset(-2), {24, 26, 30}, {40, 43, 49}, {92, 98, 109}));
    art::fill_rounded_rect(c, cap, art::Corners::all(4), diagonal(cap, {88, 93, 103}, {46, 49, 55}, {26, 28, 32}));
    art::fill_rounded_rect(c, cap.inset(3), art::Corners::all(2), art::Rgb{18, 19, 21});
    draw_legend(c, b.legend, b.x, button_y, legend_unlit);
}

void draw_screw(art::Canvas& c, art::Point at) {
    art::fill_circle(c, at, 4, art::Rgb{30, 32, 36});
    art::fill_circle(c, at, 3.2, diagonal({at.x - 3, at.y - 3, 6, 6}, {120, 126, 138}, {80, 85, 95}, {44, 47, 53}));
    art::line(c, {at.x - 2.4, at.y + 1.4}, {at.x + 2.4, at.y - 1.4}, 1.1, art::Rgb{24, 26, 29});
}

void draw_face(art::Canvas& c) {
    art::fill_rect(c, strip, rim);
    art::fill_rounded_rect(c, strip.inset(1), outer.inset(1),
                           diagonal(strip, {98, 104, 115}, {60, 64, 72}, {34, 37, 42}));
    art::fill_rounded_rect(c, strip.inset(3), outer.inset(3), body);
    for (const double x : grooves) {
        art::line(c, {x, 12}, {x, height - 12}, 1, groove_dark);
        art::line(c, {x + 1, 12}, {x + 1, height - 12}, 1, groove_light);
    }
    for (const art::Point at : {art::Point{10, 10}, {width - 10, 10}, {10, height - 10}, {width - 10, height - 10}}) {
        draw_screw(c, at);
    }
    draw_captions(c, caption_unlit);
    for (const Button& b : buttons) draw_button(c, b);
    art::trim_outside(c, strip, outer, edge);
}

// The lit captions lie over the strip's body. Drawn on black their soft
// edges would fade to black and ring each letter with a dark line, so they
// are drawn on the body colour, and only what stayed exactly that colour is
// cleared to transparent black.
void draw_lit_captions(art::Canvas& c) {
    art::fill_rect(c, strip, body);
    draw_captions(c, caption_lit);
    cairo_surface_t* surface = cairo_get_target(c.cr());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint32_t body_pixel = 0xFF000000u | std::uint32_t(body.r) << 16 | std::uint32_t(body.g) << 8 | body.b;
    for (int y = 0; y < c.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < c.width(); ++x) {
            if (row[x] == body_pixel) row[x] = 0;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void blank(art::Canvas&) {}

template <std::size_t button>
void draw_lit_legend(art::Canvas& c) {
    draw_legend(c, buttons[button].legend, 0, 0, legend_lit);
}

constexpr art::Bitmap bitmaps[] = {
    {BMP_FACE, width, height, art::Depth::Palette8, draw_face},
    {BMP_CAPTIONS, width, height, art::Depth::Palette8, draw_lit_captions},
    {BMP_CAPTIONS + 1, 3, 2, art::Depth::Palette8, blank},
    {BMP_BRAKE_HELP_ON, legend_w, legend_h, art::Depth::Palette8, blank},
    {BMP_BRAKE_HELP_ON + 1, legend_w, legend_h, art::Depth::Palette8, draw_lit_legend<0>},
    {BMP_NAV, legend_w, legend_h, art::Depth::Palette8, draw_lit_legend<1>},
    {BMP_NAV + 1, legend_w, legend_h, art::Depth::Palette8, blank},
    {BMP_GPS, legend_w, legend_h, art::Depth::Palette8, blank},
    {BMP_GPS + 1, legend_w, legend_h, art::Depth::Palette8, draw_lit_legend<2>},
    {BMP_BARO_SET, legend_w, legend_h, art::Depth::Palette8, blank},
    {BMP_BARO_SET + 1, legend_w, legend_h, art::Depth::Palette8, draw_lit_legend<3>},
    {BMP_CALLOUT_ON, legend_w, legend_h, art::Depth::Palette8, blank},
    {BMP_CALLOUT_ON + 1, legend_w, legend_h, art::Depth::Palette8, draw_lit_legend<4>},
    {BMP_ANNUN_TEST_CHK, legend_w, legend_h, art::Depth::Palette8, blank},
    {BMP_ANNUN_TEST_CHK + 1, legend_w, legend_h, art::Depth::Palette8, draw_lit_legend<5>},
};

}  // namespace

extern const art::ModuleArt module_art{"Torvane_Utils", bitmaps};
