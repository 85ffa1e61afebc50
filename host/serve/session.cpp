#include "host/serve/session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/element_kinds.h"
#include "host/serve/names.h"

namespace host::serve {

// Everything the host reports: key events and tokens for the page, and the
// trace while recording.
struct Session::Watch : Observer {
    explicit Watch(Session& s) : session(s) {}
    void on_key(const KeyEvent& key) override {
        auto& keys = session.keys_;
        if (keys.size() == kMaxKeysPerEvent) keys.erase(keys.begin());
        const auto name = event_name(key.id);
        keys.push_back({{"frame", session.host_->frames_run()},
                        {"id", key.id},
                        {"name", name ? Json(std::string(*name)) : Json()},
                        {"value", key.value}});
        if (printer != nullptr) printer->on_key(key);
    }
    void on_named(NamedCall call, const std::string& name, const Gauge& caller, bool bound) override {
        if (printer != nullptr) printer->on_named(call, name, caller, bound);
    }
    void on_frame(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) override {
        for (std::uint32_t t : lookups) {
            if (t != 0) session.tokens_.insert(t);
        }
        if (printer != nullptr) printer->on_frame(frame, gauge, lookups);
    }
    Session& session;
    TracePrinter* printer = nullptr;
};

// A recording: the scenario's steps so far and the trace printed meanwhile.
struct Session::Recording {
    Json gauges = Json::array();
    Json steps = Json::array();
    long pending_frames = 0;  // frames run since the last step, not yet a step
    std::ostringstream trace;
    TracePrinter printer{trace};
};

// The mouse button held down on a repeat or drag area.
struct Session::Held {
    MouseKind kind;
    Gauge* gauge;
    std::size_t area;
    PIXPOINT at;  // a repeat's point in the gauge
    // Where the dragged gauge lies in the picture, to place the moves.
    int x, y;
    double scale_x, scale_y;
};

namespace {

bool inside(PIXPOINT p, const PIXBOX& b) {
    const std::int64_t x = p.x, y = p.y;
    return x >= b.x && y >= b.y && x < std::int64_t{b.x} + b.w && y < std::int64_t{b.y} + b.h;
}

const char* cursor_name(SINT32 cursor) {
    switch (cursor) {
        case CURSOR_NONE: return "none";
        case CURSOR_UPARROW: return "uparrow";
        case CURSOR_DOWNARROW: return "downarrow";
        case CURSOR_HAND: return "hand";
        default: return "normal";
    }
}

const char* kind_name(MouseKind kind) {
    switch (kind) {
        case MouseKind::Click: return "click";
        case MouseKind::Repeat: return "repeat";
        case MouseKind::Drag: return "drag";
    }
    return "";
}

// The child area on top at a point that takes a press, and what a press
// there is: a drag area drags, a repeat area repeats, others click.
std::optional<std::pair<std::size_t, MouseKind>> press_area(const Gauge& gauge, PIXPOINT at) {
    const std::span<MOUSERECT> rects = gauge.mouse();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MOUSERECT& r = rects[i];
        const FLAGS32 f = r.mouse_flags;
        if (r.rect_type != MOUSE_RECT_CHILD || (f & (MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT | MOUSE_LEFTDRAG)) == 0) continue;
        if (!inside(at, r.relative_box)) continue;
        const MouseKind kind = (f & MOUSE_LEFTDRAG) != 0      ? MouseKind::Drag
                               : (f & MOUSE_DOWN_REPEAT) != 0 ? MouseKind::Repeat
                                                              : MouseKind::Click;
        return std::pair{i, kind};
    }
    return std::nullopt;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A panel coordinate as the page sends it, refused when it is not a number
// or lies too far out to mean a place on the panel.
int panel_coordinate(double v, const char* axis) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxPoint) {
        throw RequestError(400, std::string("\"") + axis + "\" must be a number within " +
                                    std::to_string(long(kMaxPoint)) + " pixels of the panel");
    }
    return int(std::floor(v));
}

// A point in a gauge's own pixels, within what a scenario's steps take.
SINT32 gauge_coordinate(double v) {
    const double lim = kMaxPoint;
    return SINT32(std::clamp(std::floor(v), -lim, lim));
}

// Where a layout puts the windows and how large the picture is.
std::vector<int> frame_of(const render::PanelLayout& layout) {
    std::vector<int> out{layout.width, layout.height};
    for (const auto& w : layout.windows) out.insert(out.end(), {w.top, w.width, w.height});
    return out;
}

