// The network properties sheet: a window-modal dialog on the host window
// that edits one network record (new, from the networks in range, or a
// preferred entry).
#include "CVNVeltoPrefPane.h"

#include "NetTableModel.h"
#include "WepKeyFormatter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Marks an item added only to show a record value that no regular item
// carries; such items go again at the next opening.
constexpr int kExtraItemRole = Qt::UserRole + 1;

void removeExtraItems(QComboBox *popup)
{
    // Walks from the last item to the first, so a removal never shifts an index still to be
    // visited.
    for (int i = popup->count() - 1; i >= 0; --i) {
        if (popup->itemData(i, kExtraItemRole).toBool())
            popup->removeItem(i);
    }
}

// Selects the item titled `title`; when there is none, an item with that
// title carrying `value` is added and selected, so that reading the choice
// back gives the record's own value instead of nothing.
void selectItemKeepingValue(QComboBox *popup, const QString &title, int value)
{
    // Only the title is compared. An existing item with that title is selected even if its data
    // differs from value.
    int index = popup->findText(title, Qt::MatchExactly);
    if (index < 0) {
        popup->addItem(title, value);
        index = popup->count() - 1;
        // The mark lets removeExtraItems() drop the item later. Example: a record on a channel
        // missing from the allowed list gets an item with that channel's title and number.
        popup->setItemData(index, true, kExtraItemRole);
    }
    popup->setCurrentIndex(index);
}

} // namespace

// ------------------------------------------------------------------ popups

void CVNVeltoPrefPane::_loadNetTypePopup(QComboBox *popup)
{
    // Cleared first, so loading again adds no duplicates. The item data holds the enum value that
    // _getNetPropSheetValues() reads back.
    popup->clear();
    popup->addItem(NetProperties::typeStr(NetTypeESS), int(NetTypeESS));
    popup->addItem(NetProperties::typeStr(NetTypeIBSS), int(NetTypeIBSS));
}

void CVNVeltoPrefPane::_loadWepKeyLengthPopup(QComboBox *popup)
{
    popup->clear();
    // Items are found by their data, not their position (showKeyOfPendingRecord). Index 0, Hex40,
    // is the form the openings select by default.
    popup->addItem(localizedString(QStringLiteral("WepKeyLenHex40")), int(WepKeyLenHex40));
    popup->addItem(localizedString(QStringLiteral("WepKeyLenHex104")), int(WepKeyLenHex104));
    popup->addItem(localizedString(QStringLiteral("WepKeyLenAscii40")), int(WepKeyLenAscii40));
    popup->addItem(localizedString(QStringLiteral("WepKeyLenAscii104")), int(WepKeyLenAscii104));
    popup->addItem(localizedString(QStringLiteral("WepKeyLenApplePassword")), int(WepKeyLenApplePassword));
}

void CVNVeltoPrefPane::_loadWepKeyIndexPopup(QComboBox *popup)
{
    popup->clear();
    // One item per key index, 0 up to kNumWepKeys - 1, each carrying its own number as data.
    for (int i = 0; i < NetProperties::kNumWepKeys; ++i)
        popup->addItem(QString::number(i), i);
}

void CVNVeltoPrefPane::_loadChannelPopup(QComboBox *popup,
                                         const std::shared_ptr<NetProperties::ChannelList> &allowedChannels)
{
    popup->clear();
    // With no list the popup stays empty with current index -1, and _getNetPropSheetValues() then
    // leaves the record's channel unchanged.
    if (!allowedChannels)
        return;
    for (const int32_t channel : *allowedChannels)
        popup->addItem(NetProperties::channelStr(channel), int(channel));
}

void CVNVeltoPrefPane::selectTypeItem(NetworkType type)
{
    // Extra items from an earlier opening go first. The channel popup needs no such step because
    // each opening reloads it with clear().
    removeExtraItems(m_popNetType);
    selectItemKeepingValue(m_popNetType, NetProperties::typeStr(type), int(type));
}

