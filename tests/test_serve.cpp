// The live panel server: its session (what the page does, what changed,
// recordings that replay exactly), its HTTP answers to bad requests, its
// stream, and the command's clean stop.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "frame/events.h"
#include "frame/tokens.h"
#include "host/describe.h"
#include "host/error.h"
#include "host/module.h"
#include "host/names.h"
#include "host/render/panel.h"
#include "host/scenario.h"
#include "host/serve/assets.h"
#include "host/serve/picture.h"
#include "host/serve/server.h"
#include "host/serve/session.h"
#include "tests/harness.h"
#include "tests/serve_client.h"

namespace {

using harness::ModuleDir;
using host::Json;
using host::serve::MouseAction;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// A panel of three gauges at their own size, so that a gauge's pixel is the
// panel's pixel less the gauge's place: the autopilot at (0, 0), the
// throttle panel at (0, 200), the utility switches at (400, 200).
constexpr int kThrottleY = 200;
// The same place is written as text in the panel.cfg of TestPanel; the points and the tile checks
// below are worked out from these constants, so the two have to change together.
constexpr int kUtilsX = 400, kUtilsY = 200;

// A folder with three gauge modules and a panel.cfg that places them. The sessions and servers of
// the tests read from this folder, so a TestPanel is declared before them and outlives them.
struct TestPanel {
    TestPanel() : dir({"Torvane_Autopilot", "Ulmira_ThrottlePanel", "Torvane_Utils"}) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before anything reads it.
        std::ofstream(dir.path() / "panel.cfg") << "[Window00]\nsize_mm=1000,700\nbackground_color=38,40,44\n"
                                                   "gauge00=Torvane_Autopilot, 0, 0\n"
                                                   "gauge01=Ulmira_ThrottlePanel, 0, 200\n"
                                                   "gauge02=Torvane_Utils, 400, 200\n";
    }
    // Names the folder for the modules and the panel file, and starts with PANEL_POWER at 1, so
    // that the gauges are powered from their first frame.
    host::serve::SessionOptions options() const {
        return {dir.path(), dir.path() / "panel.cfg", {{PANEL_POWER, 1}}};
    }
    ModuleDir dir;
};

// Places on the test panel (autopilot and throttle areas, panel pixels).
constexpr double kHdgButton[] = {195 + 30, 56 + 20};
constexpr double kHeadingKnobUp[] = {225 + 13, 105 + 27};
// Works out to (101, 420) on the panel, which is (101, 220) in the throttle panel's own pixels, as
// that gauge starts 200 down.
constexpr double kLeftThrottle[] = {68 + 33, kThrottleY + 20 + 200};
constexpr double kTestButton[] = {kUtilsX + 457 + 30, kUtilsY + 55 + 20};
// Inside the panel of 1000 by 700 but outside its three gauges, so a press here reaches no mouse
// area.
constexpr double kNowhere[] = {990, 690};

// Decodes PNG bytes held in memory. The caller destroys the surface returned. On bad data cairo
// hands back a surface in an error state rather than null, so its status is what to check.
cairo_surface_t* decode_png(const std::string& bytes) {
    struct Reader {
        const std::string& data;
        std::size_t at = 0;
    } reader{bytes};
    // Cairo takes a plain C function pointer, so the lambda can capture nothing and gets the
    // reader through the closure pointer.
    const auto read = [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // Since at does not pass the size, the subtraction cannot wrap, and a request for more
        // bytes than are left ends in an error instead of a read past the end.
        if (r->data.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->data.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    return cairo_image_surface_create_from_png_stream(read, &reader);
}

// Copies a picture row by row without the padding at the end of its rows, so that pictures with
// different strides can be compared and pixel (x, y) is at y * width + x. The flush makes cairo
// finish pending drawing before the memory is read.
std::vector<std::uint32_t> pixels(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                                 std::size_t(y) * cairo_image_surface_get_stride(s));
        out.insert(out.end(), row, row + w);
    }
    return out;
}

// A stream message's JSON header.
Json header(const std::string& message) {
    const auto m = serve_client::read_message(message);
    if (!m) {
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // an empty object returned.
        ADD_FAILURE() << "a malformed message of " << message.size() << " bytes";
        return Json::object();
    }
    return m->header;
}

// Straight RGBA bytes as cairo's premultiplied ARGB32 pixels, rounded as its
// PNG reader rounds them.
std::vector<std::uint32_t> premultiplied(const std::string& rgba) {
    // Rounds a * c / 255 without dividing. For a = 128 and c = 255: 32640 + 128 = 32768, plus
    // 32768 >> 8 = 128 gives 32896, and >> 8 gives 128. An opaque pixel keeps its colour: 255 and
    // 200 give 200.
    const auto times = [](std::uint32_t a, std::uint32_t c) {
        const std::uint32_t t = a * c + 0x80;
        return (t + (t >> 8)) >> 8;
    };
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        // Each char goes through uint8_t first: where char is signed, a byte of 0xFF would
        // otherwise become 0xFFFFFFFF and spill into the other channels.
        const std::uint32_t r = std::uint8_t(rgba[i]), g = std::uint8_t(rgba[i + 1]), b = std::uint8_t(rgba[i + 2]),
                            a = std::uint8_t(rgba[i + 3]);
        out.push_back(a << 24 | times(a, r) << 16 | times(a, g) << 8 | times(a, b));
    }
    return out;
}

// The page's picture: tiles pasted as they come.
class Canvas {
public:
    // A new image surface starts fully transparent, so a part of the panel that no tile has
    // covered differs from the renderer's picture and shows up in the comparison.
    Canvas(int w, int h) : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Canvas() { cairo_surface_destroy(surface_); }
    // Puts a message's tiles on the picture in the order they come. Entry i of the header's tiles
    // gives the place and size of pixel block i, so the two lists are walked together.
    void paste(const std::string& message) {
        const auto m = serve_client::read_message(message);
        ASSERT_TRUE(m) << "a malformed message of " << message.size() << " bytes";
        cairo_surface_flush(surface_);
        const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
        for (std::size_t i = 0; i < m->pixels.size(); ++i) {
            const Json& t = m->header["tiles"][i];
            const int x0 = t["x"], y0 = t["y"], tw = t["width"], th = t["height"];
            // Checked before the copy, because a tile reaching past the picture would make the
            // memcpy below write outside the surface's memory.
            ASSERT_TRUE(x0 >= 0 && y0 >= 0 && tw > 0 && th > 0 && x0 + tw <= w && y0 + th <= h) << t.dump();
            const std::vector<std::uint32_t> pixels = premultiplied(m->pixels[i]);
            for (int y = 0; y < th; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_) +
                                                             std::size_t(y0 + y) * cairo_image_surface_get_stride(surface_));
                // Tile rows are packed, tw pixels after one another, while the picture's rows are
                // a stride apart, so the copy goes one row at a time.
                std::memcpy(row + x0, pixels.data() + std::size_t(y) * tw, std::size_t(tw) * 4);
            }
        }
        // The pixels were changed behind cairo's back, and it has to be told before it uses the
        // surface again.
        cairo_surface_mark_dirty(surface_);
    }
    // The canvas still owns the surface it hands out; callers read it and do not destroy it.
    cairo_surface_t* get() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

TEST(ServeNames, ShowTheProjectsNamesBesideTheNumbers) {
    using host::event_name;
    using host::token_name;
    using host::token_number;
    EXPECT_EQ(token_name(TICK18), "TICK18");
    EXPECT_EQ(token_name(PANEL_POWER), "PANEL_POWER");
    EXPECT_EQ(token_name(HEADING_DEGREES), "HEADING_DEGREES");
    EXPECT_EQ(token_name(2), std::nullopt);
    EXPECT_EQ(token_number("PANEL_POWER"), PANEL_POWER);
    // Names are matched with their case, so the lower-case spelling is unknown.
    EXPECT_EQ(token_number("panel_power"), std::nullopt);
    EXPECT_EQ(event_name(KEY_GEAR_TOGGLE), "KEY_GEAR_TOGGLE");
    EXPECT_EQ(event_name(KEY_HEADING_BUG_INC), "KEY_HEADING_BUG_INC");
    EXPECT_EQ(event_name(0x10000), std::nullopt);
    // Every line of the headers made it into the tables, in order.
    EXPECT_GT(host::token_table().size(), 100u);
    // The lower limits catch a table that came out nearly empty, which the order check below would
    // pass. Strictly rising numbers also mean that no number occurs twice.
    EXPECT_GT(host::event_table().size(), 40u);
    for (const auto table : {host::token_table(), host::event_table()}) {
        for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].number, table[i].number) << table[i].name;
    }
}

