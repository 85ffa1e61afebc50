// Scenarios: everything is checked before anything runs, and the trace has
// the documented shape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "host/scenario.h"
#include "host/trace.h"
#include "tests/harness.h"

namespace {

using harness::ModuleDir;
using ::testing::HasSubstr;

// Turns the outcome of checking a scenario into a string: the message of the HostError when it is
// refused, an empty string when it is accepted. The scenario is parsed against the gauges in dir
// but not run, so a message returned here comes from the checks alone. An exception of an
// unrelated type is not caught and fails the calling test.
std::string parse_error(const std::string& text, const std::filesystem::path& dir) {
    try {
        host::parse_scenario(host::Json::parse(text), dir);
    } catch (const host::HostError& e) {
        return e.what();
    }
    return "";
}

// Each row is a scenario and a fragment its refusal must contain. Steps are counted from 1 in the
// messages, and the check has to follow the steps to know what is live by then: with one gauge
// loaded and two kills, step 1 takes the last instance and it is step 2 that is refused. The drag
// rows follow an open drag per instance in the same way.
TEST(ScenarioCheck, RefusesMalformedScenariosWithOneClearLine) {
    // Nope is left out of this list on purpose, so that the rows naming it meet a missing module
    // file rather than a bad one.
    ModuleDir dir({"Test_Frame", "Torvane_Background2"});
    // A file with the right extension and the wrong contents keeps two refusals apart: a module
    // that is not there, and one that is there but cannot be taken as a module.
    dir.write_file("Garbage.gau", "not a module");
    const struct {
        const char* scenario;
        const char* message;
    } cases[] = {
        {R"([])", "must be a JSON object"},
        {R"({"gauges": ["Test_Frame"]})", "\"steps\" is missing"},
        {R"({"gauges": "Test_Frame", "steps": []})", "\"gauges\" must be a list"},
        {R"({"gauges": ["Nope"], "steps": []})", "no gauge module Nope.gau"},
        {R"({"gauges": ["../Test_Frame"], "steps": []})", "letters, digits and underscores"},
        {R"({"gauges": ["Garbage"], "steps": []})", "is not a gauge module"},
        {R"({"gauges": [], "steps": [{"jump": 1}]})", "step 1: unknown step \"jump\""},
        {R"({"gauges": [], "steps": [{"frames": -1}]})", "step 1: \"frames\" is out of range"},
        {R"({"gauges": [], "steps": [{"frames": 1.5}]})", "must be an integer"},
        {R"({"gauges": [], "steps": [{"set": {"x1": 1}}]})",
         "token \"x1\" is neither a decimal number nor a token's name (frame/tokens.h)"},
        {R"({"gauges": [], "steps": [{"set": {"61": "fast"}}]})", "must be a number or \"nan\""},
        {R"({"gauges": [], "steps": [{"set": {"4294967296": 1}}]})", "out of range"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"frames": 1}, {"service": {"gauge": "Test_Frame", "id": 6, "instance": 2}}]})",
         "step 2: no live instance 2 of Test_Frame"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"kill": "Test_Frame"}, {"kill": "Test_Frame"}]})",
         "step 2: no live instance of Test_Frame to kill"},
        {R"({"gauges": [], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "click"}}]})",
         "no live instance 1 of Test_Frame"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "tap"}}]})",
         "\"event\" must be"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "click", "to": [[1, 2]]}}]})",
         "\"to\" belongs to a drag"},
        // A drag spread over steps: moves and its end follow its begin, on the same instance.
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-move"}}]})",
         "step 1: no drag of Test_Frame instance 1 has begun"},
        {R"({"gauges": ["Test_Frame", "Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-begin"}},
            {"mouse": {"gauge": "Test_Frame", "instance": 2, "event": "drag-end"}}]})",
         "step 2: no drag of Test_Frame instance 2 has begun"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-begin"}},
            {"mouse": {"gauge": "Test_Frame", "event": "drag-end"}}, {"mouse": {"gauge": "Test_Frame", "event": "drag-end"}}]})",
         "step 3: no drag of Test_Frame"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-begin"}},
            {"kill": "Test_Frame"}, {"load": "Test_Frame"}, {"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-move"}}]})",
         "step 4: no drag of Test_Frame instance 1"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-begin"}},
            {"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-end"}}]})",
         "step 2: a drag ends where it last moved"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "y": 1, "event": "drag-begin"}}]})",
         "step 1: \"x\" is missing"},
        {R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": "drag-begin", "to": [[1, 2]]}}]})",
         "\"to\" belongs to a drag in one step"},
        {R"({"gauges": [], "steps": [{"load": "Nope"}]})", "step 1: no gauge module Nope.gau"},
        {R"({"gauges": [], "steps": [{"probe": "weather"}]})", "\"probe\" must be"},
        {R"({"gauges": [], "steps": [{"probe": "named"}]})", "\"name\" is missing"},
        {R"({"gauges": [], "steps": [{"frames": 1, "model": true}]})", "has both"},
        {R"({"gauges": [], "steps": [{"frames": 1, "extra": 2}]})", "unknown key \"extra\""},
    };
    // The scenario is printed with a failure because the rows have no names of their own, and
    // EXPECT rather than ASSERT lets the remaining rows run.
    for (const auto& c : cases) EXPECT_THAT(parse_error(c.scenario, dir.path()), HasSubstr(c.message)) << c.scenario;
}

