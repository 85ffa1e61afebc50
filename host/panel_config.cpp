/*
 * Reads a panel configuration into a Panel and loads the modules its gauges name. read_panel goes
 * line by line and holds a window's gauge lines back until the section ends, when place_gauges
 * orders them by number and parses the ones to be drawn. Lines passed over are collected in the
 * Panel's not_drawn and not_used lists, while a line that cannot be parsed ends the read with a
 * HostError naming file and line. load_panel then takes the finished Panel, writes the notices and
 * hands the module names it found to the host in one call.
 */
#include "host/panel_config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

namespace host {

namespace {

std::string trim(std::string s) {
    // Takes unsigned char because std::isspace is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    const auto not_space = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    // base() of the reverse iterator points just past the last character kept, so only the
    // trailing space goes.
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Empty parts in the middle are kept but a trailing separator adds none: "1,,2" gives three parts,
// "1,2," gives two and an empty string gives none. Callers therefore check the count before
// indexing.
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
        // std::stoi stops at the first character it cannot use, so "12px" gives 12 with 2 of 4
        // characters used and is refused. Empty or out-of-range text throws instead and ends in
        // the same message below.
        if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    fail(file, line, "\"" + excerpt(text) + "\" is not a whole number");
}

// A size or place in panel pixels: within the largest picture the host draws.
int pixels(const std::string& text, const std::filesystem::path& file, int line, int lo, const char* what) {
    const int v = number(text, file, line);
    // The lower limit is the caller's: 1 for sizes, and -kMaxPictureSide for places, so that a
    // gauge can start left of or above its window.
    if (v < lo || v > kMaxPictureSide) {
        fail(file, line, std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                             std::to_string(kMaxPictureSide));
    }
    return v;
}

// A gauge line as read, before its window's numbering is known.
struct RawGauge {
    int number = -1;  // -1: a key the simulator does not ask for
    std::string key;
    std::string value;
    int line = 0;
};

// "gaugeNN": its number (-1 when the simulator never asks for the key as
// written, as for gauge5 or gauge007: it asks for gauge05 and gauge07).
// Nothing when the key is no gauge line.
std::optional<int> gauge_key(const std::string& key) {
    // Expects the key in lower case, as read_panel passes it. A bare "gauge" has no number and is
    // treated like an ordinary key.
    if (key.rfind("gauge", 0) != 0 || key.size() == 5) return std::nullopt;
    const std::string digits = key.substr(5);
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    // Up to six digits fit an int, so the conversion below cannot overflow; longer numbers count
    // as never asked for.
    if (digits.size() > 6) return -1;
    const int n = std::stoi(digits);
    char canonical[16];
    std::snprintf(canonical, sizeof canonical, "%02d", n);
    // Writing the number back with at least two digits tests the spelling: "5" becomes "05" and
    // "007" becomes "07", so both give -1, while "100" stays "100" and gives 100.
    return digits == canonical ? n : -1;
}

// Entries are merged by name without regard to case or section, so Visible= in one window and
// visible= in another share one entry, spelled as first met.
void not_used(Panel& panel, const std::string& name, int line) {
    for (NotUsed& u : panel.not_used) {
        if (lower(u.name) == lower(name)) {
            u.lines.push_back(line);
            return;
        }
    }
    panel.not_used.push_back({name, {line}});
}

// Runs only for the lines place_gauges picks for drawing, so a malformed line that is not drawn is
// reported there and does not stop the read.
PanelGauge gauge_line(const std::filesystem::path& file, const RawGauge& raw) {
    const int line_number = raw.line;
    const auto parts = split(raw.value, ',');
    if (parts.size() < 3) {
        fail(file, line_number,
             "a gauge line is Name, x, y, then if it is shown at another size its width, or width and height (then, "
             "if any, the gauge's parameter text)");
    }
    PanelGauge g;
    g.line = line_number;
    g.key = raw.key;
    const auto bang = parts[0].find('!');
    // Without a "!" bang is npos and substr takes the whole part, so the one name serves as both
    // module and gauge.
    g.module = trim(parts[0].substr(0, bang));
    g.gauge = bang == std::string::npos ? g.module : trim(parts[0].substr(bang + 1));
    for (const std::string& name : {g.module, g.gauge}) {
        if (!valid_gauge_name(name)) {
            fail(file, line_number, "name \"" + excerpt(name) + "\": use only letters, digits and underscores");
        }
    }
    g.x = pixels(parts[1], file, line_number, -kMaxPictureSide, "a gauge's x");
    g.y = pixels(parts[2], file, line_number, -kMaxPictureSide, "a gauge's y");
    // A size left out stays 0, but one left blank between commas is an error, since number()
    // refuses empty text.
    if (parts.size() >= 4) g.width = pixels(parts[3], file, line_number, 1, "a gauge's width");
    if (parts.size() >= 5) g.height = pixels(parts[4], file, line_number, 1, "a gauge's height");
    if (parts.size() > 5) {
        // Everything after the fifth comma, commas and all.
        std::size_t at = 0;
        // Each pass steps just past the next comma, so five passes end at the sixth field; having
        // more than five parts guarantees those commas exist. Cutting from the raw value turns
        // "M!G, 10, 150, 385, 85, a, b" into "a, b", where joining the trimmed parts would lose
        // the inner space.
        for (int comma = 0; comma < 5; ++comma) at = raw.value.find(',', at) + 1;
        g.parameter = trim(raw.value.substr(at));
    }
    return g;
}

std::string two_digits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "gauge%02d", n);
    return text;
}

