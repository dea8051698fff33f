/*
 * Holds one WEP key as a list of byte values, plus how it is entered and shown: as hex digits, as
 * Latin-1 text, or as a passphrase turned into bytes by WepPassphrase::derive40. setKeyWithString
 * parses entered text into bytes, and keyAsString turns them back into text. entryFault runs the
 * same parser on a scratch key to classify bad input. Bytes, display type and passphrase are
 * archived under three fixed keys, and the bytes are zeroed whenever they are replaced or the key
 * is destroyed.
 */
#include "velto/WEPKey.h"

#include "velto/KeyedArchiver.h"
#include "velto/KeyedUnarchiver.h"
#include "velto/WepPassphrase.h"

#include <cstring>

namespace {

constexpr const char *kKeyDisplayType = "VeltoDisplayType";
constexpr const char *kKeyChars = "VeltoKeyChars";
constexpr const char *kKeyPassword = "VeltoApple";

// Returns 0 to 15 for a hex digit in either case, or -1 for any other character, which makes the
// hex parse reject the text.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool isHexType(WepKeyDisplayType t)
{
    return t == WepKeyLenHex40 || t == WepKeyLenHex104;
}
bool isTextType(WepKeyDisplayType t)
{
    return t == WepKeyLenAscii40 || t == WepKeyLenAscii104;
}

// explicit_bzero zeroes the memory before it is released; a plain memset on memory about to be
// dropped may be optimized away.
void wipe(std::vector<int32_t> &v)
{
    if (!v.empty())
        explicit_bzero(v.data(), v.size() * sizeof(int32_t));
    v.clear();
}

}  // namespace

WEPKey::WEPKey() : m_applePassword(QStringLiteral("ourHouseRadio1"))
{
    setKeyWithString(QStringLiteral("8316402975"), WepKeyLenHex40);
}

WEPKey::WEPKey(velto::KeyedUnarchiver &coder)
{
    // Values are taken as stored; when the list key is missing, m_wepKeyChars is left unchanged.
    m_eDisplayType = static_cast<WepKeyDisplayType>(coder.decodeIntForKey(kKeyDisplayType));
    if (auto chars = coder.decodeNumberListForKey(kKeyChars)) {
        m_wepKeyChars = std::move(*chars);
    }
    m_applePassword = coder.decodeStringForKey(kKeyPassword);
}

WEPKey::~WEPKey()
{
    wipeKey();
}

void WEPKey::wipeKey()
{
    wipe(m_wepKeyChars);
}

// Two hex digits per key byte (10 or 26), and one character per byte for text. The 30 for the
// passphrase only sizes keyAsString's buffer, since its length is never checked.
int32_t WEPKey::numDisplayCharsForType(WepKeyDisplayType type)
{
    switch (type) {
    case WepKeyLenHex40:
        return 10;
    case WepKeyLenAscii40:
        return 5;
    case WepKeyLenHex104:
        return 26;
    case WepKeyLenAscii104:
        return 13;
    case WepKeyLenApplePassword:
        return 30;
    }
    return 10;
}

int32_t WEPKey::numKeyCharsForType(WepKeyDisplayType type)
{
    switch (type) {
    case WepKeyLenHex40:
    case WepKeyLenAscii40:
    case WepKeyLenApplePassword:
        return 5;
    case WepKeyLenHex104:
    case WepKeyLenAscii104:
        return 13;
    }
    return 5;
}

// A wrong length is reported before parsing. After that, a failed parse is blamed on a non-hex
// digit or a character above U+00FF, depending on the type. The passphrase type always yields
// None.
WEPKey::EntryFault WEPKey::entryFault(const QString &text, WepKeyDisplayType displayType)
{
    if (displayType != WepKeyLenApplePassword && text.size() != numDisplayCharsForType(displayType))
        return EntryFault::WrongLength;
    WEPKey trial;
    if (trial.setKeyWithString(text, displayType))
        return EntryFault::None;
    return isHexType(displayType) ? EntryFault::NotHexadecimal : EntryFault::NotLatin1;
}

