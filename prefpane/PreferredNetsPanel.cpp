#include "PreferredNetsPanel.h"

#include "AvailableNetsPanel.h"
#include "DriverJobs.h"
#include "PaneDriver.h"
#include "PrefNetsDrawer.h"
#include "PreferredNetsModel.h"
#include "ui_VeltoAdaptorPane.h"

#include "velto/VeltoNIC.h"

#include <QPushButton>

using pane::localizedString;

PreferredNetsPanel::PreferredNetsPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, pane::AlertRunner runAlert,
                                       pane::ActionReport report, QObject *parent) :
    QObject(parent),
    m_driver(driver), m_ui(ui), m_runAlert(std::move(runAlert)), m_report(std::move(report)),
    m_preferredModel(new PreferredNetsModel(this))
{
    // A change of the list leaves no row selected; before the selection
    // model hears of it, so that it has nothing to report. The row buttons
    // follow once the change is made (rowButtonsFollowSelection). A move, by
    // a drop too, is stored like every change (also one that kept the
    // order).
    connect(m_preferredModel, &QAbstractItemModel::rowsAboutToBeInserted, this, &PreferredNetsPanel::forgetSelection);
    connect(m_preferredModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PreferredNetsPanel::forgetSelection);
    connect(m_preferredModel, &QAbstractItemModel::rowsAboutToBeMoved, this, &PreferredNetsPanel::forgetSelection);
    connect(m_preferredModel, &PreferredNetsModel::rowsReordered, this, [this] {
        forgetSelection();
        _savePrefNets();
    });
}

void PreferredNetsPanel::wireView()
{
    QTableView *table = m_ui->m_tblvPreferredNets;
    table->setModel(m_preferredModel);
    pane::showRowsAtLeast(table, AvailableNetsPanel::kRowsShown);
    // A change of the list drops the chosen row without a word from the
    // selection model: the buttons must not stay on for a row gone.
    connect(m_preferredModel, &QAbstractItemModel::modelReset, this, &PreferredNetsPanel::rowButtonsFollowSelection);
    connect(m_preferredModel, &QAbstractItemModel::rowsInserted, this, &PreferredNetsPanel::rowButtonsFollowSelection);
    connect(m_preferredModel, &QAbstractItemModel::rowsRemoved, this, &PreferredNetsPanel::rowButtonsFollowSelection);
    connect(m_preferredModel, &QAbstractItemModel::rowsMoved, this, &PreferredNetsPanel::rowButtonsFollowSelection);
    // A click, or a selection moved with the keyboard, counts as a row click.
    connect(table, &QTableView::clicked, this, &PreferredNetsPanel::preferredNetTableWasClicked);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PreferredNetsPanel::preferredNetTableWasClicked);
    connect(m_ui->m_btnPreferredNetConnect, &QPushButton::clicked, this,
            &PreferredNetsPanel::connectToSelectedPreferredNet);
    connect(table, &QTableView::doubleClicked, this, &PreferredNetsPanel::connectToSelectedPreferredNet);
    pane::onReturnKey(table, [this] { connectToSelectedPreferredNet(); });
    connect(m_ui->m_btnPreferredNetProperties, &QPushButton::clicked, this,
            &PreferredNetsPanel::setPreferredNetProperties);
    connect(m_ui->m_btnPreferredNetCreate, &QPushButton::clicked, this, &PreferredNetsPanel::createPreferredNet);
    connect(m_ui->m_btnPreferredNetRemove, &QPushButton::clicked, this, &PreferredNetsPanel::removePreferredNet);
}

const PreferredNetworks::List &PreferredNetsPanel::preferredNets() const
{
    return m_preferredModel->preferredNets();
}

void PreferredNetsPanel::reloadForSelection()
{
    _loadPrefNets();
    QTableView *table = m_ui->m_tblvPreferredNets;
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setDragDropOverwriteMode(false);
    table->setDefaultDropAction(Qt::CopyAction);
    table->setDropIndicatorShown(true);
    m_ui->m_btnPreferredNetCreate->setEnabled(true);
    m_ui->m_btnPreferredNetRemove->setEnabled(false);
    m_ui->m_btnPreferredNetProperties->setEnabled(false);
    // A connect of an earlier selection reports nothing any more.
    if (m_connecting > 0)
        setConnecting(-m_connecting);
    setConnectEnabled(false);
}

void PreferredNetsPanel::setUnattached()
{
    setConnectEnabled(false);
    m_ui->m_tblvPreferredNets->setEnabled(false);
}

void PreferredNetsPanel::setAttached()
{
    m_ui->m_tblvPreferredNets->setEnabled(true);
}

