/* Formatting into an unbounded buffer. */
#include "velto/tpi.h"

#include <limits.h>
#include <stddef.h>
#include <string.h>

/* The first five flags come from the format's '-', '+', ' ', '#' and '0'; F_SIGNED and F_UPPER are
   set only by the conversion letter (d or i, and X). */
enum {
    F_LEFT = 0x01u,
    F_PLUS = 0x02u,
    F_SPACE = 0x04u,
    F_ALT = 0x08u,
    F_ZERO = 0x10u,
    F_SIGNED = 0x20u,
    F_UPPER = 0x40u,
};

/* Widths and precisions are int; the padding arithmetic is done in long long
 * so that extreme values cannot overflow. */
static char *pad(char *o, char c, long long n)
{
    /* A count of zero or below writes nothing, so callers pass raw width differences that may be
       negative. */
    if (n > 0) {
        memset(o, c, (size_t)n);
        o += n;
    }
    return o;
}

/* Digits are built backwards at the end of tmp, then written as spaces, sign, prefix, zero fill,
   precision zeros, digits, trailing spaces. With "%#08x" and 255: two digits "ff", prefix "0x",
   fill 8 - 2 - 2 = 4, giving "0x0000ff". */
static char *put_number(char *o, uint64_t mag, int negative, unsigned base, int width, int prec, unsigned flags)
{
    /* 64 binary digits for a 64-bit pointer. */
    char tmp[64];
    char *t = tmp + sizeof tmp;
    const char *digits = (flags & F_UPPER) ? "0123456789ABCDEF" : "0123456789abcdef";
    switch (base) {
    case 10:
        if (mag <= UINT32_MAX) {
            /* 32-bit division is markedly cheaper than 64-bit. */
            uint32_t v = (uint32_t)mag;
            /* A do-while so that a zero value still yields the single digit '0', even with a
               precision of 0. */
            do {
                *--t = (char)('0' + v % 10u);
                v /= 10u;
            } while (v != 0);
        } else {
            do {
                *--t = (char)('0' + mag % 10u);
                mag /= 10u;
            } while (mag != 0);
        }
        break;
    case 16:
        do {
            *--t = digits[mag & 15u];
            mag >>= 4;
        } while (mag != 0);
        break;
    case 8:
        do {
            *--t = (char)('0' + (mag & 7u));
            mag >>= 3;
        } while (mag != 0);
        break;
    default: /* 2 */
        do {
            *--t = (char)('0' + (mag & 1u));
            mag >>= 1;
        } while (mag != 0);
        break;
    }
    int ndigits = (int)(tmp + sizeof tmp - t);

    char sign = 0;
    /* A sign is only given for d and i; '-' wins over '+', which wins over ' '. */
    if (flags & F_SIGNED) {
        if (negative)
            sign = '-';
        else if (flags & F_PLUS)
            sign = '+';
        else if (flags & F_SPACE)
            sign = ' ';
    }
    const char *prefix = "";
    int prefix_len = 0;
    /* '#' adds a prefix only for octal and hexadecimal; binary and decimal get none. */
    if (flags & F_ALT) {
        if (base == 8) {
            prefix = "0";
            prefix_len = 1;
        } else if (base == 16) {
            prefix = (flags & F_UPPER) ? "0X" : "0x";
            prefix_len = 2;
        }
    }
    /* Raising the precision to the digit count also turns "none" (-1) into that count, so the
       later precision padding is never negative. */
    if (prec < ndigits)
        prec = ndigits;
    if (flags & F_LEFT)
        flags &= ~(unsigned)F_ZERO;

    /* Width -1 (none) makes fill negative, so nothing is padded; right-justified spaces go before
       sign and prefix, while '0' fill goes after them. */
    long long fill = (long long)width - prec - prefix_len - (sign != 0);
    if (!(flags & (F_LEFT | F_ZERO)))
        o = pad(o, ' ', fill);
    if (sign)
        *o++ = sign;
    for (int i = 0; i < prefix_len; ++i)
        *o++ = prefix[i];
    if (flags & F_ZERO)
        o = pad(o, '0', fill);
    o = pad(o, '0', (long long)prec - ndigits);
    memcpy(o, t, (size_t)ndigits);
    o += ndigits;
    if (flags & F_LEFT)
        o = pad(o, ' ', fill);
    return o;
}

