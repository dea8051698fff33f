#pragma once

#include "PaneCommon.h"

#include "velto/NetworkJoin.h"
#include "velto/PreferredNetworks.h"
#include "velto/ScanInfo.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

class PaneDriver;
class PreferredNetsModel;
class QFileSystemWatcher;
class QTimer;
class QWidget;

namespace Ui {
class VeltoAdaptorPane;
}

/// The preferred networks: the user's ordered list and its file, the drawer
/// with their table (reordered by dragging) and its buttons, and connecting
/// to a network, preferred or in range, which moves or adds it to the top.
/// Records are edited on the network properties sheet: the panel asks for
/// it (the ...Requested() signals) and takes the record back when the
/// sheet ends with OK (newNetPropsSheetDidEnd(), prefNetPropsSheetDidEnd()).
///
/// A connect is a driver job (NetworkJoin::join): the status area says it
/// runs and, when the driver refuses a step, what failed; both tables'
/// Connect stay off meanwhile (connectingChanged()).
///
/// The file is shared with other programs (the tray item's joins, the
/// command-line tool), so the panel never writes its whole list: each edit
/// (add, remove, move, the sheet's OK) is an operation applied to the list
/// as the file holds it, under the file's lock (PreferredNetworks::edit(),
/// waiting at most kLockWaitMs), and the table then shows the list stored.
/// Records are found again by name, the one nearest to where the table had
/// it, an unchanged one before one another program changed. An edit the
/// file refuses is said in the status area and the table shows the file
/// as it stayed.
///
/// The panel reloads the list when the file changes on disk (after
/// kReloadDelayMs of quiet), keeping the chosen row where it can, but not
/// while the properties sheet is open: that reload waits until the sheet
/// closes. The sheet's OK on a preferred entry replaces the entry as it was
/// at opening; when another program changed or removed it meanwhile, the
/// user's settings are stored all the same (they are what is joined) and
/// the status area says what was replaced.
class PreferredNetsPanel final : public QObject {
    Q_OBJECT
public:
    /// Longest an edit waits for another program's hold on the file: the
    /// edit runs on the interface thread.
    static constexpr int kLockWaitMs = 1000;
    /// Quiet time after a change on disk before the list is read again: a
    /// save is a write and a rename.
    static constexpr int kReloadDelayMs = 150;

    /// runAlert shows the pane's alerts; report: the status area, for connects
    /// and refused edits of the file.
    PreferredNetsPanel(PaneDriver &driver, Ui::VeltoAdaptorPane *ui, pane::AlertRunner runAlert,
                       pane::ActionReport report, QObject *parent = nullptr);

    /// Gives the table its model and connects the controls (once, with the view).
    void wireView();

    const PreferredNetworks::List &preferredNets() const;

    /// The list read anew from the file, the table ready for dragging, no
    /// row chosen, no connect running.
    void reloadForSelection();
    bool isConnecting() const { return m_connecting > 0; }
    void setUnattached();
    void setAttached();
    /// The other table took the selection.
    void disableRowButtons();
    /// The pane is being hidden: no more reloads from disk.
    void stopWatching();
    /// Shut at once, without the slide (the pane is being hidden).
    void closeDrawer();
    /// window: the one the drawer belongs to.
    void togglePreferredNetworkDrawer(QWidget *window);

    /// Moves the record at `from` to insertion position `to` (counted in the
    /// list before the move) and stores the list; false, and nothing
    /// changes, for an index outside the list.
    bool _movePrefNetFrom(int from, int to);
    /// Connects to a network in range as every front end does
    /// (NetworkJoin): through its preferred entry when there is one, else as
    /// a new entry at the top; a WEP network without a key goes through the
    /// sheet first.
    void connectToAvailableNet(const std::shared_ptr<const ScanInfo> &entry);
    /// The sheet Connect opens for a network in range whose WEP key is not
    /// known; nothing for one that needs no key.
    void askForMissingKey(const std::shared_ptr<const ScanInfo> &entry);