// What the user wrote is quoted in a short excerpt, however long it was.
TEST(ScenarioCheck, QuotesAMegabyteOfInputInAShortLine) {
    ModuleDir dir({"Test_Frame"});
    // 1 << 20 is 1048576 letters. Letters alone satisfy the rule for module names, so the row that
    // uses them as a gauge's name gets past the check of its characters and is refused for the
    // missing module instead.
    const std::string mb(1 << 20, 'A');
    // The rows put the long text in different places, as a step's key, a gauge's name, an event, a
    // probe, a token and a token's value, because the message for each quotes the input
    // separately.
    const std::string cases[] = {
        R"({"gauges": [], "steps": [{"frames": 1, ")" + mb + R"(": 2}]})",
        R"({"gauges": [], "steps": [{")" + mb + R"(": 1}]})",
        R"({"gauges": [")" + mb + R"("], "steps": []})",
        R"({"gauges": ["../)" + mb + R"("], "steps": []})",
        R"({"gauges": ["Test_Frame"], "steps": [{"mouse": {"gauge": "Test_Frame", "x": 1, "y": 1, "event": ")" + mb +
            R"("}}]})",
        R"({"gauges": [], "steps": [{"kill": ")" + mb + R"("}]})",
        R"({"gauges": [], "steps": [{"probe": ")" + mb + R"("}]})",
        R"({"gauges": [], "steps": [{"set": {")" + mb + R"(": 1}}]})",
        R"({"gauges": [], "steps": [{"set": {"61": ")" + mb + R"("}}]})",
    };
    for (const std::string& c : cases) {
        const std::string message = parse_error(c, dir.path());
        // The dots straight after the letters show that the quote was cut, and the limit on the
        // next line catches a message that quotes more than an excerpt. Both failure texts are cut
        // as well, so that a failing row does not print a megabyte.
        EXPECT_THAT(message, HasSubstr("AAAA...")) << c.substr(0, 60);
        EXPECT_LT(message.size(), 300u) << message.substr(0, 300);
    }
}

// Steps 3 to 5 name instances 1 and 2, so both must be live after step 2. That holds only if the
// load takes back the number the kill before it freed, instead of counting on to 3.
TEST(ScenarioCheck, AcceptsLoadsAndKillsThatFollowEachOther) {
    ModuleDir dir({"Test_Frame"});
    const char* text = R"({"gauges": ["Test_Frame", "Test_Frame"], "steps": [
        {"kill": "Test_Frame"}, {"load": "Test_Frame"},
        {"service": {"gauge": "Test_Frame", "id": 6, "instance": 2}},
        {"kill": "Test_Frame", "instance": 1},
        {"mouse": {"gauge": "Test_Frame", "instance": 2, "x": 1, "y": 2, "event": "drag", "to": [[3, 4]]}}]})";
    EXPECT_EQ(parse_error(text, dir.path()), "");
}

