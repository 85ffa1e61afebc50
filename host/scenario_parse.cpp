// Reading a scenario: its shape, every step, and whether the gauges and
// instances it names will be there when it runs.
#include "host/scenario.h"

#include <limits>
#include <map>
#include <set>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "host/panel_config.h"
#include "host/token_values.h"

namespace host {

namespace {

// Turns a scenario's JSON into typed steps and refuses a bad one with a message that says where it
// is wrong, before a step is run. read_scenario reads the file and hands the document to
// parse_scenario, which takes the gauge list first and then the steps in order. parse_step looks
// at nothing but one step's own JSON; parse_scenario then checks the result against the modules,
// live instances and open drag that earlier entries have left. The two checker classes carry that
// state, so entries must reach them in running order. Complaints about the document go through
// fail, which never returns.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw HostError(where + ": " + what); }

// Counts from 1 for the reader: index 0 is reported as "step 1".
std::string step_name(std::size_t index) { return "step " + std::to_string(index + 1); }

// The result refers into `object`, so it must not outlive the document. Callers make sure
// beforehand that `object` is a JSON object.
const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) fail(where, std::string("\"") + key + "\" is missing");
    return *found;
}

std::string text(const Json& value, const std::string& where, const char* what) {
    if (!value.is_string()) fail(where, std::string(what) + " must be a string");
    return value.get<std::string>();
}

// Both bounds are inclusive. `hi` must not be negative, because it is also compared as an unsigned
// number. A value written with a fraction, even 3.0, is refused and not rounded.
long long integer(const Json& value, const std::string& where, const char* what, long long lo, long long hi) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // Has to come before the cast below: 18446744073709551615 would turn into -1 there and
        // pass as a pixel coordinate, whose range includes -1.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(hi)) {
            fail(where, std::string(what) + " is out of range");
        }
        const long long v = value.is_number_unsigned() ? static_cast<long long>(value.get<std::uint64_t>())
                                                       : value.get<long long>();
        if (v < lo || v > hi) fail(where, std::string(what) + " is out of range");
        return v;
    }
    // No return is needed after this, since fail is declared as never returning.
    fail(where, std::string(what) + " must be an integer");
}

// Makes a misspelt optional key an error: without this, "instnce": 2 would be ignored and the step
// would quietly act on instance 1.
void only_keys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) fail(where, "unknown key \"" + excerpt(key) + "\"");
    }
}

PIXPOINT pixel(const Json& x, const Json& y, const std::string& where) {
    // Coordinates run from -1048576 to 1048576, so the casts to SINT32 lose nothing. Negative
    // points are let through here.
    constexpr long long lim = 1 << 20;
    return {static_cast<SINT32>(integer(x, where, "x", -lim, lim)), static_cast<SINT32>(integer(y, where, "y", -lim, lim))};
}

// Instances count from 1, and a missing "instance" means the first one, not the newest. A kill
// step needs the other meaning and so tests for the key itself before calling this.
int instance_of(const Json& object, const std::string& where) {
    const auto found = object.find("instance");
    if (found == object.end()) return 1;
    return static_cast<int>(integer(*found, where, "\"instance\"", 1, 1 << 20));
}

