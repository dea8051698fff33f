#pragma once

#include "velto/NetProperties.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

/// The user's ordered list of preferred networks (index 0 most preferred)
/// and its file "~/.veltoPrefs": a keyed archive whose root is a mutable
/// array of NetProperties records, each with its four WEPKey records.
///
/// Loading never fails nor blocks: a missing file, one that is not such an
/// archive (or is larger than KeyedUnarchiver::kMaxArchiveSize), or anything
/// but a regular file (a FIFO, a device, a folder) yields an empty list and
/// is left untouched. Saving writes a new file beside the old one (mode 0600:
/// it holds WEP keys), flushes it and renames it into place, so the file is
/// either the old or the new list, never a truncated one. When the path is a
/// symbolic link (or a chain of them), the file at its end is replaced, or
/// created if missing, and the links are kept.
class PreferredNetworks {
public:
    using List = std::vector<std::shared_ptr<NetProperties>>;

    PreferredNetworks() = delete;

    /// "$HOME/.veltoPrefs" (the password database's home folder when HOME
    /// is not set).
    static QString defaultPath();

    static List load();
    static List load(const QString &path);

    /// False when the file could not be written; the old file is then kept.
    static bool save(const List &list);
    static bool save(const List &list, const QString &path);

    /// The list as a binary (or XML) keyed archive. Null entries are skipped.
    static QByteArray archivedData(const List &list, bool xml = false);
    /// The list an archive holds, or none when the data is not a keyed
    /// archive whose root is a list of network records.
    static std::optional<List> listFromArchivedData(const QByteArray &data);
};
