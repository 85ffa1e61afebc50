/*
 * Runs one panel on a Host for the page and records, draws and reports what happens on it. start()
 * builds the host and its painter from the panel and setup already read. After that frame()
 * advances the host, input methods pass presses and token values to it, and changes() paints and
 * packs what differs from the last event. The observer set on the host fills the key, token and
 * trace lists those methods read. Nothing here locks: Server keeps the Session under its own lock.
 * The painter and the held press refer into the host, so both are dropped before it.
 */
#include "host/serve/session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/element_kinds.h"
#include "host/names.h"
#include "host/resources.h"

namespace host::serve {

// Everything the host reports: key events and tokens for the page, and the
// trace while recording.
struct Session::Watch : Observer {
    explicit Watch(Session& s) : session(s) {}
    // A key lands in two lists: keys_ goes out with the next event and is emptied by changes(),
    // while plot_keys_ stays for the plot until it ages out.
    void on_key(const KeyEvent& key) override {
        auto& keys = session.keys_;
        // At the cap the oldest key gives way, so a burst between two events keeps its latest
        // keys. Testing for equality is enough because the list grows here, one at a time.
        if (keys.size() == kMaxKeysPerEvent) keys.erase(keys.begin());
        const auto name = event_name(key.id);
        keys.push_back({{"frame", session.host_->frames_run()},
                        {"id", key.id},
                        {"name", name ? Json(std::string(*name)) : Json()},
                        {"value", key.value}});
        // A key without a name keeps its number as the plot's label, where the event's key above
        // sends null and the id beside it.
        auto& marks = session.plot_keys_;
        marks.push_back({{"frame", session.host_->frames_run()}, {"name", name ? Json(std::string(*name)) : Json(key.id)}});
        // A minute of them, and never more than a plot can show.
        while (!marks.empty() && (marks.size() > kMaxPlotKeys ||
                                  marks.front()["frame"].get<long>() < session.host_->frames_run() - kPlotFrames)) {
            // Marks are appended in frame order, so the oldest is in front and trimming can stop
            // at the first one young enough. start() empties the list when the count returns to 0,
            // which keeps that order true.
            marks.pop_front();
        }
        if (printer != nullptr) printer->on_key(key);
    }
    void on_named(NamedCall call, const std::string& name, const Gauge& caller, bool bound) override {
        if (printer != nullptr) printer->on_named(call, name, caller, bound);
    }
    // Lookups may be of tokens no element names as a source; collecting them here is how they get
    // into the token lists. Zeros are skipped, and the set keeps each number once.
    void on_frame(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) override {
        for (std::uint32_t t : lookups) {
            if (t != 0) session.tokens_.insert(t);
        }
        if (printer != nullptr) printer->on_frame(frame, gauge, lookups);
    }
    Session& session;
    // Null unless recording. It points into recording_, so it is set in start() and cleared in
    // stop_recording() together with it.
    TracePrinter* printer = nullptr;
};

// A recording: the scenario's steps so far and the trace printed meanwhile.
struct Session::Recording {
    // Filled by start() once the panel is loaded, because the names come from the gauges
    // themselves.
    Json gauges = Json::array();
    Json steps = Json::array();
    long pending_frames = 0;  // frames run since the last step, not yet a step
    std::ostringstream trace;
    // Built from trace, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    TracePrinter printer{trace};
};

// The mouse button held down on a repeat or drag area.
struct Session::Held {
    MouseKind kind;
    // Belongs to host_, so a Held must not outlive the host it was made with.
    Gauge* gauge;
    // Index into the gauge's mouse(), repeated in the answers to later moves and to the release.
    std::size_t area;
    PIXPOINT at;  // a repeat's point in the gauge
    // Where the dragged gauge lies in the picture, to place the moves.
    int x, y;
    // Picture pixels per gauge pixel. With the gauge at x 100 and a scale of 2, a pointer at 150
    // is 25 in the gauge.
    double scale_x, scale_y;
};

namespace {

std::string unknown_token(const std::string& name) {
    return "unknown token \"" + excerpt(name, 40) + "\"" + token_suggestion(name);
}

// The right and bottom edges are outside: x 10 with width 5 covers 10 to 14. The sums are made in
// 64 bits, since a gauge's box may lie near the limits of 32 bits and the addition would overflow.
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
    // Reached just by a value outside the enum; the switch names its kinds without a default.
    return "";
}

// The child area on top at a point that takes a press, and what a press
// there is: a drag area drags, a repeat area repeats, others click.
std::optional<std::pair<std::size_t, MouseKind>> press_area(const Gauge& gauge, PIXPOINT at) {
    const std::span<MOUSERECT> rects = gauge.mouse();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MOUSERECT& r = rects[i];
        const FLAGS32 f = r.mouse_flags;
        // Areas that are not children or take no press are passed over, so an area further down
        // the list can still get the press. The first one left that holds the point wins.
        if (r.rect_type != MOUSE_RECT_CHILD || (f & (MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT | MOUSE_LEFTDRAG)) == 0) continue;
        if (!inside(at, r.relative_box)) continue;
        // An area may carry several of these flags; drag goes before repeat and repeat before
        // click.
        const MouseKind kind = (f & MOUSE_LEFTDRAG) != 0      ? MouseKind::Drag
                               : (f & MOUSE_DOWN_REPEAT) != 0 ? MouseKind::Repeat
                                                              : MouseKind::Click;
        return std::pair{i, kind};
    }
    return std::nullopt;
}

