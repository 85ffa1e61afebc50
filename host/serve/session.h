// A live panel, as `panelhost serve` runs it: the host with a panel's gauges,
// what the page does to it (mouse, token edits, night lighting), what changed
// for the page to show, and the recording of a session as a scenario that
// `panelhost run` replays to the same trace. No threads and no HTTP here:
// the server calls it under one lock, and tests drive it directly.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/json.h"
#include "host/panel_config.h"
#include "host/render/panel.h"
#include "host/render/renderer.h"
#include "host/serve/picture.h"
#include "host/token_values.h"
#include "host/trace.h"

namespace host::serve {

// A request refused: the HTTP status to answer with and one clear line.
class RequestError : public std::runtime_error {
public:
    RequestError(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Panel pixels a point may lie from the picture's origin; farther is refused.
inline constexpr double kMaxPoint = 1 << 20;
// The key events one stream event carries at most (the newest).
inline constexpr std::size_t kMaxKeysPerEvent = 256;
// A recording stops by itself once its trace reaches this size.
inline constexpr std::size_t kMaxRecordedTrace = std::size_t(64) << 20;

// The series plotted at once, and how long each is kept: a minute at the
// server's 18 frames a second.
inline constexpr std::size_t kMaxSeries = 8;
inline constexpr long kPlotFrames = 60 * 18;
// The key events a plot marks at most (the newest).
inline constexpr std::size_t kMaxPlotKeys = 4096;

struct SessionOptions {
    std::filesystem::path gauges_dir;
    std::filesystem::path panel;  // the panel.cfg
    TokenValues tokens;           // the starting state, set after the gauges load
    // Folders of aircraft the page may switch to (the panel's own folder's
    // folder is always one), and the name of the starting state.
    std::vector<std::filesystem::path> panel_roots = {};
    std::string state = "as started";
};

// An aircraft the page can switch to: a folder under a root holding
// panel.cfg, directly or in its panel folder as the simulator's aircraft
// have it (names matched without regard to case); or the root itself when it
// holds one. Ids are "<root index>/<folder name>".
struct Aircraft {
    std::string id;
    std::string name;
    std::filesystem::path panel;
};
// The state files of the roots: the *.json files in each root's "states"
// folder. Ids are "<root index>/<file name>".
struct StateFile {
    std::string id;
    std::string name;
    std::filesystem::path file;
};
std::vector<Aircraft> find_aircraft(const std::vector<std::filesystem::path>& roots);
std::vector<StateFile> find_states(const std::vector<std::filesystem::path>& roots);

enum class MouseAction { Press, Move, Release };

class Session {
public:
    // Loads the panel's gauges and sets the starting tokens. Throws HostError.
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // One frame: the held repeat area gets its event, then every gauge runs.
    void frame();
    long frame_number() const { return host_->frames_run(); }
    // The host the panel runs in: tests draw it on their own to compare.
    Host& host() { return *host_; }

    Json panel_info();
    // A pointer event at panel pixel (x, y). Throws RequestError.
    Json mouse(double x, double y, MouseAction action);
    // What the area under panel pixel (x, y) shows: cursor and tooltip.
    Json hover(double x, double y);
    // `token`: a number or a project name; `value`: a number or "nan",
    // "inf", "-inf". Throws RequestError.
    Json set_token(const Json& token, const Json& value);

    // The element under panel pixel (x, y), as the host knows it: the gauge
    // on top there (or the placeholder), its elements whose drawing reaches
    // the point, topmost first, and the mouse area there. Throws RequestError.
    Json inspect(double x, double y);
    // One element of a live gauge, by its number in the gauge (1 is the
    // first, as `describe` counts); 404 when there is no such element.
    Json inspect_element(const std::string& gauge, int instance, int element);

    // The aircraft and state files the page may choose, and the one flown.
    Json aircraft() const;
    // Flies another aircraft: its panel, with a state file (its id; empty:
    // no tokens set). On any error the panel flown stays as it was. Answers
    // panel_info(). Throws RequestError.
    Json switch_panel(const std::string& aircraft, const std::string& state);
    // How many times the panel was switched: the page reads the panel again
    // when it changes.
    long panel_generation() const { return generation_; }

    // The series plotted, replacing those before (a series kept keeps its
    // history): each {"token": number or name} or {"gauge", "instance",
    // "element", "axis"}. Throws RequestError.
    Json set_plot(const Json& series);
    // The last minute of every series, one value a frame, with the key
    // events sent meanwhile.
    Json plot() const;

    void set_night(bool on);
    bool night() const { return options_.night; }

    // Starting restarts the panel from its starting state (every gauge
    // killed, loaded again, the starting tokens) so that the recording
    // replays exactly; stopping keeps what was recorded.
    void record(bool on);
    bool recording() const { return recording_ != nullptr; }
    bool has_recording() const { return recording_ != nullptr || last_ != nullptr; }
    // The scenario and the trace of the recording going on, or the last one.
    std::string scenario() const;
    std::string trace() const;

    // The stream's events, as messages (event_message: a JSON header and the
    // tiles' pixels). changes(): what changed since the
    // last call (picture tiles, key events, token values), or nothing when
    // nothing did; the painter draws again only where some element's state
    // changed (everywhere when the lighting did), and only there are pixels
    // compared. everything(): the whole picture and every token, as of the
    // last changes().
    std::optional<std::string> changes();
    std::string everything();

    // The current picture, as PNG bytes: the same pixels as the renderer's
    // picture of the panel drawn afresh.
    std::string snapshot_png();

    // PRE_KILL to every live gauge, newest first; how many there were.
    std::size_t kill_all();

private:
    struct Watch;
    struct Recording;
    struct Held;
    void start();
    void stop_recording();
    void add_frames(long n);
    void add_step(Json step);
    void paint();
    Json token_list(bool only_changed);
    Json element_entry(std::size_t placement, std::size_t element);
    void sample();

    struct Series {
        Json asked;         // as the page gave it, tidied
        std::string label;  // "107 AUTOPILOT_HEADING_LOCK_DIR" or "Torvane_Autopilot#0 element 12 value"
        std::uint32_t token = 0;  // 0: an element's axis
        std::string gauge;
        int instance = 0;
        std::size_t element = 0;  // from 0
        std::size_t axis = 0;
        long first = 0;  // the frame of values.front()
        std::deque<double> values;
    };

    SessionOptions setup_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<Watch> watch_;
    render::Renderer renderer_;
    render::Options options_;
    Panel panel_;
    std::unique_ptr<render::PanelPainter> painter_;  // draws for host_; made again with it
    std::unique_ptr<Held> held_;
    std::unique_ptr<Recording> recording_, last_;

    // What the page was last sent, and where the painter drew since.
    ChangeFinder finder_;
    std::vector<Bounds> unsent_;
    std::vector<int> painted_frame_;  // the picture's size and windows, as last painted
    bool sent_any_ = false;
    bool sent_night_ = false;
    std::set<std::uint32_t> tokens_;  // the tokens the gauges read
    std::map<std::uint32_t, double> sent_tokens_;
    std::vector<Json> keys_;  // key events since the last event

    long generation_ = 0, sent_generation_ = 0;
    std::string aircraft_id_;  // empty: the panel given at start, when it is no aircraft found
    std::vector<Series> series_;
    std::deque<Json> plot_keys_;  // key events of the last minute
};

}  // namespace host::serve