void CVNVeltoPrefPane::selectChannelItem(int32_t channel)
{
    selectItemKeepingValue(m_popNetChannel, NetProperties::channelStr(channel), int(channel));
}

void CVNVeltoPrefPane::showKeyOfPendingRecord(const std::shared_ptr<WEPKey> &key)
{
    m_editWepKey->setText(key ? key->keyAsString() : QString());
    // No key, or a key whose display type no item carries, both select item 0.
    int index = key ? m_popWepKeyLength->findData(int(key->displayType())) : 0;
    if (index < 0)
        index = 0;  // a form none of the items names: show the first
    m_popWepKeyLength->setCurrentIndex(index);
    // The formatter follows the popup's final choice, so it matches what the popup shows even
    // after the fallback.
    m_wepKeyFormatter->setFormat(WepKeyDisplayType(m_popWepKeyLength->currentData().toInt()));
}

// ----------------------------------------------------------------- openings

void CVNVeltoPrefPane::_showNewNetPropertiesSheet(std::shared_ptr<NetProperties> record)
{
    // The record stays pending until sheetFinished() takes it. Whether one is pending decides if
    // the ending acts at all.
    m_pendingNetProps = std::move(record);
    m_editNetName->setText(QStringLiteral("networkName"));
    _loadChannelPopup(m_popNetChannel, m_veltoNIC->netProps()->allowedChannels());
    // Selects the first allowed channel, or none when there are no allowed channels.
    m_popNetChannel->setCurrentIndex(m_popNetChannel->count() > 0 ? 0 : -1);
    selectTypeItem(NetTypeESS);
    m_btnWepEnable->setChecked(false);
    m_btnWepKeyIndexEnable->setChecked(false);
    m_popWepKeyIndex->setCurrentIndex(0);
    m_editWepKey->clear();
    m_popWepKeyLength->setCurrentIndex(0);
    m_wepKeyFormatter->setFormat(WepKeyLenHex40);
    m_editNetName->setEnabled(true);
    m_popNetType->setEnabled(true);
    // Disabled to match the ESS type selected above. netPropTypeChanged() enables it when IBSS is
    // chosen.
    m_popNetChannel->setEnabled(false);
    m_popWepKeyLength->setEnabled(false);
    m_editWepKey->setEnabled(false);
    m_btnWepKeyIndexEnable->setEnabled(false);
    m_popWepKeyIndex->setEnabled(false);
    m_editNetName->setFocus();
    // Marked SheetNew, so Apply inserts the record at the top of the preferred list.
    beginSheet(SheetNew);
}

void CVNVeltoPrefPane::_showAvailableNetPropertiesSheet(std::shared_ptr<NetProperties> record)
{
    m_pendingNetProps = std::move(record);
    const NetProperties &r = *m_pendingNetProps;
    m_editNetName->setText(r.name());
    selectTypeItem(r.type());
    _loadChannelPopup(m_popNetChannel, r.allowedChannels());
    selectChannelItem(r.channel());
    // WEP starts checked because the available-networks path opens this sheet only for entries in
    // range with WEP.
    m_btnWepEnable->setChecked(true);
    m_btnWepKeyIndexEnable->setChecked(false);
    m_popWepKeyIndex->setCurrentIndex(m_popWepKeyIndex->findData(r.wepKeyIndex()));
    m_editWepKey->clear();
    m_popWepKeyLength->setCurrentIndex(0);
    m_wepKeyFormatter->setFormat(WepKeyLenHex40);
    // Name, type and channel come from the scan.
    m_editNetName->setEnabled(false);
    m_popNetType->setEnabled(false);
    m_popNetChannel->setEnabled(false);
    // Only the key fields are open. The index popup waits until the index check box is ticked.
    m_popWepKeyLength->setEnabled(true);
    m_editWepKey->setEnabled(true);
    m_btnWepKeyIndexEnable->setEnabled(true);
    m_popWepKeyIndex->setEnabled(false);
    m_editWepKey->setFocus();
    beginSheet(SheetNew);
}