// The window's gauges in the order the simulator reads them: by number from
// gauge00 to the first number missing; the rest are reported.
void place_gauges(const std::filesystem::path& file, Panel& panel, PanelWindow& window,
                  const std::vector<RawGauge>& lines) {
    // The map runs in ascending number and each vector keeps file order, so front() is the first
    // line given for a number. The pointers refer into lines, which must not change meanwhile.
    std::map<int, std::vector<const RawGauge*>> by_number;
    for (const RawGauge& g : lines) {
        if (g.number < 0) {
            panel.not_drawn.push_back({g.line, g.key, window.section,
                                       "the simulator does not read this key (gauge lines are gauge00, gauge01, ...)"});
        } else {
            by_number[g.number].push_back(&g);
        }
    }
    int next = 0;
    for (const auto& [number, same] : by_number) {
        // next advances only on a match, so after a gap no later number can equal it. With 00, 01,
        // 03 and 04 the first two are read, next stays 2, and both others are reported with
        // gauge02 as missing.
        const bool read = number == next;
        if (read) {
            window.gauges.push_back(gauge_line(file, *same.front()));
            ++next;
        }
        // When the number is read its first line is already placed, so only the repeats are
        // reported; otherwise all its lines are.
        for (std::size_t k = read ? 1 : 0; k < same.size(); ++k) {
            panel.not_drawn.push_back(
                {same[k]->line, same[k]->key, window.section,
                 read ? two_digits(number) + " is given again; its first line, " + std::to_string(same.front()->line) +
                            ", is drawn"
                      : two_digits(next) + " is missing, and the simulator reads a window's gauges only up to the "
                                           "first number missing"});
        }
    }
}

}  // namespace

