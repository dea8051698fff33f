/*
 * Turns a scenario JSON text into a Scenario. parseScenario walks the root object, hands "card" to
 * parseCard and each "networks" entry to parseNetwork, and these check every member with the small
 * validators (integer, word, text, parseMac, hexBytes). Any bad value throws Fail carrying a
 * dotted path such as "networks[2].rssi". parseScenario catches it once and returns it as the
 * error message. Unknown members are refused at every level, except "comment" at the root; macText
 * formats a Mac back to text.
 */
#include "scenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velto::sim {
namespace {

// Thrown by the validators and caught only in parseScenario; its message already names the member,
// so nothing is added on the way up.
struct Fail {
    std::string message;
};

// Value of one hex digit in either case, or -1 so hexBytes can refuse any other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two digits per byte, high digit first: "4e" gives 4*16+14 = 78. An empty text gives an empty
// string, not an error.
std::string hexBytes(const std::string &text, const std::string &what)
{
    std::string out;
    if (text.size() % 2)
        throw Fail{what + ": odd number of hex digits"};
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            throw Fail{what + ": not hexadecimal"};
        out += char(hi * 16 + lo);
    }
    return out;
}

// Strips ':' and '-', then requires 12 hex digits in a text of 12 characters, or 17 with five
// separators, so "000a955e7102" and "00-0a-95-5e-71-02" both parse. A non-string reads as empty
// and fails the same check.
Mac parseMac(const QJsonValue &v, const std::string &what)
{
    std::string text = v.toString().toStdString();
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != ':' && text[i] != '-')
            plain += text[i];
    if (!v.isString() || plain.size() != 12 || (text.size() != 12 && text.size() != 17))
        throw Fail{what + ": expected six bytes such as \"00:0a:95:5e:71:02\""};
    std::string bytes = hexBytes(plain, what);
    Mac mac;
    std::memcpy(mac.data(), bytes.data(), 6);
    return mac;
}

// Accepts a JSON number with no fraction, or a string read by strtoll with base 0, so "0x10" gives
// 16 and "010" gives 8 (octal). Trailing characters, an empty string or overflow reject the
// string. Both forms end in the same [min, max] check.
int64_t integer(const QJsonValue &v, const std::string &what, int64_t min, int64_t max)
{
    int64_t n;
    if (v.isDouble()) {
        double d = v.toDouble();
        // Checked while still a double, so a huge value is refused before the cast to int64_t.
        if (d != std::floor(d) || d < double(min) || d > double(max))
            throw Fail{what + ": out of range"};
        n = int64_t(d);
    } else if (v.isString()) {
        std::string text = v.toString().toStdString();
        errno = 0;
        char *end = nullptr;
        long long parsed = std::strtoll(text.c_str(), &end, 0);
        if (text.empty() || *end || errno)
            throw Fail{what + ": not a number"};
        n = parsed;
    } else {
        throw Fail{what + ": expected a number"};
    }
    if (n < min || n > max)
        throw Fail{what + ": out of range"};
    return n;
}

