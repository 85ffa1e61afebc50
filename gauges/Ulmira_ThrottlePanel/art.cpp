// The art of Ulmira_ThrottlePanel: a grey centre pedestal lit from the top
// left. From left to right the spoiler slot, the throttle quadrant with its
// two slots and the detent captions between them, the gear lever slot and
// the flap slot; the parking-brake handle at the lower left and the trim row
// along the bottom.
//
// Every lever knob carries a white index line across its grip. The host moves
// a knob by value × scale pixels from where the element places it, so the
// face prints each detent caption, and the tick beside the slot, on the row
// where the index line lies at that detent's value: the knob sits beside its
// caption. The icons (parking brake, gear lever, trim controls) do not move:
// each image is the face beneath it with the control drawn on top, so that
// the images join the face seamlessly.
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "art/dial.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/shapes.h"
#include "art/text.h"
#include "gauges/Ulmira_ThrottlePanel/bitmaps.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 420;

// ---------------------------------------------------------------------------
// Where the knobs go. Each slider's bitmap sits at `at` for the value 0 and
// moves value × scale pixels down; its index line is `index` rows below the
// bitmap's top.

struct Lever {
    art::Point at;
    double scale;
    double index;

    constexpr double index_y(double value) const { return at.y + index + value * scale; }
};

constexpr Lever kLeftThrottle{{66, 156}, -0.006396484375, 15};
constexpr Lever kRightThrottle{{160, 156}, -0.006396484375, 15};
constexpr Lever kSpoiler{{0, 22}, 0.0064697265625, 28};
constexpr Lever kFlaps{{246, 152}, 0.0081787109375, 13};

struct Detent {
    const char* caption;
    double value;
};

// Throttle detents, top to bottom. Below idle the lever goes into reverse.
constexpr Detent kThrottleDetents[] = {
    {"APR", 16384}, {"T/O", 14336}, {"MCT", 12288}, {"MCR", 10240},
    {"IDLE", 0},    {"CUT OFF", -2048}, {"REVERSE", -8192},
};
constexpr Detent kSpoilerDetents[] = {{"RET", 0}, {"ARM", 2048}, {"EXT", 16384}};
constexpr Detent kFlapDetents[] = {{"0", 0}, {"10", 4096}, {"20", 8192}, {"30", 12288}, {"40", 16384}};

// Columns: the middle of each slot (gauge pixels).
constexpr double kLeftSlotX = 101;
constexpr double kRightSlotX = 208;
constexpr double kSpoilerSlotX = 20;
constexpr double kFlapSlotX = 268;
constexpr double kGearSlotX = 266.5;
constexpr double kCaptionColumnX = 154.5;  // the detent captions, between the throttle grips

// The icons' places on the face.
constexpr art::Point kParkingBrakeAt{3, 261};
constexpr art::Point kGearAt{253, 14};
constexpr art::Point kAileronAt{50, 365};
constexpr art::Point kRudderAt{130, 350};
constexpr art::Point kElevatorAt{225, 361};

// The parking-brake handle's middle (gauge pixels).
constexpr double kBrakeX = 48;
constexpr double kBrakeY = 302;

// The gear handle's wheel, up and down (gauge pixels).
constexpr double kGearUpY = 26;
constexpr double kGearDownY = 65;

// ---------------------------------------------------------------------------
// Colours.

constexpr art::Rgb kPlateTop{70, 73, 78};
constexpr art::Rgb kPlateBottom{46, 48, 52};
constexpr art::Rgb kRecess{38, 40, 44};
constexpr art::Rgb kPrint{228, 229, 231};
constexpr art::Rgb kSlot{10, 10, 11};
constexpr art::Rgb kShade{22, 23, 25};
constexpr art::Rgb kLight{112, 116, 122};
constexpr art::Rgb kIndex{250, 250, 250};

const art::Font kCaption{.face = "DejaVu Sans Condensed", .size = 9, .weight = art::Weight::Bold};
const art::Font kSmall{.face = "DejaVu Sans Condensed", .size = 7.5, .weight = art::Weight::Bold};
const art::Font kTitle{.face = "DejaVu Sans Condensed", .size = 10, .weight = art::Weight::Bold};

