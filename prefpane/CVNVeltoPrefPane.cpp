// The pane as the host sees it: its view and lifecycle, and what its panels
// tell one another.
#include "CVNVeltoPrefPane.h"

#include "ui_VeltoAdaptorPane.h"

#include <QMessageBox>
#include <QPushButton>

CVNVeltoPrefPane::CVNVeltoPrefPane(const velto::PaneBundle &bundle, QWidget *hostWindow, QObject *parent)
    : velto::PreferencePane(bundle, hostWindow, parent)
    , m_veltoNIC(std::make_unique<VeltoNIC>())
    , m_ui(std::make_unique<Ui::VeltoAdaptorPane>())
    , m_status(std::make_unique<CurrentStatusPanel>(*m_veltoNIC, m_ui.get()))
    , m_settings(std::make_unique<AdaptorSettingsPanel>(*m_veltoNIC, m_ui.get()))
    , m_available(std::make_unique<AvailableNetsPanel>(*m_veltoNIC, m_ui.get()))
    , m_preferred(std::make_unique<PreferredNetsPanel>(*m_veltoNIC, m_ui.get(),
                                                       [this](const Alert &alert) { return runAlert(alert); }))
{
    connectPanels();
}

CVNVeltoPrefPane::~CVNVeltoPrefPane()
{
    // The view's widgets send signals to the panels while they are being
    // destroyed: they must go while the pane is still whole.
    discardMainView();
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
    // Attached: the networks in range are scanned anew once the first status
    // is shown.
    connect(m_status.get(), &CurrentStatusPanel::attachedStatusShown, m_available.get(), &AvailableNetsPanel::rescan);
    connect(m_status.get(), &CurrentStatusPanel::statusRead, m_settings.get(),
            &AdaptorSettingsPanel::followCardRadioState);
    connect(m_settings.get(), &AdaptorSettingsPanel::cardInfoRead, m_status.get(), &CurrentStatusPanel::_setInfoTexts);
    // One table's row buttons at a time.
    connect(m_available.get(), &AvailableNetsPanel::tableClicked, m_preferred.get(),
            &PreferredNetsPanel::disableRowButtons);
    connect(m_preferred.get(), &PreferredNetsPanel::tableClicked, m_available.get(),
            &AvailableNetsPanel::disableConnect);
    connect(m_available.get(), &AvailableNetsPanel::connectRequested, m_preferred.get(),
            &PreferredNetsPanel::connectToAvailableNet);
}

QWidget *CVNVeltoPrefPane::createMainView()
{
    auto *view = new QWidget;
    m_ui->setupUi(view);
    m_view = view;
    // The sheet is a window-modal dialog of the window the view lives in.
    m_sheet = new NetPropertiesSheet([this](const Alert &alert) { return runAlert(alert); }, view);
    m_settings->wireView();
    m_available->wireView();
    m_preferred->wireView();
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
}

int CVNVeltoPrefPane::runAlert(const Alert &alert)
{
    if (m_alertRunner)
        return m_alertRunner(alert);
    QWidget *parent = hostWindow() ? hostWindow() : m_view.data();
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
    // Unattached until the attach succeeds, which shows the card's settings
    // and status and starts a scan.
    m_status->_setUnattached();
    m_status->_attachOnce();
    m_status->startStatusTimer();
    m_available->rescan();

    emit firstStatusShown();
}

void CVNVeltoPrefPane::willUnselect()
{
    if (!m_view)
        return;
    m_preferred->closeDrawer();
    m_status->stopStatusTimer();
    m_available->stopScan();
    // An open sheet ends as cancelled: its record must not stay half edited.
    if (m_sheet->isVisible())
        m_sheet->cancelNetProperties();
    m_veltoNIC->detachFromDriver();
}

void CVNVeltoPrefPane::showAttached()
{
    m_available->setAttached();
    m_preferred->setAttached();
    // Reads the card: its settings and information are shown before the
    // first status after the attach.
    m_settings->setAttached();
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
