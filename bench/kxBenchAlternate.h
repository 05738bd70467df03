// Two sides of one comparison timed in the same run, in turn: the baseline
// then the measured side, then the other way round, and so on, so that
// neither side always meets a warmer cache, a fuller heap or a busier
// machine. The benchmark's time is the measured side's; its counters are
// the median time of each side (milliseconds) and the ratio of the medians
// ("ratio"). RunInTurn does the same for more sides against one baseline.
//
//   RunAlternating(state, {"raw", [&] { ...; }}, {"layer", [&] { ...; }});
//
// A side may do untimed set-up and clean-up around its timed part with
// TBenchClock: the side's time is what passes between Start() and Stop().
// Register such benchmarks with UseManualTime().
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The timed part of one run of a side.
class TBenchClock {
public:
    void Start() { m_start = Clock::now(); }
    void Stop() { m_seconds += std::chrono::duration<double>(Clock::now() - m_start).count(); }
    // Time measured elsewhere (another process).
    void Add(double seconds) { m_seconds += seconds; }
    double Seconds() const { return m_seconds; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start;
    double m_seconds = 0;
};

struct TBenchSide {
    std::string Name;
    // One run; times itself with the clock (Start/Stop around the timed work).
    std::function<void(TBenchClock&)> Run;
};

// A side whose whole run is timed.
inline TBenchSide TimedSide(std::string name, std::function<void()> run)
{
    return {std::move(name), [run = std::move(run)](TBenchClock& clock) {
                clock.Start();
                run();
                clock.Stop();
            }};
}

// A side with untimed work before and after its timed part (input put in
// place, output taken away); either may be empty.
inline TBenchSide SideWithSetUp(std::string name, std::function<void()> before, std::function<void()> run,
                                std::function<void()> after = {})
{
    return {std::move(name), [before = std::move(before), run = std::move(run), after = std::move(after)](TBenchClock& clock) {
                if (before) before();
                clock.Start();
                run();
                clock.Stop();
                if (after) after();
            }};
}

inline double BenchMedian(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs every side once untimed (warm-up), then all of them in every
// iteration, the order turned by one place from one iteration to the next.
// The first side is the baseline: each other side's counters are its median
// and "<name>/<baseline>", the ratio of the medians. The benchmark's time is
// the last side's. Returns each side's median in seconds.
inline std::vector<double> RunInTurn(benchmark::State& state, const std::vector<TBenchSide>& sides, bool warmUp = true)
{
    const size_t n = sides.size();
    if (warmUp)
        for (const TBenchSide& side : sides) {
            TBenchClock ignored;
            side.Run(ignored);
        }
    std::vector<std::vector<double>> times(n);
    size_t turn = 0;
    for (auto _ : state) {
        std::vector<TBenchClock> clocks(n);
        for (size_t k = 0; k < n; ++k) {
            // Two sides alternate (A B, B A, ...); more sides rotate.
            const size_t i = n == 2 ? (turn % 2 == 0 ? k : 1 - k) : (k + turn) % n;
            sides[i].Run(clocks[i]);
        }
        ++turn;
        for (size_t i = 0; i < n; ++i) times[i].push_back(clocks[i].Seconds());
        state.SetIterationTime(clocks[n - 1].Seconds());
    }
    std::vector<double> medians(n);
    for (size_t i = 0; i < n; ++i) {
        medians[i] = BenchMedian(times[i]);
        state.counters[sides[i].Name + "_ms"] = medians[i] * 1e3;
    }
    for (size_t i = 1; i < n; ++i) {
        const std::string ratio = n == 2 ? std::string("ratio") : sides[i].Name + "/" + sides[0].Name;
        state.counters[ratio] = medians[0] > 0 ? medians[i] / medians[0] : 0;
    }
    return medians;
}

// Two sides, alternating: the baseline and the measured side.
inline std::vector<double> RunAlternating(benchmark::State& state, const TBenchSide& baseline, const TBenchSide& measured,
                                          bool warmUp = true)
{
    return RunInTurn(state, {baseline, measured}, warmUp);
}

// One side alone, every iteration timed: its median in milliseconds as the
// counter `counter`.
inline void RunAlone(benchmark::State& state, const std::function<void()>& run, const char* counter = "raw_ms")
{
    std::vector<double> times;
    for (auto _ : state) {
        TBenchClock clock;
        clock.Start();
        run();
        clock.Stop();
        state.SetIterationTime(clock.Seconds());
        times.push_back(clock.Seconds() * 1000);
    }
    state.counters[counter] = BenchMedian(times);
}
