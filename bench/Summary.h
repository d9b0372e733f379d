#pragma once
// What the side-by-side benchmarks share: one side of a comparison timed
// (wall and whole-process CPU) with its resident memory sampled, medians,
// and the summary lines a script reads: the machine's load, and
// "<name> ratio: <median>" for each comparison.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace Bench {

inline long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// User and system time of every thread of the process, in milliseconds.
inline double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Side {
    double ms = 0;
    double cpuMs = 0;
    // The highest resident memory during the work above the level before it.
    double peakGrowthMb = 0;
    long count = 0;
};

// Times `work` (which returns a count of what it did) and samples resident
// memory every 5 ms meanwhile.
template <typename Work>
Side Measure(Work&& work)
{
    const long before = ResidentBytes();
    std::atomic<bool> done{false};
    std::atomic<long> peak{before};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), ResidentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    Side side;
    const double cpu = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    side.count = work();
    side.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    side.cpuMs = ProcessCpuMs() - cpu;
    done = true;
    sampler.join();
    side.peakGrowthMb = static_cast<double>(std::max(peak.load(), ResidentBytes()) - before) / (1 << 20);
    return side;
}

// Runs the two sides of run number `run` in the order of that run: `a`
// first in even runs, `b` first in odd ones, so that neither side always
// finds the caches as the other left them.
template <typename A, typename B>
void Alternate(long run, A&& a, B&& b)
{
    if (run % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "load 1.00 2.00 3.00", the machine's load averages.
inline std::string LoadText()
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

inline void PrintRatio(const char* name, const std::vector<double>& ratios)
{
    std::printf("%s ratio: %.2f\n", name, Median(ratios));
}

} // namespace Bench
