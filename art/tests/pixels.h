// What the drawing tests read off a canvas: colours as text for messages and
// the box of pixels that carry any ink.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "art/image.h"

namespace art_test {

inline std::string show(art::Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// The pixel that holds a point.
struct Pixel {
    int x;
    int y;
};

inline Pixel pixel_at(double x, double y) { return {int(std::floor(x)), int(std::floor(y))}; }

// Pixel edges, right and bottom exclusive; empty when nothing is inked.
struct InkBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left; }
    double centre_x() const { return (left + right) / 2.0; }
    double centre_y() const { return (top + bottom) / 2.0; }
};

// Every pixel that is not transparent counts as ink.
inline InkBox ink_box(const art::Image& img) {
    InkBox box{img.width, img.height, 0, 0};
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y) == art::transparent) continue;
            box.left = std::min(box.left, x), box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
        }
    }
    if (box.right == 0) return {};
    return box;
}

}  // namespace art_test
