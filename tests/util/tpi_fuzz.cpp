// Differential fuzz target: tpi_sprintf and tpi_strtoul against the C library
// on the inputs where both are meant to give the same result.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "velto/tpi.h"

namespace {

class Input {
public:
    Input(const uint8_t *data, size_t size) : m_p(data), m_end(data + size) { }
    bool empty() const { return m_p == m_end; }
    uint8_t byte() { return m_p == m_end ? 0 : *m_p++; }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return v;
    }

private:
    const uint8_t *m_p;
    const uint8_t *m_end;
};

[[noreturn]] void mismatch(const char *what, const std::string &ours_fmt, const std::string &ours,
                           const std::string &libc)
{
    std::fprintf(stderr, "%s mismatch for \"%s\"\n  ours: [%s] (%zu)\n  libc: [%s] (%zu)\n", what, ours_fmt.c_str(),
                 ours.c_str(), ours.size(), libc.c_str(), libc.size());
    std::abort();
}

// Literal text: any byte but '%' and the terminator.
void add_literal(Input &in, std::string &ours, std::string &libc)
{
    int n = in.byte() % 4;
    for (int i = 0; i < n; ++i) {
        char c = static_cast<char>(in.byte());
        if (c == '%' || c == '\0')
            c = '.';
        ours += c;
        libc += c;
    }
}

void add_flags(Input &in, bool allow_zero, bool allow_sign, bool allow_alt, std::string &ours, std::string &libc)
{
    uint8_t bits = in.byte();
    static const char flags[] = {'-', '+', ' ', '#', '0'};
    int start = bits >> 5;  // vary the order
    for (int k = 0; k < 5; ++k) {
        int i = (start + k) % 5;
        if (!(bits & (1 << i)))
            continue;
        char f = flags[i];
        if ((f == '0' && !allow_zero) || ((f == '+' || f == ' ') && !allow_sign) || (f == '#' && !allow_alt))
            continue;
        ours += f;
        libc += f;
    }
}

// Width: none, digits or '*' (negative means left-justified).
void add_width(Input &in, std::vector<int> &args, std::string &ours, std::string &libc)
{
    uint8_t b = in.byte();
    std::string w;
    if (b % 3 == 1) {
        w = std::to_string(1 + (b >> 2) % 40);
    } else if (b % 3 == 2) {
        w = "*";
        args.push_back(static_cast<int>((b >> 2) % 81) - 40);
    }
    ours += w;
    libc += w;
}

// Precision: digits, '*' with a non-negative value, or '.' alone for 0; none
// only when optional. A zero precision is avoided where libc prints no digit.
void add_precision(Input &in, bool optional, bool allow_zero, std::vector<int> &args, std::string &ours,
                   std::string &libc)
{
    uint8_t b = in.byte();
    int kind = optional ? b % 4 : 1 + b % 3;
    if (kind == 0)
        return;
    int value = (b >> 2) % 20;
    if (!allow_zero && value == 0)
        value = 1;
    std::string p = ".";
    if (kind == 2) {
        p += "*";
        args.push_back(value);
    } else if (kind == 1 || value != 0) {
        p += std::to_string(value);
    }  // else "." alone: precision 0
    ours += p;
    libc += p;
}

// Up to four integer, character and %% conversions in one format.
void check_integers(Input &in)
{
    std::string ours, libc;
    std::vector<int> args;
    int conversions = 1 + in.byte() % 4;
    for (int k = 0; k < conversions && args.size() + 3 <= 12; ++k) {
        add_literal(in, ours, libc);
        static const char convs[] = {'d', 'i', 'u', 'x', 'X', 'o', 'c', '%'};
        char conv = convs[in.byte() % sizeof convs];
        if (conv == '%') {
            ours += "%%";
            libc += "%%";
            continue;
        }
        ours += '%';
        libc += '%';
        uint8_t q = in.byte();
        bool narrow = conv != 'c' && q % 3 == 1;
        bool ell = conv != 'c' && q % 3 == 2;  // 32 bits for us, absent for libc
        uint32_t value = in.u32();
        uint32_t shown = narrow ? (conv == 'd' || conv == 'i' ? static_cast<uint32_t>(static_cast<int16_t>(value))
                                                              : static_cast<uint16_t>(value))
                                : value;
        // '#' agrees only on non-zero hexadecimal (libc adds no prefix to 0
        // and merges the octal 0 with the precision); '0' only without a
        // precision; a zero precision only on non-zero values; '+' and ' '
        // never on %c.
        std::vector<int> conv_args;
        std::string ours_conv, libc_conv;
        bool has_precision = conv != 'c' && in.byte() % 2 == 1;
        add_flags(in, !has_precision && conv != 'c', conv != 'c', (conv == 'x' || conv == 'X') && shown != 0, ours_conv,
                  libc_conv);
        add_width(in, conv_args, ours_conv, libc_conv);
        if (has_precision)
            add_precision(in, false, shown != 0, conv_args, ours_conv, libc_conv);
        if (narrow) {
            ours_conv += 'h';
            libc_conv += 'h';
        } else if (ell) {
            ours_conv += 'l';
        }
        ours_conv += conv;
        libc_conv += conv;
        ours += ours_conv;
        libc += libc_conv;
        args.insert(args.end(), conv_args.begin(), conv_args.end());
        args.push_back(static_cast<int>(value));
    }
    add_literal(in, ours, libc);
    args.resize(12, 0);

    static char a[4096], b[4096];
    int na = tpi_sprintf(a, ours.c_str(), args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7],
                         args[8], args[9], args[10], args[11]);
    int nb = std::snprintf(b, sizeof b, libc.c_str(), args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                           args[7], args[8], args[9], args[10], args[11]);
    if (na != nb || std::memcmp(a, b, static_cast<size_t>(nb) + 1) != 0)
        mismatch("integer format", ours, std::string(a, na > 0 ? na : 0), std::string(b, nb > 0 ? nb : 0));
}

