// The art of Davrel_G_AOA_Wind: one transparent face carrying three dials
// in white with red bands, and the needles that turn on them. Each scale is
// laid out from its needle's calibration, so a needle points at the mark of
// the value it shows.
#include <cmath>
#include <cstdio>
#include <vector>

#include "art/dial.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/scale.h"
#include "art/shapes.h"
#include "art/text.h"
#include "gauges/Davrel_G_AOA_Wind/bitmaps.h"

namespace {

using art::Calibration;
using art::pixel_centre;
using art::Point;
using art::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{230, 30, 30};
constexpr Rgb kYellow{255, 236, 0};  // 0x00ECFF
constexpr Rgb kGreen{40, 230, 70};
constexpr Rgb kEdge{12, 12, 12};

const art::Font kNumerals{.face = "DejaVu Sans Condensed", .size = 12, .weight = art::Weight::Bold};
const art::Font kCaption{.face = "DejaVu Sans Condensed", .size = 11, .weight = art::Weight::Bold};

// ---------------------------------------------------------------------------
// G-meter: -6 straight below the pivot, 0 to its left, +10 up and right.

const Point kGPivot = pixel_centre(89, 97);
const Calibration kGCalibration[] = {
    {-6, pixel_centre(90, 153)},
    {0, pixel_centre(35, 98)},
    {10, pixel_centre(139, 70)},
};

void g_meter(art::Canvas& c) {
    const art::Scale scale = art::needle_scale(kGPivot, kGCalibration);
    art::dial_band(c, kGPivot, scale, {51, 57}, 4, 10, kRed);
    art::dial_band(c, kGPivot, scale, {51, 57}, -6, -2, kRed);
    art::dial_arc(c, kGPivot, 57, 1.5, scale.at(-6), scale.at(10), kWhite);
    art::dial_ticks(c, kGPivot, scale, -6, 10, 1, {{50, 57}, 1.5, kWhite});
    art::dial_ticks(c, kGPivot, scale, -6, 10, 2, {{46, 57}, 2.5, kWhite});
    // Labels every 2 g: 0 at the left, up to +10 clockwise; below, the
    // negative side without its sign but for the end, -6.
    for (int g = -6; g <= 10; g += 2) {
        char text[8];
        if (g == 10) {
            std::snprintf(text, sizeof text, "+10");
        } else if (g == -6) {
            std::snprintf(text, sizeof text, "\u22126");
        } else {
            std::snprintf(text, sizeof text, "%d", std::abs(g));
        }
        art::dial_label(c, kGPivot, 36, scale.at(g), text, kNumerals, kWhite);
    }
    // The caption in the empty sector between +10 and -6.
    art::draw_text(c, "G", art::polar(kGPivot, 30, 125), kCaption, kWhite);
}

// ---------------------------------------------------------------------------
// Angle of attack: an arc to the left of the pivot (209, 142), .0 low, 1.0
// at the top.

const Point kAoaPivot = pixel_centre(209, 142);
const Calibration kAoaCalibration[] = {
    {0, pixel_centre(195, 194)},
    {100, pixel_centre(194, 89)},
};

void aoa_dial(art::Canvas& c) {
    const art::Scale scale = art::needle_scale(kAoaPivot, kAoaCalibration);
    art::dial_band(c, kAoaPivot, scale, {51, 57}, 80, 100, kRed);
    art::dial_arc(c, kAoaPivot, 57, 1.5, scale.at(0), scale.at(100), kWhite);
    art::dial_ticks(c, kAoaPivot, scale, 0, 100, 10, {{50, 57}, 1.5, kWhite});
    art::dial_ticks(c, kAoaPivot, scale, 0, 100, 20, {{46, 57}, 2.5, kWhite});
    const char* const labels[] = {".0", ".2", ".4", ".6", ".8", "1.0"};
    for (int k = 0; k <= 5; ++k) art::dial_label(c, kAoaPivot, 35, scale.at(k * 20), labels[k], kNumerals, kWhite);
    // The caption below the arc's low end, clear of the needle's sweep.
    art::draw_text(c, "AOA", {182, 210}, kCaption, kWhite);
}

// ---------------------------------------------------------------------------
// Wind: a ring of marks every 10 degrees round (90, 239), FR at the top.

const Point kWindCentre = pixel_centre(90, 239);

void wind_dial(art::Canvas& c) {
    art::dial_arc(c, kWindCentre, 64, 1.5, 0, 360, kWhite);
    art::dial_ticks(c, kWindCentre, 0, 350, 36, {{59, 64}, 1.5, kWhite});
    art::dial_ticks(c, kWindCentre, 0, 330, 12, {{55, 64}, 2.5, kWhite});
    const struct {
        double angle;
        const char* text;
    } marks[] = {{0, "FR"}, {90, "R"}, {180, "RR"}, {270, "L"}};
    for (const auto& m : marks) art::dial_label(c, kWindCentre, 46, m.angle, m.text, kCaption, kWhite);
}

void dial_faces(art::Canvas& c) {
    g_meter(c);
    aoa_dial(c);
    wind_dial(c);
}

// ---------------------------------------------------------------------------
// Needles and the wind arrow.

// Pivot at (0, 5), pointing right: a tapered blade from a rounded hub.
void blade(art::Canvas& c, Rgb colour) {
    const std::vector<Point> shape = {{0.5, 2.5}, {48, 3.5}, {58.8, 5.5}, {48, 7.5}, {0.5, 8.5}};
    art::fill_outlined(c, shape, colour, 1, kEdge);
    art::fill_circle(c, {0.5, 5.5}, 4.5, kEdge);
    art::fill_circle(c, {0.5, 5.5}, 3.5, colour);
}

void aoa_needle(art::Canvas& c) { blade(c, kYellow); }
void g_needle(art::Canvas& c) { blade(c, kWhite); }

// Pivot at the centre (55, 7); the head at the left end, a forked tail at the
// right: at value 0 the tail points up at FR and the head down.
void wind_arrow(art::Canvas& c) {
    const double mid = 7.5;
    art::fill_rect(c, {14, mid - 2, 84, 4}, kEdge);
    art::fill_rect(c, {14, mid - 1, 84, 2}, kGreen);
    const auto head = art::triangle({0.5, mid}, 270, 16, 14);
    art::fill_outlined(c, head, kGreen, 1, kEdge);
    for (const double side : {-1.0, 1.0}) {
        const std::vector<Point> feather = {
            {92, mid + side * 1}, {110.5, mid + side * 7}, {110.5, mid + side * 4}, {97, mid},
        };
        art::fill_outlined(c, feather, kGreen, 1, kEdge);
    }
}

void blank(art::Canvas&) {}

const art::Bitmap bitmaps[] = {
    {BMP_BACKGROUND, 214, 310, art::Depth::Palette8, blank},
    {BMP_DIAL_FACES, 214, 310, art::Depth::Palette8, dial_faces},
    {BMP_DIAL_FACES + 1, 4, 3, art::Depth::Palette8, blank},
    {BMP_WIND_ARROW, 111, 15, art::Depth::Palette8, wind_arrow},
    {BMP_AOA_NEEDLE, 59, 11, art::Depth::Palette8, aoa_needle},
    {BMP_G_NEEDLE, 59, 11, art::Depth::Palette8, g_needle},
};

}  // namespace

extern const art::ModuleArt module_art{"Davrel_G_AOA_Wind", bitmaps};
