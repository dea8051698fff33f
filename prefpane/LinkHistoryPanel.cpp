/*
 * Turns each status result into one sample of the link history, with no driver call of its own,
 * and tells the chart. recordStatus and recordPause add to the history, and both reach the chart
 * only through changed(), which does nothing until wireView() has built the chart.
 */
#include "LinkHistoryPanel.h"

#include "LinkHistoryChart.h"
#include "ui_VeltoAdaptorPane.h"

#include <QDateTime>
#include <QGridLayout>

#include <algorithm>

LinkHistoryPanel::LinkHistoryPanel(Ui::VeltoAdaptorPane *ui, QObject *parent) :
    QObject(parent), m_ui(ui), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void LinkHistoryPanel::wireView()
{
    m_chart = new LinkHistoryChart(m_history, m_ui->grpCurrentStatus);
    m_chart->setObjectName(QStringLiteral("m_chartLinkHistory"));
    // Below whatever the form puts in the status area, across both columns.
    QGridLayout *layout = m_ui->layCurrentStatus;
    // The row count is the first free row, so the chart sits below every existing row.
    layout->addWidget(m_chart, layout->rowCount(), 0, 1, layout->columnCount());
}

void LinkHistoryPanel::recordStatus(const pane::jobs::StatusResult &result)
{
    using pane::jobs::StatusStep;
    // Searched from the end, since an attach adds a nested status read before the tick's own.
    const auto read = std::find_if(result.steps.rbegin(), result.steps.rend(),
                                   [](const StatusStep &step) { return step.kind == StatusStep::StatusRead; });
    const NetProperties *net = read != result.steps.rend() ? read->snapshot.netProps.get() : nullptr;
    // A card found gone after its status was read has no link either.
    m_history.addStatus(m_clock(), result.attached ? net : nullptr);
    changed();
}

void LinkHistoryPanel::recordPause()
{
    // No gap before any sample, and never two in a row.
    if (m_history.isEmpty() || m_history.latest().gap)
        return;
    m_history.addGap(m_clock());
    changed();
}

void LinkHistoryPanel::changed()
{
    if (m_chart)
        m_chart->historyChanged();
}
