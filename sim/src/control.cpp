/*
 * Carries out control-side commands that arrive as argument vectors. runControl() checks the
 * command name and argument count against the command table, then steers the card, the call log,
 * the call steering or the daemon hooks, and answers with a status and text. CallSteering keeps
 * error codes, wire faults and delays, with at most one entry per method in each list. stateJson()
 * renders all of this as one JSON object and embeds the fragment from CallSteering::json(). Every
 * number goes through parseNumber(), which accepts decimal, 0x hexadecimal and negative decimal.
 */
#include "control.h"

#include "scenario.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace velto::sim {
namespace {

std::string jsonString(const std::string &bytes)
{
    // Byte strings (network names) are shown as Latin-1 text.
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Lowercase, two digits per byte; an empty key gives an empty string.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string optional(const std::optional<uint32_t> &v)
{
    // A forced value that is not set shows as JSON null.
    return v ? std::to_string(*v) : "null";
}

ControlReply ok(std::string text = {})
{
    return {control::kOk, std::move(text)};
}

ControlReply refuse(std::string text)
{
    return {control::kRefused, std::move(text)};
}

ControlReply badCommand(std::string text)
{
    return {control::kBadCommand, std::move(text)};
}

bool parseSigned(const std::string &text, int32_t &out)
{
    uint32_t v;
    if (!parseNumber(text, v))
        return false;
    // Negative text comes back from parseNumber() as its two's-complement word, so "-60" yields
    // -60 here, and so does "0xffffffc4".
    out = int32_t(v);
    return true;
}

// "N" or "auto" (back to the card's own value).
bool parseForced(const std::string &text, std::optional<uint32_t> &out)
{
    if (text == "auto") {
        out.reset();
        return true;
    }
    uint32_t v;
    if (!parseNumber(text, v))
        return false;
    out = v;
    return true;
}

ControlReply runSet(const std::vector<std::string> &args, Card &card, CallSteering &steering)
{
    const std::string &key = args[1];
    const std::string &value = args[2];
    if (key == "delay") {
        uint32_t method, ms;
        // delay takes one more argument than the other keys, so it is handled before the
        // three-argument check. A delay of 0 ms removes the method's delay.
        if (args.size() != 4 || !parseNumber(args[2], method) || !parseNumber(args[3], ms) || ms > 60'000)
            return refuse("usage: set delay METHOD MS (MS at most 60000, 0 removes the delay)");
        steering.setDelay(method, ms);
        return ok();
    }
    if (args.size() != 3)
        return refuse("usage: set " + key + " VALUE");
    uint32_t n = 0;
    std::optional<uint32_t> forced;
    // adapter-state and card-state take any word. tx-rate and radio go through the card's range
    // checks, which change nothing when they fail.
    if (key == "adapter-state" || key == "card-state" || key == "tx-rate" || key == "radio") {
        if (!parseNumber(value, n))
            return refuse(key + ": not a number: " + value);
        if (key == "adapter-state")
            card.setAdapterState(n);
        else if (key == "card-state")
            card.setCardState(n);
        else if (key == "tx-rate" && !card.setTxRate(n))
            return refuse("tx-rate: one of 1, 2, 5, 11");
        else if (key == "radio" && !card.setRadio(n))
            return refuse("radio: 0 or 1");
        return ok();
    }
    if (key == "rssi") {
        int32_t db;
        if (!parseSigned(value, db))
            return refuse("rssi: not a number: " + value);
        // Only an associated card has a signal level to change.
        if (!card.setCurrentRssi(db))
            return refuse("rssi: the card is not associated");
        return ok();
    }
    if (key == "link-quality" || key == "link-state" || key == "decryption") {
        if (!parseForced(value, forced))
            return refuse(key + ": a number or auto");
        if (key == "link-quality")
            card.forceLinkQuality(forced);
        else if (key == "link-state")
            card.forceLinkState(forced);
        else
            card.forceDecryption(forced);
        return ok();
    }
    return badCommand("set: unknown key " + key +
                      " (adapter-state, card-state, rssi, link-quality, link-state, decryption, tx-rate, radio, "
                      "delay)");
}

}  // namespace

bool parseNumber(const std::string &text, uint32_t &out)
{
    // Twelve characters cover the longest accepted forms, "0xffffffff" and "-2147483648", with
    // room for leading zeros, and keep strtoull far from overflow.
    if (text.empty() || text.size() > 12)
        return false;
    const char *s = text.c_str();
    bool negative = *s == '-';
    if (negative)
        ++s;
    int base = 10;
    // Hexadecimal needs the 0x prefix and cannot be negative: "-0x5" is refused, and "0x1F" gives
    // 31.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (negative)
            return false;
        base = 16;
        s += 2;
    }
    // A bare "-" or "0x" has no digits and is refused.
    if (!*s)
        return false;
    // Every remaining character must be a digit of the base, so spaces, '+' and trailing text are
    // refused before strtoull sees them.
    for (const char *p = s; *p; ++p)
        if (base == 10 ? (*p < '0' || *p > '9') : !std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    errno = 0;
    unsigned long long v = std::strtoull(s, nullptr, base);
    // A negative may reach 2^31 in magnitude: "-1" is stored as 0xffffffff, and "-2147483648" as
    // 0x80000000.
    if (errno || (negative ? v > 0x8000'0000ULL : v > 0xffff'ffffULL))
        return false;
    out = negative ? uint32_t(-int64_t(v)) : uint32_t(v);
    return true;
}

void CallSteering::setFault(uint32_t method, int32_t code, int64_t count)
{
    // An existing entry for the method is overwritten, count included. json() shows a negative
    // count as null, and runControl() passes -1 when no COUNT is given.
    for (auto &f : m_faults)
        if (f.method == method) {
            f.code = code;
            f.remaining = count;
            return;
        }
    m_faults.push_back({method, code, count});
}

namespace {

// One table serves both parseWireFault() and wireFaultName(), so command names and the names in
// state replies match.
const std::pair<WireFault, const char *> kWireFaultNames[] = {
    {WireFault::Close, "close"},         {WireFault::Short, "short"},          {WireFault::Small, "small"},
    {WireFault::Oversized, "oversized"}, {WireFault::BadHeader, "bad-header"}, {WireFault::Twice, "twice"},
    {WireFault::Late, "late"},           {WireFault::WrongId, "wrong-id"},
};

}  // namespace

bool parseWireFault(const std::string &name, WireFault &out)
{
    for (const auto &[fault, text] : kWireFaultNames)
        if (name == text) {
            out = fault;
            return true;
        }
    return false;
}

const char *wireFaultName(WireFault fault)
{
    for (const auto &[f, text] : kWireFaultNames)
        if (f == fault)
            return text;
    // WireFault::None, and any value missing from the table, reads as "none".
    return "none";
}

void CallSteering::setWireFault(uint32_t method, WireFault fault, int64_t count)
{
    for (auto it = m_wireFaults.begin(); it != m_wireFaults.end(); ++it)
        if (it->method == method) {
            // Setting None removes the method's entry. None for a method without an entry adds
            // nothing.
            if (fault == WireFault::None) {
                m_wireFaults.erase(it);
            } else {
                it->fault = fault;
                it->remaining = count;
            }
            return;
        }
    if (fault != WireFault::None)
        m_wireFaults.push_back({method, fault, count});
}

void CallSteering::setDelay(uint32_t method, uint32_t ms)
{
    for (auto it = m_delays.begin(); it != m_delays.end(); ++it)
        if (it->method == method) {
            // A zero delay removes the entry and is never stored, so every stored delay is
            // non-zero.
            if (ms)
                it->ms = ms;
            else
                m_delays.erase(it);
            return;
        }
    if (ms)
        m_delays.push_back({method, ms});
}

std::string CallSteering::json() const
{
    // A fragment of three keys without enclosing braces, which stateJson() places inside its
    // object.
    std::string out = "\"faults\": [";
    for (size_t i = 0; i < m_faults.size(); ++i) {
        const auto &f = m_faults[i];
        // Codes print as unsigned words, so -1 shows as 4294967295.
        out += (i ? ", " : "") + std::string("{\"method\": ") + std::to_string(f.method) +
            ", \"code\": " + std::to_string(uint32_t(f.code)) +
            ", \"remaining\": " + (f.remaining < 0 ? std::string("null") : std::to_string(f.remaining)) + "}";
    }
    out += "], \"wireFaults\": [";
    for (size_t i = 0; i < m_wireFaults.size(); ++i) {
        const auto &w = m_wireFaults[i];
        out += (i ? ", " : "") + std::string("{\"method\": ") + std::to_string(w.method) + ", \"fault\": \"" +
            wireFaultName(w.fault) +
            "\", \"remaining\": " + (w.remaining < 0 ? std::string("null") : std::to_string(w.remaining)) + "}";
    }
    out += "], \"delays\": [";
    for (size_t i = 0; i < m_delays.size(); ++i)
        out += (i ? ", " : "") + std::string("{\"method\": ") + std::to_string(m_delays[i].method) +
            ", \"ms\": " + std::to_string(m_delays[i].ms) + "}";
    return out + "]";
}

std::string stateJson(const Card &card, const CallLog &log, const CallSteering &steering, const DaemonHooks &daemon)
{
    std::string o = "{\n";
    // Each field ends with a comma except the one marked last, which must be the final field
    // written.
    auto field = [&o](const char *name, const std::string &value, bool last = false) {
        o += "  \"";
        o += name;
        o += "\": ";
        o += value;
        o += last ? "\n" : ",\n";
    };
    auto num = [](auto v) { return std::to_string(v); };
    field("plugged", daemon.plugged() ? "true" : "false");
    field("connections", num(daemon.connections()));
    field("open", card.isOpen() ? "true" : "false");
    field("radio", num(card.radio()));
    field("networkType", num(card.networkType()));
    field("ssid", jsonString(card.ssid()));
    field("channel", num(card.channel()));
    field("wepStatus", num(card.wepStatus()));
    std::string keys = "[";
    for (uint32_t i = 0; i < 4; ++i)
        keys += (i ? ", \"" : "\"") + hex(card.wepKey(i)) + "\"";
    field("wepKeys", keys + "]");
    field("defaultKey", num(card.defaultKey()));
    field("powerMode", num(card.powerMode()));
    field("authMode", num(card.authMode()));
    // Shown as signed, so a stored word with the top bit set prints as a negative number; the same
    // holds for fragThreshold.
    field("mdcMode", num(int32_t(card.mdcMode())));
    field("txRate", num(card.txRate()));
    field("fragThreshold", num(int32_t(card.fragThreshold())));
    field("stationName", jsonString(card.stationName()));
    field("mac", "\"" + macText(card.mac()) + "\"");
    field("primaryFirmware", num(card.primaryFirmware()));
    field("secondaryFirmware", num(card.secondaryFirmware()));
    field("adapterState", num(card.adapterState()));
    field("cardState", num(card.cardState()));
    std::string channels = "[";
    for (size_t i = 0; i < card.allowedChannels().size(); ++i)
        channels += (i ? ", " : "") + num(card.allowedChannels()[i]);
    field("allowedChannels", channels + "]");
    field("associated", card.associated() ? "true" : "false");
    field("ownCell", card.ownCell() ? "true" : "false");
    // The BSSID is null unless the card is associated; an own cell shows its derived identifier.
    field("bssid", card.associated() ? "\"" + macText(card.currentBssid()) + "\"" : "null");
    field("linkState", num(card.linkState()));
    field("rssi", num(card.rssi()));
    field("linkQuality", num(card.linkQuality()));
    field("decryptionGood", card.decryptionGood() ? "true" : "false");
    field("decryptionStatus", num(card.decryptionStatus()));
    field("forced",
          "{\"linkQuality\": " + optional(card.forcedLinkQuality()) + ", \"linkState\": " +
              optional(card.forcedLinkState()) + ", \"decryption\": " + optional(card.forcedDecryption()) + "}");
    field("networksInRange", num(card.networks().size()));
    field("scanListBytes", num(card.scanList().size()));
    field("rawScanList", card.rawScanList() ? "true" : "false");
    // The steering fragment supplies its own keys, so it is added as it is, with a trailing comma,
    // which keeps calls as the last field.
    o += "  " + steering.json() + ",\n";
    field("calls", num(log.size()), true);
    return o + "}\n";
}

ControlReply runControl(const std::vector<std::string> &args, Card &card, CallLog &log, CallSteering &steering,
                        DaemonHooks &daemon)
{
    if (args.empty())
        return badCommand("no command");
    const control::CommandInfo *info = control::findCommand(args[0]);
    if (!info)
        return badCommand("unknown command: " + args[0]);
    // argc excludes the command name. The table's bounds decide the usage reply before any command
    // runs.
    const int argc = int(args.size()) - 1;
    if (argc < info->minArgs || argc > info->maxArgs)
        return badCommand(std::string("usage: ") + info->usage);

    const std::string &cmd = args[0];
    if (cmd == "ping")
        return ok();
    if (cmd == "plug") {
        std::string error;
        // Plugging while already plugged succeeds without calling plug() again. A failed plug
        // returns its error text as the refusal.
        if (!daemon.plugged() && !daemon.plug(&error))
            return refuse(error);
        return ok();
    }
    if (cmd == "unplug") {
        daemon.unplug();
        return ok();
    }
    if (cmd == "state")
        return ok(stateJson(card, log, steering, daemon));
    if (cmd == "scenario") {
        Scenario s;
        std::string error;
        // A scenario that fails to parse leaves the card untouched.
        if (!parseScenario(args[1], s, &error))
            return refuse("scenario: " + error);
        card.loadScenario(s);
        return ok();
    }
    if (cmd == "raw-scan-list") {
        // The argument's bytes are taken as they are, and they replace the scan list at the next
        // scan.
        card.setRawScanList(std::vector<uint8_t>(args[1].begin(), args[1].end()));
        return ok();
    }
    if (cmd == "set")
        return runSet(args, card, steering);
    if (cmd == "fail") {
        uint32_t method, code, count = 0;
        if (!parseNumber(args[1], method))
            return refuse("fail: METHOD is not a number: " + args[1]);
        // Code 0 is refused. A negative code given as "-N" is kept as its int32 value.
        if (!parseNumber(args[2], code) || code == 0)
            return refuse("fail: CODE must be a non-zero number: " + args[2]);
        // COUNT must be from 1 to 2147483647: the int32 test rejects larger words, including
        // negative text parsed into wrapped values. Without a COUNT, the fault is stored with -1.
        if (args.size() == 4 && (!parseNumber(args[3], count) || count == 0 || int32_t(count) < 0))
            return refuse("fail: COUNT must be a positive number: " + args[3]);
        steering.setFault(method, int32_t(code), args.size() == 4 ? int64_t(count) : -1);
        return ok();
    }
    if (cmd == "wire") {
        uint32_t method, count = 0;
        WireFault fault;
        if (!parseNumber(args[1], method))
            return refuse("wire: METHOD is not a number: " + args[1]);
        if (!parseWireFault(args[2], fault))
            return refuse("wire: FAULT must be one of close, short, small, oversized, bad-header, twice, late, "
                          "wrong-id: " +
                          args[2]);
        if (args.size() == 4 && (!parseNumber(args[3], count) || count == 0 || int32_t(count) < 0))
            return refuse("wire: COUNT must be a positive number: " + args[3]);
        steering.setWireFault(method, fault, args.size() == 4 ? int64_t(count) : -1);
        return ok();
    }
    if (cmd == "clear-faults") {
        steering.clearFaults();
        return ok();
    }
    if (cmd == "calls") {
        std::string out;
        log.appendJsonLines(out);
        return ok(std::move(out));
    }
    if (cmd == "reset-calls") {
        log.clear();
        return ok();
    }
    // Reached only by a command the table knows but this chain does not handle.
    return badCommand("unknown command: " + cmd);
}

}  // namespace velto::sim