/* Exactly len bytes are copied, zeros included, so %c of 0 puts a zero byte into the output and
   counts it. */
static char *put_text(char *o, const char *s, size_t len, int width, unsigned flags)
{
    long long fill = (long long)width - (long long)len;
    if (!(flags & F_LEFT))
        o = pad(o, ' ', fill);
    memcpy(o, s, len);
    o += len;
    if (flags & F_LEFT)
        o = pad(o, ' ', fill);
    return o;
}

/* Strings of 16-bit characters: the low byte of each is printed. */
static char *put_wide_text(char *o, const uint16_t *s, int width, unsigned flags)
{
    /* The width counts 16-bit characters; no precision is applied to these strings. */
    size_t len = 0;
    while (s[len] != 0)
        ++len;
    long long fill = (long long)width - (long long)len;
    if (!(flags & F_LEFT))
        o = pad(o, ' ', fill);
    for (size_t i = 0; i < len; ++i)
        *o++ = (char)(s[i] & 0xFFu);
    if (flags & F_LEFT)
        o = pad(o, ' ', fill);
    return o;
}

static int read_decimal(const char **fmt)
{
    const char *p = *fmt;
    int v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int d = *p - '0';
        /* The test means v * 10 + d would pass INT_MAX, so an over-long number saturates at
           INT_MAX instead of overflowing. */
        v = v > (INT_MAX - d) / 10 ? INT_MAX : v * 10 + d;
    }
    *fmt = p;
    return v;
}