// One %s conversion with '-', width and precision, between literals.
void check_string(Input &in)
{
    std::string ours, libc;
    std::vector<int> args;
    add_literal(in, ours, libc);
    ours += '%';
    libc += '%';
    add_flags(in, false, false, false, ours, libc);
    add_width(in, args, ours, libc);
    add_precision(in, true, true, args, ours, libc);
    ours += 's';
    libc += 's';
    add_literal(in, ours, libc);

    char text[33];
    size_t len = in.byte() % sizeof text;
    for (size_t i = 0; i < len; ++i) {
        text[i] = static_cast<char>(in.byte());
        if (text[i] == '\0')
            text[i] = '0';
    }
    text[len] = '\0';

    static char a[1024], b[1024];
    int na, nb;
    switch (args.size()) {
    case 0:
        na = tpi_sprintf(a, ours.c_str(), text);
        nb = std::snprintf(b, sizeof b, libc.c_str(), text);
        break;
    case 1:
        na = tpi_sprintf(a, ours.c_str(), args[0], text);
        nb = std::snprintf(b, sizeof b, libc.c_str(), args[0], text);
        break;
    default:
        na = tpi_sprintf(a, ours.c_str(), args[0], args[1], text);
        nb = std::snprintf(b, sizeof b, libc.c_str(), args[0], args[1], text);
        break;
    }
    if (na != nb || std::memcmp(a, b, static_cast<size_t>(nb) + 1) != 0)
        mismatch("string format", ours, std::string(a, na > 0 ? na : 0), std::string(b, nb > 0 ? nb : 0));
}

bool c_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// strtoul with bases 0 and 2 to 36, leaving out what only one side accepts:
// '+', the hard space 0xA0, 0x with base 16, and the x, o, b prefixes of
// base 0.
void check_strtoul(Input &in)
{
    uint8_t b = in.byte();
    int base = b % 36;  // 0 or 2 to 36: 1, which libc refuses, stands for 36
    if (base == 1)
        base = 36;
    char text[41];
    size_t len = in.byte() % sizeof text;
    for (size_t i = 0; i < len; ++i) {
        text[i] = static_cast<char>(in.byte());
        if (b & 0x80)  // mostly digits, spaces and signs, to reach deep paths
            text[i] = "0123456789abcdefxXob -+\t"[static_cast<unsigned char>(text[i]) % 24];
    }
    text[len] = '\0';

    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (c_space(*p))
        ++p;
    if (*p == 0xA0 || *p == '+')
        return;
    if (*p == '-')
        ++p;
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return;
    if (base == 0 && (p[0] == 'x' || p[0] == 'o' || p[0] == 'b'))
        return;

    errno = 0;
    char *libc_end = nullptr;
    unsigned long libc = std::strtoul(text, &libc_end, base);
    if (errno == ERANGE)
        return;
    char *ours_end = nullptr;
    uint32_t ours = tpi_strtoul(text, &ours_end, base);
    // With no digits libc points back at the start; we point past what was
    // skipped. The values agree either way.
    bool ends_agree = libc_end == text || libc_end == ours_end;
    if (ours != static_cast<uint32_t>(libc) || !ends_agree) {
        std::fprintf(stderr, "strtoul mismatch for \"%s\" base %d: ours %u (end %td), libc %lu (end %td)\n", text, base,
                     ours, ours_end - text, libc, libc_end - text);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    check_integers(in);
    check_string(in);
    check_strtoul(in);
    return 0;
}
