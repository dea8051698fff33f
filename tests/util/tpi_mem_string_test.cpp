// Memory and string routines.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "guarded_buffer.h"
#include "velto/tpi.h"

namespace {

using namespace std::string_literals;

// Pattern bytes that differ at every position, so a misplaced byte shows.
std::array<unsigned char, 64> pattern()
{
    // Byte i holds i*7+3 cut to 8 bits: 3, 10, 17 and so on. Because 7 is odd, i*7 takes a
    // different value modulo 256 for each i below 256, so all 64 bytes are distinct.
    std::array<unsigned char, 64> a{};
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<unsigned char>(i * 7 + 3);
    return a;
}

// The expected result comes from a plain forward loop, one byte at a time, which reads bytes it
// may already have overwritten. tpi_memcpy must give exactly that for every overlap in either
// direction, not what memmove would give.
TEST(TpiMem, MemcpyCopiesForwardsByteByByteForEveryOverlap)
{
    // Offsets up to 20 plus lengths up to 24 reach at most byte 44, inside the 64-byte pattern. n
    // = 0 checks that nothing changes and that the destination is still returned.
    for (int dst = 0; dst <= 20; ++dst) {
        for (int src = 0; src <= 20; ++src) {
            for (uint32_t n = 0; n <= 24; ++n) {
                auto got = pattern();
                auto want = pattern();
                // For dst = 2, src = 0 and n = 4 this writes want[2] = want[0] and want[3] =
                // want[1]. Then want[4] = want[2], which already holds the old want[0], so the
                // first two bytes repeat.
                for (uint32_t i = 0; i < n; ++i)
                    want[dst + i] = want[src + i];
                EXPECT_EQ(tpi_memcpy(got.data() + dst, got.data() + src, n), got.data() + dst);
                // ASSERT rather than EXPECT ends the test at the first mismatch instead of
                // reporting every later combination as well.
                ASSERT_EQ(got, want) << "dst=" << dst << " src=" << src << " n=" << n;
            }
        }
    }
}

// Tracing tpi_memcpy(a + 2, a, 6): a[2] gets 'a', a[3] gets 'b', then a[4] takes the new a[2], and
// so on, so "ab" repeats to the end. memmove copies the six original bytes instead, leaving "ab"
// followed by "abcdef".
TEST(TpiMem, MemcpyRepeatsThePatternWhereMemmoveWouldNot)
{
    char a[] = "abcdefgh";
    char b[] = "abcdefgh";
    tpi_memcpy(a + 2, a, 6);
    tpi_memmove(b + 2, b, 6);
    EXPECT_STREQ(a, "abababab");
    EXPECT_STREQ(b, "ababcdef");

    // A long run one byte apart fills with the first byte.
    std::string run(4096, 'y');
    run[0] = 'x';
    // Each byte copies its predecessor, which has just become 'x'. A copy that read the source in
    // larger blocks, or backwards, would leave 'y' bytes behind.
    tpi_memcpy(run.data() + 1, run.data(), 4095);
    EXPECT_EQ(run, std::string(4096, 'x'));
}

// The buffers are separate and the lengths run from 1 to just past 4096. After each copy the bytes
// must equal the source's first n, and the guarded buffer's untouchedOutside check must hold for
// n.
TEST(TpiMem, MemcpyOfSeparateBuffersStaysInBounds)
{
    // The size is 4099 so that substr(0, n) has n bytes for the largest length. Byte i is i*31+1
    // cut to 8 bits, so neighbouring bytes differ.
    std::string src(4096 + 3, '\0');
    for (std::size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<char>(i * 31 + 1);
    for (uint32_t n : {1u, 7u, 64u, 4096u, 4099u}) {
        GuardedBuffer dst(n);
        tpi_memcpy(dst.data(), src.data(), n);
        EXPECT_EQ(dst.contents(n), src.substr(0, n));
        EXPECT_TRUE(dst.untouchedOutside(n)) << "n=" << n;
    }
}

// The standard memmove, run on an identical copy, is the reference here. Every overlap must come
// out as if the whole source were read before any byte is written, and the return value must be
// the destination.
TEST(TpiMem, MemmoveMatchesTheLibraryForEveryOverlap)
{
    for (int dst = 0; dst <= 20; ++dst) {
        for (int src = 0; src <= 20; ++src) {
            for (uint32_t n = 0; n <= 24; ++n) {
                auto got = pattern();
                auto want = pattern();
                std::memmove(want.data() + dst, want.data() + src, n);
                EXPECT_EQ(tpi_memmove(got.data() + dst, got.data() + src, n), got.data() + dst);
                ASSERT_EQ(got, want) << "dst=" << dst << " src=" << src << " n=" << n;
            }
        }
    }
}

// tpi_memchr compares each of the first n bytes with c as an int, so a c outside 0 to 255 never
// matches. 0x141, -1 and -128 give null even though their low bytes 0x41, 0xFF and 0x80 are
// present.
TEST(TpiMem, MemchrComparesTheValueUnreduced)
{
    const unsigned char bytes[] = {0x00, 0x41, 0xFF, 0x80, 0x41};
    struct Row {
        int c;
        uint32_t n;
        int index;  // -1: not found
    };
    // {0xFF, 2, -1} finds nothing because 0xFF sits at index 2, outside the first two bytes. n = 0
    // searches no byte at all.
    const Row rows[] = {
        {0x41, 5, 1},  {0xFF, 5, 2},  {0x80, 5, 3},   {0x00, 5, 0},
        {0xFF, 2, -1}, {0x41, 0, -1}, {0x141, 5, -1},  // would match 0x41 if reduced to a byte
        {-1, 5, -1},  // would match 0xFF
        {-128, 5, -1},  // would match 0x80
    };
    for (const Row &r : rows) {
        // A negative index in the table means null is expected.
        const void *want = r.index < 0 ? nullptr : bytes + r.index;
        EXPECT_EQ(tpi_memchr(bytes, r.c, r.n), want) << "c=" << r.c << " n=" << r.n;
    }
}

// The difference is taken between the bytes as unsigned values, so 0x01 against 0xFF gives 1 - 255
// = -254 rather than a signed 1 - (-1) = 2. Bytes after a zero are still compared: the row that
// differs only after an embedded zero gives -1. n = 0 gives 0.
TEST(TpiMem, MemcmpReturnsTheUnsignedByteDifference)
{
    struct Row {
        const char *a, *b;
        uint32_t n;
        int want;
    };
    const Row rows[] = {
        {"\x01", "\xFF", 1, -254}, {"\xFF", "\x01", 1, 254}, {"abc", "abd", 3, -1}, {"abc", "abd", 2, 0},
        {"abc", "xyz", 0, 0},      {"a\0x", "a\0y", 3, -1},  {"abz", "aba", 3, 25},
    };
    for (const Row &r : rows)
        EXPECT_EQ(tpi_memcmp(r.a, r.b, r.n), r.want) << r.a << " / " << r.b << " n=" << r.n;
}

// Unlike tpi_memchr, tpi_memset uses only the low byte of its value, so 0x1AB fills with 0xAB. The
// fill must stop at exactly 10 bytes and return the buffer.
TEST(TpiMem, MemsetFillsExactlyN)
{
    GuardedBuffer buf(10);
    EXPECT_EQ(tpi_memset(buf.data(), 0x1AB, 10), buf.data());
    EXPECT_EQ(buf.contents(10), std::string(10, '\xAB'));
    EXPECT_TRUE(buf.untouchedOutside(10));
    // With n = 0 nothing is written, so the first byte keeps 0xAB instead of becoming 'q'.
    tpi_memset(buf.data(), 'q', 0);
    EXPECT_EQ(buf.contents(1), "\xAB");
}

// tpi_min and tpi_max compare as unsigned values, so 0xFFFFFFFF is the larger of it and 1.
// tpi_swaps exchanges the two bytes of a 16-bit value, and tpi_swapl reverses the four bytes of a
// 32-bit one: 0x12345678 becomes 0x78563412.
TEST(TpiMem, MinMaxAndByteSwaps)
{
    EXPECT_EQ(tpi_min(3, 9), 3u);
    EXPECT_EQ(tpi_min(9, 3), 3u);
    EXPECT_EQ(tpi_max(3, 9), 9u);
    EXPECT_EQ(tpi_max(0xFFFFFFFFu, 1), 0xFFFFFFFFu);  // unsigned, not signed
    EXPECT_EQ(tpi_min(0xFFFFFFFFu, 1), 1u);
    EXPECT_EQ(tpi_min(5, 5), 5u);
    EXPECT_EQ(tpi_swaps(0x1234), 0x3412);
    EXPECT_EQ(tpi_swaps(0x00FF), 0xFF00);
    EXPECT_EQ(tpi_swapl(0x12345678u), 0x78563412u);
    EXPECT_EQ(tpi_swapl(0xFF000080u), 0x800000FFu);
}

// tpi_strncpy copies at most n - 1 characters, then one zero, and leaves every later byte as it
// was. "abcdef" with n = 4 writes "abc" and a zero, so bytes 4 to 7 keep '#'. n = 0 writes
// nothing, and n = 8 with an 8-character source keeps 7 characters and puts the zero at index 7.
TEST(TpiString, StrncpyCopiesAtMostNMinusOneAndNeverPads)
{
    struct Row {
        const char *src;
        uint32_t n;
        std::string want;  // the first 8 bytes of the buffer; '#' untouched
    };
    const Row rows[] = {
        {"abcdef", 4, "abc\0####"s}, {"ab", 6, "ab\0#####"s}, {"abc", 0, "########"s},
        {"abc", 1, "\0#######"s},    {"", 3, "\0#######"s},   {"abcdefgh", 8, "abcdefg\0"s},
    };
    for (const Row &r : rows) {
        GuardedBuffer buf(8);
        // '#' marks each byte the copy must not write.
        std::memset(buf.data(), '#', 8);
        EXPECT_EQ(tpi_strncpy(buf.data(), r.src, r.n), buf.data());
        EXPECT_EQ(buf.contents(8), r.want) << r.src << " n=" << r.n;
        EXPECT_TRUE(buf.untouchedOutside(8));
    }
}

// n is the whole buffer size, counting the string already there and its zero, so at most n -
// length - 1 characters are appended. "ab" plus "cdef" with n = 6 keeps 6 - 2 - 1 = 3 of them,
// giving "abcde" and a zero. When length + 1 is n or more, the buffer stays as it was.
TEST(TpiString, StrncatTakesTheWholeBufferSize)
{
    struct Row {
        const char *dst, *src;
        uint32_t n;
        std::string want;  // the first 10 bytes of the buffer; '#' untouched
    };
    const Row rows[] = {
        {"ab", "cdef", 6, "abcde\0####"s},
        {"ab", "cd", 6, "abcd\0#####"s},
        {"", "xyz", 2, "x\0########"s},
        {"ab", "cd", 3, "ab\0#######"s},  // room for the zero only
        {"ab", "cd", 0, "ab\0#######"s},
        {"abcdef", "xy", 6, "abcdef\0###"s},  // already n long: nothing written
        // Already longer than n: nothing written (n - length - 1 must not
        // wrap around into an unbounded append).
        {"abcdefgh", "xy", 6, "abcdefgh\0#"s},
    };
    for (const Row &r : rows) {
        GuardedBuffer buf(10);
        std::memset(buf.data(), '#', 10);
        // The starting string goes in with its zero. The longest one, 8 characters, fills 9 of the
        // 10 bytes, so one '#' still shows after it.
        std::strcpy(buf.data(), r.dst);
        EXPECT_EQ(tpi_strncat(buf.data(), r.src, r.n), buf.data());
        EXPECT_EQ(buf.contents(10), r.want) << r.dst << " + " << r.src << " n=" << r.n;
        EXPECT_TRUE(buf.untouchedOutside(10));
    }
}

// With no zero among the first n bytes there is no string length to append after. The buffer and
// the bytes around it must be left exactly as they were.
TEST(TpiString, StrncatDoesNotReadPastAnUnterminatedBuffer)
{
    GuardedBuffer buf(4);
    std::memcpy(buf.data(), "abcd", 4);  // no zero within n
    tpi_strncat(buf.data(), "xy", 4);
    EXPECT_EQ(buf.contents(4), "abcd");
    EXPECT_TRUE(buf.untouchedOutside(4));
}

TEST(TpiString, CopyConcatenateAndLength)
{
    // Fifteen 'z' bytes and a zero, so any byte written past a terminator shows up as a changed
    // 'z'.
    char buf[16] = "zzzzzzzzzzzzzzz";
    EXPECT_EQ(tpi_strcpy(buf, "ab"), buf);
    // tpi_strcpy writes the two characters and one zero; byte 3 keeps its 'z'.
    EXPECT_EQ(std::string(buf, 4), "ab\0z"s);
    EXPECT_EQ(tpi_strcat(buf, "cde"), buf);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(tpi_strlen(buf), 5u);
    EXPECT_EQ(tpi_strlen(""), 0u);
    // tpi_strnlen stops at n: 3 when n is below the length of 5, the length when n is larger, and
    // 0 when n is 0.
    EXPECT_EQ(tpi_strnlen(buf, 3), 3u);
    EXPECT_EQ(tpi_strnlen(buf, 50), 5u);
    EXPECT_EQ(tpi_strnlen(buf, 0), 0u);
}

// tpi_strupr and tpi_strlwr change the string in place and return it. Besides the ASCII letters,
// the pairs 0xC0/0xE0, 0xC9/0xE9 and 0xDE/0xFE convert in both directions. The bytes 0xDF, 0xFF,
// 0xD7 and 0xF7, the punctuation and the digits stay as they are.
TEST(TpiString, LowerAndUpperCaseInPlaceIncludingLatin1)
{
    char up[] = "Hello, World! \xC0\xE9\xFE\xDF\xFF\xD7\xF7 09";
    char low[sizeof up];
    std::memcpy(low, up, sizeof up);
    EXPECT_EQ(tpi_strupr(up), up);
    EXPECT_EQ(tpi_strlwr(low), low);
    EXPECT_STREQ(up, "HELLO, WORLD! \xC0\xC9\xDE\xDF\xFF\xD7\xF7 09");
    EXPECT_STREQ(low, "hello, world! \xE0\xE9\xFE\xDF\xFF\xD7\xF7 09");
}

// tpi_strcmp returns an int8_t: the difference of the first differing unsigned bytes, kept to its
// low 8 bits. 0x01 against 0xFF is -254, which as 8 bits is -254 + 256 = 2, and 0x80 against the
// terminator is 128, which becomes -128. A shorter string compares its zero, so "abc" against "ab"
// gives 'c'.
TEST(TpiString, ComparisonsReturnTheDifferenceCutToEightBits)
{
    static_assert(std::is_same_v<decltype(tpi_strcmp("", "")), int8_t>);
    struct Row {
        const char *a, *b;
        int8_t want;
    };
    const Row rows[] = {
        {"\x01", "\xFF", 2},  // -254 cut to 8 bits
        {"\xFF", "\x01", -2}, {"a", "b", -1},     {"abc", "abc", 0},  {"abc", "ab", 'c'},
        {"ab", "abc", -'c'},  {"", "\x80", -128}, {"\x80", "", -128},  // +128 cut to 8 bits
        {"", "", 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(tpi_strcmp(r.a, r.b), r.want) << r.a << " / " << r.b;

    struct NRow {
        const char *a, *b;
        uint32_t n;
        int8_t want;
    };
    // tpi_strncmp compares at most n bytes and stops at a terminator both strings share, so the
    // row that differs only after an embedded zero gives 0, unlike tpi_memcmp. n = 0 gives 0, and
    // the same 8-bit cut applies.
    const NRow nrows[] = {
        {"abcd", "abce", 3, 0}, {"abcd", "abce", 4, -1},  {"abc", "abd", 0, 0},
        {"ab", "ab", 10, 0},    {"\x01x", "\xFFx", 2, 2}, {"ab\0x", "ab\0y", 4, 0},
    };
    for (const NRow &r : nrows)
        EXPECT_EQ(tpi_strncmp(r.a, r.b, r.n), r.want) << r.a << " / " << r.b << " n=" << r.n;
}

// Letters are folded to upper case before the difference is taken, as -'C' for "ab" against "abc"
// shows, and the 0xE9/0xC9 pair folds like ASCII. '[' and '{', and likewise 0xDF and 0xBF, lie
// 0x20 apart like case pairs but are compared unfolded. The n variant stops after n bytes, so
// "abcX" and "ABCy" are equal for n = 3, and any pair is equal for n = 0.
TEST(TpiString, CaseBlindComparisonsUseTheTable)
{
    struct Row {
        const char *a, *b;
        uint32_t n;  // for the n variant
        int8_t want, want_n;
    };
    const Row rows[] = {
        {"Hello", "hELLO", 99, 0, 0},
        {"\xE9t\xE9", "\xC9T\xC9", 99, 0, 0},  // été / ÉTÉ
        {"a", "B", 99, -1, -1},
        {"abcX", "ABCy", 3, -1, 0},
        {"ab", "abc", 99, -'C', -'C'},
        {"[", "{", 99, '[' - '{', '[' - '{'},  // punctuation is not folded
        {"\xDF", "\xBF", 99, 0x20, 0x20},  // ß is not ¿
        {"x", "y", 0, -1, 0},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(tpi_strcasecmp(r.a, r.b), r.want) << r.a << " / " << r.b;
        EXPECT_EQ(tpi_strncasecmp(r.a, r.b, r.n), r.want_n) << r.a << " / " << r.b << " n=" << r.n;
    }
}

// tpi_strchr and tpi_strrchr compare c with each char as a signed 8-bit value and do not reduce c.
// So the byte 0xE9 is found as -23 but not as 233, and 'x' + 256 is not found. c = 0 finds the
// terminator at offset 5 in both the first and the last search.
TEST(TpiString, ChrComparesSignedBytes)
{
    const char *s = "x\xE9y\xE9z";
    struct Row {
        int c;
        int first, last;  // offsets; -1: not found
    };
    const Row rows[] = {
        {'x', 0, 0},    {-23, 1, 3},  // é as a signed 8-bit value
        {0xE9, -1, -1},  // é as an unsigned value never matches
        {0, 5, 5},  // the terminator
        {'q', -1, -1},  {'x' + 256, -1, -1},
    };
    for (const Row &r : rows) {
        const char *first = r.first < 0 ? nullptr : s + r.first;
        const char *last = r.last < 0 ? nullptr : s + r.last;
        EXPECT_EQ(tpi_strchr(s, r.c), first) << "c=" << r.c;
        EXPECT_EQ(tpi_strrchr(s, r.c), last) << "c=" << r.c;
    }
}

TEST(TpiString, SpanBreakAndSubstring)
{
    // In "aabxcab" the span of "ab" covers the leading "aab", 3 bytes. An empty set gives 0, and a
    // set holding every character gives the whole length of 7. tpi_strpbrk finds the 'x' at offset
    // 3 first and returns null for an empty set.
    const char *s = "aabxcab";
    EXPECT_EQ(tpi_strspn(s, "ab"), 3u);
    EXPECT_EQ(tpi_strspn(s, ""), 0u);
    EXPECT_EQ(tpi_strspn(s, "abcx"), 7u);
    EXPECT_EQ(tpi_strpbrk(s, "cx"), s + 3);
    EXPECT_EQ(tpi_strpbrk(s, "qz"), nullptr);
    EXPECT_EQ(tpi_strpbrk(s, ""), nullptr);
    // An empty needle matches at the start of the haystack, and an empty haystack is itself
    // returned.
    EXPECT_EQ(tpi_strstr(s, ""), s);
    const char *empty = "";
    EXPECT_EQ(tpi_strstr(empty, ""), empty);
    EXPECT_EQ(tpi_strstr(s, "ab"), s + 1);
    EXPECT_EQ(tpi_strstr(s, "cab"), s + 4);
    EXPECT_EQ(tpi_strstr(s, "abb"), nullptr);
    const char *t = "aaab";  // a partial match must restart one byte on
    // The attempt at offset 0 matches "aa", then fails on 'a' against 'b' at offset 2. Resuming
    // from offset 2 would see only "ab" and miss the match at offset 1.
    EXPECT_EQ(tpi_strstr(t, "aab"), t + 1);
}

}  // namespace
