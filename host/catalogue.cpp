#include "host/catalogue.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "host/catalog.h"
#include "host/error.h"
#include "host/host.h"
#include "host/json.h"
#include "host/names.h"
#include "host/panel_config.h"
#include "host/render/renderer.h"

namespace host::catalogue {

namespace {

constexpr long kMaxFrames = 100000;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

Entry read_entry(const std::filesystem::path& file, const std::string& gauge, const Json& j) {
    const std::string where = file.string() + ": " + gauge;
    if (!j.is_object()) throw HostError(where + ": not an object {\"state\": ..., \"tokens\": ...}");
    Entry entry;
    for (const auto& [key, value] : j.items()) {
        if (key == "state") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                throw HostError(where + ": \"state\" must be a text saying what the picture shows");
            }
            entry.state = value.get<std::string>();
        } else if (key == "tokens") {
            if (!value.is_string()) throw HostError(where + ": \"tokens\" must name a token file");
            const std::filesystem::path tokens = file.parent_path() / value.get<std::string>();
            const TokenValues read = read_token_values(tokens);
            entry.tokens.insert(entry.tokens.begin(), read.begin(), read.end());  // "set" goes after
        } else if (key == "set") {
            try {
                const TokenValues set = parse_token_values(value);
                entry.tokens.insert(entry.tokens.end(), set.begin(), set.end());
            } catch (const HostError& e) {
                throw HostError(where + ": \"set\": " + e.what());
            }
        } else if (key == "frames") {
            if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > kMaxFrames) {
                throw HostError(where + ": \"frames\" must be a whole number from 1 to " + std::to_string(kMaxFrames));
            }
            entry.frames = value.get<long>();
        } else {
            throw HostError(where + ": unknown key " + quoted(key) + " (state, tokens, set, frames)");
        }
    }
    if (entry.state.empty()) throw HostError(where + ": \"state\" is missing (what the picture shows, in words)");
    return entry;
}

// Collects what a gauge does while it runs.
class Recorder : public Observer {
public:
    std::set<std::uint32_t> tokens;
    std::set<std::string> publishes, reads;
    std::vector<std::uint32_t> events;

    void on_key(const KeyEvent& key) override {
        if (std::find(events.begin(), events.end(), key.id) == events.end()) events.push_back(key.id);
    }
    void on_named(NamedCall call, const std::string& name, const Gauge&, bool) override {
        if (call == NamedCall::Register) publishes.insert(name);
        if (call == NamedCall::Bind) reads.insert(name);
    }
    void on_frame(long, const Gauge&, const std::vector<std::uint32_t>& lookups) override {
        // Token 0 is an empty slot of a refresh table, not a token read.
        for (std::uint32_t t : lookups) {
            if (t != 0) tokens.insert(t);
        }
    }
};

// A host running the one gauge in the entry's state.
struct Running {
    Host host;
    Gauge* gauge;
    Running(const std::filesystem::path& dir, const std::string& name, const Entry& entry, Observer* observer)
        : host(dir) {
        host.set_observer(observer);
        gauge = &host.load(name);
        for (const auto& [token, value] : entry.tokens) host.sim().set(token, value);
        for (long i = 0; i < entry.frames; ++i) host.frame();
    }
};

bool inside(int x, int y, const PIXBOX& b) {
    return x >= b.x && y >= b.y && std::int64_t{x} < std::int64_t{b.x} + b.w && std::int64_t{y} < std::int64_t{b.y} + b.h;
}

// The area the host gives an event of this kind at the point: the first
// child area holding it that accepts the kind.
std::optional<std::size_t> taker(std::span<const MOUSERECT> rects, MouseKind kind, int x, int y) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MOUSERECT& r = rects[i];
        if (r.rect_type == MOUSE_RECT_CHILD && (r.mouse_flags & mouse_accept_flag(kind)) != 0 &&
            inside(x, y, r.relative_box)) {
            return i;
        }
    }
    return std::nullopt;
}

// A point of the area that the area itself takes (its middle when it can),
// or none when areas before it cover it. A large area is tried on a grid of
// at most kProbeSteps points a side, not pixel by pixel.
constexpr std::int64_t kProbeSteps = 64;