// Any value from 0 to 4294967295, the range of the unsigned 32-bit fields.
uint32_t word(const QJsonValue &v, const std::string &what)
{
    return uint32_t(integer(v, what, 0, 0xffff'ffffLL));
}

// The limit counts UTF-8 bytes after conversion, not characters.
std::string text(const QJsonValue &v, const std::string &what, size_t maxBytes)
{
    if (!v.isString())
        throw Fail{what + ": expected a string"};
    std::string s = v.toString().toStdString();
    if (s.size() > maxBytes)
        throw Fail{what + ": longer than " + std::to_string(maxBytes) + " bytes"};
    return s;
}

// Fills a Network from the members present; absent ones keep the Network's defaults. "channel" (1
// to 196) and "frequency" both write frequencyKHz, so when both appear the one iterated later
// wins.
Network parseNetwork(const QJsonObject &o, const std::string &what)
{
    Network n;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string key = it.key().toStdString();
        const std::string name = what + "." + key;
        const QJsonValue v = it.value();
        if (key == "ssid")
            n.ssid = text(v, name, kMaxSsid);
        else if (key == "bssid")
            n.bssid = parseMac(v, name);
        else if (key == "channel")
            n.frequencyKHz = frequencyFromChannel(uint32_t(integer(v, name, 1, 196)));
        else if (key == "frequency")
            n.frequencyKHz = word(v, name);
        else if (key == "rssi")
            n.rssi = int32_t(integer(v, name, INT32_MIN, INT32_MAX));
        else if (key == "mode") {
            std::string m = v.toString().toStdString();
            if (m == "infrastructure")
                n.mode = kModeInfrastructure;
            else if (m == "adhoc")
                n.mode = kModeAdHoc;
            else
                throw Fail{name + ": expected \"infrastructure\" or \"adhoc\""};
        } else if (key == "wepKey") {
            // At most 26 hex digits reach hexBytes; the size check then keeps only 10 or 26
            // digits, that is 5 or 13 bytes.
            n.wepKey = hexBytes(text(v, name, 26), name);
            if (n.wepKey.size() != 5 && n.wepKey.size() != 13)
                throw Fail{name + ": a WEP key has 5 or 13 bytes"};
        } else if (key == "privacy") {
            // A JSON boolean becomes 0 or 1; any other value must be a 32-bit number.
            n.privacy = v.isBool() ? uint32_t(v.toBool()) : word(v, name);
        } else if (key == "beaconPeriod")
            n.beaconPeriod = word(v, name);
        else if (key == "atimWindow")
            n.atimWindow = word(v, name);
        else if (key == "rates") {
            // Exactly 16 hex digits are needed: fewer pass the length limit but fail the 8-byte
            // check.
            std::string r = hexBytes(text(v, name, 16), name);
            if (r.size() != 8)
                throw Fail{name + ": expected 8 bytes in hex"};
            std::memcpy(n.rates.data(), r.data(), 8);
        } else
            throw Fail{name + ": unknown member"};
    }
    // Without an explicit "privacy", a network with a WEP key reports 1 and one without reports 0.
    // An explicit value wins even if it disagrees with the key.
    if (!o.contains("privacy"))
        n.privacy = n.wepKey.empty() ? 0 : 1;
    return n;
}

// Writes straight into the Scenario being built; members not named keep their earlier values.
void parseCard(const QJsonObject &o, Scenario &s)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string key = it.key().toStdString();
        const std::string name = "card." + key;
        const QJsonValue v = it.value();
        if (key == "mac")
            s.mac = parseMac(v, name);
        else if (key == "primaryFirmware")
            s.primaryFirmware = word(v, name);
        else if (key == "secondaryFirmware")
            s.secondaryFirmware = word(v, name);
        else if (key == "stationName")
            s.stationName = text(v, name, kMaxSsid);
        else if (key == "adapterState")
            s.adapterState = word(v, name);
        else if (key == "cardState")
            s.cardState = word(v, name);
        else if (key == "channel")
            s.channel = uint32_t(integer(v, name, 1, 196));
        else if (key == "allowedChannels") {
            if (!v.isArray() || v.toArray().isEmpty() || v.toArray().size() > 52)
                throw Fail{name + ": expected 1 to 52 channel numbers"};
            // Cleared so the list holds only the given channels: 1 to 52 entries, each 1 to 196.
            s.allowedChannels.clear();
            for (const QJsonValue &c : v.toArray())
                s.allowedChannels.push_back(uint32_t(integer(c, name, 1, 196)));
        } else
            throw Fail{name + ": unknown member"};
    }
}

}  // namespace

bool parseScenario(const std::string &json, Scenario &out, std::string *error)
{
    QJsonParseError parseError{};
    // fromJson returns a null document on a syntax error, and parseError.offset then gives the
    // byte position reported below.
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())), &parseError);
    if (doc.isNull()) {
        *error =
            "not JSON at offset " + std::to_string(parseError.offset) + ": " + parseError.errorString().toStdString();
        return false;
    }
    if (!doc.isObject()) {
        *error = "expected a JSON object";
        return false;
    }
    try {
        // Built in a local copy and moved into out only after every member passed, so on any
        // failure out is left as it was.
        Scenario s;
        const QJsonObject root = doc.object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            const std::string key = it.key().toStdString();
            if (key == "card") {
                if (!it.value().isObject())
                    throw Fail{"card: expected an object"};
                parseCard(it.value().toObject(), s);
            } else if (key == "networks") {
                if (!it.value().isArray())
                    throw Fail{"networks: expected an array"};
                const QJsonArray list = it.value().toArray();
                // The count is checked before any entry is parsed.
                if (size_t(list.size()) > kMaxNetworks)
                    throw Fail{"networks: more than " + std::to_string(kMaxNetworks)};
                for (qsizetype i = 0; i < list.size(); ++i) {
                    const std::string name = "networks[" + std::to_string(i) + "]";
                    if (!list[i].isObject())
                        throw Fail{name + ": expected an object"};
                    s.networks.push_back(parseNetwork(list[i].toObject(), name));
                }
            } else if (key != "comment") {
                throw Fail{key + ": unknown member"};
            }
        }
        out = std::move(s);
        return true;
    } catch (const Fail &f) {
        *error = f.message;
        return false;
    }
}

std::string macText(const Mac &mac)
{
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    // buf holds the 17 characters plus the terminator.
    return buf;
}

}  // namespace velto::sim
