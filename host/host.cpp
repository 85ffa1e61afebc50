#include "host/host.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "frame/tokens.h"

#include "host/element_kinds.h"

namespace host {

namespace {

// The host whose gauge code is running. Modules reach the host only through
// the one panel-function table, so the table's functions route to it.
Host* active_host = nullptr;

}  // namespace

struct PanelCalls {
    static void FSAPI lookup_var(PMODULE_VAR var) {
        if (active_host != nullptr && var != nullptr) active_host->on_lookup(var);
    }
    static void FSAPI trigger_key_event(ID event, UINT32 value) {
        if (active_host != nullptr) active_host->on_key(event, value);
    }
    static void FSAPI register_var_by_name(void* storage, UINT32 type, const char* name) {
        if (active_host != nullptr && name != nullptr) active_host->on_register(storage, type, name);
    }
    static void FSAPI initialize_var_by_name(PMODULE_VAR var, const char* name) {
        if (active_host != nullptr && var != nullptr && name != nullptr) active_host->on_bind(var, name);
    }
    static void FSAPI unregister_var_by_name(const char* name) {
        if (active_host != nullptr && name != nullptr) active_host->on_unregister(name);
    }
    static PANELS table;
};

PANELS PanelCalls::table = {
    PanelCalls::lookup_var,         PanelCalls::trigger_key_event,     PanelCalls::register_var_by_name,
    PanelCalls::initialize_var_by_name, PanelCalls::unregister_var_by_name,
};

// Marks the host and gauge whose code runs for the duration of a call.
class Host::Call {
public:
    Call(Host& host, Gauge& gauge) : saved_host_(active_host), saved_gauge_(host.current_), host_(host) {
        active_host = &host;
        host.current_ = &gauge;
    }
    ~Call() {
        active_host = saved_host_;
        host_.current_ = saved_gauge_;
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    Host* saved_host_;
    Gauge* saved_gauge_;
    Host& host_;
};

FLAGS32 mouse_event_flags(MouseKind kind) {
    switch (kind) {
        case MouseKind::Click: return MOUSE_LEFTSINGLE;
        case MouseKind::Repeat: return MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT;
        case MouseKind::Drag: return MOUSE_LEFTDRAG;
    }
    return 0;
}

FLAGS32 mouse_accept_flag(MouseKind kind) {
    switch (kind) {
        case MouseKind::Click: return MOUSE_LEFTSINGLE;
        case MouseKind::Repeat: return MOUSE_DOWN_REPEAT;
        case MouseKind::Drag: return MOUSE_LEFTDRAG;
    }
    return 0;
}

Gauge::Gauge(std::shared_ptr<Module> module, int instance) : module_(std::move(module)), instance_(instance) {
    elements_.resize(module_->chain().size());
    kinds_.resize(module_->chain().size());
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        elements_[i].flags = module_->chain()[i].declared_flags;
        kinds_[i] = &element_kind(*module_->chain()[i].header);
    }
}

Host::Host(std::filesystem::path gauges_dir) : gauges_dir_(std::move(gauges_dir)) {
#if !defined(_WIN32)
    // Libraries named without a path (the sound library) are found beside
    // the modules, as the simulator finds them beside its own program.
    const std::string dir = gauges_dir_.string();
    const char* dirs[] = {dir.c_str()};
    libsvc_set_search_dirs(dirs, 1);
#else
    // Windows searches the program's directory, the system's and the one
    // named here (in place of the current directory); the sound library
    // lies beside the modules, not the program.
    SetDllDirectoryA(std::filesystem::absolute(gauges_dir_).make_preferred().string().c_str());
#endif
}

Host::~Host() {
    // Kill what still runs, newest first, so modules unload cleanly. The
    // observer may already be gone: teardown is not reported.
    observer_ = nullptr;
    while (!gauges_.empty()) kill(gauges_.back());
}

std::shared_ptr<Module> Host::module_for(const std::string& name) {
    if (auto loaded = modules_[name].lock()) return loaded;
    auto module = std::make_shared<Module>(gauges_dir_, name, &PanelCalls::table);
    modules_[name] = module;
    return module;
}

Gauge& Host::add(const std::string& name) {
    std::shared_ptr<Module> module = module_for(name);
    auto& live = instances_[name];
    const int instance = live.empty() ? 1 : live.rbegin()->first + 1;
    const auto placed = gauges_.emplace(gauges_.end(), std::move(module), instance);
    live.emplace(instance, placed);
    return *placed;
}

void Host::drop(Gauge& gauge) {
    gauge.alive_ = false;
    const auto by_name = instances_.find(gauge.name());
    const auto placed = by_name->second.find(gauge.instance_);
    const auto in_list = placed->second;
    by_name->second.erase(placed);
    if (by_name->second.empty()) instances_.erase(by_name);
    // Dropping the last instance's reference unloads the module.
    gauges_.erase(in_list);
}

std::vector<Gauge*> Host::load(std::span<const std::string> names) {
    std::vector<Gauge*> loaded;
    try {
        for (const std::string& name : names) loaded.push_back(&add(name));
    } catch (...) {
        // Nothing of a set that cannot load stays behind.
        for (Gauge* g : loaded) drop(*g);
        throw;
    }
    for (Gauge* g : loaded) send_service(*g, PANEL_SERVICE_PRE_INSTALL);
    for (Gauge* g : loaded) send_service(*g, PANEL_SERVICE_PRE_INITIALIZE);
    return loaded;
}

Gauge& Host::load(const std::string& name) {
    const std::string names[] = {name};
    return *load(names).front();
}

void Host::send_service(Gauge& gauge, SINT32 service_id) {
    Call call(*this, gauge);
    gauge.module().call_gauge(service_id, 0);
}

void Host::service(Gauge& gauge, SINT32 service_id) {
    if (!gauge.alive_) return;
    send_service(gauge, service_id);
}

void Host::frame() {
    ++frame_number_;
    for (Gauge& gauge : gauges_) {
        if (gauge.alive_) update_gauge(gauge);
    }
    // The simulator's tick counter runs between panel frames, so a value set
    // before a frame is the one that frame sees. Without the model the
    // counter stands still and whoever drives the host sets it.
    if (model_enabled_) sim_.set(TICK18, sim_.get(TICK18) + 1);
}

void Host::update_gauge(Gauge& gauge) {
    // One list reused by every update: its capacity stays, so a frame
    // allocates nothing for it once the longest refresh table has been seen.
    lookups_.clear();
    recording_lookups_ = true;
    send_service(gauge, PANEL_SERVICE_PRE_UPDATE);
    recording_lookups_ = false;

    {
        Call call(*this, gauge);
        for (std::size_t i = 0; i < gauge.elements_.size(); ++i) evaluate(gauge, i);
    }
    send_service(gauge, PANEL_SERVICE_PRE_DRAW);
    if (observer_ != nullptr) observer_->on_frame(frame_number_, gauge, lookups_);
}

void Host::evaluate(Gauge& gauge, std::size_t index) {
    ELEMENT_HEADER& e = *gauge.module().chain()[index].header;
    const ElementKind& kind = *gauge.kinds_[index];
    ElementState& state = gauge.elements_[index];
    // The records are the module's and shared by its instances; each instance
    // keeps its own flags and text, swapped in around its callbacks. The
    // caller marks the gauge's code as running (Call).
    e.image_flags = state.flags;
    if (kind.text) field<char*>(e, *kind.text) = state.text.data();
    for (std::size_t a = 0; a < kind.axes.size(); ++a) {
        const ElementAxis& axis = kind.axes[a];
        // Every callback finds all of the element's variables just refreshed.
        for (const Field source : kind.sources) {
            MODULE_VAR& var = field<MODULE_VAR>(e, source);
            var.var_old = var.var_value;
            var.var_value = sim_.get(var.id);
        }
        // An axis without a callback shows its own source value.
        state.values[a] = gauge.module().call_update(e, kind, a).value_or(field<MODULE_VAR>(e, axis.source).var_value);
    }
    if (kind.text) {
        state.text.back() = '\0';
        field<char*>(e, *kind.text) = nullptr;
    }
    state.flags = e.image_flags;
    state.evaluated = true;
}

namespace {

// Point and box arithmetic in 64 bits: a dragged pointer may be reported
// anywhere in the 32-bit range, far outside its area.
bool inside(PIXPOINT p, const PIXBOX& b) {
    const std::int64_t x = p.x, y = p.y;
    return x >= b.x && y >= b.y && x < std::int64_t{b.x} + b.w && y < std::int64_t{b.y} + b.h;
}

// The point relative to the box's top-left corner, saturated to 32 bits.
PIXPOINT relative_to(PIXPOINT p, const PIXBOX& b) {
    const auto saturate = [](std::int64_t v) {
        return static_cast<SINT32>(std::clamp<std::int64_t>(v, std::numeric_limits<SINT32>::min(),
                                                            std::numeric_limits<SINT32>::max()));
    };
    return {saturate(std::int64_t{p.x} - b.x), saturate(std::int64_t{p.y} - b.y)};
}

}  // namespace

std::optional<std::size_t> Host::area_at(Gauge& gauge, MouseKind kind, PIXPOINT at) const {
    const FLAGS32 accept = mouse_accept_flag(kind);
    std::span<MOUSERECT> rects = gauge.mouse();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MOUSERECT& r = rects[i];
        if (r.rect_type != MOUSE_RECT_CHILD || (r.mouse_flags & accept) == 0) continue;
        if (inside(at, r.relative_box)) return i;
    }
    return std::nullopt;
}

