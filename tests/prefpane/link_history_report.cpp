// Figures and a screenshot of the pane's link history, against the
// simulated adaptor (scripts/link-history-report.sh runs it):
//
//   link_history_report cost SECONDS shown|hidden
//       the pane ticking on its own timer, joined, for SECONDS; prints its
//       CPU per minute and resident memory, with the chart on screen or
//       hidden (the rest of the pane shown either way)
//   link_history_report day
//       a day of one-second samples through the pane's history and chart;
//       prints what the history holds, the resident memory and the heap in
//       use after one hour, every six hours, and after 24
//   link_history_report shot FILE
//       the pane after ten minutes of ticks (a stepped clock), grabbed to FILE
#include "PaneHarness.h"

#include "LinkHistoryChart.h"
#include "LinkHistoryPanel.h"

#include <QFile>

#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

using pane_test::Harness;

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

std::shared_ptr<NetProperties> network(const char *name, const char *hexKey = nullptr)
{
    auto r = std::make_shared<NetProperties>();
    r->setName(QString::fromLatin1(name));
    r->setType(NetTypeESS);
    if (hexKey) {
        r->setPrivacy(PrivacyWEP);
        r->wepKey()->setKeyWithString(QString::fromLatin1(hexKey), WepKeyLenHex40);
    }
    return r;
}

bool join(Harness &h, const std::shared_ptr<NetProperties> &record)
{
    return h.onDriver<bool>([record](VeltoNIC &nic) { return nic.connectTo(*record); });
}

bool waitForScans(Harness &h)
{
    return QTest::qWaitFor([&] { return !h.pane->isScanStarted() && !h.pane->isScanning(); }, 10000);
}

int cost(int seconds, bool shown)
{
    Harness h;
    if (!h.ok() || !join(h, network("Harbour")) || !waitForScans(h))
        return 1;
    LinkHistoryChart *chart = h.w<LinkHistoryChart>("m_chartLinkHistory");
    if (!shown)
        chart->hide();
    // Warm up for a few ticks: what is measured is the steady cost.
    QTest::qWait(5000);
    const long rssBefore = residentKb();
    const double cpuBefore = cpuMs();
    const uint64_t samplesBefore = h.pane->linkHistory()->history().added();
    const int drawsBefore = chart->redrawCount();
    // The signal moves, so that each tick's drawing changes something.
    for (int s = 0; s < seconds; ++s) {
        h.ctl({"set", "rssi", std::to_string(-50 - (s * 7) % 30)});
        QTest::qWait(1000);
    }
    const double cpu = cpuMs() - cpuBefore;
    std::printf("%s\t%.0f ms/min\t%ld kB\t%ld kB\t%llu samples\t%d draws\n", shown ? "shown" : "hidden",
                cpu * 60.0 / seconds, rssBefore, residentKb(),
                (unsigned long long)(h.pane->linkHistory()->history().added() - samplesBefore),
                chart->redrawCount() - drawsBefore);
    return 0;
}

int day()
{
    // Through the pane's own history and chart, with the chart on screen;
    // the samples are a tick's results made here, a second apart.
    Harness h;
    if (!h.ok())
        return 1;
    LinkHistoryPanel *panel = h.pane->linkHistory();
    int64_t now = 1'765'000'000'000;
    panel->setClock([&now] { return now += 1000; });
    auto net = std::make_shared<NetProperties>();
    net->setLinkState(LinkStateConnected);
    pane::jobs::StatusResult result;
    result.attached = true;
    result.steps.resize(1);
    result.steps[0].kind = pane::jobs::StatusStep::StatusRead;
    result.steps[0].snapshot.netProps = net;
    const QString names[] = {QStringLiteral("Harbour"), QStringLiteral("Lighthouse")};
    auto run = [&](int from, int to) {
        for (int s = from; s < to; ++s) {
            const int minute = (s / 60) % 60;
            // Each hour: 25 minutes Harbour, 5 without a network, 30 Lighthouse.
            net->setName(names[minute < 30 ? 0 : 1]);
            net->setLinkState(minute >= 25 && minute < 30 ? LinkStateDisconnected : LinkStateConnected);
            net->setSignalStrengthDb(-50 - s % 30);
            net->setLinkQuality(5 + s % 7);
            panel->recordStatus(result);
            if (s % 300 == 0) {
                // The chart is painted now and then, and what it let go of is
                // deleted, as the event loop of a running pane would.
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    };
    run(0, 3600);
    const size_t heldHour = panel->history().bytesHeld();
    const long rssHour = residentKb();
    const size_t heapHour = mallinfo2().uordblks;
    for (int hour = 1; hour < 24; ++hour) {
        run(hour * 3600, (hour + 1) * 3600);
        if ((hour + 1) % 6 == 0)
            std::printf("after %d h\tresident %ld kB\theap in use %zu bytes\n", hour + 1, residentKb(),
                        mallinfo2().uordblks);
    }
    std::printf("history after 1 h\t%zu bytes\tresident %ld kB\theap in use %zu bytes\n", heldHour, rssHour, heapHour);
    std::printf("history after 24 h\t%zu bytes\tresident %ld kB\t(%d samples held, %llu added)\n",
                panel->history().bytesHeld(), residentKb(), panel->history().size(),
                (unsigned long long)panel->history().added());
    return 0;
}

int shot(const QString &file)
{
    Harness h;
    if (!h.ok())
        return 1;
    h.host->resize(900, 760);
    int64_t now = QDateTime::currentMSecsSinceEpoch() - 600'000;
    // Three seconds a tick: ten minutes in 200 ticks.
    h.pane->linkHistory()->setClock([&now] { return now += 3000; });
    if (!join(h, network("Harbour")) || !waitForScans(h))
        return 1;
    for (int t = 0; t < 200; ++t) {
        if (t == 80)
            h.ctl({"unplug"});
        if (t == 95) {
            h.ctl({"plug"});
        }
        if (t == 130) {
            waitForScans(h);
            join(h, network("Lighthouse", "0a1b2c3d4e"));
        }
        const int base = t < 130 ? -52 - t / 8 : -72 + (t - 130) / 10;
        h.ctl({"set", "rssi", std::to_string(base + (t * 5) % 4)});
        if (!h.tick())
            waitForScans(h) && h.tick();
    }
    h.pane->startHostScan();
    waitForScans(h);
    QTest::qWait(200);
    const bool saved = h.pane->mainView()->grab().save(file);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("cost"))
        return cost(args[2].toInt(), args[3] == QLatin1String("shown"));
    if (args.size() == 2 && args[1] == QLatin1String("day"))
        return day();
    if (args.size() == 3 && args[1] == QLatin1String("shot"))
        return shot(args[2]);
    std::fprintf(stderr, "usage: link_history_report cost SECONDS shown|hidden | day | shot FILE\n");
    return 2;
}