// The page's own files, and the chart package's built files beside them.
TEST(ServeAssets, ThePageIsBuiltInByteForByte) {
    std::size_t files = 0;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(WEB_DIR)) paths.push_back(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(VENDOR_DIR)) {
        const std::string name = entry.path().filename().string();
        // Of the chart package's folder only the minified scripts and style sheets are expected
        // among the assets; its other files are passed over.
        if (name.ends_with(".min.js") || name.ends_with(".min.css")) paths.push_back(entry.path());
    }
    for (const auto& path : paths) {
        const std::string name = path.filename().string();
        // Hidden files and editors' backup copies may lie in the folder and are not part of the
        // page.
        if (name.starts_with(".") || name.ends_with("~")) continue;
        ++files;
        std::ifstream in(path, std::ios::binary);
        const std::string disk{std::istreambuf_iterator<char>(in), {}};
        const auto assets = host::serve::web_assets();
        // Files from both folders are looked up directly under the root by their bare name, so
        // they share one set of names.
        const auto found = std::find_if(assets.begin(), assets.end(), [&](const auto& a) { return a.path == "/" + name; });
        ASSERT_NE(found, assets.end()) << name;
        EXPECT_EQ(found->body, disk) << name;
    }
    // The loop shows that each file on disk has an asset; equal counts show the other direction,
    // that no asset is left without a file. The line after it keeps two empty sets from passing.
    EXPECT_EQ(host::serve::web_assets().size(), files);
    EXPECT_GE(files, 5u);
}

TEST(ServeBase64, EncodesTheStandardVectors) {
    // The lengths cover the three kinds of ending: one byte left over gives two equals signs, two
    // give one, none gives none. The strings with zero bytes are built with a length, as they
    // would otherwise end at the first zero.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"}, {std::string("\x00", 1), "AA=="},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(host::serve::base64(in), out) << in;
}

// A 400x100 picture, changed pixel by pixel, and the rectangles its painter
// says it drew again: only there is anything looked for.
TEST(ServeChangeFinder, ReportsTheChangedPartOfEachDrawnRectangle) {
    using host::serve::Bounds;
    // A drawn rectangle is reduced to the box around the pixels changed in it. Changes at (4, 4)
    // and (399, 99) within one give a tile at (4, 4) of 396 by 96, as 399 - 4 + 1 = 396.
    // Rectangles reaching off the picture are clipped first: one from -30 with a side of 31 covers
    // pixel 0 alone.
    const struct {
        const char* what;
        std::vector<Bounds> drawn;
        std::vector<std::pair<int, int>> changed;  // pixels changed
        std::vector<Bounds> expected;
    } cases[] = {
        {"nothing drawn", {}, {}, {}},
        {"drawn the same again", {{0, 0, 400, 100}}, {}, {}},
        {"inside one", {{0, 0, 5, 5}}, {{2, 2}}, {{2, 2, 1, 1}}},
        {"its corners", {{0, 0, 5, 5}}, {{0, 4}, {4, 0}}, {{0, 0, 5, 5}}},
        {"far apart in two", {{0, 0, 5, 5}, {300, 0, 100, 100}}, {{4, 4}, {1, 3}, {399, 99}},
         {{1, 3, 4, 2}, {399, 99, 1, 1}}},
        {"far apart in one: one tile", {{0, 0, 400, 100}}, {{4, 4}, {399, 99}}, {{4, 4, 396, 96}}},
        {"side by side in two: one tile", {{0, 0, 5, 10}, {5, 0, 5, 10}}, {{4, 6}, {5, 6}}, {{4, 6, 2, 1}}},
        {"changes outside what was drawn are not looked for", {{0, 0, 5, 5}}, {{7, 8}, {2, 1}}, {{2, 1, 1, 1}}},
        {"drawn partly off the picture", {{395, 95, 100, 100}, {-30, -30, 31, 31}}, {{399, 99}, {0, 0}},
         {{399, 99, 1, 1}, {0, 0, 1, 1}}},
    };
    for (const auto& c : cases) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 100);
        host::serve::ChangeFinder finder;
        // A new finder has nothing to compare with, so it gives the whole 400 by 100 picture
        // whatever rectangles are passed.
        const auto first = finder.changed(s, c.drawn);
        ASSERT_EQ(first.size(), 1u) << "the first picture is all new";
        EXPECT_EQ(std::tie(first[0].x, first[0].y, first[0].width, first[0].height), std::tuple(0, 0, 400, 100));
        for (const auto& [x, y] : c.changed) {
            // The stride is in bytes, so the row is found in byte steps and the cast to pixels
            // comes after that.
            auto* p = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
            p[x] = 0xFF123456;
        }
        cairo_surface_mark_dirty(s);
        const auto got = finder.changed(s, c.drawn);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::tie(got[i].x, got[i].y, got[i].width, got[i].height),
                      std::tie(c.expected[i].x, c.expected[i].y, c.expected[i].width, c.expected[i].height))
                << c.what;
        }
        // A call also takes over what it reported, so a second look at an unchanged picture finds
        // nothing. Without that, the same tiles would come again on each call.
        EXPECT_TRUE(finder.changed(s, c.drawn).empty()) << c.what << ": the same picture again";
        // Changed back: what it was compared with was kept up to date.
        for (const auto& [x, y] : c.changed) {
            auto* p = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
            p[x] = 0;
        }
        cairo_surface_mark_dirty(s);
        EXPECT_EQ(finder.changed(s, c.drawn).size(), c.expected.size()) << c.what << ": changed back";
        cairo_surface_destroy(s);
    }
    // A new size, or forget(): all new.
    host::serve::ChangeFinder finder;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
    cairo_surface_t* large = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 3);
    finder.changed(small, {});
    // The drawn list is empty, yet the whole picture is reported: after a change of size the old
    // copy cannot be compared with the new picture.
    const auto resized = finder.changed(large, {});
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0].width, 6);
    // After this the finder is as it was at first: the next call gives one tile with no rectangle
    // drawn, and the one after it gives none.
    finder.forget();
    EXPECT_EQ(finder.changed(large, {}).size(), 1u);
    EXPECT_TRUE(finder.changed(large, {}).empty());
    cairo_surface_destroy(small);
    cairo_surface_destroy(large);
}

// Tiles go together when the rectangle around them costs few more pixels
// than they do; apart, they stay as they were, in order.
TEST(ServeChangeFinder, MergesTilesOnlyWhenTheRectangleAroundThemIsSmall) {
    using host::serve::Bounds;
    // The rows follow one rule: two tiles merge when the rectangle around them has at most slack
    // more pixels than the two together. Two 10 by 10 tiles a pixel apart need 21 * 10 = 210
    // against 200, so a slack of 9 keeps them apart and 10 merges them.
    const struct {
        const char* what;
        std::vector<Bounds> tiles;
        std::int64_t slack;
        std::vector<Bounds> expected;
    } cases[] = {
        {"none", {}, 0, {}},
        {"touching side by side", {{0, 0, 10, 10}, {10, 0, 5, 10}}, 0, {{0, 0, 15, 10}}},
        {"one inside the other", {{0, 0, 10, 10}, {2, 2, 3, 3}}, 0, {{0, 0, 10, 10}}},
        {"a corner apart", {{0, 0, 10, 10}, {10, 10, 10, 10}}, 0, {{0, 0, 10, 10}, {10, 10, 10, 10}}},
        {"a corner apart, within the slack", {{0, 0, 10, 10}, {10, 10, 10, 10}}, 200, {{0, 0, 20, 20}}},
        {"a gap of a pixel, one pixel short of the slack", {{0, 0, 10, 10}, {11, 0, 10, 10}}, 9,
         {{0, 0, 10, 10}, {11, 0, 10, 10}}},
        {"a gap of a pixel, at the slack", {{0, 0, 10, 10}, {11, 0, 10, 10}}, 10, {{0, 0, 21, 10}}},
        {"a chain merging step by step", {{0, 0, 4, 4}, {20, 0, 4, 4}, {4, 0, 16, 4}}, 0, {{0, 0, 24, 4}}},
        {"apart, in order", {{50, 50, 2, 2}, {0, 0, 2, 2}, {20, 0, 2, 2}}, 16,
         {{50, 50, 2, 2}, {0, 0, 2, 2}, {20, 0, 2, 2}}},
    };
    for (const auto& c : cases) {
        // In the chain row the first two tiles do not merge directly, as 96 pixels stand against
        // 32. The third joins the first (80 against 80), and the result then joins the second (96
        // against 96), so tiles passed over once have to be tried again after a merge.
        const auto got = host::serve::merge_tiles(c.tiles, c.slack);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::tie(got[i].x, got[i].y, got[i].width, got[i].height),
                      std::tie(c.expected[i].x, c.expected[i].y, c.expected[i].width, c.expected[i].height))
                << c.what;
        }
    }
}

