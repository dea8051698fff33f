#pragma once

#include "PaneCommon.h"

#include "velto/NetworkJoin.h"
#include "velto/PreferredNetworks.h"
#include "velto/ScanInfo.h"

#include <QObject>

#include <memory>

class PaneDriver;
class PreferredNetsModel;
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
class PreferredNetsPanel final : public QObject {
    Q_OBJECT
public:
    /// runAlert shows the pane's alerts; report: the status area, for connects.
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
    std::shared_ptr<NetProperties> selectedNet() const;
    /// Joins the network `record` describes, as it is now.
    void join(const NetProperties &record);
    /// The sheet for a choice that needs a key.
    void askForKey(const NetworkJoin::Choice &choice, const ScanInfo &entry);
    static QString joinFailureText(const QString &name, const NetworkJoin::Steps &result);
    void setConnectEnabled(bool enabled);
    void setConnecting(int delta);
    void addToTop(std::shared_ptr<NetProperties> record);
    void forgetSelection();
    /// Off when no row is chosen (any more).
    void rowButtonsFollowSelection();
    void _loadPrefNets();
    void _savePrefNets();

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
};