// The kind is whichever of the nine known keys the object has. The branch for it checks the
// allowed keys, then returns a step or fails. Whether a named gauge or instance exists is not
// asked here; parse_scenario does that with the returned step.
Step parse_step(const Json& s, const std::string& where) {
    if (!s.is_object()) fail(where, "a step must be an object");
    const char* kinds[] = {"set", "frames", "service", "mouse", "load", "kill", "model", "probe", "snapshot"};
    std::string kind;
    // Goes on after a match so that a second kind is noticed: {"set": {}, "frames": 1} is refused
    // as having both, where stopping early would leave the choice to the order of this list.
    for (const char* k : kinds) {
        if (s.contains(k)) {
            if (!kind.empty()) fail(where, "has both \"" + kind + "\" and \"" + k + "\"");
            kind = k;
        }
    }
    if (kind.empty()) {
        // An empty object has no first key to quote, so it is reported as "unknown step nothing".
        const std::string first = s.empty() ? std::string("nothing") : "\"" + excerpt(s.begin().key()) + "\"";
        fail(where, "unknown step " + first);
    }
    // The lookup on a const object needs the key to exist, which the loop above has established.
    const Json& body = s[kind];

    if (kind == "set") {
        only_keys(s, {"set"}, where);
        if (!body.is_object()) fail(where, "\"set\" must be an object of token: value");
        // The token parser does not know which step it is reading, so its message is thrown again
        // with the step's name in front.
        try {
            return step::Set{parse_token_values(body)};
        } catch (const HostError& e) {
            fail(where, e.what());
        }
    }
    if (kind == "frames") {
        only_keys(s, {"frames"}, where);
        // Zero is accepted and runs no frame. The upper limit also fits a long of 32 bits.
        return step::Frames{static_cast<long>(integer(body, where, "\"frames\"", 0, 10'000'000))};
    }
    if (kind == "service") {
        only_keys(s, {"service"}, where);
        if (!body.is_object()) fail(where, "\"service\" must be an object");
        only_keys(body, {"gauge", "id", "instance"}, where);
        return step::Service{text(member(body, "gauge", where), where, "\"gauge\""), instance_of(body, where),
                             static_cast<SINT32>(integer(member(body, "id", where), where, "\"id\"",
                                                         std::numeric_limits<SINT32>::min(),
                                                         std::numeric_limits<SINT32>::max()))};
    }
    if (kind == "mouse") {
        only_keys(s, {"mouse"}, where);
        if (!body.is_object()) fail(where, "\"mouse\" must be an object");
        only_keys(body, {"gauge", "x", "y", "event", "to", "instance"}, where);
        const std::string gauge = text(member(body, "gauge", where), where, "\"gauge\"");
        const int instance = instance_of(body, where);
        const std::string event = text(member(body, "event", where), where, "\"event\"");
        // The events of a drag spread over several steps. The one-step "drag" is not in this
        // table, so it falls through to the Mouse step below.
        const struct {
            const char* name;
            std::optional<step::Drag::Phase> phase;
        } drags[] = {{"drag-begin", step::Drag::Phase::Begin},
                     {"drag-move", step::Drag::Phase::Move},
                     {"drag-end", step::Drag::Phase::End}};
        for (const auto& d : drags) {
            if (event != d.name) continue;
            if (body.contains("to")) fail(where, "\"to\" belongs to a drag in one step (\"drag\")");
            // The point {0, 0} is a filler that stays in place for an End, which has no point of
            // its own; the other two phases overwrite it.
            step::Drag drag{gauge, instance, *d.phase, {0, 0}};
            if (drag.phase == step::Drag::Phase::End) {
                if (body.contains("x") || body.contains("y")) fail(where, "a drag ends where it last moved: no \"x\", \"y\"");
            } else {
                drag.at = pixel(member(body, "x", where), member(body, "y", where), where);
            }
            return drag;
        }
        // `kind` has no value until the event is matched below. An unknown event fails there, so a
        // Mouse step is not returned without one.
        step::Mouse m;
        m.gauge = gauge;
        m.instance = instance;
        m.at = pixel(member(body, "x", where), member(body, "y", where), where);
        if (event == "click") {
            m.kind = MouseKind::Click;
        } else if (event == "repeat") {
            m.kind = MouseKind::Repeat;
        } else if (event == "drag") {
            m.kind = MouseKind::Drag;
        } else {
            fail(where, "\"event\" must be \"click\", \"repeat\", \"drag\", \"drag-begin\", \"drag-move\" or "
                        "\"drag-end\", not \"" + excerpt(event) + "\"");
        }
        if (const auto to = body.find("to"); to != body.end()) {
            if (m.kind != MouseKind::Drag) fail(where, "\"to\" belongs to a drag");
            if (!to->is_array()) fail(where, "\"to\" must be a list of [x, y]");
            // Points keep the order of the list. An empty list passes and gives a drag with no
            // further points.
            for (const Json& p : *to) {
                if (!p.is_array() || p.size() != 2) fail(where, "\"to\" must be a list of [x, y]");
                m.then.push_back(pixel(p[0], p[1], where));
            }
        }
        return m;
    }
    if (kind == "load") {
        only_keys(s, {"load"}, where);
        return step::Load{text(body, where, "\"load\"")};
    }
    if (kind == "kill") {
        only_keys(s, {"kill", "instance"}, where);
        step::Kill k{text(body, where, "\"kill\""), std::nullopt};
        // Absence must stay distinct from 1: with instances 1 and 2 live, a kill without
        // "instance" takes 2, while instance_of alone would have answered 1.
        if (s.contains("instance")) k.instance = instance_of(s, where);
        return k;
    }
    if (kind == "model") {
        only_keys(s, {"model"}, where);
        if (!body.is_boolean()) fail(where, "\"model\" must be true or false");
        return step::ModelSwitch{body.get<bool>()};
    }
    if (kind == "snapshot") {
        only_keys(s, {"snapshot"}, where);
        if (!body.is_object()) fail(where, "\"snapshot\" must be an object");
        only_keys(body, {"gauge", "instance", "panel", "png", "night"}, where);
        step::Snapshot shot;
        shot.png = text(member(body, "png", where), where, "\"png\"");
        if (const auto night = body.find("night"); night != body.end()) {
            if (!night->is_boolean()) fail(where, "\"night\" must be true or false");
            shot.night = night->get<bool>();
        }
        const bool has_gauge = body.contains("gauge"), has_panel = body.contains("panel");
        // Equal flags mean both keys or neither, and both cases are refused.
        if (has_gauge == has_panel) fail(where, "a snapshot names either a \"gauge\" or a \"panel\"");
        if (has_gauge) {
            shot.gauge = text(body["gauge"], where, "\"gauge\"");
            shot.instance = instance_of(body, where);
        } else {
            if (body.contains("instance")) fail(where, "\"instance\" belongs to a gauge snapshot");
            shot.panel = text(body["panel"], where, "\"panel\"");
        }
        return shot;
    }
    // probe
    const std::string what = text(body, where, "\"probe\"");
    // "probe" is the one kind left at this point. Its "name" sits beside it in the step object,
    // and is allowed for "named" alone.
    if (what == "sound") {
        only_keys(s, {"probe"}, where);
        return step::ProbeSound{};
    }
    if (what == "named") {
        only_keys(s, {"probe", "name"}, where);
        return step::ProbeNamed{text(member(s, "name", where), where, "\"name\"")};
    }
    fail(where, "\"probe\" must be \"sound\" or \"named\", not \"" + excerpt(what) + "\"");
}

