#pragma once

#include <QString>

namespace velto {

class KeyedArchiver;

/// A record that can be written into a keyed archive. Reading back is a
/// constructor of the record taking a KeyedUnarchiver (see KeyedUnarchiver).
class KeyedArchivable {
public:
    virtual ~KeyedArchivable() = default;

    /// The class name stored in the archive's class description.
    virtual QString archiveClassName() const = 0;

    /// Writes the record's values with the coder's encode operations.
    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;

protected:
    KeyedArchivable() = default;
    KeyedArchivable(const KeyedArchivable &) = default;
    KeyedArchivable &operator=(const KeyedArchivable &) = default;
};

}  // namespace velto