void CVNVeltoPrefPane::_showPreferredNetPropertiesSheet(std::shared_ptr<NetProperties> record,
                                                        const SavedNetProps &atOpening)
{
    m_pendingNetProps = std::move(record);
    // Held until prefNetPropsSheetDidEnd() either restores it on Cancel or clears it on Apply.
    m_sheetSaved = atOpening;
    const NetProperties &r = *m_pendingNetProps;
    m_editNetName->setText(r.name());
    selectTypeItem(r.type());
    _loadChannelPopup(m_popNetChannel, r.allowedChannels());
    selectChannelItem(r.channel());
    const bool wep = r.privacy() == PrivacyWEP;
    m_btnWepEnable->setChecked(wep);
    m_btnWepKeyIndexEnable->setChecked(r.useWepKeyIndex());
    // When the record uses no explicit index, the index popup keeps whatever it last showed.
    if (r.useWepKeyIndex())
        m_popWepKeyIndex->setCurrentIndex(m_popWepKeyIndex->findData(r.wepKeyIndex()));
    showKeyOfPendingRecord(r.wepKey());
    m_editNetName->setEnabled(true);
    m_popNetType->setEnabled(true);
    // The same rule as netPropTypeChanged(): the channel is editable only for an IBSS record.
    m_popNetChannel->setEnabled(r.type() == NetTypeIBSS);
    m_popWepKeyLength->setEnabled(wep);
    m_editWepKey->setEnabled(wep);
    m_btnWepKeyIndexEnable->setEnabled(wep);
    m_popWepKeyIndex->setEnabled(r.useWepKeyIndex());
    m_editNetName->setFocus();
    beginSheet(SheetPreferred);
}

void CVNVeltoPrefPane::beginSheet(SheetKind kind)
{
    // The kind is set before opening, because sheetFinished() uses it to choose the ending.
    m_sheetKind = kind;
    // open(): window-modal on the host window, and the pane's event loop
    // keeps running; the ending runs from QDialog::finished.
    m_sheetNetProperties->open();
}

CVNVeltoPrefPane::SavedNetProps CVNVeltoPrefPane::saveNetProps(const std::shared_ptr<NetProperties> &record)
{
    SavedNetProps saved;
    // Privacy, key index and the index flag are plain values. The keys are objects the sheet edits
    // in place, so they need the copy below.
    saved.privacy = record->privacy();
    saved.wepKeyIndex = record->wepKeyIndex();
    saved.useWepKeyIndex = record->useWepKeyIndex();
    // A deep copy of the keys (through the file's own encoding): the sheet
    // stores typed keys into the record's own key objects.
    const auto copy = PreferredNetworks::listFromArchivedData(PreferredNetworks::archivedData({record}));
    // If the round trip does not give exactly one record, keys stays null and restoreNetProps()
    // leaves the keys as they are.
    if (copy && copy->size() == 1)
        saved.keys = copy->front();
    return saved;
}

void CVNVeltoPrefPane::restoreNetProps(NetProperties &record, const SavedNetProps &saved)
{
    if (saved.keys) {
        // Selecting index i on the copy makes wepKey() return that slot's key, which then goes
        // into slot i of the record. A slot with no saved key keeps its current key.
        for (int i = 0; i < NetProperties::kNumWepKeys; ++i) {
            saved.keys->setWepKeyIndex(i);
            if (const auto key = saved.keys->wepKey()) {
                record.setWepKeyIndex(i);
                record.setWepKey(key);
            }
        }
    }
    // Written after the loop, because the loop leaves the record's index on the last slot it set.
    record.setUseWepKeyIndex(saved.useWepKeyIndex);
    record.setWepKeyIndex(saved.wepKeyIndex);
    record.setPrivacy(saved.privacy);
}

// ----------------------------------------------------------------- handlers

void CVNVeltoPrefPane::netPropSSIDChanged()
{
}