bool same_frame(const render::PanelLayout& layout, const std::vector<int>& frame) {
    if (frame.size() != 2 + 3 * layout.windows.size() || frame[0] != layout.width || frame[1] != layout.height) {
        return false;
    }
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const auto& w = layout.windows[i];
        if (frame[2 + 3 * i] != w.top || frame[3 + 3 * i] != w.width || frame[4 + 3 * i] != w.height) return false;
    }
    return true;
}

}  // namespace

Session::Session(SessionOptions options) : setup_(std::move(options)), watch_(std::make_unique<Watch>(*this)) {
    panel_ = read_panel(setup_.panel);
    start();
}

Session::~Session() {
    held_.reset();
    painter_.reset();
    host_.reset();
}

void Session::start() {
    held_.reset();
    // The old host goes first (its painter before it): modules unload, so
    // that their state starts from zero again when they load.
    painter_.reset();
    host_.reset();
    watch_->printer = recording_ ? &recording_->printer : nullptr;
    host_ = std::make_unique<Host>(setup_.gauges_dir);
    host_->set_observer(watch_.get());
    std::ostringstream notices;  // the picture shows what is missing
    load_panel(*host_, panel_, notices);
    for (const auto& [token, value] : setup_.tokens) host_->sim().set(token, value);

    tokens_.clear();
    for (Gauge* g : host_->gauges()) {
        for (const auto& element : g->module().chain()) {
            ELEMENT_HEADER& e = *element.header;
            for (const Field source : element_kind(e).sources) {
                if (const std::uint32_t id = field<MODULE_VAR>(e, source).id; id != 0) tokens_.insert(id);
            }
        }
    }
    keys_.clear();
    // A new painter for the new host; what it draws is compared with what
    // the page shows like any other frame's drawing.
    painter_ = std::make_unique<render::PanelPainter>(renderer_, *host_, panel_);
    paint();

    if (recording_) {
        for (Gauge* g : host_->gauges()) recording_->gauges.push_back(g->name());
        if (!setup_.tokens.empty()) {
            Json set = Json::object();
            for (const auto& [token, value] : setup_.tokens) set[std::to_string(token)] = number(value);
            add_step({{"set", std::move(set)}});
        }
    }
}

void Session::add_step(Json step) {
    if (!recording_) return;
    if (recording_->pending_frames > 0) {
        recording_->steps.push_back({{"frames", recording_->pending_frames}});
        recording_->pending_frames = 0;
    }
    recording_->steps.push_back(std::move(step));
}

void Session::add_frames(long n) {
    if (recording_) recording_->pending_frames += n;
}

void Session::stop_recording() {
    if (!recording_) return;
    watch_->printer = nullptr;
    last_ = std::move(recording_);
}

void Session::record(bool on) {
    if (!on) {
        stop_recording();
        return;
    }
    stop_recording();
    recording_ = std::make_unique<Recording>();
    start();
}

void Session::frame() {
    if (held_ && held_->kind == MouseKind::Repeat) {
        host_->mouse(*held_->gauge, MouseKind::Repeat, held_->at);
        add_step({{"mouse",
                   {{"gauge", held_->gauge->name()},
                    {"instance", held_->gauge->instance()},
                    {"x", held_->at.x},
                    {"y", held_->at.y},
                    {"event", "repeat"}}}});
    }
    host_->frame();
    add_frames(1);
    if (recording_ && std::size_t(recording_->trace.tellp()) > kMaxRecordedTrace) stop_recording();
}