// A snapshot that could not be written is refused before anything runs,
// not after the frames before it; the folder of the gauges stands in for a
// writable one.
TEST(ScenarioCheck, RefusesSnapshotsThatCannotBeWritten) {
    ModuleDir dir({"Test_Frame"});
    // A path through this file has a parent that exists but is not a folder, which a check for
    // mere existence would let pass.
    dir.write_file("plain", "a file, not a folder");
    const std::string folder = dir.path().string();
    // Builds a scenario whose second step is the snapshot, hence "step 2" in the messages. The
    // path is pasted into the JSON as it stands, so it must hold no quote or backslash, and
    // whatever is passed as more follows the closing quote and has to begin with a comma.
    const auto scenario = [](const std::string& png, const char* more = "") {
        return R"({"gauges": ["Test_Frame"], "steps": [{"frames": 1}, {"snapshot": {"gauge": "Test_Frame", "png": ")" +
               png + "\"" + more + "}}]}";
    };
    const struct {
        std::string png;
        std::string message;  // empty: accepted
    } cases[] = {
        {folder + "/shot.png", ""},
        {folder + "/missing/shot.png", "step 2: cannot write " + folder + "/missing/shot.png: there is no folder"},
        {folder + "/plain/shot.png", "there is no folder"},
        {folder, "it is a folder"},
        {"", "needs a name"},
    };
    for (const auto& c : cases) {
        const std::string error = parse_error(scenario(c.png), dir.path());
        // An accepted row needs its own comparison: an empty string is a substring of everything,
        // so HasSubstr with an empty message would pass whatever the error was.
        if (c.message.empty()) {
            EXPECT_EQ(error, "") << c.png;
        } else {
            EXPECT_THAT(error, HasSubstr(c.message)) << c.png;
        }
    }
    EXPECT_EQ(parse_error(scenario(folder + "/night.png", R"(, "night": true)"), dir.path()), "");
    // A number is not taken for a truth value here, so 1 is refused where true was accepted just
    // above.
    EXPECT_THAT(parse_error(scenario(folder + "/night.png", R"(, "night": 1)"), dir.path()),
                HasSubstr("\"night\" must be true or false"));

    // Permissions say nothing to the superuser.
    if (geteuid() != 0) {
        std::filesystem::create_directory(dir.path() / "locked");
        // Read and execute without write: the folder can be entered and listed, so the refusal can
        // come only from the missing right to create a file in it.
        std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
        EXPECT_THAT(parse_error(scenario(folder + "/locked/shot.png"), dir.path()), HasSubstr("permission denied"));
        // Setting permissions replaces the whole mode by default, so this gives the write right
        // back along with the others before the test ends.
        std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_all);
    }
}

// Parses a scenario, runs it on a fresh host and returns its trace as one JSON value per line, in
// the order written, so that tests can pick records by index. The text is read while the host is
// still alive, so nothing its destructor might report is in the result. A refused scenario, or a
// line that is not JSON, throws and fails the test.
std::vector<host::Json> run(const std::string& text, const std::filesystem::path& dir) {
    const host::Scenario scenario = host::parse_scenario(host::Json::parse(text), dir);
    host::Host host(dir);
    std::ostringstream out;
    host::run_scenario(scenario, host, out);
    std::vector<host::Json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(host::Json::parse(line));
    return lines;
}