// Compares bits and not values, so a token that stays NaN counts as unchanged; with == it would be
// sent again in every event. On the other hand 0.0 and -0.0 differ.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for letters outside
    // ASCII.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A panel coordinate as the page sends it, refused when it is not a number
// or lies too far out to mean a place on the panel.
int panel_coordinate(double v, const char* axis) {
    // Tested before the conversion below, because turning NaN or a number beyond int's range into
    // an int is undefined.
    if (!std::isfinite(v) || std::fabs(v) > kMaxPoint) {
        throw RequestError(400, std::string("\"") + axis + "\" must be a number within " +
                                    std::to_string(long(kMaxPoint)) + " pixels of the panel");
    }
    // Floor and not truncation, so that -0.5 becomes -1, off the panel, and not pixel 0.
    return int(std::floor(v));
}

// A point in a gauge's own pixels, within what a scenario's steps take.
SINT32 gauge_coordinate(double v) {
    const double lim = kMaxPoint;
    // Clamped and not refused: a drag may leave its gauge, and dividing by a small scale can carry
    // an accepted panel point beyond the limit.
    return SINT32(std::clamp(std::floor(v), -lim, lim));
}

// Where a layout puts the windows and how large the picture is.
std::vector<int> frame_of(const render::PanelLayout& layout) {
    // Width and height, then top, width and height for each window. One window of 640 by 480 at
    // the top gives {640, 480, 0, 640, 480}; same_frame() reads the numbers back by these
    // positions.
    std::vector<int> out{layout.width, layout.height};
    for (const auto& w : layout.windows) out.insert(out.end(), {w.top, w.width, w.height});
    return out;
}

bool same_frame(const render::PanelLayout& layout, const std::vector<int>& frame) {
    // The size goes first: a frame never filled is empty and must not be indexed. With equal sizes
    // the loop below stays in range, window 1 being at 5, 6 and 7.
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

// The panel file is read here once; start() works from panel_, so a restart for a recording does
// not read it again. HostError from either passes to the caller.
Session::Session(SessionOptions options) : setup_(std::move(options)), watch_(std::make_unique<Watch>(*this)) {
    panel_ = read_panel(setup_.panel);
    start();
}

Session::~Session() {
    // The same order as in start(): what refers to the host goes before it. The host goes in this
    // body, so while watch_, its observer, still exists.
    held_.reset();
    painter_.reset();
    host_.reset();
}

// Builds everything that belongs to one run of the panel, from setup_ and panel_, which must be
// set before. The constructor, record() and switch_panel() all come through here, and the frame
// count begins again each time.
void Session::start() {
    held_.reset();
    // The old host goes first (its painter before it): modules unload, so
    // that their state starts from zero again when they load.
    painter_.reset();
    host_.reset();
    // The printer and the observer are in place before load_panel(), so that what the host reports
    // while loading reaches the trace as well.
    watch_->printer = recording_ ? &recording_->printer : nullptr;
    host_ = std::make_unique<Host>(setup_.gauges_dir);
    host_->set_observer(watch_.get());
    std::ostringstream notices;  // the picture shows what is missing
    load_panel(*host_, panel_, notices);
    // After loading and before the first paint, so the first picture already shows the setup's
    // values.
    for (const auto& [token, value] : setup_.tokens) host_->sim().set(token, value);

    // Begins with the tokens the elements name as their sources; on_frame() adds the ones gauges
    // look up later. sent_tokens_ is left alone, because it says what the page was last told and a
    // restart does not change that.
    tokens_.clear();
    for (Gauge* g : host_->gauges()) {
        for (const auto& element : g->module().chain()) {
            ELEMENT_HEADER& e = *element.header;
            for (const Field source : element_kind(e).sources) {
                // An id of 0 is a source that is not used.
                if (const std::uint32_t id = field<MODULE_VAR>(e, source).id; id != 0) tokens_.insert(id);
            }
        }
    }
    // Keys reported while loading are dropped for the page, though a recording's trace has them.
    keys_.clear();
    // Frames count from 0 again: the plots start afresh.
    plot_keys_.clear();
    // The series themselves stay, so the page's plot goes on with the same lines. With no values
    // left, sample() sets each one's first frame anew.
    for (Series& series : series_) series.values.clear();
    // A new painter for the new host; what it draws is compared with what
    // the page shows like any other frame's drawing.
    painter_ = std::make_unique<render::PanelPainter>(renderer_, *host_, panel_);
    paint();

    // Written after loading, into a Recording that record() has just made. The setup's values
    // become its first step, since whoever replays the scenario would otherwise start without
    // them.
    if (recording_) {
        for (Gauge* g : host_->gauges()) recording_->gauges.push_back(g->name());
        if (!setup_.tokens.empty()) {
            Json set = Json::object();
            // Object keys are strings in JSON, so the token's number is written as one.
            for (const auto& [token, value] : setup_.tokens) set[std::to_string(token)] = number(value);
            add_step({{"set", std::move(set)}});
        }
    }
}

// Frames run since the last step are written out first, which keeps the order. Three frames and
// then a click give {"frames": 3} followed by the mouse step.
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
    // Moving the pointer leaves the Recording itself in place, so a printer not cleared here would
    // go on writing into the finished trace.
    watch_->printer = nullptr;
    // Replaces the recording finished before; scenario() and trace() answer from this one until
    // another begins. Without a running recording the early return keeps the last one.
    last_ = std::move(recording_);
}