Json Session::mouse(double x, double y, MouseAction action) {
    const int px = panel_coordinate(x, "x"), py = panel_coordinate(y, "y");
    const auto answer = [](const Gauge* g, std::optional<std::size_t> area, std::optional<MouseKind> kind) {
        return Json{{"gauge", g ? Json(g->name()) : Json()},
                    {"instance", g ? Json(g->instance()) : Json()},
                    {"area", area ? Json(*area) : Json()},
                    {"kind", kind ? Json(kind_name(*kind)) : Json()}};
    };
    const auto step = [this](const Gauge& g, PIXPOINT at, const char* event) {
        Json m = {{"gauge", g.name()}, {"instance", g.instance()}};
        if (at.x != std::numeric_limits<SINT32>::min()) m["x"] = at.x, m["y"] = at.y;
        m["event"] = event;
        add_step({{"mouse", std::move(m)}});
    };
    const PIXPOINT no_point{std::numeric_limits<SINT32>::min(), 0};

    if (action == MouseAction::Move) {
        if (!held_) return answer(nullptr, std::nullopt, std::nullopt);
        if (held_->kind == MouseKind::Drag) {
            const PIXPOINT to{gauge_coordinate((px - held_->x) / held_->scale_x),
                              gauge_coordinate((py - held_->y) / held_->scale_y)};
            host_->drag_move(to);
            step(*held_->gauge, to, "drag-move");
        }
        return answer(held_->gauge, held_->area, held_->kind);
    }

    // A press or a release ends what was held.
    std::optional<Json> released;
    if (held_) {
        if (held_->kind == MouseKind::Drag) {
            host_->drag_end();
            step(*held_->gauge, no_point, "drag-end");
        }
        released = answer(held_->gauge, held_->area, held_->kind);
        held_.reset();
    }
    if (action == MouseAction::Release) return released.value_or(answer(nullptr, std::nullopt, std::nullopt));

    const auto hit = render::gauge_at(painter_->layout(), px, py);
    if (!hit) return answer(nullptr, std::nullopt, std::nullopt);
    Gauge& g = *hit->gauge;
    const auto area = press_area(g, hit->at);
    if (!area) return answer(&g, std::nullopt, std::nullopt);
    const auto [index, kind] = *area;
    const render::Placement& p = painter_->layout().placements[hit->placement];
    switch (kind) {
        case MouseKind::Click:
            host_->mouse(g, MouseKind::Click, hit->at);
            step(g, hit->at, "click");
            break;
        case MouseKind::Repeat:
            host_->mouse(g, MouseKind::Repeat, hit->at);
            step(g, hit->at, "repeat");
            held_ = std::make_unique<Held>(Held{kind, &g, index, hit->at, p.x, p.y, p.scale_x, p.scale_y});
            break;
        case MouseKind::Drag:
            host_->drag_begin(g, hit->at);
            step(g, hit->at, "drag-begin");
            held_ = std::make_unique<Held>(Held{kind, &g, index, hit->at, p.x, p.y, p.scale_x, p.scale_y});
            break;
    }
    return answer(&g, index, kind);
}

Json Session::hover(double x, double y) {
    const int px = panel_coordinate(x, "x"), py = panel_coordinate(y, "y");
    const auto hit = render::gauge_at(painter_->layout(), px, py);
    if (!hit) return {{"gauge", nullptr}, {"cursor", "normal"}, {"tooltip", nullptr}};
    const char* cursor = "normal";
    Json tooltip;
    for (const MOUSERECT& r : hit->gauge->mouse()) {
        if (r.rect_type == MOUSE_RECT_USER && tooltip.is_null() && r.tooltip_text != nullptr && *r.tooltip_text != '\0') {
            tooltip = cp1252_to_utf8(r.tooltip_text);
        }
    }
    for (const MOUSERECT& r : hit->gauge->mouse()) {
        if (r.rect_type == MOUSE_RECT_CHILD && inside(hit->at, r.relative_box)) {
            cursor = cursor_name(r.cursor);
            break;
        }
    }
    return {{"gauge", hit->gauge->name()}, {"cursor", cursor}, {"tooltip", std::move(tooltip)}};
}

Json Session::set_token(const Json& token, const Json& value) {
    std::uint32_t id = 0;
    if (token.is_number_unsigned() || token.is_number_integer()) {
        const long long n = token.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                                             token.get<std::uint64_t>(), std::uint64_t(1) << 40))
                                                       : token.get<long long>();
        if (n < 1 || n > std::numeric_limits<std::uint32_t>::max()) {
            throw RequestError(400, "\"token\" must be a token number from 1 to 4294967295");
        }
        id = std::uint32_t(n);
    } else if (token.is_string()) {
        const auto found = token_number(token.get<std::string>());
        if (!found) throw RequestError(400, "unknown token \"" + excerpt(token.get<std::string>(), 40) + "\"");
        id = *found;
    } else {
        throw RequestError(400, "\"token\" must be a token number or name");
    }
    Json one = Json::object();
    one[std::to_string(id)] = value;
    double v = 0;
    try {
        v = parse_token_values(one).front().second;
    } catch (const HostError& e) {
        throw RequestError(400, e.what());
    }
    host_->sim().set(id, v);
    add_step({{"set", {{std::to_string(id), number(v)}}}});
    return {{"number", id}, {"value", number(v)}};
}

void Session::set_night(bool on) { options_.night = on; }

std::string Session::scenario() const {
    const Recording* r = recording_ ? recording_.get() : last_.get();
    if (r == nullptr) return {};
    std::string text = "{\"gauges\": " + dump(r->gauges) + ", \"steps\": [\n";
    bool first = true;
    const auto line = [&](const Json& step) {
        text += (first ? "  " : ",\n  ") + dump(step);
        first = false;
    };
    for (const Json& step : r->steps) line(step);
    if (r->pending_frames > 0) line({{"frames", r->pending_frames}});
    text += "\n]}\n";
    return text;
}

