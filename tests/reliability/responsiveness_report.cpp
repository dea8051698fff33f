// Responsiveness report: the longest event-loop block of VeltoStatus and of
// the pane under four drivers (normal; 450 ms on every read of a status tick;
// stopped with SIGSTOP; 450 ms while a user connects and applies settings),
// and VeltoStatus's idle cost (resident memory, CPU per minute) beside a
// baseline build's, measured side by side in one run.
//
//   responsiveness_report [--run-seconds N] [--idle-seconds N] [--status PATH]
//                         [--baseline-status PATH_TO_OTHER_VeltoStatus]
//
// VeltoStatus runs as a process with VELTO_LOOP_LATENCY_FILE (its block is
// counted from the end of its start-up); the pane runs in this process, whose
// own loop is watched by a 10 ms timer. Not a test: it prints figures.
#include "CVNVeltoPrefPane.h"
#include "SimDaemon.h"

#include <velto/PaneBundle.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using velto::test::SimDaemon;

// The reads of a status tick.
const uint32_t kTickMethods[] = {43, 11, 31, 5, 34, 15, 37, 29, 25, 27, 19, 9, 38, 42, 36, 40, 41};
constexpr int kWatchIntervalMs = 10;

// The longest lateness of a 10 ms timer of this process while it runs.
class LoopWatch {
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestMs = std::max(m_longestMs, m_clock.restart() - kWatchIntervalMs); });
        m_clock.start();
        m_timer.start(kWatchIntervalMs);
    }
    qint64 longestMs() const { return m_longestMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestMs = 0;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QMap<QString, qint64> readLatency(const QString &path)
{
    QMap<QString, qint64> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2)
            values[QString::fromLatin1(parts[0])] = parts[1].toLongLong();
    }
    return values;
}

// VeltoStatus as a process on the simulator of `registry`.
std::unique_ptr<QProcess> startStatus(const QString &program, const QString &registry, const QString &home,
                                      const QString &latencyFile)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTO_REGISTRY"), registry);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), registry);
    env.insert(QStringLiteral("VELTO_LOOP_LATENCY_FILE"), latencyFile);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, {});
    process->waitForStarted();
    return process;
}

struct ProcStat {
    double cpuMs = 0;
    double rssMiB = 0;
};

ProcStat procStat(qint64 pid)
{
    ProcStat out;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            out.cpuMs = (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                out.rssMiB = line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return out;
}

enum class Run { Normal, Slow, Stopped, UserDuringSlow };

const char *runName(Run run)
{
    switch (run) {
    case Run::Normal:
        return "normal driver";
    case Run::Slow:
        return "450 ms on every tick read";
    case Run::Stopped:
        return "driver stopped (SIGSTOP)";
    case Run::UserDuringSlow:
        return "user connects and applies, 450 ms";
    }
    return "";
}

template <typename T> T *widget(CVNVeltoPrefPane &pane, const char *name)
{
    return pane.mainView()->findChild<T *>(QLatin1String(name));
}

// The user of the last run: connects to "Harbour" from the networks in
// range, then changes power saving and presses Apply.
void actAsUser(CVNVeltoPrefPane &pane)
{
    auto *table = widget<QTableView>(pane, "m_tblvAvailableNets");
    QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == QLatin1String("Harbour")) {
            table->selectionModel()->select(model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        }
    }
    auto *connect = widget<QPushButton>(pane, "m_btnAvailableNetConnect");
    if (waitFor([&] { return connect->isEnabled(); }, 5000))
        QTest::mouseClick(connect, Qt::LeftButton);
    QTest::qWait(2000);
    auto *power = widget<QComboBox>(pane, "m_popAdvPowerSaveMode");
    power->setCurrentIndex((power->currentIndex() + 1) % power->count());
    auto *apply = widget<QPushButton>(pane, "m_btnAdaptorPropertiesApply");
    if (waitFor([&] { return apply->isEnabled(); }, 5000))
        QTest::mouseClick(apply, Qt::LeftButton);
}

void slowDown(SimDaemon &sim, int ms)
{
    for (uint32_t method : kTickMethods)
        sim.ctl({"set", "delay", std::to_string(method), std::to_string(ms)});
}

