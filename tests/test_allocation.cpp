// A frame of the host allocates nothing once it has run: not per gauge, per
// element, per token looked up, per readout or per trace record. Counted by
// replacing the global allocator in this test program only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "frame/tokens.h"
#include "host/trace.h"
#include "tests/harness.h"

#include "tests/counting_allocator.h"

using counting::allocations;

namespace {

// Takes what it is given and keeps nothing.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::vector<std::string> shipped_gauges() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(harness::gauges_dir())) {
        if (entry.path().extension() == ".gau") names.push_back(entry.path().stem().string());
    }
    return names;
}

TEST(Allocation, FramesOfEveryGaugeAllocateNothingTracedOrNot) {
    const std::vector<std::string> names = shipped_gauges();
    ASSERT_FALSE(names.empty());
    harness::ModuleDir dir(names);
    for (const bool traced : {false, true}) {
        host::Host host(dir.path());
        Discard discard;
        std::ostream out(&discard);
        host::TracePrinter printer(out);
        if (traced) host.set_observer(&printer);
        host.load(names);
        host.sim().set(PANEL_POWER, 1);
        host.sim().set(AIRSPEED, 250.5);
        host.sim().set(ALTITUDE, 31000);
        host.sim().set(ENGINE1_N1, 88.7);
        // Values that change and values that stay, as in flight.
        const auto fly = [&host] {
            for (int i = 0; i < 20; ++i) {
                host.sim().set(AIRSPEED, 250.5 + i);
                host.sim().set(ENGINE1_N1, 88.7 - 0.1 * i);
                host.frame();
            }
        };
        fly();  // the first draws, and the longest records seen once

        const unsigned long before = allocations.load();
        fly();
        EXPECT_EQ(allocations.load() - before, 0u) << (traced ? "traced" : "untraced") << ", " << names.size()
                                                   << " gauges";
        host.set_observer(nullptr);
    }
}

}  // namespace