std::optional<PIXPOINT> point_of(std::span<const MOUSERECT> rects, std::size_t area, MouseKind kind) {
    const PIXBOX& b = rects[area].relative_box;
    if (b.w <= 0 || b.h <= 0) return std::nullopt;
    const auto at = [&](std::int64_t x, std::int64_t y) -> std::optional<PIXPOINT> {
        if (taker(rects, kind, static_cast<int>(x), static_cast<int>(y)) != area) return std::nullopt;
        return PIXPOINT{static_cast<SINT32>(x), static_cast<SINT32>(y)};
    };
    const std::int64_t x0 = b.x, y0 = b.y, w = b.w, h = b.h;
    if (const auto middle = at(x0 + w / 2, y0 + h / 2)) return middle;
    const std::int64_t dx = std::max<std::int64_t>(1, w / kProbeSteps), dy = std::max<std::int64_t>(1, h / kProbeSteps);
    for (std::int64_t y = y0; y < y0 + h; y += dy) {
        for (std::int64_t x = x0; x < x0 + w; x += dx) {
            if (const auto p = at(x, y)) return p;
        }
    }
    return std::nullopt;
}

struct KindName {
    MouseKind kind;
    const char* name;
};
constexpr KindName kKinds[] = {{MouseKind::Click, "click"}, {MouseKind::Repeat, "repeat"}, {MouseKind::Drag, "drag"}};

}  // namespace

std::map<std::string, Entry> read_table(const std::filesystem::path& file) {
    const Json j = read_json_file(file, "the catalogue table");
    if (!j.is_object()) throw HostError(file.string() + ": not a JSON object of gauge names");
    std::map<std::string, Entry> table;
    for (const auto& [gauge, value] : j.items()) table.emplace(gauge, read_entry(file, gauge, value));
    return table;
}

Findings examine(const std::filesystem::path& gauges_dir, const std::string& name, const Entry& entry) {
    Findings f;
    f.name = name;
    Recorder recorder;
    {
        Running run(gauges_dir, name, entry, &recorder);
        f.tokens.assign(recorder.tokens.begin(), recorder.tokens.end());
        f.publishes.assign(recorder.publishes.begin(), recorder.publishes.end());
        f.reads.assign(recorder.reads.begin(), recorder.reads.end());
        recorder.events.clear();
    }
    // Each area is tried in a host of its own, so that one click does not
    // change what the next one sends.
    std::vector<MOUSERECT> rects;
    {
        Running probe(gauges_dir, name, entry, nullptr);
        const std::span<MOUSERECT> list = probe.gauge->mouse();
        rects.assign(list.begin(), list.end());
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MOUSERECT& r = rects[i];
        if (r.rect_type != MOUSE_RECT_CHILD) continue;
        Area area;
        area.index = static_cast<int>(i);
        area.x = r.relative_box.x, area.y = r.relative_box.y;
        area.width = r.relative_box.w, area.height = r.relative_box.h;
        area.cursor = r.cursor;
        bool reachable = false;
        for (const KindName& k : kKinds) {
            if ((r.mouse_flags & mouse_accept_flag(k.kind)) == 0) continue;
            area.kinds.push_back(k.name);
            const std::optional<PIXPOINT> at = point_of(rects, i, k.kind);
            if (!at) continue;
            reachable = true;
            Recorder clicks;
            Running run(gauges_dir, name, entry, &clicks);
            // A drag goes to each edge, so that a lever moved either way shows what it sends.
            const PIXBOX& b = r.relative_box;
            const std::vector<PIXPOINT> then = {
                {at->x, b.y}, {at->x, b.y + b.h - 1}, {b.x, at->y}, {b.x + b.w - 1, at->y}};
            std::vector<std::optional<std::int32_t>> before;
            for (const std::string& n : f.publishes) before.push_back(run.host.named().value(n));
            run.host.mouse(*run.gauge, k.kind, *at, k.kind == MouseKind::Drag ? std::span(then) : std::span<PIXPOINT>());
            for (std::uint32_t e : clicks.events) {
                if (std::find(area.events.begin(), area.events.end(), e) == area.events.end()) area.events.push_back(e);
            }
            // A control that talks to other gauges through a named variable rather than a key event.
            for (std::size_t n = 0; n < f.publishes.size(); ++n) {
                const std::optional<std::int32_t> after = run.host.named().value(f.publishes[n]);
                if (after == before[n] || !after || !before[n]) continue;
                const std::string change = f.publishes[n] + ": " + std::to_string(*before[n]) + " → " + std::to_string(*after);
                if (std::find(area.named.begin(), area.named.end(), change) == area.named.end()) area.named.push_back(change);
            }
        }
        if (!reachable && !area.kinds.empty()) {
            // Name the first area in front of its middle.
            const std::int64_t mx = std::int64_t{r.relative_box.x} + r.relative_box.w / 2;
            const std::int64_t my = std::int64_t{r.relative_box.y} + r.relative_box.h / 2;
            for (const KindName& k : kKinds) {
                if (const auto t = taker(rects, k.kind, static_cast<int>(mx), static_cast<int>(my))) {
                    area.covered_by = static_cast<int>(*t);
                    break;
                }
            }
        }
        f.areas.push_back(area);
    }
    return f;
}

