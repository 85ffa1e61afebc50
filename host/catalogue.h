// `panelhost catalogue`: the page an aircraft maker reads, made from the
// modules themselves. Each gauge is run in a state named by a table, drawn
// by day and at night, and its mouse areas are clicked to see which key
// events they send; the page lists its size, tooltip, the tokens its
// refresh table reads, those events, the named variables it publishes or
// reads and a panel.cfg line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/token_values.h"

namespace host::catalogue {

// What the table says about one gauge: the state it is shown in.
struct Entry {
    std::string state;  // what the picture shows, in words ("in cruise, autopilot on")
    TokenValues tokens; // set before the frames run
    long frames = 25;
};

// The table (a JSON object keyed by gauge name):
//   {"Torvane_EICAS": {"state": "in cruise", "tokens": "cruise.json",
//                      "set": {"769": 1}, "frames": 25}}
// "tokens" names a token file beside the table; "set" adds tokens after it.
// Errors name the file and the gauge.
std::map<std::string, Entry> read_table(const std::filesystem::path& file);

// What running and clicking a gauge shows.
struct Area {
    int index = 0;                 // in the module's mouse list
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> kinds;  // "click", "repeat", "drag"
    int cursor = 0;
    std::vector<std::uint32_t> events;  // in the order first sent
    std::vector<std::string> named;     // "name: 0 → 1" for each named variable of its own it changes
    int covered_by = -1;           // another area takes every point of it
};

struct Findings {
    std::string name;
    int width = 0, height = 0;
    std::string tooltip;
    std::vector<std::uint32_t> tokens;  // read by its refresh table, in increasing order
    std::vector<std::string> publishes, reads;
    std::vector<Area> areas;
};

// Runs the gauge in the entry's state and clicks each of its areas, each
// click in a host of its own started in that state.
Findings examine(const std::filesystem::path& gauges_dir, const std::string& name, const Entry& entry);

struct Request {
    std::filesystem::path gauges_dir;
    std::filesystem::path table;
    std::filesystem::path output;  // the folder: README.md and the pictures
};

// Writes the page and three pictures per gauge (day, night, areas). Every
// gauge in the directory needs an entry in the table and every entry a
// gauge, or nothing is written and a HostError names them.
void write(const Request& request);

}  // namespace host::catalogue
