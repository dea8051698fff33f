// The pane's link history and the networks' signal over the last scans,
// against the simulated adaptor: the chart holds what the status ticks
// read, at their times, with gaps and a segment per network; a hidden
// chart samples without drawing; texts follow the locale.
#include "PaneHarness.h"

#include "LinkHistoryChart.h"
#include "LinkHistoryPanel.h"
#include "ScanListModel.h"
#include "SignalBarDelegate.h"

#include <QChart>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

using pane_test::Harness;
using pane_test::Options;

namespace {

QString loc(const char *key)
{
    return CVNVeltoPrefPane::localizedString(QString::fromLatin1(key));
}

// Each sample a second after the one before, from a fixed start: the
// chart's times are known exactly.
struct SteppedClock {
    int64_t last = 1'765'000'000'000;
    LinkHistoryPanel::Clock clock()
    {
        return [this] { return last += 1000; };
    }
};

struct Expected {
    int64_t timeMs;
    int signalDb;
    int quality;
};

std::shared_ptr<NetProperties> network(const QString &name, const QString &hexKey = {})
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    r->setType(NetTypeESS);
    if (!hexKey.isEmpty()) {
        r->setPrivacy(PrivacyWEP);
        r->wepKey()->setKeyWithString(hexKey, WepKeyLenHex40);
    }
    return r;
}

bool join(Harness &h, const std::shared_ptr<NetProperties> &record)
{
    return h.onDriver<bool>([record](VeltoNIC &nic) { return nic.connectTo(*record); });
}

// Long enough that no timer tick comes during a test.
constexpr int kNoTimerTicksMs = 3600 * 1000;

bool waitForScans(const Harness &h)
{
    return QTest::qWaitFor([&] { return !h.pane->isScanStarted() && !h.pane->isScanning(); }, 5000);
}

LinkHistoryChart *chartOf(const Harness &h)
{
    return h.w<LinkHistoryChart>("m_chartLinkHistory");
}

// x: minutes before the newest sample, at `newestMs`.
void compareSeries(const QLineSeries *series, const std::vector<Expected> &expected, int64_t newestMs, bool quality)
{
    const QList<QPointF> points = series->points();
    QCOMPARE(points.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(points[qsizetype(i)].x(), double(expected[i].timeMs - newestMs) / 60000.0);
        QCOMPARE(points[qsizetype(i)].y(), double(quality ? expected[i].quality : expected[i].signalDb));
    }
}

// Pixels of a bar for `percent` that differ from an empty bar's.
int filledPixels(QStyledItemDelegate &delegate, QTableView *table, const QModelIndex &index, int percent)
{
    struct Fixed : QIdentityProxyModel {
        int value = 0;
        QVariant data(const QModelIndex &i, int role) const override
        {
            return role == ScanListModel::SignalPercentRole ? QVariant(value) : QIdentityProxyModel::data(i, role);
        }
    };
    auto paint = [&](int value) {
        Fixed proxy;
        proxy.setSourceModel(table->model());
        proxy.value = value;
        QImage image(120, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.rect = image.rect();
        option.widget = table;
        delegate.paint(&painter, option, proxy.index(index.row(), index.column()));
        return image;
    };
    const QImage empty = paint(0);
    const QImage bar = paint(percent);
    int differing = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x)
            differing += bar.pixel(x, y) != empty.pixel(x, y);
    return differing;
}

}  // namespace

class TestPaneLinkHistory : public QObject {
    Q_OBJECT
private slots:
    void chartHoldsTheTickedSignalWithGapsAndSegments();
    void hiddenChartSamplesWithoutDrawing();
    void chartFollowsTheLocale();
    void networksInRangeShowTheirSignalOverTheLastScans();
};

