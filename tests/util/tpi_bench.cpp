// Times the tpi_ routines against their C library counterparts on the same
// inputs in one run, then prints the ratios (ours / libc, lower is better).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "velto/tpi.h"

namespace {

// Both formatters are reached through a va_list, as callers of either would.
int tpi_format(char *buf, const char *fmt, ...)
{
    // The va_list is used by exactly one tpi_vsprintf call and closed right after, so each call to
    // tpi_format starts with a fresh argument walk.
    va_list args;
    va_start(args, fmt);
    int n = tpi_vsprintf(buf, fmt, args);
    va_end(args);
    return n;
}

// Built the same way as tpi_format so both sides pay the same variadic packing cost. std::vsprintf
// has no size limit, so every mix output must fit its 256-byte buffer.
int libc_format(char *buf, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = std::vsprintf(buf, fmt, args);
    va_end(args);
    return n;
}

using Formatter = int (*)(char *, const char *, ...);

// No zero: "%#X" of 0 prints its prefix here, not in libc.
struct FormatInputs {
    // Indexed with i & 7 in format_mix. INT_MAX and the negatives also reach %u, %x and %o through
    // unsigned casts, so -1 prints as 4294967295 or ffffffff.
    int ints[8] = {3, -7, 42, 12345, -98765, 2147483647, 100, -1};
    // Indexed with i & 3. The empty name covers zero-length %s and %.3s, and the 30-character name
    // is longer than the %-12s and %20s widths, so it gets no padding.
    const char *names[4] = {"eth0", "velto-usb-adaptor", "", "a moderately long network name"};
};

// Must match the number of formatter calls in format_mix, because formats_agree compares exactly
// kMixSize buffers.
constexpr int kMixSize = 5;
using MixBuffers = char[kMixSize][256];

// One pass over the mix: integers with width and flags, strings, hexadecimal.
// Each format writes its own buffer so the outputs can be compared.
int format_mix(Formatter f, MixBuffers &out, const FormatInputs &in, unsigned i)
{
    // The offsets 0, 3 and 5 pick three different inputs from one i; for example, i = 6 gives a =
    // 100, b = ints[1] = -7 and c = ints[3] = 12345.
    int a = in.ints[i & 7], b = in.ints[(i + 3) & 7], c = in.ints[(i + 5) & 7];
    const char *s = in.names[i & 3], *t = in.names[(i + 1) & 3];
    // Summing the returned counts makes the result depend on every call, and the benchmark loop
    // then passes that sum to DoNotOptimize.
    int total = 0;
    total += f(out[0], "%d", a);
    total += f(out[1], "%8d|%-6u|%+d|%05d", a, static_cast<unsigned>(b), c, a);
    total += f(out[2], "%08x %#X %x %o", static_cast<unsigned>(a), static_cast<unsigned>(b), static_cast<unsigned>(c),
               static_cast<unsigned>(a));
    total += f(out[3], "%s, %-12s|%.3s|%20s", s, t, t, s);
    // b & 0xFF keeps the rate in 0..255 and c & 15 keeps the channel in 0..15; for example, b = -7
    // gives 249.
    total += f(out[4], "id=%05u name=%s rate=%3d%% ch %2d", static_cast<unsigned>(a), s, b & 0xFF, c & 15);
    return total;
}

void BM_vsprintf(benchmark::State &state, Formatter f)
{
    // Passing in to DoNotOptimize on every iteration stops the compiler from treating the inputs
    // as constants and folding the formatting away.
    FormatInputs in;
    MixBuffers out;
    // i keeps counting, so successive iterations cycle through all eight input combinations
    // instead of timing one.
    unsigned i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(format_mix(f, out, in, i++));
        benchmark::DoNotOptimize(out);
        // Makes the buffer writes count as observable, so they cannot be dropped as dead stores.
        benchmark::ClobberMemory();
    }
}

struct NumberText {
    const char *text;
    int base;
};
// Base-0 entries make the parser detect the base itself ("0x", a leading 0 for octal, plain
// decimal). "4294967295" is the largest 32-bit value, and "  -42" covers leading blanks and a
// sign.
const NumberText kNumbers[] = {
    {"12345", 10},    {"4294967295", 10}, {"  -42", 10}, {"0x1F2E3D", 0},
    {"deadbeef", 16}, {"0755", 0},        {"100000", 0}, {"7", 10},
};

template <typename Parse> void BM_strtoul(benchmark::State &state, Parse parse)
{
    // Each timed iteration parses all eight entries, so the reported time is per batch of eight,
    // as the pair label says.
    for (auto _ : state) {
        for (const NumberText &n : kNumbers) {
            const char *text = n.text;
            benchmark::DoNotOptimize(text);
            char *end;
            benchmark::DoNotOptimize(parse(text, &end, n.base));
            benchmark::DoNotOptimize(end);
        }
    }
}

template <typename Copy> void BM_memcpy(benchmark::State &state, Copy copy)
{
    // The source and destination never overlap. The source is filled with i * 13 so it is not all
    // zeros.
    std::vector<char> src(4096), dst(4096);
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<char>(i * 13);
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy(dst.data(), src.data(), 4096u));
        benchmark::ClobberMemory();
    }
    // 4096 bytes times the iteration count lets the console report throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}