void Session::record(bool on) {
    if (!on) {
        stop_recording();
        return;
    }
    // A recording already running is finished first. start() then reloads the panel, so each
    // recording begins at frame 0 with freshly loaded modules and not in the middle of a flight.
    stop_recording();
    recording_ = std::make_unique<Recording>();
    start();
}

void Session::frame() {
    // A held repeat area is pressed again once per frame, ahead of the frame, and the recorded
    // step likewise comes before the frame it affects. A drag needs nothing here, as its moves
    // arrive through mouse().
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
    // After the frame, so that the plot gets the values the frame left behind.
    sample();
    add_frames(1);
    // Looked at between frames, so the last frame may carry the trace past the limit. The panel
    // runs on; just the recording ends, and it stays readable as the last one.
    if (recording_ && std::size_t(recording_->trace.tellp()) > kMaxRecordedTrace) stop_recording();
}

// Handles a move, a press or a release and answers with the gauge, area and kind concerned, each
// null where there is none. What is sent to the host is also added as a step, so a recording
// repeats it.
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
        // The smallest x marks a step without a place, as drag-end uses it; x and y are then left
        // out.
        if (at.x != std::numeric_limits<SINT32>::min()) m["x"] = at.x, m["y"] = at.y;
        m["event"] = event;
        add_step({{"mouse", std::move(m)}});
    };
    const PIXPOINT no_point{std::numeric_limits<SINT32>::min(), 0};

    if (action == MouseAction::Move) {
        if (!held_) return answer(nullptr, std::nullopt, std::nullopt);
        // A held repeat does not follow the pointer: it keeps pressing at the point where it
        // began, even when the pointer leaves the area.
        if (held_->kind == MouseKind::Drag) {
            // Worked out from the placement at the time of the press, with no test of what lies
            // under the pointer, so a drag goes on outside its gauge. At x 100 and scale 2, a
            // pointer at 151 gives 25.5, floored to 25.
            const PIXPOINT to{gauge_coordinate((px - held_->x) / held_->scale_x),
                              gauge_coordinate((py - held_->y) / held_->scale_y)};
            host_->drag_move(to);
            step(*held_->gauge, to, "drag-move");
        }
        return answer(held_->gauge, held_->area, held_->kind);
    }

    // A press or a release ends what was held.
    std::optional<Json> released;
    // A second press can arrive without a release between, for instance when the page lost it. The
    // first drag is then ended before the new press is looked up, so the host gets drag-end before
    // the next drag-begin.
    if (held_) {
        if (held_->kind == MouseKind::Drag) {
            host_->drag_end();
            step(*held_->gauge, no_point, "drag-end");
        }
        // Taken before the reset, since it reads the gauge, area and kind from held_.
        released = answer(held_->gauge, held_->area, held_->kind);
        held_.reset();
    }
    // A click leaves nothing held, so its release answers nulls, while that of a repeat or drag
    // names what was let go.
    if (action == MouseAction::Release) return released.value_or(answer(nullptr, std::nullopt, std::nullopt));

    // The layout is the painter's current one, and the hit brings the point already converted to
    // the gauge's own pixels.
    const auto hit = render::gauge_at(painter_->layout(), px, py);
    if (!hit) return answer(nullptr, std::nullopt, std::nullopt);
    Gauge& g = *hit->gauge;
    const auto area = press_area(g, hit->at);
    // The gauge is named without an area, and the host hears nothing of the press.
    if (!area) return answer(&g, std::nullopt, std::nullopt);
    const auto [index, kind] = *area;
    const render::Placement& p = painter_->layout().placements[hit->placement];
    switch (kind) {
        case MouseKind::Click:
            host_->mouse(g, MouseKind::Click, hit->at);
            step(g, hit->at, "click");
            break;
        case MouseKind::Repeat:
            // The first press goes out at once; frame() sends the others for as long as held_ is
            // set.
            host_->mouse(g, MouseKind::Repeat, hit->at);
            step(g, hit->at, "repeat");
            held_ = std::make_unique<Held>(Held{kind, &g, index, hit->at, p.x, p.y, p.scale_x, p.scale_y});
            break;
        case MouseKind::Drag:
            host_->drag_begin(g, hit->at);
            step(g, hit->at, "drag-begin");
            // Position and scale are copied, so the moves are measured from where the gauge lay
            // when the drag began.
            held_ = std::make_unique<Held>(Held{kind, &g, index, hit->at, p.x, p.y, p.scale_x, p.scale_y});
            break;
    }
    return answer(&g, index, kind);
}

