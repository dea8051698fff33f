// The pane as the host sees it: its view and lifecycle, and what its panels
// tell one another.
#include "CVNVeltoPrefPane.h"

#include "ui_VeltoAdaptorPane.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

CVNVeltoPrefPane::CVNVeltoPrefPane(const velto::PaneBundle &bundle, QWidget *hostWindow, QObject *parent) :
    velto::PreferencePane(bundle, hostWindow, parent), m_driver(std::make_unique<PaneDriver>()),
    m_ui(std::make_unique<Ui::VeltoAdaptorPane>()),
    m_status(std::make_unique<CurrentStatusPanel>(*m_driver, m_ui.get())),
    m_settings(std::make_unique<AdaptorSettingsPanel>(*m_driver, m_ui.get(), statusAreaReport())),
    m_available(std::make_unique<AvailableNetsPanel>(*m_driver, m_ui.get())),
    m_preferred(std::make_unique<PreferredNetsPanel>(
        *m_driver, m_ui.get(), [this](const Alert &alert) { return runAlert(alert); }, statusAreaReport())),
    m_linkHistory(std::make_unique<LinkHistoryPanel>(m_ui.get())),
    m_notifications(std::make_unique<NotificationsOption>())
{
    connectPanels();
}

CVNVeltoPrefPane::~CVNVeltoPrefPane()
{
    // First: the call in flight ends at once and no result reaches a panel
    // that is going.
    m_driver->stop();
    // The view's widgets send signals to the panels while they are being
    // destroyed: they must go while the pane is still whole.
    discardMainView();
}

pane::ActionReport CVNVeltoPrefPane::statusAreaReport()
{
    return {[this](const QString &running) { return m_status->beginAction(running); },
            [this](int action, const QString &failure) { m_status->endAction(action, failure); }};
}

PrefNetsDrawer *CVNVeltoPrefPane::preferredNetsDrawer() const
{
    return m_ui->m_drwrProfiledNets;
}

void CVNVeltoPrefPane::connectPanels()
{
    m_status->setScanPendingQuery([this] { return m_available->isScanStarted(); });
    connect(m_status.get(), &CurrentStatusPanel::attached, this, &CVNVeltoPrefPane::showAttached);
    connect(m_status.get(), &CurrentStatusPanel::unattached, this, &CVNVeltoPrefPane::showUnattached);
    // An attach scans the networks in range anew once its first status is
    // shown, and so does the selection: the table follows.
    connect(m_status.get(), &CurrentStatusPanel::scanStarted, m_available.get(),
            &AvailableNetsPanel::scanStartedByRefresh);
    connect(m_status.get(), &CurrentStatusPanel::statusRead, m_settings.get(),
            &AdaptorSettingsPanel::followCardRadioState);
    connect(m_settings.get(), &AdaptorSettingsPanel::cardInfoRead, m_status.get(), &CurrentStatusPanel::_setInfoTexts);
    connect(m_status.get(), &CurrentStatusPanel::statusResultShown, m_linkHistory.get(),
            &LinkHistoryPanel::recordStatus);
    connect(m_status.get(), &CurrentStatusPanel::statusShown, this, [this] {
        if (m_firstStatusPending) {
            m_firstStatusPending = false;
            emit firstStatusShown();
        }
        emit statusShown();
    });
    // While a connect runs, no table starts another.
    connect(m_preferred.get(), &PreferredNetsPanel::connectingChanged, m_available.get(),
            &AvailableNetsPanel::setConnecting);
    connect(m_preferred.get(), &PreferredNetsPanel::connectFinished, this, &CVNVeltoPrefPane::actionFinished);
    connect(m_settings.get(), &AdaptorSettingsPanel::applyFinished, this, &CVNVeltoPrefPane::actionFinished);
    // One table's row buttons at a time.
    connect(m_available.get(), &AvailableNetsPanel::tableClicked, m_preferred.get(),
            &PreferredNetsPanel::disableRowButtons);
    connect(m_preferred.get(), &PreferredNetsPanel::tableClicked, m_available.get(),
            &AvailableNetsPanel::disableConnect);
    connect(m_available.get(), &AvailableNetsPanel::connectRequested, m_preferred.get(),
            &PreferredNetsPanel::connectToAvailableNet);
    connect(m_available.get(), &AvailableNetsPanel::networkRevealed, this,
            [this](const std::shared_ptr<const ScanInfo> &entry) {
                // An open sheet is the user's: no second one over it.
                if (m_sheet && !m_sheet->isVisible())
                    m_preferred->askForMissingKey(entry);
            });
    connect(this, &PreferencePane::revealRequested, this, &CVNVeltoPrefPane::revealAnchor);
}

void CVNVeltoPrefPane::revealAnchor(const QString &anchor)
{
    const QString network = QStringLiteral("network:");
    if (anchor.startsWith(network) && m_view)
        m_available->revealNetwork(anchor.mid(network.size()));
}

