#pragma once

#include "velto/KeyedArchivable.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

/// Writes a keyed archive: a property list with "$archiver", "$version",
/// "$top" (with "root") and "$objects", objects referring to one another by
/// UID and records carrying a "$class" reference to their class description.
/// Texts and numbers are stored once per distinct value; a record reached
/// twice (the same object) is stored once and referenced twice.
///
/// The encode operations are meant to be called from a record's
/// encodeWithCoder(); values go into the record being written, in call order.
class KeyedArchiver {
public:
    enum class Format { Binary, Xml };

    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver &) = delete;
    KeyedArchiver &operator=(const KeyedArchiver &) = delete;

    /// An archive whose root is an ordered mutable array of the given
    /// records (none of them null).
    static QByteArray archivedDataWithRootList(const std::vector<const KeyedArchivable *> &root,
                                               Format format = Format::Binary);

    void encodeInt(int32_t value, const char *key);
    void encodeInt32(int32_t value, const char *key);
    /// A null QString is stored as "no object".
    void encodeString(const QString &value, const char *key);
    /// A mutable array of numbers; null is stored as "no object".
    void encodeNumberList(const std::vector<int32_t> *list, const char *key);
    /// A mutable array of records (none of them null); null is "no object".
    void encodeObjectList(const std::vector<const KeyedArchivable *> *list, const char *key);

private:
    struct Impl;
    std::unique_ptr<Impl> m_d;
};

}  // namespace velto