TEST(ServeTiles, PngAndRawTilesHoldThePicturesPixels) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 7, 5);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.9, 0.4, 0.1, 1);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0.2, 0.6, 1.0, 0.5);
    cairo_rectangle(cr, 4, 0, 3, 5);
    cairo_fill(cr);
    // The clear operator leaves pixels (0, 4) and (1, 4) fully transparent, so that the tiles
    // covering them also carry an alpha of 0.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 0, 4, 2, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Expected is the rectangle clipped to the 7 by 5 picture: from (5, 3) with sides of 10, only
    // 7 - 5 = 2 columns and 5 - 3 = 2 rows remain.
    const struct {
        const char* what;
        host::serve::Bounds rect, expected;
    } cases[] = {
        {"opaque", {0, 0, 4, 3}, {0, 0, 4, 3}},
        {"translucent", {4, 1, 3, 4}, {4, 1, 3, 4}},
        {"clear and opaque", {0, 3, 3, 2}, {0, 3, 3, 2}},
        {"the whole", {0, 0, 7, 5}, {0, 0, 7, 5}},
        {"partly outside", {5, 3, 10, 10}, {5, 3, 2, 2}},
    };
    const std::vector<std::uint32_t> all = pixels(s);
    for (const auto& c : cases) {
        cairo_surface_t* tile = decode_png(host::render::png_bytes(s, c.rect));
        // The status comes first, so that a PNG that failed to decode is reported as such and not
        // as a tile of the wrong size.
        ASSERT_EQ(cairo_surface_status(tile), CAIRO_STATUS_SUCCESS) << c.what;
        ASSERT_EQ(cairo_image_surface_get_width(tile), c.expected.width) << c.what;
        ASSERT_EQ(cairo_image_surface_get_height(tile), c.expected.height) << c.what;
        const std::vector<std::uint32_t> got = pixels(tile);
        for (int y = 0; y < c.expected.height; ++y) {
            for (int x = 0; x < c.expected.width; ++x) {
                EXPECT_EQ(got[std::size_t(y * c.expected.width + x)],
                          all[std::size_t((c.expected.y + y) * 7 + c.expected.x + x)])
                    << c.what << " at " << x << "," << y;
            }
        }
        cairo_surface_destroy(tile);

        // The stream's raw tile of the same rectangle: the same pixels.
        std::string rgba = "kept";
        // This call gets the rectangle already clipped, whereas png_bytes above was given the one
        // that may reach outside.
        host::serve::append_rgba(s, c.expected, rgba);
        ASSERT_EQ(rgba.size(), 4 + std::size_t(c.expected.width) * std::size_t(c.expected.height) * 4) << c.what;
        EXPECT_EQ(rgba.substr(0, 4), "kept") << "appended, not replaced";
        // The raw tile holds straight colours and the picture premultiplied ones, so the tile is
        // converted before the two are compared.
        const std::vector<std::uint32_t> raw = premultiplied(rgba.substr(4));
        for (int y = 0; y < c.expected.height; ++y) {
            for (int x = 0; x < c.expected.width; ++x) {
                EXPECT_EQ(raw[std::size_t(y * c.expected.width + x)], all[std::size_t((c.expected.y + y) * 7 + c.expected.x + x)])
                    << c.what << " (raw) at " << x << "," << y;
            }
        }
    }
    // The picture's last column is 6, so a rectangle starting at 7 has no pixel in it. Like one of
    // width 0, it is an error and does not give an empty PNG.
    EXPECT_THROW(host::render::png_bytes(s, {7, 0, 3, 3}), host::HostError);
    EXPECT_THROW(host::render::png_bytes(s, {0, 0, 0, 5}), host::HostError);
    cairo_surface_destroy(s);
}

// The page pastes the first event's picture and every later event's tiles:
// it must end up with exactly the picture the host's renderer draws.
TEST(ServeSession, StreamEventsKeepThePagesPictureEqualToTheRenderers) {
    TestPanel panel;
    host::serve::Session session(panel.options());
    session.frame();
    const Json info = session.panel_info();
    EXPECT_EQ(info["panel"], (panel.dir.path().filename() / "panel.cfg").generic_string()) << "named by its folder";
    ASSERT_EQ(info["gauges"].size(), 3u);
    EXPECT_EQ(info["gauges"][1]["name"], "Ulmira_ThrottlePanel");
    EXPECT_EQ(info["gauges"][1]["y"], kThrottleY);
    EXPECT_TRUE(std::ranges::any_of(info["tokens"], [](const Json& t) {
        return t == Json{{"number", PANEL_POWER}, {"name", "PANEL_POWER"}, {"value", 1.0}};
    })) << info["tokens"].dump().substr(0, 200);

    // The pending changes are taken before the whole picture is fetched. Left in place, they would
    // come back from the later changes() call that must find nothing.
    ASSERT_TRUE(session.changes());
    Canvas canvas(info["width"], info["height"]);
    canvas.paste(session.everything());
    // The panel drawn afresh by the renderer, apart from the session's own
    // painter, and the session's snapshot.
    const host::Panel cfg = host::read_panel(panel.dir.path() / "panel.cfg");
    host::render::Renderer renderer;
    // Compares three pictures: one drawn afresh from the session's host, the session's own
    // snapshot, and what the page has pasted together. The fresh one uses the session's night
    // setting, since a panel drawn by day would differ once the page is dimmed.
    const auto matches_renderer = [&] {
        std::ostringstream notices;
        host::render::Options lighting;
        lighting.night = session.night();
        cairo_surface_t* afresh = host::render::draw_panel(renderer, session.host(), cfg, lighting, notices);
        cairo_surface_t* snapshot = decode_png(session.snapshot_png());
        const bool same = pixels(afresh) == pixels(canvas.get()) && pixels(snapshot) == pixels(canvas.get());
        cairo_surface_destroy(snapshot);
        cairo_surface_destroy(afresh);
        return same;
    };
    EXPECT_TRUE(matches_renderer());
    EXPECT_EQ(session.changes(), std::nullopt) << "nothing changed: nothing to send";

    // A click on HDG: the key event, the mode token, and tiles of the autopilot only.
    session.mouse(kHdgButton[0], kHdgButton[1], MouseAction::Press);
    // No frame runs between press and release: the key must come from the press itself, and the
    // frame after them lets the gauge show the new mode.
    session.mouse(kHdgButton[0], kHdgButton[1], MouseAction::Release);
    session.frame();
    const auto clicked = session.changes();
    ASSERT_TRUE(clicked);
    const Json event = header(*clicked);
    ASSERT_EQ(event["keys"].size(), 1u);
    EXPECT_EQ(event["keys"][0]["id"], KEY_AP_HEADING_HOLD);
    EXPECT_EQ(event["keys"][0]["name"], "KEY_AP_HEADING_HOLD");
    EXPECT_TRUE(std::ranges::any_of(event["tokens"], [](const Json& t) {
        return t == Json{{"number", AUTOPILOT_HEADING_HOLD}, {"value", 1.0}};
    })) << event["tokens"].dump();
    ASSERT_FALSE(event["tiles"].empty());
    // The autopilot is the only one of the three gauges that starts above kThrottleY, so a tile
    // from there down would mean that a gauge the click did not touch was sent again.
    for (const Json& t : event["tiles"]) EXPECT_LT(t["y"].get<int>(), kThrottleY) << t.dump().substr(0, 80);
    canvas.paste(*clicked);
    EXPECT_TRUE(matches_renderer());

    // Night: every pixel dims; a token edit moves a throttle lever.
    const Json edits[] = {Json{{"night", true}}, Json{{"token", "ENGINE1_THROTTLE_LEVER"}, {"value", 12000}},
                          Json{{"night", false}}};
    for (const Json& edit : edits) {
        if (edit.contains("night")) {
            session.set_night(edit["night"]);
        } else {
            session.set_token(edit["token"], edit["value"]);
        }
        session.frame();
        const auto next = session.changes();
        ASSERT_TRUE(next) << edit.dump();
        canvas.paste(*next);
        EXPECT_TRUE(matches_renderer()) << edit.dump();
    }
}

// What the painter drew again but came out as the page already shows it (a
// lever moved and back between two events) sends nothing; a lever moved
// sends tiles of the throttle panel alone.
TEST(ServeSession, SendsOnlyPixelsThatDifferFromWhatThePageShows) {
    TestPanel panel;
    host::serve::Session session(panel.options());
    session.set_token("ENGINE1_THROTTLE_LEVER", 0);
    session.frame();
    // The result is dropped on purpose: calling changes() counts as having sent the picture, and
    // it is what the later calls compare with.
    session.changes();

    session.set_token("ENGINE1_THROTTLE_LEVER", 12000);
    session.frame();
    session.snapshot_png();  // drawn with the lever moved, not sent
    session.set_token("ENGINE1_THROTTLE_LEVER", 0);
    session.frame();
    // (The tick counter the gauges read still moves: its token is sent.)
    const auto back = session.changes();
    // An event still comes because a token changed; what matters is that its list of tiles is
    // empty.
    ASSERT_TRUE(back);
    EXPECT_EQ(header(*back)["tiles"], Json::array()) << "the lever is back where the page shows it";

    session.set_token("ENGINE1_THROTTLE_LEVER", 12000);
    session.frame();
    const auto moved = session.changes();
    ASSERT_TRUE(moved);
    const Json event = header(*moved);
    ASSERT_FALSE(event["tiles"].empty());
    // The throttle panel lies below kThrottleY and left of kUtilsX. The first limit alone would
    // let tiles of the utility switches pass, since they start at the same height.
    for (const Json& t : event["tiles"]) {
        EXPECT_GE(t["y"].get<int>(), kThrottleY) << t.dump().substr(0, 80);
        EXPECT_LE(t["x"].get<int>() + t["width"].get<int>(), kUtilsX) << t.dump().substr(0, 80);
    }

    // Drawn for a snapshot first, then sent all the same.
    session.set_token("ENGINE1_THROTTLE_LEVER", 6000);
    session.frame();
    // The snapshot makes the painter draw the new lever before changes() is called, so changes()
    // cannot rely on the painter having something left to draw and must remember what has not been
    // sent.
    session.snapshot_png();
    const auto drawn_before = session.changes();
    ASSERT_TRUE(drawn_before);
    EXPECT_FALSE(header(*drawn_before)["tiles"].empty());
}

