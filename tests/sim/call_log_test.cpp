// The call log's bounds: the oldest calls give way, in calls and in bytes,
// and records that wrap around the ring read back whole.
#include "call_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velto::sim::CallLog;

namespace {

std::vector<std::string> lines(const CallLog &log)
{
    std::string text;
    log.appendJsonLines(text);
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string line(uint32_t method, uint32_t scalar, const std::string &hex)
{
    return "{\"method\": " + std::to_string(method) + ", \"scalars\": [" + std::to_string(scalar) + "], \"input\": \"" +
        hex + "\"}";
}

TEST(SimCallLog, KeepsTheNewestCallsWhenFull)
{
    CallLog log(10);
    const uint8_t input[2] = {0xab, 0x01};
    for (uint32_t i = 0; i < 25; ++i)
        log.record(i, &i, 1, input, 2);
    auto got = lines(log);
    ASSERT_EQ(got.size(), 10u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(got[i], line(15 + i, 15 + i, "ab01"));
    log.clear();
    EXPECT_EQ(log.size(), 0u);
    EXPECT_TRUE(lines(log).empty());
}

std::string expectedLine(uint32_t method, const uint32_t *scalars, uint32_t count, const uint8_t *input, size_t size)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "{\"method\": " + std::to_string(method) + ", \"scalars\": [";
    for (uint32_t s = 0; s < count; ++s)
        out += (s ? ", " : "") + std::to_string(scalars[s]);
    out += "], \"input\": \"";
    for (size_t b = 0; b < size; ++b) {
        out += hex[input[b] >> 4];
        out += hex[input[b] & 15];
    }
    return out + "\"}";
}

TEST(SimCallLog, ByteBoundDropsOldCallsAndRecordsWrapIntact)
{
    // The smallest byte bound still holds the largest call; fill it with
    // uneven records so that many of them straddle the end of the ring.
    CallLog log(1'000'000, 0);
    std::vector<uint8_t> big(65536);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 31);
    const uint32_t scalars[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    size_t recorded = 0;
    for (uint32_t i = 0; i < 4000; ++i) {
        const uint32_t size = (i * 7919) % 9000;
        log.record(i, scalars, i % 17, big.data(), size);
        ++recorded;
    }
    ASSERT_LT(log.size(), recorded) << "the byte bound dropped old calls";
    ASSERT_GT(log.size(), 10u);
    auto got = lines(log);
    ASSERT_EQ(got.size(), log.size());
    for (size_t k = 0; k < got.size(); ++k) {
        const uint32_t i = uint32_t(recorded - got.size() + k);
        ASSERT_EQ(got[k], expectedLine(i, scalars, i % 17, big.data(), (i * 7919) % 9000)) << "record " << i;
    }
    // The largest possible call still fits and is kept whole.
    log.record(99, scalars, 16, big.data(), uint32_t(big.size()));
    got = lines(log);
    EXPECT_EQ(got.back(), expectedLine(99, scalars, 16, big.data(), big.size()));
}

}  // namespace