TEST(ScenarioRun, TracesFramesKeysNamedCallsAndProbes) {
    ModuleDir dir({"Test_Frame", "Test_Reader"});
    const auto lines = run(R"({"gauges": ["Test_Frame", "Test_Reader"], "steps": [
        {"set": {"769": 1, "61": 250.5, "64": "nan", "66": "-inf"}},
        {"frames": 1},
        {"mouse": {"gauge": "Test_Frame", "x": 5, "y": 5, "event": "click"}},
        {"probe": "named", "name": "fixture_switch"},
        {"probe": "named", "name": "nothing"},
        {"probe": "sound"},
        {"kill": "Test_Frame"},
        {"probe": "sound"}]})",
                           dir.path());
    // The ten lines are the registration and the binding of the named variable, one frame record
    // for each of the two gauges, the click's key event, two named probes, the sound probe, the
    // unregistration caused by the kill, and the second sound probe. The set step writes no record
    // of its own. ASSERT is needed because the indexes below rely on the count.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], host::Json::parse(R"({"named":"register","name":"fixture_switch","gauge":"Test_Frame","bound":false})"));
    EXPECT_EQ(lines[1], host::Json::parse(R"({"named":"bind","name":"fixture_switch","gauge":"Test_Reader","bound":true})"));

    const host::Json& frame = lines[2];
    EXPECT_EQ(frame["frame"], 1);
    EXPECT_EQ(frame["gauge"], "Test_Frame");
    EXPECT_EQ(frame["instance"], 1);
    // The list is compared whole, so the order of the lookups is part of what is checked.
    EXPECT_EQ(frame["lookups"], host::Json::parse("[769, 0, 61, 64]"));
    const host::Json& elements = frame["elements"];
    ASSERT_EQ(elements.size(), 12u);
    EXPECT_EQ(elements[0], host::Json::parse(R"({"i":1,"hidden":false,"bright":false})"));
    // JSON has no literal for infinities or not-a-number, so the trace writes them as the strings
    // the set step also takes, such as "-inf" and "nan".
    EXPECT_EQ(elements[1]["rotation"], "-inf");
    EXPECT_EQ(elements[2]["value"], 250.5);
    EXPECT_EQ(elements[3]["text"], "250.5");
    EXPECT_EQ(elements[3]["value"], 0);
    EXPECT_EQ(elements[11]["y"], "nan");
    EXPECT_TRUE(elements[11].contains("x"));
    EXPECT_EQ(lines[3]["gauge"], "Test_Reader");

    EXPECT_EQ(lines[4], host::Json::parse(R"({"key":65537,"value":1,"gauge":"Test_Frame"})"));
    EXPECT_EQ(lines[5], host::Json::parse(R"({"named_value":"fixture_switch","registered":true,"value":0})"));
    // A name nobody registered gives null, which cannot be mistaken for a registered variable that
    // holds 0, as on the line before.
    EXPECT_EQ(lines[6], host::Json::parse(R"({"named_value":"nothing","registered":false,"value":null})"));
    EXPECT_EQ(lines[7]["sound"]["loaded"], true);
    EXPECT_EQ(lines[7]["sound"]["refs"], 2) << "each module took its own reference";
    EXPECT_EQ(lines[8]["named"], "unregister");
    // Only the difference between the two probes is compared, so calls counted before the first
    // probe do not matter. The kill adds one terminate call and takes the references from 2 down
    // to 1.
    EXPECT_EQ(lines[9]["sound"]["terminate_calls"].get<int>(), lines[7]["sound"]["terminate_calls"].get<int>() + 1);
    EXPECT_EQ(lines[9]["sound"]["refs"], 1) << "the reader still holds its reference";
}

