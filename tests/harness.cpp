/*
 * Gives tests throwaway directories of gauge modules, and reads back gauge text, sound library
 * counts and bitmap pixels. A directory holds symbolic links to built modules plus at most one
 * sound library, which a test can swap or remove while the directory exists. Its destructor
 * deletes the directory.
 */
#include "tests/harness.h"

#include <cstring>
#include <fstream>
#include <random>

#include "host/scenario.h"

namespace harness {

std::filesystem::path gauges_dir() { return GAUGES_DIR; }
std::filesystem::path test_gauges_dir() { return TEST_GAUGES_DIR; }
std::filesystem::path testlibs_dir() { return TESTLIBS_DIR; }

ModuleDir::ModuleDir(const std::vector<std::string>& modules, Sound sound) {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("gauge-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
    for (const std::string& name : modules) {
        const std::string file = name + ".gau";
        const auto shipped = gauges_dir() / file;
        // A module found in both directories is taken from the shipped one.
        link(std::filesystem::exists(shipped) ? shipped : test_gauges_dir() / file, file);
    }
    add_sound(sound);
}

ModuleDir::~ModuleDir() {
    // Removes the links, not the modules they point to; the error code keeps a failed removal from
    // throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ModuleDir::link(const std::filesystem::path& target, const std::string& as) {
    std::filesystem::create_symlink(target, path_ / as);
}

void ModuleDir::add_sound(Sound sound) {
    // Creating a link throws if the name is taken, so the old one goes first.
    remove_sound();
    if (sound == Sound::Standard) link(gauges_dir() / "GaugeSound.so", "GaugeSound.so");
    if (sound == Sound::WithoutTerminate) link(testlibs_dir() / "without_terminate" / "GaugeSound.so", "GaugeSound.so");
}

void ModuleDir::remove_sound() {
    std::error_code ec;
    std::filesystem::remove(path_ / "GaugeSound.so", ec);
}

void ModuleDir::write_file(const std::string& file, const std::string& bytes) {
    std::ofstream(path_ / file, std::ios::binary) << bytes;
}

std::string text_of(const host::Gauge& gauge, std::size_t draw_index) {
    const auto& text = gauge.element(draw_index).text;
    // Bounded by the array's size, so text that fills it without a terminator is read whole.
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

// -1 means the probe gave no count, as distinct from zero references.
int sound_refs() { return host::probe_sound().refs.value_or(-1); }
unsigned terminate_calls() { return host::probe_sound().terminate_calls; }

ModuleBitmaps::ModuleBitmaps(const std::string& name) {
    const host::Module module(gauges_dir(), name, nullptr);
    for (host::Bitmap& b : host::read_bitmaps(module)) bitmaps_.emplace(b.id, std::move(b));
}

Rgb pixel(const host::Bitmap& bitmap, int x, int y) {
    // Rows are packed, three bytes a pixel: at width 10, x 2, y 1 starts at byte 36. The caller
    // keeps x and y inside the bitmap.
    const std::uint8_t* p = &bitmap.rgb[(std::size_t(y) * bitmap.width + x) * 3];
    return {p[0], p[1], p[2]};
}

}  // namespace harness