constexpr art::Align kLeftMiddle{art::HAlign::Left, art::VAlign::Middle};
constexpr art::Align kRightMiddle{art::HAlign::Right, art::VAlign::Middle};

art::LinearGradient vertical(double top, double bottom, art::Rgb from, art::Rgb to) {
    return {{0, top}, {0, bottom}, {{0, from}, {1, to}}};
}

// ---------------------------------------------------------------------------
// The face.

// A slot cut into the plate: dark, its upper edge in shadow and its lower
// edge catching the light.
void slot(art::Canvas& c, art::Rect r) {
    art::fill_rounded_rect(c, r.inset(-1), art::Corners::all(r.w / 2 + 1),
                           vertical(r.y - 1, r.y + r.h + 1, kShade, kLight));
    art::fill_rounded_rect(c, r, art::Corners::all(r.w / 2), kSlot);
}

// A recessed field of the plate, for the quadrant and the trim row.
void recess(art::Canvas& c, art::Rect r) {
    art::fill_rounded_rect(c, r, art::Corners::all(7), vertical(r.y, r.y + r.h, kShade, art::Rgb{84, 88, 94}));
    art::fill_rounded_rect(c, r.inset(1.5), art::Corners::all(5.5), kRecess);
}

void engraved_vertical(art::Canvas& c, double x, double top, double bottom) {
    art::line(c, {x, top}, {x, bottom}, 1, kShade);
    art::line(c, {x + 1, top}, {x + 1, bottom}, 1, art::Rgb{90, 94, 100});
}

void screw(art::Canvas& c, art::Point o) {
    art::fill_circle(c, o, 4.5, kShade);
    art::fill_circle(c, o, 3.5, art::LinearGradient{{o.x - 3, o.y - 3}, {o.x + 3, o.y + 3},
                                                    {{0, art::Rgb{150, 154, 160}}, {1, art::Rgb{60, 62, 66}}}});
    art::line(c, {o.x - 2.6, o.y + 2.6}, {o.x + 2.6, o.y - 2.6}, 1.2, kShade);
}

void tick(art::Canvas& c, double from_x, double to_x, double y) {
    art::line(c, {from_x, y}, {to_x, y}, 1.5, kPrint);
}

void spoiler_section(art::Canvas& c) {
    slot(c, {kSpoilerSlotX - 4, 38, 8, 149});
    for (const Detent& d : kSpoilerDetents) {
        const double y = kSpoiler.index_y(d.value);
        tick(c, kSpoilerSlotX + 6, 39, y);
        art::draw_text(c, d.caption, {41, y}, kCaption, kPrint, kLeftMiddle);
    }
    // Quarter marks along the slot between ARM and EXT.
    for (const double v : {4096.0, 8192.0, 12288.0}) tick(c, kSpoilerSlotX + 6, 31, kSpoiler.index_y(v));
}

void quadrant(art::Canvas& c) {
    recess(c, {67, 44, 177, 296});
    slot(c, {kLeftSlotX - 5, 58, 10, 278});
    slot(c, {kRightSlotX - 5, 58, 10, 278});
    for (const Detent& d : kThrottleDetents) {
        const double y = kLeftThrottle.index_y(d.value);
        tick(c, kLeftSlotX + 7, 131, y);
        tick(c, 178, kRightSlotX - 7, y);
        art::draw_text(c, d.caption, {kCaptionColumnX, y}, kCaption, kPrint);
    }
}

void gear_section(art::Canvas& c) {
    slot(c, {kGearSlotX - 3.5, 20, 7, 53});
    art::draw_text(c, "GEAR", {286, kGearUpY}, kCaption, kPrint, kLeftMiddle);
    art::draw_text(c, "DN", {286, kGearDownY}, kCaption, kPrint, kLeftMiddle);
    art::line(c, {277, kGearDownY}, {283, kGearDownY}, 1.5, kPrint);
}

void flap_section(art::Canvas& c) {
    art::draw_text(c, "FLAPS", {282, 140}, kCaption, kPrint);
    slot(c, {kFlapSlotX - 4, 158, 8, 148});
    for (const Detent& d : kFlapDetents) {
        const double y = kFlaps.index_y(d.value);
        tick(c, kFlapSlotX + 6, 300, y);
        art::draw_text(c, d.caption, {315, y}, kCaption, kPrint, kRightMiddle);
    }
}

