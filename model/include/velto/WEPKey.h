#pragma once

#include "velto/KeyedArchivable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace velto

/// How a WEP key was entered and is shown. Any 32-bit value may be stored;
/// values outside the list count as "other" (10 display characters, 5 bytes,
/// no key bytes).
enum WepKeyDisplayType : int32_t {
    WepKeyLenHex40 = 0,
    WepKeyLenAscii40 = 1,
    WepKeyLenHex104 = 2,
    WepKeyLenAscii104 = 3,
    WepKeyLenApplePassword = 4,
};

/// One WEP key: its bytes, its display type and, for keys made from a
/// network password, that password (kept when the key is later set in
/// another form). Shared by reference (std::shared_ptr); not copyable.
class WEPKey final : public velto::KeyedArchivable {
public:
    static constexpr const char *kArchiveClassName = "WEPKey";

    /// Type WepKeyLenHex40, bytes 83 16 40 29 75, password "ourHouseRadio1".
    WEPKey();
    /// Reads the record's keys from an archive; missing keys give type 0,
    /// no bytes, no password.
    explicit WEPKey(velto::KeyedUnarchiver &coder);
    ~WEPKey() override;
    WEPKey(const WEPKey &) = delete;
    WEPKey &operator=(const WEPKey &) = delete;

    /// A key of its own with the same display type, bytes and password.
    std::shared_ptr<WEPKey> copy() const;

    static int32_t numDisplayCharsForType(WepKeyDisplayType type);
    static int32_t numKeyCharsForType(WepKeyDisplayType type);

    /// Sets the key from an entry. Returns false and changes nothing when the
    /// entry of a hexadecimal or text type does not have exactly
    /// numDisplayCharsForType() characters, when a hexadecimal entry holds a
    /// non-hexadecimal digit, or when a text entry holds a character with no
    /// 8-bit (Latin-1) code. A password entry of any length is accepted.
    bool setKeyWithString(const QString &text, WepKeyDisplayType displayType);

    /// Why setKeyWithString() would refuse an entry, in the order a form
    /// tells the user: first the length, then the characters.
    enum class EntryFault { None, WrongLength, NotHexadecimal, NotLatin1 };
    static EntryFault entryFault(const QString &text, WepKeyDisplayType displayType);

    /// The key bytes, first byte first. Hexadecimal keys hold 0..255, text
    /// keys signed 8-bit values, password keys unsigned 8-bit values; readers
    /// use the low 8 bits.
    const std::vector<int32_t> &key() const { return m_wepKeyChars; }
    /// The key in its display type: upper-case hexadecimal pairs, the text
    /// characters, or the password.
    QString keyAsString() const;
    QString description() const { return keyAsString(); }
    WepKeyDisplayType displayType() const { return m_eDisplayType; }
    /// The network password; null when none was ever set (archive without one).
    QString applePassword() const { return m_applePassword; }

    QString archiveClassName() const override;
    void encodeWithCoder(velto::KeyedArchiver &coder) const override;

private:
    void wipeKey();

    WepKeyDisplayType m_eDisplayType = WepKeyLenHex40;
    std::vector<int32_t> m_wepKeyChars;
    QString m_applePassword;
};
