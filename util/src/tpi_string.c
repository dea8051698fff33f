/* Zero-terminated string routines. */
#define _POSIX_C_SOURCE 200809L /* strnlen */
#include "velto/tpi.h"

#include <string.h>

/* Appends src starting at dst's terminator; the caller must ensure dst holds both strings plus one
   terminator, since no size is checked. */
char *tpi_strcat(char *dst, const char *src)
{
    strcpy(dst + strlen(dst), src);
    return dst;
}

char *tpi_strncat(char *dst, const char *src, uint32_t n)
{
    /* n is the size of the whole buffer. Text already filling it (or longer,
     * or unterminated within n) leaves no room: write nothing rather than let
     * n - len - 1 wrap around into an unbounded append. */
    uint32_t len = tpi_strnlen(dst, n);
    if (len >= n)
        return dst;
    /* One byte stays reserved for the terminator. For example, with n = 8 and dst "abc", len is 3
       and room is 4, so at most 4 bytes are copied and the terminator lands at index 7. */
    uint32_t room = n - len - 1;
    char *o = dst + len;
    while (room != 0 && *src != '\0') {
        *o++ = *src++;
        --room;
    }
    *o = '\0';
    return dst;
}

char *tpi_strcpy(char *dst, const char *src)
{
    return strcpy(dst, src);
}

/* Unlike standard strncpy, this copies at most n - 1 bytes, always terminates when n is nonzero
   and never pads the rest of dst. */
char *tpi_strncpy(char *dst, const char *src, uint32_t n)
{
    /* With a zero size nothing is written, so dst is left as it was, possibly unterminated. */
    if (n == 0)
        return dst;
    char *o = dst;
    /* The pre-decrement keeps the last byte for the terminator, so n = 1 writes only '\0'. */
    while (--n != 0 && *src != '\0')
        *o++ = *src++;
    *o = '\0';
    return dst;
}

char *tpi_strlwr(char *s)
{
    /* Case is converted in place, and the unsigned char cast keeps high bytes in the range 0 to
       255 for the lookup. */
    for (char *p = s; *p != '\0'; ++p)
        *p = (char)tpi_tolower((unsigned char)*p);
    return s;
}

char *tpi_strupr(char *s)
{
    for (char *p = s; *p != '\0'; ++p)
        *p = (char)tpi_toupper((unsigned char)*p);
    return s;
}

uint32_t tpi_strlen(const char *s)
{
    return (uint32_t)strlen(s);
}

uint32_t tpi_strnlen(const char *s, uint32_t n)
{
    /* A zero bound returns 0 without reading s. */
    return n == 0 ? 0 : (uint32_t)strnlen(s, n);
}

int8_t tpi_strcmp(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    /* The loop stops at the first differing byte or at a's end; a's end with equal bytes means b
       ends there too. */
    while (*p != '\0' && *p == *q) {
        ++p;
        ++q;
    }
    return (int8_t)(*p - *q);
}

int8_t tpi_strncmp(const char *a, const char *b, uint32_t n)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    /* The terminator test follows the equality test, so a break means both strings ended together
       within n bytes. */
    for (; n != 0; --n, ++p, ++q) {
        if (*p != *q)
            return (int8_t)(*p - *q);
        if (*p == '\0')
            break;
    }
    return 0;
}

int8_t tpi_strcasecmp(const char *a, const char *b)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (;; ++p, ++q) {
        /* Bytes are compared after upper-casing, so "abc" and "ABC" compare equal. */
        int8_t x = tpi_toupper(*p);
        int8_t y = tpi_toupper(*q);
        if (x != y)
            return (int8_t)(x - y);
        if (*p == '\0')
            return 0;
    }
}

int8_t tpi_strncasecmp(const char *a, const char *b, uint32_t n)
{
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (; n != 0; --n, ++p, ++q) {
        int8_t x = tpi_toupper(*p);
        int8_t y = tpi_toupper(*q);
        if (x != y)
            return (int8_t)(x - y);
        if (*p == '\0')
            break;
    }
    return 0;
}

uint32_t tpi_strspn(const char *s, const char *accept)
{
    return (uint32_t)strspn(s, accept);
}

char *tpi_strpbrk(const char *s, const char *accept)
{
    return strpbrk(s, accept);
}

char *tpi_strchr(const char *s, int c)
{
    /* Bytes compare as signed 8-bit values: 0xE9 is found by -23, not 233. */
    for (;; ++s) {
        if ((int)(int8_t)*s == c)
            return (char *)s;
        /* The match test comes before the terminator test, so c == 0 returns a pointer to the
           terminator. */
        if (*s == '\0')
            return NULL;
    }
}

char *tpi_strrchr(const char *s, int c)
{
    const char *found = NULL;
    /* found is overwritten on each match, so the last match wins, and c == 0 yields the
       terminator. */
    for (;; ++s) {
        if ((int)(int8_t)*s == c)
            found = s;
        if (*s == '\0')
            return (char *)found;
    }
}

char *tpi_strstr(const char *s, const char *find)
{
    /* An empty find matches at the very start of s. */
    if (*find == '\0')
        return (char *)s;
    return strstr(s, find);
}