namespace {

// Markdown text that shows as written.
std::string md(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string_view("\\`*_[]<>|#").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// The link to a "## Name" heading, as Markdown viewers make its id.
std::string anchor(const std::string& heading) {
    std::string id;
    for (char c : heading) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string token_text(std::uint32_t token) {
    const auto name = token_name(token);
    return std::to_string(token) + " " + (name ? "`" + std::string(*name) + "`" : std::string("(no name)"));
}

std::string event_text(std::uint32_t event) {
    const auto name = event_name(event);
    return (name ? "`" + std::string(*name) + "`" : std::string("(no name)")) + " " + hex(event) + " (" +
           std::to_string(event) + ")";
}

std::string cursor_text(int cursor) {
    switch (cursor) {
        case CURSOR_NONE: return "none";
        case CURSOR_NORMAL: return "arrow";
        case CURSOR_UPARROW: return "up arrow";
        case CURSOR_DOWNARROW: return "down arrow";
        case CURSOR_HAND: return "hand";
    }
    return std::to_string(cursor);
}

std::string join(const std::vector<std::string>& parts, const std::string& between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? between : "") + parts[i];
    return out;
}

void write_png(cairo_surface_t* picture, const std::filesystem::path& file) {
    const cairo_status_t status = cairo_surface_write_to_png(picture, file.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw HostError("cannot write " + file.string() + ": " + cairo_status_to_string(status));
    }
}

struct Surface {
    cairo_surface_t* s;
    explicit Surface(cairo_surface_t* surface) : s(surface) {}
    ~Surface() { cairo_surface_destroy(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// The example panels' background colour, under every picture: the gauges'
// own pictures are transparent where nothing is drawn, and a glass display's
// readouts would not show against a page's white.
constexpr double kBackdrop[3] = {38 / 255.0, 40 / 255.0, 44 / 255.0};

cairo_surface_t* on_backdrop(cairo_surface_t* gauge) {
    const int w = cairo_image_surface_get_width(gauge), h = cairo_image_surface_get_height(gauge);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, kBackdrop[0], kBackdrop[1], kBackdrop[2]);
    cairo_paint(cr);
    cairo_set_source_surface(cr, gauge, 0, 0);
    cairo_paint(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(gauge);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        throw HostError(std::string("cannot draw a picture: ") + cairo_status_to_string(status));
    }
    return picture;
}

bool same_pixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int h = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    return cairo_image_surface_get_width(a) == cairo_image_surface_get_width(b) &&
           h == cairo_image_surface_get_height(b) && stride == cairo_image_surface_get_stride(b) &&
           std::equal(cairo_image_surface_get_data(a), cairo_image_surface_get_data(a) + std::size_t(h) * stride,
                      cairo_image_surface_get_data(b));
}

// The day picture dimmed, each area outlined and labelled with its number
// on the page, on a picture large enough for the areas too: one that lies
// outside the gauge's picture is shown where it is. `drawn` is where the
// gauge's picture lies in gauge pixels.
cairo_surface_t* draw_areas(cairo_surface_t* day, const render::Bounds& drawn, const std::vector<Area>& areas) {
    std::int64_t x0 = drawn.x, y0 = drawn.y, x1 = x0 + drawn.width, y1 = y0 + drawn.height;
    for (const Area& a : areas) {
        if (a.width <= 0 || a.height <= 0) continue;
        x0 = std::min<std::int64_t>(x0, a.x), y0 = std::min<std::int64_t>(y0, a.y);
        x1 = std::max(x1, std::int64_t{a.x} + a.width), y1 = std::max(y1, std::int64_t{a.y} + a.height);
    }
    if (x1 - x0 > kMaxPictureSide || y1 - y0 > kMaxPictureSide || (x1 - x0) * (y1 - y0) > kMaxPicturePixels) {
        throw HostError("the mouse areas reach too far to be drawn");
    }
    cairo_surface_t* picture =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, kBackdrop[0], kBackdrop[1], kBackdrop[2]);
    cairo_paint(cr);
    cairo_translate(cr, static_cast<double>(-x0), static_cast<double>(-y0));
    cairo_set_source_surface(cr, day, drawn.x, drawn.y);
    cairo_paint(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);  // dimmed, so that the outlines stand out
    cairo_paint(cr);
    cairo_translate(cr, static_cast<double>(-x0), static_cast<double>(-y0));
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 11);
    int number = 0;
    for (const Area& a : areas) {
        ++number;
        if (a.width <= 0 || a.height <= 0) continue;
        cairo_set_source_rgb(cr, 1.0, 0.8, 0.0);
        cairo_set_line_width(cr, 2);
        cairo_rectangle(cr, a.x + 1, a.y + 1, a.width - 2, a.height - 2);
        cairo_stroke(cr);
        const std::string label = std::to_string(number);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, label.c_str(), &ext);
        const double w = std::ceil(ext.x_advance) + 4, h = 13;
        cairo_rectangle(cr, a.x, a.y, w, h);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, a.x + 2, a.y + 11);
        cairo_show_text(cr, label.c_str());
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        throw HostError(std::string("cannot draw the areas: ") + cairo_status_to_string(status));
    }
    return picture;
}

