#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace velto {

/// Reads property lists (XML or binary) into Qt values: dictionaries as
/// QVariantMap, arrays as QVariantList, texts as QString, integers as
/// qlonglong, reals as double, booleans as bool, data as QByteArray, dates as
/// QDateTime (UTC) and UIDs as qlonglong.
class PropertyList {
public:
    PropertyList() = delete;

    enum class Formats {
        XmlOrBinary,
        /// Refuses the binary form (files that are XML by convention).
        XmlOnly,
    };

    /// Information files and strings tables are small; a larger file is a fault.
    static constexpr qint64 kDefaultMaxFileSize = qint64{16} * 1024 * 1024;

    /// The root value of the property list in the file, or nothing with a
    /// message in *error (unreadable file, larger than `maxBytes`, or not a
    /// property list in one of `formats`).
    static std::optional<QVariant> readFile(const QString &path, QString *error, qint64 maxBytes = kDefaultMaxFileSize,
                                            Formats formats = Formats::XmlOrBinary);

    /// The same for property list bytes.
    static std::optional<QVariant> fromBytes(const QByteArray &bytes, Formats formats = Formats::XmlOrBinary);
};

}  // namespace velto