// Answers what the pointer should look like and say, without sending the gauge anything. The
// tooltip belongs to the whole gauge, the cursor to the area under the point.
Json Session::hover(double x, double y) {
    const int px = panel_coordinate(x, "x"), py = panel_coordinate(y, "y");
    const auto hit = render::gauge_at(painter_->layout(), px, py);
    if (!hit) return {{"gauge", nullptr}, {"cursor", "normal"}, {"tooltip", nullptr}};
    const char* cursor = "normal";
    Json tooltip;
    for (const MOUSERECT& r : hit->gauge->mouse()) {
        // The first user rect with a text that is not empty gives the tooltip, wherever in the
        // gauge the pointer is.
        if (r.rect_type == MOUSE_RECT_USER && tooltip.is_null() && r.tooltip_text != nullptr && *r.tooltip_text != '\0') {
            tooltip = cp1252_to_utf8(r.tooltip_text);
        }
    }
    for (const MOUSERECT& r : hit->gauge->mouse()) {
        // Unlike press_area(), areas that take no press count too: they can still have a cursor.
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
        // An unsigned number above the signed range would turn negative when converted. It is cut
        // to 2^40 first, which still lies above the largest token number, so the test below
        // refuses it.
        const long long n = token.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                                             token.get<std::uint64_t>(), std::uint64_t(1) << 40))
                                                       : token.get<long long>();
        if (n < 1 || n > std::numeric_limits<std::uint32_t>::max()) {
            throw RequestError(400, "\"token\" must be a token number from 1 to 4294967295");
        }
        id = std::uint32_t(n);
    } else if (token.is_string()) {
        const auto found = token_number(token.get<std::string>());
        if (!found) throw RequestError(400, unknown_token(token.get<std::string>()));
        id = *found;
    } else {
        throw RequestError(400, "\"token\" must be a token number or name");
    }
    // Wrapped as the object parse_token_values() takes, with one entry, so the value follows that
    // parser's rules. What it refuses becomes a 400 with its own message.
    Json one = Json::object();
    one[std::to_string(id)] = value;
    double v = 0;
    try {
        v = parse_token_values(one).front().second;
    } catch (const HostError& e) {
        throw RequestError(400, e.what());
    }
    // The number is not added to tokens_, so the new value shows up in changes() just when the
    // panel reads that token.
    host_->sim().set(id, v);
    add_step({{"set", {{std::to_string(id), number(v)}}}});
    return {{"number", id}, {"value", number(v)}};
}

// Takes effect with the next paint(). changes() notices the switch by itself and sends an event
// even when no pixel differs.
void Session::set_night(bool on) { options_.night = on; }

std::string Session::scenario() const {
    // The running recording goes before the finished one; with neither the text is empty.
    const Recording* r = recording_ ? recording_.get() : last_.get();
    if (r == nullptr) return {};
    std::string text = "{\"gauges\": " + dump(r->gauges) + ", \"steps\": [\n";
    bool first = true;
    const auto line = [&](const Json& step) {
        // The comma is written in front of a step, so the last one has none after it.
        text += (first ? "  " : ",\n  ") + dump(step);
        first = false;
    };
    for (const Json& step : r->steps) line(step);
    // The frames not yet a step are written as a last line without being moved into the steps, so
    // a recording can be read while it goes on.
    if (r->pending_frames > 0) line({{"frames", r->pending_frames}});
    text += "\n]}\n";
    return text;
}

std::string Session::trace() const {
    const Recording* r = recording_ ? recording_.get() : last_.get();
    return r == nullptr ? std::string() : r->trace.str();
}

// Draws the current state and adds the areas drawn to unsent_. They pile up there until changes()
// takes them, so painting for a snapshot in between loses nothing for the streams.
void Session::paint() {
    // A stream without a buffer drops whatever is written to it.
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

// With only_changed the list is compared with what was last sent and counts as sent from then on.
// The full list, with names, leaves that record alone, so asking for the panel's info does not
// hide a change from the streams.
Json Session::token_list(bool only_changed) {
    Json list = Json::array();
    for (const std::uint32_t t : tokens_) {
        const double v = host_->sim().get(t);
        const auto sent = sent_tokens_.find(t);
        // A token never sent before has no entry and is listed whatever its value.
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

// Builds the next event, or nothing when the page is up to date. Each call marks the differences
// as sent and empties the lists, so an event it returns has to reach the streams: the next call
// will not repeat it.
std::optional<std::string> Session::changes() {
    const bool lighting = sent_night_ != options_.night;
    sent_night_ = options_.night;
    paint();
    std::vector<Bounds> tiles;
    // The first call compares even if nothing was reported as drawn, as no picture has been sent
    // yet.
    if (!unsent_.empty() || !sent_any_) {
        // Drawn is not the same as changed: an area painted again with equal pixels need not be
        // sent, so just what the finder returns becomes a tile.
        for (const Bounds& r : finder_.changed(painter_->picture(), unsent_)) {
            if (!r.empty()) tiles.push_back(r);
        }
        unsent_.clear();
        sent_any_ = true;
    }
    Json tokens = token_list(true);
    // A switched panel is reported even if picture, tokens and keys happen to be the same, because
    // the page has to learn the new generation.
    const bool switched = sent_generation_ != generation_;
    sent_generation_ = generation_;
    if (tiles.empty() && keys_.empty() && tokens.empty() && !lighting && !switched) return std::nullopt;
    Json event = {{"frame", host_->frames_run()}, {"generation", generation_}, {"night", options_.night}, {"tiles", Json::array()},
                  {"keys", Json(keys_)}, {"tokens", std::move(tokens)}};
    // After the event has its copy.
    keys_.clear();
    return event_message(std::move(event), painter_->picture(), tiles);
}

// For a stream that starts or fell too far behind: the picture as one tile and all tokens with
// their values. It neither paints nor touches the record of what was sent, so the other streams'
// next event stays right.
std::string Session::everything() {
    // The server publishes what changed just before, so this is the picture
    // every stream stands at.
    cairo_surface_t* picture = painter_->picture();
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    Json tokens = Json::array();
    for (const std::uint32_t t : tokens_) tokens.push_back({{"number", t}, {"value", number(host_->sim().get(t))}});
    Json event = {{"frame", host_->frames_run()},
                  {"generation", generation_},
                  {"night", options_.night},
                  {"tiles", Json::array()},
                  {"keys", Json::array()},
                  {"tokens", std::move(tokens)}};
    const Bounds whole{0, 0, w, h};
    return event_message(std::move(event), picture, std::span(&whole, 1));
}

// Describes the panel as it stands: placements, what was left out of the file and why, and the
// full token list. A placement whose gauge was not built takes its name from the file's entry and
// has no instance.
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
                          {"height", p.shown_height()},
                          {"line", p.entry->line},
                          {"parameter", p.entry->parameter}});
    }
    Json not_drawn = Json::array(), not_used = Json::array();
    for (const NotDrawn& n : panel_.not_drawn) {
        not_drawn.push_back({{"line", n.line}, {"key", n.key}, {"section", n.section}, {"why", n.why}});
    }
    for (const NotUsed& u : panel_.not_used) not_used.push_back({{"name", u.name}, {"lines", u.lines}});
    // The aircraft's folder with the file: every aircraft's file is panel.cfg,
    // in the aircraft's folder or in its panel folder.
    const std::filesystem::path dir = std::filesystem::absolute(panel_.file).parent_path();
    std::filesystem::path shown = dir.filename() / panel_.file.filename();
    // For .../Glider/panel/panel.cfg the line above gives "panel/panel.cfg", and this adds the
    // folder above it: "Glider/panel/panel.cfg". For .../Glider/panel.cfg the name is already
    // "Glider/panel.cfg".
    if (lower(dir.filename().string()) == "panel") shown = dir.parent_path().filename() / shown;
    return {{"panel", shown.generic_string()},
            {"width", layout.width},
            {"height", layout.height},
            {"frame", host_->frames_run()},
            {"night", options_.night},
            {"recording", recording()},
            {"generation", generation_},
            {"state", setup_.state},
            {"gauges", std::move(gauges)},
            {"not_drawn", std::move(not_drawn)},
            {"not_used", std::move(not_used)},
            {"tokens", token_list(false)}};
}