void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw HostError("cannot write " + file.string());
}

// Words joined with ", " into lines no longer than `width` after `indent`.
// The first line has `first` characters before it.
std::string wrapped(const std::vector<std::string>& words, std::size_t first, std::size_t indent, std::size_t width) {
    std::string out, line;
    std::size_t before = first;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = words[i] + (i + 1 < words.size() ? "," : "");
        if (!line.empty() && before + line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
            before = indent;
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// One gauge in plain text: what the aircraft must give it.
std::string needs(const Findings& f, const Entry&, const std::map<std::string, std::vector<std::string>>& publishers,
                  const std::map<std::string, std::vector<std::string>>& readers) {
    std::ostringstream out;
    out << "\n" << f.name << ".gau  " << f.width << " x " << f.height << " pixels"
        << (f.tooltip.empty() ? "" : ", tooltip \"" + f.tooltip + "\"") << "\n";
    out << "  panel.cfg:  gauge00=" << f.name << "!" << f.name << ", 0, 0, " << f.width << ", " << f.height << "\n";
    std::vector<std::string> tokens;
    for (std::uint32_t t : f.tokens) {
        const auto name = token_name(t);
        tokens.push_back(name ? std::string(*name) + " (" + std::to_string(t) + ")" : std::to_string(t));
    }
    const std::string head = "  reads " + std::to_string(f.tokens.size()) + " simulator variables: ";
    out << head << wrapped(tokens, head.size(), 4, 110) << "\n";
    for (const std::string& n : f.reads) {
        const auto p = publishers.find(n);
        out << "  reads the named variable \"" << n << "\" from "
            << (p == publishers.end() ? std::string("a gauge not in this set") : join(p->second, ", "))
            << ": place that gauge on the same panel\n";
    }
    for (const std::string& n : f.publishes) {
        const auto r = readers.find(n);
        out << "  publishes the named variable \"" << n << "\""
            << (r == readers.end() ? std::string() : ", read by " + join(r->second, ", ")) << "\n";
    }
    int sending = 0;
    for (const Area& a : f.areas) sending += a.events.empty() && a.named.empty() ? 0 : 1;
    if (!f.areas.empty()) {
        out << "  " << f.areas.size() << (f.areas.size() == 1 ? " mouse area, " : " mouse areas, ") << sending << " of them sending key events or setting named variables (see README.md)\n";
    }
    return out.str();
}

constexpr std::string_view kPageTitle = "# Gauge catalogue\n";

// The catalogue goes into a new or empty folder, or over an earlier
// catalogue: never over a folder of other files (`-o .` in a source tree
// would replace its README.md).
void refuse_other_files(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status)) return;
    if (!std::filesystem::is_directory(status)) throw HostError(folder.string() + " is not a folder");
    if (std::filesystem::is_empty(folder, ec)) return;
    std::ifstream page(folder / "README.md", std::ios::binary);
    std::string first(kPageTitle.size(), '\0');
    if (page.read(first.data(), static_cast<std::streamsize>(first.size())) && first == kPageTitle) return;
    throw HostError(folder.string() + " holds other files than a gauge catalogue: name a new or empty folder");
}

}  // namespace

