#include "host/trace.h"

#include <cstdlib>
#include <ostream>

#include "host/element_kinds.h"
#include "platform/libsvc.h"

namespace host {

Json frame_record(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) {
    Json elements = Json::array();
    const auto& chain = gauge.module().chain();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementKind& kind = element_kind(*chain[i].header);
        const ElementState& s = gauge.element(i);
        Json e;
        e["i"] = i + 1;
        e["hidden"] = s.hidden();
        e["bright"] = s.bright();
        if (kind.text) e["text"] = cp1252_to_utf8(s.shown_text());
        for (std::size_t a = 0; a < kind.axes.size(); ++a) e[kind.axes[a].name] = number(s.values[a]);
        elements.push_back(std::move(e));
    }
    Json record;
    record["frame"] = frame;
    record["gauge"] = gauge.name();
    record["instance"] = gauge.instance();
    record["lookups"] = lookups;
    record["elements"] = std::move(elements);
    return record;
}

SoundState probe_sound() {
    SoundState state;
    state.loaded = GetModuleHandleA("GaugeSound") != nullptr;
#if defined(_WIN32)
    char text[16] = "0";
    GetEnvironmentVariableA("GAUGESOUND_CALLS_TerminateSounds", text, sizeof text);
    state.terminate_calls = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
#else
    state.refs = libsvc_refs("GaugeSound");
    state.terminate_calls = libsvc_call_count("GaugeSound", "TerminateSounds");
#endif
    return state;
}

Json sound_record(const SoundState& sound) {
    return {{"sound",
             {{"loaded", sound.loaded},
              {"refs", sound.refs ? Json(*sound.refs) : Json("unknown")},
              {"terminate_calls", sound.terminate_calls}}}};
}

Json named_value_record(const NamedVars& named, const std::string& name) {
    const auto value = named.value(name);
    return {{"named_value", name}, {"registered", named.registered(name)}, {"value", value ? Json(*value) : Json()}};
}

namespace {

const char* named_call_name(NamedCall call) {
    switch (call) {
        case NamedCall::Register: return "register";
        case NamedCall::Bind: return "bind";
        case NamedCall::Unregister: return "unregister";
    }
    return "";
}

}  // namespace

void TracePrinter::line(const Json& record) { out_ << dump(record) << '\n'; }

void TracePrinter::on_key(const KeyEvent& key) { line({{"key", key.id}, {"value", key.value}, {"gauge", key.gauge}}); }

void TracePrinter::on_named(NamedCall call, const std::string& name, const Gauge& caller, bool bound) {
    line({{"named", named_call_name(call)}, {"name", name}, {"gauge", caller.name()}, {"bound", bound}});
}

void TracePrinter::on_frame(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) {
    line(frame_record(frame, gauge, lookups));
}

}  // namespace host