void TestPaneLinkHistory::chartHoldsTheTickedSignalWithGapsAndSegments()
{
    Options o;
    o.select = false;
    Harness h(o);
    QVERIFY(h.ok());
    // Ticks by hand only: a timer tick between two of them would add a sample.
    h.pane->setStatusInterval(kNoTimerTicksMs);
    SteppedClock clock;
    h.pane->linkHistory()->setClock(clock.clock());
    const SignalHistory &history = h.pane->linkHistory()->history();
    LinkHistoryChart *chart = chartOf(h);
    QVERIFY(chart);
    QCOMPARE(chart->accessibleDescription(), loc("LinkHistoryEmpty"));

    // Selected with the card present and no network joined: a gap.
    QVERIFY(h.select());
    QCOMPARE(history.size(), 1);
    QVERIFY(history.latest().gap);
    QVERIFY(chart->segmentSeries().empty());

    QVERIFY(join(h, network(QStringLiteral("Harbour"))));
    QVERIFY(waitForScans(h));
    // A tick of its own makes exactly one sample, at the tick's time.
    auto tickOnce = [&] {
        const uint64_t before = history.added();
        return h.tick() && history.added() == before + 1;
    };
    std::vector<Expected> harbour;
    for (const auto &[db, quality] : {std::pair{-50, 11}, {-62, 8}, {-71, 5}, {-48, 12}}) {
        QCOMPARE(h.ctl({"set", "rssi", std::to_string(db)}), 0);
        QCOMPARE(h.ctl({"set", "link-quality", std::to_string(quality)}), 0);
        QVERIFY(tickOnce());
        harbour.push_back({clock.last, db, quality});
    }

    // The card goes: gaps, not zeros.
    QCOMPARE(h.ctl({"unplug"}), 0);
    QVERIFY(tickOnce());
    QVERIFY(tickOnce());
    QVERIFY(history.latest().gap);
    QCOMPARE(chart->accessibleDescription().left(loc("LinkHistoryNowNone").size()), loc("LinkHistoryNowNone"));

    // Back, still joined to Harbour: a new segment of the same network.
    QCOMPARE(h.ctl({"plug"}), 0);
    QVERIFY(tickOnce());
    QVERIFY(h.pane->isDriverAttached());
    const std::vector<Expected> harbourAgain{{clock.last, -48, 12}};
    QVERIFY(waitForScans(h));

    // Another network: a new segment named after it.
    QVERIFY(join(h, network(QStringLiteral("Lighthouse"), QStringLiteral("0a1b2c3d4e"))));
    std::vector<Expected> lighthouse;
    for (const auto &[db, quality] : {std::pair{-66, 6}, {-69, 6}}) {
        QCOMPARE(h.ctl({"set", "rssi", std::to_string(db)}), 0);
        QCOMPARE(h.ctl({"set", "link-quality", std::to_string(quality)}), 0);
        QVERIFY(tickOnce());
        lighthouse.push_back({clock.last, db, quality});
    }

    const auto &segments = chart->segmentSeries();
    QCOMPARE(segments.size(), size_t(3));
    QCOMPARE(chart->chart()->series().size(), qsizetype(6));  // nothing else drawn
    const std::pair<QString, const std::vector<Expected> *> wanted[] = {
        {QStringLiteral("Harbour"), &harbour},
        {QStringLiteral("Harbour"), &harbourAgain},
        {QStringLiteral("Lighthouse"), &lighthouse},
    };
    for (size_t i = 0; i < segments.size(); ++i) {
        QCOMPARE(segments[i].network, wanted[i].first);
        QCOMPARE(segments[i].signal->name(), loc("LinkHistorySignalSeries").arg(wanted[i].first));
        QCOMPARE(segments[i].quality->name(), loc("LinkHistoryQualitySeries").arg(wanted[i].first));
        compareSeries(segments[i].signal, *wanted[i].second, lighthouse.back().timeMs, false);
        compareSeries(segments[i].quality, *wanted[i].second, lighthouse.back().timeMs, true);
    }
    // A network's colour stays with it; another network has its own.
    QCOMPARE(segments[1].signal->pen().color(), segments[0].signal->pen().color());
    QVERIFY(segments[2].signal->pen().color() != segments[0].signal->pen().color());

    // What a screen reader hears: now, then the range of the ten minutes.
    const QString expected =
        loc("LinkHistoryNow").arg(QStringLiteral("Lighthouse"), QStringLiteral("-69"), QStringLiteral("6")) +
        QLatin1Char(' ') +
        loc("LinkHistoryRange")
            .arg(QStringLiteral("-71"), QStringLiteral("-48"), QStringLiteral("5"), QStringLiteral("12"));
    QCOMPARE(chart->accessibleDescription(), expected);
    QCOMPARE(chart->accessibleName(), loc("LinkHistoryName"));

    // Unselected and selected again: the time between is not bridged.
    h.pane->unselect();
    QVERIFY(history.latest().gap);
}

