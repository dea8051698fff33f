// The signal history: the ring and what it drops, gaps and segments, the
// trend of the last minute, and the memory a day of samples holds.
#include "velto/NetProperties.h"
#include "velto/SignalHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_TEST_ASAN 1
#endif

#ifdef VELTO_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

using Trend = SignalHistory::Trend;

// Bytes the process has allocated and not freed, all allocators included
// (Qt's strings use malloc, not operator new).
size_t liveHeapBytes()
{
#ifdef VELTO_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A sample line: "A-50" (network A at -50 dB, quality 10) or "-" (a gap),
// one second apart.
void feed(SignalHistory &h, const std::vector<std::string> &samples, int64_t startMs = 0)
{
    int64_t t = startMs;
    for (const std::string &s : samples) {
        if (s == "-")
            h.addGap(t);
        else
            h.addSample(t, QString::fromStdString(s.substr(0, 1)), std::stoi(s.substr(1)), 10);
        t += 1000;
    }
}

TEST(SignalHistory, RingKeepsTheNewestInOrderAndDropsTheOldest)
{
    SignalHistory h(4);
    EXPECT_TRUE(h.isEmpty());
    EXPECT_TRUE(h.latest().gap);
    for (int i = 0; i < 6; ++i)
        h.addSample(1000 * i, QStringLiteral("Harbour"), -40 - i, i);
    EXPECT_EQ(h.size(), 4);
    EXPECT_EQ(h.capacity(), 4);
    EXPECT_EQ(h.added(), 6u);
    for (int i = 0; i < 4; ++i) {
        const SignalHistory::Sample s = h.at(i);
        EXPECT_FALSE(s.gap);
        EXPECT_EQ(s.timeMs, 1000 * (i + 2));
        EXPECT_EQ(s.network, QStringLiteral("Harbour"));
        EXPECT_EQ(s.signalDb, -42 - i);
        EXPECT_EQ(s.quality, i + 2);
    }
    EXPECT_EQ(h.latest().signalDb, -45);
    EXPECT_TRUE(h.at(-1).gap);
    EXPECT_TRUE(h.at(4).gap);

    h.clear();
    EXPECT_TRUE(h.isEmpty());
    EXPECT_EQ(h.added(), 0u);
    EXPECT_TRUE(h.segments().empty());
}

TEST(SignalHistory, StatusOfAJoinedNetworkIsASampleAnythingElseAGap)
{
    NetProperties net;
    net.setName(QStringLiteral("Lighthouse"));
    net.setSignalStrengthDb(-71);
    net.setLinkQuality(7);
    net.setLinkState(LinkStateConnected);
    SignalHistory h;
    h.addStatus(1, &net);
    net.setLinkState(LinkStateDisconnected);
    h.addStatus(2, &net);
    h.addStatus(3, nullptr);

    ASSERT_EQ(h.size(), 3);
    EXPECT_FALSE(h.at(0).gap);
    EXPECT_EQ(h.at(0).network, QStringLiteral("Lighthouse"));
    EXPECT_EQ(h.at(0).signalDb, -71);
    EXPECT_EQ(h.at(0).quality, 7);
    for (int i : {1, 2}) {
        EXPECT_TRUE(h.at(i).gap) << i;
        EXPECT_EQ(h.at(i).timeMs, i + 1);
        EXPECT_TRUE(h.at(i).network.isEmpty());
    }
}

struct SegmentCase {
    const char *what;
    int capacity;
    std::vector<std::string> samples;
    std::vector<SignalHistory::Segment> expected;
};

TEST(SignalHistory, GapsAndNetworkChangesEndSegments)
{
    const auto A = QStringLiteral("A");
    const auto B = QStringLiteral("B");
    const SegmentCase cases[] = {
        {"one run", 10, {"A-50", "A-51", "A-52"}, {{A, 0, 3}}},
        {"gaps only", 10, {"-", "-"}, {}},
        {"a gap splits a network", 10, {"A-50", "-", "A-50"}, {{A, 0, 1}, {A, 2, 1}}},
        {"another network starts anew", 10, {"A-50", "A-50", "B-60", "A-50"}, {{A, 0, 2}, {B, 2, 1}, {A, 3, 1}}},
        {"leading and trailing gaps", 10, {"-", "-", "B-60", "B-61", "-"}, {{B, 2, 2}}},
        {"several gaps in a row", 10, {"A-50", "-", "-", "-", "B-60"}, {{A, 0, 1}, {B, 4, 1}}},
        // Wrapped: the oldest held sample is in the middle of a run.
        {"ring wrapped mid-run", 3, {"A-50", "A-51", "A-52", "B-60", "B-61"}, {{A, 0, 1}, {B, 1, 2}}},
        {"ring wrapped past a network", 3, {"A-50", "-", "B-60", "B-61", "-"}, {{B, 0, 2}}},
    };
    for (const SegmentCase &c : cases) {
        SignalHistory h(c.capacity);
        feed(h, c.samples);
        const auto got = h.segments();
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].network, c.expected[i].network) << c.what << " #" << i;
            EXPECT_EQ(got[i].first, c.expected[i].first) << c.what << " #" << i;
            EXPECT_EQ(got[i].count, c.expected[i].count) << c.what << " #" << i;
        }
    }
}

