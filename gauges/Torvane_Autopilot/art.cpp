// The art of Torvane_Autopilot: a dark grey mode-control panel with two
// near-black display windows along the top, twelve push-buttons, five knurled
// knobs along the bottom and the VERT. SPEED caption over the last knob.
// Light falls from the top left.
//
// The face carries every button with its caption unlit, so the panel reads
// the same without power, when the host hides the caption icons. Each icon
// image is what lights on a button alone (its caption, and lit its indicator
// bar), drawn by the same code: unlit, the caption is grey; lit, caption and
// bar glow green. The caps belong to the face, which dims with the panel lighting,
// while the icons, drawn bright, carry only what lights. The icons sit on the
// face exactly where the face draws their caps, and the VERT. SPEED icon
// repeats the face's own printing there, letters only.
#include <cstddef>
#include <string_view>
#include <utility>

#include "art/dial.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/shapes.h"
#include "art/text.h"
#include "gauges/Torvane_Autopilot/bitmaps.h"

namespace {

constexpr int kWidth = 770;
constexpr int kHeight = 169;

// Where each caption icon sits on the face (its top-left corner, 62 × 42).
struct Button {
    unsigned id;
    const char* caption;
    art::Point at;
};

constexpr Button kButtons[] = {
    {BMP_FD, "FD", {27, 8}},     {BMP_AP, "AP", {27, 57}},     {BMP_OFF, "OFF", {27, 113}},
    {BMP_NAV, "NAV", {121, 57}}, {BMP_HDG, "HDG", {196, 57}},  {BMP_APR, "APR", {271, 8}},
    {BMP_BC, "B/C", {271, 57}},  {BMP_LVL, "LVL", {346, 8}},   {BMP_YD, "Y/D", {346, 57}},
    {BMP_IAS, "IAS", {421, 57}}, {BMP_MCH, "MCH", {496, 57}},  {BMP_ALT, "ALT", {571, 57}},
};
constexpr double kCapWidth = 62;
constexpr double kCapHeight = 42;

constexpr art::Point kVertSpeedAt{669, 57};  // the caption, 63 × 42
constexpr double kVertSpeedWidth = 63;

// The display windows, behind the readouts: course and heading on the left,
// speed, altitude and vertical speed on the right.
constexpr art::Rect kLeftWindow{114, 4, 150, 48};
constexpr art::Rect kRightWindow{413, 4, 351, 48};

// Knob centres, on the seam between each knob's two click areas.
struct Knob {
    art::Point centre;
    const char* label;
};
constexpr Knob kKnobs[] = {
    {{151.5, 132.5}, "CRS"}, {{225.5, 132.5}, "HDG"}, {{486.5, 132}, "SPD"},
    {{600.5, 132.5}, "ALT"}, {{703, 132}, "VS"},
};
constexpr double kKnobRadius = 24;

// Colours.
constexpr art::Rgb kPanelTop{62, 65, 70};
constexpr art::Rgb kPanelBottom{42, 44, 48};
constexpr art::Rgb kPrint{168, 171, 176};  // lettering printed on the panel, and unlit captions
constexpr art::Rgb kLitCaption{120, 255, 130};
constexpr art::Rgb kLitHalo{28, 104, 38};
constexpr art::Rgb kGlass{5, 5, 5};  // opaque: a pure black window would show what lies beneath

// ---------------------------------------------------------------------------
// The panel's ground, as seen from a bitmap whose top-left corner is `origin`
// on the face: a shallow top-to-bottom shade.
void ground(art::Canvas& c, art::Point origin) {
    art::fill_rect(c, {0, 0, double(c.width()), double(c.height())},
                   art::LinearGradient{{0, -origin.y}, {0, kHeight - origin.y}, {{0, kPanelTop}, {1, kPanelBottom}}});
}

// ---------------------------------------------------------------------------
// A button cap of 62 × 42 with its top-left at `at`: a rounded grey cap in a
// dark gap.
void cap_body(art::Canvas& c, art::Point at) {
    const art::Rect whole{at.x, at.y, kCapWidth, kCapHeight};
    art::fill_rect(c, whole, art::Rgb{12, 12, 14});  // the gap round the cap, opaque
    const art::Rect body = whole.inset(1);
    art::fill_rounded_rect(c, body, art::Corners::all(4),
                           art::LinearGradient{{0, body.y}, {0, body.y + body.h},
                                               {{0, art::Rgb{96, 99, 105}}, {0.5, art::Rgb{70, 73, 78}},
                                                {1, art::Rgb{50, 52, 57}}}});
    // A lit upper edge and a shaded lower one give the cap its thickness.
    art::line(c, {body.x + 4, body.y + 1.5}, {body.x + body.w - 4, body.y + 1.5}, 1, art::Rgb{128, 131, 137});
    art::line(c, {body.x + 4, body.y + body.h - 1.5}, {body.x + body.w - 4, body.y + body.h - 1.5}, 1,
              art::Rgb{34, 36, 39});
}

// The indicator bar above the caption: green with a soft halo when lit, dark
// when not.
void cap_lamp(art::Canvas& c, art::Point at, bool lit) {
    const art::Rect bar{at.x + 19, at.y + 7, 24, 4};
    if (lit) {
        art::fill_rounded_rect(c, bar.inset(-1), art::Corners::all(2.5), kLitHalo);
        art::fill_rounded_rect(c, bar, art::Corners::all(1.5), kLitCaption);
    } else {
        art::fill_rounded_rect(c, bar, art::Corners::all(1.5), art::Rgb{30, 32, 31});
    }
}

// The caption: green letters with a soft halo when lit, grey when not.
void cap_caption(art::Canvas& c, art::Point at, std::string_view caption, bool lit) {
    const art::Font font{.face = "DejaVu Sans", .size = 14, .weight = art::Weight::Bold};
    const art::Point middle{at.x + kCapWidth / 2, at.y + 26};
    if (lit) {
        for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
            art::draw_text(c, caption, {middle.x + dx, middle.y + dy}, font, kLitHalo);
        }
    }
    art::draw_text(c, caption, middle, font, lit ? kLitCaption : kPrint);
}

