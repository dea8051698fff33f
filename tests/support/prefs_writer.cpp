// A second program editing the preferred networks file, for tests of the
// programs that share it: it edits as every writer does (PreferredNetworks::
// edit), or holds the edit lock as a slow writer would.
//
//   velto_prefs_writer FILE add NAME [INDEX]   an open network at INDEX (default: last)
//   velto_prefs_writer FILE remove NAME        the first record so named
//   velto_prefs_writer FILE channel NAME N     the first record so named gets channel N
//   velto_prefs_writer FILE hold               takes the lock, prints "locked" and holds
//                                              it until its input ends
//
// Exit status 0 when the change was saved (or the lock was held), 1 when the
// edit was refused or found nothing to change, 2 for a wrong command line.
#include "velto/PreferredNetworks.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: velto_prefs_writer FILE add NAME [INDEX] | remove NAME | channel NAME N | hold\n");
    return 2;
}

PreferredNetworks::List::iterator named(PreferredNetworks::List &list, const QString &name)
{
    return std::find_if(list.begin(), list.end(), [&](const auto &r) { return r && r->name() == name; });
}

int hold(const QString &file)
{
    const int fd = ::open(QFile::encodeName(PreferredNetworks::lockPath(file)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) { }
    ::close(fd);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const QString file = QFile::decodeName(argv[1]);
    const QString command = QString::fromLocal8Bit(argv[2]);
    if (command == QLatin1String("hold"))
        return hold(file);
    if (argc < 4)
        return usage();
    const QString name = QString::fromLocal8Bit(argv[3]);

    PreferredNetworks::EditResult result;
    if (command == QLatin1String("add")) {
        const int index = argc > 4 ? std::atoi(argv[4]) : -1;
        result = PreferredNetworks::edit(
            [&](PreferredNetworks::List &list) {
                auto record = std::make_shared<NetProperties>();
                record->setName(name);
                record->setType(NetTypeESS);
                const auto at = index < 0 ? list.size() : std::min(size_t(index), list.size());
                list.insert(list.begin() + qsizetype(at), std::move(record));
                return true;
            },
            file);
    } else if (command == QLatin1String("remove")) {
        result = PreferredNetworks::edit(
            [&](PreferredNetworks::List &list) {
                const auto found = named(list, name);
                if (found == list.end())
                    return false;
                list.erase(found);
                return true;
            },
            file);
    } else if (command == QLatin1String("channel") && argc > 4) {
        const int channel = std::atoi(argv[4]);
        result = PreferredNetworks::edit(
            [&](PreferredNetworks::List &list) {
                const auto found = named(list, name);
                if (found == list.end())
                    return false;
                (*found)->setChannel(channel);
                return true;
            },
            file);
    } else {
        return usage();
    }
    return result == PreferredNetworks::EditResult::Saved ? 0 : 1;
}
