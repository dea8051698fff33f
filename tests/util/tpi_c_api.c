/* Uses the header from a C translation unit (compiled with -pedantic-errors)
 * and calls the library through its unmangled C names. */
#include "velto/tpi.h"

int tpi_c_api_roundtrip(char *buf);

static int c_format(char *buf, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = tpi_vsprintf(buf, fmt, args);
    va_end(args);
    return n;
}

/* Writes "VELTO-16-3" into buf and returns its length. */
int tpi_c_api_roundtrip(char *buf)
{
    char word[8];
    tpi_strncpy(word, "velto", sizeof word);
    tpi_strupr(word);
    uint32_t value = tpi_strtoul("0x10", (char **)0, 0);
    int digit = 0;
    tpi_basedigit('3', 10, &digit);
    if (!(_tpi_ctype['V'] & TPI_CT_UPPER))
        return -1;
    return c_format(buf, "%s-%u-%d", word, value, digit);
}