// One act of a user, kept as data so that a test can list acts in a table and play them later. The
// coordinates serve Press and Move; value is a number of frames, a token with its value, or the
// night flag, depending on the kind.
struct Action {
    enum Kind { Press, Move, Release, Frames, Token, Night } kind;
    double x = 0, y = 0;
    Json value = nullptr;
};

// Taking a reference to an array of two makes the compiler refuse anything else, where a plain
// pointer would accept an array of any length.
Action press(const double (&p)[2]) { return {Action::Press, p[0], p[1]}; }
Action move(double x, double y) { return {Action::Move, x, y}; }
Action release() { return {Action::Release}; }
Action frames(int n) { return {Action::Frames, 0, 0, n}; }
// The token can be a number or a name, and its value a number or a string such as "nan"; set_token
// gets both as they are.
Action token(Json t, Json v) { return {Action::Token, 0, 0, Json{{"token", t}, {"value", v}}}; }
Action night(bool on) { return {Action::Night, 0, 0, on}; }

// Plays one act on a session. An act made by release() carries no point, so the session is told of
// a release at (0, 0), wherever the press was; what is held has to be let go all the same.
void act(host::serve::Session& session, const Action& a) {
    switch (a.kind) {
        case Action::Press: session.mouse(a.x, a.y, MouseAction::Press); break;
        case Action::Move: session.mouse(a.x, a.y, MouseAction::Move); break;
        case Action::Release: session.mouse(a.x, a.y, MouseAction::Release); break;
        case Action::Frames:
            for (int i = 0; i < a.value.get<int>(); ++i) session.frame();
            break;
        case Action::Token: session.set_token(a.value["token"], a.value["value"]); break;
        case Action::Night: session.set_night(a.value.get<bool>()); break;
    }
}

// What the page did while recording, replayed by `panelhost run` from the
// scenario, prints exactly the trace the session printed.
TEST(ServeSession, RecordingsReplayToTheSameTrace) {
    TestPanel panel;
    // The rows hold values that are easily lost on the way through a scenario's JSON: drag points
    // with fractions or far outside the panel, "nan", "-inf" and -0.0. The in_trace text shows
    // that the acts had an effect, as two traces lacking it would also be equal.
    const struct {
        const char* what;
        std::vector<Action> before;  // done before recording starts: it must not matter
        std::vector<Action> recorded;
        const char* in_trace;  // a line the trace must hold
    } cases[] = {
        {"a click", {}, {frames(2), press(kHdgButton), release(), frames(3)}, R"({"key":65798,"value":0)"},
        {"a knob held over frames",
         {press(kHdgButton), release(), frames(5), token("AUTOPILOT_SELECTED_HEADING", 40)},
         {frames(1), press(kHeadingKnobUp), frames(6), move(5, 5), frames(2), release(), frames(2)},
         R"({"key":65879,"value":0)"},
        {"a lever dragged over frames, out of its area and back",
         {},
         {frames(1), press(kLeftThrottle), frames(2), move(kLeftThrottle[0], kThrottleY + 60), frames(1),
          move(-4000, -70000), move(kLeftThrottle[0] + 1e-3, kThrottleY + 270.75), frames(2), release(), frames(1)},
         R"("gauge":"Ulmira_ThrottlePanel"})"},
        {"token edits, night, presses on nothing, named variables",
         {token("AIRSPEED", 300)},
         {token("AIRSPEED", "nan"), frames(1), night(true), press(kNowhere), release(), press(kTestButton), release(),
          frames(2), token(ALTITUDE, -0.0), token("ALTITUDE", "-inf"), frames(1), night(false)},
         R"({"named":"register","name":"testbutton")"},
        {"a drag still held when the recording stops", {}, {frames(1), press(kLeftThrottle), move(50, 300), frames(1)},
         R"("frame":)"},
    };
    for (const auto& c : cases) {
        std::string scenario, trace;
        {
            host::serve::Session session(panel.options());
            for (const Action& a : c.before) act(session, a);
            // Turning the recording on restarts the panel, so the heading or airspeed set
            // beforehand must not leak into the trace; the replay knows nothing of it and would
            // differ.
            session.record(true);
            EXPECT_EQ(session.frame_number(), 0) << c.what << ": the panel starts again";
            for (const Action& a : c.recorded) act(session, a);
            session.record(false);
            // These come after the recording has stopped. If they reached the trace or the
            // scenario, the key event or the two frames would show up as a difference below.
            for (const Action& a : {frames(2), press(kHdgButton)}) act(session, a);  // after: not recorded
            scenario = session.scenario();
            trace = session.trace();
        }
        // Replayed once the session's modules are unloaded, as by another
        // process: module state is per loaded module.
        EXPECT_THAT(trace, HasSubstr(c.in_trace)) << c.what;
        const host::Scenario parsed = host::parse_scenario(Json::parse(scenario), panel.dir.path());
        host::Host replay(panel.dir.path());
        std::ostringstream out;
        host::run_scenario(parsed, replay, out);
        // Both traces can be long, so they are compared inside EXPECT_TRUE and a failure prints
        // the scenario to run again instead.
        EXPECT_TRUE(out.str() == trace) << c.what << "\n" << scenario;
    }
}

// A press does what the area on top says: a click once, a repeat once and
// then once a frame until release, a drag on every move until release (also
// outside the area, and over the other lever's area); nothing once released.
TEST(ServeSession, PressesActAsTheirAreaSays) {
    TestPanel panel;
    // The counts follow from the acts. The repeat sends one key at the press and one in each of 4
    // + 1 frames, which makes 6, and its move adds none. The drag sends one at the press and one
    // for each of three moves, which makes 4, and its frames add none.
    const struct {
        const char* what;
        const double* at;
        const char* kind;  // null: no area
        std::vector<Action> held;
        ID key;
        std::size_t sent;  // key events while held, press included
    } cases[] = {
        {"click", kHdgButton, "click", {frames(3)}, KEY_AP_HEADING_HOLD, 1},
        {"repeat", kHeadingKnobUp, "repeat", {frames(4), move(900, 600), frames(1)}, KEY_HEADING_BUG_INC, 6},
        {"drag", kLeftThrottle, "drag",
         {move(kLeftThrottle[0], kThrottleY + 40), frames(2), move(200 + 20, kThrottleY + 100), move(-50, 9000)},
         KEY_LEFT_THROTTLE, 4},
        {"nothing", kNowhere, nullptr, {frames(2), move(5, 5)}, 0, 0},
    };
    for (const auto& c : cases) {
        host::serve::Session session(panel.options());
        session.frame();
        // Takes what the first frame left to send, so that the keys gathered below stem from the
        // press.
        session.changes();
        std::vector<Json> keys;
        // Events give up their keys when they are read, so this is called after each act and adds
        // them to one list.
        const auto collect = [&] {
            if (const auto event = session.changes()) {
                const Json parsed = header(*event);
                for (const Json& k : parsed["keys"]) keys.push_back(k);
            }
        };
        const Json pressed = session.mouse(c.at[0], c.at[1], MouseAction::Press);
        EXPECT_EQ(pressed["kind"], c.kind ? Json(c.kind) : Json()) << c.what;
        for (const Action& a : c.held) {
            act(session, a);
            collect();
        }
        collect();
        EXPECT_EQ(keys.size(), c.sent) << c.what;
        // In the drag row one move passes over the other lever; its keys must still be the left
        // throttle's, as a drag stays with the area where it began.
        for (const Json& k : keys) EXPECT_EQ(k["id"], c.key) << c.what;
        // A release answers what it let go of; a click holds nothing.
        const bool holds = c.kind != nullptr && std::string(c.kind) != "click";
        EXPECT_EQ(session.mouse(c.at[0], c.at[1], MouseAction::Release)["kind"], holds ? Json(c.kind) : Json());
        keys.clear();
        // The same point is moved over and frames are run after the release. A repeat or drag that
        // was still held would send keys here.
        for (const Action& a : {frames(3), move(c.at[0], c.at[1] + 5), frames(1)}) {
            act(session, a);
            collect();
        }
        EXPECT_TRUE(keys.empty()) << c.what << ": after release " << keys.size();
    }
}

