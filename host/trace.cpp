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

void append_frame_record(std::string& out, long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) {
    out += "{\"frame\":";
    append_integer(out, frame);
    out += ",\"gauge\":";
    append_string(out, gauge.name());
    out += ",\"instance\":";
    append_integer(out, gauge.instance());
    out += ",\"lookups\":[";
    for (std::size_t k = 0; k < lookups.size(); ++k) {
        if (k != 0) out += ',';
        append_unsigned(out, lookups[k]);
    }
    out += "],\"elements\":[";
    const auto& chain = gauge.module().chain();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ElementKind& kind = element_kind(*chain[i].header);
        const ElementState& s = gauge.element(i);
        if (i != 0) out += ',';
        out += "{\"i\":";
        append_unsigned(out, i + 1);
        out += s.hidden() ? ",\"hidden\":true" : ",\"hidden\":false";
        out += s.bright() ? ",\"bright\":true" : ",\"bright\":false";
        if (kind.text) {
            out += ",\"text\":";
            append_cp1252_string(out, s.shown_text());
        }
        for (std::size_t a = 0; a < kind.axes.size(); ++a) {
            out += ',';
            append_string(out, kind.axes[a].name);
            out += ':';
            append_number(out, s.values[a]);
        }
        out += '}';
    }
    out += "]}";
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

void TracePrinter::line(const Json& record) {
    line_.clear();
    // dump() builds its own text; records printed this way are the rare ones.
    line_ += dump(record);
    flush_line();
}

void TracePrinter::flush_line() {
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void TracePrinter::on_key(const KeyEvent& key) {
    line_.clear();
    line_ += "{\"key\":";
    append_unsigned(line_, key.id);
    line_ += ",\"value\":";
    append_integer(line_, key.value);
    line_ += ",\"gauge\":";
    append_string(line_, key.gauge);
    line_ += '}';
    flush_line();
}

void TracePrinter::on_named(NamedCall call, const std::string& name, const Gauge& caller, bool bound) {
    line_.clear();
    line_ += "{\"named\":";
    append_string(line_, named_call_name(call));
    line_ += ",\"name\":";
    append_string(line_, name);
    line_ += ",\"gauge\":";
    append_string(line_, caller.name());
    line_ += bound ? ",\"bound\":true}" : ",\"bound\":false}";
    flush_line();
}

void TracePrinter::on_frame(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) {
    line_.clear();
    append_frame_record(line_, frame, gauge, lookups);
    flush_line();
}

}  // namespace host
