#include "PreferredNetsPanel.h"

#include "AvailableNetsPanel.h"
#include "DriverJobs.h"
#include "PaneDriver.h"
#include "PrefNetsDrawer.h"
#include "PreferredNetsModel.h"
#include "ui_VeltoAdaptorPane.h"

#include "velto/VeltoNIC.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

using pane::localizedString;

namespace {

using List = PreferredNetworks::List;

// Whole records and lists, compared as the file would hold them.
bool sameRecord(const std::shared_ptr<NetProperties> &a, const std::shared_ptr<NetProperties> &b)
{
    return a && b && PreferredNetworks::archivedData({a}) == PreferredNetworks::archivedData({b});
}

bool sameList(const List &a, const List &b)
{
    return a.size() == b.size() && PreferredNetworks::archivedData(a) == PreferredNetworks::archivedData(b);
}

// The entry named `name` nearest to `hint` that `wanted` accepts; -1 when none.
int nearestNamed(const List &list, const QString &name, int hint,
                 const std::function<bool(const std::shared_ptr<NetProperties> &)> &wanted = {})
{
    int best = -1;
    for (int i = 0; i < int(list.size()); ++i) {
        const auto &r = list[size_t(i)];
        if (!r || r->name() != name || (wanted && !wanted(r)))
            continue;
        if (best < 0 || std::abs(i - hint) < std::abs(best - hint))
            best = i;
    }
    return best;
}

// The entry of a list read anew that is `record` of the table, which had it
// at `hint`: named alike, unchanged rather than changed by another program,
// nearest to where it was.
int locate(const List &list, const std::shared_ptr<NetProperties> &record, int hint)
{
    const int same = nearestNamed(list, record->name(), hint, [&](const auto &r) { return sameRecord(r, record); });
    return same >= 0 ? same : nearestNamed(list, record->name(), hint);
}

std::array<qint64, 5> fileStamp(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_ctim.tv_sec),
            qint64(st.st_ctim.tv_nsec)};
}

}  // namespace

PreferredNetsPanel::PreferredNetsPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, pane::AlertRunner runAlert,
                                       pane::ActionReport report, QObject *parent) :
    QObject(parent),
    m_driver(driver), m_ui(ui), m_runAlert(std::move(runAlert)), m_report(std::move(report)),
    m_preferredModel(new PreferredNetsModel(this)), m_watcher(new QFileSystemWatcher(this)),
    m_reloadTimer(new QTimer(this))
{
    // A change of the list leaves no row selected; before the selection
    // model hears of it, so that it has nothing to report. The row buttons
    // follow once the change is made (rowButtonsFollowSelection). A move, by
    // a drop too, is stored like every change.
    connect(m_preferredModel, &QAbstractItemModel::rowsAboutToBeInserted, this, &PreferredNetsPanel::forgetSelection);
    connect(m_preferredModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PreferredNetsPanel::forgetSelection);
    connect(m_preferredModel, &QAbstractItemModel::rowsAboutToBeMoved, this, &PreferredNetsPanel::forgetSelection);
    connect(m_preferredModel, &PreferredNetsModel::rowsReordered, this, [this](int from, int count, int to) {
        forgetSelection();
        if (m_moveStored)
            m_moveNote = storeMove(from, count, to);
    });
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(kReloadDelayMs);
    connect(m_reloadTimer, &QTimer::timeout, this, &PreferredNetsPanel::reloadChangedFile);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_reloadTimer, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_reloadTimer, qOverload<>(&QTimer::start));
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
    m_fileSeen = fileStamp(PreferredNetworks::defaultPath());
    _loadPrefNets();
    watchFile();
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
    if (m_keepingSelection)
        return;  // the row is chosen again at once, buttons as they were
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
    if (m_keepingSelection)
        return;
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
    const QString note = moveToTopForJoin(row);
    join(*record, note);
}

void PreferredNetsPanel::setPreferredNetProperties()
{
    if (const std::shared_ptr<NetProperties> record = selectedNet())
        requestPreferredSheet(record, record->deepCopy());
}

void PreferredNetsPanel::requestPreferredSheet(const std::shared_ptr<NetProperties> &record,
                                               const std::shared_ptr<NetProperties> &atOpening)
{
    m_sheetOpen = true;
    m_sheetRecord = record;
    m_sheetAtOpening = atOpening;
    m_sheetRow = m_preferredModel->rowOf(record);
    emit preferredNetPropertiesRequested(record, atOpening);
}

void PreferredNetsPanel::sheetClosed()
{
    m_sheetOpen = false;
    m_sheetRecord.reset();
    m_sheetAtOpening.reset();
    if (std::exchange(m_reloadWhenSheetCloses, false))
        reloadChangedFile();
}

