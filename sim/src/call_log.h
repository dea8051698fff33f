// Test/demo-only: the record of method calls the control tool reports.
// Bounded in calls and in bytes; the oldest calls go first. Recording does
// not allocate once the ring has grown to its working size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto::sim {

class CallLog {
public:
    static constexpr size_t kDefaultMaxCalls = 1'000'000;
    static constexpr size_t kDefaultMaxBytes = 32u << 20;

    explicit CallLog(size_t maxCalls = kDefaultMaxCalls, size_t maxBytes = kDefaultMaxBytes);

    void record(uint32_t method, const uint32_t *scalars, uint32_t scalarCount, const uint8_t *input,
                uint32_t inputSize);
    void clear();
    size_t size() const { return m_count; }
    // One JSON object a line, oldest first:
    // {"method": 23, "scalars": [2], "input": "0a1b2c3d4e"}
    void appendJsonLines(std::string &out) const;

private:
    struct Header {
        uint32_t method;
        uint32_t scalarCount;
        uint32_t inputSize;
    };
    void write(const void *data, size_t size);
    void read(size_t offset, void *data, size_t size) const;
    void dropOldest();
    void grow(size_t atLeast);

    size_t m_maxCalls;
    size_t m_maxBytes;
    std::vector<uint8_t> m_ring;
    size_t m_head = 0;  // offset of the oldest record
    size_t m_used = 0;
    size_t m_count = 0;
};

}  // namespace velto::sim