void Host::deliver(Gauge& gauge, std::size_t area, PIXPOINT at, FLAGS32 flags) {
    const MOUSERECT& r = gauge.mouse()[area];
    if (r.mouse_function == nullptr) return;
    Call call(*this, gauge);
    gauge.module().call_mouse(r, relative_to(at, r.relative_box), flags);
}

std::optional<std::size_t> Host::mouse(Gauge& gauge, MouseKind kind, PIXPOINT at, std::span<const PIXPOINT> then) {
    if (!gauge.alive_) return std::nullopt;
    const std::optional<std::size_t> area = area_at(gauge, kind, at);
    if (!area) return std::nullopt;
    const FLAGS32 flags = mouse_event_flags(kind);
    deliver(gauge, *area, at, flags);
    // A drag stays with the area it started in, wherever the pointer goes.
    if (kind == MouseKind::Drag) {
        for (const PIXPOINT& p : then) deliver(gauge, *area, p, flags);
    }
    return area;
}

std::optional<std::size_t> Host::drag_begin(Gauge& gauge, PIXPOINT at) {
    drag_.reset();
    if (!gauge.alive_) return std::nullopt;
    const std::optional<std::size_t> area = area_at(gauge, MouseKind::Drag, at);
    if (!area) return std::nullopt;
    drag_ = Drag{&gauge, *area};
    deliver(gauge, *area, at, mouse_event_flags(MouseKind::Drag));
    return area;
}