std::string Session::snapshot_png() {
    // What this paints is compared and sent with the next changes().
    paint();
    cairo_surface_t* picture = painter_->picture();
    return render::png_bytes(picture, {0, 0, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)});
}

namespace {

// The entry of `dir` named `name` without regard to case, exact first.
std::optional<std::filesystem::path> entry_named(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(dir / name, ec)) return dir / name;
    std::optional<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        // Only the entry's name is lowered, so callers must pass `name` in lower case.
        if (lower(entry.path().filename().string()) != name) continue;
        // Directories are listed in no fixed order; of several spellings the smallest path is
        // taken, so the answer is the same each time.
        if (!found || entry.path() < *found) found = entry.path();
    }
    return found;
}

// Looks in the folder itself before its "panel" folder. Something named panel.cfg that is not a
// regular file is passed over.
std::optional<std::filesystem::path> panel_file_in(const std::filesystem::path& folder) {
    std::error_code ec;
    if (auto cfg = entry_named(folder, "panel.cfg"); cfg && std::filesystem::is_regular_file(*cfg, ec)) return cfg;
    if (auto sub = entry_named(folder, "panel"); sub && std::filesystem::is_directory(*sub, ec)) {
        if (auto cfg = entry_named(*sub, "panel.cfg"); cfg && std::filesystem::is_regular_file(*cfg, ec)) return cfg;
    }
    return std::nullopt;
}

