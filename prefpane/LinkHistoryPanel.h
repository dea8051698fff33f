#pragma once

#include "DriverJobs.h"
#include "LinkHistoryChart.h"

#include "velto/SignalHistory.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace Ui {
class VeltoAdaptorPane;
}

/// The link history of the current-status area: one sample of the joined
/// network's signal per status tick, from what the tick already read (no
/// driver call of its own), and the chart that shows the last ten minutes.
/// Samples are taken whether or not the chart is on screen; the chart draws
/// only when it is.
class LinkHistoryPanel final : public QObject {
    Q_OBJECT
public:
    /// Milliseconds since the epoch: the chart's time axis shows clock time.
    using Clock = std::function<int64_t()>;

    explicit LinkHistoryPanel(Ui::VeltoAdaptorPane *ui, QObject *parent = nullptr);

    /// Puts the chart below the current status (once, with the view).
    void wireView();

    /// Tests and the report step time on their own.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    const SignalHistory &history() const { return m_history; }
    /// Null until the view is built.
    LinkHistoryChart *chart() const { return m_chart; }

    /// A tick's (or the selection's) result: the last status it read is the
    /// sample; a tick that read none (no card, not attached) is a gap, and
    /// so is a status without a joined network.
    void recordStatus(const pane::jobs::StatusResult &result);
    /// The pane stops watching (it is unselected): the time until it looks
    /// again is unknown, not a line from the last value to the next.
    void recordPause();

private:
    void changed();

    Ui::VeltoAdaptorPane *const m_ui;
    SignalHistory m_history;
    Clock m_clock;
    QPointer<LinkHistoryChart> m_chart;  // a child of the view
};
