#include "call_log.h"

#include <algorithm>
#include <cstring>
#include <velto/iokit.h>

namespace velto::sim {

namespace {
constexpr size_t kLargestRecord = 12 + 4 * kVeltoIOMaxScalars + kVeltoIOMaxStructBytes;
}

CallLog::CallLog(size_t maxCalls, size_t maxBytes) :
    maxCalls_(std::max<size_t>(maxCalls, 1)), maxBytes_(std::max(maxBytes, kLargestRecord))
{
}

void CallLog::clear()
{
    head_ = used_ = count_ = 0;
}

void CallLog::write(const void *data, size_t size)
{
    if (size == 0)
        return;
    const auto *p = static_cast<const uint8_t *>(data);
    size_t at = (head_ + used_) % ring_.size();
    size_t first = std::min(size, ring_.size() - at);
    std::memcpy(ring_.data() + at, p, first);
    std::memcpy(ring_.data(), p + first, size - first);
    used_ += size;
}

void CallLog::read(size_t offset, void *data, size_t size) const
{
    if (size == 0)
        return;
    auto *p = static_cast<uint8_t *>(data);
    size_t at = offset % ring_.size();
    size_t first = std::min(size, ring_.size() - at);
    std::memcpy(p, ring_.data() + at, first);
    std::memcpy(p + first, ring_.data(), size - first);
}

void CallLog::dropOldest()
{
    Header h;
    read(head_, &h, sizeof h);
    size_t size = sizeof h + 4 * size_t(h.scalarCount) + h.inputSize;
    head_ = (head_ + size) % ring_.size();
    used_ -= size;
    --count_;
}

void CallLog::grow(size_t atLeast)
{
    size_t size = std::min(maxBytes_, std::max({atLeast, ring_.size() * 2, size_t(256) << 10}));
    std::vector<uint8_t> bigger(size);
    if (used_)
        read(head_, bigger.data(), used_);
    ring_.swap(bigger);
    head_ = 0;
}

void CallLog::record(uint32_t method, const uint32_t *scalars, uint32_t scalarCount, const uint8_t *input,
                     uint32_t inputSize)
{
    scalarCount = std::min<uint32_t>(scalarCount, kVeltoIOMaxScalars);
    inputSize = std::min<uint32_t>(inputSize, kVeltoIOMaxStructBytes);
    const Header h{method, scalarCount, inputSize};
    const size_t need = sizeof h + 4 * size_t(scalarCount) + inputSize;
    while (count_ >= maxCalls_)
        dropOldest();
    while (used_ + need > ring_.size()) {
        if (ring_.size() < maxBytes_)
            grow(used_ + need);
        else
            dropOldest();
    }
    write(&h, sizeof h);
    write(scalars, 4 * size_t(scalarCount));
    write(input, inputSize);
    ++count_;
}

void CallLog::appendJsonLines(std::string &out) const
{
    static const char hex[] = "0123456789abcdef";
    size_t at = head_;
    uint32_t scalars[kVeltoIOMaxScalars];
    std::vector<uint8_t> input;
    for (size_t i = 0; i < count_; ++i) {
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
