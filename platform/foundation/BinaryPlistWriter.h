#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velto {

/// Builds a binary property list ("bplist00") object by object and writes
/// it in one pass. Only the kinds a keyed archive uses are offered:
/// integers, UIDs, texts, arrays and dictionaries.
///
/// Objects are referred to by the Ref their constructor returns; containers
/// take Refs of objects made before them. Integers, UIDs and keys are made
/// once per distinct value and shared, as libplist's writer shares equal
/// values; texts are made on every call (the caller shares them).
class BinaryPlistWriter {
public:
    using Ref = uint32_t;

    BinaryPlistWriter();
    ~BinaryPlistWriter();
    BinaryPlistWriter(const BinaryPlistWriter&) = delete;
    BinaryPlistWriter& operator=(const BinaryPlistWriter&) = delete;

    /// A signed integer (1, 2 or 4 bytes when it fits unsigned, else 8).
    Ref integer(int64_t value);
    Ref uid(uint64_t value);
    /// A dictionary key or other fixed text, given as UTF-8 and shared by
    /// its contents.
    Ref key(const char* utf8);
    /// A text as its UTF-8 form reads back: up to the first NUL, and with an
    /// unpaired surrogate replaced (the earlier writer handed libplist the
    /// UTF-8 C string, and files must not change).
    Ref text(const QString& value);
    Ref array(const Ref* items, size_t count);
    /// Keys and values alternate in `pairs`.
    Ref dict(const std::pair<Ref, Ref>* pairs, size_t count);

    /// The property list whose top object is `top`.
    QByteArray serialize(Ref top) const;

private:
    enum class Kind : uint8_t { Integer, Uid, Ascii, Utf16, Array, Dict };
    struct Object {
        Kind kind;
        uint32_t count; // items of a container, characters of a text
        uint64_t value; // integer or UID value, text index, first reference
    };

    Ref add(Kind kind, uint32_t count, uint64_t value);
    Ref textObject(QString value);
    size_t objectSize(const Object& o, unsigned refSize) const;

    std::vector<Object> m_objects;
    std::vector<QString> m_texts;
    std::vector<Ref> m_refs;
    std::array<Ref, 256> m_smallIntegers;
    std::unordered_map<int64_t, Ref> m_integers;
    std::vector<Ref> m_uids;
    // Keys are nearly always the same few literals: look them up by address
    // first, confirming the text in case a caller reuses a buffer.
    struct KeyEntry {
        std::string text;
        Ref ref;
    };
    std::unordered_map<const char*, KeyEntry> m_keysByAddress;
    std::unordered_map<std::string, Ref> m_keys;
};

} // namespace velto
