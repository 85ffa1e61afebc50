// The panel host: loads gauge modules, keeps the simulator variables, named
// variables and key events, drives each gauge's lifecycle, evaluates element
// chains and dispatches the mouse, the way the simulator's panel system does.
#pragma once

#include <array>
#include <cstring>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/gauges.h"
#include "host/module.h"
#include "host/named.h"
#include "host/sim.h"

namespace host {

// The key events the host keeps for a look afterwards (Host::key_events).
inline constexpr std::size_t kKeptKeyEvents = 1024;

// The most axes an element kind has (a sprite's x, y and rotation).
inline constexpr std::size_t kMaxAxes = 3;

// What one element showed after its callbacks in the last frame.
struct ElementState {
    FLAGS32 flags = 0;  // image flags as the callbacks left them
    // The kind's axes in its order (host/element_kinds.h); read them by name.
    std::array<double, kMaxAxes> values{};
    std::array<char, STRING_BUFFER_CAPACITY> text{};  // strings: the host's text buffer
    bool evaluated = false;                           // the callbacks have run at least once

    bool hidden() const { return (flags & IMAGE_HIDDEN) != 0; }
    bool bright() const { return (flags & IMAGE_USE_BRIGHT) != 0; }
    // Needles, icons and strings.
    double value() const { return values[0]; }
    // Sliders, moving images and sprites.
    double x() const { return values[0]; }
    double y() const { return values[1]; }
    // Sprites.
    double rotation() const { return values[2]; }
    // What a string's callback wrote, up to its end.
    std::string_view shown_text() const { return {text.data(), strnlen(text.data(), text.size())}; }
};

struct ElementKind;

// One instance of a module's gauge.
class Gauge {
public:
    Gauge(std::shared_ptr<Module> module, int instance);

    const std::string& name() const { return module_->name(); }
    int instance() const { return instance_; }
    Module& module() const { return *module_; }
    const std::vector<ElementState>& elements() const { return elements_; }
    const ElementState& element(std::size_t draw_index) const { return elements_.at(draw_index); }
    std::span<MOUSERECT> mouse() const { return module_->mouse(); }
    bool alive() const { return alive_; }

private:
    friend class Host;
    std::shared_ptr<Module> module_;
    int instance_;
    std::vector<ElementState> elements_;
    std::vector<const ElementKind*> kinds_;  // each element's kind, found once
    bool alive_ = true;
};

enum class MouseKind { Click, Repeat, Drag };

// The mouse flags the host passes for each kind of event, and the flag an
// area must carry to accept it.
FLAGS32 mouse_event_flags(MouseKind kind);
FLAGS32 mouse_accept_flag(MouseKind kind);

enum class NamedCall { Register, Bind, Unregister };

// What the host reports while it runs.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void on_key(const KeyEvent&) {}
    virtual void on_named(NamedCall, const std::string& /*name*/, const Gauge& /*caller*/, bool /*bound*/) {}
    // After a gauge's part of a frame: the tokens its PRE_UPDATE refreshed.
    virtual void on_frame(long /*frame*/, const Gauge&, const std::vector<std::uint32_t>& /*lookups*/) {}
};

class Host {
public:
    explicit Host(std::filesystem::path gauges_dir);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Sim& sim() { return sim_; }
    const Sim& sim() const { return sim_; }
    NamedVars& named() { return named_; }
    const Model& model() const { return model_; }
    void set_model(Model model) { model_ = std::move(model); }
    void set_model_enabled(bool on) { model_enabled_ = on; }
    // Told of what happens while it is set; not of the kills at destruction.
    void set_observer(Observer* observer) { observer_ = observer; }
    const std::filesystem::path& gauges_dir() const { return gauges_dir_; }
    // The last kKeptKeyEvents key events sent, oldest first: a host that runs
    // for days keeps no more. The trace and the model take each event as it
    // is sent (Observer::on_key, Model::apply) and need none of these.
    const std::deque<KeyEvent>& key_events() const { return keys_; }
    // Every key event sent since the host started.
    std::uint64_t key_events_sent() const { return keys_sent_; }

