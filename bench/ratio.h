// A console reporter that also prints, at the end of the run, the ratios of
// named benchmarks' times: each benchmark says how it compares with the
// cheapest thing that could do the same job, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Ratio {
    std::string label;        // what the ratio says
    std::string numerator;    // benchmark names, as printed (arguments included)
    std::string denominator;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the aggregates stand for the benchmark: min,
            // median and max of its repetitions.
            std::string aggregate = run.run_type == Run::RT_Aggregate ? run.aggregate_name : "single";
            times_[run.run_name.str()][aggregate] = run.GetAdjustedRealTime();
            if (run.run_type != Run::RT_Aggregate) {
                auto& [low, high] = spread_[run.run_name.str()];
                const double t = run.GetAdjustedRealTime();
                if (low == 0 || t < low) low = t;
                if (t > high) high = t;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& r : ratios_) {
            const auto n = spread_.find(r.numerator), d = spread_.find(r.denominator);
            if (n == spread_.end() || d == spread_.end()) continue;
            const double median_n = median(r.numerator), median_d = median(r.denominator);
            if (median_d <= 0 || d->second.first <= 0 || d->second.second <= 0) continue;
            // The spread of the ratio from the spreads of its parts: the
            // fastest numerator over the slowest denominator and back.
            std::cout << r.label << ": " << median_n / median_d << " (min " << n->second.first / d->second.second
                      << ", max " << n->second.second / d->second.first << ")\n";
        }
    }

private:
    double median(const std::string& name) const {
        const auto& t = times_.at(name);
        if (auto m = t.find("median"); m != t.end()) return m->second;
        if (auto m = t.find("mean"); m != t.end()) return m->second;
        return t.begin()->second;
    }

    std::vector<Ratio> ratios_;
    std::map<std::string, std::map<std::string, double>> times_;
    std::map<std::string, std::pair<double, double>> spread_;  // fastest and slowest repetition
};

// Runs the benchmarks named on the command line, then prints the ratios.
inline int run(int argc, char** argv, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
