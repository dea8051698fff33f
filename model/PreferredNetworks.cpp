#include "velto/PreferredNetworks.h"

#include "velto/KeyedArchiver.h"
#include "velto/KeyedUnarchiver.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, size_t size)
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

} // namespace

QString PreferredNetworks::defaultPath()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* pw = ::getpwuid(::getuid()))
            home = QFile::decodeName(pw->pw_dir);
    }
    return home + QStringLiteral("/.veltoPrefs");
}

PreferredNetworks::List PreferredNetworks::load()
{
    return load(defaultPath());
}

PreferredNetworks::List PreferredNetworks::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Refuse oversized files before reading them whole.
    if (file.size() > velto::KeyedUnarchiver::kMaxArchiveSize)
        return {};
    QByteArray data = file.read(velto::KeyedUnarchiver::kMaxArchiveSize + 1);
    List list = listFromArchivedData(data).value_or(List{});
    explicit_bzero(data.data(), static_cast<size_t>(data.size()));
    return list;
}

bool PreferredNetworks::save(const List& list)
{
    return save(list, defaultPath());
}

bool PreferredNetworks::save(const List& list, const QString& path)
{
    QByteArray data = archivedData(list);
    if (data.isEmpty())
        return false;

    const QByteArray target = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray tmpl = dir + "/.veltoPrefs.XXXXXX";
    // mkstemp creates the file with mode 0600, before any key byte is written.
    const int fd = ::mkstemp(tmpl.data());
    bool ok = fd >= 0;
    if (ok) {
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, data.constData(), static_cast<size_t>(data.size()))
            && ::fsync(fd) == 0;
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

QByteArray PreferredNetworks::archivedData(const List& list, bool xml)
{
    std::vector<const velto::KeyedArchivable*> root;
    root.reserve(list.size());
    for (const auto& record : list)
        if (record)
            root.push_back(record.get());
    return velto::KeyedArchiver::archivedDataWithRootList(
        root, xml ? velto::KeyedArchiver::Format::Xml : velto::KeyedArchiver::Format::Binary);
}

std::optional<PreferredNetworks::List> PreferredNetworks::listFromArchivedData(const QByteArray& data)
{
    auto coder = velto::KeyedUnarchiver::fromData(data);
    if (!coder)
        return std::nullopt;
    auto list = coder->decodeRootObjectList<NetProperties>(QString::fromLatin1(NetProperties::kArchiveClassName));
    if (!list || coder->failed())
        return std::nullopt;
    return list;
}