// A turn arrow: most of a circle, clockwise, with its head at the end.
void turn_arrow(art::Canvas& c, art::Point o, double r) {
    constexpr double from = 200, to = 440;  // Cairo's angles: from +x, clockwise
    art::arc(c, o, r, from, to, 1.3, kPrint);
    const double a = to * std::numbers::pi / 180;
    const art::Point end{o.x + r * std::cos(a), o.y + r * std::sin(a)};
    const art::Point along{-std::sin(a), std::cos(a)};  // the clockwise tangent there
    const double heading = std::atan2(along.x, -along.y) * 180 / std::numbers::pi;
    art::fill_area(c, art::triangle({end.x + 2.5 * along.x, end.y + 2.5 * along.y}, heading, 4, 4.4), kPrint);
}

void parking_brake_section(art::Canvas& c) {
    art::draw_text(c, "PARK BRAKE", {48, 269}, kCaption, kPrint);
    art::draw_text(c, "PULL &", {43, 281}, kSmall, kPrint);
    turn_arrow(c, {65.5, 281}, 4);
    // The handle's boss in the plate.
    art::fill_circle(c, {kBrakeX, kBrakeY}, 12, vertical(kBrakeY - 12, kBrakeY + 12, kShade, kLight));
    art::fill_circle(c, {kBrakeX, kBrakeY}, 10.5, art::Rgb{30, 31, 34});
}

void trim_row(art::Canvas& c) {
    recess(c, {16, 343, 288, 75});
    art::draw_text(c, "TRIM", {32, 382}, kTitle, kPrint);
    art::draw_text(c, "AILER.", {81, 412}, kCaption, kPrint);
    art::draw_text(c, "L", {56, 371}, kSmall, kPrint);
    art::draw_text(c, "R", {106, 371}, kSmall, kPrint);
    art::draw_text(c, "L", {136, 356}, kSmall, kPrint);
    art::draw_text(c, "R", {189, 356}, kSmall, kPrint);
    art::draw_text(c, "UP", {242, 355}, kSmall, kPrint);
    art::draw_text(c, "DN", {242, 411}, kSmall, kPrint);
    art::draw_text(c, "ELEV.", {264, 383}, kCaption, kPrint, kLeftMiddle);
    // Bases of the two switches.
    art::fill_rounded_rect(c, {59, 373, 44, 25}, art::Corners::all(5), vertical(373, 398, kLight, kShade));
    art::fill_rounded_rect(c, {60.5, 374.5, 41, 22}, art::Corners::all(4), art::Rgb{34, 35, 38});
    art::fill_rounded_rect(c, {229.5, 366, 25, 34}, art::Corners::all(5), vertical(366, 400, kLight, kShade));
    art::fill_rounded_rect(c, {231, 367.5, 22, 31}, art::Corners::all(4), art::Rgb{34, 35, 38});
}

void face(art::Canvas& c) {
    art::fill_rect(c, {0, 0, kWidth, kHeight}, vertical(0, kHeight, kPlateTop, kPlateBottom));
    // The plate's edge: lit along the top and left, shaded along the bottom and right.
    art::line(c, {0, 0.5}, {kWidth, 0.5}, 1, art::Rgb{118, 122, 128});
    art::line(c, {0.5, 0}, {0.5, kHeight}, 1, art::Rgb{100, 104, 110});
    art::line(c, {0, kHeight - 0.5}, {kWidth, kHeight - 0.5}, 1, kShade);
    art::line(c, {kWidth - 0.5, 0}, {kWidth - 0.5, kHeight}, 1, kShade);
    for (const art::Point p : {art::Point{8, 8}, {312, 8}, {8, 411}, {312, 411}}) screw(c, p);

    engraved_vertical(c, 63, 14, 250);
    engraved_vertical(c, 246.5, 12, 338);
    art::line(c, {250, 111.5}, {314, 111.5}, 1, kShade);
    art::line(c, {250, 112.5}, {314, 112.5}, 1, art::Rgb{90, 94, 100});

    spoiler_section(c);
    quadrant(c);
    gear_section(c);
    flap_section(c);
    parking_brake_section(c);
    trim_row(c);
}

