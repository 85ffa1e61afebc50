// The panels' own art: window bitmaps that give a gauge drawn on a
// transparent base the face it sits in. `panel_art OUTDIR` writes each into
// OUTDIR under the panel's folder name; the copies in panels/ are these
// bytes, and a test keeps them so.
//
// The Mirelda's annunciator lights its captions on a wholly transparent base,
// so without a face an annunciator with nothing to say would leave no trace
// on the panel: here are the glass tiles with each caption's legend engraved
// dim, where the lit caption lands over it.
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "art/bmp.h"
#include "art/draw.h"
#include "art/module_art.h"
#include "art/shapes.h"
#include "art/text.h"

namespace {

// The annunciator's place in the Mirelda's window, and its grid: columns 156
// pixels apart, rows 25, the lit caption's letters from 4 to 15 pixels
// below a row's top and from 1 pixel right of its column.
constexpr double kLeft = 20, kTop = 20;
constexpr double kColumnPitch = 156, kRowPitch = 25;
constexpr double kGaugeWidth = 630, kGaugeHeight = 186;
constexpr int kWindowWidth = 670, kWindowHeight = 357;

// Column by column, top to bottom, as the captions stand.
constexpr std::array<std::array<std::string_view, 7>, 4> kLegends = {{
    {"FIRE ENG 1", "FAILURE 1", "OIL TEMP 1", "OIL PRESS 1", "GEN 1 OFF", "ENG 1 OFF", "START ENG 1"},
    {"FIRE ENG 2", "FAILURE 2", "OIL TEMP 2", "OIL PRESS 2", "GEN 2 OFF", "ENG 2 OFF", "START ENG 2"},
    {"FUEL LOW", "DOOR OPEN", "REVERSER 1", "VACUUM", "SPOILERS", "BRAKES", "STALL"},
    {"VOLTS", "AMPS", "REVERSER 2", "HYDRAULICS", "---", "PARK.BRAKE", "OVERSPEED"},
}};

void annunciator_face(art::Canvas& c) {
    using art::Rgb;
    // Round the whole gauge: its unpowered plate covers all of it.
    const art::Rect bezel{kLeft - 14, kTop - 10, kGaugeWidth + 22, kGaugeHeight + 18};
    art::fill_rounded_rect(c, bezel, art::Corners::all(6),
                           art::LinearGradient{{0, bezel.y}, {0, bezel.y + bezel.h},
                                               {{0, Rgb{64, 67, 73}}, {1, Rgb{44, 46, 51}}}});
    art::frame(c, bezel, art::Corners::all(6),
               {.width = 2, .body = Rgb{56, 59, 64}, .outer_line = Rgb{20, 21, 24}, .inner_line = Rgb{84, 88, 95}});
    for (std::size_t col = 0; col < kLegends.size(); ++col) {
        for (std::size_t row = 0; row < kLegends[col].size(); ++row) {
            const double x = kLeft + col * kColumnPitch, y = kTop + row * kRowPitch;
            const art::Rect tile{x - 6, y - 1, 150, 22};
            art::fill_rounded_rect(c, tile, art::Corners::all(2), Rgb{17, 18, 20});
            art::stroke_rounded_rect(c, tile.inset(0.5), art::Corners::all(2), 1, Rgb{30, 31, 35});
            art::line(c, {tile.x + 2, tile.y + tile.h - 0.5}, {tile.x + tile.w - 2, tile.y + tile.h - 0.5}, 1,
                      Rgb{78, 81, 87});
            // Unlit legends: readable up close, far below any lit caption.
            art::draw_text(c, kLegends[col][row], {x + 1, y + 16},
                           {.face = "DejaVu Sans Condensed", .size = 16.1, .weight = art::Weight::Bold},
                           Rgb{62, 64, 69}, {art::HAlign::Left, art::VAlign::Baseline});
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argc > 0 ? argv[0] : "panel_art");
        return 2;
    }
    try {
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Mirelda";
        std::filesystem::create_directories(dir);
        const art::Bitmap face{0, kWindowWidth, kWindowHeight, art::Depth::Palette8, annunciator_face};
        art::write_file(dir / "annunciator_face.bmp", art::encode(face));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "panel_art: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
