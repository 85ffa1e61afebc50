#include "gauges/EngineDisplay/column_art.h"

#include "art/draw.h"
#include "art/scale.h"
#include "art/shapes.h"
#include "art/tape.h"

namespace engine_display_art {

namespace {

constexpr art::Rgb pure_white{255, 255, 255};
constexpr art::Rgb window_colour{1, 1, 1};

void halves(art::Canvas& c, art::Rgb upper, art::Rgb lower) {
    const double w = c.width(), half = c.height() / 2.0;
    art::fill_rect(c, {0, 0, w, half}, upper);
    art::fill_rect(c, {0, half, w, half}, lower);
}

// A caption framed in its own colour, on an opaque dark face so that it
// reads as a lit legend.
void gear_legend(art::Canvas& c, const char* word, art::Rgb colour) {
    const art::Rect box{0, 0, double(c.width()), double(c.height())};
    art::fill_rect(c, box.inset(2), art::Rgb{4, 6, 8});
    art::stroke_rounded_rect(c, box.inset(1.5), art::Corners::all(2), 2, colour);
    const art::Font font{"DejaVu Sans Condensed", 16, art::Weight::Bold};
    art::draw_text(c, word, {c.width() / 2.0, c.height() / 2.0}, font, colour);
}

// A thin frame just outside a bar's window, which is 8 pixels wide.
void bar_frame(art::Canvas& c, double window_x, double window_y, double rows) {
    art::stroke_rounded_rect(c, {window_x - 0.5, window_y - 0.5, 9, rows + 1}, {}, 1, scale_grey);
}

}  // namespace

void bar_strip(art::Canvas& c) { halves(c, dark, pure_white); }
void flap_strip(art::Canvas& c) { halves(c, pure_white, dark); }
void bar_window(art::Canvas& c) { art::fill_rect(c, {0, 0, double(c.width()), double(c.height())}, window_colour); }

void pointer_right(art::Canvas& c) { art::fill_area(c, art::triangle({14, 6.5}, 90, 14, 13), pure_white); }
void pointer_left(art::Canvas& c) { art::fill_area(c, art::triangle({0, 6.5}, 270, 14, 13), pure_white); }

void gear_down(art::Canvas& c) { gear_legend(c, "DOWN", green); }
void gear_transit(art::Canvas& c) { gear_legend(c, "TRNST", amber); }
void gear_up(art::Canvas& c) { gear_legend(c, "UP", white); }

void column_scales(art::Canvas& c, double dx) {
    // Windows of the spoiler bars and the flap bar, 8 x 74 from y = 56.
    const double left_bar = 512 + dx, right_bar = 563 + dx, flap_bar = 608 + dx;
    for (const double x : {left_bar, right_bar, flap_bar}) bar_frame(c, x, 56, 74);

    // Spoilers: 0 at the bottom row, 60 degrees at the top row, where the
    // lever pointers point at rest and at full travel. A tick every 10
    // degrees on the inner side of each bar; the bracket's ends are longer.
    const art::Scale spoiler = art::Scale::linear({0, bar_bottom_row}, {60, bar_top_row});
    const double inner_left = left_bar + 10, inner_right = right_bar - 2;
    art::tape_ticks(c, spoiler, 10, 50, 10, inner_left, inner_left + 4, 1, scale_grey);
    art::tape_ticks(c, spoiler, 10, 50, 10, inner_right - 4, inner_right, 1, scale_grey);
    for (const double end : {0.0, 60.0}) {
        art::tape_tick(c, spoiler, end, inner_left, inner_left + 8, 2, white);
        art::tape_tick(c, spoiler, end, inner_right - 8, inner_right, 2, white);
    }
    const double middle = (inner_left + inner_right) / 2;
    art::tape_label(c, spoiler, 60, "60", middle, art::HAlign::Centre, numerals, white);
    art::tape_label(c, spoiler, 0, "0", middle, art::HAlign::Centre, numerals, white);

    // Flaps: 0 at the top row down to 40 at the bottom row, where the flap
    // pointer sits for detents 0 and 40; a tick and a number every 10.
    const art::Scale flaps = art::Scale::linear({0, bar_top_row}, {40, bar_bottom_row});
    const double beside = flap_bar + 10;
    art::tape_ticks(c, flaps, 0, 40, 10, beside, beside + 5, 1, white);
    art::tape_labels(c, flaps, 0, 40, 10, beside + 8, art::HAlign::Left, numerals, white);
}

}  // namespace engine_display_art