void PreferredNetsPanel::createPreferredNet()
{
    m_sheetOpen = true;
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
    store([record, row](List &list) {
        // Gone already (another program removed it): nothing to store.
        const int at = locate(list, record, row);
        if (at < 0)
            return false;
        list.erase(list.begin() + at);
        return true;
    });
}

// ------------------------------------------------------------------ connecting

void PreferredNetsPanel::connectToAvailableNet(const std::shared_ptr<const ScanInfo> &entry)
{
    const NetworkJoin::Choice choice =
        NetworkJoin::choose(preferredNets(), *entry, m_driver.snapshot().netProps->allowedChannels());
    // Stored before the join starts, so that the connect's result can say
    // what storing it had to say.
    switch (choice.way) {
    case NetworkJoin::Way::Preferred: {
        const QString note = moveToTopForJoin(choice.index);
        join(*choice.record, note);
        break;
    }
    case NetworkJoin::Way::NewPreferred: {
        const QString note = addToTop(choice.record);
        join(*choice.record, note);
        break;
    }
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
        m_sheetOpen = true;
        emit availableNetPropertiesRequested(choice.record);
        return;
    }
    // In range with WEP, stored without: the user completes the key. What
    // the entry held before is kept so that Cancel can undo it.
    const std::shared_ptr<NetProperties> atOpening = choice.record->deepCopy();
    choice.record->setPrivacy(entry.privacy());
    requestPreferredSheet(choice.record, atOpening);
}

void PreferredNetsPanel::newNetPropsSheetDidEnd(std::shared_ptr<NetProperties> record)
{
    const QString note = addToTop(record);
    join(*record, note);
}

void PreferredNetsPanel::prefNetPropsSheetDidEnd(std::shared_ptr<NetProperties> record)
{
    // The edited record itself moves to the top, even when it now shares its
    // name with an entry above it.
    const int row = m_preferredModel->rowOf(record);
    if (row >= 0) {
        const QScopedValueRollback local(m_moveStored, false);
        _movePrefNetFrom(row, 0);
    }
    // The file's entry as it was at opening is replaced; what another
    // program did to it meanwhile gives way to what the user confirmed (it
    // is what is joined), and is said.
    const std::shared_ptr<NetProperties> atOpening = m_sheetRecord == record ? m_sheetAtOpening : nullptr;
    const int hint = std::max(m_sheetRow, 0);
    const char *clash = nullptr;
    QString note = store([&](List &list) {
        clash = nullptr;
        int at = atOpening ? -1 : locate(list, record, hint);
        if (atOpening) {
            at = nearestNamed(list, atOpening->name(), hint, [&](const auto &r) { return sameRecord(r, atOpening); });
            if (at < 0) {
                at = nearestNamed(list, atOpening->name(), hint);
                clash = at < 0 ? QT_TRANSLATE_NOOP("Velto", "NetRemovedElsewhereMsg")
                               : QT_TRANSLATE_NOOP("Velto", "NetChangedElsewhereMsg");
            }
        }
        if (at >= 0)
            list.erase(list.begin() + at);
        list.insert(list.begin(), record);
        return true;
    });
    if (note.isEmpty() && clash)
        note = localizedString(clash).arg(atOpening->name());
    join(*record, note);
}

