// Reading property lists (XML or binary) into Qt values, over libplist.
#ifndef VELTO_PROPERTYLIST_H
#define VELTO_PROPERTYLIST_H

#include <QString>
#include <QVariant>

#include <optional>

namespace velto {

class PropertyList
{
public:
    // The root value of the property list in the file, or nothing with a
    // message in *error (unreadable file, or not a property list).
    static std::optional<QVariant> readFile(const QString &path, QString *error);

    // The same for property list bytes.
    static std::optional<QVariant> fromBytes(const QByteArray &bytes);
};

} // namespace velto

#endif