int tpi_vsprintf(char *buf, const char *fmt, va_list args)
{
    static const char null_text[] = "<NULL>";
    char *o = buf;

    for (;;) {
        while (*fmt != '%') {
            if (*fmt == '\0')
                goto done;
            *o++ = *fmt++;
        }
        ++fmt;

        unsigned flags = 0;
        for (;; ++fmt) {
            if (*fmt == '-')
                flags |= F_LEFT;
            else if (*fmt == '+')
                flags |= F_PLUS;
            else if (*fmt == ' ')
                flags |= F_SPACE;
            else if (*fmt == '#')
                flags |= F_ALT;
            else if (*fmt == '0')
                flags |= F_ZERO;
            else
                break;
        }

        int width = -1; /* none */
        /* A leading '0' was already taken as a flag, so "%05d" has width 5. */
        if (*fmt >= '0' && *fmt <= '9') {
            width = read_decimal(&fmt);
        } else if (*fmt == '*') {
            ++fmt;
            int w = va_arg(args, int);
            /* A negative '*' width left-justifies with its size; -INT_MIN cannot be represented,
               so it becomes INT_MAX. */
            if (w < 0) {
                flags |= F_LEFT;
                width = w == INT_MIN ? INT_MAX : -w;
            } else {
                width = w;
            }
        }

        int prec = -1; /* none */
        if (*fmt == '.') {
            ++fmt;
            if (*fmt == '*') {
                ++fmt;
                prec = va_arg(args, int);
            } else {
                prec = read_decimal(&fmt);
            }
            /* A negative precision, which only '*' can give, becomes 0; a lone '.' reads as 0 too. */
            if (prec < 0)
                prec = 0;
        }

        /* One qualifier letter is read; a second one is taken as the conversion letter. */
        char qual = 0;
        if (*fmt == 'h' || *fmt == 'l' || *fmt == 'L')
            qual = *fmt++;

        unsigned base;
        switch (*fmt) {
        case 'c': {
            char ch = (char)(unsigned char)va_arg(args, int);
            o = put_text(o, &ch, 1, width, flags);
            ++fmt;
            continue;
        }
        case 's':
            /* (uint32_t)prec turns "none" into the largest count, so the whole "<NULL>" prints,
               while "%.3ls" of null prints "<NU". */
            if (qual == 'l' || qual == 'L') {
                const uint16_t *ws = va_arg(args, const uint16_t *);
                if (ws)
                    o = put_wide_text(o, ws, width, flags);
                else
                    o = put_text(o, null_text, tpi_strnlen(null_text, (uint32_t)prec), width, flags);
            } else if (flags & F_ALT) {
                /* Length-prefixed: a length byte, then the text. */
                const unsigned char *ps = va_arg(args, const unsigned char *);
                if (ps) {
                    /* A length byte over 127 is not a length. */
                    int len = (int8_t)ps[0]; /* NOLINT(bugprone-signed-char-misuse) */
                    if (len < 0)
                        len = 0; /* not a valid length: print no text */
                    /* Unlike plain %s, a precision of 0 does not cut here: only a positive
                       precision shortens the text. */
                    if (prec > 0 && prec < len)
                        len = prec;
                    o = put_text(o, (const char *)ps + 1, (size_t)len, width, flags);
                } else {
                    o = put_text(o, null_text, tpi_strnlen(null_text, (uint32_t)prec), width, flags);
                }
            } else {
                const char *s = va_arg(args, const char *);
                if (!s)
                    s = null_text;
                /* Without a precision strlen finds the end; with one, at most prec bytes are
                   counted. */
                size_t len = prec < 0 ? strlen(s) : tpi_strnlen(s, (uint32_t)prec);
                o = put_text(o, s, len, width, flags);
            }
            ++fmt;
            continue;
        case 'p': {
            uintptr_t v = (uintptr_t)va_arg(args, void *);
            /* At least 8 digits by default; wider pointers are printed whole. */
            if (width < 0 && prec < 0)
                prec = 8;
            /* Pointers get no "0x" unless '#' is given; 0x1234 prints as 00001234. */
            o = put_number(o, v, 0, 16, width, prec, flags);
            ++fmt;
            continue;
        }
        case 'n': {
            /* The count is of bytes written from buf so far, the terminator excluded. */
            ptrdiff_t count = o - buf;
            /* Honour 'h' so a 16-bit target is not overrun. */
            if (qual == 'h') {
                int16_t *np = va_arg(args, int16_t *);
                if (np)
                    *np = (int16_t)count;
            } else {
                int32_t *np = va_arg(args, int32_t *);
                if (np)
                    *np = (int32_t)count;
            }
            ++fmt;
            continue;
        }
        case '%':
            *o++ = '%';
            ++fmt;
            continue;
        case 'd':
        case 'i':
            flags |= F_SIGNED;
            base = 10;
            break;
        case 'u':
            base = 10;
            break;
        case 'o':
            base = 8;
            break;
        case 'x':
            base = 16;
            break;
        case 'X':
            flags |= F_UPPER;
            base = 16;
            break;
        case 'b':
            base = 2;
            break;
        default:
            /* Unknown conversion: written back with its '%'. */
            *o++ = '%';
            /* A '%' at the very end writes only the '%' and stops; no argument is read in either
               case. */
            if (*fmt == '\0')
                goto done;
            *o++ = *fmt++;
            continue;
        }
        ++fmt;

        /* Numbers are read as 32 bits: 'l' and 'L' change nothing, and 'h' keeps the low 16 bits. */
        uint32_t mag;
        int negative = 0;
        if (flags & F_SIGNED) {
            int v = va_arg(args, int);
            /* %hd of 70000 reads as (int16_t)70000 = 4464. */
            if (qual == 'h')
                v = (int16_t)v;
            negative = v < 0;
            /* 0u - v gives the magnitude even for INT_MIN, whose 2147483648 fits in 32 unsigned
               bits. */
            mag = negative ? 0u - (uint32_t)v : (uint32_t)v;
        } else {
            mag = va_arg(args, unsigned int);
            if (qual == 'h')
                mag = (uint16_t)mag;
        }
        o = put_number(o, mag, negative, base, width, prec, flags);
    }
done:
    *o = '\0';
    /* The returned count leaves out the terminating zero. */
    return (int)(o - buf);
}

int tpi_sprintf(char *buf, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = tpi_vsprintf(buf, fmt, args);
    va_end(args);
    return n;
}

/* For 300 characters of text, buf[0] holds 300 - 256 = 44 and 44 is returned, though all 300
   follow; buf needs room for the text plus two bytes. */
int tpi_sprintf255(char *buf, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = tpi_vsprintf(buf + 1, fmt, args);
    va_end(args);
    buf[0] = (char)(n & 0xFF);
    return n & 0xFF;
}
