// A test host for the pane: a private home folder, the simulated adaptor as
// a real process, a host window with the pane's view in it, and a recorder
// that answers the pane's alerts.
#pragma once

#include "CVNVeltoPrefPane.h"
#include "SimDaemon.h"

#include "velto/DriverSession.h"
#include "velto/NetProperties.h"
#include "velto/PreferredNetworks.h"
#include "velto/WEPKey.h"
#include "velto/veltoMethods.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pane_test {

// An infrastructure network's record, with a 40-bit hexadecimal key when
// one is given.
inline std::shared_ptr<NetProperties> essNetwork(const QString &name, Privacy privacy, const QString &hexKey = {})
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    r->setType(NetTypeESS);
    r->setPrivacy(privacy);
    if (!hexKey.isEmpty())
        r->wepKey()->setKeyWithString(hexKey, WepKeyLenHex40);
    return r;
}

// The names of a list of records, in order.
inline QStringList names(const PreferredNetworks::List &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r->name();
    return out;
}

// The names the preferred networks file holds, in order.
inline QStringList fileNames()
{
    return names(PreferredNetworks::load());
}

// Longest a 20 ms timer may wait while the driver works: the interface
// thread never waits on a call.
constexpr qint64 kLiveLoopMs = 20 + 50;

// Measures how long the event loop keeps a 20 ms timer waiting: the
// longest time between two of its beats while the watch runs.
class LoopWatch {
public:
    LoopWatch()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_beat, &QTimer::timeout,
                         [this] { m_longestGapMs = std::max(m_longestGapMs, m_clock.restart()); });
        m_clock.start();
        m_beat.start(20);
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    qint64 m_longestGapMs = 0;
};

struct Options {
    bool plugged = true;
    std::string scenario = velto::test::demoScenarioPath();
    int scanIntervalMs = 300;
    bool select = true;
};

class Harness {
public:
    explicit Harness(const Options &options = {})
    {
        QVERIFY2(home.isValid(), "no temporary home");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
        qputenv("VELTO_DRIVER_INFO", VELTO_TEST_DRIVER_INFO);
        sim = std::make_unique<velto::test::SimDaemon>(options.scenario, !options.plugged);
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("Velto Preferences (test host)"));
        pane = std::make_unique<CVNVeltoPrefPane>(velto::PaneBundle(), host.get());
        pane->setScanInterval(options.scanIntervalMs);
        pane->setAlertRunner([this](const CVNVeltoPrefPane::Alert &alert) {
            alerts.push_back(alert);
            const int answer = answers.empty() ? 0 : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
        auto *layout = new QVBoxLayout(host.get());
        layout->addWidget(pane->mainView());
        host->show();
        if (options.select)
            select();
    }

    ~Harness()
    {
        if (pane) {
            pane->unselect();
            // The jobs still running make their calls, as they would have
            // before the test ended; then the pane goes.
            settle();
            pane->discardMainView();  // the view first, as the host does
        }
        pane.reset();
        host.reset();
    }

    bool ok() const { return sim && sim->pid() != 0; }

    // Selects the pane and waits until its first status is shown and the
    // driver jobs of the selection are done.
    bool select()
    {
        QSignalSpy shown(pane.get(), &CVNVeltoPrefPane::firstStatusShown);
        pane->select();
        return (shown.count() > 0 || shown.wait(10000)) && settle();
    }
    // Waits until no driver job of the pane runs or waits.
    bool settle(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return !pane->isDriverBusy(); }, timeoutMs);
    }
    // A status tick, waited for.
    bool tick()
    {
        if (!settle())
            return false;
        QSignalSpy shown(pane.get(), &CVNVeltoPrefPane::statusShown);
        pane->updateCurrentStatus();
        return settle() && shown.count() > 0;
    }
    // Runs `job` with the pane's controller on its driver thread, after the
    // pane's own jobs, and returns its result.
    template <typename Result> Result onDriver(std::function<Result(VeltoNIC &)> job)
    {
        std::optional<Result> result;
        pane->driverSession().post<Result>(std::move(job), nullptr, [&](Result r) { result = std::move(r); });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            qFatal("driver job did not finish");
        return std::move(*result);
    }

    template <typename T> T *w(const char *name) const
    {
        return pane->mainView()->findChild<T *>(QString::fromLatin1(name));
    }

    QString text(const char *label) const;

    // Methods of the calls logged since the last reset, in order.
    std::vector<uint32_t> methods()
    {
        std::vector<uint32_t> out;
        for (const auto &c : sim->calls())
            out.push_back(c.method);
        return out;
    }
    // Only the given methods, in order.
    std::vector<uint32_t> methodsAmong(std::initializer_list<uint32_t> wanted)
    {
        std::vector<uint32_t> out;
        for (uint32_t m : methods()) {
            if (std::find(wanted.begin(), wanted.end(), m) != wanted.end())
                out.push_back(m);
        }
        return out;
    }

    int ctl(const std::vector<std::string> &args) { return sim->ctl(args); }
    std::string state()
    {
        std::string out;
        sim->ctl({"state"}, &out);
        return out;
    }

    int rows(const char *table) const { return w<QTableView>(table)->model()->rowCount(); }
    QString cell(const char *table, int row, int column = 0) const
    {
        auto *m = w<QTableView>(table)->model();
        return m->data(m->index(row, column)).toString();
    }
    void selectRow(const char *table, int row)
    {
        auto *view = w<QTableView>(table);
        view->selectRow(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    QTemporaryDir home;
    std::unique_ptr<velto::test::SimDaemon> sim;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<CVNVeltoPrefPane> pane;
    std::vector<CVNVeltoPrefPane::Alert> alerts;
    std::vector<int> answers;  // button index per alert; 0 (the default) when empty
};

inline QString Harness::text(const char *label) const
{
    if (auto *l = w<QLabel>(label))
        return l->text();
    return QStringLiteral("<no label %1>").arg(QLatin1String(label));
}

}  // namespace pane_test
