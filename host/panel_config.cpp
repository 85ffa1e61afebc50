#include "host/panel_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>

namespace host {

namespace {

std::string trim(std::string s) {
    const auto not_space = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, by);) parts.push_back(trim(part));
    return parts;
}

[[noreturn]] void fail(const std::filesystem::path& file, int line, const std::string& what) {
    throw HostError(file.string() + ":" + std::to_string(line) + ": " + what);
}

int number(const std::string& text, const std::filesystem::path& file, int line) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    fail(file, line, "\"" + excerpt(text) + "\" is not a whole number");
}

// A size or place in panel pixels: within the largest picture the host draws.
int pixels(const std::string& text, const std::filesystem::path& file, int line, int lo, const char* what) {
    const int v = number(text, file, line);
    if (v < lo || v > kMaxPictureSide) {
        fail(file, line, std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                             std::to_string(kMaxPictureSide));
    }
    return v;
}

}  // namespace

Panel read_panel(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        throw HostError("cannot read panel configuration " + file.string() + ": it is a directory");
    }
    std::ifstream source(file, std::ios::binary);
    if (!source) throw HostError("cannot read panel configuration " + file.string());
    // Read with a bound: a path naming a device or a runaway file must not
    // take all memory before it is refused.
    std::string text;
    char chunk[1 << 16];
    while (text.size() <= kMaxPanelFileBytes && source.read(chunk, sizeof chunk).gcount() > 0) {
        text.append(chunk, std::size_t(source.gcount()));
    }
    if (source.bad()) throw HostError("cannot read panel configuration " + file.string());
    if (text.size() > kMaxPanelFileBytes) {
        throw HostError("cannot read panel configuration " + file.string() + ": longer than " +
                        std::to_string(kMaxPanelFileBytes >> 20) + " MiB");
    }
    std::istringstream in(std::move(text));
    Panel panel;
    panel.file = file;
    PanelWindow* window = nullptr;
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (const auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
        if (const auto comment = line.find(';'); comment != std::string::npos) line.erase(comment);
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']') fail(file, line_number, "a section name ends with ]");
            const std::string section = trim(line.substr(1, line.size() - 2));
            window = nullptr;
            if (lower(section).rfind("window", 0) == 0 && lower(section) != "window titles") {
                window = &panel.windows.emplace_back();
                window->section = section;
            }
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) fail(file, line_number, "expected key=value");
        if (window == nullptr) continue;  // other sections do not place gauges
        const std::string key = lower(trim(line.substr(0, eq)));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "size_mm") {
            const auto parts = split(value, ',');
            if (parts.size() != 2) fail(file, line_number, "size_mm takes width,height");
            window->width = pixels(parts[0], file, line_number, 1, "a window's width");
            window->height = pixels(parts[1], file, line_number, 1, "a window's height");
        } else if (key == "background_color") {
            const auto parts = split(value, ',');
            if (parts.size() != 3) fail(file, line_number, "background_color takes r,g,b");
            window->background = std::array<int, 3>{number(parts[0], file, line_number),
                                                    number(parts[1], file, line_number),
                                                    number(parts[2], file, line_number)};
        } else if (key == "file") {
            if (value.empty()) fail(file, line_number, "file= names a bitmap");
            window->file = file.parent_path() / value;
        } else if (key.rfind("gauge", 0) == 0) {
            const auto parts = split(value, ',');
            if (parts.size() != 3 && parts.size() != 5) {
                fail(file, line_number, "a gauge line is Name, x, y or Name, x, y, width, height");
            }
            PanelGauge g;
            g.line = line_number;
            const auto bang = parts[0].find('!');
            g.module = trim(parts[0].substr(0, bang));
            g.gauge = bang == std::string::npos ? g.module : trim(parts[0].substr(bang + 1));
            for (const std::string& name : {g.module, g.gauge}) {
                if (!valid_gauge_name(name)) {
                    fail(file, line_number, "name \"" + excerpt(name) + "\": use only letters, digits and underscores");
                }
            }
            g.x = pixels(parts[1], file, line_number, -kMaxPictureSide, "a gauge's x");
            g.y = pixels(parts[2], file, line_number, -kMaxPictureSide, "a gauge's y");
            if (parts.size() == 5) {
                g.width = pixels(parts[3], file, line_number, 1, "a gauge's width");
                g.height = pixels(parts[4], file, line_number, 1, "a gauge's height");
            }
            window->gauges.push_back(g);
        }
    }
    if (in.bad()) throw HostError("cannot read panel configuration " + file.string());
    return panel;
}

namespace {

// The stem of the file "<module>.gau" in the directory, matched without
// regard to case; an exact match first, else the first in name order, so
// that every run makes the same choice.
std::optional<std::string> find_module_file(const std::filesystem::path& gauges_dir, const std::string& module) {
    const std::string wanted = lower(module + ".gau");
    std::optional<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gauges_dir, ec)) {
        if (lower(entry.path().filename().string()) != wanted || !entry.is_regular_file(ec)) continue;
        const std::string stem = entry.path().stem().string();
        if (stem == module) return stem;
        if (!found || stem < *found) found = stem;
    }
    return found;
}

}  // namespace

std::optional<std::string> find_module(const std::filesystem::path& gauges_dir, const PanelGauge& line) {
    if (lower(line.gauge) != lower(line.module)) return std::nullopt;
    return find_module_file(gauges_dir, line.module);
}

std::string missing_notice(const std::filesystem::path& gauges_dir, const Panel& panel, const PanelGauge& line) {
    const std::string where = "panelhost: notice: " + panel.file.string() + ":" + std::to_string(line.line) + ": ";
    if (!find_module_file(gauges_dir, line.module)) return where + line.module + " is not built; skipped\n";
    if (!find_module(gauges_dir, line)) return where + line.module + " declares no gauge " + line.gauge + "; skipped\n";
    return where + line.module + " is not loaded; skipped\n";
}

void load_panel(Host& host, const Panel& panel, std::ostream& notices) {
    std::vector<std::string> names;
    for (const PanelWindow& w : panel.windows) {
        for (const PanelGauge& g : w.gauges) {
            if (const auto module = find_module(host.gauges_dir(), g)) {
                names.push_back(*module);
            } else {
                notices << missing_notice(host.gauges_dir(), panel, g);
            }
        }
    }
    host.load(names);
}

}  // namespace host