TEST(ServeSession, RefusesPointsAndTokensItCannotTake) {
    TestPanel panel;
    host::serve::Session session(panel.options());
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Each row has one bad coordinate, so x and y are both shown to be checked. 1048577 is one
    // past the limit, and the last press in this test takes exactly 1048576 on both sides, so the
    // limit itself is allowed.
    const double points[][2] = {{nan, 1}, {1, inf}, {1e300, 1}, {-2147483648.0, 5}, {5, 1048577}};
    for (const auto& p : points) {
        for (const MouseAction a : {MouseAction::Press, MouseAction::Move, MouseAction::Release}) {
            try {
                session.mouse(p[0], p[1], a);
                // Reached only when the call returned without throwing, which would mean that the
                // point was accepted.
                ADD_FAILURE() << p[0] << "," << p[1] << " was taken";
            } catch (const host::serve::RequestError& e) {
                EXPECT_EQ(e.status(), 400);
                EXPECT_THAT(e.what(), HasSubstr("must be a number within 1048576 pixels"));
            }
        }
        EXPECT_THROW(session.hover(p[0], p[1]), host::serve::RequestError);
    }
    // 4294967296 is 2 to the power of 32, one more than the largest token number. A name that is
    // not known and a number out of range get different messages, and of the words for infinity
    // the long spelling is refused.
    const struct {
        Json token, value;
        const char* message;
    } tokens[] = {
        {"NO_SUCH_TOKEN", 1, "unknown token \"NO_SUCH_TOKEN\""},
        {0, 1, "from 1 to 4294967295"},
        {-5, 1, "from 1 to 4294967295"},
        {4294967296LL, 1, "from 1 to 4294967295"},
        {1.5, 1, "must be a token number or name"},
        {Json::array(), 1, "must be a token number or name"},
        {"AIRSPEED", "fast", "must be a number or \"nan\""},
        {"AIRSPEED", Json::object(), "must be a number"},
        {"AIRSPEED", "infinity", "must be a number"},
    };
    for (const auto& t : tokens) {
        try {
            session.set_token(t.token, t.value);
            ADD_FAILURE() << t.token << " = " << t.value << " was taken";
        } catch (const host::serve::RequestError& e) {
            EXPECT_EQ(e.status(), 400);
            EXPECT_THAT(e.what(), HasSubstr(t.message)) << t.token;
        }
    }
    // A point beyond the panel hits nothing and stays harmless.
    EXPECT_EQ(session.mouse(-1048576, 1048576, MouseAction::Press)["gauge"], nullptr);
    EXPECT_EQ(session.hover(kHdgButton[0], kHdgButton[1])["cursor"], "hand");
    EXPECT_EQ(session.hover(kHeadingKnobUp[0], kHeadingKnobUp[1])["cursor"], "uparrow");
    EXPECT_EQ(session.hover(kHdgButton[0], kHdgButton[1])["tooltip"], "Autopilot");
    EXPECT_EQ(session.hover(kNowhere[0], kNowhere[1])["gauge"], nullptr);
}

TEST(ServeHttp, BadRequestsGetA4xxAndTheServerKeepsServing) {
    TestPanel panel;
    // Port 0 asks the system for a free port and start() returns the one it got, so tests running
    // side by side do not collide.
    host::serve::Server server({panel.options(), 0});
    const int port = server.start();
    const std::string here = "http://127.0.0.1:" + std::to_string(port);
    // Each row needs a status and a fragment of the error text. The two step rows show an order:
    // 1001 frames are refused with 400 although the panel is running, so the range is checked
    // before the paused state, which refuses 5 frames with 409.
    const struct {
        const char* method;
        std::string path;
        std::string body;
        serve_client::Headers headers;
        int status;
        const char* message;
    } cases[] = {
        {"POST", "/api/mouse", "{\"x\": 1", {}, 400, "not valid JSON"},
        {"POST", "/api/mouse", "[1, 2]", {}, 400, "must be a JSON object"},
        {"POST", "/api/mouse", R"({"x": "12", "y": 1, "action": "press"})", {}, 400, "\"x\" must be a number"},
        {"POST", "/api/mouse", R"({"x": 1, "action": "press"})", {}, 400, "\"y\" is missing"},
        {"POST", "/api/mouse", R"({"x": -2147483648, "y": 5, "action": "press"})", {}, 400, "within 1048576"},
        {"POST", "/api/mouse", R"({"x": 1e300, "y": 5, "action": "move"})", {}, 400, "within 1048576"},
        {"POST", "/api/mouse", R"({"x": 1e400, "y": 5, "action": "move"})", {}, 400, "not valid JSON"},
        {"POST", "/api/mouse", R"({"x": 1, "y": 1, "action": "hover"})", {}, 400, "\"action\" must be"},
        {"POST", "/api/tokens", R"({"token": "NO_SUCH", "value": 1})", {}, 400, "unknown token"},
        {"POST", "/api/tokens", R"({"token": "ALTITUDE_", "value": 1})", {}, 400, "did you mean ALTITUDE?"},
        {"POST", "/api/tokens", R"({"token": 769, "value": "fast"})", {}, 400, "must be a number or"},
        {"POST", "/api/night", R"({"on": "yes"})", {}, 400, "\"on\" must be true or false"},
        {"POST", "/api/step", R"({"frames": 5})", {}, 409, "only while the panel is paused"},
        {"POST", "/api/step", R"({"frames": 1001})", {}, 400, "from 1 to 1000"},
        {"GET", "/api/hover?x=nan&y=1", "", {}, 400, "\"x\" must be a number"},
        {"GET", "/api/hover?x=1", "", {}, 400, "\"y\" is missing"},
        {"GET", "/api/hover?x=1%2C5&y=1", "", {}, 400, "not \"1,5\""},
        {"GET", "/api/record/trace", "", {}, 404, "nothing has been recorded"},
        {"GET", "/api/inspect?x=1", "", {}, 400, "\"y\" is missing"},
        {"GET", "/api/element?gauge=Torvane_Autopilot&instance=1&element=0.5", "", {}, 400, "whole numbers"},
        {"GET", "/api/element?gauge=Nothing&instance=1&element=1", "", {}, 404, "no element 1 of Nothing"},
        {"POST", "/api/aircraft/switch", R"({"aircraft": "9/None"})", {}, 404, "no aircraft \"9/None\""},
        {"POST", "/api/aircraft/switch", R"({"aircraft": 3})", {}, 400, "ids from GET /api/aircraft"},
        {"POST", "/api/plot/series", R"({"series": 5})", {}, 400, "\"series\" must be a list"},
        {"GET", "/nope", "", {}, 404, "no such path: /nope"},
        {"GET", "/panel.cfg", "", {}, 404, "no such path"},
        {"GET", "/etc/passwd", "", {}, 404, "no such path"},
        {"GET", "/api/mouse", "", {}, 405, "use POST here"},
        {"POST", "/api/panel", "{}", {}, 405, "use GET here"},
        {"DELETE", "/api/panel", "", {}, 405, "use GET here"},
        {"GET", "/api/stream", "", {}, 426, "the stream is a WebSocket"},
        {"POST", "/api/mouse", std::string(70000, ' '), {}, 413, "larger than 65536 bytes"},
        {"GET", "/api/panel", "", {{"X-Padding", std::string(20000, 'a')}}, 431, "larger than 16384 bytes"},
        {"GET", "/api/panel", "", {{"Host", "attacker.example:" + std::to_string(port)}}, 403, "answers only requests to"},
        {"POST", "/api/night", R"({"on": true})", {{"Origin", "http://attacker.example"}}, 403, "another origin"},
        {"POST", "/api/night", R"({"on": true})", {{"Origin", "http://127.0.0.1:1"}}, 403, "another origin"},
    };
    for (const auto& c : cases) {
        const serve_client::Reply r = serve_client::request(port, c.method, c.path, c.body, c.headers);
        ASSERT_TRUE(r) << c.method << " " << c.path << ": " << r.error;
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body.substr(0, 60);
        // Parsing without exceptions turns a body that is not JSON into a value that is no object,
        // so the next line fails and prints the body instead of the test ending in an exception.
        const Json body = Json::parse(r.body, nullptr, false);
        ASSERT_TRUE(body.is_object() && body.contains("error") && body["error"].is_string()) << r.body;
        EXPECT_THAT(body["error"].get<std::string>(), HasSubstr(c.message)) << c.path;
    }

    // Still serving, and the panel undisturbed: the same origin is welcome.
    const auto ok = serve_client::post(port, "/api/mouse", R"({"x": 225, "y": 76, "action": "press"})",
                                       {{"Origin", here}});
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(Json::parse(ok.body)["gauge"], "Torvane_Autopilot");
    const auto info = serve_client::get(port, "/api/panel");
    ASSERT_TRUE(info) << info.error;
    // Two rows above tried to turn night on from other origins, so a value of true here would mean
    // that a refused request still took effect.
    EXPECT_EQ(Json::parse(info.body)["night"], false);
    serve_client::Stream stream(port, here);
    ASSERT_TRUE(stream.open()) << stream.status() << " " << stream.body();
    const auto first = stream.next();
    ASSERT_TRUE(first);
    const Json event = header(*first);
    ASSERT_EQ(event["tiles"].size(), 1u);
    EXPECT_EQ(event["tiles"][0]["width"], 1000);
    // The stop answers with the number of gauges it killed, and the test panel has three.
    EXPECT_EQ(server.stop(), 3u);
}

