/*
 * Shows the adaptor's current status and card information, and runs the status refresh against the
 * driver. refreshForSelection() and each status timer tick post a job to PaneDriver, and
 * showResult() replays that job's steps in order. Each step stores snapshots, fills the labels and
 * emits attached, unattached, statusRead or scanStarted for the other panels. m_bRefreshing keeps
 * one refresh in flight, and a tick is skipped while the scan query reports a started scan. The
 * message line shows the newest running action, else a recent failure, else the status text;
 * beginAction() and endAction() keep that list.
 */
#include "CurrentStatusPanel.h"

#include "PaneCommon.h"
#include "PaneDriver.h"
#include "ui_VeltoAdaptorPane.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace {

// What a value label shows before anything is read.
QString noValue()
{
    // Looked up on each call, so the text follows the translation installed at that time.
    return pane::localizedString(QT_TRANSLATE_NOOP("Velto", "NoValue"));
}

}  // namespace

// The failure timer is a child of the panel and is destroyed with it.
CurrentStatusPanel::CurrentStatusPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, QObject *parent) :
    QObject(parent), m_driver(driver), m_ui(ui), m_failureTimer(new QTimer(this))
{
    m_failureTimer->setSingleShot(true);
    // Once a failure has been shown for kFailureShownMs, it is dropped and the line falls back to
    // a running action or the status text.
    connect(m_failureTimer, &QTimer::timeout, this, [this] {
        m_failureText.clear();
        showMessage();
    });
}

const QColor &CurrentStatusPanel::linkBadColor()
{
    // A function-local static is built once, on the first call; every later call returns the same
    // object.
    static const QColor color = QColor::fromRgbF(0.5f, 0.0f, 0.0f, 1.0f);
    return color;
}

const QColor &CurrentStatusPanel::linkGoodColor()
{
    static const QColor color = QColor::fromRgbF(0.0f, 0.25f, 0.5f, 1.0f);
    return color;
}

CurrentStatusPanel::Labels CurrentStatusPanel::currLabels() const
{
    // The order matches the texts _setCurrTexts() passes: name, type, channel, link state.
    return {m_ui->m_txtCurrName, m_ui->m_txtCurrType, m_ui->m_txtCurrChannel, m_ui->m_txtCurrLinkState};
}

CurrentStatusPanel::Labels CurrentStatusPanel::infoLabels() const
{
    return {m_ui->m_txtInfoMacAddress, m_ui->m_txtInfoPrimaryFirmware, m_ui->m_txtInfoSecondaryFirmware,
            m_ui->m_txtInfoDriverVersion};
}

void CurrentStatusPanel::wireView()
{
    // Room for the usual values from the start: the window keeps its width
    // when the card comes and "None" gives way to real values; a longer
    // value is cut short. The widest usual value is a MAC address; a network
    // name of its length fits too.
    const QString sample = QStringLiteral("00:00:00:00:00:00");
    for (const Labels &labels : {currLabels(), infoLabels()}) {
        for (QLabel *label : labels)
            pane::keepValueLabelWidth(label, sample);
    }
    // A long message wraps instead of widening the window.
    QSizePolicy policy = m_ui->m_txtStatusMessage->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    m_ui->m_txtStatusMessage->setSizePolicy(policy);
}

void CurrentStatusPanel::setTexts(const Labels &labels, const std::array<QString, 4> &texts)
{
    // Index i pairs a label with its text; both lists built in this file hold four entries.
    for (size_t i = 0; i < labels.size(); ++i)
        pane::setElidedText(labels[i], texts[i]);
}

void CurrentStatusPanel::_setCurrTexts(const NetProperties &net)
{
    setTexts(currLabels(), {net.name(), net.typeStr(), net.channelStr(), net.linkStateStr()});
}

void CurrentStatusPanel::_setInfoTexts(const NicSnapshot &card)
{
    setTexts(infoLabels(),
             {card.cardMacAddress, card.cardPrimaryFirmwareStr(), card.cardSecondaryFirmwareStr(), card.driverVersion});
}

void CurrentStatusPanel::setLinkStateColor(const QColor &color)
{
    QPalette palette = m_ui->m_txtCurrLinkState->palette();
    palette.setColor(QPalette::WindowText, color);
    m_ui->m_txtCurrLinkState->setPalette(palette);
}

// ------------------------------------------------------------ status message

void CurrentStatusPanel::setStatusText(const QString &text)
{
    m_statusText = text;
    showMessage();
}

void CurrentStatusPanel::showMessage()
{
    // Priority goes to the newest running action, then an unexpired failure, then the status text.
    // For example, with actions 3 and 5 running, 5's text shows; after endAction(5), 3's text
    // shows.
    const QString &text = !m_actions.empty() ? m_actions.back().second
        : !m_failureText.isEmpty()           ? m_failureText
                                             : m_statusText;
    if (m_ui->m_txtStatusMessage->text() != text)
        m_ui->m_txtStatusMessage->setText(text);
}

int CurrentStatusPanel::beginAction(const QString &running)
{
    // A new action makes an earlier failure old news.
    m_failureText.clear();
    m_failureTimer->stop();
    // Ids only count up, so an id cleared by showNoStatus() is never handed out again, and a late
    // endAction() for it finds nothing.
    m_actions.emplace_back(++m_lastAction, running);
    showMessage();
    return m_lastAction;
}