void CVNVeltoPrefPane::netPropChannelChanged()
{
}

// The index check guards an empty popup, whose currentData() would read as 0.
void CVNVeltoPrefPane::netPropTypeChanged()
{
    // The channel is applied to the adaptor only for ad hoc networks.
    m_popNetChannel->setEnabled(m_popNetType->currentIndex() >= 0 && m_popNetType->currentData().toInt() == NetTypeIBSS);
}

void CVNVeltoPrefPane::wepEnableChanged()
{
    const bool on = m_btnWepEnable->isChecked();
    m_popWepKeyLength->setEnabled(on);
    m_editWepKey->setEnabled(on);
    m_btnWepKeyIndexEnable->setEnabled(on);
    if (on) {
        m_popWepKeyIndex->setEnabled(m_btnWepKeyIndexEnable->isChecked());
        // Switching WEP off only cleared the edit field. Switching it on again shows the record's
        // stored key; the key objects were never touched.
        showKeyOfPendingRecord(m_pendingNetProps ? m_pendingNetProps->wepKey() : nullptr);
        m_editWepKey->setFocus();
    } else {
        m_popWepKeyIndex->setEnabled(false);
        m_editWepKey->clear();
        m_editNetName->setFocus();
    }
}

void CVNVeltoPrefPane::wepKeyLengthChanged()
{
    // A length change clears the field, because text typed for one form is not valid for another.
    m_editWepKey->clear();
    m_wepKeyFormatter->setFormat(WepKeyDisplayType(m_popWepKeyLength->currentData().toInt()));
    m_editWepKey->setFocus();
}

void CVNVeltoPrefPane::wepKeyChanged()
{
    m_btnNetPropertiesApply->setFocus();
}

void CVNVeltoPrefPane::wepKeyIndexEnableChanged()
{
    m_editWepKey->setFocus();
    const bool on = m_btnWepKeyIndexEnable->isChecked();
    m_popWepKeyIndex->setEnabled(on);
    // Ticking the box only enables the popup. With no pending record, unticking changes nothing
    // more.
    if (on || !m_pendingNetProps)
        return;
    // Back to key 0; text typed for the previous index is dropped.
    m_popWepKeyIndex->setCurrentIndex(0);
    // The record's index moves to 0, so wepKey() now returns key 0, which is then shown.
    m_pendingNetProps->setWepKeyIndex(m_popWepKeyIndex->currentData().toInt());
    showKeyOfPendingRecord(m_pendingNetProps->wepKey());
}

void CVNVeltoPrefPane::wepKeyIndexChanged()
{
    m_editWepKey->setFocus();
    // The popup already shows the new index, but the record still has the previous one. So
    // _setPendingWepKey() stores the typed text under the previous index before the index
    // switches.
    if (!m_pendingNetProps || !_setPendingWepKey())
        return;  // the record keeps its index; the popup keeps the choice
    m_pendingNetProps->setWepKeyIndex(m_popWepKeyIndex->currentData().toInt());
    showKeyOfPendingRecord(m_pendingNetProps->wepKey());
}

bool CVNVeltoPrefPane::_setPendingWepKey()
{
    const QString text = m_editWepKey->text();
    const auto type = WepKeyDisplayType(m_popWepKeyLength->currentData().toInt());
    const int required = WEPKey::numDisplayCharsForType(type);
    // The password form has no fixed length. Every other form needs exactly the number of
    // characters numDisplayCharsForType() gives.
    if (type != WepKeyLenApplePassword && text.size() != required) {
        runAlert({localizedString(QStringLiteral("WepKeyWrongLengthMsg")),
                  localizedString(QStringLiteral("WepKeyCorrectLengthMsg")).arg(required),
                  {localizedString(QStringLiteral("OK"))}});
        return false;
    }
    std::shared_ptr<WEPKey> key = m_pendingNetProps->wepKey();
    if (!key) {
        // A record read with a short key list has no key object there yet.
        key = std::make_shared<WEPKey>();
        // A parse failure returns false without an alert, and the record gets no new key object.
        if (!key->setKeyWithString(text, type))
            return false;
        m_pendingNetProps->setWepKey(key);
        return true;
    }
    // The record's own key object is changed in place, which is why saveNetProps() takes a deep
    // copy.
    return key->setKeyWithString(text, type);
}