// Follows the instances that loads and kills make, so that a step naming a
// gauge instance that will not be live is refused before anything runs.
class InstanceCheck {
public:
    // The new number is one above the highest live one, or 1 when none is live. With 1, 2 and 3
    // live, killing 2 makes the next load 4, but killing 3 makes it 3 again. The host must number
    // in the same way, or steps would be checked against the wrong instances.
    void load(const std::string& name) {
        auto& live = live_[name];
        live.insert(live.empty() ? 1 : *live.rbegin() + 1);
    }
    void require(const std::string& name, int instance, const std::string& where) const {
        const auto found = live_.find(name);
        if (found == live_.end() || found->second.count(instance) == 0) {
            fail(where, "no live instance " + std::to_string(instance) + " of " + excerpt(name));
        }
    }
    void kill(const std::string& name, std::optional<int> instance, const std::string& where) {
        auto& live = live_[name];
        // Must precede the next line, which reads the last element of the set even when an
        // instance was given.
        if (live.empty()) fail(where, "no live instance of " + excerpt(name) + " to kill");
        const int which = instance.value_or(*live.rbegin());
        require(name, which, where);
        live.erase(which);
        // Killing the dragged instance ends its drag, so a later move or end is refused even if a
        // new load gets the same number.
        if (drag_ && *drag_ == std::pair{name, which}) drag_.reset();
    }
    // A drag's moves and end name the instance its begin named.
    void drag(const step::Drag& d, const std::string& where) {
        require(d.gauge, d.instance, where);
        const std::pair<std::string, int> who{d.gauge, d.instance};
        // A begin replaces a drag that has not ended, so there is one open drag at most.
        if (d.phase == step::Drag::Phase::Begin) {
            drag_ = who;
            return;
        }
        // With no drag open, the empty optional differs from every pair, so this covers both a
        // missing begin and a begin on another instance.
        if (drag_ != who) {
            fail(where, "no drag of " + excerpt(d.gauge) + " instance " + std::to_string(d.instance) +
                            " has begun (\"drag-begin\")");
        }
        if (d.phase == step::Drag::Phase::End) drag_.reset();
    }

private:
    // Live instance numbers by gauge name. A name may be present with an empty set, which counts
    // the same as an absent one.
    std::map<std::string, std::set<int>> live_;
    std::optional<std::pair<std::string, int>> drag_;
};

