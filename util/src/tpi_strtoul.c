/* Number parsing. */
#include "tpi_internal.h"
#include "velto/tpi.h"

static int is_digit_of(unsigned char c, unsigned base)
{
    return tpi_digit_value[c] < base;
}

/* Skips whitespace and an optional '-', then picks a base from the prefix when base is 0. *end
   gets the first unparsed byte, and a negative base parses nothing. */
uint32_t tpi_strtoul(const char *s, char **end, int base)
{
    const unsigned char *p = (const unsigned char *)s;
    while (_tpi_ctype[*p] & TPI_CT_SPACE)
        ++p;
    int negative = 0;
    if (*p == '-') {
        negative = 1;
        ++p;
    }
    if (base == 0) {
        /* A hex digit is required after "0x", so "0xg" takes the octal branch, consumes '0', stops
           at 'x' and returns 0. */
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && is_digit_of(p[2], 16)) {
            base = 16;
            p += 2;
        } else if (p[0] == '0') {
            base = 8;
            p += 1;
        } else if (p[0] == 'x' && is_digit_of(p[1], 16)) {
            base = 16;
            p += 1;
        } else if (p[0] == 'o' && is_digit_of(p[1], 8)) { /* NOLINT(bugprone-branch-clone): "o17" as "017" */
            base = 8;
            p += 1;
        } else if (p[0] == 'b' && is_digit_of(p[1], 2)) {
            base = 2;
            p += 1;
        } else {
            base = 10;
        }
    }

    uint32_t value = 0;
    /* d is unsigned, so bytes below '0' wrap to large values and end the loop. */
    if (base == 10) {
        /* The common case: no table lookup. */
        for (unsigned d; (d = (unsigned)(*p - '0')) < 10; ++p)
            value = value * 10u + d;
    } else if (base > 0) {
        /* Wraps modulo 2^32 by design: no overflow check. */
        for (unsigned d; (d = tpi_digit_value[*p]) != TPI_NOT_DIGIT && d < (unsigned)base; ++p)
            value = value * (uint32_t)base + d;
    }
    if (end)
        *end = (char *)p;
    /* Negation is done modulo 2^32, so "-5" returns 4294967291. */
    return negative ? 0u - value : value;
}
