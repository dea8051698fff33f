// Test/demo-only control interface of the simulator: plugging, scenarios,
// forced values, injected faults and delays, the call log. Nothing here is
// reachable through the adaptor's user-client methods.
#pragma once

#include "call_log.h"
#include "card.h"
#include "control_proto.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::sim {

// How a reply may be made to misbehave on the wire (velto-simctl wire).
enum class WireFault : uint8_t {
    None,
    Close,  // the connection is closed instead of answering
    Short,  // the reply message is cut to half its bytes
    Small,  // well formed, but half the structure (or one scalar less) than asked for
    Oversized,  // well formed, but 16 structure bytes more than the caller's buffer
    BadHeader,  // the reply's magic number is wrong
    Twice,  // the reply is sent twice
    Late,  // the reply comes after the caller's call bound
    WrongId,  // the reply names another request
};

// The fault named `name` ("close", "short", ...); false for any other name.
bool parseWireFault(const std::string &name, WireFault &out);
const char *wireFaultName(WireFault fault);

// Faults and delays the daemon applies to incoming calls before the card
// sees them. Lookups are linear over what tests installed (usually nothing).
class CallSteering {
public:
    // The code to answer instead of serving the call, or 0.
    int32_t takeFault(uint32_t method)
    {
        for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
            if (it->method != method)
                continue;
            int32_t code = it->code;
            if (it->remaining > 0 && --it->remaining == 0)
                m_faults.erase(it);
            return code;
        }
        return 0;
    }
    uint32_t delayMs(uint32_t method) const
    {
        for (const auto &d : m_delays)
            if (d.method == method)
                return d.ms;
        return 0;
    }

    // The wire fault to apply to this call's reply, or None.
    WireFault takeWireFault(uint32_t method)
    {
        for (auto it = m_wireFaults.begin(); it != m_wireFaults.end(); ++it) {
            if (it->method != method)
                continue;
            const WireFault fault = it->fault;
            if (it->remaining > 0 && --it->remaining == 0)
                m_wireFaults.erase(it);
            return fault;
        }
        return WireFault::None;
    }

    void setFault(uint32_t method, int32_t code, int64_t count);  // count < 0: until cleared
    void setWireFault(uint32_t method, WireFault fault, int64_t count);  // None removes it
    void clearFaults()
    {
        m_faults.clear();
        m_wireFaults.clear();
    }
    void setDelay(uint32_t method, uint32_t ms);  // 0 removes it
    std::string json() const;

private:
    struct Fault {
        uint32_t method;
        int32_t code;
        int64_t remaining;  // -1: every call
    };
    struct Delay {
        uint32_t method;
        uint32_t ms;
    };
    struct Misbehaviour {
        uint32_t method;
        WireFault fault;
        int64_t remaining;  // -1: every call
    };
    std::vector<Fault> m_faults;
    std::vector<Misbehaviour> m_wireFaults;
    std::vector<Delay> m_delays;
};

// What the control side needs of the daemon around the card.
class DaemonHooks {
public:
    virtual bool plug(std::string *error) = 0;
    virtual void unplug() = 0;
    virtual bool plugged() const = 0;
    virtual size_t connections() const = 0;

protected:
    ~DaemonHooks() = default;
};

struct ControlReply {
    control::Status status = control::kOk;
    std::string text;
};

// Runs one control command. File arguments (scenario, raw-scan-list) arrive
// as the file's contents: the tool reads the file, the daemon never opens
// paths it is handed.
ControlReply runControl(const std::vector<std::string> &args, Card &card, CallLog &log, CallSteering &steering,
                        DaemonHooks &daemon);

// The card, link and test state as one JSON object.
std::string stateJson(const Card &card, const CallLog &log, const CallSteering &steering, const DaemonHooks &daemon);

// A decimal, negative decimal or 0x-prefixed 32-bit number.
bool parseNumber(const std::string &text, uint32_t &out);

}  // namespace velto::sim