bool Host::drag_move(PIXPOINT to) {
    if (!drag_) return false;
    deliver(*drag_->gauge, drag_->area, to, mouse_event_flags(MouseKind::Drag));
    return true;
}

void Host::kill(Gauge& gauge) {
    if (!gauge.alive_) return;
    if (drag_ && drag_->gauge == &gauge) drag_.reset();
    send_service(gauge, PANEL_SERVICE_PRE_KILL);
    // Forgotten while the module is still loaded: its bound records are written.
    if (instances_.at(gauge.name()).size() == 1) named_.forget_module(&gauge.module());
    drop(gauge);
}

Gauge* Host::find(const std::string& name, int instance) {
    const auto by_name = instances_.find(name);
    if (by_name == instances_.end()) return nullptr;
    const auto placed = by_name->second.find(instance);
    return placed == by_name->second.end() ? nullptr : &*placed->second;
}

Gauge* Host::newest(const std::string& name) {
    const auto by_name = instances_.find(name);
    return by_name == instances_.end() ? nullptr : &*by_name->second.rbegin()->second;
}

std::vector<Gauge*> Host::gauges() {
    std::vector<Gauge*> live;
    for (Gauge& g : gauges_) {
        if (g.alive_) live.push_back(&g);
    }
    return live;
}

void Host::on_lookup(MODULE_VAR* var) {
    var->var_old = var->var_value;
    var->var_value = sim_.get(var->id);
    if (recording_lookups_) lookups_.push_back(var->id);
}

void Host::on_key(ID event, UINT32 value) {
    KeyEvent key{event, static_cast<std::int32_t>(value), current_ != nullptr ? current_->name() : std::string()};
    if (keys_.size() == kKeptKeyEvents) keys_.pop_front();
    keys_.push_back(key);
    ++keys_sent_;
    if (observer_ != nullptr) observer_->on_key(key);
    if (model_enabled_) model_.apply(sim_, key);
}

void Host::on_register(void* storage, UINT32 type, const char* name) {
    named_.add(name, storage, type, current_ != nullptr ? &current_->module() : nullptr);
    if (observer_ != nullptr && current_ != nullptr) observer_->on_named(NamedCall::Register, name, *current_, false);
}

void Host::on_bind(MODULE_VAR* var, const char* name) {
    const bool bound = named_.bind(var, name, current_ != nullptr ? &current_->module() : nullptr);
    if (observer_ != nullptr && current_ != nullptr) observer_->on_named(NamedCall::Bind, name, *current_, bound);
}

void Host::on_unregister(const char* name) {
    named_.withdraw(name);
    if (observer_ != nullptr && current_ != nullptr) observer_->on_named(NamedCall::Unregister, name, *current_, false);
}

}  // namespace host
