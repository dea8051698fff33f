#include "velto/SignalHistory.h"

#include "velto/NetProperties.h"

#include <algorithm>

SignalHistory::SignalHistory(int capacity) : m_slots(size_t(std::clamp(capacity, 1, int(kGapName))))
{
}

void SignalHistory::addSample(int64_t timeMs, const QString &network, int32_t signalDb, int32_t quality)
{
    Slot s;
    s.timeMs = timeMs;
    s.signalDb = signalDb;
    // The card reports 0 to 15; anything a 16-bit slot cannot hold is
    // clamped rather than wrapped.
    s.quality = int16_t(std::clamp<int32_t>(quality, INT16_MIN, INT16_MAX));
    s.name = intern(network);
    push(s);
}

void SignalHistory::addGap(int64_t timeMs)
{
    Slot s;
    s.timeMs = timeMs;
    push(s);
}

void SignalHistory::addStatus(int64_t timeMs, const NetProperties *net)
{
    if (net && net->linkState() == LinkStateConnected)
        addSample(timeMs, net->name(), net->signalStrengthDb(), net->linkQuality());
    else
        addGap(timeMs);
}

void SignalHistory::clear()
{
    m_first = 0;
    m_size = 0;
    m_added = 0;
    std::fill(m_nameUses.begin(), m_nameUses.end(), 0);
    for (QString &name : m_names)
        name.clear();
}

void SignalHistory::push(const Slot &s)
{
    ++m_added;
    if (m_size < capacity()) {
        m_slots[size_t((m_first + m_size) % capacity())] = s;
        ++m_size;
        return;
    }
    // Full: the oldest sample makes room.
    Slot &oldest = m_slots[size_t(m_first)];
    release(oldest.name);
    oldest = s;
    m_first = (m_first + 1) % capacity();
}

uint16_t SignalHistory::intern(const QString &network)
{
    size_t freePlace = m_names.size();
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_nameUses[i] == 0) {
            freePlace = std::min(freePlace, i);
        } else if (m_names[i] == network) {
            ++m_nameUses[i];
            return uint16_t(i);
        }
    }
    if (freePlace == m_names.size()) {
        // At most one name per sample held, so the index stays below the
        // capacity and never reaches kGapName.
        m_names.emplace_back();
        m_nameUses.push_back(0);
    }
    m_names[freePlace] = network;
    m_nameUses[freePlace] = 1;
    return uint16_t(freePlace);
}

void SignalHistory::release(uint16_t name)
{
    if (name == kGapName)
        return;
    if (--m_nameUses[name] == 0)
        m_names[name].clear();  // its text goes now, not when the place is taken again
}

SignalHistory::Sample SignalHistory::at(int index) const
{
    Sample out;
    if (index < 0 || index >= m_size)
        return out;
    const Slot &s = slot(index);
    out.timeMs = s.timeMs;
    if (s.name != kGapName) {
        out.network = m_names[s.name];
        out.signalDb = s.signalDb;
        out.quality = s.quality;
        out.gap = false;
    }
    return out;
}

std::vector<SignalHistory::Segment> SignalHistory::segments() const
{
    std::vector<Segment> out;
    uint16_t current = kGapName;
    for (int i = 0; i < m_size; ++i) {
        const uint16_t name = slot(i).name;
        if (name == kGapName) {
            current = kGapName;
            continue;
        }
        if (name != current) {
            out.push_back({m_names[name], i, 0});
            current = name;
        }
        ++out.back().count;
    }
    return out;
}

SignalHistory::Trend SignalHistory::trend() const
{
    if (m_size == 0 || slot(m_size - 1).name == kGapName)
        return Trend::Unknown;
    const Slot &newest = slot(m_size - 1);
    // The newest segment's samples of the last minute, back from the newest.
    // Times are taken relative to it, so that large clock values lose no
    // precision in the sums.
    double n = 0, sumT = 0, sumDb = 0, sumTT = 0, sumTDb = 0;
    int64_t span = 0;
    for (int i = m_size - 1; i >= 0; --i) {
        const Slot &s = slot(i);
        const int64_t age = newest.timeMs - s.timeMs;
        if (s.name != newest.name || age >= kTrendWindowMs)
            break;
        if (age < 0)
            break;  // the clock went back: what came before is another timeline
        const double t = -double(age);
        n += 1;
        sumT += t;
        sumDb += s.signalDb;
        sumTT += t * t;
        sumTDb += t * s.signalDb;
        span = std::max(span, age);
    }
    if (span < kTrendMinSpanMs)
        return Trend::Unknown;
    // Least-squares slope in dB per millisecond; the span above guarantees
    // two distinct times, so the denominator is not zero.
    const double slope = (n * sumTDb - sumT * sumDb) / (n * sumTT - sumT * sumT);
    const double change = slope * double(kTrendWindowMs);
    if (change >= kTrendThresholdDb)
        return Trend::Rising;
    if (change <= -kTrendThresholdDb)
        return Trend::Falling;
    return Trend::Steady;
}

size_t SignalHistory::bytesHeld() const
{
    size_t bytes =
        m_slots.capacity() * sizeof(Slot) + m_names.capacity() * sizeof(QString) + m_nameUses.capacity() * sizeof(int);
    for (const QString &name : m_names)
        bytes += size_t(name.capacity()) * sizeof(QChar);
    return bytes;
}
