// Text on a canvas, in the installed DejaVu faces ("DejaVu Sans",
// "DejaVu Sans Condensed", "DejaVu Sans Mono", from fonts-dejavu-core and
// fonts-dejavu-extra), found through fontconfig.
//
// Text is placed by its ink: the box around the glyph outlines of this very
// text, not the font's line box. So "1" centred on a point is centred as
// drawn, and a right-aligned column of numbers ends on one x. Positions are
// unhinted, so text lands where the numbers say (anti-aliased), and the same
// text always measures and draws the same. Strings are UTF-8 ("°" works).
#pragma once

#include <string_view>

#include "art/canvas.h"
#include "art/draw.h"

namespace art {

enum class Weight { Normal, Bold };

struct Font {
    const char* face = "DejaVu Sans";  // a fontconfig family name
    double size = 12;                  // the em size in pixels; DejaVu capitals are about 0.73 em tall
    Weight weight = Weight::Normal;
};

// Where the point lies on the text's ink box, across...
enum class HAlign {
    Left,    // the ink's left edge on x
    Centre,  // the ink's horizontal centre on x
    Right,   // the ink's right edge on x
};

// ...and down.
enum class VAlign {
    Baseline,  // the baseline on y: texts set side by side line up whatever their letters
    Middle,    // the ink's vertical centre on y: a label centred on a mark
};

struct Align {
    HAlign h = HAlign::Centre;
    VAlign v = VAlign::Middle;
};

// A text's size as a font sets it, relative to its origin: the start of its
// baseline, with y downwards (so `ink.y` is negative for letters that stand
// on the baseline).
struct TextExtents {
    Rect ink;        // the box around the glyph outlines; empty (w = h = 0) for blank text
    double advance;  // how far the origin moves along the baseline
};

// Throws std::runtime_error when fontconfig has no face of that family name,
// rather than letting it silently substitute another face.
TextExtents measure_text(const Font& font, std::string_view text);

// The ink box draw_text gives the text at the point with the alignment.
Rect text_box(const Font& font, std::string_view text, Point at, Align align = {});

// Draws the text with its ink box placed on the point as the alignment says.
void draw_text(Canvas& canvas, std::string_view text, Point at, const Font& font, const Paint& paint,
               Align align = {});

}  // namespace art