void CurrentStatusPanel::endAction(int action, const QString &failure)
{
    const auto found =
        std::find_if(m_actions.begin(), m_actions.end(), [action](const auto &a) { return a.first == action; });
    if (found == m_actions.end())
        return;  // from before the pane was selected again
    // Actions may end in any order: only the entry with this id goes.
    m_actions.erase(found);
    if (!failure.isEmpty()) {
        m_failureText = failure;
        // A second failure replaces the first and restarts its full display time.
        m_failureTimer->start(kFailureShownMs);
    }
    showMessage();
}

// --------------------------------------------------------------- lifecycle

void CurrentStatusPanel::showNoStatus()
{
    // What ran for an earlier selection reports nothing any more.
    m_bRefreshing = false;
    // Clearing this list makes a later endAction() from an earlier selection return early.
    m_actions.clear();
    m_failureText.clear();
    m_failureTimer->stop();
    setTexts(currLabels(), {noValue(), noValue(), noValue(), noValue()});
    setLinkStateColor(linkBadColor());
    m_ui->m_pbarCurrSignalStrength->setValue(0);
    setStatusText(QString());
    setTexts(infoLabels(), {noValue(), noValue(), noValue(), noValue()});
}

void CurrentStatusPanel::startStatusTimer()
{
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        connect(m_statusTimer, &QTimer::timeout, this, &CurrentStatusPanel::updateCurrentStatus);
    }
    // start() also restarts an active timer, so calling this again resets the countdown.
    m_statusTimer->start(m_statusIntervalMs);
}

void CurrentStatusPanel::setStatusInterval(int ms)
{
    m_statusIntervalMs = ms;
    // Only a running timer takes the new interval at once; a stopped one takes it at the next
    // startStatusTimer().
    if (m_statusTimer && m_statusTimer->isActive())
        m_statusTimer->start(ms);
}

void CurrentStatusPanel::stopStatusTimer()
{
    if (m_statusTimer)
        m_statusTimer->stop();
}

void CurrentStatusPanel::_setUnattached()
{
    setTexts(currLabels(), {noValue(), noValue(), noValue(), noValue()});
    setStatusText(pane::localizedString(QT_TRANSLATE_NOOP("Velto", "NoDeviceAttached")));
    m_ui->m_pbarCurrSignalStrength->setValue(0);
    setTexts(infoLabels(), {noValue(), noValue(), noValue(), noValue()});
    emit unattached();
}

void CurrentStatusPanel::refreshForSelection()
{
    m_bRefreshing = true;
    // The job's result comes back through showResult(), which clears m_bRefreshing again.
    m_driver.post<pane::jobs::StatusResult>(&pane::jobs::select, this,
                                            [this](pane::jobs::StatusResult r) { showResult(r); });
}

void CurrentStatusPanel::updateCurrentStatus()
{
    // No status polling of the driver while a scan runs.
    if (m_scanPending && m_scanPending())
        return;
    // One refresh at a time: a slow driver must not pile ticks up.
    if (m_bRefreshing)
        return;
    m_bRefreshing = true;
    // The attach state is copied when the job is posted, because the job runs later on the driver
    // thread.
    const bool attached = m_bDriverAttatched;
    m_driver.post<pane::jobs::StatusResult>(
        [attached](VeltoNIC &nic) { return pane::jobs::refreshStatus(nic, attached); }, this,
        [this](pane::jobs::StatusResult r) { showResult(r); });
}

void CurrentStatusPanel::showResult(const pane::jobs::StatusResult &result)
{
    using pane::jobs::StatusStep;
    // Cleared first, so the next tick may post a new refresh.
    m_bRefreshing = false;
    // In the order the refresh made them: the panels show each step as it
    // always was shown right after its driver calls.
    for (const StatusStep &step : result.steps) {
        switch (step.kind) {
        case StatusStep::Unattached:
            m_bDriverAttatched = false;
            _setUnattached();
            break;
        case StatusStep::Attached:
            m_bDriverAttatched = true;
            m_driver.setSnapshot(step.snapshot);
            setStatusText(QString());
            emit attached(step.snapshot);
            break;
        case StatusStep::StatusRead:
            m_driver.setSnapshot(step.snapshot);
            showStatus(step.snapshot);
            emit statusRead(step.snapshot);
            break;
        case StatusStep::ScanStarted:
            emit scanStarted(step.scanStarted);
            break;
        }
    }
    // The result's own attach state is final and overrides whatever the steps set.
    m_bDriverAttatched = result.attached;
    emit statusResultShown(result);
    emit statusShown();
}

void CurrentStatusPanel::showStatus(const NicSnapshot &status)
{
    const NetProperties &net = *status.netProps;
    _setCurrTexts(net);
    QColor color = linkBadColor();
    if (net.linkState() == LinkStateConnected) {
        // Clamped to 0..100: a reading of 130 shows as 100, and -5 shows as 0.
        m_ui->m_pbarCurrSignalStrength->setValue(qBound(0, int(net.signalStrengthPct()), 100));
        if (status.cardDecryptionGood) {
            setStatusText(QString());
            color = linkGoodColor();
        } else {
            // Connected but not decrypting: the link state keeps the bad colour, and the message
            // says why.
            setStatusText(pane::localizedString(QT_TRANSLATE_NOOP("Velto", "DecryptionBad")));
        }
    } else {
        m_ui->m_pbarCurrSignalStrength->setValue(0);
    }
    setLinkStateColor(color);
}
