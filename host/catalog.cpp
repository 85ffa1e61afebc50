/*
 * Turns a gauges directory into a sorted list of descriptions, checks a panel's gauge lines
 * against that directory, and prints both as plain text. The printing function drives the rest: it
 * lists the modules first and, only when given a panel, goes on to the lines that panel places,
 * lacks or leaves aside. Nothing is kept between calls, so the list and the missing check each
 * look at the directory afresh.
 */
#include "host/catalog.h"

#include <algorithm>
#include <ostream>

#include "host/json.h"
#include "host/resources.h"

namespace host {

namespace {

GaugeInfo look_at(const std::filesystem::path& dir, const std::string& name) {
    GaugeInfo info;
    info.name = name;
    // A HostError from loading the module or reading its bitmaps ends up as text in this gauge's
    // entry, so one bad module does not stop the listing of the others. Whatever was filled in
    // before the throw stays, so a tooltip can stand beside an error.
    try {
        const Module module(dir, name, nullptr);
        for (const MOUSERECT& r : module.mouse()) {
            // An empty tooltip string counts as none, and the search goes on to the next user
            // rectangle.
            if (r.rect_type == MOUSE_RECT_USER && r.tooltip_text != nullptr && *r.tooltip_text != '\0') {
                info.tooltip = cp1252_to_utf8(r.tooltip_text);
                break;
            }
        }
        if (!module.chain().empty()) {
            // The first element of the chain supplies the background. With an empty chain, or no
            // bitmap of that id, the size stays 0 x 0.
            const ID background = module.chain().front().header->resource_id;
            for (const Bitmap& b : read_bitmaps(module)) {
                if (b.id == background) info.width = b.width, info.height = b.height;
            }
        }
    } catch (const HostError& e) {
        info.error = e.what();
    }
    return info;
}

}  // namespace

std::vector<GaugeInfo> list_gauges(const std::filesystem::path& gauges_dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gauges_dir, ec)) {
        if (entry.path().extension() == ".gau" && entry.is_regular_file(ec)) names.push_back(entry.path().stem().string());
    }
    // A directory that cannot be opened yields no entries and leaves ec set, so this test tells it
    // apart from one that simply holds no gauges.
    if (ec) throw HostError("cannot read the gauges directory " + gauges_dir.string() + ": " + ec.message());
    // Directory iteration has no defined order. The sort compares bytes, so "Zulu" comes before
    // "alpha".
    std::sort(names.begin(), names.end());
    std::vector<GaugeInfo> gauges;
    for (const std::string& name : names) gauges.push_back(look_at(gauges_dir, name));
    return gauges;
}

std::vector<MissingGauge> missing_gauges(const std::filesystem::path& gauges_dir, const Panel& panel) {
    std::vector<MissingGauge> missing;
    for (const PanelWindow& w : panel.windows) {
        for (const PanelGauge& g : w.gauges) {
            if (find_module(gauges_dir, g)) continue;
            // The second lookup only picks the reason. When A!B is not found, A!A is tried: if
            // that is found, the module is there and lacks B, otherwise it is reported as not
            // built.
            PanelGauge other_gauge = g;
            other_gauge.gauge = g.module;
            missing.push_back({g, find_module(gauges_dir, other_gauge) ? "the module declares no gauge " + g.gauge
                                                                        : std::string("not built")});
        }
    }
    return missing;
}

void print_list(std::ostream& out, const std::filesystem::path& gauges_dir, const Panel* panel) {
    const std::vector<GaugeInfo> gauges = list_gauges(gauges_dir);
    out << "Gauges in " << gauges_dir.string() << ":\n";
    if (gauges.empty()) out << "  (none)\n";
    std::size_t width = 0;
    for (const GaugeInfo& g : gauges) width = std::max(width, g.name.size());
    for (const GaugeInfo& g : gauges) {
        // Pads to the longest name plus two spaces: with a longest name of 8, a name of 5 gets 8 -
        // 5 + 2 = 5 spaces. The subtraction cannot wrap, because width is the maximum of these
        // same sizes.
        out << "  " << g.name << std::string(width - g.name.size() + 2, ' ');
        if (!g.error.empty()) {
            out << "cannot be loaded: " << g.error << '\n';
            continue;
        }
        out << (g.width > 0 ? std::to_string(g.width) + " x " + std::to_string(g.height) : std::string("no background"));
        out << (g.tooltip.empty() ? "" : "  \"" + g.tooltip + "\"") << '\n';
    }
    if (panel == nullptr) return;
    std::size_t placed = 0;
    for (const PanelWindow& w : panel->windows) placed += w.gauges.size();
    out << "Placed by " << panel->file.string() << ": " << placed << '\n';
    for (const PanelWindow& w : panel->windows) {
        for (const PanelGauge& g : w.gauges) {
            out << "  line " << g.line << ": " << g.key << "=" << g.module << "!" << g.gauge << " at " << g.x << ", "
                << g.y;
            // A line with width 80 and height 0 prints "80 wide", and one without a positive width
            // prints no size at all.
            if (g.width > 0 && g.height > 0) out << ", " << g.width << " x " << g.height;
            if (g.width > 0 && g.height == 0) out << ", " << g.width << " wide";
            if (!g.parameter.empty()) out << ", parameter \"" << g.parameter << '"';
            out << '\n';
        }
    }
    // Counted by panel line, not by module, so a missing gauge placed twice is listed twice.
    const std::vector<MissingGauge> missing = missing_gauges(gauges_dir, *panel);
    out << "Missing from " << panel->file.string() << ": " << (missing.empty() ? "none" : std::to_string(missing.size()))
        << '\n';
    for (const MissingGauge& m : missing) {
        out << "  line " << m.line.line << ": " << m.line.module << "!" << m.line.gauge << ", " << m.reason << '\n';
    }
    out << "Not drawn from " << panel->file.string() << ": "
        << (panel->not_drawn.empty() ? "none" : std::to_string(panel->not_drawn.size())) << '\n';
    for (const NotDrawn& n : panel->not_drawn) {
        out << "  line " << n.line << ": " << n.key << " in [" << n.section << "], " << n.why << '\n';
    }
    out << "Not used by the host: ";
    if (panel->not_used.empty()) out << "none";
    for (std::size_t i = 0; i < panel->not_used.size(); ++i) {
        const NotUsed& u = panel->not_used[i];
        out << (i > 0 ? ", " : "") << u.name << " (line" << (u.lines.size() > 1 ? "s " : " ");
        for (std::size_t k = 0; k < u.lines.size(); ++k) out << (k > 0 ? ", " : "") << u.lines[k];
        out << ')';
    }
    out << '\n';
}

}  // namespace host