void TestPaneLinkHistory::hiddenChartSamplesWithoutDrawing()
{
    Harness h;
    QVERIFY(h.ok());
    h.pane->setStatusInterval(kNoTimerTicksMs);
    QVERIFY(join(h, network(QStringLiteral("Harbour"))));
    QVERIFY(waitForScans(h));
    LinkHistoryChart *chart = chartOf(h);
    QVERIFY(h.tick());
    QVERIFY(chart->isVisible());
    const int drawn = chart->redrawCount();
    const uint64_t sampled = h.pane->linkHistory()->history().added();

    h.host->hide();
    for (int db : {-55, -60, -65}) {
        QCOMPARE(h.ctl({"set", "rssi", std::to_string(db)}), 0);
        QVERIFY(h.tick());
    }
    QCOMPARE(h.pane->linkHistory()->history().added(), sampled + 3);
    QCOMPARE(chart->redrawCount(), drawn);
    QVERIFY(chart->isStale());
    QCOMPARE(chart->segmentSeries().at(0).signal->points().size(), qsizetype(1));  // the first tick's

    // Shown again: drawn once, with what was sampled meanwhile.
    h.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.host.get()));
    QCOMPARE(chart->redrawCount(), drawn + 1);
    QVERIFY(!chart->isStale());
    const QList<QPointF> points = chart->segmentSeries().at(0).signal->points();
    QCOMPARE(points.size(), qsizetype(1 + 3));
    QCOMPARE(points.last().y(), -65.0);
}

void TestPaneLinkHistory::chartFollowsTheLocale()
{
    qputenv("LC_ALL", "de_DE.UTF-8");
    {
        Harness h;
        QVERIFY(h.ok());
        LinkHistoryChart *chart = chartOf(h);
        QCOMPARE(chart->accessibleName(), QStringLiteral("Verbindungsverlauf"));
        QStringList titles;
        for (QAbstractAxis *axis : chart->chart()->axes())
            titles << axis->titleText();
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("Minuten (0 = jetzt)"), QStringLiteral("Signalpegel (dB)"),
                              QStringLiteral("Verbindungsqualität")}));
        QVERIFY(join(h, network(QStringLiteral("Harbour"))));
        QVERIFY(waitForScans(h));
        QVERIFY(h.tick());
        QVERIFY2(chart->accessibleDescription().startsWith(QStringLiteral("Jetzt Harbour: Signalpegel -48 dB")),
                 qPrintable(chart->accessibleDescription()));
        QCOMPARE(chart->segmentSeries().at(0).signal->name(), QStringLiteral("Harbour: Signalpegel"));
    }
    qputenv("LC_ALL", "C");
    // Every key of the feature in both tables.
    for (const char *language : {"C", "de_DE.UTF-8"}) {
        qputenv("LC_ALL", language);
        for (const char *key :
             {"LinkHistoryName", "LinkHistoryTimeAxis", "LinkHistorySignalAxis", "LinkHistoryQualityAxis",
              "LinkHistorySignalSeries", "LinkHistoryQualitySeries", "LinkHistoryNow", "LinkHistoryNowNone",
              "LinkHistoryRange", "LinkHistoryEmpty", "ScanSignalHistory", "ScanNotSeen"})
            QVERIFY2(loc(key) != QLatin1String("default"), key);
    }
    qputenv("LC_ALL", "C");
}

