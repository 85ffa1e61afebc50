/*
 * Produces the records of a scenario's trace as JSON. Some are built as Json and dumped; frame,
 * key and named-call records are formatted straight into a LineBuffer, where a writer asks room()
 * for an upper bound, writes through a raw pointer and commits the end. Frame records can also go
 * through a FrameRecordCache, which supplies the bytes of lookups and elements whose inputs have
 * not changed. TracePrinter ties these together: its callbacks write into one buffer, and
 * end_line() decides when that buffer goes to the stream.
 */
#include "host/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <ostream>

#include "host/element_kinds.h"
#include "platform/libsvc.h"
#if defined(GAUGES_WITH_I386)
#include "host/i386_process.h"
#endif

namespace host {

// write_frame_record writes this same record by hand, so the keys, their order and the element
// numbers counted from 1 must change in both.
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

namespace {

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

}  // namespace

// The pointer holds until the next room() or append(), which may move the text to a larger block.
// Only committed bytes are carried over, so a writer commits before it asks again.
char* LineBuffer::room(std::size_t bytes) {
    if (capacity_ - size_ < bytes) {
        // Capacity at least doubles, so that many short appends seldom copy: a first request for
        // 100 bytes allocates 4096, and the next growth gives 12288 unless more is needed.
        const std::size_t grown = std::max(size_ + bytes, 2 * capacity_ + 4096);
        std::unique_ptr<char[]> larger(new char[grown]);
        if (size_ != 0) std::memcpy(larger.get(), data_.get(), size_);
        data_ = std::move(larger);
        capacity_ = grown;
    }
    return data_.get() + size_;
}

// The text must not lie in this buffer itself: room() may free the block it points into before it
// is copied.
void LineBuffer::append(std::string_view text) { commit(put(room(text.size()), text)); }

FrameRecordCache::Entry& FrameRecordCache::entry(const Gauge* gauge) {
    // A run that loads and kills gauges again and again leaves entries of
    // gauges gone; they are only ever compared, never followed.
    constexpr std::size_t kMostEntries = 4096;
    // Clearing ends every reference handed out earlier. A gauge that already has an entry does not
    // cause it, however full the map is.
    if (entries_.size() >= kMostEntries && entries_.find(gauge) == entries_.end()) entries_.clear();
    return entries_[gauge];
}

namespace {

// A NaN with the same bits counts as equal, which == would deny, so an axis that stays NaN can
// still be taken from the cache.
bool same_values(const std::array<double, kMaxAxes>& a, const std::array<double, kMaxAxes>& b) {
    // Bit for bit: 0 and -0 are written differently.
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// An element's part of a frame record, from "{" to "}".
char* write_element(char* p, std::size_t i, const ElementKind& kind, const ElementState& s, std::string_view text) {
    // Indexed by hidden, then by bright, so both flags cost one copy.
    static constexpr std::string_view kFlags[2][2] = {
        {",\"hidden\":false,\"bright\":false", ",\"hidden\":false,\"bright\":true"},
        {",\"hidden\":true,\"bright\":false", ",\"hidden\":true,\"bright\":true"},
    };
    p = put(p, "{\"i\":");
    p = write_unsigned(p, i + 1);
    p = put(p, kFlags[s.hidden()][s.bright()]);
    if (kind.text) {
        p = put(p, ",\"text\":");
        p = write_cp1252_string(p, text);
    }
    for (std::size_t a = 0; a < kind.axes.size(); ++a) {
        // The axes' names are short plain words: nothing to escape.
        p = put(p, ",\"");
        p = put(p, kind.axes[a].name);
        p = put(p, "\":");
        p = write_number(p, s.values[a]);
    }
    *p++ = '}';
    return p;
}

}  // namespace

void write_frame_record(LineBuffer& out, long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups,
                        FrameRecordCache* cache) {
    FrameRecordCache::Entry* kept = cache != nullptr ? &cache->entry(&gauge) : nullptr;
    const std::string& name = gauge.name();
    char* p = out.room(64 + string_bound(name.size()));
    p = put(p, "{\"frame\":");
    p = write_integer(p, frame);
    p = put(p, ",\"gauge\":");
    p = write_string(p, name);
    p = put(p, ",\"instance\":");
    p = write_integer(p, gauge.instance());
    p = put(p, ",\"lookups\":[");
    out.commit(p);
    // The order of the tokens counts too, as the bytes follow it. A new entry has no lookups and
    // no bytes, which is already right for an empty list.
    if (kept != nullptr && kept->lookups == lookups) {
        out.append(kept->lookup_bytes);
    } else {
        p = out.room(lookups.size() * (kMaxNumberChars + 1));
        char* const start = p;
        for (std::size_t k = 0; k < lookups.size(); ++k) {
            if (k != 0) *p++ = ',';
            p = write_unsigned(p, lookups[k]);
        }
        out.commit(p);
        // The start pointer is still valid here: commit() only moves the end, and room() has not
        // been called since.
        if (kept != nullptr) {
            kept->lookups = lookups;
            kept->lookup_bytes.assign(start, p);
        }
    }
    out.append("],\"elements\":[");

    // The words around one element, beside its text and numbers.
    constexpr std::size_t kElementWords = 128;
    const auto& chain = gauge.module().chain();
    // A new gauge may stand at the address of one that is gone, with a chain of another length.
    // Slots that survive the resize are still compared before use.
    if (kept != nullptr && kept->elements.size() != chain.size()) kept->elements.resize(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        FrameRecordCache::Element* e = kept != nullptr ? &kept->elements[i] : nullptr;
        // The same type is the same kind: not looked up again.
        const bool same_kind = e != nullptr && e->kind != nullptr && e->type == chain[i].header->element_type;
        const ElementKind& kind = same_kind ? *e->kind : element_kind(*chain[i].header);
        const ElementState& s = gauge.element(i);
        const std::string_view text = kind.text ? s.shown_text() : std::string_view();
        // Everything variable that the bytes depend on is compared. The element's number and
        // leading comma need no check: both follow from i, and slot i serves only element i.
        if (same_kind && e->flags == s.flags && same_values(e->values, s.values) && e->text == text) {
            out.append(e->bytes);
            continue;
        }
        // An upper bound, since the writers below do not check for space: one byte for the comma,
        // and for each axis a number and 16 more, of which four are punctuation and twelve are
        // left for the name.
        p = out.room(1 + kElementWords + string_bound(text.size()) + kind.axes.size() * (kMaxNumberChars + 16));
        char* const start = p;
        if (i != 0) *p++ = ',';
        p = write_element(p, i, kind, s, text);
        out.commit(p);
        if (e != nullptr) {
            e->kind = &kind;
            e->type = chain[i].header->element_type;
            e->flags = s.flags;
            e->values = s.values;
            e->text.assign(text);
            e->bytes.assign(start, p);
        }
    }
    out.append("]}");
}

void append_frame_record(std::string& out, long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups,
                         FrameRecordCache* cache) {
    LineBuffer line;
    write_frame_record(line, frame, gauge, lookups, cache);
    // The view points into the local buffer, so the text is copied out before that buffer goes.
    out += line.view();
}

SoundState probe_sound() {
    SoundState state;
    state.loaded = GetModuleHandleA("GaugeSound") != nullptr;
#if defined(_WIN32)
    // In this branch refs stays empty, which sound_record reports as "unknown". The text starts as
    // "0" so that an unset variable counts as no calls.
    char text[16] = "0";
    GetEnvironmentVariableA("GAUGESOUND_CALLS_TerminateSounds", text, sizeof text);
    state.terminate_calls = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
#else
    state.refs = libsvc_refs("GaugeSound");
    state.terminate_calls = libsvc_call_count("GaugeSound", "TerminateSounds");
#endif
#if defined(GAUGES_WITH_I386)
    // The 32-bit library in the emulated process keeps its count in that
    // process's environment, as it does on Windows.
    if (i386::Process* process = i386::Process::existing()) {
        if (i386::Image* library = process->find("GaugeSound")) {
            state.loaded = true;
            state.refs = *state.refs + library->refs;
        }
        if (const auto text = process->environment("GAUGESOUND_CALLS_TerminateSounds")) {
            // The calls of both libraries add up: 2 in the host and 3 in the emulated process are
            // reported as 5.
            state.terminate_calls += static_cast<unsigned>(std::strtoul(text->c_str(), nullptr, 10));
        }
    }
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
    // A name without a value gives null, which keeps it apart from one whose value is 0.
    return {{"named_value", name}, {"registered", named.registered(name)}, {"value", value ? Json(*value) : Json()}};
}

namespace {

const char* named_call_name(NamedCall call) {
    switch (call) {
        case NamedCall::Register: return "register";
        case NamedCall::Bind: return "bind";
        case NamedCall::Unregister: return "unregister";
    }
    // Reached by a value with no case above; the record is still written, with an empty word.
    return "";
}

}  // namespace

TracePrinter::~TracePrinter() {
    // An exception that left a destructor would end the program, so it stops here.
    try {
        flush();
    } catch (...) {
        // A stream that throws on a failed write: nothing more can be printed.
    }
}

void TracePrinter::flush() {
    const std::string_view text = line_.view();
    // This hands the text to the stream but does not flush the stream itself.
    if (!text.empty()) out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    line_.clear();
}

void TracePrinter::end_line() {
    line_.append("\n");
    // With a hold of 0 the newline alone reaches the limit, so a line goes out at once; with
    // 65536, lines gather until the buffer holds that many bytes. Testing after the newline means
    // that whole lines are written.
    if (line_.view().size() >= hold_) flush();
}

void TracePrinter::line(const Json& record) {
    // dump() builds its own text; records printed this way are the rare ones.
    line_.append(dump(record));
    end_line();
}

void TracePrinter::on_key(const KeyEvent& key) {
    // The fixed words take 26 bytes and the two numbers at most 10 and 11, so 64 covers them; the
    // gauge's name is bounded separately.
    char* p = line_.room(64 + string_bound(key.gauge.size()));
    p = put(p, "{\"key\":");
    p = write_unsigned(p, key.id);
    p = put(p, ",\"value\":");
    p = write_integer(p, key.value);
    p = put(p, ",\"gauge\":");
    p = write_string(p, key.gauge);
    *p++ = '}';
    line_.commit(p);
    end_line();
}

void TracePrinter::on_named(NamedCall call, const std::string& name, const Gauge& caller, bool bound) {
    const std::string_view call_name = named_call_name(call);
    char* p = line_.room(64 + string_bound(call_name.size()) + string_bound(name.size()) +
                         string_bound(caller.name().size()));
    p = put(p, "{\"named\":");
    p = write_string(p, call_name);
    p = put(p, ",\"name\":");
    p = write_string(p, name);
    p = put(p, ",\"gauge\":");
    p = write_string(p, caller.name());
    p = put(p, bound ? ",\"bound\":true}" : ",\"bound\":false}");
    line_.commit(p);
    end_line();
}

void TracePrinter::on_frame(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) {
    // The cache lives as long as the printer, so a gauge's elements are compared with those it
    // last had written.
    write_frame_record(line_, frame, gauge, lookups, &records_);
    end_line();
}

}  // namespace host