void PreferredNetsPanel::join(const NetProperties &record, const QString &storeNote)
{
    // The controller keeps the key it is given: the job joins with a record
    // of its own, as the entry is now.
    const std::shared_ptr<const NetProperties> copy = record.deepCopy();
    const QString name = record.name();
    const int action = m_report.begin(localizedString(QT_TRANSLATE_NOOP("Velto", "ConnectingTo")).arg(name));
    setConnecting(+1);
    m_driver.post<NetworkJoin::Steps>([copy](VeltoNIC &nic) { return NetworkJoin::join(nic, *copy); }, this,
                                      [this, action, name, storeNote](NetworkJoin::Steps result) {
                                          m_driver.setSnapshot(result.snapshot);
                                          QString words = joinFailureText(name, result);
                                          if (!storeNote.isEmpty())
                                              words =
                                                  words.isEmpty() ? storeNote : words + QLatin1Char(' ') + storeNote;
                                          m_report.end(action, words);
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

QString PreferredNetsPanel::addToTop(std::shared_ptr<NetProperties> record)
{
    m_preferredModel->insertNetwork(0, record);
    return store([record](List &list) {
        list.insert(list.begin(), record);
        return true;
    });
}

QString PreferredNetsPanel::moveToTopForJoin(int row)
{
    const QScopedValueRollback keep(m_keepMoved, true);
    m_moveNote.clear();
    _movePrefNetFrom(row, 0);
    return std::exchange(m_moveNote, QString());
}

QString PreferredNetsPanel::storeMove(int sourceRow, int count, int destination)
{
    // The table has moved already: the moved records and the one now after
    // them, as it shows them.
    const List &shown = preferredNets();
    const int first = destination <= sourceRow ? destination : destination - count;
    const List moved(shown.begin() + first, shown.begin() + first + count);
    const std::shared_ptr<NetProperties> next =
        first + count < int(shown.size()) ? shown[size_t(first + count)] : nullptr;
    const bool keepGone = m_keepMoved;
    return store([=](List &list) {
        const List before = list;
        List taken;
        for (const auto &record : moved) {
            const int at = locate(list, record, sourceRow);
            if (at >= 0) {
                taken.push_back(list[size_t(at)]);
                list.erase(list.begin() + at);
            } else if (keepGone) {
                taken.push_back(record);
            }
        }
        if (taken.empty())
            return false;  // all gone: another program removed them
        int to = int(list.size());
        if (first == 0) {
            to = 0;
        } else if (next) {
            // The record after them gone too: their row in the table.
            const int at = locate(list, next, first);
            to = at >= 0 ? at : std::min(first, int(list.size()));
        }
        list.insert(list.begin() + to, taken.begin(), taken.end());
        return list != before;
    });
}

QString PreferredNetsPanel::store(const Change &change)
{
    List stored;
    const PreferredNetworks::EditResult result = PreferredNetworks::edit(
        [&](List &list) {
            const bool changed = change(list);
            stored = list;
            return changed;
        },
        PreferredNetworks::defaultPath(), kLockWaitMs);
    const char *refusal = nullptr;
    switch (result) {
    case PreferredNetworks::EditResult::Saved:
    case PreferredNetworks::EditResult::Unchanged:
        break;
    case PreferredNetworks::EditResult::Busy:
        refusal = QT_TRANSLATE_NOOP("Velto", "PrefNetsBusyMsg");
        break;
    case PreferredNetworks::EditResult::LockFailed:
        refusal = QT_TRANSLATE_NOOP("Velto", "PrefNetsLockFailedMsg");
        break;
    case PreferredNetworks::EditResult::WriteFailed:
        refusal = QT_TRANSLATE_NOOP("Velto", "PrefNetsWriteFailedMsg");
        break;
    }
    if (!refusal) {
        showList(std::move(stored));
        return {};
    }
    // The table shows the file as it stayed, and the status area says why.
    showList(PreferredNetworks::load());
    const QString words = localizedString(refusal);
    m_report.end(m_report.begin(words), words);
    return words;
}

void PreferredNetsPanel::showList(List list)
{
    if (sameList(list, preferredNets()))
        return;  // the records shown are kept (the sheet may hold one)
    QTableView *table = m_ui->m_tblvPreferredNets;
    const int row = pane::selectedRow(table);
    const std::shared_ptr<NetProperties> chosen = m_preferredModel->network(row);
    int chosenRow = -1;
    {
        const QScopedValueRollback keeping(m_keepingSelection, true);
        m_preferredModel->setPreferredNets(std::move(list));
        if (chosen && (chosenRow = locate(preferredNets(), chosen, row)) >= 0)
            table->selectRow(chosenRow);
    }
    if (chosen && chosenRow < 0)
        disableRowButtons();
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

// ------------------------------------------------------------ the file on disk

void PreferredNetsPanel::watchFile()
{
    const QString path = PreferredNetworks::defaultPath();
    QStringList paths{QFileInfo(path).absolutePath()};
    // A watch on the file ends when a save renames another over it: taken
    // again at each reload. Through a link, the folder at its end too.
    if (QFileInfo::exists(path))
        paths << path;
    if (const QString target = QFileInfo(path).canonicalFilePath(); !target.isEmpty() && target != path)
        paths << QFileInfo(target).absolutePath();
    for (const QString &p : paths) {
        if (!m_watcher->files().contains(p) && !m_watcher->directories().contains(p))
            m_watcher->addPath(p);
    }
}

void PreferredNetsPanel::stopWatching()
{
    m_reloadTimer->stop();
    m_reloadWhenSheetCloses = false;
    if (const QStringList paths = m_watcher->files() + m_watcher->directories(); !paths.isEmpty())
        m_watcher->removePaths(paths);
}

void PreferredNetsPanel::reloadChangedFile()
{
    if (m_watcher->directories().isEmpty())
        return;  // not selected
    watchFile();
    if (m_sheetOpen) {
        // The sheet's OK applies its change to the list read then.
        m_reloadWhenSheetCloses = true;
        return;
    }
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // A drag carries a row of the table as shown: not under it.
        m_reloadTimer->start();
        return;
    }
    const QString path = PreferredNetworks::defaultPath();
    // Read before the list, so that a change after it is read again.
    const auto stamp = fileStamp(path);
    if (stamp == m_fileSeen)
        return;
    m_fileSeen = stamp;
    showList(PreferredNetworks::load(path));
}
