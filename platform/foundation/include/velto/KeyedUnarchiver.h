#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

/// Reads a keyed archive written by KeyedArchiver or by any writer of the
/// same format, in its binary or XML property-list form (an XML UID, a
/// dictionary whose only key is "CF$UID", counts as a UID reference).
///
/// The reader is strict about kinds and lenient about presence: a missing key
/// reads as 0 or as "no object", but a value of the wrong kind, a reference
/// outside "$objects", a record of an unexpected class or a reference cycle
/// marks the reader failed(), and callers then discard what they read.
/// Nesting and work are bounded, so hostile input cannot exhaust the stack;
/// the parsed tree and what decoding produces are bounded by small multiples
/// of the archive's size, so references shared many times cannot exhaust
/// memory: beyond them the data is refused, or the reader marked failed().
///
/// A record type T is read by `std::make_shared<T>(unarchiver)`: its
/// constructor taking a KeyedUnarchiver& calls the decode operations, which
/// read from the record being decoded.
class KeyedUnarchiver {
public:
    /// Largest archive accepted, in bytes.
    static constexpr qsizetype kMaxArchiveSize = qsizetype{8} * 1024 * 1024;

    /// Null when `data` is not a property list with the keyed archive's
    /// top-level structure.
    static std::unique_ptr<KeyedUnarchiver> fromData(const QByteArray &data);

    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver &) = delete;
    KeyedUnarchiver &operator=(const KeyedUnarchiver &) = delete;

    bool failed() const;

    bool containsValueForKey(const char *key) const;
    int32_t decodeIntForKey(const char *key);
    int32_t decodeInt32ForKey(const char *key);
    /// Null QString when missing or "no object".
    QString decodeStringForKey(const char *key);
    /// No value when missing or "no object".
    std::optional<std::vector<int32_t>> decodeNumberListForKey(const char *key);

    template <class T>
    std::optional<std::vector<std::shared_ptr<T>>> decodeObjectListForKey(const char *key, const QString &className)
    {
        return cast<T>(decodeObjectListImpl(key, className, &make<T>));
    }

    /// The root, which must be an array of records of `className`.
    template <class T> std::optional<std::vector<std::shared_ptr<T>>> decodeRootObjectList(const QString &className)
    {
        return cast<T>(decodeObjectListImpl(nullptr, className, &make<T>));
    }

private:
    using Factory = std::shared_ptr<void> (*)(KeyedUnarchiver &);

    struct Impl;
    explicit KeyedUnarchiver(std::unique_ptr<Impl> impl);

    std::optional<std::vector<std::shared_ptr<void>>> decodeObjectListImpl(const char *key, const QString &className,
                                                                           Factory factory);

    template <class T> static std::shared_ptr<void> make(KeyedUnarchiver &coder) { return std::make_shared<T>(coder); }

    template <class T>
    static std::optional<std::vector<std::shared_ptr<T>>> cast(std::optional<std::vector<std::shared_ptr<void>>> in)
    {
        if (!in)
            return std::nullopt;
        std::vector<std::shared_ptr<T>> out;
        out.reserve(in->size());
        for (auto &p : *in)
            out.push_back(std::static_pointer_cast<T>(std::move(p)));
        return out;
    }

    std::unique_ptr<Impl> m_d;
};

}  // namespace velto