// An icon image: the face beneath the icon's place, the control drawn over it
// by `draw` in the icon's own coordinates.
void on_face(art::Canvas& c, art::Point at) {
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, -at.x, -at.y);
    face(c);
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// Lever knobs. They move, so all round them stays pure black (transparent).

// A grip: a rounded bar shaded as a cylinder lying across, with the index
// line across its middle.
void grip(art::Canvas& c, art::Rect r, double index_y, art::Rgb top, art::Rgb middle, art::Rgb bottom) {
    art::fill_rounded_rect(c, r.inset(-1), art::Corners::all(r.h / 2 + 1), art::Rgb{12, 12, 13});
    art::fill_rounded_rect(c, r, art::Corners::all(r.h / 2),
                           art::LinearGradient{{0, r.y}, {0, r.y + r.h}, {{0, top}, {0.45, middle}, {1, bottom}}});
    art::line(c, {r.x + r.h / 2, r.y + 1.5}, {r.x + r.w - r.h / 2, r.y + 1.5}, 1, art::Rgb{170, 174, 180});
    art::fill_rect(c, {r.x + 3, index_y - 1, r.w - 6, 2}, kIndex);
}

// A lever's stem from under the grip down into the slot, fading into the dark.
void stem(art::Canvas& c, double x, double top, double bottom, double width) {
    art::fill_rect(c, {x - width / 2, top, width, bottom - top},
                   vertical(top, bottom, art::Rgb{120, 124, 130}, art::Rgb{14, 14, 15}));
    art::fill_rect(c, {x - width / 2 + 1, top, 1.5, bottom - top},
                   vertical(top, bottom, art::Rgb{176, 180, 186}, art::Rgb{18, 18, 19}));
}

template <const Lever& lever, int kSlotX>
void throttle_knob(art::Canvas& c) {
    const double x = kSlotX - lever.at.x;
    stem(c, x, 24, 97, 8);
    grip(c, {x - 28, 3, 56, 24}, lever.index, art::Rgb{104, 108, 114}, art::Rgb{58, 60, 64}, art::Rgb{26, 27, 29});
}

void spoiler_knob(art::Canvas& c) {
    const double x = kSpoilerSlotX - kSpoiler.at.x;
    stem(c, x, 34, 56, 6);
    grip(c, {x - 17, kSpoiler.index - 8, 34, 16}, kSpoiler.index, art::Rgb{150, 154, 160},
         art::Rgb{96, 100, 106}, art::Rgb{52, 54, 58});
}

// The flap knob: a wing section, its rounded leading edge to the left.
void flap_knob(art::Canvas& c) {
    const double y = kFlaps.index;
    const art::Point section[] = {{3, y}, {5, y - 6}, {12, y - 8}, {24, y - 7}, {41, y - 2},
                                  {41, y + 2}, {24, y + 7}, {12, y + 8}, {5, y + 6}};
    art::fill_area(c, section, art::Rgb{12, 12, 13});
    const art::Point inner[] = {{4.5, y}, {6, y - 5}, {12, y - 7}, {24, y - 6}, {39.5, y - 1.5},
                                {39.5, y + 1.5}, {24, y + 6}, {12, y + 7}, {6, y + 5}};
    art::fill_area(c, inner, art::LinearGradient{{0, y - 7}, {0, y + 7},
                                                 {{0, art::Rgb{206, 208, 212}}, {0.5, art::Rgb{150, 153, 158}},
                                                  {1, art::Rgb{82, 84, 88}}}});
    art::fill_rect(c, {7, y - 1, 32, 2}, art::Rgb{24, 24, 26});
}

// ---------------------------------------------------------------------------
// Icons.

