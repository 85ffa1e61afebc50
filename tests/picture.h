// A rendered picture in a test: owns the Cairo surface and reads its pixels
// back, by default without premultiplication, so a colour test means the same
// at an anti-aliased edge as in the middle of a mark.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace harness {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgba& p);

class Picture {
public:
    explicit Picture(cairo_surface_t* s);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const;
    int height() const;
    // The pixel at (x, y), its colour divided by its alpha.
    Rgba at(int x, int y) const;
    // The pixel at (x, y) as the surface stores it: premultiplied.
    Rgba stored(int x, int y) const;

    // The rows from..to (inclusive) in column x whose pixel passes the test.
    template <class Test>
    std::vector<int> rows(int x, int from, int to, Test test) const {
        std::vector<int> found;
        for (int y = from; y <= to; ++y) {
            if (test(at(x, y))) found.push_back(y);
        }
        return found;
    }
    // The same rows gathered into runs of neighbouring rows: each run's centre line.
    template <class Test>
    std::vector<double> runs(int x, int from, int to, Test test) const {
        std::vector<double> centres;
        std::optional<int> start;
        for (int y = from; y <= to + 1; ++y) {
            const bool hit = y <= to && test(at(x, y));
            if (hit && !start) start = y;
            if (!hit && start) {
                centres.push_back((*start + y) / 2.0);
                start.reset();
            }
        }
        return centres;
    }
    // The pixel nearest to (x, y), within `radius` along both axes, that
    // passes the test, or is this colour; if any.
    template <class Test>
    std::optional<std::pair<int, int>> find_near(int x, int y, int radius, Test matches) const;
    std::optional<std::pair<int, int>> find_near(int x, int y, int radius, Rgba colour) const {
        return find_near(x, y, radius, [&](const Rgba& p) { return p == colour; });
    }

private:
    std::uint32_t word(int x, int y) const;
    cairo_surface_t* s_;
};

template <class Test>
std::optional<std::pair<int, int>> Picture::find_near(int x, int y, int radius, Test matches) const {
    std::optional<std::pair<int, int>> best;
    double best_d = 1e9;
    for (int yy = std::max(0, y - radius); yy <= std::min(height() - 1, y + radius); ++yy) {
        for (int xx = std::max(0, x - radius); xx <= std::min(width() - 1, x + radius); ++xx) {
            if (!matches(at(xx, yy))) continue;
            const double d = std::hypot(xx - x, yy - y);
            if (d < best_d) best_d = d, best = std::pair{xx, yy};
        }
    }
    return best;
}

}  // namespace harness
