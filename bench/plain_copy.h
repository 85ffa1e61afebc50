// The yardstick the drawing and logic benchmarks are measured against: a
// plain copy of as many 32-bit pixels as a picture holds.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace bench {

inline void plain_copy(benchmark::State& state, std::size_t pixels) {
    const std::size_t bytes = pixels * 4;
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = double(pixels);
}

}  // namespace bench