// The gear handle: a white wheel on a short stem in the slot.
void gear_lever(art::Canvas& c, bool down) {
    on_face(c, kGearAt);
    const art::Point o{kGearSlotX - kGearAt.x, (down ? kGearDownY : kGearUpY) - kGearAt.y};
    art::fill_circle(c, {o.x + 1.5, o.y + 1.5}, 9.5, art::Rgb{24, 25, 27});  // shadow
    art::fill_circle(c, o, 9, art::LinearGradient{{o.x - 7, o.y - 7}, {o.x + 7, o.y + 7},
                                                  {{0, art::Rgb{250, 250, 250}}, {1, art::Rgb{150, 152, 156}}}});
    art::stroke_circle(c, o, 8.25, 1.5, art::Rgb{120, 122, 126});
    art::fill_circle(c, o, 4, art::Rgb{200, 202, 206});
    art::stroke_circle(c, o, 4, 1, art::Rgb{110, 112, 116});
}
void gear_up(art::Canvas& c) { gear_lever(c, false); }
void gear_down(art::Canvas& c) { gear_lever(c, true); }

// The parking-brake handle: a red T-handle, flush with its boss when
// released; pulled, it stands nearer (larger, lower) on a bright shaft.
void parking_brake(art::Canvas& c, bool pulled) {
    on_face(c, kParkingBrakeAt);
    const double cx = kBrakeX - kParkingBrakeAt.x;
    const double cy = kBrakeY - kParkingBrakeAt.y;
    art::Rect bar{cx - 29, cy - 7, 58, 14};
    if (pulled) {
        art::fill_rect(c, {cx - 3, cy - 4, 6, 10}, art::LinearGradient{{cx - 3, 0}, {cx + 3, 0},
                                                                   {{0, art::Rgb{220, 222, 226}},
                                                                    {1, art::Rgb{96, 98, 102}}}});
        bar = {cx - 31, cy + 1, 62, 15};
    }
    art::fill_rounded_rect(c, {bar.x + 2, bar.y + 3, bar.w, bar.h}, art::Corners::all(6), art::Rgb{20, 21, 23});
    art::fill_rounded_rect(c, bar, art::Corners::all(6),
                           vertical(bar.y, bar.y + bar.h, art::Rgb{222, 70, 60}, art::Rgb{110, 20, 18}));
    art::line(c, {bar.x + 6, bar.y + 2}, {bar.x + bar.w - 6, bar.y + 2}, 1, art::Rgb{244, 140, 130});
    art::draw_text(c, "PARK", {cx, bar.y + bar.h / 2 + 0.5}, kSmall, art::Rgb{250, 236, 232});
}
void brake_released(art::Canvas& c) { parking_brake(c, false); }
void brake_pulled(art::Canvas& c) { parking_brake(c, true); }

// A toggle switch's bat seen from above: end-on (a round knob) at centre, or
// tilted over towards `direction` (degrees clockwise from up), its shaft
// showing between the bushing and the ball.
art::LinearGradient ball_paint(art::Point o, double r) {
    return {{o.x - r, o.y - r}, {o.x + r, o.y + r}, {{0, art::Rgb{246, 247, 248}}, {1, art::Rgb{120, 122, 126}}}};
}

void toggle(art::Canvas& c, art::Point pivot, std::optional<double> direction) {
    art::fill_circle(c, pivot, 6, art::Rgb{70, 72, 76});  // the bushing
    if (!direction) {
        art::fill_circle(c, {pivot.x + 1, pivot.y + 1.5}, 6.5, art::Rgb{16, 16, 18});
        art::fill_circle(c, pivot, 6, ball_paint(pivot, 6));
        return;
    }
    const art::Point tip = art::polar(pivot, 12, *direction);
    const art::Point shadow{1, 1.5};
    art::line(c, {pivot.x + shadow.x, pivot.y + shadow.y}, {tip.x + shadow.x, tip.y + shadow.y}, 4.5,
              art::Rgb{16, 16, 18});
    art::fill_circle(c, {tip.x + shadow.x, tip.y + shadow.y}, 5, art::Rgb{16, 16, 18});
    art::line(c, pivot, tip, 3.5, art::Rgb{168, 170, 174});
    art::fill_circle(c, pivot, 2.5, art::Rgb{196, 198, 202});
    art::fill_circle(c, tip, 4.5, ball_paint(tip, 4.5));
}

template <int kState>
void aileron_switch(art::Canvas& c) {
    on_face(c, kAileronAt);
    const art::Point pivot{81 - kAileronAt.x, 385.5 - kAileronAt.y};
    toggle(c, pivot, kState == 0 ? std::nullopt : std::optional<double>(kState == 1 ? 270 : 90));
}