// A drag spread over steps with frames between delivers what the one-step
// drag delivers; moves after its end, or after a begin no area took, do nothing.
TEST(ScenarioRun, DragStepsMatchTheOneStepDrag) {
    ModuleDir dir({"Test_Frame"});
    // Keeps the key records and drops the others, since the spread drag also runs frames whose
    // records the one-step drag does not have.
    const auto keys = [](const std::vector<host::Json>& lines) {
        std::vector<host::Json> out;
        for (const host::Json& l : lines) {
            if (l.contains("key")) out.push_back(l);
        }
        return out;
    };
    const auto whole = run(R"({"gauges": ["Test_Frame"], "steps": [
        {"mouse": {"gauge": "Test_Frame", "x": 105, "y": 7, "event": "drag", "to": [[110, 50], [300, -20]]}}]})",
                           dir.path());
    // The first three points are those of the one-step drag. The second drag begins at (30, 30),
    // where no area takes it; the scenario is still accepted, because the check asks for a begin
    // step and not for a hit, and its move and end must add no key.
    const auto spread = run(R"({"gauges": ["Test_Frame"], "steps": [
        {"mouse": {"gauge": "Test_Frame", "x": 105, "y": 7, "event": "drag-begin"}},
        {"frames": 2},
        {"mouse": {"gauge": "Test_Frame", "x": 110, "y": 50, "event": "drag-move"}},
        {"frames": 1},
        {"mouse": {"gauge": "Test_Frame", "x": 300, "y": -20, "event": "drag-move"}},
        {"mouse": {"gauge": "Test_Frame", "event": "drag-end"}},
        {"mouse": {"gauge": "Test_Frame", "x": 30, "y": 30, "event": "drag-begin"}},
        {"mouse": {"gauge": "Test_Frame", "x": 110, "y": 50, "event": "drag-move"}},
        {"mouse": {"gauge": "Test_Frame", "event": "drag-end"}}]})",
                            dir.path());
    // One key for the begin and one for each of the two points moved to. Checking the count first
    // keeps the comparison below from passing on two empty lists.
    ASSERT_EQ(keys(whole).size(), 3u);
    EXPECT_EQ(keys(spread), keys(whole));
    // Two frames and then one more, with a single gauge, give three records that the one-step drag
    // lacks.
    EXPECT_EQ(spread.size(), whole.size() + 3) << "three frames of the one gauge";
}

// Frames count even while no gauge is loaded. The first two leave no record, so the first record
// is frame 3; frame 4 is drawn by two instances and gives two records with the same number, which
// makes three lines.
TEST(ScenarioRun, FrameNumbersCountAcrossTheScenario) {
    ModuleDir dir({"Torvane_Background2"});
    const auto lines = run(R"({"gauges": [], "steps": [
        {"frames": 2}, {"load": "Torvane_Background2"}, {"frames": 1}, {"load": "Torvane_Background2"}, {"frames": 1}]})",
                           dir.path());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[1]["frame"], 4);
    EXPECT_EQ(lines[1]["instance"], 1);
    EXPECT_EQ(lines[2]["instance"], 2);
}

// A scenario's trace is gathered and written in large pieces: the bytes are
// those a printer writing every line at once gives, and a run that stops on
// an error has still written every record before it.
TEST(ScenarioRun, HeldTraceIsTheSameBytesAndSurvivesAnError) {
    ModuleDir dir({"Test_Frame", "Torvane_EICAS"});
    // Far more than the printer holds, so that it writes several times.
    const std::string steps = R"({"set": {"769": 1, "61": 250.5}}, {"frames": 400})";
    const host::Scenario scenario = host::parse_scenario(
        host::Json::parse(R"({"gauges": ["Test_Frame", "Torvane_EICAS"], "steps": [)" + steps + "]}"), dir.path());
    // The scopes make the first host go away before the second loads the same modules, so both
    // runs start from newly loaded modules.
    std::string held, each;
    {
        host::Host host(dir.path());
        std::ostringstream out;
        host::run_scenario(scenario, host, out);
        held = out.str();
    }
    {
        host::Host host(dir.path());
        std::ostringstream out;
        host::TracePrinter printer(out);  // writes every line as it ends
        // The observer is set before the load so that records made while loading are printed too.
        // The calls after it repeat the scenario's steps by hand: the two tokens, then 400 frames.
        host.set_observer(&printer);
        host.load(scenario.gauges);
        host.sim().set(769, 1);
        host.sim().set(61, 250.5);
        for (int i = 0; i < 400; ++i) host.frame();
        // The printer is declared after the host and so destroyed before it. Taking it off first
        // keeps the host from calling a printer that is gone.
        host.set_observer(nullptr);
        each = out.str();
    }
    // Were the trace shorter than this, it might be written in one piece and the comparison would
    // show nothing about how the pieces join.
    ASSERT_GT(held.size(), 2 * host::kTraceHold);
    // Compared with == inside EXPECT_TRUE so that a failure prints the two sizes and not both
    // traces in full.
    EXPECT_TRUE(held == each) << held.size() << " bytes held against " << each.size();

    const host::Scenario failing = host::parse_scenario(
        host::Json::parse(R"({"gauges": ["Test_Frame"], "steps": [{"frames": 3},
            {"snapshot": {"gauge": "Test_Frame", "png": "shot.png"}}, {"frames": 1}]})"),
        dir.path());
    host::Host host(dir.path());
    std::ostringstream out;
    // Stands in for the function that draws snapshots and throws at step 2, after three frames
    // have been traced and before the fourth is run.
    const auto broken = [](host::Host&, const host::step::Snapshot&) { throw host::HostError("the disk is full"); };
    EXPECT_THROW(host::run_scenario(failing, host, out, broken), host::HostError);
    std::istringstream in(out.str());
    std::vector<long> frames;
    for (std::string line; std::getline(in, line);) {
        const host::Json record = host::Json::parse(line);
        if (record.contains("frame")) frames.push_back(record["frame"].get<long>());
    }
    // Frames 1 to 3 must have reached the stream although the run ended in an exception, and a
    // missing frame 4 shows that it stopped there.
    EXPECT_EQ(frames, (std::vector<long>{1, 2, 3}));
}

