// tpi_vsprintf, tpi_sprintf and tpi_sprintf255.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "guarded_buffer.h"
#include "velto/tpi.h"

namespace {

using namespace std::string_literals;

// Formats through tpi_vsprintf into a guarded buffer and checks the result
// count, the terminating zero and that nothing past it was written.
std::string format(const char *fmt, ...)
{
    GuardedBuffer buf(512);
    va_list args;
    va_start(args, fmt);
    int n = tpi_vsprintf(buf.data(), fmt, args);
    va_end(args);
    // A count outside 0..511 cannot be indexed in the buffer, so the row records a failure and
    // gets an empty string.
    if (n < 0 || n >= 512) {
        ADD_FAILURE() << "count " << n << " for \"" << fmt << '"';
        return {};
    }
    // The terminating zero must sit exactly at index n, the returned count.
    EXPECT_EQ(buf.data()[n], '\0') << fmt;
    EXPECT_TRUE(buf.untouchedOutside(static_cast<std::size_t>(n) + 1)) << fmt;
    // Takes exactly n bytes, so embedded zero bytes from %c or %#s stay in the result for the
    // comparison.
    return buf.contents(static_cast<std::size_t>(n));
}

// got is filled when the row is built, so each format call runs while the rows array is
// initialised.
struct Row {
    const char *fmt;
    std::string got;
    std::string want;
};

// Using sizeof(want) - 1 keeps embedded zeros: "x\0y" has a sizeof of 4, giving a 3-byte string.
// __VA_OPT__ drops the comma when there are no arguments.
#define ROW(want, fmt, ...)                                                                                            \
    Row                                                                                                                \
    {                                                                                                                  \
        fmt, format(fmt __VA_OPT__(, ) __VA_ARGS__), std::string(want, sizeof(want) - 1)                               \
    }

// Checks every row and reports each mismatch with its format, rather than stopping at the first
// one.
void check(const Row *rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(rows[i].got, rows[i].want) << "format \"" << rows[i].fmt << '"';
}

TEST(TpiFormat, IntegersWithFlagsWidthAndPrecision)
{
    // For example, "%5.3d" of 7 pads to 3 digits ("007") and then to width 5; "%hx" of 0x12345
    // keeps the low 16 bits, 2345; "%b" of 5 prints the binary 101.
    const Row rows[] = {
        ROW("  007|ff  |010|101", "%5.3d|%-4x|%#o|%b", 7, 255, 8, 5),
        ROW("42|-42|0|-2147483648|2147483647", "%d|%i|%d|%d|%d", 42, -42, 0, INT_MIN, INT_MAX),
        ROW("4294967295|37777777777|deadbeef|DEADBEEF", "%u|%o|%x|%X", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xDEADBEEFu,
            0xDEADBEEFu),
        ROW("+5| 5|+5|-5|-5", "%+d|% d|%+ d|%+d|% d", 5, 5, 5, -5, -5),
        ROW("7|7", "%+u|% u", 7u, 7u),  // no sign on unsigned conversions
        ROW("-0042|   -42|-42   |42   ", "%05d|%6d|%-6d|%-05d", -42, -42, -42, 42),
        ROW("+0042|0x00ff|0X00FF|0000377", "%+05d|%#06x|%#06X|%#07o", 42, 255, 255, 255),
        ROW("    0xff|0xff    |", "%#8x|%-#8x|", 255, 255),
        ROW("0x0|00|0", "%#x|%#o|%#b", 0, 0, 0),  // '#' prefix even on zero
        ROW("0000101|11111111", "%07b|%b", 5, 255u),
        ROW("0007|-0007|  -0007", "%.4d|%.4d|%7.4d", 7, -7, -7),
        ROW("0|1", "%.0d|%.0u", 0, 1),  // a zero still has its digit
        ROW("00000005", "%08.3d", 5),  // '0' pads with zeros even with a precision
        ROW("    42|42    |0042|7", "%*d|%*d|%.*d|%.*d", 6, 42, -6, 42, 4, 42, -3, 7),
        ROW("    0042|x", "%*.*d|%s", 8, 4, 42, "x"),
        ROW("-1|0|2345|-32768|65535", "%hd|%hu|%hx|%hi|%hu", 65535, 65536, 0x12345, 32768, -1),
        ROW("-5|4294967295|ffffffff|7", "%ld|%lu|%lx|%Lu", int32_t{-5}, 0xFFFFFFFFu, 0xFFFFFFFFu, 7u),
    };
    check(rows, std::size(rows));
}

TEST(TpiFormat, CharactersAndStrings)
{
    // %ls prints only the low byte of each 16-bit unit: 0x4168 gives 'h', 0x0069 gives 'i' and
    // 0x2121 gives '!'.
    const uint16_t wide[] = {0x4168, 0x0069, 0x2121, 0};  // low bytes "hi!"
    // The literal is split so the \x escape ends after 03 instead of also taking the hex letters
    // of "abcdef".
    const char pascal[] = "\x03"
                          "abcdef";
    const char pascal_nul[] = "\x03"
                              "a\0b";
    // With the length byte 0x80, %#3s prints only padding.
    const char pascal_negative[] = "\x80"
                                   "abc";
    const char pascal_empty[] = "\x00"
                                "abc";
    // %.2s of a null pointer gives "<N", so the "<NULL>" placeholder is cut by the precision like
    // any other string.
    const Row rows[] = {
        ROW("A|  A|A  |", "%c|%3c|%-3c|", 'A' + 256, 'A', 'A'),  // low byte only
        ROW("x\0y", "x%cy", 0),
        ROW("abc|ab|   ab|ab   ||", "%s|%.2s|%5s|%-5s|%.0s|", "abc", "abc", "ab", "ab", "abc"),
        ROW("<NULL>|  <NULL>|<N", "%s|%8s|%.2s", nullptr, nullptr, nullptr),
        ROW("hi!|hi!|   hi!|hi!  |", "%ls|%.1ls|%6Ls|%-5ls|", wide, wide, wide, wide),
        ROW("<NULL>", "%ls", nullptr),
        ROW("abc|ab|abc|  abc|abc  |", "%#s|%#.2s|%#.0s|%#5s|%#-5s|", pascal, pascal, pascal, pascal, pascal),
        ROW("a\0b", "%#s", pascal_nul),  // the length byte counts, not the zero
        ROW("|   |", "%#s|%#3s|", pascal_empty, pascal_negative),
        ROW("<NULL>", "%#s", nullptr),
    };
    check(rows, std::size(rows));
}

TEST(TpiFormat, PointersHaveAtLeastEightDigitsAndPrintWhole)
{
    // Two hex digits per byte: 16 'f' characters when pointers are 8 bytes wide.
    const std::string all_f(2 * sizeof(void *), 'f');
    // "%#.4p" adds 0x, and its precision 4 replaces the eight-digit minimum; "%8p" pads with
    // spaces.
    const Row rows[] = {
        ROW("00001234", "%p", reinterpret_cast<void *>(0x1234)),
        ROW("00000000", "%p", nullptr),
        ROW("    1234|1234  |0x1234|00001234", "%8p|%-6p|%#.4p|%.8p", reinterpret_cast<void *>(0x1234),
            reinterpret_cast<void *>(0x1234), reinterpret_cast<void *>(0x1234), reinterpret_cast<void *>(0x1234)),
    };
    check(rows, std::size(rows));
    // The whole pointer, not only its low 32 bits.
    EXPECT_EQ(format("%p", reinterpret_cast<void *>(UINTPTR_MAX)), all_f);
    // 0x123456789AB needs 11 digits, more than the minimum of eight, so it is printed without
    // padding.
    if constexpr (sizeof(void *) == 8) {
        EXPECT_EQ(format("%p", reinterpret_cast<void *>(uintptr_t{0x123456789AB})), "123456789ab");
    }
}

TEST(TpiFormat, PercentSignsAndUnknownConversions)
{
    const Row rows[] = {
        ROW("100%", "100%%"),      ROW("100%", "100%"),  // '%' at the very end
        ROW("a%", "a%-5"),  // ends inside a conversion
        ROW("%y|3", "%y|%d", 3),  // takes no argument
        ROW("%y|3", "%-5y|%d", 3),  // flags and width are dropped
        ROW("%l|%ld", "%ll|%lld"),  // one qualifier only
        ROW("%Q%", "%Q%"),
    };
    check(rows, std::size(rows));
}

TEST(TpiFormat, CountStoresTheCharactersWrittenSoFar)
{
    int32_t at_start = -1, middle = -1, end = -1;
    // %n at the start stores 0; after "ab" the count is 2; "%5d" of 7 adds 5 characters and "cd"
    // adds 2, making 9.
    EXPECT_EQ(format("%nab%n%5dcd%n", &at_start, &middle, 7, &end), "ab    7cd");
    EXPECT_EQ(at_start, 0);
    EXPECT_EQ(middle, 2);
    EXPECT_EQ(end, 9);

    // The fields on either side show whether %hn writes more than the 16 bits of target.
    struct {
        int16_t before;
        int16_t target;
        int16_t after;
    } shorts{111, -1, 222};
    EXPECT_EQ(format("abc%hn!", &shorts.target), "abc!");
    EXPECT_EQ(shorts.target, 3);
    EXPECT_EQ(shorts.before, 111);
    EXPECT_EQ(shorts.after, 222);  // a 16-bit target is not overrun

    // A null %n target stores nothing, and the output goes on.
    EXPECT_EQ(format("ab%ncd", static_cast<int32_t *>(nullptr)), "abcd");
}

TEST(TpiFormat, SprintfReturnsTheLength)
{
    char buf[64];
    // "key=-12!" is 8 characters.
    EXPECT_EQ(tpi_sprintf(buf, "%s=%d%c", "key", -12, '!'), 8);
    EXPECT_STREQ(buf, "key=-12!");
    EXPECT_EQ(tpi_sprintf(buf, ""), 0);
    EXPECT_STREQ(buf, "");
}

TEST(TpiFormat, Sprintf255StoresTheLengthByteInFront)
{
    // Five bytes are used: the length byte, three characters and the terminating zero.
    GuardedBuffer small(8);
    EXPECT_EQ(tpi_sprintf255(small.data(), "%s", "abc"), 3);
    EXPECT_EQ(small.contents(5),
              "\x03"
              "abc\0"s);
    EXPECT_TRUE(small.untouchedOutside(5));

    GuardedBuffer empty(4);
    EXPECT_EQ(tpi_sprintf255(empty.data(), ""), 0);
    EXPECT_EQ(empty.contents(2), "\0\0"s);
    EXPECT_TRUE(empty.untouchedOutside(2));

    // 300 characters: the length byte wraps, the text is not cut.
    GuardedBuffer large(302);
    // 300 % 256 = 44 is both the return value and the length byte. The padded text starts at
    // offset 1, so its last character, 'z', is at index 300.
    EXPECT_EQ(tpi_sprintf255(large.data(), "%300s", "z"), 300 % 256);
    EXPECT_EQ(static_cast<unsigned char>(large.data()[0]), 300 % 256);
    EXPECT_EQ(std::strlen(large.data() + 1), 300u);
    EXPECT_EQ(large.data()[300], 'z');
    EXPECT_TRUE(large.untouchedOutside(302));
}

}  // namespace