void write(const Request& request) {
    const std::map<std::string, Entry> table = read_table(request.table);
    const std::vector<GaugeInfo> gauges = list_gauges(request.gauges_dir);
    if (gauges.empty()) throw HostError("no gauge modules (*.gau) in " + request.gauges_dir.string());
    std::vector<std::string> problems;
    std::set<std::string> found;
    for (const GaugeInfo& g : gauges) {
        found.insert(g.name);
        if (!g.error.empty()) problems.push_back(g.name + " cannot be loaded: " + g.error);
        else if (table.count(g.name) == 0) problems.push_back(g.name + " has no entry in " + request.table.string());
    }
    for (const auto& [name, entry] : table) {
        if (found.count(name) == 0) problems.push_back(request.table.string() + " names " + name + ", which is not in " + request.gauges_dir.string());
    }
    if (!problems.empty()) throw HostError("no catalogue written: " + join(problems, "; "));

    refuse_other_files(request.output);
    std::error_code ec;
    std::filesystem::create_directories(request.output, ec);
    if (ec) throw HostError("cannot make the folder " + request.output.string() + ": " + ec.message());

    render::Renderer renderer;
    std::ostringstream page;
    page << kPageTitle << "\n"
            "Made by `panelhost catalogue` from the modules themselves (do not edit: run it again). Each gauge is "
            "shown by day and at night (panel lighting dimmed) in the state named below; a third picture outlines "
            "the mouse areas, numbered as in its table. Every picture lies on the example panels' background colour "
            "(`background_color=38,40,44`); what shows of it is transparent in the gauge. Sizes are in pixels, the size of the gauge's background "
            "bitmap: the last two numbers of a `panel.cfg` gauge line (a gauge drawn at another size is "
            "scaled).\n\n"
            "| Gauge | Size | Tooltip | Mouse areas |\n|---|---|---|---|\n";
    std::ostringstream text;
    text << "What each gauge needs (made by panelhost catalogue from the modules; README.md has the pictures)\n";
    std::vector<Findings> all;
    for (const GaugeInfo& g : gauges) {
        Findings f = examine(request.gauges_dir, g.name, table.at(g.name));
        f.width = g.width, f.height = g.height, f.tooltip = g.tooltip;
        page << "| [" << md(g.name) << "](#" << anchor(g.name) << ") | " << g.width << " × " << g.height << " | "
             << (g.tooltip.empty() ? "none" : md(g.tooltip)) << " | " << f.areas.size() << " |\n";
        all.push_back(std::move(f));
    }

    // Who publishes and who reads each named variable, for the pages of both.
    std::map<std::string, std::vector<std::string>> publishers, readers;
    for (const Findings& f : all) {
        for (const std::string& n : f.publishes) publishers[n].push_back(f.name);
        for (const std::string& n : f.reads) readers[n].push_back(f.name);
    }

    for (std::size_t i = 0; i < gauges.size(); ++i) {
        const GaugeInfo& g = gauges[i];
        const Findings& f = all[i];
        const Entry& entry = table.at(g.name);
        const std::string& name = g.name;

        Running run(request.gauges_dir, name, entry, nullptr);
        const render::Bounds bounds = renderer.bounds(*run.gauge);
        Surface day(on_backdrop(renderer.picture(*run.gauge, {false})));
        Surface night(on_backdrop(renderer.picture(*run.gauge, {true})));
        write_png(day.s, request.output / (name + "-day.png"));
        // A gauge whose every element is lit looks the same at night: one picture serves.
        const bool lit = same_pixels(day.s, night.s);
        if (!lit) write_png(night.s, request.output / (name + "-night.png"));

        page << "\n## " << name << "\n\n";
        page << "![" << md(name) << " by day](" << name << "-day.png) ![" << md(name) << " at night](" << name
             << (lit ? "-day.png" : "-night.png") << ")\n\n";
        if (lit) page << "By day and at night (all of it is lit, so the dimmed panel lighting leaves it as it is).\n\n";
        page << "- **Shown:** " << md(entry.state) << " (after " << entry.frames << " frames)\n";
        page << "- **Size:** " << f.width << " × " << f.height << " pixels\n";
        page << "- **Tooltip:** " << (f.tooltip.empty() ? "none" : md(f.tooltip)) << "\n";
        page << "- **panel.cfg:** `gauge00=" << name << "!" << name << ", 0, 0, " << f.width << ", " << f.height
             << "` (the module file `Gauges/" << name << ".gau`)\n";
        std::vector<std::string> tokens;
        for (std::uint32_t t : f.tokens) tokens.push_back(token_text(t));
        page << "- **Tokens read (" << f.tokens.size() << "):** " << (tokens.empty() ? "none" : join(tokens, ", "))
             << "\n";
        const auto names = [&](const std::vector<std::string>& v, const std::map<std::string, std::vector<std::string>>& by,
                               const char* how) {
            std::vector<std::string> out;
            for (const std::string& s : v) {
                const auto others = by.find(s);
                out.push_back("`" + s + "`" + (others == by.end() ? "" : " (" + std::string(how) + " " + join(others->second, ", ") + ")"));
            }
            return out.empty() ? std::string("none") : join(out, ", ");
        };
        page << "- **Named variables published:** " << names(f.publishes, readers, "read by") << "; **read:** "
             << names(f.reads, publishers, "published by") << "\n";
        text << needs(f, entry, publishers, readers);

        if (f.areas.empty()) {
            page << "- **Mouse areas:** none\n";
            continue;
        }
        Surface areas(draw_areas(day.s, bounds, f.areas));
        write_png(areas.s, request.output / (name + "-areas.png"));
        page << "\n![The mouse areas of " << md(name) << "](" << name << "-areas.png)\n\n";
        page << "| Area | Where (x, y, width, height) | Mouse | Cursor | Key events sent, named variables changed |\n|---|---|---|---|---|\n";
        int number = 0;
        for (const Area& a : f.areas) {
            std::vector<std::string> events;
            for (std::uint32_t e : a.events) events.push_back(event_text(e));
            for (const std::string& n : a.named) events.push_back("named variable `" + n + "`");
            std::string sent = events.empty() ? "none" : join(events, "<br>");
            if (a.covered_by >= 0) {
                for (std::size_t k = 0; k < f.areas.size(); ++k) {
                    if (f.areas[k].index == a.covered_by) sent = "none: area " + std::to_string(k + 1) + " covers it";
                }
            }
            const bool outside = a.x < 0 || a.y < 0 || std::int64_t{a.x} + a.width > f.width ||
                                 std::int64_t{a.y} + a.height > f.height;
            page << "| " << ++number << " | " << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                 << (outside ? " (reaches outside the gauge)" : "") << " | "
                 << (a.kinds.empty() ? "none" : join(a.kinds, ", ")) << " | " << cursor_text(a.cursor) << " | " << sent
                 << " |\n";
        }
    }

    write_text(request.output / "README.md", page.str());
    write_text(request.output / "gauges.txt", text.str());
}

}  // namespace host::catalogue