// The stream: only from this server's own pages, a bounded number at once,
// and a page that goes away (closed, reloaded, crashed) gives its place back
// at once, also while nothing on the panel changes.
TEST(ServeHttp, StreamsAreBoundedAndFreedAsSoonAsTheirPageGoes) {
    TestPanel panel;
    host::serve::Server server({panel.options(), 0});
    const int port = server.start();
    // With the panel paused nothing is sent, so the server cannot learn that a page has gone from
    // a failed write and must notice the closed connection itself.
    ASSERT_EQ(serve_client::post(port, "/api/pause", R"({"on": true})").status, 200);  // at rest

    serve_client::Stream foreign(port, "http://attacker.example");
    EXPECT_FALSE(foreign.open());
    EXPECT_EQ(foreign.status(), 403);
    EXPECT_THAT(foreign.body(), HasSubstr("another origin"));

    // Places are given back on the server's side some time after the page goes, so the count is
    // polled for up to 200 * 10 ms, two seconds. The last count is returned so that a failure
    // shows it.
    const auto wait_for_streams = [&](int n) {
        for (int i = 0; i < 200 && server.streams() != n; ++i) std::this_thread::sleep_for(10ms);
        return server.streams();
    };
    std::vector<std::unique_ptr<serve_client::Stream>> open;
    for (int i = 0; i < host::serve::kMaxStreams; ++i) {
        open.push_back(std::make_unique<serve_client::Stream>(port));
        ASSERT_TRUE(open.back()->open()) << i;
        ASSERT_TRUE(open.back()->next()) << "the whole picture first";
    }
    // The places are all taken now, so this stream is turned away with 429 before it opens, and
    // the others stay connected.
    serve_client::Stream one_more(port);
    EXPECT_EQ(one_more.status(), 429);
    EXPECT_THAT(one_more.body(), HasSubstr("too many streams"));

    // Many reloads in a row: each page goes, a new one comes in its place.
    for (int reload = 0; reload < 12; ++reload) {
        if (reload % 2 == 0) {
            open.back()->drop();
        } else {
            open.back()->close();  // closed by the page
        }
        open.pop_back();
        // The new stream is opened only once the place is seen to be free; otherwise it could race
        // the server and be refused with 429.
        ASSERT_EQ(wait_for_streams(host::serve::kMaxStreams - 1), host::serve::kMaxStreams - 1) << reload;
        open.push_back(std::make_unique<serve_client::Stream>(port));
        ASSERT_TRUE(open.back()->open()) << "reload " << reload << ": " << open.back()->status();
        const auto picture = open.back()->next();
        ASSERT_TRUE(picture);
        // A page that comes back has nothing to build on, so its first message is again the whole
        // panel as one tile.
        EXPECT_EQ(header(*picture)["tiles"].size(), 1u);
    }

    // A step reaches every stream that is open. The paused panel's clock may
    // send the changed token alone first (it does not wait for a frame).
    ASSERT_EQ(serve_client::post(port, "/api/tokens", R"({"token": "ENGINE1_THROTTLE_LEVER", "value": 12000})").status,
              200);
    // The panel is paused, so it takes this step for the gauges to draw the lever at its new
    // position.
    ASSERT_EQ(serve_client::post(port, "/api/step", R"({"frames": 1})").status, 200);
    for (auto& s : open) {
        auto moved = s->next();
        ASSERT_TRUE(moved);
        // Only one such message is allowed for: the next one must bring the tiles.
        if (header(*moved)["tiles"].empty()) {
            EXPECT_FALSE(header(*moved)["tokens"].empty()) << "a message with neither tiles nor tokens";
            moved = s->next();
            ASSERT_TRUE(moved);
        }
        EXPECT_FALSE(header(*moved)["tiles"].empty());
    }
}

// A flood of commands in one frame is cut off with 429; the next frame
// (a step, while paused) makes room again.
TEST(ServeHttp, FloodsInOneFrameGet429) {
    TestPanel panel;
    host::serve::Server server({panel.options(), 0});
    const int port = server.start();
    const auto post = [&](const char* path, const char* body) { return serve_client::post(port, path, body); };
    // Paused, the frame number stands still, so the requests that follow all fall within one frame
    // and count against the same limit.
    ASSERT_EQ(post("/api/pause", R"({"on": true})").status, 200);
    const auto info = serve_client::get(port, "/api/panel");
    ASSERT_TRUE(info);
    const int paused_at = Json::parse(info.body)["frame"];
    // The second round shows that the step gave back the full number of places and not just some
    // of them.
    for (int round = 0; round < 2; ++round) {
        // Counts the moves accepted before the first refusal. The loop also ends once the count
        // has passed 1000, so a limit that does not work makes the test fail and not run for ever.
        int taken = 0;
        while (post("/api/mouse", R"({"x": 990, "y": 690, "action": "move"})").status == 200 && taken <= 1000) ++taken;
        EXPECT_EQ(taken, host::serve::kMaxCommandsPerFrame);
        // Sent to another path, to show that the limit covers mouse and token commands together.
        const auto refused = post("/api/tokens", R"({"token": 61, "value": 1})");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused.status, 429);
        EXPECT_THAT(refused.body, HasSubstr("events in one frame"));
        // The step itself must be let through when the frame is full: while paused nothing else
        // would move the panel on, and the refusals would not end.
        const auto step = post("/api/step", R"({"frames": 1})");
        ASSERT_TRUE(step);
        EXPECT_EQ(step.status, 200) << step.body;
        // The first round's step gives paused_at + 1 and the second's paused_at + 2, so no frame
        // ran in between.
        EXPECT_EQ(Json::parse(step.body)["frame"], paused_at + round + 1) << "frames stand still while paused";
    }
}

// A port another server holds is an error, not a port shared with it (the
// requests would go to either at random).
TEST(ServeHttp, APortInUseIsRefused) {
    TestPanel panel;
    host::serve::Server first({panel.options(), 0});
    const int port = first.start();
    // Given the port the first server really holds, not 0, so that the two meet.
    host::serve::Server second({panel.options(), port});
    try {
        second.start();
        ADD_FAILURE() << "a second server listens on port " << port;
    } catch (const host::HostError& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot listen on 127.0.0.1:" + std::to_string(port)));
    }
    // The failed start must not have disturbed the server that already has the port.
    const auto info = serve_client::get(port, "/api/panel");
    ASSERT_TRUE(info) << info.error;
    EXPECT_EQ(info.status, 200) << "the first still serves";
}

// `panelhost serve` as a process: it prints where it serves, and SIGINT or
// SIGTERM stop it cleanly, its gauges killed and its port free again.
TEST(ServeCommand, StopsCleanlyOnSigintAndSigterm) {
    TestPanel panel;
    for (const int signal : {SIGINT, SIGTERM}) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // The strings are made before the fork, so that the child has little to do between fork
        // and exec.
        const std::string gauges = panel.dir.path().string(), cfg = (panel.dir.path() / "panel.cfg").string();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child's standard output becomes the pipe. Both original ends are then closed, so
            // that the pipe's only writer in the child is its standard output and closes when the
            // process ends.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // The list of arguments has no type for its end, so the null is cast to a pointer; a
            // bare null constant might be passed as an integer.
            execl(PANELHOST_BIN, PANELHOST_BIN, "serve", "--gauges", gauges.c_str(), "--panel", cfg.c_str(), "--port",
                  "0", static_cast<char*>(nullptr));
            // Reached only if the program could not be started. _exit leaves without running the
            // exit handlers or flushing the buffers the child copied from the test process.
            _exit(127);
        }
        // With this end left open in the test, the read after the signal would wait for ever, as
        // the pipe would still have a writer.
        close(out[1]);
        std::string text;
        char buffer[256];
        // A read may return part of a line, so it goes on until a newline has come. It also ends
        // if the process exits early, and the check of the prefix then fails with what was
        // printed.
        for (ssize_t n; text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, std::size_t(n));
        }
        const std::string prefix = "Serving " + cfg + " at http://127.0.0.1:";
        ASSERT_THAT(text, ::testing::StartsWith(prefix));
        // The number is read from just behind the prefix, and stoi stops at the first character
        // that is no digit.
        const int port = std::stoi(text.substr(prefix.size()));
        {
            const auto r = serve_client::get(port, "/api/panel");
            ASSERT_TRUE(r) << r.error;
            EXPECT_EQ(r.status, 200);
        }
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // False if the signal itself ended the process, so this tells a handled signal from one
        // that merely killed it.
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Reads to the end of the pipe, which comes because the process has gone, to get the lines
        // printed while stopping.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
        close(out[0]);
        EXPECT_THAT(text, HasSubstr("\nStopped: 3 gauges killed\n"));

        // Nothing listens there any more. (A bind could still meet the
        // closed connections' TIME_WAIT, which is not a listener.)
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(std::uint16_t(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Refused means that no socket listens on the port. Another error, such as a timeout,
        // would not show that, so errno is checked as well.
        EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at), -1);
        EXPECT_EQ(errno, ECONNREFUSED) << std::strerror(errno);
        close(s);
    }
}

}  // namespace

