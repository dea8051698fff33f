#pragma once

#include "velto/NetProperties.h"

#include <QByteArray>
#include <QString>

#include <functional>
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

    /// Outcome of edit().
    enum class EditResult {
        Saved,  ///< the change was written
        Unchanged,  ///< the change declined (returned false); nothing written
        Busy,  ///< another program held the lock past the timeout
        LockFailed,  ///< the lock file could not be opened (not ours, not a regular file)
        WriteFailed,  ///< the file could not be written; the old one is kept
    };

    /// Read-modify-write under an advisory lock, so that two programs editing
    /// the list at once (the pane and the command-line tool) never lose each
    /// other's change: takes an exclusive lock on "<file>.lock" beside the
    /// file (the file itself is replaced on save, so it cannot carry the lock),
    /// loads the list, calls `change` on it and, when that returns true, saves
    /// it before the lock is released. Waits at most `timeoutMs` for the lock.
    static EditResult edit(const std::function<bool(List &)> &change, const QString &path, int timeoutMs = 1000);
    static EditResult edit(const std::function<bool(List &)> &change);

    /// The lock file edit() uses for `path`.
    static QString lockPath(const QString &path);

    /// The list as a binary (or XML) keyed archive. Null entries are skipped.
    static QByteArray archivedData(const List &list, bool xml = false);
    /// The list an archive holds, or none when the data is not a keyed
    /// archive whose root is a list of network records.
    static std::optional<List> listFromArchivedData(const QByteArray &data);
};
