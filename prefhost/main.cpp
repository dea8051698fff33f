// velto-prefs [--smoke-test] [--report-first-status] [--reveal ANCHOR] [BUNDLE_PATH]
//
// Shows one preference pane bundle in a window; with no bundle, the installed
// adaptor pane. --reveal asks the pane to show one of its parts (the adaptor
// pane: "network:NAME", the network NAME in range and, when its WEP key is
// not known, the properties sheet for it), also in a host already running.
// Exit status: 0 done, 1 the pane could not be opened or no display, 2 usage.
#include "HostTranslations.h"
#include "InstanceGuard.h"
#include "PaneHostWindow.h"

#include <velto/LoopLatencyMonitor.h>
#include <velto/PrefPaneLocations.h>
#include <velto/PreferencePane.h>
#include <velto/UnixSignalWatcher.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Long enough for a pane's first timers to fire, short enough for a test.
constexpr int kSmokeTestMs = 1000;

QString defaultBundlePath()
{
    QString folder = qEnvironmentVariable(velto::prefpanes::kPaneDirEnvironment);
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
            QLatin1String(velto::prefpanes::kPaneDirFromBinDir);
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(velto::prefpanes::kAdaptorPaneBundle));
}

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "velto-prefs: %s\n", qUtf8Printable(text));
    std::fflush(stream);
}

// Message boxes only where someone can see them; on the offscreen platform a
// modal box would wait for ever.
bool hasVisibleDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    // QApplication aborts when it finds no display; say why instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "velto-prefs: no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return kExitFailure;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velto-prefs"));
    QApplication::setApplicationVersion(QStringLiteral(VELTO_VERSION));
    // Before the first window: the window and message texts are translated
    // as they are made. What is printed stays English, for logs and scripts.
    const velto::HostTranslations translations;
    // Wayland shells and docks match the window to the menu entry
    // org.velto.Velto.desktop by this name (the toplevel's application id)
    // and show that entry's icon; X11 window managers take the icon set here.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velto.Velto"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.velto.Velto")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a Velto preference pane."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption smokeOption(
        QStringLiteral("smoke-test"),
        QStringLiteral("Load and show the pane, run it for about a second, close it and exit 0."));
    const QCommandLineOption reportOption(
        QStringLiteral("report-first-status"),
        QStringLiteral("Print the time from start until the pane first shows its status "
                       "(also when VELTO_PREFS_REPORT_FIRST_STATUS is set)."));
    const QCommandLineOption revealOption(
        QStringLiteral("reveal"),
        QStringLiteral("Ask the pane to show the part ANCHOR names (the adaptor pane: network:NAME, the properties "
                       "sheet for the network NAME in range when its key is not known)."),
        QStringLiteral("ANCHOR"));
    parser.addOption(smokeOption);
    parser.addOption(reportOption);
    parser.addOption(revealOption);
    parser.addPositionalArgument(QStringLiteral("bundle"),
                                 QStringLiteral("The .prefPane bundle to show (default: %1).").arg(defaultBundlePath()),
                                 QStringLiteral("[BUNDLE_PATH]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        printLine(stderr, parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.positionalArguments().size() > 1) {
        printLine(stderr, QStringLiteral("one bundle at a time (got %1)").arg(parser.positionalArguments().size()));
        return kExitUsage;
    }

    const bool smokeTest = parser.isSet(smokeOption);
    const bool reportFirstStatus =
        parser.isSet(reportOption) || !qEnvironmentVariableIsEmpty("VELTO_PREFS_REPORT_FIRST_STATUS");
    const QString bundlePath =
        parser.positionalArguments().isEmpty() ? defaultBundlePath() : parser.positionalArguments().constFirst();
    const QString anchor = parser.value(revealOption);

    // A smoke test is a run of its own, never a hand-over to a running host.
    velto::InstanceGuard guard(velto::InstanceGuard::keyForBundle(bundlePath));
    if (!smokeTest) {
        switch (guard.claim(2000, anchor)) {
        case velto::InstanceGuard::Claim::RaisedOther:
            printLine(stdout, QStringLiteral("%1 is already open; brought its window to the front").arg(bundlePath));
            return 0;
        case velto::InstanceGuard::Claim::Unguarded:
            printLine(stderr, QStringLiteral("warning: %1; opening another window").arg(guard.errorString()));
            break;
        case velto::InstanceGuard::Claim::First:
            break;
        }
    }

    velto::PaneHostWindow window;
    QObject::connect(&window, &velto::PaneHostWindow::firstStatusShown, &window, [&] {
        if (reportFirstStatus)
            printLine(stdout, QStringLiteral("first status shown after %1 ms").arg(sinceStart.elapsed()));
    });
    if (!window.openBundle(bundlePath)) {
        const QString message = QStringLiteral("cannot open the pane: %1").arg(window.errorString());
        printLine(stderr, message);
        if (!smokeTest && hasVisibleDisplay())
            QMessageBox::critical(
                nullptr, QCoreApplication::translate("VeltoPrefs", "Velto Preferences"),
                QCoreApplication::translate("VeltoPrefs", "The pane cannot be opened: %1").arg(window.errorString()));
        return kExitFailure;
    }

    QObject::connect(&guard, &velto::InstanceGuard::raiseRequested, &window, &velto::PaneHostWindow::bringToFront);
    QObject::connect(&guard, &velto::InstanceGuard::revealRequested, &window, [&window](const QString &requested) {
        if (window.pane())
            window.pane()->reveal(requested);
    });
    velto::UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &velto::UnixSignalWatcher::received, &window, &QWidget::close);

    velto::LoopLatencyMonitor::installFromEnvironment(&app);  // diagnostic, off by default
    window.show();
    if (!anchor.isEmpty())
        window.pane()->reveal(anchor);
    if (smokeTest)
        QTimer::singleShot(kSmokeTestMs, &window, &QWidget::close);
    const int status = QApplication::exec();
    window.closePane();
    return status;
}
