// pacing_floor [--work-ms W] [--seconds S]: the player's frame pacing with nothing drawn.
//
// Runs the worker's loop (the adaptive period, the deadline and the waits of the player) around a
// fixed piece of pure arithmetic that takes W ms on a warm core, for S seconds, and prints the
// frames per second once a second in the viewer's --report-fps format, then the spread of the
// frame times. Whatever keeps this loop from 60 frames per second is the machine's scheduling,
// not drawing: bench/viewer_vs_pacing_floor.sh runs it beside the viewer.
#include "frame_pacer.h"
#include "perf_counter.h"
#include "sync_event.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::uint64_t Spin(std::uint64_t rounds, std::uint64_t seed) {
    std::uint64_t x = seed;
    for (std::uint64_t i = 0; i < rounds; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return x;
}

double Milliseconds(std::int64_t ticks) { return ticks * 1000.0 / kPerfCounterFrequency; }

// Rounds of Spin that take `ms` on a warm core: the fastest of several timed runs decides.
std::uint64_t CalibrateRounds(double ms, std::uint64_t& sink) {
    constexpr std::uint64_t kProbe = 1 << 22;
    std::int64_t best = INT64_MAX;
    for (int i = 0; i < 7; ++i) {
        const std::int64_t start = PerfCounterNow();
        sink += Spin(kProbe, sink);
        best = std::min(best, PerfCounterNow() - start);
    }
    return static_cast<std::uint64_t>(kProbe * ms / std::max(Milliseconds(best), 1e-6));
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

bool ParseArguments(int argc, char** argv, double& workMs, int& seconds) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--work-ms") == 0 && hasValue) {
            workMs = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            seconds = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return workMs >= 0 && workMs <= 300 && seconds > 0 && seconds <= 3600;
}

}  // namespace

int main(int argc, char** argv) {
    double workMs = 1.0;
    int seconds = 15;
    if (!ParseArguments(argc, argv, workMs, seconds)) {
        std::fprintf(stderr, "usage: pacing_floor [--work-ms 0..300] [--seconds 1..3600]\n");
        return 2;
    }
    std::uint64_t sink = 1;
    const std::uint64_t rounds = CalibrateRounds(workMs, sink);

    SyncEvent stop(SyncEvent::ResetMode::kManual);
    FramePacer pacer;
    std::vector<double> frameMs;
    const std::int64_t begin = PerfCounterNow();
    std::int64_t secondStart = begin;
    int framesThisSecond = 0;
    while (PerfCounterNow() - begin < seconds * kPerfCounterFrequency) {
        const std::int64_t start = PerfCounterNow();
        sink += Spin(rounds, sink);
        const std::int64_t duration = PerfCounterNow() - start;
        frameMs.push_back(Milliseconds(duration));
        ++framesThisSecond;
        pacer.FinishFrame(start, duration, stop);
        const std::int64_t now = PerfCounterNow();
        if (now - secondStart >= kPerfCounterFrequency) {
            std::fprintf(stderr, "frames per second while moving: %.1f\n",
                         framesThisSecond * static_cast<double>(kPerfCounterFrequency) / (now - secondStart));
            secondStart = now;
            framesThisSecond = 0;
        }
    }
    const double limitMs = Milliseconds(FramePacer::kShortestPeriod - FramePacer::kHeadroom);
    const auto over = std::count_if(frameMs.begin(), frameMs.end(), [&](double ms) { return ms > limitMs; });
    std::printf("work %.2f ms: frame p50 %.2f p90 %.2f p99 %.2f max %.2f ms; %td of %zu frames over %.2f ms (%llx)\n",
                workMs, Percentile(frameMs, 0.5), Percentile(frameMs, 0.9), Percentile(frameMs, 0.99),
                Percentile(frameMs, 1.0), over, frameMs.size(), limitMs, static_cast<unsigned long long>(sink & 0xF));
    return 0;
}