void cap(art::Canvas& c, art::Point at, std::string_view caption, bool lit) {
    cap_body(c, at);
    cap_lamp(c, at, lit);
    cap_caption(c, at, caption, lit);
}

// The recess a button sits in: shaded at the top, lit at the bottom edge.
void housing(art::Canvas& c, art::Point at, double width) {
    const art::Rect outer{at.x - 3, at.y - 3, width + 6, kCapHeight + 6};
    art::fill_rounded_rect(c, outer, art::Corners::all(6),
                           art::LinearGradient{{0, outer.y}, {0, outer.y + outer.h},
                                               {{0, art::Rgb{18, 19, 21}}, {0.7, art::Rgb{30, 32, 35}},
                                                {1, art::Rgb{92, 96, 102}}}});
    art::fill_rounded_rect(c, outer.inset(1.5), art::Corners::all(4.5), art::Rgb{12, 12, 14});
}

// "VERT. SPEED" in two lines, printed on the panel.
void vert_speed_caption(art::Canvas& c, art::Point at) {
    const art::Font font{.face = "DejaVu Sans", .size = 11, .weight = art::Weight::Bold};
    const double middle = at.x + kVertSpeedWidth / 2;
    art::draw_text(c, "VERT.", {middle, at.y + 14}, font, kPrint);
    art::draw_text(c, "SPEED", {middle, at.y + 29}, font, kPrint);
}

// A display window: a dark bezel, shaded at the top and lit at the bottom
// like the button recesses, round near-black glass.
void window(art::Canvas& c, art::Rect r) {
    art::fill_rounded_rect(c, r, art::Corners::all(5),
                           art::LinearGradient{{0, r.y}, {0, r.y + r.h},
                                               {{0, art::Rgb{16, 17, 19}}, {0.8, art::Rgb{30, 32, 35}},
                                                {1, art::Rgb{96, 100, 106}}}});
    art::fill_rounded_rect(c, r.inset(2), art::Corners::all(3.5), art::Rgb{20, 21, 23});
    art::fill_rounded_rect(c, r.inset(3), art::Corners::all(3), kGlass);
}

// A knurled rotary knob with its shadow, lit from the top left.
void knob(art::Canvas& c, const Knob& k) {
    const art::Point o = k.centre;
    const double r = kKnobRadius;
    auto across = [&](double radius, art::Rgb light, art::Rgb dark) {
        return art::LinearGradient{{o.x - radius, o.y - radius}, {o.x + radius, o.y + radius}, {{0, light}, {1, dark}}};
    };
    art::fill_circle(c, {o.x + 2, o.y + 3}, r + 1, art::Rgb{22, 23, 25});  // shadow on the panel
    art::fill_circle(c, o, r + 1, art::Rgb{16, 17, 19});
    art::fill_circle(c, o, r, across(r, art::Rgb{112, 116, 122}, art::Rgb{26, 27, 30}));
    // The knurled rim: fine ridges all round.
    art::dial_ticks(c, o, 0, 360 - 7.5, 48, {.ring = {r - 5, r - 0.5}, .width = 1.2, .paint = art::Rgb{22, 23, 26}});
    // The top, dished: shaded where the rim is lit and lit where it is shaded.
    art::fill_circle(c, o, r - 6, across(r - 6, art::Rgb{100, 104, 110}, art::Rgb{44, 46, 50}));
    art::fill_circle(c, o, r - 8, across(r - 8, art::Rgb{50, 52, 57}, art::Rgb{82, 86, 92}));

    const art::Font font{.face = "DejaVu Sans", .size = 8, .weight = art::Weight::Bold};
    art::draw_text(c, k.label, {o.x, 164.5}, font, kPrint);
}

