// End to end under a real X server (Xvfb): the pane in a host window on the
// xcb platform with the simulated adaptor. Writes screenshots of the pane,
// then prints where a pointer drag must go ("DRAG x1 y1 x2 y2", global
// coordinates) and waits for a real pointer drag (xdotool, from
// scripts/e2e-pane.sh) to move the last preferred network to the top.
//
//   e2e_pane_drag SCREENSHOT_DIR
//
// Exit status 0 when the drag reordered the list and the file.
#include "CVNVeltoPrefPane.h"
#include "PrefNetsDrawer.h"
#include "SimDaemon.h"

#include "velto/DriverSession.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QStringList names(const PreferredNetworks::List &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r->name();
    return out;
}

bool save(QWidget *widget, const QString &dir, const char *name)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_pane_drag SCREENSHOT_DIR\n");
        return 2;
    }
    const QString shots = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(shots);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("VELTO_DRIVER_INFO", VELTO_TEST_DRIVER_INFO);
    velto::test::SimDaemon sim(velto::test::demoScenarioPath());
    if (sim.pid() == 0)
        return 1;

    PreferredNetworks::List list;
    for (const char *name : {"Harbour", "Lighthouse", "Deckchair", "Marina"}) {
        auto r = std::make_shared<NetProperties>();
        r->setName(QString::fromLatin1(name));
        list.push_back(r);
    }
    PreferredNetworks::save(list);

    QWidget host;
    host.setWindowTitle(QStringLiteral("Velto Adaptor"));
    CVNVeltoPrefPane pane(velto::PaneBundle(), &host);
    pane.setScanInterval(500);
    auto *layout = new QVBoxLayout(&host);
    layout->addWidget(pane.mainView());
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;
    pane.select();
    // Joined to the open network, so that the status shows a link (on the
    // pane's driver thread, after its own jobs).
    auto harbour = std::make_shared<NetProperties>();
    harbour->setName(QStringLiteral("Harbour"));
    pane.driverSession().post([harbour](VeltoNIC &nic) { nic.connectTo(*harbour); });
    auto *available = pane.mainView()->findChild<QTableView *>(QStringLiteral("m_tblvAvailableNets"));
    if (!QTest::qWaitFor([&] { return !pane.isScanStarted() && available->model()->rowCount() == 3; }, 10000))
        return 1;
    QTest::qWait(1200);  // two status ticks: the link is shown
    save(&host, shots, "pane-status.png");
    available->selectRow(1);
    pane.availableNetTableWasClicked();
    // Connect comes on once the card's presence is confirmed.
    auto *connect = pane.mainView()->findChild<QPushButton *>(QStringLiteral("m_btnAvailableNetConnect"));
    if (!QTest::qWaitFor([&] { return connect->isEnabled(); }, 5000))
        return 1;
    save(&host, shots, "pane-available.png");

    pane.mainView()->findChild<QPushButton *>(QStringLiteral("m_btnShowPreferredNets"))->click();
    if (!QTest::qWaitFor([&] { return pane.preferredNetsDrawer()->state() == PrefNetsDrawer::Open; }, 5000))
        return 1;
    QTest::qWait(100);
    save(&host, shots, "pane-drawer.png");

    auto *preferred = pane.mainView()->findChild<QTableView *>(QStringLiteral("m_tblvPreferredNets"));
    preferred->selectRow(1);
    pane.preferredNetTableWasClicked();
    pane.mainView()->findChild<QPushButton *>(QStringLiteral("m_btnPreferredNetProperties"))->click();
    QDialog *sheet = pane.netPropertiesSheet();
    if (!QTest::qWaitForWindowExposed(sheet))
        return 1;
    save(sheet, shots, "pane-sheet.png");
    pane.cancelNetProperties();
    QTest::qWait(100);

    // The drag: from the last row to the upper part of the first row (a
    // drop between the first and the second row lands above the first).
    preferred->clearSelection();
    const int last = preferred->model()->rowCount() - 1;
    const QRect from = preferred->visualRect(preferred->model()->index(last, 0));
    const QRect to = preferred->visualRect(preferred->model()->index(0, 0));
    const QPoint start = preferred->viewport()->mapToGlobal(from.center());
    const QPoint end = preferred->viewport()->mapToGlobal(QPoint(to.center().x(), to.top() + 2));
    std::printf("DRAG %d %d %d %d\n", start.x(), start.y(), end.x(), end.y());
    std::fflush(stdout);

    const QStringList expected{"Marina", "Harbour", "Lighthouse", "Deckchair"};
    const bool moved = QTest::qWaitFor([&] { return names(pane.preferredNets()) == expected; }, 30000);
    std::printf("order: %s\n", qPrintable(names(pane.preferredNets()).join(QStringLiteral(", "))));
    std::printf("file: %s\n", qPrintable(names(PreferredNetworks::load()).join(QStringLiteral(", "))));
    const bool stored = names(PreferredNetworks::load()) == expected;
    pane.unselect();
    pane.discardMainView();
    return moved && stored ? 0 : 1;
}
