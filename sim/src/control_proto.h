// Framing of the simulator's control socket (test and demo use only; the
// adaptor's user-client methods never travel here).
//
// Request (client -> daemon), all integers host order:
//   u32 magic, u32 bodyLength, body = u32 argc, then argc times (u32 len, bytes)
// Reply (daemon -> client): u32 status, then text up to end of stream.
//   status 0: done, text is the command's output
//   status 1: refused (bad value, nothing to act on), text is the reason
//   status 2: not a command, text is the reason
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace velto::sim::control {

constexpr uint32_t kMagic = 0x5643'544c;  // "VCTL"
constexpr size_t kMaxBody = 4u << 20;  // scenario and raw list files travel inside
constexpr size_t kMaxFile = kMaxBody - 4096;
constexpr const char *kSocketName = "velto-simd.control";

enum Status : uint32_t { kOk = 0, kRefused = 1, kBadCommand = 2 };

struct CommandInfo {
    const char *name;
    int minArgs;
    int maxArgs;
    const char *usage;
};

// Every command the daemon understands, with its argument count.
inline const std::vector<CommandInfo> &commands()
{
    static const std::vector<CommandInfo> table = {
        {"ping", 0, 0, "ping                      check that the daemon answers"},
        {"plug", 0, 0, "plug                      publish the adaptor"},
        {"unplug", 0, 0, "unplug                    withdraw the adaptor and close its connections"},
        {"state", 0, 0, "state                     card and link state as JSON"},
        {"scenario", 1, 1, "scenario FILE             load a scenario (card identity, networks in range)"},
        {"set", 2, 3,
         "set KEY VALUE             adapter-state N | card-state N | rssi N | link-quality N|auto |\n"
         "                          link-state N|auto | decryption N|auto | tx-rate N | radio 0|1 |\n"
         "                          delay METHOD MS"},
        {"fail", 2, 3, "fail METHOD CODE [COUNT]  next COUNT calls (all if omitted) of METHOD return CODE"},
        {"wire", 2, 3,
         "wire METHOD FAULT [COUNT] the next COUNT replies (all if omitted) of METHOD misbehave: close |\n"
         "                          short | small | oversized | bad-header | twice | late | wrong-id"},
        {"clear-faults", 0, 0, "clear-faults              drop every pending fault and wire fault"},
        {"calls", 0, 0, "calls                     method calls since the last reset, one JSON object a line"},
        {"reset-calls", 0, 0, "reset-calls               forget the recorded calls"},
        {"raw-scan-list", 1, 1, "raw-scan-list FILE        from the next scan on, the scan list is these bytes"},
    };
    return table;
}

inline const CommandInfo *findCommand(std::string_view name)
{
    for (const auto &c : commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

inline void putU32(std::string &out, uint32_t v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

inline std::string encodeRequest(const std::vector<std::string> &args)
{
    std::string body;
    putU32(body, uint32_t(args.size()));
    for (const auto &a : args) {
        putU32(body, uint32_t(a.size()));
        body += a;
    }
    std::string msg;
    putU32(msg, kMagic);
    putU32(msg, uint32_t(body.size()));
    return msg + body;
}

// Parses a request body; false when it is malformed.
inline bool decodeBody(std::string_view body, std::vector<std::string> &args)
{
    auto take = [&body](uint32_t &v) {
        if (body.size() < 4)
            return false;
        std::memcpy(&v, body.data(), 4);
        body.remove_prefix(4);
        return true;
    };
    uint32_t argc = 0;
    if (!take(argc) || argc > 64)
        return false;
    args.clear();
    for (uint32_t i = 0; i < argc; ++i) {
        uint32_t len = 0;
        if (!take(len) || len > body.size())
            return false;
        args.emplace_back(body.substr(0, len));
        body.remove_prefix(len);
    }
    return body.empty();
}

}  // namespace velto::sim::control