void PreferredNetsPanel::setConnectEnabled(bool enabled)
{
    ++m_connectDecision;
    m_connectWanted = enabled;
    m_ui->m_btnPreferredNetConnect->setEnabled(enabled && m_connecting == 0);
}

void PreferredNetsPanel::setConnecting(int delta)
{
    const bool was = m_connecting > 0;
    m_connecting += delta;
    const bool now = m_connecting > 0;
    m_ui->m_btnPreferredNetConnect->setEnabled(m_connectWanted && !now);
    if (was != now)
        emit connectingChanged(now);
}

void PreferredNetsPanel::rowButtonsFollowSelection()
{
    if (pane::selectedRow(m_ui->m_tblvPreferredNets) < 0)
        disableRowButtons();
}

void PreferredNetsPanel::disableRowButtons()
{
    setConnectEnabled(false);
    m_ui->m_btnPreferredNetProperties->setEnabled(false);
    m_ui->m_btnPreferredNetRemove->setEnabled(false);
}

// --------------------------------------------------------------------- drawer

void PreferredNetsPanel::closeDrawer()
{
    m_ui->m_drwrProfiledNets->closeNow();
    m_ui->m_btnShowPreferredNets->setText(
        localizedString(QT_TRANSLATE_NOOP("Velto", "ButtonLabelOpenPreferredNetDrawer")));
}

void PreferredNetsPanel::togglePreferredNetworkDrawer(QWidget *window)
{
    PrefNetsDrawer *drawer = m_ui->m_drwrProfiledNets;
    drawer->setParentWindow(window);
    // The title names what the next press does.
    const bool opening = drawer->state() == PrefNetsDrawer::Closed || drawer->state() == PrefNetsDrawer::Closing;
    m_ui->m_btnShowPreferredNets->setText(
        localizedString(opening ? QT_TRANSLATE_NOOP("Velto", "ButtonLabelClosePreferredNetDrawer")
                                : QT_TRANSLATE_NOOP("Velto", "ButtonLabelOpenPreferredNetDrawer")));
    drawer->toggle();
}

// ---------------------------------------------------------- table and buttons

std::shared_ptr<NetProperties> PreferredNetsPanel::selectedNet() const
{
    return m_preferredModel->network(pane::selectedRow(m_ui->m_tblvPreferredNets));
}

void PreferredNetsPanel::preferredNetTableWasClicked()
{
    if (pane::selectedRow(m_ui->m_tblvPreferredNets) < 0) {
        disableRowButtons();
        return;
    }
    // Connect follows the card's presence; a later click, or the other
    // table, decides anew meanwhile.
    const unsigned decision = ++m_connectDecision;
    m_driver.post<bool>([](VeltoNIC &nic) { return nic.cardIsPresent(); }, this,
                        [this, decision](bool present) {
                            if (present && decision == m_connectDecision)
                                setConnectEnabled(true);
                        });
    m_ui->m_btnPreferredNetProperties->setEnabled(true);
    m_ui->m_btnPreferredNetRemove->setEnabled(true);
    emit tableClicked();
}

void PreferredNetsPanel::connectToSelectedPreferredNet()
{
    if (m_connecting > 0)
        return;  // one connect at a time from the tables (a double click too)
    const int row = pane::selectedRow(m_ui->m_tblvPreferredNets);
    const std::shared_ptr<NetProperties> record = m_preferredModel->network(row);
    if (!record)
        return;
    _movePrefNetFrom(row, 0);
    join(*record);
}

void PreferredNetsPanel::setPreferredNetProperties()
{
    if (const std::shared_ptr<NetProperties> record = selectedNet())
        emit preferredNetPropertiesRequested(record, record->deepCopy());
}

void PreferredNetsPanel::createPreferredNet()
{
    emit newNetPropertiesRequested(std::make_shared<NetProperties>(), m_driver.snapshot().netProps->allowedChannels());
}

void PreferredNetsPanel::removePreferredNet()
{
    const std::shared_ptr<NetProperties> record = selectedNet();
    if (!record)
        return;
    const pane::Alert alert{
        localizedString(QT_TRANSLATE_NOOP("Velto", "Delete")),
        localizedString(QT_TRANSLATE_NOOP("Velto", "AreYouSureMsg")).arg(record->description()),
        {localizedString(QT_TRANSLATE_NOOP("Velto", "No")), localizedString(QT_TRANSLATE_NOOP("Velto", "Yes"))}};
    if (m_runAlert(alert) == 0)
        return;  // "No", the default
    // The alert ran its own event loop: remove the record itself, wherever
    // it is now.
    const int row = m_preferredModel->rowOf(record);
    if (row < 0)
        return;
    m_preferredModel->removeRows(row, 1);
    disableRowButtons();
    _savePrefNets();
}