void TestPaneLinkHistory::networksInRangeShowTheirSignalOverTheLastScans()
{
    Harness h;
    QVERIFY(h.ok());
    QVERIFY(join(h, network(QStringLiteral("Harbour"))));
    QVERIFY(waitForScans(h));
    auto *table = h.w<QTableView>("m_tblvAvailableNets");
    auto rowOf = [&](const char *name) {
        for (int r = 0; r < h.rows("m_tblvAvailableNets"); ++r)
            if (h.cell("m_tblvAvailableNets", r) == QLatin1String(name))
                return r;
        return -1;
    };
    auto tooltip = [&](const char *name, int column) {
        return table->model()->data(table->model()->index(rowOf(name), column), Qt::ToolTipRole).toString();
    };
    auto pct = [](int db) { return NetProperties::signalStrengthPctStr(db); };

    // The selection's scan, then six more with Harbour's signal moving;
    // the others stay where the scenario puts them.
    std::vector<int> harbour{-48};
    for (int db : {-50, -58, -66, -74, -52, -61}) {
        QCOMPARE(h.ctl({"set", "rssi", std::to_string(db)}), 0);
        h.pane->startHostScan();
        QVERIFY(waitForScans(h));
        harbour.push_back(db);
    }
    const int kept = ScanSignalHistory::kScansKept;
    QStringList harbourSeen, lighthouseSeen;
    for (size_t i = harbour.size() - size_t(kept); i < harbour.size(); ++i) {
        harbourSeen << pct(harbour[i]);
        lighthouseSeen << pct(-71);
    }
    const QString count = QString::number(kept);
    QCOMPARE(tooltip("Harbour", ScanListModel::NameColumn),
             loc("ScanSignalHistory").arg(count, harbourSeen.join(QStringLiteral(", "))));
    QCOMPARE(tooltip("Harbour", ScanListModel::SignalColumn), tooltip("Harbour", ScanListModel::NameColumn));
    QCOMPARE(tooltip("Lighthouse", ScanListModel::SignalColumn),
             loc("ScanSignalHistory").arg(count, lighthouseSeen.join(QStringLiteral(", "))));

    // The bar: the signal as a number for the delegate, which fills more of
    // the bar for a stronger signal.
    const QModelIndex harbourSignal = table->model()->index(rowOf("Harbour"), ScanListModel::SignalColumn);
    QCOMPARE(harbourSignal.data(ScanListModel::SignalPercentRole).toInt(),
             int(NetProperties::convertSignalStrengthDbToPercent(-61)));
    auto *delegate = qobject_cast<SignalBarDelegate *>(table->itemDelegateForColumn(ScanListModel::SignalColumn));
    QVERIFY(delegate);
    const int quarter = filledPixels(*delegate, table, harbourSignal, 25);
    const int most = filledPixels(*delegate, table, harbourSignal, 90);
    QVERIFY2(quarter > 0 && most > quarter, qPrintable(QStringLiteral("%1 %2").arg(quarter).arg(most)));

    // A network missing from a scan shows where it was not seen.
    ScanSignalHistory history;
    auto entry = std::make_shared<ScanInfo>();
    entry->setBSSID(QStringLiteral("00:40:96:a1:b2:c3"));
    entry->setSignalStrengthDb(-50);
    history.addScan({entry});
    history.addScan({});
    history.addScan({entry});
    const auto seen = history.signalsOf(entry->bssid());
    QCOMPARE(seen.size(), size_t(3));
    QVERIFY(seen[0] && !seen[1] && seen[2]);
    QCOMPARE(*seen[2], -50);
}

QTEST_MAIN(TestPaneLinkHistory)
#include "pane_link_history_test.moc"