// The trace writes each frame's record directly; it must be the record the
// tree gives, byte for byte, whatever the gauges show: not-a-numbers,
// infinities, negative zero, the largest and the smallest doubles, texts cut
// at the buffer's end. So must the writer that copies what it wrote for an
// element last frame, from one frame to the next as values come and go
// (0 then -0, a number then not-a-number).
class RecordChecker : public host::Observer {
public:
    // Writes the same record three ways, as a dumped tree, directly, and directly with the cache,
    // and expects equal bytes. The "kept " in front shows that the writers append to the string
    // they are given and leave what it already holds.
    void on_frame(long frame, const host::Gauge& gauge, const std::vector<std::uint32_t>& lookups) override {
        const std::string tree = "kept " + host::dump(host::frame_record(frame, gauge, lookups));
        std::string direct = "kept ";
        host::append_frame_record(direct, frame, gauge, lookups);
        EXPECT_EQ(direct, tree) << gauge.name();
        std::string copied = "kept ";
        host::append_frame_record(copied, frame, gauge, lookups, &cache);
        EXPECT_EQ(copied, tree) << gauge.name() << ", frame " << frame;
        ++frames;
    }
    // One cache serves all gauges and lives as long as the checker, so that what was written for
    // one frame is there to be copied in the next. A cache made anew in each call would leave the
    // copying untested.
    host::FrameRecordCache cache;
    // Counts calls, one for each gauge in each frame, so that the test can tell that the checks
    // above ran at all.
    int frames = 0;
};

TEST(Trace, DirectFrameRecordIsTheTreesRecord) {
    const std::vector<std::string> names = {"Test_Frame", "Torvane_EICAS", "Davrel_HSI", "Torvane_Utils",
                                            "Mirelda_Annunciator", "Torvane_Altimeter"};
    ModuleDir dir(names);
    host::Host host(dir.path());
    RecordChecker checker;
    host.set_observer(&checker);
    host.load(names);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The order matters for the cached writer: -0.0 stands next to 0.0, which compare equal but
    // print differently, and the not-a-numbers come first, which are unequal even to themselves.
    // 5e-324 is the smallest positive double.
    const double values[] = {kNaN, -kNaN, kInf, -kInf, -0.0, 0.0, 1e308, -1e308, 5e-324, -5e-324, 0.1, 250.5, 1e21};
    for (const double v : values) {
        // Every token a gauge here reads, powered or not.
        for (std::uint32_t token = 2; token < 1000; ++token) host.sim().set(token, v);
        // Two frames for each value: one with token 769 set to 1, whatever the loop above put
        // there, and one with the value itself in it.
        host.sim().set(769, 1);
        host.frame();
        host.sim().set(769, v);
        host.frame();
    }
    host.set_observer(nullptr);
    // 13 values, two frames each and six gauges make 156 calls. A smaller count would mean that
    // some records were not compared.
    EXPECT_EQ(checker.frames, 2 * int(std::size(values)) * int(names.size()));
}

}  // namespace