void measureRun(Run run, const QString &statusProgram, int seconds)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    SimDaemon sim(velto::test::demoScenarioPath());
    const QString latency = dir.filePath(QStringLiteral("status.latency"));
    auto status = startStatus(statusProgram, QString::fromStdString(sim.registry()), home, latency);
    // An older build does not say when its start-up is over: give it time.
    const auto started = [&] {
        const auto values = readLatency(latency);
        return values.value(QStringLiteral("ready")) == 1 ||
            (values.value(QStringLiteral("ticks")) > 0 &&
             !values.contains(QStringLiteral("max_blocked_after_ready_ms")));
    };
    if (!waitFor(started, 15000)) {
        std::printf("  %-36s VeltoStatus did not finish its start-up\n", runName(run));
        return;
    }
    if (readLatency(latency).value(QStringLiteral("ready")) != 1)
        QTest::qWait(3000);
    auto host = std::make_unique<QWidget>();
    auto pane = std::make_unique<CVNVeltoPrefPane>(velto::PaneBundle(), host.get());
    pane->setScanInterval(1000);
    pane->setAlertRunner([](const CVNVeltoPrefPane::Alert &) { return 0; });
    auto *layout = new QVBoxLayout(host.get());
    layout->addWidget(pane->mainView());
    host->show();
    QSignalSpy shown(pane.get(), &CVNVeltoPrefPane::firstStatusShown);
    pane->select();
    if (!shown.count() && !shown.wait(10000)) {
        std::printf("  %-36s the pane showed no status\n", runName(run));
        return;
    }
    waitFor([&] { return !pane->isDriverBusy(); }, 10000);

    // Set before the watch starts: each setting runs velto-simctl from this
    // process's loop.
    if (run == Run::Slow || run == Run::UserDuringSlow)
        slowDown(sim, 450);
    if (run == Run::Stopped)
        sim.kill(SIGSTOP);
    LoopWatch paneWatch;
    QElapsedTimer clock;
    clock.start();
    qint64 statusQuitMs = -1;
    bool acted = false;
    while (clock.elapsed() < seconds * 1000) {
        QTest::qWait(50);
        if (run == Run::UserDuringSlow && !acted && clock.elapsed() > 1000) {
            acted = true;
            actAsUser(*pane);
        }
        if (statusQuitMs < 0 && status->state() == QProcess::NotRunning)
            statusQuitMs = clock.elapsed();
    }
    // An older build tells only the block since its loop started.
    const auto values = readLatency(latency);
    const qint64 statusBlock =
        values.value(QStringLiteral("max_blocked_after_ready_ms"), values.value(QStringLiteral("max_blocked_ms"), -1));
    const qint64 paneBlock = paneWatch.longestMs();
    if (run == Run::Stopped)
        sim.kill(SIGCONT);
    slowDown(sim, 0);
    pane->unselect();
    pane->discardMainView();
    pane.reset();
    status->terminate();
    status->waitForFinished(5000);
    QString note;
    if (statusQuitMs >= 0)
        note = QStringLiteral(" (VeltoStatus quit after %1 ms: no answer means no card)").arg(statusQuitMs);
    std::printf("  %-36s VeltoStatus %5lld ms   pane %5lld ms%s\n", runName(run), statusBlock, paneBlock,
                qPrintable(note));
    std::fflush(stdout);
}

// Resident memory and CPU per minute of idle VeltoStatus programs, side by
// side: each on a simulator of its own, so that neither takes the other's
// place as the one tray item.
void measureIdle(const QStringList &programs, int seconds)
{
    struct Sample {
        QString program;
        std::unique_ptr<QTemporaryDir> dir;
        std::unique_ptr<SimDaemon> sim;
        std::unique_ptr<QProcess> process;
        ProcStat start;
    };
    std::vector<Sample> samples;
    for (const QString &program : programs) {
        Sample s;
        s.program = program;
        s.dir = std::make_unique<QTemporaryDir>();
        const QString home = s.dir->filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        s.sim = std::make_unique<SimDaemon>(velto::test::demoScenarioPath());
        s.process = startStatus(program, QString::fromStdString(s.sim->registry()), home,
                                s.dir->filePath(QStringLiteral("status.latency")));
        samples.push_back(std::move(s));
    }
    // Past start-up and the first ticks.
    QTest::qWait(3000);
    for (auto &s : samples)
        s.start = procStat(s.process->processId());
    QTest::qWait(seconds * 1000);
    std::printf("\nVeltoStatus idle on a normal driver, %d s:\n", seconds);
    double first = 0;
    for (auto &s : samples) {
        const ProcStat end = procStat(s.process->processId());
        const double cpuPerMinute = (end.cpuMs - s.start.cpuMs) * 60.0 / seconds;
        if (first == 0)
            first = cpuPerMinute;
        std::printf("  %-60s resident %5.1f MiB   CPU %6.0f ms/min   (%.2f x the first)\n",
                    qPrintable(s.program.right(60)), end.rssMiB, cpuPerMinute, first > 0 ? cpuPerMinute / first : 0);
        s.process->terminate();
        s.process->waitForFinished(5000);
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runSeconds(QStringLiteral("run-seconds"), QStringLiteral("Length of each run."),
                                        QStringLiteral("N"), QStringLiteral("12"));
    const QCommandLineOption idleSeconds(QStringLiteral("idle-seconds"), QStringLiteral("Length of the idle run."),
                                         QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption baseline(QStringLiteral("baseline-status"),
                                      QStringLiteral("Another build's VeltoStatus, measured beside this one."),
                                      QStringLiteral("PATH"));
    const QCommandLineOption statusPath(QStringLiteral("status"),
                                        QStringLiteral("The VeltoStatus to measure (default: this build's)."),
                                        QStringLiteral("PATH"), QStringLiteral(VELTO_STATUS_PATH));
    parser.addOptions({runSeconds, idleSeconds, baseline, statusPath});
    parser.process(app);
    const QString status = parser.value(statusPath);

    std::printf("Longest event-loop block (after start-up), %s s per run:\n", qPrintable(parser.value(runSeconds)));
    for (Run run : {Run::Normal, Run::Slow, Run::Stopped, Run::UserDuringSlow})
        measureRun(run, status, parser.value(runSeconds).toInt());

    QStringList programs{status};
    if (parser.isSet(baseline))
        programs << parser.value(baseline);
    measureIdle(programs, parser.value(idleSeconds).toInt());
    return 0;
}