// Sorted because the system lists entries in no fixed order and the page's lists should not jump
// about. A folder that is missing or cannot be opened gives an empty list.
std::vector<std::filesystem::path> sorted_entries(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Asks the file system and does not compare the text, since one file can be reached by different
// paths. An error, such as a missing file, counts as not the same.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

std::vector<Aircraft> find_aircraft(const std::vector<std::filesystem::path>& roots) {
    std::vector<Aircraft> found;
    for (std::size_t r = 0; r < roots.size(); ++r) {
        // Ids begin with the root's position: folder "Glider" in the first root is "0/Glider", and
        // a panel in the root itself is "0/.". Two roots can thus hold folders of the same name,
        // but the ids depend on the order of the roots.
        const std::string prefix = std::to_string(r) + "/";
        if (auto own = panel_file_in(roots[r])) {
            const std::string name = std::filesystem::absolute(roots[r]).lexically_normal().parent_path().filename().string();
            found.push_back({prefix + ".", name.empty() ? roots[r].string() : name, *own});
        }
        std::error_code ec;
        for (const auto& folder : sorted_entries(roots[r])) {
            if (!std::filesystem::is_directory(folder, ec)) continue;
            if (auto cfg = panel_file_in(folder)) {
                found.push_back({prefix + folder.filename().string(), folder.filename().string(), *cfg});
            }
        }
    }
    return found;
}

// Takes the .json files, in any case of the letters, from each root's "states" folder. The id
// keeps the extension and the name drops it: "0/cold.json" is shown as "cold". Roots without such
// a folder are passed over but still count in the numbering.
std::vector<StateFile> find_states(const std::vector<std::filesystem::path>& roots) {
    std::vector<StateFile> found;
    for (std::size_t r = 0; r < roots.size(); ++r) {
        const auto dir = entry_named(roots[r], "states");
        if (!dir) continue;
        std::error_code ec;
        for (const auto& file : sorted_entries(*dir)) {
            if (lower(file.extension().string()) != ".json" || !std::filesystem::is_regular_file(file, ec)) continue;
            found.push_back({std::to_string(r) + "/" + file.filename().string(), file.stem().string(), file});
        }
    }
    return found;
}

// Searches the folders at each call, so aircraft and state files added while the panel runs appear
// without a restart.
Json Session::aircraft() const {
    Json list = Json::array(), states = Json::array();
    for (const Aircraft& a : find_aircraft(setup_.panel_roots)) {
        list.push_back({{"id", a.id}, {"name", a.name}, {"panel", a.panel.string()},
                        {"current", same_file(a.panel, setup_.panel)}});
    }
    for (const StateFile& s : find_states(setup_.panel_roots)) {
        states.push_back({{"id", s.id}, {"name", s.name}});
    }
    return {{"aircraft", std::move(list)}, {"states", std::move(states)}, {"state", setup_.state}};
}

// Changes to another aircraft, with a state file's token values or none. Both ids are matched
// against a fresh listing and not joined to a path, so an id that is not listed answers 404.
Json Session::switch_panel(const std::string& aircraft, const std::string& state) {
    const std::vector<Aircraft> all = find_aircraft(setup_.panel_roots);
    const auto a = std::find_if(all.begin(), all.end(), [&](const Aircraft& x) { return x.id == aircraft; });
    if (a == all.end()) throw RequestError(404, "no aircraft \"" + excerpt(aircraft, 60) + "\" (see /api/aircraft)");
    TokenValues tokens;
    std::string state_name = "none";
    if (!state.empty()) {
        const std::vector<StateFile> states = find_states(setup_.panel_roots);
        const auto s = std::find_if(states.begin(), states.end(), [&](const StateFile& x) { return x.id == state; });
        if (s == states.end()) throw RequestError(404, "no state file \"" + excerpt(state, 60) + "\" (see /api/aircraft)");
        try {
            tokens = read_token_values(s->file);
        } catch (const HostError& e) {
            throw RequestError(400, e.what());
        }
        state_name = s->name;
    }
    Panel panel;
    // Read into a local while the current panel still runs: an unreadable state or panel file
    // answers 400 and nothing has changed.
    try {
        panel = read_panel(a->panel);
    } catch (const HostError& e) {
        throw RequestError(400, e.what());
    }
    // Everything is read: from here the old panel goes. Should the new one
    // not start (a bitmap it names unreadable), the old one comes back.
    const SessionOptions old_setup = setup_;
    Panel old_panel = std::move(panel_);
    // Before start(), which would otherwise add the new panel's gauges to the running recording.
    // It remains available as the last one, even if the switch then fails.
    stop_recording();
    setup_.panel = a->panel;
    setup_.tokens = std::move(tokens);
    setup_.state = state_name;
    panel_ = std::move(panel);
    try {
        start();
    } catch (const HostError& e) {
        // setup_ and panel_ go back together, since start() builds from both. The old panel is
        // loaded afresh: it begins at frame 0 with its setup's values and not where it was.
        setup_ = old_setup;
        panel_ = std::move(old_panel);
        start();
        throw RequestError(400, e.what());
    }
    // Counted after a successful start, so a refused switch keeps the generation and the page does
    // not take it for a new panel.
    ++generation_;
    return panel_info();
}

// One element as the inspector shows it. The placement must have a gauge and the index must be
// below its element count; both callers see to that.
Json Session::element_entry(std::size_t placement, std::size_t index) {
    const render::Placement& p = painter_->layout().placements[placement];
    const Gauge& g = *p.gauge;
    const ELEMENT_HEADER& e = *g.module().chain()[index].header;
    const ElementKind& kind = element_kind(e);
    const ElementState& state = g.element(index);
    Json values = Json::object();
    // The state's values stand in the order of the kind's axes, so one index serves both.
    for (std::size_t k = 0; k < kind.axes.size(); ++k) values[kind.axes[k].name] = number(state.values[k]);
    Json sources = Json::array();
    for (const Field source : kind.sources) {
        const std::uint32_t id = field<MODULE_VAR>(e, source).id;
        if (id == 0) continue;
        const auto name = token_name(id);
        sources.push_back({{"number", id}, {"name", name ? Json(std::string(*name)) : Json()},
                           {"value", number(host_->sim().get(id))}});
    }
    cairo_matrix_t m;
    // Gauge pixels to picture pixels: cairo applies the scale added last first, then the shift.
    // With the gauge at x 100 and a scale of 2, 25 becomes 150.
    cairo_matrix_init_translate(&m, p.x, p.y);
    cairo_matrix_scale(&m, p.scale_x, p.scale_y);
    const auto& w = painter_->layout().windows[p.window];
    // The gauge's window is passed as the limit, in picture pixels; a result that is empty makes
    // the box null below.
    const Bounds reach = renderer_.element_reach(g, index, m, {0, w.top, w.width, w.height});
    // Elements are numbered from 1 for the page, so index 0 is element 1; inspect_element() undoes
    // this.
    return {{"gauge", g.name()},
            {"instance", g.instance()},
            {"placement", placement},
            {"element", index + 1},
            {"count", g.elements().size()},
            {"kind", kind.name},
            {"bitmap", kind.bitmap ? Json(e.resource_id) : Json()},
            {"hidden", state.hidden()},
            {"bright", state.bright()},
            {"values", std::move(values)},
            {"text", kind.text ? Json(cp1252_to_utf8(std::string(state.shown_text()))) : Json()},
            {"sources", std::move(sources)},
            {"box", reach.empty() ? Json()
                                  : Json{{"x", reach.x}, {"y", reach.y}, {"width", reach.width}, {"height", reach.height}}}};
}

// Tells what lies at a point: the gauge, the elements whose box holds it, and the mouse area.
// Elements are chosen by their box, so one can be listed where it has no visible pixel.
Json Session::inspect(double x, double y) {
    const int px = panel_coordinate(x, "x"), py = panel_coordinate(y, "y");
    const render::PanelLayout& layout = painter_->layout();
    Json out = {{"x", px}, {"y", py}, {"gauge", nullptr}, {"elements", Json::array()}, {"area", nullptr}};
    const auto hit = render::gauge_at(layout, px, py);
    if (!hit) {
        // A placeholder says which line it stands for.
        for (std::size_t i = layout.placements.size(); i-- > 0;) {
            // Searched from the last placement to the first, so where placeholders overlap the
            // later one is named.
            const render::Placement& p = layout.placements[i];
            if (p.gauge != nullptr || px < p.x || py < p.y || px >= p.x + p.shown_width() || py >= p.y + p.shown_height()) {
                continue;
            }
            out["gauge"] = {{"name", p.entry->module}, {"instance", nullptr}, {"placement", i}, {"built", false},
                            {"line", p.entry->line}, {"parameter", p.entry->parameter},
                            {"box", {{"x", p.x}, {"y", p.y}, {"width", p.shown_width()}, {"height", p.shown_height()}}}};
            break;
        }
        return out;
    }
    const render::Placement& p = layout.placements[hit->placement];
    const Gauge& g = *hit->gauge;
    out["gauge"] = {{"name", g.name()}, {"instance", g.instance()}, {"placement", hit->placement}, {"built", true},
                    {"line", p.entry->line}, {"parameter", p.entry->parameter},
                    {"at", {hit->at.x, hit->at.y}},
                    {"box", {{"x", p.x}, {"y", p.y}, {"width", p.shown_width()}, {"height", p.shown_height()}}}};
    // Drawn last is on top.
    for (std::size_t i = g.elements().size(); i-- > 0;) {
        Json entry = element_entry(hit->placement, i);
        const Json& box = entry["box"];
        // No box means the element reaches no part of the window, so it cannot lie under the
        // point.
        if (box.is_null()) continue;
        // Copied into ints before the entry is moved away, because `box` refers into it.
        const int bx = box["x"], by = box["y"], bw = box["width"], bh = box["height"];
        if (px >= bx && py >= by && px < bx + bw && py < by + bh) out["elements"].push_back(std::move(entry));
    }
    Json tooltip;
    for (const MOUSERECT& r : g.mouse()) {
        if (r.rect_type == MOUSE_RECT_USER && tooltip.is_null() && r.tooltip_text != nullptr && *r.tooltip_text != '\0') {
            tooltip = cp1252_to_utf8(r.tooltip_text);
        }
    }
    const std::span<MOUSERECT> rects = g.mouse();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MOUSERECT& r = rects[i];
        if (r.rect_type != MOUSE_RECT_CHILD || !inside(hit->at, r.relative_box)) continue;
        // The press may go to another area than this one. If area 0 just sets a cursor and area 2
        // beneath it takes clicks, index 0 is shown with a null kind.
        const auto press = press_area(g, hit->at);
        const PIXBOX& b = r.relative_box;
        // The near edges round down and the far ones up, so pixels covered in part belong to the
        // box. With p.x 10, scale 1.5, b.x 3 and b.w 3 it runs from 14 to 19, a width of 5.
        const int x0 = p.x + int(std::floor(b.x * p.scale_x)), y0 = p.y + int(std::floor(b.y * p.scale_y));
        const int x1 = p.x + int(std::ceil((double(b.x) + b.w) * p.scale_x));
        const int y1 = p.y + int(std::ceil((double(b.y) + b.h) * p.scale_y));
        out["area"] = {{"index", i},
                       {"cursor", cursor_name(r.cursor)},
                       {"tooltip", tooltip},
                       {"kind", press && press->first == i ? Json(kind_name(press->second)) : Json()},
                       {"flags", r.mouse_flags},
                       {"box", {{"x", x0}, {"y", y0}, {"width", x1 - x0}, {"height", y1 - y0}}}};
        break;
    }
    return out;
}