namespace {

// The inspector tells what the host knows of the element under a point: the
// gauge, its elements there topmost first with what `describe` says of
// them and their live state, and the mouse area with its outline, placed
// as the gauge is shown (here twice its size, off the origin).
TEST(ServeInspector, NamesTheElementsAndAreaUnderAPoint) {
    TestPanel panel;
    // Twice the gauge's own 770 by 169 is 1540 by 338, moved to (30, 40). The second gauge has no
    // module in the folder, so it is shown as a placeholder.
    panel.dir.write_file("scaled.cfg", "[Window00]\nsize_mm=1700,500\n"
                                       "gauge00=Torvane_Autopilot, 30, 40, 1540, 338\n"
                                       "gauge01=Not_Built, 1600, 0, 50, 60, mode=1\n");
    // The module is loaded in a block of its own and released once described, before a session
    // loads it.
    const host::Json described = [&] {
        host::Module module(panel.dir.path(), "Torvane_Autopilot", nullptr);
        return host::describe(module);
    }();
    const struct {
        const char* file;
        int x, y;
        double scale;
    } layouts[] = {{"panel.cfg", 0, 0, 1}, {"scaled.cfg", 30, 40, 2}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.file);
        auto options = panel.options();
        options.panel = panel.dir.path() / l.file;
        host::serve::Session session(options);
        session.frame();
        // Maps the HDG button from the gauge's pixels to the panel's: in the scaled layout that is
        // 30 + 225 * 2 = 480 and 40 + 76 * 2 = 192. The answer's "at" must come back as (225, 76)
        // in both layouts.
        const double px = l.x + kHdgButton[0] * l.scale, py = l.y + kHdgButton[1] * l.scale;
        const Json seen = session.inspect(px, py);
        EXPECT_EQ(seen["gauge"]["name"], "Torvane_Autopilot");
        EXPECT_EQ(seen["gauge"]["instance"], 1);
        EXPECT_EQ(seen["gauge"]["at"], Json::array({int(kHdgButton[0]), int(kHdgButton[1])})) << "in its own pixels";
        const Json& elements = seen["elements"];
        ASSERT_GE(elements.size(), 2u) << seen;
        // Starts above any element number, so the first comparison passes, and each later element
        // must have a smaller number than the one before.
        int above = 1 << 30;
        bool reads_token = false;
        for (const Json& e : elements) {
            const int i = e["element"];
            EXPECT_LT(i, above) << "topmost first";
            above = i;
            // Elements are numbered from 1 and the described list starts at 0, hence the step
            // back.
            const Json& d = described["elements"][i - 1];
            EXPECT_EQ(e["kind"], d["kind"]) << i;
            EXPECT_EQ(e["bitmap"], d["bitmap"]) << i;
            std::vector<Json> numbers;
            for (const Json& s : e["sources"]) numbers.push_back(s["number"]);
            std::vector<Json> declared;
            for (const Json& s : d["sources"]) {
                // A declared source of 0 is left out of the inspector's answer, so it is dropped
                // here before the two lists are compared.
                if (s != 0) declared.push_back(s);
            }
            EXPECT_EQ(numbers, declared) << i;
            reads_token = reads_token || !numbers.empty();
            const Json& box = e["box"];
            EXPECT_LE(box["x"].get<int>(), px);
            EXPECT_LE(box["y"].get<int>(), py);
            // The box takes in its left and top edges and not its right and bottom ones, the usual
            // way to count pixels, so neighbouring boxes do not both claim the same point.
            EXPECT_GT(box["x"].get<int>() + box["width"].get<int>(), px);
            EXPECT_GT(box["y"].get<int>() + box["height"].get<int>(), py);
            EXPECT_FALSE(e["hidden"].get<bool>()) << "a hidden element draws nothing there";
        }
        EXPECT_TRUE(reads_token) << "the button's light reads the autopilot's state";
        EXPECT_EQ(elements.back()["element"], 1) << "the background is at the bottom";

        // The area: the one a press there reaches, outlined where it is shown.
        const Json& area = seen["area"];
        ASSERT_FALSE(area.is_null());
        EXPECT_EQ(area["kind"], "click");
        EXPECT_EQ(area["cursor"], "hand");
        EXPECT_EQ(area["tooltip"], "Autopilot");
        // The area's index leads to its entry in the description, whose box is x, y, width and
        // height in the gauge's pixels. All four are scaled, but only x and y are moved by the
        // gauge's place.
        const Json& rect = described["mouse"][area["index"].get<std::size_t>()]["box"];
        EXPECT_EQ(area["box"], (Json{{"x", l.x + int(rect[0].get<int>() * l.scale)},
                                     {"y", l.y + int(rect[1].get<int>() * l.scale)},
                                     {"width", int(rect[2].get<int>() * l.scale)},
                                     {"height", int(rect[3].get<int>() * l.scale)}}));

        // The pinned element follows the panel: a click there turns the
        // mode on, and some element there changes what it shows.
        std::vector<Json> before;
        // Taken before the click, one entry for each element under the point. The first must equal
        // what inspect() gave, so both calls describe an element alike.
        for (const Json& e : elements) before.push_back(session.inspect_element("Torvane_Autopilot", 1, e["element"]));
        EXPECT_EQ(before.front(), elements.front());
        session.mouse(px, py, MouseAction::Press);
        session.mouse(px, py, MouseAction::Release);
        session.frame();
        bool changed = false;
        for (const Json& e : before) {
            const Json now = session.inspect_element("Torvane_Autopilot", 1, e["element"]);
            // It is enough that one of the elements changes in one of these ways, since most of
            // what lies under the button, such as the background, need not react to the click.
            changed = changed || now["hidden"] != e["hidden"] || now["bright"] != e["bright"] ||
                      now["values"] != e["values"] || now["sources"] != e["sources"];
        }
        EXPECT_TRUE(changed);
    }

    // A placeholder names its line; nothing is under an empty point.
    auto options = panel.options();
    options.panel = panel.dir.path() / "scaled.cfg";
    host::serve::Session session(options);
    const Json placeholder = session.inspect(1610, 10);
    EXPECT_EQ(placeholder["gauge"]["name"], "Not_Built");
    EXPECT_EQ(placeholder["gauge"]["built"], false);
    EXPECT_EQ(placeholder["gauge"]["line"], 4);
    EXPECT_EQ(placeholder["gauge"]["parameter"], "mode=1");
    EXPECT_TRUE(placeholder["elements"].empty());
    // Left of the autopilot, which starts at 30, and below its end at 40 + 338 = 378, yet still
    // inside the panel's 500 rows.
    const Json empty = session.inspect(5, 490);
    EXPECT_EQ(empty["gauge"], nullptr);
    EXPECT_EQ(empty["area"], nullptr);
    // What cannot be inspected is refused.
    EXPECT_THROW(session.inspect(std::numeric_limits<double>::quiet_NaN(), 1), host::serve::RequestError);
    // Numbers start at 1, so 0 is refused like one far past the end. The other two name an
    // instance the panel does not have and a gauge without a module. All four count as not found,
    // hence 404.
    for (const auto& [gauge, instance, element] : {std::tuple{"Torvane_Autopilot", 1, 0},
                                                   std::tuple{"Torvane_Autopilot", 1, 100000},
                                                   std::tuple{"Torvane_Autopilot", 2, 1}, std::tuple{"Not_Built", 1, 1}}) {
        try {
            session.inspect_element(gauge, instance, element);
            ADD_FAILURE() << gauge << " " << instance << " " << element;
        } catch (const host::serve::RequestError& e) {
            EXPECT_EQ(e.status(), 404);
        }
    }
}

