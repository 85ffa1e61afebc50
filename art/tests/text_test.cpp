// Text lands where its alignment says, in the face it names, at its size.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "art/text.h"
#include "pixels.h"

namespace {

using art::HAlign;
using art::VAlign;

// Each case is drawn once on a fresh canvas by the parameterised test, which checks the pixels
// found there first against the requested point and then against the box text_box predicts.
struct AlignCase {
    // Doubles as the test's name suffix, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    std::string name;
    std::string text;  // texts aligned on the baseline have no descenders
    art::Font font;
    art::Align align;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class Alignment : public ::testing::TestWithParam<AlignCase> {};

// The inked pixels' box is the outline's box widened to whole pixels, so each
// edge lies within a pixel of where the alignment puts it.
TEST_P(Alignment, PutsTheInkOnThePoint) {
    const AlignCase& c = GetParam();
    const art::Point at{100.3, 40.6};
    // Large enough to hold the text on either side of the point; ink clipped at an edge would
    // shift the measured box.
    art::Canvas canvas(200, 80);
    art::draw_text(canvas, c.text, at, c.font, art::Rgb{255, 255, 255}, c.align);
    const art_test::InkBox ink = art_test::ink_box(canvas.image());
    // Stops here when nothing was drawn, as the edges of an empty box would mean nothing below.
    ASSERT_FALSE(ink.empty());

    switch (c.align.h) {
        case HAlign::Left: EXPECT_NEAR(ink.left, at.x, 1.0); break;
        case HAlign::Centre: EXPECT_NEAR(ink.centre_x(), at.x, 1.0); break;
        case HAlign::Right: EXPECT_NEAR(ink.right, at.x, 1.0); break;
    }
    switch (c.align.v) {
        case VAlign::Baseline: EXPECT_NEAR(ink.bottom, at.y, 1.0); break;
        case VAlign::Middle: EXPECT_NEAR(ink.centre_y(), at.y, 1.0); break;
    }

    // text_box tells where the ink went.
    const art::Rect box = art::text_box(c.font, c.text, at, c.align);
    EXPECT_NEAR(ink.left, box.x, 1.0);
    EXPECT_NEAR(ink.right, box.x + box.w, 1.0);
    EXPECT_NEAR(ink.top, box.y, 1.0);
    EXPECT_NEAR(ink.bottom, box.y + box.h, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    ::testing::Values(
        AlignCase{"CentredWord", "Hello", {"DejaVu Sans", 20}, {HAlign::Centre, VAlign::Middle}},
        AlignCase{"CentredOne", "1", {"DejaVu Sans", 30}, {HAlign::Centre, VAlign::Middle}},
        AlignCase{"LeftOnBaseline", "270", {"DejaVu Sans Condensed", 18, art::Weight::Bold},
                  {HAlign::Left, VAlign::Baseline}},
        AlignCase{"RightOnBaseline", "HIH", {"DejaVu Sans Mono", 24}, {HAlign::Right, VAlign::Baseline}},
        AlignCase{"RightMiddleWithDescender", "Mg", {"DejaVu Sans", 22}, {HAlign::Right, VAlign::Middle}},
        AlignCase{"CentredUtf8", "\u221245\u00b0", {"DejaVu Sans", 16}, {HAlign::Centre, VAlign::Middle}},
        AlignCase{"LeftMiddleSmall", "FUEL", {"DejaVu Sans Condensed", 9}, {HAlign::Left, VAlign::Middle}}),
    [](const auto& info) { return info.param.name; });

TEST(Fonts, SizeIsTheEmInPixels) {
    // DejaVu Sans capitals are 1493 of 2048 units to the em tall and stand
    // on the baseline.
    for (double size : {10.0, 40.0}) {
        // At size 40 the H should be 40 * 1493 / 2048 = 29.2 pixels tall, give or take 0.8.
        const art::TextExtents h = art::measure_text({"DejaVu Sans", size}, "H");
        EXPECT_NEAR(h.ink.h, size * 1493 / 2048, 0.02 * size) << size;
        // With y downwards the ink starts at a negative y, so adding its height comes back to the
        // baseline at 0.
        EXPECT_NEAR(h.ink.y + h.ink.h, 0, 0.01 * size) << size;
    }
    EXPECT_EQ(art::measure_text({"DejaVu Sans", 20}, "").ink.w, 0);
}

TEST(Fonts, EachNameGivesItsOwnFace) {
    // Size stays at 20, so widths differ only by face, weight and text.
    const auto advance = [](const char* face, art::Weight w, const char* text) {
        return art::measure_text({face, 20, w}, text).advance;
    };
    const auto normal = art::Weight::Normal, bold = art::Weight::Bold;
    EXPECT_LT(advance("DejaVu Sans Condensed", normal, "MMMM"), 0.95 * advance("DejaVu Sans", normal, "MMMM"));
    EXPECT_GT(advance("DejaVu Sans", bold, "MMMM"), 1.03 * advance("DejaVu Sans", normal, "MMMM"));
    EXPECT_GT(advance("DejaVu Sans Condensed", bold, "MMMM"), advance("DejaVu Sans Condensed", normal, "MMMM"));
    // In a monospaced face narrow and wide letters advance equally; the last check shows that the
    // proportional face does not.
    EXPECT_DOUBLE_EQ(advance("DejaVu Sans Mono", normal, "iiii"), advance("DejaVu Sans Mono", normal, "WWWW"));
    EXPECT_DOUBLE_EQ(advance("DejaVu Sans Mono", bold, "iiii"), advance("DejaVu Sans Mono", bold, "WWWW"));
    EXPECT_LT(advance("DejaVu Sans", normal, "iiii"), advance("DejaVu Sans", normal, "WWWW"));
}

TEST(Fonts, RefuseWhatIsNotInstalledRatherThanSubstitute) {
    EXPECT_THROW(art::measure_text({"No Such Face Sans", 12}, "A"), std::runtime_error);
    // load_face accepts a bold only if the match is at least demibold and not synthetically
    // emboldened.
    EXPECT_THROW(art::measure_text({"DejaVu Sans Light", 12, art::Weight::Bold}, "A"), std::runtime_error);
    // The size is checked before the face is looked up, hence the different exception type.
    EXPECT_THROW(art::measure_text({"DejaVu Sans", 0}, "A"), std::invalid_argument);
    art::Canvas canvas(10, 10);
    // draw_text measures first, so the refusal comes before the canvas is touched.
    EXPECT_THROW(art::draw_text(canvas, "A", {5, 5}, {"No Such Face Sans", 12}, art::Rgb{1, 2, 3}), std::runtime_error);
}

}  // namespace
