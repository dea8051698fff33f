#pragma once

#include "PaneCommon.h"

#include "velto/NetProperties.h"

#include <QDialog>

#include <memory>

class QComboBox;
class WepKeyFormatter;

namespace Ui {
class NetPropertiesSheet;
}

/// The network properties sheet: a window-modal dialog on the pane's window
/// that edits one network record, new (created, or from the networks in
/// range) or a preferred entry. The record is edited in place while the
/// sheet is open; Cancel puts back what a preferred entry held at opening.
/// OK hands the record on (newNetPropsAccepted(), prefNetPropsAccepted()).
class NetPropertiesSheet final : public QDialog {
    Q_OBJECT
public:
    /// parent: the pane's view. runAlert shows the pane's alerts.
    NetPropertiesSheet(pane::AlertRunner runAlert, QWidget *parent);
    ~NetPropertiesSheet() override;

    /// The record the open sheet edits; null when closed.
    std::shared_ptr<NetProperties> pendingNetProps() const { return m_pendingNetProps; }
    WepKeyFormatter *wepKeyFormatter() const { return m_wepKeyFormatter; }

    /// Fills the type, key form and key index popups anew.
    void loadPopups();
    /// The channels the card allows, as read at its attach: what the
    /// channel popup offers for a network (before any attach, the record's
    /// own list).
    void setCardChannels(std::shared_ptr<const NetProperties::ChannelList> channels)
    {
        m_cardChannels = std::move(channels);
    }

    /// A new network, with the channels the adaptor allows.
    void _showNewNetPropertiesSheet(std::shared_ptr<NetProperties> record,
                                    const std::shared_ptr<NetProperties::ChannelList> &allowedChannels);
    /// A network in range that needs its WEP key.
    void _showAvailableNetPropertiesSheet(std::shared_ptr<NetProperties> record);
    /// A preferred entry; atOpening is a copy of what Cancel restores.
    void _showPreferredNetPropertiesSheet(std::shared_ptr<NetProperties> record,
                                          std::shared_ptr<NetProperties> atOpening);

public slots:
    // Name and channel are read when the sheet ends.
    void netPropSSIDChanged() { }
    void netPropChannelChanged() { }
    void netPropTypeChanged();
    void wepEnableChanged();
    void wepKeyLengthChanged();
    void wepKeyChanged();
    void wepKeyIndexEnableChanged();
    void wepKeyIndexChanged();
    void applyNetProperties();
    void cancelNetProperties();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    /// OK on a new record: it holds the sheet's values.
    void newNetPropsAccepted(std::shared_ptr<NetProperties> record);
    /// OK on a preferred entry: it holds the sheet's values.
    void prefNetPropsAccepted(std::shared_ptr<NetProperties> record);

private:
    enum SheetKind { SheetNew, SheetPreferred };

    void _loadNetTypePopup(QComboBox *popup);
    void _loadWepKeyLengthPopup(QComboBox *popup);
    void _loadWepKeyIndexPopup(QComboBox *popup);
    void _loadChannelPopup(QComboBox *popup, const std::shared_ptr<const NetProperties::ChannelList> &allowedChannels);
    void selectTypeItem(NetworkType type);
    /// Name, type and channel of a record that has them (not a new one).
    void showNetValues(const NetProperties &record);
    void showKeyOfPendingRecord(const std::shared_ptr<WEPKey> &key);
    /// Shows what is editable; the rest of the form is filled already.
    void enableControls(bool name, bool type, bool channel, bool key, bool useIndex, bool index);
    void beginSheet(SheetKind kind);
    void sheetFinished(int returnCode);
    static void restoreNetProps(NetProperties &record, NetProperties &saved);
    bool _setPendingWepKey();
    /// The wrong-length or wrong-form alert about the typed key.
    void alertAboutKey(const QString &title, const QString &message);
    void _getNetPropSheetValues(NetProperties &record);

    std::unique_ptr<Ui::NetPropertiesSheet> m_ui;
    WepKeyFormatter *m_wepKeyFormatter;
    pane::AlertRunner m_runAlert;
    std::shared_ptr<NetProperties> m_pendingNetProps;
    SheetKind m_sheetKind = SheetNew;
    std::shared_ptr<NetProperties> m_sheetSaved;  // preferred sheet: the entry at opening
    std::shared_ptr<const NetProperties::ChannelList> m_cardChannels;
};