Panel read_panel(const std::filesystem::path& file) {
    std::error_code ec;
    // Some platforms open a directory as a stream and fail only on reading, so it is refused by
    // name first. With ec a failed query returns false, leaving the error to the open below.
    if (std::filesystem::is_directory(file, ec)) {
        throw HostError("cannot read panel configuration " + file.string() + ": it is a directory");
    }
    // Binary mode leaves the carriage return of a CRLF line ending in the text; trim removes it
    // later.
    std::ifstream source(file, std::ios::binary);
    if (!source) throw HostError("cannot read panel configuration " + file.string());
    // Read with a bound: a path naming a device or a runaway file must not
    // take all memory before it is refused.
    std::string text;
    char chunk[1 << 16];
    // The last, short read sets the stream's fail state yet still delivers bytes, so gcount
    // decides and not the stream. The text can pass the limit by up to one chunk, which is how the
    // check below knows the file is too long.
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
    // The section being read: a window's gauge lines wait for its end, when
    // their numbers are all known.
    enum class Kind { None, Window, VCockpit, Other } kind = Kind::None;
    std::string section;
    std::vector<RawGauge> gauges;
    std::pair<std::string, int> plain_file;  // the window's file= line as written, while it is drawn
    // Must run while kind and windows.back() still describe the section that is ending, so before
    // a new window is added.
    const auto end_section = [&] {
        if (kind == Kind::Window) place_gauges(file, panel, panel.windows.back(), gauges);
        gauges.clear();
        plain_file = {};
    };
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        // Comments are cut before the line is taken apart, so a gauge's parameter text also ends
        // at the first // or semicolon.
        if (const auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
        if (const auto comment = line.find(';'); comment != std::string::npos) line.erase(comment);
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            // A lone "[" fails here too, so the substr below has at least two characters to work
            // on.
            if (line.back() != ']') fail(file, line_number, "a section name ends with ]");
            end_section();
            section = trim(line.substr(1, line.size() - 2));
            const std::string name = lower(section);
            if (name.rfind("window", 0) == 0 && name != "window titles") {
                kind = Kind::Window;
                panel.windows.emplace_back().section = section;
            } else {
                // A virtual cockpit section is listed as not used like any other, but keeps its
                // own kind so that its gauge lines are also reported one by one.
                kind = name.rfind("vcockpit", 0) == 0 ? Kind::VCockpit : Kind::Other;
                not_used(panel, "[" + section + "]", line_number);
            }
            continue;
        }
        const auto eq = line.find('=');
        // Checked before the section's kind is looked at, so a line without "=" is an error even
        // in a section the host does not use.
        if (eq == std::string::npos) fail(file, line_number, "expected key=value");
        const std::string written_key = trim(line.substr(0, eq));
        const std::string key = lower(written_key);
        const std::string value = trim(line.substr(eq + 1));
        // Before the first section header there may be no window yet, so these keys must not reach
        // windows.back() below.
        if (kind == Kind::None) {
            not_used(panel, written_key, line_number);
            continue;
        }
        if (kind == Kind::Other) continue;  // the section is listed as a whole
        const std::optional<int> gauge_number = gauge_key(key);
        if (kind == Kind::VCockpit) {
            if (gauge_number) {
                panel.not_drawn.push_back({line_number, written_key, section,
                                           "a virtual cockpit's gauge, drawn on the 3D cockpit, which this host does "
                                           "not show"});
            }
            continue;
        }
        // Taken afresh for each line, since adding a window can move the earlier ones in memory.
        PanelWindow* window = &panel.windows.back();
        if (key == "size_mm") {
            const auto parts = split(value, ',');
            if (parts.size() != 1 && parts.size() != 2) {
                fail(file, line_number, "size_mm takes width,height or a width");
            }
            window->width = pixels(parts[0], file, line_number, 1, "a window's width");
            // A width alone resets the height to 0, so a later size_mm= replaces an earlier one
            // completely.
            window->height = parts.size() == 2 ? pixels(parts[1], file, line_number, 1, "a window's height") : 0;
        } else if (key == "background_color") {
            const auto parts = split(value, ',');
            if (parts.size() != 3) fail(file, line_number, "background_color takes r,g,b");
            window->background = std::array<int, 3>{number(parts[0], file, line_number),
                                                    number(parts[1], file, line_number),
                                                    number(parts[2], file, line_number)};
        } else if (key == "file" || key == "file_1024") {
            if (value.empty()) fail(file, line_number, written_key + "= names a bitmap");
            // The simulator shows the 1024-pixel bitmap on screens that wide,
            // as every screen now is: it wins over file= wherever it stands,
            // and the file= line is reported as not used.
            if (key == "file" && window->file_1024) {
                not_used(panel, written_key, line_number);
            } else {
                // A file= line already accepted gives way here and is reported under its own line
                // number; 0 means there was none. Testing file_1024 keeps a second file_1024= from
                // reporting it again.
                if (key == "file_1024" && !window->file_1024 && plain_file.second != 0) {
                    not_used(panel, plain_file.first, plain_file.second);
                }
                if (key == "file") plain_file = {written_key, line_number};
                // A relative value is resolved beside the configuration file; an absolute one
                // replaces the parent path altogether.
                window->file = file.parent_path() / value;
                window->file_1024 = key == "file_1024";
            }
        } else if (gauge_number) {
            // Lines numbered -1 are held as well, so that place_gauges can report them.
            gauges.push_back({*gauge_number, written_key, value, line_number});
        } else {
            not_used(panel, written_key, line_number);
        }
    }
    // No header follows the last section, so it is closed here.
    end_section();
    // Window lines were added at the end of their section and in number order, not line order, so
    // the list is put in file order here.
    std::stable_sort(panel.not_drawn.begin(), panel.not_drawn.end(),
                     [](const NotDrawn& a, const NotDrawn& b) { return a.line < b.line; });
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
    // With ec, a directory that cannot be opened gives no entries, and the module counts as not
    // found.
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
    // The stem returned has the file's own spelling, which can differ in case from the line's.
    return find_module_file(gauges_dir, line.module);
}

std::string missing_notice(const std::filesystem::path& gauges_dir, const Panel& panel, const PanelGauge& line) {
    const std::string where = "panelhost: notice: " + panel.file.string() + ":" + std::to_string(line.line) + ": ";
    const std::string drawn = "; a placeholder is drawn in its place\n";
    // find_module is empty both for a missing file and for a gauge of another name, so the file is
    // looked for first to tell the two apart. If both tests pass, what remains is a module that is
    // not loaded.
    if (!find_module_file(gauges_dir, line.module)) return where + line.module + " is not built" + drawn;
    if (!find_module(gauges_dir, line)) return where + line.module + " declares no gauge " + line.gauge + drawn;
    return where + line.module + " is not loaded" + drawn;
}

std::string not_drawn_notices(const Panel& panel) {
    std::string text;
    for (const NotDrawn& n : panel.not_drawn) {
        text += "panelhost: notice: " + panel.file.string() + ":" + std::to_string(n.line) + ": " + n.key + " in [" +
                n.section + "] is not drawn: " + n.why + "\n";
    }
    return text;
}

void load_panel(Host& host, const Panel& panel, std::ostream& notices) {
    // Written before host.load, so these notices are out even if loading throws.
    notices << not_drawn_notices(panel);
    std::vector<std::string> names;
    for (const PanelWindow& w : panel.windows) {
        for (const PanelGauge& g : w.gauges) {
            if (const auto module = find_module(host.gauges_dir(), g)) {
                // A module named by two gauge lines is added twice, in panel order.
                names.push_back(*module);
            } else {
                notices << missing_notice(host.gauges_dir(), panel, g);
            }
        }
    }
    host.load(names);
}

}  // namespace host
