/* Shared by the tpi_ sources; not exported. */
#pragma once

#include <stdint.h>

#define TPI_HIDDEN __attribute__((visibility("hidden")))

/* Value of a digit in any base up to 36 ('0'-'9', A/a-Z/z), or
 * TPI_NOT_DIGIT; one lookup keeps tpi_strtoul's loop short. */
#define TPI_NOT_DIGIT 0xFFu
TPI_HIDDEN extern const uint8_t tpi_digit_value[256];
