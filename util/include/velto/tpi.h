/*
 * tpi_ utilities: memory, character, string and formatting routines exported
 * by libVeltoCocoa for other clients. Plain C; usable from C and C++.
 *
 * Characters are passed as int, lengths and counts as uint32_t, strings are
 * zero-terminated. Unless a function says otherwise, pointer arguments must be
 * valid, as for the C library counterparts.
 */
#pragma once

#include <stdarg.h>
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define TPI_API __attribute__((visibility("default")))
#else
#define TPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Class bits of _tpi_ctype. */
#define TPI_CT_UPPER 0x01u /* upper-case letter */
#define TPI_CT_LOWER 0x02u /* lower-case letter */
#define TPI_CT_DIGIT 0x04u /* decimal digit */
#define TPI_CT_CNTRL 0x08u /* control character */
#define TPI_CT_PUNCT 0x10u /* punctuation */
#define TPI_CT_SPACE 0x20u /* white space */
#define TPI_CT_XDIGIT 0x40u /* hexadecimal letter digit (A-F, a-f) */
#define TPI_CT_HARD 0x80u /* hard space (0x20, 0xA0) */

/* Character classes of ISO 8859-1, indexed by the character's byte value. */
TPI_API extern const uint8_t _tpi_ctype[256];

/* Memory. tpi_memcpy copies forwards one byte at a time, so an overlapping
 * destination above the source repeats the leading bytes of the source. */
TPI_API void *tpi_memcpy(void *dst, const void *src, uint32_t n);
TPI_API void *tpi_memmove(void *dst, const void *src, uint32_t n);
/* c must equal a byte exactly: a value outside 0..255 never matches. */
TPI_API void *tpi_memchr(const void *s, int c, uint32_t n);
/* Difference of the first differing bytes as unsigned values; 0 if none. */
TPI_API int tpi_memcmp(const void *a, const void *b, uint32_t n);
TPI_API void *tpi_memset(void *dst, int c, uint32_t n);

TPI_API uint32_t tpi_min(uint32_t a, uint32_t b);
TPI_API uint32_t tpi_max(uint32_t a, uint32_t b);
TPI_API uint16_t tpi_swaps(uint16_t x);
TPI_API uint32_t tpi_swapl(uint32_t x);

/* Case conversion by _tpi_ctype (ISO 8859-1 letters included), looked up by
 * the low byte of c; the result is a signed 8-bit character. */
TPI_API int8_t tpi_toupper(int c);
TPI_API int8_t tpi_tolower(int c);

/* True when c is a digit of base ('0'-'9', then A/a = 10 .. Z/z = 35). Stores
 * its value, or 0 when false, in *digit unless digit is null. */
TPI_API int tpi_basedigit(int c, int base, int *digit);

/* Like strtoul, 32 bits, no overflow check. With base 0 the prefixes 0x/0X,
 * 0 (octal), x (hex), o (octal) and b (binary) choose the base. '-' negates
 * the result; there is no '+'. end may be null. */
TPI_API uint32_t tpi_strtoul(const char *s, char **end, int base);

TPI_API char *tpi_strcat(char *dst, const char *src);
/* n is the whole size of dst: appends what fits and a zero; writes nothing
 * when dst already holds n or more characters. */
TPI_API char *tpi_strncat(char *dst, const char *src, uint32_t n);
TPI_API char *tpi_strcpy(char *dst, const char *src);
/* Copies at most n - 1 characters, then a zero; writes nothing when n is 0;
 * the rest of dst is left as it was. */
TPI_API char *tpi_strncpy(char *dst, const char *src, uint32_t n);
TPI_API char *tpi_strlwr(char *s);
TPI_API char *tpi_strupr(char *s);
TPI_API uint32_t tpi_strlen(const char *s);
TPI_API uint32_t tpi_strnlen(const char *s, uint32_t n);

/* Comparisons return the difference of the first differing bytes cut to a
 * signed 8-bit value; the case-blind ones compare after tpi_toupper. */
TPI_API int8_t tpi_strcmp(const char *a, const char *b);
TPI_API int8_t tpi_strncmp(const char *a, const char *b, uint32_t n);
TPI_API int8_t tpi_strcasecmp(const char *a, const char *b);
TPI_API int8_t tpi_strncasecmp(const char *a, const char *b, uint32_t n);

TPI_API uint32_t tpi_strspn(const char *s, const char *accept);
TPI_API char *tpi_strpbrk(const char *s, const char *accept);
/* Each byte is taken as a signed 8-bit value before it is compared with c;
 * c == 0 finds the terminator. */
TPI_API char *tpi_strchr(const char *s, int c);
TPI_API char *tpi_strrchr(const char *s, int c);
/* An empty find yields s. */
TPI_API char *tpi_strstr(const char *s, const char *find);

/*
 * Formatting into an unbounded buffer; returns the number of characters
 * written before the terminating zero. Conversions: d i u o x X b c s p n %.
 * Length qualifiers: h (16 bits), l and L (32 bits; with s, a string of 16-bit
 * characters). "%#s" prints a length-prefixed string. A null string prints
 * "<NULL>". %p prints at least 8 hexadecimal digits by default.
 */
TPI_API int tpi_vsprintf(char *buf, const char *fmt, va_list args);
TPI_API int tpi_sprintf(char *buf, const char *fmt, ...);
/* Formats into buf + 1 and stores the length's low 8 bits in buf[0]; returns
 * the length modulo 256. The text itself is not cut. */
TPI_API int tpi_sprintf255(char *buf, const char *fmt, ...);

#ifdef __cplusplus
}
#endif
