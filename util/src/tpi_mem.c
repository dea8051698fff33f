/* Memory routines and small integer helpers. */
#include "velto/tpi.h"

#include <string.h>

void *tpi_memcpy(void *dst, const void *src, uint32_t n)
{
    uintptr_t d = (uintptr_t)dst;
    uintptr_t s = (uintptr_t)src;
    if (n == 0 || d == s)
        return dst;
    if (d - s >= n) {
        /* The destination does not start inside the source, so a forward
         * byte copy gives the same bytes as the library's fast copies. */
        if (s - d >= n)
            memcpy(dst, src, n);
        else
            memmove(dst, src, n);
        return dst;
    }
    /* Destination starts inside the source: the forward byte copy reads
     * bytes it has just written, which callers use to repeat a pattern. */
    unsigned char *o = dst;
    const unsigned char *i = src;
    while (n--)
        *o++ = *i++;
    return dst;
}

void *tpi_memmove(void *dst, const void *src, uint32_t n)
{
    /* memmove copies backwards exactly when dst lies above src. */
    if (n != 0)
        memmove(dst, src, n);
    return dst;
}

void *tpi_memchr(const void *s, int c, uint32_t n)
{
    /* c is not reduced to a byte: values outside 0..255 never match. */
    if (n == 0 || c < 0 || c > 0xFF)
        return NULL;
    return memchr(s, c, n);
}

int tpi_memcmp(const void *a, const void *b, uint32_t n)
{
    const unsigned char *p = a;
    const unsigned char *q = b;
    for (; n != 0; --n, ++p, ++q) {
        if (*p != *q)
            return (int)*p - (int)*q;
    }
    return 0;
}

void *tpi_memset(void *dst, int c, uint32_t n)
{
    if (n != 0)
        memset(dst, c, n);
    return dst;
}

uint32_t tpi_min(uint32_t a, uint32_t b)
{
    return b < a ? b : a;
}

uint32_t tpi_max(uint32_t a, uint32_t b)
{
    return b > a ? b : a;
}

uint16_t tpi_swaps(uint16_t x)
{
    return (uint16_t)((x >> 8) | (x << 8));
}

uint32_t tpi_swapl(uint32_t x)
{
    return (x >> 24) | ((x >> 8) & 0x0000FF00u) | ((x << 8) & 0x00FF0000u) | (x << 24);
}