bool WEPKey::setKeyWithString(const QString &text, WepKeyDisplayType displayType)
{
    const int32_t k = numKeyCharsForType(displayType);
    const int32_t d = numDisplayCharsForType(displayType);
    if (displayType != WepKeyLenApplePassword && text.size() != d)
        return false;

    // Build the new bytes completely before touching the record, so that a
    // rejected entry leaves it as it was.
    std::vector<int32_t> bytes;
    bytes.reserve(static_cast<size_t>(k));
    if (isHexType(displayType)) {
        for (int32_t i = 0; i < k; ++i) {
            // The first digit of each pair is the high nibble: "0A" at i=0 gives 0*16+10 = 10.
            const int hi = hexValue(text[2 * qsizetype(i)]);
            const int lo = hexValue(text[2 * qsizetype(i) + 1]);
            if (hi < 0 || lo < 0) {
                wipe(bytes);
                return false;
            }
            bytes.push_back(hi * 16 + lo);
        }
    } else if (isTextType(displayType)) {
        for (int32_t i = 0; i < k; ++i) {
            const char16_t u = text[i].unicode();
            if (u > 0xFF) {
                wipe(bytes);
                return false;
            }
            // The byte is stored as a signed value, so character 0xE9 becomes -23.
            bytes.push_back(static_cast<int8_t>(static_cast<uint8_t>(u)));
        }
    } else if (displayType == WepKeyLenApplePassword) {
        QByteArray utf8 = text.toUtf8();
        const auto derived = WepPassphrase::derive40(utf8);
        // Only the UTF-8 copy is zeroed; the passphrase text itself is kept for display.
        explicit_bzero(utf8.data(), static_cast<size_t>(utf8.size()));
        for (uint8_t b : derived)
            bytes.push_back(b);
        m_applePassword = text;
    }

    // The old bytes are zeroed only now, so a rejected entry above leaves the key untouched.
    wipeKey();
    m_wepKeyChars = std::move(bytes);
    m_eDisplayType = displayType;
    return true;
}

QString WEPKey::keyAsString() const
{
    QString s;
    s.reserve(numDisplayCharsForType(m_eDisplayType));
    if (isHexType(m_eDisplayType)) {
        static const char digits[] = "0123456789ABCDEF";
        for (int32_t v : m_wepKeyChars) {
            // The cast maps signed values back to 0 to 255, so -23 shows as "E9"; the digits are
            // always uppercase.
            const auto b = static_cast<uint8_t>(v);
            s.append(QLatin1Char(digits[b >> 4]));
            s.append(QLatin1Char(digits[b & 0x0F]));
        }
    } else if (isTextType(m_eDisplayType)) {
        for (int32_t v : m_wepKeyChars)
            s.append(QChar(char16_t(static_cast<uint8_t>(v))));
    } else if (m_eDisplayType == WepKeyLenApplePassword) {
        // Shows the stored passphrase, not the derived bytes.
        s.append(m_applePassword);
    }
    return s;
}

QString WEPKey::archiveClassName() const
{
    return QString::fromLatin1(kArchiveClassName);
}

void WEPKey::encodeWithCoder(velto::KeyedArchiver &coder) const
{
    coder.encodeInt(m_eDisplayType, kKeyDisplayType);
    coder.encodeNumberList(&m_wepKeyChars, kKeyChars);
    coder.encodeString(m_applePassword, kKeyPassword);
}

std::shared_ptr<WEPKey> WEPKey::copy() const
{
    auto other = std::make_shared<WEPKey>();
    other->m_eDisplayType = m_eDisplayType;
    // The copy gets its own vector, so wiping one key leaves the other intact.
    other->m_wepKeyChars = m_wepKeyChars;
    other->m_applePassword = m_applePassword;
    return other;
}
