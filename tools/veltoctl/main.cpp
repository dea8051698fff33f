// veltoctl: the adaptor and the preferred networks from the shell, for
// people (tables) and scripts (--json, exit statuses). It makes its driver
// calls through the adaptor controller the front ends use, on its one
// thread (no DriverSession): a command waits for their answers anyway, and
// every call is bounded.
#include "Cli.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr const char *kUsage =
    "Usage: veltoctl [--json] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  status                      the card and its link\n"
    "  scan [--wait MS]            scan and list the networks in range\n"
    "  join NAME [OPTIONS]         join a network, as the pane's Connect does\n"
    "  networks list|show|add|edit|remove|move ...\n"
    "                              the preferred networks\n"
    "  set radio on|off | power-save cam|max|fast | auth open|shared|auto | mdc none|strict|flex\n"
    "                              the adaptor settings\n"
    "  watch [--interval MS]       one line per change, until interrupted\n"
    "\n"
    "Every command takes --json and --help. Exit status: 0 done, 1 driver error,\n"
    "2 wrong arguments or input, 3 no adaptor, 4 not found, 5 preferences file\n"
    "busy or not writable. See veltoctl(1).\n";

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltoctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTO_VERSION));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    // Options before the command: --json applies to it; --help and
    // --version stand alone.
    bool json = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--json")) {
            json = true;
        } else if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            fputs(kUsage, stdout);
            return veltoctl::ExitOk;
        } else if (option == QLatin1String("--version")) {
            printf("veltoctl %s\n", VELTO_VERSION);
            return veltoctl::ExitOk;
        } else {
            return veltoctl::Output(json).fail(veltoctl::ExitUsage,
                                               QStringLiteral("unknown option %1 (see veltoctl --help)").arg(option));
        }
    }
    if (args.isEmpty()) {
        fputs(kUsage, stderr);
        return veltoctl::ExitUsage;
    }

    const std::map<QString, std::function<int(const QStringList &, bool)>> commands = {
        {QStringLiteral("status"), veltoctl::statusCommand}, {QStringLiteral("scan"), veltoctl::scanCommand},
        {QStringLiteral("join"), veltoctl::joinCommand},     {QStringLiteral("set"), veltoctl::setCommand},
        {QStringLiteral("watch"), veltoctl::watchCommand},   {QStringLiteral("networks"), veltoctl::networksCommand},
    };
    const auto command = commands.find(args.first());
    if (command == commands.end())
        return veltoctl::Output(json).fail(veltoctl::ExitUsage,
                                           QStringLiteral("no command %1 (see veltoctl --help)").arg(args.first()));
    // The parsers name the command where the program's name would be.
    args.first().prepend(QStringLiteral("veltoctl "));
    return command->second(args, json);
}