    /// OK on the sheet of a new record: it goes to the top and is joined.
    void newNetPropsSheetDidEnd(std::shared_ptr<NetProperties> record);
    /// OK on the sheet of a preferred entry: it moves to the top and is joined.
    void prefNetPropsSheetDidEnd(std::shared_ptr<NetProperties> record);

public slots:
    void preferredNetTableWasClicked();
    void connectToSelectedPreferredNet();
    void setPreferredNetProperties();
    void createPreferredNet();
    void removePreferredNet();
    /// The properties sheet closed (after OK's record is taken): a reload
    /// held back meanwhile runs.
    void sheetClosed();

signals:
    /// A row was chosen: the other table's Connect goes off.
    void tableClicked();
    /// A connect started (true) or the last one running ended (false).
    void connectingChanged(bool connecting);
    /// A connect's result is shown.
    void connectFinished();
    void newNetPropertiesRequested(std::shared_ptr<NetProperties> record,
                                   std::shared_ptr<NetProperties::ChannelList> allowedChannels);
    void availableNetPropertiesRequested(std::shared_ptr<NetProperties> record);
    /// atOpening: a copy of the entry as it is to be restored by Cancel.
    void preferredNetPropertiesRequested(std::shared_ptr<NetProperties> record,
                                         std::shared_ptr<NetProperties> atOpening);

private:
    using Change = std::function<bool(PreferredNetworks::List &)>;

    std::shared_ptr<NetProperties> selectedNet() const;
    /// Joins the network `record` describes, as it is now. `storeNote`: what
    /// storing the record had to say, said with the connect's result.
    void join(const NetProperties &record, const QString &storeNote = {});
    /// Asks for the sheet of a preferred entry, remembering the entry as it
    /// was at opening and where it was.
    void requestPreferredSheet(const std::shared_ptr<NetProperties> &record,
                               const std::shared_ptr<NetProperties> &atOpening);
    /// The sheet for a choice that needs a key.
    void askForKey(const NetworkJoin::Choice &choice, const ScanInfo &entry);
    static QString joinFailureText(const QString &name, const NetworkJoin::Steps &result);
    void setConnectEnabled(bool enabled);
    void setConnecting(int delta);
    /// Returns what storing it had to say (empty when stored).
    QString addToTop(std::shared_ptr<NetProperties> record);
    /// Moves row `row` to the top for a connect; a record another program
    /// removed meanwhile is stored again. Returns what storing had to say.
    QString moveToTopForJoin(int row);
    /// The move the table made (positions in the list before it), applied
    /// to the file's list: the moved records go before the record that now
    /// follows them in the table (or to the top, or the end).
    QString storeMove(int sourceRow, int count, int destination);
    /// Applies `change` to the file's list under its lock and shows the list
    /// as stored; a refusal is said in the status area and returned.
    QString store(const Change &change);
    /// Shows `list` unless the table shows that already; the chosen record
    /// stays chosen where it is still in the list.
    void showList(PreferredNetworks::List list);
    void forgetSelection();
    /// Off when no row is chosen (any more).
    void rowButtonsFollowSelection();
    void _loadPrefNets();
    /// Watches the file and its folder (a save renames a new file over it).
    void watchFile();
    /// The file changed on disk: read it again, unless a sheet is open.
    void reloadChangedFile();

    PaneDriver &m_driver;
    Ui::VeltoAdaptorPane *const m_ui;
    pane::AlertRunner m_runAlert;
    pane::ActionReport m_report;
    PreferredNetsModel *m_preferredModel;
    // Connect: what the row buttons ask for, held off while connects run; a
    // presence check answers for the newest decision only.
    bool m_connectWanted = false;
    int m_connecting = 0;
    unsigned m_connectDecision = 0;

    // The file on disk.
    QFileSystemWatcher *m_watcher;
    QTimer *m_reloadTimer;
    // The file as last read by a reload (device, inode, size, change time):
    // a change in its folder that left it alone reads nothing.
    std::array<qint64, 5> m_fileSeen{};
    bool m_sheetOpen = false;
    bool m_reloadWhenSheetCloses = false;
    // The preferred entry the open sheet edits: as it was at opening, and
    // its row then.
    std::shared_ptr<NetProperties> m_sheetRecord;
    std::shared_ptr<NetProperties> m_sheetAtOpening;
    int m_sheetRow = -1;
    // A move the panel makes itself stores nothing by itself (m_moveStored
    // false), or stores the record again when it is gone (m_keepMoved).
    bool m_moveStored = true;
    bool m_keepMoved = false;
    QString m_moveNote;
    // A reload puts the chosen row back: not a click.
    bool m_keepingSelection = false;
};
