#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class NetProperties;

/// The joined network's signal over the last minutes: one sample per status
/// read, for a front end's link history and signal trend. Each sample holds
/// its time, the network's name, the signal level in dB and the link
/// quality, or marks a gap: the card was absent or joined no network.
///
/// A ring of fixed capacity (ten minutes of one-second samples by default):
/// once full, each new sample takes the oldest one's place, so a day's
/// uptime holds no more memory than ten minutes do. Network names are kept
/// once per name in the ring, not once per sample.
///
/// Times are milliseconds on whatever clock the caller uses, and only their
/// differences matter; samples are taken as added, oldest first.
class SignalHistory final {
public:
    /// Ten minutes at one sample a second.
    static constexpr int kDefaultCapacity = 600;

    /// The trend looks at the last minute of the current network...
    static constexpr int64_t kTrendWindowMs = 60'000;
    /// ...and needs at least this much of it, so that one odd reading after
    /// a join is not a trend.
    static constexpr int64_t kTrendMinSpanMs = 10'000;
    /// Rising or falling when the least-squares line through those samples
    /// climbs or drops by at least this many dB over the window; steady
    /// otherwise. The card reports whole dB and a still card's readings
    /// wander by one or two.
    static constexpr double kTrendThresholdDb = 3.0;

    struct Sample {
        int64_t timeMs = 0;
        /// Empty for a gap.
        QString network;
        int32_t signalDb = 0;
        int32_t quality = 0;
        bool gap = true;
    };

    /// A run of samples of one network without a gap: the samples from
    /// index `first` (0 is the oldest held) on, `count` of them.
    struct Segment {
        QString network;
        int first = 0;
        int count = 0;
    };

    enum class Trend {
        /// No network joined now, or less than kTrendMinSpanMs of it.
        Unknown,
        Falling,
        Steady,
        Rising,
    };

    /// Holds at most `capacity` samples (1 to 65535).
    explicit SignalHistory(int capacity = kDefaultCapacity);

    void addSample(int64_t timeMs, const QString &network, int32_t signalDb, int32_t quality);
    void addGap(int64_t timeMs);
    /// A sample of `net` when it is joined (link state connected), else a
    /// gap; null (no card, no status read) is a gap too.
    void addStatus(int64_t timeMs, const NetProperties *net);
    void clear();

    int size() const { return m_size; }
    int capacity() const { return int(m_slots.size()); }
    bool isEmpty() const { return m_size == 0; }
    /// Samples added since construction (or clear()), including those the
    /// ring has dropped since: tells a reader whether anything is new.
    uint64_t added() const { return m_added; }

    /// The sample at `index`, 0 the oldest held; a default (gap) sample
    /// outside the ring.
    Sample at(int index) const;
    /// The newest sample; a default (gap) one when empty.
    Sample latest() const { return at(m_size - 1); }
    /// The runs of joined samples, oldest first: a gap ends one, and so does
    /// a change of network.
    std::vector<Segment> segments() const;
    /// The signal's trend over the last minute of the newest segment.
    Trend trend() const;

    /// Heap bytes the history holds: the ring and the names in it.
    size_t bytesHeld() const;

private:
    static constexpr uint16_t kGapName = 0xffff;

    struct Slot {
        int64_t timeMs = 0;
        int32_t signalDb = 0;
        int16_t quality = 0;
        uint16_t name = kGapName;
    };

    const Slot &slot(int index) const { return m_slots[size_t((m_first + index) % capacity())]; }
    void push(const Slot &slot);
    uint16_t intern(const QString &network);
    void release(uint16_t name);

    // Allocated once, at construction.
    std::vector<Slot> m_slots;
    int m_first = 0;
    int m_size = 0;
    uint64_t m_added = 0;
    // The names the ring refers to, with how many of its samples do; a name
    // no sample uses any more leaves its place to the next new one.
    std::vector<QString> m_names;
    std::vector<int> m_nameUses;
};
