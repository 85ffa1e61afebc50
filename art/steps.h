// Internal to the toolkit: the values first, first + step, ... up to last
// that the scale verbs mark.
#pragma once

#include <cmath>
#include <stdexcept>
#include <vector>

namespace art::detail {

// Each value is first + i × step, not a running sum, so the thousandth mark
// is as exact as the first; a last value a rounding error short of a whole
// number of steps still gets its mark.
inline std::vector<double> steps(double first, double last, double step) {
    if (!std::isfinite(first) || !std::isfinite(last) || !(step > 0) || !std::isfinite(step) || first > last) {
        throw std::invalid_argument("marks need finite first <= last and a positive step");
    }
    const double n = std::floor((last - first) / step + 1e-9);
    if (n > 1e6) throw std::invalid_argument("more than a million marks: is the step right?");
    std::vector<double> values;
    for (int i = 0; i <= int(n); ++i) values.push_back(first + i * step);
    return values;
}

}  // namespace art::detail