    // Loads the module (once) and makes a new instance, sending nothing.
    Gauge& add(const std::string& name);
    // Loads a set: PRE_INSTALL to each in order, then PRE_INITIALIZE to each.
    std::vector<Gauge*> load(std::span<const std::string> names);
    Gauge& load(const std::string& name);

    // Sends one service id to the gauge's callback, nothing else.
    void service(Gauge& gauge, SINT32 service_id);

    // One frame of every live gauge, in load order; then, with the model on,
    // the simulator's tick counter (token 1) advances by one.
    void frame();
    long frames_run() const { return frame_number_; }

    // Delivers a mouse event at gauge pixel `at` to the first child area that
    // contains it and accepts the kind; a drag then delivers `then` to that
    // same area. Returns the index of the area in the list, if one took it.
    std::optional<std::size_t> mouse(Gauge& gauge, MouseKind kind, PIXPOINT at, std::span<const PIXPOINT> then = {});

    // A drag delivered as the pointer moves: it begins at gauge pixel `at`
    // in the area mouse() would give a drag there, each move then goes to
    // that same area wherever the pointer is, until it ends. A new begin ends
    // the drag going on; killing its gauge ends it too. Returns the area's
    // index, if one took the drag.
    std::optional<std::size_t> drag_begin(Gauge& gauge, PIXPOINT at);
    // False, and nothing delivered, when no drag is going on.
    bool drag_move(PIXPOINT to);
    void drag_end() { drag_.reset(); }
    // The gauge being dragged, or null.
    const Gauge* dragging() const { return drag_ ? drag_->gauge : nullptr; }

    // PRE_KILL, then unload the module when no instance of it is left.
    void kill(Gauge& gauge);

    // The live instance `instance` (1-based, in load order) of a gauge.
    Gauge* find(const std::string& name, int instance = 1);
    // The newest live instance.
    Gauge* newest(const std::string& name);
    std::vector<Gauge*> gauges();

private:
    friend struct PanelCalls;
    class Call;

    std::shared_ptr<Module> module_for(const std::string& name);
    // Takes a live instance out of the lists (unloading its module with the last).
    void drop(Gauge& gauge);
    void update_gauge(Gauge& gauge);
    void evaluate(Gauge& gauge, std::size_t index);
    void send_service(Gauge& gauge, SINT32 service_id);
    // The first child area that contains the point and accepts the kind.
    std::optional<std::size_t> area_at(Gauge& gauge, MouseKind kind, PIXPOINT at) const;
    void deliver(Gauge& gauge, std::size_t area, PIXPOINT at, FLAGS32 flags);

    // Panel functions, routed here from the modules.
    void on_lookup(MODULE_VAR* var);
    void on_key(ID event, UINT32 value);
    void on_register(void* storage, UINT32 type, const char* name);
    void on_bind(MODULE_VAR* var, const char* name);
    void on_unregister(const char* name);

    std::filesystem::path gauges_dir_;
    Sim sim_;
    Model model_;
    bool model_enabled_ = true;
    NamedVars named_;
    Observer* observer_ = nullptr;
    std::deque<KeyEvent> keys_;
    std::uint64_t keys_sent_ = 0;
    std::map<std::string, std::weak_ptr<Module>> modules_;
    std::list<Gauge> gauges_;  // the live instances in load order; stable addresses
    // The same by name and instance number: numbering, finding and killing
    // take no longer with thousands of instances loaded.
    std::map<std::string, std::map<int, std::list<Gauge>::iterator>> instances_;
    long frame_number_ = 0;

    struct Drag {
        Gauge* gauge;
        std::size_t area;
    };
    std::optional<Drag> drag_;  // the stepwise drag going on

    Gauge* current_ = nullptr;  // the gauge whose code is running
    bool recording_lookups_ = false;
    std::vector<std::uint32_t> lookups_;
};

}  // namespace host
