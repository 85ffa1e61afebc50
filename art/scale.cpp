#include "art/scale.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace art {

Scale Scale::linear(Mark a, Mark b) { return through({a, b}); }

Scale Scale::through(std::vector<Mark> marks) {
    if (marks.size() < 2) throw std::invalid_argument("a scale needs at least two marks");
    for (const Mark& m : marks) {
        if (!std::isfinite(m.value) || !std::isfinite(m.at)) {
            throw std::invalid_argument("a scale's marks must be finite numbers");
        }
    }
    // Kept ascending so that looking a value up is one search whichever way
    // the scale was given.
    if (marks.front().value > marks.back().value) std::reverse(marks.begin(), marks.end());
    for (std::size_t i = 1; i < marks.size(); ++i) {
        if (!(marks[i].value > marks[i - 1].value)) {
            throw std::invalid_argument("a scale's values must strictly increase or strictly decrease");
        }
    }
    return Scale(std::move(marks));
}

double Scale::at(double value) const {
    // The segment that holds the value, or the end segment nearest to it.
    auto upper = std::upper_bound(marks_.begin() + 1, marks_.end() - 1, value,
                                  [](double v, const Mark& m) { return v < m.value; });
    const Mark& a = *(upper - 1);
    const Mark& b = *upper;
    return a.at + (value - a.value) * (b.at - a.at) / (b.value - a.value);
}

}  // namespace art