QWidget *CVNVeltoPrefPane::createMainView()
{
    // Before the form is set up: it translates its texts as it is made.
    if (!m_formTranslations)
        m_formTranslations = pane::installFormTranslations();
    auto *view = new QWidget;
    m_ui->setupUi(view);
    m_view = view;
    // The sheet is a window-modal dialog of the window the view lives in.
    m_sheet = new NetPropertiesSheet([this](const Alert &alert) { return runAlert(alert); }, view);
    m_status->wireView();
    m_settings->wireView();
    m_available->wireView();
    m_preferred->wireView();
    m_linkHistory->wireView();
    m_notifications->wireView(m_ui->layMainColumn);
    connect(m_ui->m_btnShowPreferredNets, &QPushButton::clicked, this, &CVNVeltoPrefPane::togglePreferredNetworkDrawer);
    connectSheet();
    return view;
}

void CVNVeltoPrefPane::connectSheet()
{
    connect(m_preferred.get(), &PreferredNetsPanel::newNetPropertiesRequested, m_sheet,
            &NetPropertiesSheet::_showNewNetPropertiesSheet);
    connect(m_preferred.get(), &PreferredNetsPanel::availableNetPropertiesRequested, m_sheet,
            &NetPropertiesSheet::_showAvailableNetPropertiesSheet);
    connect(m_preferred.get(), &PreferredNetsPanel::preferredNetPropertiesRequested, m_sheet,
            &NetPropertiesSheet::_showPreferredNetPropertiesSheet);
    connect(m_sheet, &NetPropertiesSheet::newNetPropsAccepted, m_preferred.get(),
            &PreferredNetsPanel::newNetPropsSheetDidEnd);
    connect(m_sheet, &NetPropertiesSheet::prefNetPropsAccepted, m_preferred.get(),
            &PreferredNetsPanel::prefNetPropsSheetDidEnd);
    // After the sheet's own ending (connected first), which hands OK's
    // record on: a reload of the list held back meanwhile follows it.
    connect(m_sheet, &QDialog::finished, m_preferred.get(), &PreferredNetsPanel::sheetClosed);
}

int CVNVeltoPrefPane::runAlert(const Alert &alert)
{
    if (m_alertRunner)
        return m_alertRunner(alert);
    // An alert about the sheet is the sheet's: it blocks the sheet, takes
    // the keyboard from it and gives it back when it ends.
    QWidget *parent = alert.parent ? alert.parent : hostWindow() ? hostWindow() : m_view.data();
    QMessageBox box(QMessageBox::Warning, alert.title, alert.message, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::WindowModal);
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < alert.buttons.size(); ++i) {
        // The first button is the default: Return chooses it.
        auto *b = box.addButton(alert.buttons.at(i), i == 0 ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        buttons.append(b);
        if (i == 0) {
            box.setDefaultButton(static_cast<QPushButton *>(b));
            box.setEscapeButton(b);
        }
    }
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen < 0 ? 0 : int(chosen);
}

// ---------------------------------------------------------------- lifecycle

void CVNVeltoPrefPane::didSelect()
{
    if (!mainView())
        return;
    // The status shows nothing read, no scan runs, the preferred networks
    // come from their file, no adaptor setting is staged.
    m_status->showNoStatus();
    m_available->resetScan();
    m_preferred->reloadForSelection();
    m_sheet->loadPopups();
    m_settings->resetSettings();
    m_notifications->reload();
    // Unattached until the attach succeeds, which shows the card's settings
    // and status and starts a scan; the networks in range are scanned anew
    // after it in any case. The first status is reported when that is
    // shown; no tick starts before.
    m_status->_setUnattached();
    m_firstStatusPending = true;
    m_status->refreshForSelection();
    m_status->startStatusTimer();
}

void CVNVeltoPrefPane::willUnselect()
{
    if (!m_view)
        return;
    m_preferred->closeDrawer();
    m_status->stopStatusTimer();
    m_linkHistory->recordPause();
    m_available->stopScan();
    // An open sheet ends as cancelled: its record must not stay half edited.
    if (m_sheet->isVisible())
        m_sheet->cancelNetProperties();
    m_preferred->stopWatching();
    // Nothing waits here: jobs still running finish on the driver thread,
    // their results are not shown, and the detach follows them.
    m_firstStatusPending = false;
    m_driver->forgetPending();
    m_driver->post([](VeltoNIC &nic) { nic.detachFromDriver(); });
}

void CVNVeltoPrefPane::showAttached(const NicSnapshot &card)
{
    m_available->setAttached();
    m_preferred->setAttached();
    if (m_sheet)
        m_sheet->setCardChannels(card.netProps->allowedChannels());
    // The card as read at the attach: its settings and information are
    // shown before the first status after it.
    m_settings->setAttached(card);
}

void CVNVeltoPrefPane::showUnattached()
{
    m_available->setUnattached();
    m_preferred->setUnattached();
    m_settings->setUnattached();
}

void CVNVeltoPrefPane::togglePreferredNetworkDrawer()
{
    if (m_view)
        m_preferred->togglePreferredNetworkDrawer(hostWindow() ? hostWindow() : m_view->window());
}

void CVNVeltoPrefPane::setStatusInterval(int ms)
{
    m_status->setStatusInterval(ms);
}
