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

    explicit GuardedBuffer(std::size_t size) : bytes_(size + 2 * kGuard, kFill), size_(size) { }

    char *data() { return bytes_.data() + kGuard; }
    std::size_t size() const { return size_; }

    // True when nothing before the buffer nor after `used` bytes of it changed.
    bool untouchedOutside(std::size_t used) const
    {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kFill)
                return false;
        for (std::size_t i = kGuard + used; i < bytes_.size(); ++i)
            if (bytes_[i] != kFill)
                return false;
        return true;
    }

    std::string contents(std::size_t n) const { return std::string(bytes_.data() + kGuard, n); }

private:
    std::vector<char> bytes_;
    std::size_t size_;
};
