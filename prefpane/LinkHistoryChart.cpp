#include "LinkHistoryChart.h"

#include "PaneCommon.h"

#include "velto/SignalHistory.h"

#include <QChart>
#include <QDateTime>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <limits>

namespace {

QString loc(const char *key)
{
    return pane::localizedString(QLatin1String(key));
}

// Distinct on light and dark backgrounds, and for the common forms of
// colour blindness (Okabe and Ito).
const std::array<QColor, 6> kPalette{QColor(0x00, 0x72, 0xb2), QColor(0xd5, 0x5e, 0x00), QColor(0x00, 0x9e, 0x73),
                                     QColor(0xcc, 0x79, 0xa7), QColor(0xe6, 0x9f, 0x00), QColor(0x56, 0xb4, 0xe9)};

// The card reports -100 dB for no signal; a strong one is around -40.
constexpr int kSignalMinDb = -100;
constexpr int kSignalMaxDb = -20;
constexpr int kQualityMax = 15;

}  // namespace

LinkHistoryChart::LinkHistoryChart(const SignalHistory &history, QWidget *parent) :
    QChartView(parent), m_history(history), m_timeAxis(new QValueAxis), m_signalAxis(new QValueAxis),
    m_qualityAxis(new QValueAxis)
{
    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont small = chart->legend()->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    chart->legend()->setFont(small);

    // Minutes before the newest sample: the same reading whatever the clock.
    m_timeAxis->setRange(-double(kSpanMs) / 60000.0, 0);
    m_timeAxis->setLabelFormat(QStringLiteral("%d"));
    m_timeAxis->setTickCount(11);
    m_timeAxis->setTitleText(loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryTimeAxis")));
    m_signalAxis->setRange(kSignalMinDb, kSignalMaxDb);
    m_signalAxis->setLabelFormat(QStringLiteral("%d"));
    m_signalAxis->setTickCount(5);
    m_signalAxis->setTitleText(loc(QT_TRANSLATE_NOOP("Velto", "LinkHistorySignalAxis")));
    m_qualityAxis->setRange(0, kQualityMax);
    m_qualityAxis->setLabelFormat(QStringLiteral("%d"));
    m_qualityAxis->setTickCount(4);
    m_qualityAxis->setTitleText(loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryQualityAxis")));
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(m_timeAxis), static_cast<QAbstractAxis *>(m_signalAxis),
                                static_cast<QAbstractAxis *>(m_qualityAxis)})
        axis->setTitleFont(small);
    chart->addAxis(m_timeAxis, Qt::AlignBottom);
    chart->addAxis(m_signalAxis, Qt::AlignLeft);
    chart->addAxis(m_qualityAxis, Qt::AlignRight);
    // The view made a chart of its own, which setChart() lets go of
    // without deleting.
    QChart *const made = this->chart();
    setChart(chart);
    delete made;
    // Without antialiasing: drawn each second, it must not hold the event
    // loop up (an antialiased redraw took up to 0.1 s on a busy machine).
    setRenderHint(QPainter::Antialiasing, false);
    setMinimumHeight(260);

    setAccessibleName(loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryName")));
    // An empty chart, drawn once: it is what shows before the first sample.
    redraw();
}

bool LinkHistoryChart::isOnScreen() const
{
    return isVisible() && !window()->isMinimized();
}

void LinkHistoryChart::historyChanged()
{
    if (isOnScreen())
        redraw();
    else
        m_stale = true;
}

void LinkHistoryChart::showEvent(QShowEvent *event)
{
    QChartView::showEvent(event);
    if (m_stale)
        redraw();
}

void LinkHistoryChart::redraw()
{
    m_stale = false;
    ++m_redraws;
    const int64_t newest = m_history.isEmpty() ? QDateTime::currentMSecsSinceEpoch() : m_history.latest().timeMs;
    const int64_t from = newest - kSpanMs;

    // The segments as the chart shows them: only their samples of the span.
    struct Shown {
        QString network;
        QList<QPointF> signal;
        QList<QPointF> quality;
    };
    std::vector<Shown> shown;
    for (const SignalHistory::Segment &segment : m_history.segments()) {
        Shown s{segment.network, {}, {}};
        for (int i = segment.first; i < segment.first + segment.count; ++i) {
            const SignalHistory::Sample sample = m_history.at(i);
            if (sample.timeMs < from || sample.timeMs > newest)
                continue;
            const double minutes = double(sample.timeMs - newest) / 60000.0;
            s.signal.append(QPointF(minutes, sample.signalDb));
            s.quality.append(QPointF(minutes, sample.quality));
        }
        if (!s.signal.isEmpty())
            shown.push_back(std::move(s));
    }

    // Colours stay with the networks still shown; a new one takes the first
    // colour none of them has.
    for (auto it = m_colors.begin(); it != m_colors.end();) {
        const bool stillShown =
            std::any_of(shown.begin(), shown.end(), [&](const Shown &s) { return s.network == it->first; });
        it = stillShown ? std::next(it) : m_colors.erase(it);
    }

    resizeSeries(shown.size());
    QStringList named;
    for (size_t i = 0; i < shown.size(); ++i) {
        SegmentSeries &series = m_segments[i];
        series.network = shown[i].network;
        const QColor color = colorOf(series.network);
        // Set only what changed: each change lays the legend out anew.
        const QString signalName = loc(QT_TRANSLATE_NOOP("Velto", "LinkHistorySignalSeries")).arg(series.network);
        if (series.signal->name() != signalName) {
            series.signal->setName(signalName);
            series.quality->setName(loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryQualitySeries")).arg(series.network));
        }
        if (series.signal->pen().color() != color) {
            series.signal->setPen(QPen(color, 2));
            series.quality->setPen(QPen(color, 1.5, Qt::DashLine));
        }
        series.signal->replace(shown[i].signal);
        series.quality->replace(shown[i].quality);
        // One legend entry per network, however many segments it has.
        const bool first = !named.contains(series.network);
        named.append(series.network);
        for (QLineSeries *line : {series.signal, series.quality})
            for (QLegendMarker *marker : chart()->legend()->markers(line))
                if (marker->isVisible() != first)
                    marker->setVisible(first);
    }
    describe(from);
}

void LinkHistoryChart::resizeSeries(size_t count)
{
    while (m_segments.size() > count) {
        const SegmentSeries gone = m_segments.back();
        m_segments.pop_back();
        for (QLineSeries *line : {gone.signal, gone.quality}) {
            chart()->removeSeries(line);
            delete line;
        }
    }
    while (m_segments.size() < count) {
        SegmentSeries added{QString(), new QLineSeries, new QLineSeries};
        chart()->addSeries(added.signal);
        added.signal->attachAxis(m_timeAxis);
        added.signal->attachAxis(m_signalAxis);
        chart()->addSeries(added.quality);
        added.quality->attachAxis(m_timeAxis);
        added.quality->attachAxis(m_qualityAxis);
        m_segments.push_back(added);
    }
}

QColor LinkHistoryChart::colorOf(const QString &network)
{
    auto found = m_colors.find(network);
    if (found == m_colors.end()) {
        int color = 0;
        for (; color < int(kPalette.size()); ++color) {
            const bool taken = std::any_of(m_colors.begin(), m_colors.end(),
                                           [color](const auto &entry) { return entry.second == color; });
            if (!taken)
                break;
        }
        // More networks than colours: they share, the legend tells them apart.
        found = m_colors.emplace(network, color % int(kPalette.size())).first;
    }
    return kPalette[size_t(found->second)];
}

void LinkHistoryChart::describe(int64_t from)
{
    // What a screen reader says: the latest values, then the range shown.
    int minDb = std::numeric_limits<int>::max(), maxDb = std::numeric_limits<int>::min();
    int minQ = std::numeric_limits<int>::max(), maxQ = std::numeric_limits<int>::min();
    for (int i = 0; i < m_history.size(); ++i) {
        const SignalHistory::Sample s = m_history.at(i);
        if (s.gap || s.timeMs < from)
            continue;
        minDb = std::min(minDb, int(s.signalDb));
        maxDb = std::max(maxDb, int(s.signalDb));
        minQ = std::min(minQ, int(s.quality));
        maxQ = std::max(maxQ, int(s.quality));
    }
    if (minDb > maxDb) {
        setAccessibleDescription(loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryEmpty")));
        return;
    }
    const QLocale locale;
    const SignalHistory::Sample latest = m_history.latest();
    const QString now = latest.gap
        ? loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryNowNone"))
        : loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryNow"))
              .arg(latest.network, locale.toString(latest.signalDb), locale.toString(latest.quality));
    const QString range =
        loc(QT_TRANSLATE_NOOP("Velto", "LinkHistoryRange"))
            .arg(locale.toString(minDb), locale.toString(maxDb), locale.toString(minQ), locale.toString(maxQ));
    setAccessibleDescription(now + QLatin1Char(' ') + range);
}
