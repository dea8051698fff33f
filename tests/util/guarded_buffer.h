// A byte buffer fenced by guard bytes, to show bounded writes stay inside.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

class GuardedBuffer {
public:
    static constexpr char kFill = '\x5A';
    static constexpr std::size_t kGuard = 16;

    explicit GuardedBuffer(std::size_t size) : m_bytes(size + 2 * kGuard, kFill), m_size(size) { }

    char *data() { return m_bytes.data() + kGuard; }
    std::size_t size() const { return m_size; }

    // True when nothing before the buffer nor after `used` bytes of it changed.
    bool untouchedOutside(std::size_t used) const
    {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (m_bytes[i] != kFill)
                return false;
        for (std::size_t i = kGuard + used; i < m_bytes.size(); ++i)
            if (m_bytes[i] != kFill)
                return false;
        return true;
    }

    std::string contents(std::size_t n) const { return std::string(m_bytes.data() + kGuard, n); }

private:
    std::vector<char> m_bytes;
    std::size_t m_size;
};