struct TrendCase {
    const char *what;
    std::function<void(SignalHistory &)> fill;
    Trend expected;
};

// `seconds` samples of network A, one a second, ending at `endMs`, with
// the signal given by `db(second)`.
void line(SignalHistory &h, int seconds, const std::function<double(int)> &db, int64_t endMs = 600'000,
          const QString &network = QStringLiteral("A"))
{
    for (int s = 0; s < seconds; ++s)
        h.addSample(endMs - 1000 * (seconds - 1 - s), network, int32_t(std::lround(db(s))), 10);
}

TEST(SignalHistory, TrendOfTheLastMinute)
{
    const TrendCase cases[] = {
        {"empty", [](SignalHistory &) {}, Trend::Unknown},
        {"falling 10 dB a minute", [](SignalHistory &h) { line(h, 60, [](int s) { return -50 - s / 6.0; }); },
         Trend::Falling},
        {"rising 10 dB a minute", [](SignalHistory &h) { line(h, 60, [](int s) { return -80 + s / 6.0; }); },
         Trend::Rising},
        {"flat", [](SignalHistory &h) { line(h, 60, [](int) { return -60; }); }, Trend::Steady},
        // A still card's readings wander by a dB or two either way.
        {"noise of +-2 dB", [](SignalHistory &h) { line(h, 60, [](int s) { return -60 + (s % 5) - 2; }); },
         Trend::Steady},
        // The threshold: 3 dB over the minute's line is a trend, 2 dB not.
        // (Whole-dB readings of a 3 dB rise over 59 s fit slightly more
        // than 3 dB a minute.)
        {"3 dB a minute", [](SignalHistory &h) { line(h, 60, [](int s) { return -60 + 3.0 * s / 59.0; }); },
         Trend::Rising},
        {"2 dB a minute", [](SignalHistory &h) { line(h, 60, [](int s) { return -60 - 2.0 * s / 59.0; }); },
         Trend::Steady},
        {"under ten seconds of data", [](SignalHistory &h) { line(h, 10, [](int s) { return -50 - 3 * s; }); },
         Trend::Unknown},
        {"ten seconds are enough", [](SignalHistory &h) { line(h, 11, [](int s) { return -50 - 3 * s; }); },
         Trend::Falling},
        {"a gap now",
         [](SignalHistory &h) {
             line(
                 h, 60, [](int s) { return -50 - s; }, 599'000);
             h.addGap(600'000);
         },
         Trend::Unknown},
        // Only the current network counts: a join from a weak network to a
        // strong one is no rising signal.
        {"just joined another network",
         [](SignalHistory &h) {
             line(
                 h, 55, [](int) { return -85; }, 594'000, QStringLiteral("B"));
             line(h, 5, [](int) { return -45; });
         },
         Trend::Unknown},
        {"a gap earlier in the minute",
         [](SignalHistory &h) {
             line(
                 h, 30, [](int) { return -40; }, 569'000);
             h.addGap(570'000);
             line(h, 29, [](int) { return -70; });
         },
         Trend::Steady},
        // A fall longer ago than a minute is not this minute's trend.
        {"fell before the last minute",
         [](SignalHistory &h) {
             line(
                 h, 60, [](int s) { return -40 - s; }, 539'000);
             line(h, 60, [](int) { return -100; });
         },
         Trend::Steady},
        // Ticks skipped (a scan ran) leave fewer samples, at their times.
        {"sparse samples",
         [](SignalHistory &h) {
             for (int64_t t : {541'000, 560'000, 600'000})
                 h.addSample(t, QStringLiteral("A"), int32_t(-50 - (t - 541'000) / 6000), 10);
         },
         Trend::Falling},
        // Day-sized clock values lose no precision.
        {"large times",
         [](SignalHistory &h) {
             line(
                 h, 60, [](int s) { return -50 - s / 6.0; }, 1'765'000'000'000);
         },
         Trend::Falling},
        {"the clock went back",
         [](SignalHistory &h) {
             line(h, 60, [](int s) { return -50 - s / 6.0; });
             h.addSample(590'000, QStringLiteral("A"), -60, 10);
         },
         Trend::Unknown},
    };
    for (const TrendCase &c : cases) {
        SignalHistory h;
        c.fill(h);
        EXPECT_EQ(int(h.trend()), int(c.expected)) << c.what;
    }
}

// A day of uptime holds what an hour does: the ring is full after ten
// minutes and names leave with the last sample that used them.
TEST(SignalHistory, DayOfSamplesHoldsWhatAnHourDoes)
{
    struct DayCase {
        const char *what;
        std::function<QString(int second)> network;  // empty: a gap
    };
    const QString harbour = QStringLiteral("Harbour");
    const QString lighthouse = QStringLiteral("Lighthouse");
    std::vector<QString> perMinute;
    for (int m = 0; m < 24 * 60; ++m)
        perMinute.push_back(QStringLiteral("Net %1").arg(m % 1000, 3, 10, QLatin1Char('0')));
    const DayCase cases[] = {
        {"one network", [&](int) { return harbour; }},
        // Each hour: 20 minutes Harbour, 5 without a card, 35 Lighthouse.
        {"hourly pattern",
         [&](int s) {
             const int minute = (s / 60) % 60;
             return minute < 20 ? harbour : minute < 25 ? QString() : lighthouse;
         }},
        {"a new network each minute", [&](int s) { return perMinute[size_t(s / 60)]; }},
    };
    for (const DayCase &c : cases) {
        SignalHistory h;
        const int64_t start = 1'765'000'000'000;
        auto run = [&](int from, int to) {
            for (int s = from; s < to; ++s) {
                const QString net = c.network(s);
                if (net.isEmpty())
                    h.addGap(start + 1000 * s);
                else
                    h.addSample(start + 1000 * s, net, -50 - s % 40, 10);
            }
        };
        run(0, 3600);
        const size_t heldAfterHour = h.bytesHeld();
        const size_t heapAfterHour = liveHeapBytes();
        run(3600, 24 * 3600);
        EXPECT_EQ(h.size(), SignalHistory::kDefaultCapacity) << c.what;
        EXPECT_EQ(h.added(), uint64_t(24 * 3600)) << c.what;
        EXPECT_EQ(h.bytesHeld(), heldAfterHour) << c.what;
        EXPECT_EQ(liveHeapBytes(), heapAfterHour) << c.what;
        // The ring itself: 600 slots, and a few names.
        EXPECT_LT(h.bytesHeld(), size_t(16 * 1024)) << c.what;
    }
}

}  // namespace
