// The trace: one line of JSON per record the host produces while it runs a
// scenario. Its form is a stable interface for panel designers; every record
// is built here.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/host.h"
#include "host/json.h"

namespace host {

// The record of one gauge's part of a frame: the tokens its update looked up
// and, for each element, its visibility and the kind's axes by name.
Json frame_record(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups);
// A line of the trace as it is written: grows as needed, keeps its memory
// from line to line, and writes nothing it does not need (no zero filling).
class LineBuffer {
public:
    // Room for `bytes` more at the end; write there, then commit the end.
    char* room(std::size_t bytes);
    void commit(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view text);
    void clear() { size_ = 0; }
    std::string_view view() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

// What a frame record's writer keeps from one frame to the next: by gauge,
// the text of its lookups and of each element as last written, with what it
// was written from. Most of a panel's elements show the same from frame to
// frame, and are copied rather than formatted again. It holds no reference
// to a gauge: what it copies is checked against the state first.
class FrameRecordCache {
public:
    struct Element {
        const ElementKind* kind = nullptr;  // none: nothing kept yet
        ELEMENT_TYPE type{};               // the kind's, as the record names it
        FLAGS32 flags = 0;
        std::array<double, kMaxAxes> values{};
        std::string text;   // a string's text as shown
        std::string bytes;  // its part of the record, from "{" to "}", after a comma but for the first
    };
    struct Entry {
        std::vector<std::uint32_t> lookups;
        std::string lookup_bytes;  // the lookups' numbers, comma separated
        std::vector<Element> elements;
    };
    // The entry of the gauge at `gauge`. The entries are forgotten when more
    // gauges than a panel holds have come and gone.
    Entry& entry(const Gauge* gauge);

private:
    std::unordered_map<const Gauge*, Entry> entries_;
};

// The same record's line (without its newline) written as it is, with no
// Json built: what dump(frame_record(...)) gives, byte for byte. The trace
// prints frames this way, with a cache.
void write_frame_record(LineBuffer& out, long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups,
                        FrameRecordCache* cache = nullptr);
void append_frame_record(std::string& out, long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups,
                         FrameRecordCache* cache = nullptr);

// What the sound probe reports: whether the library is loaded, the references
// held on it (unknown where the platform does not tell), and how often its
// TerminateSounds has been called in this process.
struct SoundState {
    bool loaded = false;
    std::optional<int> refs;
    unsigned terminate_calls = 0;
};
SoundState probe_sound();
Json sound_record(const SoundState& sound);

// What a probe of a named variable reports.
Json named_value_record(const NamedVars& named, const std::string& name);

// What a scenario's trace printer gathers before it writes: a few large
// writes cost far less than a write per record.
inline constexpr std::size_t kTraceHold = 64 * 1024;

// Prints what the host reports, one line per record, while it is the host's
// observer. The records it prints for every frame and key event are written
// straight into one reused buffer. With `hold`, lines are gathered until
// they pass that many bytes, and written together; flush() (and the
// destructor) write what is gathered, so that a run that stops on an error
// still prints every record before it.
class TracePrinter : public Observer {
public:
    explicit TracePrinter(std::ostream& out, std::size_t hold = 0) : out_(out), hold_(hold) {}
    ~TracePrinter() override;
    TracePrinter(const TracePrinter&) = delete;
    TracePrinter& operator=(const TracePrinter&) = delete;
    void flush();
    void line(const Json& record);
    void on_key(const KeyEvent& key) override;
    void on_named(NamedCall call, const std::string& name, const Gauge& caller, bool bound) override;
    void on_frame(long frame, const Gauge& gauge, const std::vector<std::uint32_t>& lookups) override;

private:
    // The record just written into `line_` ends: written out unless held.
    void end_line();

    std::ostream& out_;
    std::size_t hold_;
    LineBuffer line_;  // the records held and the one being written
    FrameRecordCache records_;
};

}  // namespace host
