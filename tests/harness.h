// What every gauge test shares: where the built modules are, a directory of a
// test's own holding just the modules (and sound library) it wants, and an
// observer that records what the host reports.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/resources.h"

namespace harness {

std::filesystem::path gauges_dir();       // the shipped modules and GaugeSound
std::filesystem::path test_gauges_dir();  // test-only modules
std::filesystem::path testlibs_dir();     // variants of the sound library

enum class Sound { Standard, WithoutTerminate, None };

// A temporary directory of links to the named modules (shipped or test-only)
// and the chosen sound library, removed at the end of the test.
class ModuleDir {
public:
    explicit ModuleDir(const std::vector<std::string>& modules, Sound sound = Sound::Standard);
    ~ModuleDir();
    ModuleDir(const ModuleDir&) = delete;
    ModuleDir& operator=(const ModuleDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void add_sound(Sound sound);
    void remove_sound();
    // Writes a file of the given bytes as <name>.gau.
    void write_file(const std::string& file, const std::string& bytes);
    void link(const std::filesystem::path& target, const std::string& as);

private:
    std::filesystem::path path_;
};

struct NamedRecord {
    host::NamedCall call;
    std::string name;
    std::string gauge;
    bool bound;
};

struct FrameRecord {
    long frame;
    std::string gauge;
    int instance;
    std::vector<std::uint32_t> lookups;
};

class Recorder : public host::Observer {
public:
    void on_key(const host::KeyEvent& key) override { keys.push_back(key); }
    void on_named(host::NamedCall call, const std::string& name, const host::Gauge& caller, bool bound) override {
        named.push_back({call, name, caller.name(), bound});
    }
    void on_frame(long frame, const host::Gauge& gauge, const std::vector<std::uint32_t>& lookups) override {
        frames.push_back({frame, gauge.name(), gauge.instance(), lookups});
    }

    std::vector<host::KeyEvent> keys;
    std::vector<NamedRecord> named;
    std::vector<FrameRecord> frames;
};

// The text an element's callback left in the host's buffer.
std::string text_of(const host::Gauge& gauge, std::size_t draw_index);

// References held on the sound library and its TerminateSounds calls so far.
int sound_refs();
unsigned terminate_calls();

// The bitmaps a built module carries, by id, read as the host reads them:
// what art tests look at without drawing a frame.
class ModuleBitmaps {
public:
    explicit ModuleBitmaps(const std::string& name);
    const host::Bitmap& at(unsigned id) const { return bitmaps_.at(id); }

private:
    std::map<unsigned, host::Bitmap> bitmaps_;
};

using Rgb = std::array<int, 3>;
// One pixel of a decoded bitmap.
Rgb pixel(const host::Bitmap& bitmap, int x, int y);

}  // namespace harness