void CVNVeltoPrefPane::applyNetProperties()
{
    // With WEP off, the typed key is neither checked nor stored.
    if (m_btnWepEnable->isChecked() && !_setPendingWepKey())
        return;  // the sheet stays open
    // 1 stands for Apply and 2 for Cancel; sheetFinished() folds every other code into Cancel.
    m_sheetNetProperties->done(1);
}

void CVNVeltoPrefPane::cancelNetProperties()
{
    m_sheetNetProperties->done(2);
}

// ------------------------------------------------------------------ ending

void CVNVeltoPrefPane::_getNetPropSheetValues(NetProperties &record)
{
    record.setName(m_editNetName->text());
    // A popup with no selection leaves the record's value unchanged.
    if (m_popNetType->currentIndex() >= 0)
        record.setType(NetworkType(m_popNetType->currentData().toInt()));
    // Every applied record gets -100 dB and 11 as signal strength and data rate, whatever it held
    // before.
    record.setSignalStrengthDb(-100);
    if (m_popNetChannel->currentIndex() >= 0)
        record.setChannel(m_popNetChannel->currentData().toInt());
    record.setDataRate(11);
    record.setPrivacy(m_btnWepEnable->isChecked() ? PrivacyWEP : PrivacyNONE);
    // The index is read from the popup whether or not the index box is ticked.
    record.setWepKeyIndex(m_popWepKeyIndex->currentData().toInt());
    record.setUseWepKeyIndex(m_btnWepKeyIndexEnable->isChecked());
}

void CVNVeltoPrefPane::sheetFinished(int returnCode)
{
    // Taking the record out first means a second finished signal finds none and returns. It also
    // frees m_pendingNetProps before an ending that might open another sheet.
    std::shared_ptr<NetProperties> record = std::move(m_pendingNetProps);
    m_pendingNetProps.reset();
    if (!record)
        return;
    // Escape and the window's close button end the sheet as Cancel does.
    const int code = returnCode == 1 ? 1 : 2;
    // SheetNew covers both the new-network and the available-network openings.
    if (m_sheetKind == SheetNew)
        newNetPropsSheetDidEnd(code, std::move(record));
    else
        prefNetPropsSheetDidEnd(code, std::move(record));
}

void CVNVeltoPrefPane::newNetPropsSheetDidEnd(int returnCode, std::shared_ptr<NetProperties> record)
{
    // A cancelled record is in no list. For an available network nothing else was changed, so
    // there is nothing to undo.
    if (returnCode != 1)
        return;  // the new record goes with the last reference to it
    _getNetPropSheetValues(*record);
    m_preferredNets.insert(m_preferredNets.begin(), record);
    reloadPreferredTable();
    _savePrefNets();
    m_veltoNIC->connectTo(*record);
}

void CVNVeltoPrefPane::prefNetPropsSheetDidEnd(int returnCode, std::shared_ptr<NetProperties> record)
{
    if (returnCode != 1) {
        // Undoes the key edits made in the sheet, and also the privacy the available-networks path
        // set before opening it.
        restoreNetProps(*record, m_sheetSaved);
        m_sheetSaved = {};
        return;
    }
    m_sheetSaved = {};
    _getNetPropSheetValues(*record);
    // The edited record itself moves to the top, even when it now shares its
    // name with an entry above it.
    const auto it = std::find(m_preferredNets.begin(), m_preferredNets.end(), record);
    if (it != m_preferredNets.end())
        _movePrefNetFrom(int(it - m_preferredNets.begin()), 0);
    else
        _savePrefNets();
    // The connection is made after the list has been saved.
    m_veltoNIC->connectTo(*record);
}
