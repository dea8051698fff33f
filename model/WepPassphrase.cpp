/*
 * Derives WEP key bytes from a passphrase: its bytes are folded with XOR into a 32-bit seed, and a
 * linear congruential generator is stepped once per key byte.
 */
#include "velto/WepPassphrase.h"

#include <cstring>

std::array<uint8_t, WepPassphrase::kKeyBytes> WepPassphrase::derive40(const QByteArray &passphrase)
{
    uint8_t seed[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < passphrase.size(); ++i)
        seed[i % 4] ^= static_cast<uint8_t>(passphrase[i]);
    uint32_t x = uint32_t{seed[0]} | uint32_t{seed[1]} << 8 | uint32_t{seed[2]} << 16 | uint32_t{seed[3]} << 24;
    explicit_bzero(seed, sizeof seed);

    std::array<uint8_t, kKeyBytes> key{};
    for (uint8_t &byte : key) {
        x = x * 0x343FDu + 0x269EC3u;
        // Each key byte is bits 16 to 23 of the new state.
        byte = static_cast<uint8_t>(x >> 16);
    }
    x = 0;
    return key;
}
