#include "CurrentStatusPanel.h"

#include "PaneCommon.h"
#include "ui_VeltoAdaptorPane.h"

#include "velto/VeltoNIC.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {
const QString kNone = QStringLiteral("None");
} // namespace

CurrentStatusPanel::CurrentStatusPanel(VeltoNIC &nic, Ui::VeltoAdaptorPane *ui, QObject *parent)
    : QObject(parent)
    , m_veltoNIC(nic)
    , m_ui(ui)
{
}

const QColor &CurrentStatusPanel::linkBadColor()
{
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
    return {m_ui->m_txtCurrName, m_ui->m_txtCurrType, m_ui->m_txtCurrChannel, m_ui->m_txtCurrLinkState};
}

CurrentStatusPanel::Labels CurrentStatusPanel::infoLabels() const
{
    return {m_ui->m_txtInfoMacAddress, m_ui->m_txtInfoPrimaryFirmware, m_ui->m_txtInfoSecondaryFirmware,
            m_ui->m_txtInfoDriverVersion};
}

void CurrentStatusPanel::setTexts(const Labels &labels, const std::array<QString, 4> &texts)
{
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i]->setText(texts[i]);
}

void CurrentStatusPanel::_setCurrTexts()
{
    const auto net = m_veltoNIC.netProps();
    setTexts(currLabels(), {net->name(), net->typeStr(), net->channelStr(), net->linkStateStr()});
}

void CurrentStatusPanel::_setInfoTexts()
{
    setTexts(infoLabels(), {m_veltoNIC.cardMacAddress(), m_veltoNIC.cardPrimaryFirmwareStr(),
                            m_veltoNIC.cardSecondaryFirmwareStr(), m_veltoNIC.driverVersion()});
}

void CurrentStatusPanel::setLinkStateColor(const QColor &color)
{
    QPalette palette = m_ui->m_txtCurrLinkState->palette();
    palette.setColor(QPalette::WindowText, color);
    m_ui->m_txtCurrLinkState->setPalette(palette);
}

void CurrentStatusPanel::showNoStatus()
{
    setTexts(currLabels(), {kNone, kNone, kNone, kNone});
    setLinkStateColor(linkBadColor());
    m_ui->m_pbarCurrSignalStrength->setValue(0);
    m_ui->m_txtStatusMessage->setText(QString());
    setTexts(infoLabels(), {kNone, kNone, kNone, kNone});
}

void CurrentStatusPanel::startStatusTimer()
{
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        connect(m_statusTimer, &QTimer::timeout, this, &CurrentStatusPanel::updateCurrentStatus);
    }
    m_statusTimer->start(kStatusIntervalMs);
}

void CurrentStatusPanel::stopStatusTimer()
{
    if (m_statusTimer)
        m_statusTimer->stop();
}

void CurrentStatusPanel::_setUnattached()
{
    setTexts(currLabels(), {kNone, kNone, kNone, kNone});
    m_ui->m_txtStatusMessage->setText(pane::localizedString(QStringLiteral("NoDeviceAttached")));
    m_ui->m_pbarCurrSignalStrength->setValue(0);
    setTexts(infoLabels(), {kNone, kNone, kNone, kNone});
    emit unattached();
}

bool CurrentStatusPanel::_attachOnce()
{
    if (m_bAttaching)
        return false;
    m_bAttaching = true;
    m_bDriverAttatched = m_veltoNIC.attachToDriver();
    if (m_bDriverAttatched)
        _setAttached();
    m_bAttaching = false;
    if (m_bDriverAttatched && !m_veltoNIC.connectionIsOpen())
        m_bDriverAttatched = false;  // lost again while its settings were read
    if (!m_bDriverAttatched)
        _setUnattached();
    return m_bDriverAttatched;
}

void CurrentStatusPanel::_setAttached()
{
    m_ui->m_txtStatusMessage->setText(QString());
    emit attached();
    updateCurrentStatus();
    emit attachedStatusShown();
}

void CurrentStatusPanel::updateCurrentStatus()
{
    // No status polling of the driver while a scan runs.
    if (m_scanPending && m_scanPending())
        return;
    if (!m_veltoNIC.cardIsPresent()) {
        if (m_bDriverAttatched) {
            m_bDriverAttatched = false;
            _setUnattached();
        }
        return;
    }
    // A card that went and came back between two ticks left us attached to
    // a lost connection: attach again, as when the card returns.
    if (m_bDriverAttatched && !m_veltoNIC.connectionIsOpen())
        m_bDriverAttatched = false;
    // The controller closes its earlier connection before opening anew. One
    // attempt per tick: a card that cannot be read is tried again at the
    // next one, never from inside this one.
    if (!m_bDriverAttatched && !_attachOnce())
        return;

    m_veltoNIC.updateNetProperties();
    m_veltoNIC.updateCardProperties();
    _setCurrTexts();

    const auto net = m_veltoNIC.netProps();
    QColor color = linkBadColor();
    if (net->linkState() == LinkStateConnected) {
        m_ui->m_pbarCurrSignalStrength->setValue(qBound(0, int(net->signalStrengthPct()), 100));
        if (m_veltoNIC.cardDecryptionGood()) {
            m_ui->m_txtStatusMessage->setText(QString());
            color = linkGoodColor();
        } else {
            m_ui->m_txtStatusMessage->setText(pane::localizedString(QStringLiteral("DecryptionBad")));
        }
    } else {
        m_ui->m_pbarCurrSignalStrength->setValue(0);
    }
    setLinkStateColor(color);
    emit statusRead();
}
