#pragma once

#include <QChartView>
#include <QColor>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class QLineSeries;
class QValueAxis;
class SignalHistory;

/// The current-status area's chart of the joined network's signal level
/// (left axis, dB) and link quality (right axis) over the last ten
/// minutes, drawn from a SignalHistory. Its time axis counts minutes back
/// from the newest sample (x = 0).
///
/// Each segment of the history (a run of samples of one network without a
/// gap) is a pair of line series of its own, named after its network: the
/// time without a card or a network stays empty rather than drawn as zero,
/// and each network has its colour and its entry in the legend.
///
/// Drawing is the cost, not sampling: while the chart is not on screen it
/// only notes that the history moved on, and draws once when shown. Its
/// accessible description says the latest values and the range shown.
class LinkHistoryChart final : public QChartView {
    Q_OBJECT
public:
    /// How far back the chart reaches from the newest sample.
    static constexpr int64_t kSpanMs = 600'000;

    struct SegmentSeries {
        QString network;
        QLineSeries *signal = nullptr;
        QLineSeries *quality = nullptr;
    };

    /// `history` must outlive the chart.
    explicit LinkHistoryChart(const SignalHistory &history, QWidget *parent = nullptr);

    /// The history has changed: drawn now when on screen, else when shown.
    void historyChanged();

    /// The series drawn, one pair per segment shown, oldest first.
    const std::vector<SegmentSeries> &segmentSeries() const { return m_segments; }
    /// How often the chart was drawn anew (for tests and the cost report).
    int redrawCount() const { return m_redraws; }
    /// The history moved on while the chart was not on screen.
    bool isStale() const { return m_stale; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isOnScreen() const;
    void redraw();
    void resizeSeries(size_t count);
    QColor colorOf(const QString &network);
    void describe(int64_t from);

    const SignalHistory &m_history;
    QValueAxis *m_timeAxis;
    QValueAxis *m_signalAxis;
    QValueAxis *m_qualityAxis;
    std::vector<SegmentSeries> m_segments;
    // Each network keeps its colour while it is shown.
    std::map<QString, int> m_colors;
    bool m_stale = false;
    int m_redraws = 0;
};