// Remembers the names it has tried, so a gauge loaded many times in a scenario is probed once.
class ModuleCheck {
public:
    explicit ModuleCheck(std::filesystem::path dir) : dir_(std::move(dir)) {}
    void require(const std::string& name, const std::string& where) {
        // The name is recorded before the probe. That does no harm when the probe fails, because
        // the failure ends the whole parse.
        if (!checked_.insert(name).second) return;
        try {
            // Load it once to be sure it is a module; nothing is called.
            Module probe(dir_, name, nullptr);
        } catch (const HostError& e) {
            fail(where, e.what());
        }
    }

private:
    std::filesystem::path dir_;
    std::set<std::string> checked_;
};

}  // namespace

void require_writable(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    // Passed so that a file system error makes these queries answer false instead of throwing
    // something other than HostError. Its value is not looked at.
    std::error_code ec;
    const std::string name = file.string();
    if (name.empty()) throw HostError("an output file needs a name");
    if (fs::is_directory(file, ec)) throw HostError("cannot write " + name + ": it is a folder");
    // A bare name such as "out.png" has no parent path, so the current folder is the one checked.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        throw HostError("cannot write " + name + ": there is no folder " + folder.string());
    }
#if defined(_WIN32)
    // Windows keeps no write permission on folders that access() could see.
    const bool writable = !fs::exists(file, ec) || _access(name.c_str(), 2) == 0;
#else
    // An existing file is asked for its own write permission. For a new one the folder decides,
    // and it must allow both writing and searching. Nothing is created by the check.
    const bool writable = fs::exists(file, ec) ? access(name.c_str(), W_OK) == 0
                                               : access(folder.c_str(), W_OK | X_OK) == 0;
#endif
    if (!writable) throw HostError("cannot write " + name + ": permission denied");
}

Scenario parse_scenario(const Json& document, const std::filesystem::path& gauges_dir) {
    if (!document.is_object()) fail("scenario", "must be a JSON object with \"gauges\" and \"steps\"");
    only_keys(document, {"gauges", "steps"}, "scenario");
    Scenario scenario;
    ModuleCheck modules(gauges_dir);
    InstanceCheck instances;

    const Json& gauges = member(document, "gauges", "scenario");
    if (!gauges.is_array()) fail("scenario", "\"gauges\" must be a list of gauge names");
    // Listing a gauge twice makes instances 1 and 2 of it. This runs before the steps because they
    // may refer to these instances.
    for (const Json& g : gauges) {
        const std::string name = text(g, "\"gauges\"", "a gauge name");
        modules.require(name, "\"gauges\"");
        instances.load(name);
        scenario.gauges.push_back(name);
    }

    const Json& steps = member(document, "steps", "scenario");
    if (!steps.is_array()) fail("scenario", "\"steps\" must be a list");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string where = step_name(i);
        // The pointers taken below look into this variable, so it may be moved into the scenario
        // only after the last check.
        Step step = parse_step(steps[i], where);
        if (const auto* s = std::get_if<step::Service>(&step)) {
            instances.require(s->gauge, s->instance, where);
        } else if (const auto* m = std::get_if<step::Mouse>(&step)) {
            instances.require(m->gauge, m->instance, where);
        } else if (const auto* d = std::get_if<step::Drag>(&step)) {
            instances.drag(*d, where);
        } else if (const auto* l = std::get_if<step::Load>(&step)) {
            modules.require(l->gauge, where);
            instances.load(l->gauge);
        } else if (const auto* k = std::get_if<step::Kill>(&step)) {
            instances.kill(k->gauge, k->instance, where);
        } else if (const auto* shot = std::get_if<step::Snapshot>(&step)) {
            try {
                require_writable(shot->png);
            } catch (const HostError& e) {
                fail(where, e.what());
            }
            if (!shot->gauge.empty()) {
                instances.require(shot->gauge, shot->instance, where);
            } else {
                try {
                    // Read for its errors alone; the result is dropped, and the step keeps just
                    // the path.
                    read_panel(shot->panel);
                } catch (const HostError& e) {
                    fail(where, e.what());
                }
            }
        }
        scenario.steps.push_back(std::move(step));
    }
    return scenario;
}

Scenario read_scenario(const std::filesystem::path& file, const std::filesystem::path& gauges_dir) {
    // Stays outside the try, so errors from reading the file pass on unchanged. Those from parsing
    // get the file name in front, as in: demo.json: step 3: unknown step "pause".
    const Json document = read_json_file(file, "scenario");
    try {
        return parse_scenario(document, gauges_dir);
    } catch (const HostError& e) {
        throw HostError(file.string() + ": " + e.what());
    }
}

}  // namespace host