template <typename Length> void BM_strlen(benchmark::State &state, Length length)
{
    // The strings are built once, outside the timed loop, so only the three length calls (6, 64
    // and 1000 bytes) are timed.
    const std::string texts[] = {"velto0", std::string(64, 'x'), std::string(1000, 'y')};
    for (auto _ : state) {
        for (const std::string &t : texts) {
            const char *p = t.c_str();
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(length(p));
        }
    }
}

// Keeps the console output and remembers each benchmark's CPU time per
// iteration (the median over repetitions when there are several).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console output first, then records each successful run under its function
    // name, which is the name given to RegisterBenchmark.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            // Single repetitions go to m_samples; among the aggregate rows only "median" is kept,
            // so the mean and stddev rows are ignored.
            if (r.run_type == Run::RT_Iteration)
                m_samples[r.run_name.function_name].push_back(r.GetAdjustedCPUTime());
            else if (r.aggregate_name == "median")
                m_medians[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
    }

    // Returns 0 for a name that never ran (for example, one excluded by a filter), and main then
    // skips that pair.
    double time(const std::string &name) const
    {
        // A median computed by the library takes priority over the one computed here from the
        // samples.
        if (auto m = m_medians.find(name); m != m_medians.end())
            return m->second;
        auto s = m_samples.find(name);
        if (s == m_samples.end() || s->second.empty())
            return 0;
        // Works on a copy, because nth_element reorders the vector and this method is const.
        std::vector<double> v = s->second;
        // With 5 repetitions, size / 2 = 2 selects the third smallest sample, the true median;
        // with an even count it picks the upper middle.
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_samples;
    std::map<std::string, double> m_medians;
};

// The formatters must agree on the mix, or the comparison means nothing.
bool formats_agree()
{
    FormatInputs in;
    for (unsigned i = 0; i < 8; ++i) {
        MixBuffers ours, libc;
        format_mix(tpi_format, ours, in, i);
        format_mix(libc_format, libc, in, i);
        for (int k = 0; k < kMixSize; ++k) {
            // Stops at the first buffer that differs and prints both texts.
            if (std::strcmp(ours[k], libc[k]) != 0) {
                std::fprintf(stderr, "format mismatch:\n  tpi:  %s\n  libc: %s\n", ours[k], libc[k]);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    // Exits with status 1 before any timing when the two formatters disagree.
    if (!formats_agree())
        return 1;

    // Several repetitions make the library emit the median aggregate that RatioReporter keeps.
    const int reps = 5;
    struct Pair {
        const char *what, *ours, *libc;
    };
    // The ours and libc strings must equal the names registered below, because reporter.time looks
    // them up by name.
    const Pair pairs[] = {
        {"vsprintf (format mix)", "vsprintf/tpi", "vsprintf/libc"},
        {"strtoul (8 numbers)", "strtoul/tpi", "strtoul/libc"},
        {"memcpy (4 KiB, separate)", "memcpy/tpi", "memcpy/libc"},
        {"strlen (6, 64, 1000 bytes)", "strlen/tpi", "strlen/libc"},
    };
    benchmark::RegisterBenchmark("vsprintf/tpi", BM_vsprintf, tpi_format)->Repetitions(reps);
    benchmark::RegisterBenchmark("vsprintf/libc", BM_vsprintf, libc_format)->Repetitions(reps);
    // Each template is named explicitly because a function template cannot be passed as a value;
    // decltype gives tpi_strtoul's exact pointer type.
    benchmark::RegisterBenchmark("strtoul/tpi", BM_strtoul<decltype(&tpi_strtoul)>, &tpi_strtoul)->Repetitions(reps);
    benchmark::RegisterBenchmark("strtoul/libc", BM_strtoul<unsigned long (*)(const char *, char **, int)>,
                                 &std::strtoul)
        ->Repetitions(reps);
    benchmark::RegisterBenchmark("memcpy/tpi", BM_memcpy<decltype(&tpi_memcpy)>, &tpi_memcpy)->Repetitions(reps);
    benchmark::RegisterBenchmark("memcpy/libc", BM_memcpy<void *(*)(void *, const void *, std::size_t)>, &std::memcpy)
        ->Repetitions(reps);
    benchmark::RegisterBenchmark("strlen/tpi", BM_strlen<decltype(&tpi_strlen)>, &tpi_strlen)->Repetitions(reps);
    benchmark::RegisterBenchmark("strlen/libc", BM_strlen<std::size_t (*)(const char *)>, &std::strlen)
        ->Repetitions(reps);

    // Runs after registration and removes the library's own flags from argv; anything left over
    // makes the program exit with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios, ours / libc (CPU time, median of repetitions; at most 1.0 means at least as fast):\n");
    for (const Pair &p : pairs) {
        // A ratio is printed only when both sides have a time; for example, 120 ns against 100 ns
        // prints 1.200.
        double ours = reporter.time(p.ours), libc = reporter.time(p.libc);
        if (ours > 0 && libc > 0)
            std::printf("  %-28s %7.3f   (%.1f ns vs %.1f ns)\n", p.what, ours / libc, ours, libc);
    }
    return 0;
}
