// VeltoStatus: the tray item that shows the adaptor's link quality and
// offers its radio switch and preferences. Started by veltoStatD when the
// card appears; quits by itself when the card goes away.
#include "MenuLayout.h"
#include "StatusController.h"
#include "StatusInstance.h"

#include "velto/LoopLatencyMonitor.h"
#include "velto/SystemLog.h"
#include "velto/UnixSignalWatcher.h"

#include <QApplication>
#include <QMenu>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VeltoStatus"));
    QApplication::setQuitOnLastWindowClosed(false);

    velto::LoopLatencyMonitor *latency = velto::LoopLatencyMonitor::installFromEnvironment(&app);  // diagnostic
    StatusInstance instance;
    if (!instance.takeOver())
        velto::systemLog(QStringLiteral("Cannot guard against a second tray item: ") + instance.errorString());
    QObject::connect(&instance, &StatusInstance::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    StatusController controller;
    // The session's end (SIGTERM, SIGINT, SIGHUP) is a quit like the menu's:
    // the worker ends its call in flight and the tray item goes cleanly.
    velto::UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &velto::UnixSignalWatcher::received, &app, &QCoreApplication::quit);
    // The exit status tells the launcher why the tray item ended.
    QObject::connect(&controller, &StatusController::terminateRequested, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);

    QString error;
    const std::unique_ptr<QMenu> menu = MenuLayout::load(QStringLiteral(":/veltoStatus/StatusMenu.json"), &controller,
                                                         &StatusController::localizedString, &error);
    if (!menu) {
        velto::systemLog(QStringLiteral("Cannot load the menu layout: ") + error);
        return 1;
    }
    controller.setMenu(menu.get());
    if (latency)
        QObject::connect(&controller, &StatusController::statusShown, latency, &velto::LoopLatencyMonitor::setReady,
                         Qt::SingleShotConnection);
    controller.awakeFromNib();
    return QApplication::exec();
}
