#include "art/quantize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace art {

namespace {

constexpr std::size_t palette_limit = 256;
// The brightest channel value of a colour that reads as black.
constexpr std::uint8_t dark_limit = 15;

std::uint32_t key(Rgb c) { return std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b; }

Rgb from_key(std::uint32_t k) { return {std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)}; }

std::uint8_t channel(Rgb c, int axis) { return axis == 0 ? c.r : axis == 1 ? c.g : c.b; }

struct Entry {
    Rgb colour;
    std::uint64_t count = 0;
};

// A run of the entry list: one box of colour space.
struct Box {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t weight = 0;
    int axis = 0;       // the channel of widest extent
    int extent = 0;     // max - min along it
};

Box measure(const std::vector<Entry>& entries, std::size_t begin, std::size_t end) {
    Box box{begin, end, 0, 0, 0};
    std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
    for (std::size_t i = begin; i < end; ++i) {
        box.weight += entries[i].count;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min<int>(lo[a], channel(entries[i].colour, a));
            hi[a] = std::max<int>(hi[a], channel(entries[i].colour, a));
        }
    }
    for (int a = 0; a < 3; ++a) {
        if (hi[a] - lo[a] > box.extent) {
            box.extent = hi[a] - lo[a];
            box.axis = a;
        }
    }
    return box;
}

// How much splitting the box would help: its weight times its squared extent,
// a rough measure of its share of the error.
double score(const Box& box) { return box.end - box.begin < 2 ? -1.0 : double(box.weight) * box.extent * box.extent; }

Rgb representative(const std::vector<Entry>& entries, const Box& box) {
    std::size_t mode = box.begin;
    std::array<double, 3> sum{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        if (entries[i].count > entries[mode].count) mode = i;
        for (int a = 0; a < 3; ++a) sum[a] += double(channel(entries[i].colour, a)) * entries[i].count;
    }
    // A colour with half the box's pixels or more is a flat area, such as an
    // opaque near-black face: it keeps its exact colour.
    if (entries[mode].count * 2 >= box.weight) return entries[mode].colour;
    auto mean = [&](int a) { return std::uint8_t(sum[a] / double(box.weight) + 0.5); };
    const Rgb m{mean(0), mean(1), mean(2)};
    // Near-blacks such as (1, 0, 0) and (0, 0, 1) can average to black, which
    // would make them transparent, or to (1, 1, 1), which would open a window
    // onto the strip: their most frequent colour stands in.
    return m == transparent || m == see_through ? entries[mode].colour : m;
}

std::vector<Rgb> median_cut(std::vector<Entry> entries, std::size_t size) {
    // Near-black means opaque black here, so dark colours start in a box of
    // their own: however rare, they are never averaged into a bright colour.
    const auto first_bright = std::stable_partition(entries.begin(), entries.end(), [](const Entry& e) {
        return std::max({e.colour.r, e.colour.g, e.colour.b}) <= dark_limit;
    });
    const auto dark_count = std::size_t(first_bright - entries.begin());
    std::vector<Box> boxes;
    if (dark_count > 0) boxes.push_back(measure(entries, 0, dark_count));
    if (dark_count < entries.size()) boxes.push_back(measure(entries, dark_count, entries.size()));
    while (boxes.size() < size) {
        const auto best = std::max_element(boxes.begin(), boxes.end(),
                                           [](const Box& a, const Box& b) { return score(a) < score(b); });
        if (score(*best) < 0) break;  // every box holds a single colour
        const Box box = *best;
        const int axis = box.axis;
        std::sort(entries.begin() + box.begin, entries.begin() + box.end, [axis](const Entry& a, const Entry& b) {
            const int ca = channel(a.colour, axis), cb = channel(b.colour, axis);
            return ca != cb ? ca < cb : key(a.colour) < key(b.colour);
        });
        // Split at the weighted median, leaving at least one colour each side.
        std::uint64_t below = 0;
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            below += entries[i].count;
            cut = i + 1;
            if (below * 2 >= box.weight) break;
        }
        *best = measure(entries, box.begin, cut);
        boxes.push_back(measure(entries, cut, box.end));
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) palette.push_back(representative(entries, box));
    return palette;
}

}  // namespace

PaletteImage quantize(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != std::size_t(image.width) * image.height) {
        throw std::invalid_argument("quantize: the image's size does not match its pixels");
    }

    // The histogram, in ascending colour order.
    std::vector<std::uint32_t> keys;
    keys.reserve(image.pixels.size());
    for (Rgb p : image.pixels) keys.push_back(key(p));
    std::sort(keys.begin(), keys.end());
    // Black and see-through are kept out of the histogram: they keep palette
    // entries of their own, and no other colour may be matched to them.
    std::vector<Entry> entries;
    bool has_black = false, has_see_through = false;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        while (j < keys.size() && keys[j] == keys[i]) ++j;
        if (keys[i] == key(transparent)) {
            has_black = true;
        } else if (keys[i] == key(see_through)) {
            has_see_through = true;
        } else {
            entries.push_back({from_key(keys[i]), j - i});
        }
        i = j;
    }

    std::vector<Rgb> colours;
    const std::size_t room = palette_limit - (has_black ? 1 : 0) - (has_see_through ? 1 : 0);
    if (entries.size() <= room) {
        for (const Entry& e : entries) colours.push_back(e.colour);
    } else {
        colours = median_cut(entries, room);
        std::sort(colours.begin(), colours.end(), [](Rgb a, Rgb b) { return key(a) < key(b); });
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    }

    PaletteImage out{image.width, image.height, {}, {}};
    if (has_black) out.palette.push_back(transparent);
    const auto see_through_index = std::uint8_t(out.palette.size());
    if (has_see_through) out.palette.push_back(see_through);
    const std::size_t first_colour = out.palette.size();
    out.palette.insert(out.palette.end(), colours.begin(), colours.end());

    // Nearest palette colour for each distinct colour, never black or
    // see-through; ties go to the lower index.
    std::vector<std::uint8_t> nearest(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Rgb c = entries[i].colour;
        long best = -1;
        for (std::size_t p = first_colour; p < out.palette.size(); ++p) {
            const Rgb q = out.palette[p];
            const long dr = long(c.r) - q.r, dg = long(c.g) - q.g, db = long(c.b) - q.b;
            const long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) {
                best = d;
                nearest[i] = std::uint8_t(p);
            }
        }
    }

    out.indices.reserve(image.pixels.size());
    for (Rgb p : image.pixels) {
        if (p == transparent) {
            out.indices.push_back(0);
            continue;
        }
        if (p == see_through) {
            out.indices.push_back(see_through_index);
            continue;
        }
        const auto it = std::lower_bound(entries.begin(), entries.end(), key(p),
                                         [](const Entry& e, std::uint32_t k) { return key(e.colour) < k; });
        out.indices.push_back(nearest[std::size_t(it - entries.begin())]);
    }
    return out;
}

}  // namespace art