template <int kState>
void elevator_switch(art::Canvas& c) {
    on_face(c, kElevatorAt);
    const art::Point pivot{242 - kElevatorAt.x, 383 - kElevatorAt.y};
    toggle(c, pivot, kState == 0 ? std::nullopt : std::optional<double>(kState == 1 ? 180 : 0));
}

// The rudder trim knob: knurled, with a pointer line and RUD across it,
// turned a little left or right while held.
template <int kState>
void rudder_knob(art::Canvas& c) {
    on_face(c, kRudderAt);
    const art::Point o{162.5 - kRudderAt.x, 382.5 - kRudderAt.y};
    const double turn = kState == 0 ? 0 : kState == 1 ? -35 : 35;
    constexpr double r = 22;
    art::fill_circle(c, {o.x + 2, o.y + 3}, r + 1, art::Rgb{20, 21, 23});
    art::fill_circle(c, o, r + 1, art::Rgb{14, 14, 15});
    art::fill_circle(c, o, r, art::LinearGradient{{o.x - r, o.y - r}, {o.x + r, o.y + r},
                                                  {{0, art::Rgb{120, 124, 130}}, {1, art::Rgb{28, 29, 32}}}});
    art::dial_ticks(c, o, turn, turn + 360 - 9, 40, {.ring = {r - 4, r - 0.5}, .width = 1.2, .paint = kShade});
    art::fill_circle(c, o, r - 5, art::LinearGradient{{o.x - r, o.y - r}, {o.x + r, o.y + r},
                                                      {{0, art::Rgb{92, 96, 102}}, {1, art::Rgb{40, 42, 46}}}});
    art::dial_tick(c, o, turn, {.ring = {r - 15, r - 1}, .width = 2.5, .paint = kIndex});
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, o.x, o.y);
    cairo_rotate(cr, turn * std::numbers::pi / 180);
    art::draw_text(c, "RUD", {0, 8}, kSmall, kPrint);
    cairo_restore(cr);
}

constexpr art::Bitmap bitmaps[] = {
    {BMP_THROTTLE_LEFT, 83, 97, art::Depth::Palette8, throttle_knob<kLeftThrottle, int(kLeftSlotX)>},
    {BMP_THROTTLE_RIGHT, 83, 97, art::Depth::Palette8, throttle_knob<kRightThrottle, int(kRightSlotX)>},
    {BMP_GEAR_LEVER, 27, 65, art::Depth::Palette8, gear_up},
    {BMP_GEAR_LEVER + 1, 27, 65, art::Depth::Palette8, gear_down},
    {BMP_AILERON_TRIM, 62, 41, art::Depth::Palette8, aileron_switch<0>},
    {BMP_AILERON_TRIM + 1, 62, 41, art::Depth::Palette8, aileron_switch<1>},
    {BMP_AILERON_TRIM + 2, 62, 41, art::Depth::Palette8, aileron_switch<2>},
    {BMP_RUDDER_TRIM, 65, 65, art::Depth::Palette8, rudder_knob<0>},
    {BMP_RUDDER_TRIM + 1, 65, 65, art::Depth::Palette8, rudder_knob<1>},
    {BMP_RUDDER_TRIM + 2, 65, 65, art::Depth::Palette8, rudder_knob<2>},
    {BMP_PARKING_BRAKE, 91, 65, art::Depth::Palette8, brake_released},
    {BMP_PARKING_BRAKE + 1, 91, 65, art::Depth::Palette8, brake_pulled},
    {BMP_ELEVATOR_TRIM, 34, 44, art::Depth::Palette8, elevator_switch<0>},
    {BMP_ELEVATOR_TRIM + 1, 34, 44, art::Depth::Palette8, elevator_switch<1>},
    {BMP_ELEVATOR_TRIM + 2, 34, 44, art::Depth::Palette8, elevator_switch<2>},
    {BMP_FACE, kWidth, kHeight, art::Depth::Palette8, face},
    {BMP_SPOILER_KNOB, 56, 56, art::Depth::Palette8, spoiler_knob},
    {BMP_FLAP_KNOB, 44, 26, art::Depth::Palette8, flap_knob},
};

}  // namespace

extern const art::ModuleArt module_art{"Ulmira_ThrottlePanel", bitmaps};