// Aircraft folders as makers lay them out, a state file, and what happens
// when the aircraft chosen cannot be flown: the panel flown stays.
TEST(ServeAircraft, SwitchesPanelsWithAStateAndKeepsThePanelOnErrors) {
    TestPanel panel;
    // No modules are asked for here: this folder holds panels and states, and their gauges come
    // from the folder of the test panel.
    ModuleDir others({});
    const auto write = [&](const std::string& path, const std::string& text) {
        std::filesystem::create_directories((others.path() / path).parent_path());
        std::ofstream(others.path() / path) << text;
    };
    write("Alpha/panel.cfg", "[Window00]\nsize_mm=400,300\ngauge00=Torvane_Utils, 0, 0\n");
    write("Bravo/Panel/PANEL.CFG", "[Window00]\nsize_mm=800,200\ngauge00=Torvane_Autopilot, 0, 0\n");
    write("Broken/panel.cfg", "[Window00]\ngauge00=Torvane_Utils, 0\n");
    write("Bitmapless/panel.cfg", "[Window00]\nfile=missing.bmp\ngauge00=Torvane_Utils, 0, 0\n");
    write("Empty/readme.txt", "no panel here\n");
    write("states/cruise.json", "{\"107\": 123, \"" + std::to_string(PANEL_POWER) + "\": 1}\n");
    write("states/bad.json", "{\"769\": \"on\"}\n");
    auto options = panel.options();
    // The position in this list is the number at the front of an id: 0 for the test panel's own
    // folder, 1 for the other, as in "1/Bravo".
    options.panel_roots = {panel.dir.path(), others.path()};
    host::serve::Session session(options);
    session.frame();
    session.changes();

    const Json listed = session.aircraft();
    std::vector<std::string> ids, states;
    for (const Json& a : listed["aircraft"]) ids.push_back(a["id"]);
    for (const Json& s : listed["states"]) states.push_back(s["id"]);
    // Broken and Bitmapless are listed although they cannot be flown, since that shows only on a
    // switch. Empty has no panel file and is left out. Bravo is found although its file is in a
    // subfolder and in capitals.
    EXPECT_EQ(ids, (std::vector<std::string>{"0/.", "1/Alpha", "1/Bitmapless", "1/Bravo", "1/Broken"}));
    EXPECT_EQ(listed["aircraft"][0]["current"], true);
    EXPECT_EQ(states, (std::vector<std::string>{"1/bad.json", "1/cruise.json"}));

    // The switch gives the panel a new generation number, which the stream's next message carries
    // too, so a page can tell which panel the tiles belong to.
    const Json info = session.switch_panel("1/Bravo", "1/cruise.json");
    EXPECT_EQ(info["width"], 800);
    EXPECT_EQ(info["generation"], 1);
    EXPECT_EQ(info["state"], "cruise");
    ASSERT_EQ(info["gauges"].size(), 1u);
    EXPECT_EQ(info["gauges"][0]["name"], "Torvane_Autopilot");
    EXPECT_EQ(session.host().sim().get(PANEL_POWER), 1) << "the state file's tokens";
    EXPECT_EQ(session.host().sim().get(AUTOPILOT_SELECTED_HEADING), 123);
    // Entry 3 is Bravo in the sorted list, so the mark has moved there from entry 0.
    EXPECT_EQ(session.aircraft()["aircraft"][3]["current"], true);
    const auto event = session.changes();
    ASSERT_TRUE(event);
    // A message: a 32-bit little-endian length, that much JSON, the pixels.
    ASSERT_GE(event->size(), 4u);
    // Each byte goes through uint8_t so that values of 128 and more do not turn negative, and the
    // top one is widened to 32 bits before the shift by 24, which could overflow an int.
    const std::uint32_t length = std::uint8_t((*event)[0]) | std::uint8_t((*event)[1]) << 8 |
                                 std::uint8_t((*event)[2]) << 16 | std::uint32_t(std::uint8_t((*event)[3])) << 24;
    const Json parsed = Json::parse(event->substr(4, length));
    EXPECT_EQ(parsed["generation"], 1);
    ASSERT_EQ(parsed["tiles"].size(), 1u) << "the whole new picture goes to the page";
    EXPECT_EQ(parsed["tiles"][0]["width"], 800);
    EXPECT_EQ(parsed["tiles"][0]["height"], 200);

    // An id that is not in the list gets 404, while one that is listed but whose file cannot be
    // used gets 400 with the name of the file at fault.
    const struct {
        const char* aircraft;
        const char* state;
        int status;
        const char* message;
    } refused[] = {
        {"1/Nope", "", 404, "no aircraft \"1/Nope\""},
        {"../etc", "", 404, "no aircraft"},
        {"1/Alpha", "1/none.json", 404, "no state file \"1/none.json\""},
        {"1/Alpha", "1/bad.json", 400, "bad.json"},
        {"1/Broken", "", 400, "panel.cfg:2: a gauge line is"},
        {"1/Bitmapless", "", 400, "missing.bmp"},
        {"1/Empty", "", 404, "no aircraft"},
    };
    for (const auto& r : refused) {
        try {
            session.switch_panel(r.aircraft, r.state);
            ADD_FAILURE() << r.aircraft << " was flown";
        } catch (const host::serve::RequestError& e) {
            EXPECT_EQ(e.status(), r.status) << r.aircraft;
            EXPECT_THAT(e.what(), HasSubstr(r.message)) << r.aircraft;
        }
        // The width and the generation are still those of Bravo after each refusal, so the new
        // panel must be checked in full before the old one is given up.
        const Json still = session.panel_info();
        EXPECT_EQ(still["width"], 800) << r.aircraft;
        EXPECT_EQ(still["generation"], 1) << r.aircraft;
    }
    session.frame();
    // The panel kept must also still work, and its autopilot is at (0, 0) as on the test panel, so
    // the same point hits the button.
    EXPECT_EQ(session.mouse(kHdgButton[0], kHdgButton[1], MouseAction::Press)["gauge"], "Torvane_Autopilot");

    // Without a state file, no tokens are set.
    EXPECT_EQ(session.switch_panel("1/Alpha", "")["state"], "none");
    // Neither the 1 from the state flown before nor the one in the session's options is carried
    // over to the new panel.
    EXPECT_EQ(session.host().sim().get(PANEL_POWER), 0);
}

// Plots: every series one value a frame for the last minute, the key events
// sent meanwhile marked, and a series asked for again keeps its history.
TEST(ServePlot, KeepsTheLastMinuteOfEachSeries) {
    TestPanel panel;
    host::serve::Session session(panel.options());
    session.frame();
    Json plot = session.set_plot(Json::array({{{"token", "AUTOPILOT_SELECTED_HEADING"}}}));
    // A series starts empty: the frame that ran before it was asked for is not filled in
    // afterwards.
    EXPECT_TRUE(plot["series"][0]["values"].empty());
    // These are frames 2 to 6, as one ran before the plot was set. That is why "first" must be 2
    // and the five values 0 to 40.
    for (int i = 0; i < 5; ++i) {
        session.set_token("AUTOPILOT_SELECTED_HEADING", 10 * i);
        session.frame();
    }
    plot = session.plot();
    EXPECT_EQ(plot["series"][0]["values"], Json::array({0, 10, 20, 30, 40}));
    EXPECT_EQ(plot["series"][0]["first"], 2);
    EXPECT_THAT(plot["series"][0]["label"].get<std::string>(), HasSubstr("AUTOPILOT_SELECTED_HEADING"));

    // An element's value beside it; the token keeps what it had.
    const Json seen = session.inspect(kHdgButton[0], kHdgButton[1]);
    const int element = seen["elements"][0]["element"];
    const std::string axis = seen["elements"][0]["values"].begin().key();
    // The token is now given by number where it was given by name before. It must be recognised as
    // the same series, or its five values would be lost.
    plot = session.set_plot(Json::array({{{"token", 107}},
                                         {{"gauge", "Torvane_Autopilot"}, {"instance", 1}, {"element", element},
                                          {"axis", axis}}}));
    EXPECT_EQ(plot["series"][0]["values"].size(), 5u);
    session.mouse(kHdgButton[0], kHdgButton[1], MouseAction::Press);
    session.frame();
    plot = session.plot();
    // The plotted value must be the one the inspector shows for the same element and axis after
    // the same frame.
    EXPECT_EQ(plot["series"][1]["values"].back(),
              session.inspect_element("Torvane_Autopilot", 1, element)["values"][axis]);
    ASSERT_EQ(plot["keys"].size(), 1u);
    EXPECT_EQ(plot["keys"][0]["frame"], 6) << "sent after frame 6, before frame 7";

    // A minute on, the oldest values are gone.
    for (int i = 0; i < host::serve::kPlotFrames + 10; ++i) session.frame();
    plot = session.plot();
    EXPECT_EQ(plot["series"][0]["values"].size(), std::size_t(host::serve::kPlotFrames));
    // The number of the first value plus the length less one is the current frame, so the values
    // have no gap and reach up to now. By then the first is frame 18, which is why the key marked
    // at frame 6 is gone as well.
    EXPECT_EQ(plot["series"][0]["first"].get<long>() + host::serve::kPlotFrames - 1, plot["frame"].get<long>());
    EXPECT_TRUE(plot["keys"].empty());

    // The last row asks for nine series where eight are allowed. An element that does not exist
    // gives 404, the other mistakes 400.
    const struct {
        Json series;
        int status;
        const char* message;
    } refused[] = {
        {Json::object(), 400, "must be a list"},
        {Json::array({{{"token", "NO_SUCH"}}}), 400, "unknown token"},
        {Json::array({{{"token", 0}}}), 400, "from 1 to 4294967295"},
        {Json::array({{{"gauge", "Torvane_Autopilot"}}}), 400, "names its \"gauge\""},
        {Json::array({{{"gauge", "Torvane_Autopilot"}, {"instance", 1}, {"element", 1}, {"axis", "speed"}}}), 400,
         "has no axis \"speed\""},
        {Json::array({{{"gauge", "Nothing"}, {"instance", 1}, {"element", 1}}}), 404, "no element 1 of Nothing"},
        {Json(std::vector<Json>(9, {{"token", 107}})), 400, "at most 8"},
    };
    for (const auto& r : refused) {
        try {
            session.set_plot(r.series);
            ADD_FAILURE() << r.series;
        } catch (const host::serve::RequestError& e) {
            EXPECT_EQ(e.status(), r.status) << r.series;
            EXPECT_THAT(e.what(), HasSubstr(r.message)) << r.series;
        }
    }
    // The two series set before the refused requests are still there, so a list has to be checked
    // as a whole before it replaces the old one.
    EXPECT_EQ(session.plot()["series"].size(), 2u) << "a refused set leaves the plot as it was";
}

}  // namespace