std::string Session::trace() const {
    const Recording* r = recording_ ? recording_.get() : last_.get();
    return r == nullptr ? std::string() : r->trace.str();
}

void Session::paint() {
    std::ostream ignored(nullptr);  // the picture shows what is missing
    const std::vector<Bounds>& drawn = painter_->paint(options_, ignored);
    unsent_.insert(unsent_.end(), drawn.begin(), drawn.end());
    // The painter draws within the windows; when they move, what lay
    // between them may have changed too.
    const render::PanelLayout& now = painter_->layout();
    if (!same_frame(now, painted_frame_)) {
        unsent_.push_back({0, 0, now.width, now.height});
        painted_frame_ = frame_of(now);
    }
}

Json Session::token_list(bool only_changed) {
    Json list = Json::array();
    for (const std::uint32_t t : tokens_) {
        const double v = host_->sim().get(t);
        const auto sent = sent_tokens_.find(t);
        if (only_changed && sent != sent_tokens_.end() && same_bits(sent->second, v)) continue;
        if (only_changed) sent_tokens_[t] = v;
        Json row = {{"number", t}};
        if (!only_changed) {
            const auto name = token_name(t);
            row["name"] = name ? Json(std::string(*name)) : Json();
        }
        row["value"] = number(v);
        list.push_back(std::move(row));
    }
    return list;
}

std::optional<std::string> Session::changes() {
    const bool lighting = sent_night_ != options_.night;
    sent_night_ = options_.night;
    paint();
    std::vector<Bounds> tiles;
    if (!unsent_.empty() || !sent_any_) {
        for (const Bounds& r : finder_.changed(painter_->picture(), unsent_)) {
            if (!r.empty()) tiles.push_back(r);
        }
        unsent_.clear();
        sent_any_ = true;
    }
    Json tokens = token_list(true);
    if (tiles.empty() && keys_.empty() && tokens.empty() && !lighting) return std::nullopt;
    Json event = {{"frame", host_->frames_run()}, {"night", options_.night}, {"tiles", Json::array()},
                  {"keys", Json(keys_)}, {"tokens", std::move(tokens)}};
    keys_.clear();
    return event_message(std::move(event), painter_->picture(), tiles);
}

std::string Session::everything() {
    // The server publishes what changed just before, so this is the picture
    // every stream stands at.
    cairo_surface_t* picture = painter_->picture();
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    Json tokens = Json::array();
    for (const std::uint32_t t : tokens_) tokens.push_back({{"number", t}, {"value", number(host_->sim().get(t))}});
    Json event = {{"frame", host_->frames_run()},
                  {"night", options_.night},
                  {"tiles", Json::array()},
                  {"keys", Json::array()},
                  {"tokens", std::move(tokens)}};
    const Bounds whole{0, 0, w, h};
    return event_message(std::move(event), picture, std::span(&whole, 1));
}

Json Session::panel_info() {
    Json gauges = Json::array();
    const render::PanelLayout& layout = painter_->layout();
    for (std::size_t i = 0; i < layout.placements.size(); ++i) {
        const render::Placement& p = layout.placements[i];
        gauges.push_back({{"index", i},
                          {"name", p.gauge ? p.gauge->name() : p.entry->module},
                          {"instance", p.gauge ? Json(p.gauge->instance()) : Json()},
                          {"built", p.gauge != nullptr},
                          {"x", p.x},
                          {"y", p.y},
                          {"width", p.shown_width()},
                          {"height", p.shown_height()}});
    }
    // The aircraft's folder with the file: every aircraft's file is panel.cfg.
    const std::filesystem::path folder = std::filesystem::absolute(panel_.file).parent_path().filename();
    return {{"panel", (folder / panel_.file.filename()).generic_string()},
            {"width", layout.width},
            {"height", layout.height},
            {"frame", host_->frames_run()},
            {"night", options_.night},
            {"recording", recording()},
            {"gauges", std::move(gauges)},
            {"tokens", token_list(false)}};
}

std::string Session::snapshot_png() {
    // What this paints is compared and sent with the next changes().
    paint();
    cairo_surface_t* picture = painter_->picture();
    return render::png_bytes(picture, {0, 0, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)});
}

std::size_t Session::kill_all() {
    stop_recording();
    held_.reset();
    host_->drag_end();
    const std::vector<Gauge*> live = host_->gauges();
    for (auto g = live.rbegin(); g != live.rend(); ++g) host_->kill(**g);
    return live.size();
}

}  // namespace host::serve
