/*
 * Records calls as variable-length records packed end to end in a growable byte ring: a three-word
 * header, the scalars, then the input bytes. record() trims each call and makes room, by dropping
 * the oldest records or by growing the ring, before it appends through write(). dropOldest() and
 * appendJsonLines() walk the records from m_head, re-reading each header to find the next one.
 */
#include "call_log.h"

#include <algorithm>
#include <cstring>
#include <velto/iokit.h>

namespace velto::sim {

namespace {
// The 12-byte header plus the most scalars and input that record() keeps. The byte limit never
// goes below this, so a ring at full size always has room for one record.
constexpr size_t kLargestRecord = 12 + 4 * kVeltoIOMaxScalars + kVeltoIOMaxStructBytes;
}

CallLog::CallLog(size_t maxCalls, size_t maxBytes) :
    m_maxCalls(std::max<size_t>(maxCalls, 1)), m_maxBytes(std::max(maxBytes, kLargestRecord))
{
}

void CallLog::clear()
{
    m_head = m_used = m_count = 0;
}

// Callers must have made room first. The second copy is the part that wraps to the ring's start,
// and it copies zero bytes when nothing wraps.
void CallLog::write(const void *data, size_t size)
{
    if (size == 0)
        return;
    const auto *p = static_cast<const uint8_t *>(data);
    size_t at = (m_head + m_used) % m_ring.size();
    size_t first = std::min(size, m_ring.size() - at);
    std::memcpy(m_ring.data() + at, p, first);
    std::memcpy(m_ring.data(), p + first, size - first);
    m_used += size;
}

// Offsets past the end are reduced modulo the ring size, so callers may advance an offset without
// wrapping it.
void CallLog::read(size_t offset, void *data, size_t size) const
{
    if (size == 0)
        return;
    auto *p = static_cast<uint8_t *>(data);
    size_t at = offset % m_ring.size();
    size_t first = std::min(size, m_ring.size() - at);
    std::memcpy(p, m_ring.data() + at, first);
    std::memcpy(p + first, m_ring.data(), size - first);
}

void CallLog::dropOldest()
{
    Header h;
    read(m_head, &h, sizeof h);
    size_t size = sizeof h + 4 * size_t(h.scalarCount) + h.inputSize;
    m_head = (m_head + size) % m_ring.size();
    m_used -= size;
    --m_count;
}

void CallLog::grow(size_t atLeast)
{
    // E.g. the first record into an empty ring: max(need, 0, 256 KiB) is 256 KiB, which is below
    // the default 32 MiB cap.
    size_t size = std::min(m_maxBytes, std::max({atLeast, m_ring.size() * 2, size_t(256) << 10}));
    std::vector<uint8_t> bigger(size);
    // The live bytes are copied unwrapped to the start of the new buffer, so the head becomes 0.
    if (m_used)
        read(m_head, bigger.data(), m_used);
    m_ring.swap(bigger);
    m_head = 0;
}

void CallLog::record(uint32_t method, const uint32_t *scalars, uint32_t scalarCount, const uint8_t *input,
                     uint32_t inputSize)
{
    // Oversized calls keep only their leading scalars and input bytes, so every record fits within
    // kLargestRecord.
    scalarCount = std::min<uint32_t>(scalarCount, kVeltoIOMaxScalars);
    inputSize = std::min<uint32_t>(inputSize, kVeltoIOMaxStructBytes);
    const Header h{method, scalarCount, inputSize};
    const size_t need = sizeof h + 4 * size_t(scalarCount) + inputSize;
    // The call limit is enforced first. Byte room then comes from growing while the ring is below
    // the byte limit, and from dropping the oldest records once it is at the limit.
    while (m_count >= m_maxCalls)
        dropOldest();
    while (m_used + need > m_ring.size()) {
        if (m_ring.size() < m_maxBytes)
            grow(m_used + need);
        else
            dropOldest();
    }
    write(&h, sizeof h);
    write(scalars, 4 * size_t(scalarCount));
    write(input, inputSize);
    ++m_count;
}

void CallLog::appendJsonLines(std::string &out) const
{
    static const char hex[] = "0123456789abcdef";
    size_t at = m_head;
    // Large enough for any record, since record() clamped scalarCount.
    uint32_t scalars[kVeltoIOMaxScalars];
    std::vector<uint8_t> input;
    for (size_t i = 0; i < m_count; ++i) {
        Header h;
        read(at, &h, sizeof h);
        read(at + sizeof h, scalars, 4 * size_t(h.scalarCount));
        input.resize(h.inputSize);
        read(at + sizeof h + 4 * size_t(h.scalarCount), input.data(), h.inputSize);
        at += sizeof h + 4 * size_t(h.scalarCount) + h.inputSize;

        out += "{\"method\": ";
        out += std::to_string(h.method);
        out += ", \"scalars\": [";
        for (uint32_t s = 0; s < h.scalarCount; ++s) {
            if (s)
                out += ", ";
            out += std::to_string(scalars[s]);
        }
        out += "], \"input\": \"";
        for (uint8_t b : input) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        out += "\"}\n";
    }
}

}  // namespace velto::sim
