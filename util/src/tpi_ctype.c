/* Character classes, case conversion and digit values. */
#include "tpi_internal.h"
#include "velto/tpi.h"

/* Short aliases keep each row of the class table below on one line. */
#define CT_U TPI_CT_UPPER
#define CT_L TPI_CT_LOWER
#define CT_D TPI_CT_DIGIT
#define CT_C TPI_CT_CNTRL
#define CT_P TPI_CT_PUNCT
#define CT_S TPI_CT_SPACE
#define CT_X TPI_CT_XDIGIT
#define CT_H TPI_CT_HARD

/* ISO 8859-1; 0x80-0x9F have no class. */
const uint8_t _tpi_ctype[256] = {
    [0x00 ... 0x08] = CT_C,
    [0x09 ... 0x0D] = CT_C | CT_S,
    [0x0E ... 0x1F] = CT_C,
    [0x20] = CT_S | CT_H,
    [0x21 ... 0x2F] = CT_P,
    [0x30 ... 0x39] = CT_D,
    [0x3A ... 0x40] = CT_P,
    [0x41 ... 0x46] = CT_U | CT_X,
    [0x47 ... 0x5A] = CT_U,
    [0x5B ... 0x60] = CT_P,
    [0x61 ... 0x66] = CT_L | CT_X,
    [0x67 ... 0x7A] = CT_L,
    [0x7B ... 0x7E] = CT_P,
    [0x7F] = CT_C,
    [0xA0] = CT_S | CT_H,
    [0xA1 ... 0xBF] = CT_P,
    [0xC0 ... 0xD6] = CT_U,
    [0xD7] = CT_P,
    [0xD8 ... 0xDE] = CT_U,
    [0xDF ... 0xF6] = CT_L,
    [0xF7] = CT_P,
    [0xF8 ... 0xFF] = CT_L,
};

/* Values after a designator fill the next entries, so 1 to 9 follow ['0'] and 11 to 35 follow
   ['A'] and ['a']; the ranges set every other byte to TPI_NOT_DIGIT. */
const uint8_t tpi_digit_value[256] = {
    [0x00 ... 0x2F] = TPI_NOT_DIGIT,
    ['0'] = 0,
    1,
    2,
    3,
    4,
    5,
    6,
    7,
    8,
    9,
    [0x3A ... 0x40] = TPI_NOT_DIGIT,
    ['A'] = 10,
    11,
    12,
    13,
    14,
    15,
    16,
    17,
    18,
    19,
    20,
    21,
    22,
    23,
    24,
    25,
    26,
    27,
    28,
    29,
    30,
    31,
    32,
    33,
    34,
    35,
    [0x5B ... 0x60] = TPI_NOT_DIGIT,
    ['a'] = 10,
    11,
    12,
    13,
    14,
    15,
    16,
    17,
    18,
    19,
    20,
    21,
    22,
    23,
    24,
    25,
    26,
    27,
    28,
    29,
    30,
    31,
    32,
    33,
    34,
    35,
    [0x7B ... 0xFF] = TPI_NOT_DIGIT,
};

int8_t tpi_toupper(int c)
{
    /* Only the low byte of c counts; lower-case bytes start at 0x61, so b - 32 stays in the table,
       and 'é' (0xE9) becomes 0xC9, returned as -55. */
    unsigned char b = (unsigned char)c;
    /* ß (0xDF) and ÿ (0xFF) are lower-case letters without an upper-case
     * form in ISO 8859-1: subtracting 32 would give '¿' and 'ß', so only a
     * letter whose counterpart is classed upper is converted. */
    if ((_tpi_ctype[b] & TPI_CT_LOWER) && (_tpi_ctype[b - 32] & TPI_CT_UPPER))
        b = (unsigned char)(b - 32);
    return (int8_t)b;
}

int8_t tpi_tolower(int c)
{
    unsigned char b = (unsigned char)c;
    /* Each upper-case byte is 32 below its lower-case form, at most 0xDE + 32 = 0xFE, so the
       result needs no check. */
    if (_tpi_ctype[b] & TPI_CT_UPPER)
        b = (unsigned char)(b + 32);
    return (int8_t)b;
}

int tpi_basedigit(int c, int base, int *digit)
{
    /* c is not cut to a byte here: anything outside 0..255 is no digit. With base 16, 'f' gives
       15, while 'g' gives 16, not below the base, so it fails and *digit is 0. */
    unsigned v = (c >= 0 && c <= 0xFF) ? tpi_digit_value[c] : TPI_NOT_DIGIT;
    int ok = v != TPI_NOT_DIGIT && (int)v < base;
    if (digit)
        *digit = ok ? (int)v : 0;
    return ok;
}
