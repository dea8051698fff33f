// Character classes, case conversion, digits and number parsing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "velto/tpi.h"

namespace {

TEST(TpiCtype, ClassifiesEveryCharacterOfIso8859_1)
{
    struct Range {
        int lo, hi;
        unsigned bits;
    };
    const Range ranges[] = {
        {0x00, 0x08, TPI_CT_CNTRL},
        {0x09, 0x0D, TPI_CT_CNTRL | TPI_CT_SPACE},
        {0x0E, 0x1F, TPI_CT_CNTRL},
        {0x20, 0x20, TPI_CT_SPACE | TPI_CT_HARD},
        {0x21, 0x2F, TPI_CT_PUNCT},
        {0x30, 0x39, TPI_CT_DIGIT},
        {0x3A, 0x40, TPI_CT_PUNCT},
        {0x41, 0x46, TPI_CT_UPPER | TPI_CT_XDIGIT},
        {0x47, 0x5A, TPI_CT_UPPER},
        {0x5B, 0x60, TPI_CT_PUNCT},
        {0x61, 0x66, TPI_CT_LOWER | TPI_CT_XDIGIT},
        {0x67, 0x7A, TPI_CT_LOWER},
        {0x7B, 0x7E, TPI_CT_PUNCT},
        {0x7F, 0x7F, TPI_CT_CNTRL},
        {0x80, 0x9F, 0},
        {0xA0, 0xA0, TPI_CT_SPACE | TPI_CT_HARD},
        {0xA1, 0xBF, TPI_CT_PUNCT},
        {0xC0, 0xD6, TPI_CT_UPPER},
        {0xD7, 0xD7, TPI_CT_PUNCT},
        {0xD8, 0xDE, TPI_CT_UPPER},
        {0xDF, 0xF6, TPI_CT_LOWER},
        {0xF7, 0xF7, TPI_CT_PUNCT},
        {0xF8, 0xFF, TPI_CT_LOWER},
    };
    int covered = 0;
    for (const Range &r : ranges) {
        for (int c = r.lo; c <= r.hi; ++c, ++covered)
            EXPECT_EQ(_tpi_ctype[c], r.bits) << "character 0x" << std::hex << c;
    }
    EXPECT_EQ(covered, 256);
}

TEST(TpiCtype, CaseConversionFollowsTheTableAndReturnsSignedBytes)
{
    static_assert(std::is_same_v<decltype(tpi_toupper(0)), int8_t>);
    static_assert(std::is_same_v<decltype(tpi_tolower(0)), int8_t>);
    struct Row {
        int c;
        int8_t upper, lower;
    };
    const Row rows[] = {
        {'a', 'A', 'a'},
        {'z', 'Z', 'z'},
        {'M', 'M', 'm'},
        {'5', '5', '5'},
        {'@', '@', '@'},  // 0x40: just below 'A'
        {'[', '[', '['},  // 0x5B: just above 'Z'
        {'`', '`', '`'},
        {'{', '{', '{'},
        {0, 0, 0},
        {0xE9, int8_t(0xC9), int8_t(0xE9)},  // é / É
        {0xC0, int8_t(0xC0), int8_t(0xE0)},  // À
        {0xFE, int8_t(0xDE), int8_t(0xFE)},  // þ / Þ
        {0xD7, int8_t(0xD7), int8_t(0xD7)},  // × is not a letter
        {0xF7, int8_t(0xF7), int8_t(0xF7)},  // ÷ is not a letter
        {0xB5, int8_t(0xB5), int8_t(0xB5)},
        {0x9F, int8_t(0x9F), int8_t(0x9F)},
        // ß and ÿ have no upper-case letter in ISO 8859-1: left unchanged
        // instead of becoming ¿ and ß.
        {0xDF, int8_t(0xDF), int8_t(0xDF)},
        {0xFF, int8_t(0xFF), int8_t(0xFF)},
        // A signed char holding é is looked up by its byte.
        {-23, int8_t(0xC9), int8_t(0xE9)},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(tpi_toupper(r.c), r.upper) << "c=" << r.c;
        EXPECT_EQ(tpi_tolower(r.c), r.lower) << "c=" << r.c;
    }
}

TEST(TpiCtype, BaseDigitAcceptsDigitsAndLettersBelowTheBase)
{
    struct Row {
        int c, base;
        bool ok;
        int value;
    };
    const Row rows[] = {
        {'0', 2, true, 0},   {'1', 2, true, 1},    {'2', 2, false, 0},    {'7', 8, true, 7},   {'8', 8, false, 0},
        {'9', 10, true, 9},  {'a', 10, false, 0},  {'f', 16, true, 15},   {'F', 16, true, 15}, {'g', 16, false, 0},
        {'z', 36, true, 35}, {'Z', 36, true, 35},  {'Z', 35, false, 0},   {'/', 36, false, 0}, {':', 36, false, 0},
        {'@', 36, false, 0}, {'[', 36, false, 0},  {'`', 36, false, 0},   {'{', 36, false, 0}, {0xE9, 36, false, 0},
        {'5', 0, false, 0},  {'5', -10, false, 0}, {0x135, 10, false, 0}, {-1, 36, false, 0},
    };
    for (const Row &r : rows) {
        int digit = -77;
        EXPECT_EQ(tpi_basedigit(r.c, r.base, &digit) != 0, r.ok) << "c=" << r.c << " base=" << r.base;
        EXPECT_EQ(digit, r.value) << "c=" << r.c << " base=" << r.base;
        EXPECT_EQ(tpi_basedigit(r.c, r.base, nullptr) != 0, r.ok);
    }
}

TEST(TpiStrtoul, ReadsPrefixesSignAndDigits)
{
    struct Row {
        const char *text;
        int base;
        uint32_t value;
        int end;  // offset of the first character not taken
    };
    const Row rows[] = {
        {"  -0x1F", 0, 0u - 31u, 7},
        {"b101", 0, 5, 4},
        {"0x1F", 16, 0, 1},
        {"0X1f", 0, 31, 4},
        {"x1F", 0, 31, 3},
        {"o17", 0, 15, 3},
        {"017", 0, 15, 3},
        {"0", 0, 0, 1},
        {"08", 0, 0, 1},  // leading 0 means octal; 8 is not a digit
        {"0xg", 0, 0, 1},  // 0x without a hex digit: the 0 alone, octal
        {"b2", 0, 0, 0},  // b without a binary digit: base 10, nothing read
        {"o8", 0, 0, 0},
        {"X1F", 0, 0, 0},  // only the lower-case letter prefixes
        {"42", 0, 42, 2},
        {"123abc", 10, 123, 3},
        {"123abc", 16, 0x123abc, 6},
        {"+5", 10, 0, 0},  // no '+'
        {"-1", 10, 0xFFFFFFFFu, 2},
        {"4294967295", 10, 0xFFFFFFFFu, 10},
        {"4294967296", 10, 0, 10},  // wraps: no overflow check
        {"\t\n\v\f\r 7", 10, 7, 7},
        {"\xA0"
         "12",
         10, 12, 3},  // the hard space is white space too
        {"zz", 36, 35 * 36 + 35, 2},
        {"777", 8, 0777, 3},
        {"102", 2, 2, 2},
        {"b101", 16, 0xb101, 4},  // a non-zero base takes no prefix
        {"", 10, 0, 0},
        {"  -z", 10, 0, 3},  // stops at the first character not taken
    };
    for (const Row &r : rows) {
        char *end = nullptr;
        EXPECT_EQ(tpi_strtoul(r.text, &end, r.base), r.value) << '"' << r.text << "\" base " << r.base;
        EXPECT_EQ(end - r.text, r.end) << '"' << r.text << "\" base " << r.base;
        EXPECT_EQ(tpi_strtoul(r.text, nullptr, r.base), r.value);
    }
}

}  // namespace