Json Session::inspect_element(const std::string& gauge, int instance, int element) {
    const render::PanelLayout& layout = painter_->layout();
    for (std::size_t i = 0; i < layout.placements.size(); ++i) {
        const Gauge* g = layout.placements[i].gauge;
        if (g == nullptr || g->name() != gauge || g->instance() != instance) continue;
        // Below 1 is tested first, as a negative number would become a huge one when made
        // unsigned. Leaving the loop leads to the same 404 as a gauge that is not found.
        if (element < 1 || std::size_t(element) > g->elements().size()) break;
        return element_entry(i, std::size_t(element - 1));
    }
    throw RequestError(404, "no element " + std::to_string(element) + " of " + excerpt(gauge, 60) + " instance " +
                                std::to_string(instance) + " on this panel");
}

Json Session::set_plot(const Json& list) {
    if (!list.is_array()) throw RequestError(400, "\"series\" must be a list");
    if (list.size() > kMaxSeries) {
        throw RequestError(400, "at most " + std::to_string(kMaxSeries) + " series are plotted at once");
    }
    std::vector<Series> made;
    for (const Json& asked : list) {
        Series s;
        if (!asked.is_object()) throw RequestError(400, "a series is {\"token\": ...} or {\"gauge\", \"instance\", \"element\", \"axis\"}");
        if (asked.contains("token")) {
            const Json& token = asked["token"];
            if (token.is_string()) {
                const auto found = token_number(token.get<std::string>());
                if (!found) throw RequestError(400, unknown_token(token.get<std::string>()));
                s.token = *found;
            } else if (token.is_number_integer() && token.get<long long>() >= 1 &&
                       token.get<long long>() <= std::numeric_limits<std::uint32_t>::max()) {
                s.token = std::uint32_t(token.get<long long>());
            } else {
                throw RequestError(400, "\"token\" must be a token number from 1 to 4294967295 or a name");
            }
            const auto name = token_name(s.token);
            s.label = std::to_string(s.token) + (name ? " " + std::string(*name) : "");
            // Kept by number even if asked by name, so both ways of asking match the same series
            // below and its history is found.
            s.asked = {{"token", s.token}};
        } else {
            if (!asked.contains("gauge") || !asked["gauge"].is_string() || !asked.contains("instance") ||
                !asked["instance"].is_number_integer() || !asked.contains("element") ||
                !asked["element"].is_number_integer()) {
                throw RequestError(400, "an element's series names its \"gauge\", \"instance\" and \"element\"");
            }
            s.gauge = asked["gauge"].get<std::string>();
            s.instance = asked["instance"].get<int>();
            // Called for its check alone. It has to come before the lookup of the kind, which uses
            // the gauge and the element's index without testing them.
            inspect_element(s.gauge, s.instance, asked["element"].get<int>());  // 404 when there is none
            s.element = std::size_t(asked["element"].get<int>() - 1);
            // An axis that is missing or not a string means "value".
            const std::string axis = asked.contains("axis") && asked["axis"].is_string() ? asked["axis"].get<std::string>()
                                                                                       : std::string("value");
            // The axes in the kind's order: find the index by name.
            const ElementKind& kind = element_kind(*host_->find(s.gauge, s.instance)->module().chain()[s.element].header);
            bool found = false;
            std::size_t k = 0;
            for (; k < kind.axes.size(); ++k) {
                if (axis == kind.axes[k].name) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                throw RequestError(400, "element " + std::to_string(s.element + 1) + " of " + s.gauge + " has no axis \"" +
                                            excerpt(axis, 20) + "\"");
            }
            // The index is kept so that sample() need not search for the name at every frame.
            s.axis = k;
            // The instance shows from the second on: instance 2 of "alt" gives "alt#2 element 3
            // value", instance 1 "alt element 3 value".
            s.label = s.gauge + (s.instance > 1 ? "#" + std::to_string(s.instance) : "") + " element " +
                      std::to_string(s.element + 1) + " " + axis;
            s.asked = {{"gauge", s.gauge}, {"instance", s.instance}, {"element", s.element + 1}, {"axis", axis}};
        }
        // A series already plotted keeps its history.
        for (Series& old : series_) {
            if (old.asked == s.asked) s = std::move(old);
        }
        made.push_back(std::move(s));
    }
    // The list asked for replaces the old one, so an empty list ends the plotting.
    series_ = std::move(made);
    return plot();
}

