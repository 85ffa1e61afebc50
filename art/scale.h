// Scales: where each value of an instrument's quantity lies on its dial or
// tape. The same type serves both: on a dial the position is an angle (see
// dial.h for the convention), on a tape a y coordinate (see tape.h).
#pragma once

#include <utility>
#include <vector>

namespace art {

class Scale {
public:
    // A value and the position that shows it.
    struct Mark {
        double value = 0;
        double at = 0;
    };

    // Straight through two marks of different values.
    // Throws std::invalid_argument when the values are equal or not finite.
    static Scale linear(Mark a, Mark b);

    // Through every mark in turn, straight between neighbours: a non-linear
    // dial or tape. At least two marks, their values strictly increasing or
    // strictly decreasing (else std::invalid_argument).
    static Scale through(std::vector<Mark> marks);

    // The position of a value. Beyond the first or last mark the nearest
    // segment's slope continues, so a scale can be drawn a little past its
    // ends, as the host extrapolates needles.
    double at(double value) const;

    const std::vector<Mark>& marks() const { return marks_; }

private:
    explicit Scale(std::vector<Mark> marks) : marks_(std::move(marks)) {}
    std::vector<Mark> marks_;  // values ascending
};

}  // namespace art