// ------------------------------------------------------------------ connecting

void PreferredNetsPanel::connectToAvailableNet(const std::shared_ptr<const ScanInfo> &entry)
{
    const NetworkJoin::Choice choice =
        NetworkJoin::choose(preferredNets(), *entry, m_driver.snapshot().netProps->allowedChannels());
    switch (choice.way) {
    case NetworkJoin::Way::Preferred:
        join(*choice.record);
        _movePrefNetFrom(choice.index, 0);
        break;
    case NetworkJoin::Way::NewPreferred:
        join(*choice.record);
        addToTop(choice.record);
        break;
    case NetworkJoin::Way::KeyForPreferred:
    case NetworkJoin::Way::KeyForNew:
        askForKey(choice, *entry);
        break;
    }
}

void PreferredNetsPanel::askForMissingKey(const std::shared_ptr<const ScanInfo> &entry)
{
    const NetworkJoin::Choice choice =
        NetworkJoin::choose(preferredNets(), *entry, m_driver.snapshot().netProps->allowedChannels());
    if (choice.needsKey())
        askForKey(choice, *entry);
}

void PreferredNetsPanel::askForKey(const NetworkJoin::Choice &choice, const ScanInfo &entry)
{
    if (choice.way == NetworkJoin::Way::KeyForNew) {
        emit availableNetPropertiesRequested(choice.record);
        return;
    }
    // In range with WEP, stored without: the user completes the key. What
    // the entry held before is kept so that Cancel can undo it.
    const std::shared_ptr<NetProperties> atOpening = choice.record->deepCopy();
    choice.record->setPrivacy(entry.privacy());
    emit preferredNetPropertiesRequested(choice.record, atOpening);
}

void PreferredNetsPanel::newNetPropsSheetDidEnd(std::shared_ptr<NetProperties> record)
{
    addToTop(record);
    join(*record);
}

void PreferredNetsPanel::prefNetPropsSheetDidEnd(std::shared_ptr<NetProperties> record)
{
    // The edited record itself moves to the top, even when it now shares its
    // name with an entry above it.
    const int row = m_preferredModel->rowOf(record);
    if (row >= 0)
        _movePrefNetFrom(row, 0);
    else
        _savePrefNets();
    join(*record);
}

void PreferredNetsPanel::join(const NetProperties &record)
{
    // The controller keeps the key it is given: the job joins with a record
    // of its own, as the entry is now.
    const std::shared_ptr<const NetProperties> copy = record.deepCopy();
    const QString name = record.name();
    const int action = m_report.begin(localizedString(QT_TRANSLATE_NOOP("Velto", "ConnectingTo")).arg(name));
    setConnecting(+1);
    m_driver.post<NetworkJoin::Steps>([copy](VeltoNIC &nic) { return NetworkJoin::join(nic, *copy); }, this,
                                      [this, action, name](NetworkJoin::Steps result) {
                                          m_driver.setSnapshot(result.snapshot);
                                          m_report.end(action, joinFailureText(name, result));
                                          setConnecting(-1);
                                          emit connectFinished();
                                      });
}

QString PreferredNetsPanel::joinFailureText(const QString &name, const NetworkJoin::Steps &result)
{
    QStringList words;
    if (result.joinFailed())
        words << localizedString(QT_TRANSLATE_NOOP("Velto", "JoinFailedMsg")).arg(name);
    if (result.channelRefused())
        words << localizedString(QT_TRANSLATE_NOOP("Velto", "ChannelRefusedMsg")).arg(*result.channel);
    return words.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------- the list

bool PreferredNetsPanel::_movePrefNetFrom(int from, int to)
{
    return m_preferredModel->moveRows({}, from, 1, {}, to);
}

void PreferredNetsPanel::addToTop(std::shared_ptr<NetProperties> record)
{
    m_preferredModel->insertNetwork(0, std::move(record));
    _savePrefNets();
}

void PreferredNetsPanel::forgetSelection()
{
    // reset(): cleared without a word to the row-click handler.
    if (QTableView *table = m_ui->m_tblvPreferredNets; table && table->selectionModel())
        table->selectionModel()->reset();
}

void PreferredNetsPanel::_loadPrefNets()
{
    m_preferredModel->setPreferredNets(PreferredNetworks::load());
}

void PreferredNetsPanel::_savePrefNets()
{
    // A failed save is not reported; the list keeps the change and the
    // next save writes it.
    PreferredNetworks::save(preferredNets());
}
