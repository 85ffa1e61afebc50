// The art of Davrel_Attitude. The sphere is a tall texture of sky and ground
// with the pitch ladder, seen through a rounded display window that also
// carries everything fixed: the bank scale, the aircraft symbol, the yellow
// reference bars and the inclinometer's ticks below the display. The command
// bars, bank pointer, ball, deviation scales and diamonds are bitmaps of
// their own.
//
// The ladder is drawn at the sprite's 5.2 pixels per degree about the
// texture's centre row, the bank scale at the bank pointer's calibration
// angles, and the inclinometer ticks and deviation scales about the rest
// positions of the ball and diamonds, so that every moving part meets its
// marks.
#include <cmath>
#include <cstdio>
#include <vector>

#include "art/dial.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/scale.h"
#include "art/shapes.h"
#include "art/tape.h"
#include "art/text.h"
#include "gauges/Davrel_Attitude/bitmaps.h"

namespace {

using art::Point;
using art::Rect;
using art::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSky{0, 103, 199};
constexpr Rgb kGround{120, 72, 8};
constexpr Rgb kYellow{255, 236, 0};      // 0x00ECFF
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kGreen{0, 230, 40};
constexpr Rgb kEdge{12, 12, 12};         // dark rims that keep symbols legible over sky and ground
constexpr Rgb kSymbolFill{2, 2, 2};      // opaque black inside the aircraft symbol

// ---------------------------------------------------------------------------
// The attitude texture: 499 × 1497, its centre row (748) the horizon.

constexpr int kTextureWidth = 499;
constexpr int kTextureHeight = 1497;
constexpr double kPixelsPerDegree = 5.2;
constexpr double kTextureCentreX = kTextureWidth / 2.0;  // 249.5

// Pitch to texture rows: 0 at the centre of row 748, up is smaller y.
const art::Scale& pitch_rows() {
    static const art::Scale scale = art::Scale::linear({0, kTextureHeight / 2.0}, {10, kTextureHeight / 2.0 - 10 * kPixelsPerDegree});
    return scale;
}

// A ladder mark three rows thick centred on the pitch's row, so that the row
// the sprite brings to the sphere's centre is the middle of the mark.
void ladder_mark(art::Canvas& c, double pitch, double half_width) {
    const int row = art::mark_row(pitch_rows(), pitch, 1);
    art::fill_rect(c, {kTextureCentreX - half_width, double(row - 1), 2 * half_width, 3}, kWhite);
}

void ladder_labels(art::Canvas& c, double pitch, double half_width, const char* text) {
    const art::Font font{.face = "DejaVu Sans", .size = 15, .weight = art::Weight::Bold};
    const double y = pitch_rows().at(pitch);
    art::draw_text(c, text, {kTextureCentreX - half_width - 6, y}, font, kWhite, {art::HAlign::Right, art::VAlign::Middle});
    art::draw_text(c, text, {kTextureCentreX + half_width + 6, y}, font, kWhite, {art::HAlign::Left, art::VAlign::Middle});
}

void attitude_texture(art::Canvas& c) {
    const double centre_row = kTextureHeight / 2;  // 748
    art::fill_rect(c, {0, 0, double(kTextureWidth), centre_row}, kSky);
    art::fill_rect(c, {0, centre_row, double(kTextureWidth), kTextureHeight - centre_row}, kGround);
    // The horizon across the whole width, centred on the centre row.
    art::fill_rect(c, {0, centre_row - 1, double(kTextureWidth), 3}, kWhite);

    for (const double sign : {1.0, -1.0}) {
        // Every 2.5 degrees to 40: short, medium at the fives, long and
        // labelled at the tens.
        for (int k = 1; k <= 16; ++k) {
            const double pitch = sign * k * 2.5;
            const double half = k % 4 == 0 ? 48 : k % 2 == 0 ? 26 : 12;
            ladder_mark(c, pitch, half);
            if (k % 4 == 0) {
                char text[8];
                std::snprintf(text, sizeof text, "%d", k / 4 * 10);
                ladder_labels(c, pitch, half, text);
            }
        }
        // Then every 10 degrees to 90, labelled at 60 and 90.
        for (int degrees = 50; degrees <= 90; degrees += 10) {
            const double pitch = sign * degrees;
            ladder_mark(c, pitch, 48);
            if (degrees == 60 || degrees == 90) ladder_labels(c, pitch, 48, degrees == 60 ? "60" : "90");
        }
    }
}

// ---------------------------------------------------------------------------
// The sphere's window, 350 × 333, with the fixed symbols.

constexpr Point kSphereCentre{175, 153};         // where the texture's centre sits
const Point kBankPivot = art::pixel_centre(174, 154);  // the bank pointer turns about this pixel
const art::Calibration kBankCalibration[] = {
    {-60, art::pixel_centre(66, 91)},
    {0, art::pixel_centre(174, 27)},
    {60, art::pixel_centre(284, 91)},
};
constexpr double kScaleInner = 123;  // just beyond the pointer's tip, 120 pixels out

// The ball rests centred on (178, 324): its slider sits at (164, 310) and the
// ball is centred in its 28 × 28 image.
constexpr double kBallCentreX = 164 + 14;

void bank_scale(art::Canvas& c) {
    const art::Scale scale = art::needle_scale(kBankPivot, kBankCalibration);
    const art::TickStyle short_tick{{kScaleInner, kScaleInner + 10}, 2.5, kWhite};
    const art::TickStyle long_tick{{kScaleInner, kScaleInner + 18}, 3, kWhite};
    const art::TickStyle rim_short{{kScaleInner - 1, kScaleInner + 11}, 4.5, kEdge};
    const art::TickStyle rim_long{{kScaleInner - 1, kScaleInner + 19}, 5, kEdge};
    for (const double bank : {-60.0, -45.0, -30.0, -20.0, -10.0, 10.0, 20.0, 30.0, 45.0, 60.0}) {
        const bool major = std::fabs(bank) == 30 || std::fabs(bank) == 60;
        art::dial_tick(c, kBankPivot, scale.at(bank), major ? rim_long : rim_short);
        art::dial_tick(c, kBankPivot, scale.at(bank), major ? long_tick : short_tick);
    }
    // The zero index: a triangle at the top pointing down at the pointer.
    const auto index = art::triangle(art::polar(kBankPivot, kScaleInner, scale.at(0)), 180, 13, 16);
    art::fill_outlined(c, index, kWhite, 1, kEdge);
}

// A delta-shaped chevron with its apex just below the sphere's centre: the
// flight director's bars, at rest, sit on its upper edges.
void aircraft_symbol(art::Canvas& c) {
    const double x = kSphereCentre.x;
    const std::vector<Point> outline = {
        {x, 155}, {x + 82, 182}, {x + 78, 185.5}, {x, 168}, {x - 78, 185.5}, {x - 82, 182},
    };
    art::fill_outlined(c, outline, kSymbolFill, 2.5, kWhite);
}

void reference_bars(art::Canvas& c) {
    for (const Rect bar : {Rect{8, 152, 34, 5}, Rect{308, 152, 34, 5}}) {
        art::fill_rect(c, bar.inset(-1), kEdge);
        art::fill_rect(c, bar, kYellow);
    }
}

void inclinometer_ticks(art::Canvas& c) {
    for (const double dx : {-40.0, -14.0, 14.0, 40.0}) {
        art::fill_rect(c, {kBallCentreX + dx - 1, 312, 2, 20}, kWhite);
    }
}

void sphere_window(art::Canvas& c) {
    art::fill_rounded_rect(c, {3, 3, 344, 303}, art::Corners::all(17), art::see_through);
    bank_scale(c);
    aircraft_symbol(c);
    reference_bars(c);
    inclinometer_ticks(c);
}

// ---------------------------------------------------------------------------
// The command bars: a shallow inverted V of two magenta wedges, its apex at
// the texture's centre column, rows 168 to 203.

void command_bars(art::Canvas& c) {
    const double mid = 186 / 2.0;
    for (const double side : {-1.0, 1.0}) {
        const std::vector<Point> wedge = {
            {mid + side * 2, 168}, {mid + side * 93, 197}, {mid + side * 93, 203}, {mid + side * 2, 172},
        };
        art::fill_outlined(c, wedge, kMagenta, 1, kEdge);
    }
}

void command_bars_window(art::Canvas& c) { art::fill_rect(c, {47, 16, 302 - 47, 293 - 16}, art::see_through); }

// ---------------------------------------------------------------------------
// Moving parts and scales.

// Pivot at (6, 12); the triangle 111 to 126 pixels from the left edge,
// pointing outward along the image.
void bank_pointer(art::Canvas& c) {
    const auto pointer = art::triangle({126, 12.5}, 90, 15, 16);  // on the axis through the pivot pixel
    art::fill_outlined(c, pointer, kWhite, 1, kEdge);
}

void ball(art::Canvas& c) {
    art::fill_circle(c, {14, 14}, 11, art::Rgb{150, 150, 150});
    art::fill_circle(c, {14, 14}, 10, kWhite);
    art::fill_circle(c, {11.5, 11.5}, 3, art::Rgb{255, 255, 255});
}

// A centre bar with two rings either side, 24 and 54 pixels out, along a
// 152 × 26 scale (lying along x, or along y for the glideslope), centred on
// where its diamond rests: 76.5 along the scale and 14 across it.
void deviation_scale(art::Canvas& c, bool vertical) {
    const double along = 76.5;
    const double middle = 14;
    auto at = [&](double a, double b) { return vertical ? Point{b, a} : Point{a, b}; };
    const Rect bar = vertical ? Rect{middle - 10, along - 1.5, 20, 3} : Rect{along - 1.5, middle - 10, 3, 20};
    art::fill_rect(c, bar.inset(-1), kEdge);
    art::fill_rect(c, bar, kWhite);
    for (const double d : {-54.0, -24.0, 24.0, 54.0}) {
        art::stroke_circle(c, at(along + d, middle), 5, 3.5, kEdge);
        art::stroke_circle(c, at(along + d, middle), 5, 2, kWhite);
    }
}

void lateral_scale(art::Canvas& c) { deviation_scale(c, false); }
void glideslope_scale(art::Canvas& c) { deviation_scale(c, true); }
void blank(art::Canvas&) {}

void diamond(art::Canvas& c) {
    const double w = c.width(), h = c.height();
    const std::vector<Point> shape = {{w / 2, 0.5}, {w - 0.5, h / 2}, {w / 2, h - 0.5}, {0.5, h / 2}};
    art::fill_outlined(c, shape, kGreen, 1.5, kEdge);
}

void background(art::Canvas&) {}

const art::Bitmap bitmaps[] = {
    {BMP_BACKGROUND, 350, 315, art::Depth::Palette8, background},
    {BMP_COMMAND_BARS, 186, 345, art::Depth::Palette8, command_bars},
    {BMP_COMMAND_BARS + 1, 350, 310, art::Depth::Palette8, command_bars_window},
    {BMP_BALL, 28, 28, art::Depth::Palette8, ball},
    {BMP_LATERAL_SCALE, 152, 26, art::Depth::Palette8, lateral_scale},
    {BMP_LATERAL_SCALE + 1, 3, 3, art::Depth::Palette8, blank},
    {BMP_SPHERE, kTextureWidth, kTextureHeight, art::Depth::Palette8, attitude_texture},
    {BMP_SPHERE + 1, 350, 333, art::Depth::Palette8, sphere_window},
    {BMP_BANK_POINTER, 127, 24, art::Depth::Palette8, bank_pointer},
    {BMP_GLIDESLOPE_SCALE, 26, 152, art::Depth::Palette8, glideslope_scale},
    {BMP_GLIDESLOPE_SCALE + 1, 3, 3, art::Depth::Palette8, blank},
    {BMP_GLIDESLOPE_DIAMOND, 26, 21, art::Depth::Palette8, diamond},
    {BMP_LOCALIZER_DIAMOND, 21, 26, art::Depth::Palette8, diamond},
    {BMP_GPS_DIAMOND, 21, 26, art::Depth::Palette8, diamond},
};

}  // namespace

extern const art::ModuleArt module_art{"Davrel_Attitude", bitmaps};
