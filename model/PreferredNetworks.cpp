#include "velto/PreferredNetworks.h"

#include "velto/KeyedArchiver.h"
#include "velto/KeyedUnarchiver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links followed when saving; a longer chain is taken for a loop.
constexpr int kMaxLinkHops = 40;

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Up to `size` bytes (fewer when the file shrank meanwhile); false on error.
bool readAll(int fd, QByteArray &data, qsizetype size)
{
    data.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data.data() + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            explicit_bzero(data.data(), static_cast<size_t>(done));
            data.clear();
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(done);
    return true;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// The file a save at `path` must replace: `path` itself, or the end of the
// chain of symbolic links starting there (which need not exist yet), so that
// the links stay in place. Empty when the chain is too long or unreadable.
QByteArray saveTarget(const QByteArray &path)
{
    QByteArray current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st { };
        if (::lstat(current.constData(), &st) != 0)
            return errno == ENOENT ? current : QByteArray();
        if (!S_ISLNK(st.st_mode))
            return current;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n <= 0 || n >= target.size())
            return {};
        target.truncate(n);
        current = target.startsWith('/') ? target : folderOf(current) + '/' + target;
    }
    return {};
}

// An exclusive flock on the lock file, released when the object goes.
class EditLock {
public:
    explicit EditLock(const QByteArray &lockFile) : m_path(lockFile) { }
    ~EditLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    EditLock(const EditLock &) = delete;
    EditLock &operator=(const EditLock &) = delete;

    // False when the file is unusable: a link, not a regular file, or owned
    // by another user (who could then hold it forever).
    bool open()
    {
        m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                      S_IRUSR | S_IWUSR);
        if (m_fd < 0)
            return false;
        struct stat st { };
        return ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    }

    bool acquire(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

}  // namespace

QString PreferredNetworks::defaultPath()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd *pw = ::getpwuid(::getuid()))
            home = QFile::decodeName(pw->pw_dir);
    }
    return home + QStringLiteral("/.veltoPrefs");
}

PreferredNetworks::List PreferredNetworks::load()
{
    return load(defaultPath());
}

PreferredNetworks::List PreferredNetworks::load(const QString &path)
{
    // Opening never blocks (a FIFO with no writer would block forever), and
    // only what the opened descriptor turns out to be is trusted: a regular
    // file, reached through links or not, and no larger than an archive.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat st { };
    QByteArray data;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size <= velto::KeyedUnarchiver::kMaxArchiveSize && readAll(fd, data, static_cast<qsizetype>(st.st_size));
    ::close(fd);
    if (!ok)
        return {};
    List list = listFromArchivedData(data).value_or(List{});
    explicit_bzero(data.data(), static_cast<size_t>(data.size()));
#ifdef __GLIBC__
    // The parsed tree (about 20 times the file's size) was freed in small
    // blocks that glibc keeps for reuse; the programs loading this file run
    // for long, so hand them back.
    ::malloc_trim(0);
#endif
    return list;
}

bool PreferredNetworks::save(const List &list)
{
    return save(list, defaultPath());
}

bool PreferredNetworks::save(const List &list, const QString &path)
{
    // Through a link (say into a dotfiles folder) the file it leads to is
    // replaced, beside it, and the link kept.
    const QByteArray target = saveTarget(QFile::encodeName(path));
    if (target.isEmpty())
        return false;
    QByteArray data = archivedData(list);
    if (data.isEmpty())
        return false;

    const QByteArray dir = folderOf(target);
    QByteArray tmpl = dir + "/.veltoPrefs.XXXXXX";
    // mkstemp creates the file with mode 0600, before any key byte is written.
    const int fd = ::mkstemp(tmpl.data());
    bool ok = fd >= 0;
    if (ok) {
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, data.constData(), static_cast<size_t>(data.size())) &&
            ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(tmpl.constData(), target.constData()) == 0;
        if (!ok) {
            ::unlink(tmpl.constData());
        } else {
            // Make the rename itself durable; the data already is.
            const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd >= 0) {
                ::fsync(dirFd);
                ::close(dirFd);
            }
        }
    }
    explicit_bzero(data.data(), static_cast<size_t>(data.size()));
    return ok;
}

QString PreferredNetworks::lockPath(const QString &path)
{
    // Beside the file the links lead to, so that every path to one list
    // shares one lock.
    const QByteArray target = saveTarget(QFile::encodeName(path));
    return QFile::decodeName(target.isEmpty() ? QFile::encodeName(path) : target) + QStringLiteral(".lock");
}

PreferredNetworks::EditResult PreferredNetworks::edit(const std::function<bool(List &)> &change)
{
    return edit(change, defaultPath());
}

PreferredNetworks::EditResult PreferredNetworks::edit(const std::function<bool(List &)> &change, const QString &path,
                                                      int timeoutMs)
{
    EditLock lock(QFile::encodeName(lockPath(path)));
    if (!lock.open())
        return EditResult::LockFailed;
    if (!lock.acquire(timeoutMs))
        return EditResult::Busy;
    List list = load(path);
    if (!change(list))
        return EditResult::Unchanged;
    return save(list, path) ? EditResult::Saved : EditResult::WriteFailed;
}

QByteArray PreferredNetworks::archivedData(const List &list, bool xml)
{
    std::vector<const velto::KeyedArchivable *> root;
    root.reserve(list.size());
    for (const auto &record : list)
        if (record)
            root.push_back(record.get());
    return velto::KeyedArchiver::archivedDataWithRootList(
        root, xml ? velto::KeyedArchiver::Format::Xml : velto::KeyedArchiver::Format::Binary);
}

std::optional<PreferredNetworks::List> PreferredNetworks::listFromArchivedData(const QByteArray &data)
{
    auto coder = velto::KeyedUnarchiver::fromData(data);
    if (!coder)
        return std::nullopt;
    auto list = coder->decodeRootObjectList<NetProperties>(QString::fromLatin1(NetProperties::kArchiveClassName));
    if (!list || coder->failed())
        return std::nullopt;
    return list;
}