// Adds one value per series after a frame. Since no frame is left out, value i of a series belongs
// to frame first + i, and just the first frame's number has to be kept.
void Session::sample() {
    const long now = host_->frames_run();
    for (Series& s : series_) {
        // Stays NaN when the gauge or element is not there, as after a switch to another panel.
        // The gap keeps its place, so later values do not slide to the wrong frame.
        double v = std::numeric_limits<double>::quiet_NaN();
        // Tokens are numbered from 1, so 0 marks a series that follows an element.
        if (s.token != 0) {
            v = host_->sim().get(s.token);
        } else if (const Gauge* g = host_->find(s.gauge, s.instance); g != nullptr && s.element < g->elements().size()) {
            v = g->element(s.element).values[s.axis];
        }
        if (s.values.empty()) s.first = now;
        s.values.push_back(v);
        if (long(s.values.size()) > kPlotFrames) {
            s.values.pop_front();
            // Moves along with the value dropped in front: if that was frame 1, the series now
            // begins at frame 2.
            ++s.first;
        }
    }
    while (!plot_keys_.empty() && plot_keys_.front()["frame"].get<long>() < now - kPlotFrames) plot_keys_.pop_front();
}

Json Session::plot() const {
    Json series = Json::array();
    for (const Series& s : series_) {
        Json values = Json::array();
        // JSON has no NaN or infinity, so these go out as null.
        for (double v : s.values) values.push_back(std::isfinite(v) ? Json(v) : Json());
        series.push_back({{"series", s.asked}, {"label", s.label}, {"first", s.first}, {"values", std::move(values)}});
    }
    return {{"frame", host_->frames_run()}, {"series", std::move(series)}, {"keys", Json(plot_keys_)}};
}

// Ends the session's gauges and returns how many there were. The recording stops first, so the
// kills are not in its trace, and the held press goes so that no later frame presses a killed
// gauge.
std::size_t Session::kill_all() {
    stop_recording();
    held_.reset();
    host_->drag_end();
    const std::vector<Gauge*> live = host_->gauges();
    // Last loaded, first killed, following the host's list backwards. The list was copied before,
    // so neither the walk nor the count depends on what a kill does to the host's own.
    for (auto g = live.rbegin(); g != live.rend(); ++g) host_->kill(**g);
    return live.size();
}

}  // namespace host::serve