void face(art::Canvas& c) {
    ground(c, {0, 0});
    // The panel's edge: lit along the top and left, shaded along the bottom and right.
    art::line(c, {0, 0.5}, {kWidth, 0.5}, 1, art::Rgb{104, 108, 115});
    art::line(c, {0.5, 0}, {0.5, kHeight}, 1, art::Rgb{92, 96, 102});
    art::line(c, {0, kHeight - 0.5}, {kWidth, kHeight - 0.5}, 1, art::Rgb{20, 21, 23});
    art::line(c, {kWidth - 0.5, 0}, {kWidth - 0.5, kHeight}, 1, art::Rgb{24, 25, 27});

    // An engraved line sets the engage buttons apart from the modes.
    art::line(c, {103.5, 10}, {103.5, 159}, 1, art::Rgb{26, 27, 30});
    art::line(c, {104.5, 10}, {104.5, 159}, 1, art::Rgb{84, 88, 94});

    window(c, kLeftWindow);
    window(c, kRightWindow);

    for (const Button& b : kButtons) {
        housing(c, b.at, kCapWidth);
        cap(c, b.at, b.caption, false);
    }
    vert_speed_caption(c, kVertSpeedAt);
    for (const Knob& k : kKnobs) knob(c, k);

    const art::Font title{.face = "DejaVu Sans", .size = 12, .weight = art::Weight::Bold};
    art::draw_text(c, "AUTOPILOT", {353, 132}, title, art::Rgb{128, 131, 137});
}

// The caption images: what lights on button I's cap (its caption, and its
// lamp when lit; the dark lamp stays the face's), drawn on the cap and kept
// where that alone has ink, so that its edges blend into the cap beneath.
// The cap itself belongs to the face: at night the host draws the icon bright
// over the dimmed face, and only what lights should glow.
template <std::size_t I, bool Lit>
void caption_image(art::Canvas& c) {
    cap(c, {0, 0}, kButtons[I].caption, Lit);
    art::Canvas legend(c.width(), c.height());
    if (Lit) cap_lamp(legend, {0, 0}, true);
    cap_caption(legend, {0, 0}, kButtons[I].caption, Lit);
    art::keep_where_drawn(c, legend);
}

// VERT. SPEED never lights: both images are the face's printing there, the
// letters alone, so that when the host draws the icon bright over a dimmed
// face it shows no box of undimmed ground.
void vert_speed_image(art::Canvas& c) {
    ground(c, kVertSpeedAt);
    vert_speed_caption(c, {0, 0});
    art::Canvas letters(c.width(), c.height());
    vert_speed_caption(letters, {0, 0});
    art::keep_where_drawn(c, letters);
}

template <std::size_t I>
constexpr art::Bitmap unlit() {
    return {kButtons[I].id, int(kCapWidth), int(kCapHeight), art::Depth::Palette8, caption_image<I, false>};
}
template <std::size_t I>
constexpr art::Bitmap lit() {
    return {kButtons[I].id + 1, int(kCapWidth), int(kCapHeight), art::Depth::Palette8, caption_image<I, true>};
}

constexpr art::Bitmap bitmaps[] = {
    {BMP_FACE, kWidth, kHeight, art::Depth::Palette8, face},
    unlit<0>(),  lit<0>(),  unlit<1>(),  lit<1>(),  unlit<2>(),  lit<2>(),  unlit<3>(), lit<3>(),
    unlit<4>(),  lit<4>(),  unlit<5>(),  lit<5>(),  unlit<6>(),  lit<6>(),  unlit<7>(), lit<7>(),
    unlit<8>(),  lit<8>(),  unlit<9>(),  lit<9>(),  unlit<10>(), lit<10>(), unlit<11>(), lit<11>(),
    {BMP_VERT_SPEED, int(kVertSpeedWidth), int(kCapHeight), art::Depth::Palette8, vert_speed_image},
    {BMP_VERT_SPEED + 1, int(kVertSpeedWidth), int(kCapHeight), art::Depth::Palette8, vert_speed_image},
};

}  // namespace

extern const art::ModuleArt module_art{"Torvane_Autopilot", bitmaps};
