#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

/// The 40-bit WEP key generator that access points offer for a passphrase,
/// so that a network password entered here gives the access point's key:
/// the passphrase bytes are folded into a 32-bit seed by XOR at position
/// i mod 4 (little-endian), then a linear congruential generator
/// (x = x * 0x343FD + 0x269EC3 mod 2^32) yields one key byte per step from
/// bits 16 to 23. The first five bytes form the key.
class WepPassphrase {
public:
    WepPassphrase() = delete;

    static constexpr int kKeyBytes = 5;

    static std::array<uint8_t, kKeyBytes> derive40(const QByteArray &passphrase);
};
