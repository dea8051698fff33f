#include "NetPropertiesSheet.h"

#include "PopupItems.h"
#include "WepKeyFormatter.h"
#include "ui_NetPropertiesSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using pane::localizedString;
using pane::selectItemKeepingValue;

NetPropertiesSheet::NetPropertiesSheet(pane::AlertRunner runAlert, QWidget *parent) :
    QDialog(parent), m_ui(std::make_unique<Ui::NetPropertiesSheet>()), m_wepKeyFormatter(new WepKeyFormatter(this)),
    m_runAlert(std::move(runAlert))
{
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    connect(m_ui->m_editNetName, &QLineEdit::editingFinished, this, &NetPropertiesSheet::netPropSSIDChanged);
    connect(m_ui->m_popNetType, &QComboBox::activated, this, &NetPropertiesSheet::netPropTypeChanged);
    connect(m_ui->m_popNetChannel, &QComboBox::activated, this, &NetPropertiesSheet::netPropChannelChanged);
    connect(m_ui->m_btnWepEnable, &QCheckBox::clicked, this, &NetPropertiesSheet::wepEnableChanged);
    connect(m_ui->m_popWepKeyLength, &QComboBox::activated, this, &NetPropertiesSheet::wepKeyLengthChanged);
    // Return in the key field is taken before the dialog would press its
    // default button (eventFilter).
    m_ui->m_editWepKey->installEventFilter(this);
    connect(m_ui->m_btnWepKeyIndexEnable, &QCheckBox::clicked, this, &NetPropertiesSheet::wepKeyIndexEnableChanged);
    connect(m_ui->m_popWepKeyIndex, &QComboBox::activated, this, &NetPropertiesSheet::wepKeyIndexChanged);
    connect(m_ui->m_btnNetPropertiesApply, &QPushButton::clicked, this, &NetPropertiesSheet::applyNetProperties);
    connect(m_ui->m_btnNetPropertiesCancel, &QPushButton::clicked, this, &NetPropertiesSheet::cancelNetProperties);
    // Escape or the window's close button cancel like the Cancel button.
    connect(this, &QDialog::finished, this, &NetPropertiesSheet::sheetFinished);
}

NetPropertiesSheet::~NetPropertiesSheet() = default;

void NetPropertiesSheet::loadPopups()
{
    _loadNetTypePopup(m_ui->m_popNetType);
    _loadWepKeyLengthPopup(m_ui->m_popWepKeyLength);
    _loadWepKeyIndexPopup(m_ui->m_popWepKeyIndex);
    m_ui->m_editWepKey->setValidator(m_wepKeyFormatter);
}

void NetPropertiesSheet::_loadNetTypePopup(QComboBox *popup)
{
    popup->clear();
    popup->addItem(NetProperties::typeStr(NetTypeESS), int(NetTypeESS));
    popup->addItem(NetProperties::typeStr(NetTypeIBSS), int(NetTypeIBSS));
}

void NetPropertiesSheet::_loadWepKeyLengthPopup(QComboBox *popup)
{
    popup->clear();
    for (const auto &[key, form] : {std::pair{QT_TRANSLATE_NOOP("Velto", "WepKeyLenHex40"), WepKeyLenHex40},
                                    {QT_TRANSLATE_NOOP("Velto", "WepKeyLenHex104"), WepKeyLenHex104},
                                    {QT_TRANSLATE_NOOP("Velto", "WepKeyLenAscii40"), WepKeyLenAscii40},
                                    {QT_TRANSLATE_NOOP("Velto", "WepKeyLenAscii104"), WepKeyLenAscii104},
                                    {QT_TRANSLATE_NOOP("Velto", "WepKeyLenApplePassword"), WepKeyLenApplePassword}})
        popup->addItem(localizedString(key), int(form));
}

void NetPropertiesSheet::_loadWepKeyIndexPopup(QComboBox *popup)
{
    popup->clear();
    for (int i = 0; i < NetProperties::kNumWepKeys; ++i)
        popup->addItem(QString::number(i), i);
}

void NetPropertiesSheet::_loadChannelPopup(QComboBox *popup,
                                           const std::shared_ptr<const NetProperties::ChannelList> &allowedChannels)
{
    popup->clear();
    if (!allowedChannels)
        return;
    for (const int32_t channel : *allowedChannels)
        popup->addItem(NetProperties::channelStr(channel), int(channel));
}

void NetPropertiesSheet::selectTypeItem(NetworkType type)
{
    pane::removeExtraItems(m_ui->m_popNetType);
    selectItemKeepingValue(m_ui->m_popNetType, NetProperties::typeStr(type), int(type));
}

void NetPropertiesSheet::showNetValues(const NetProperties &record)
{
    m_ui->m_editNetName->setText(record.name());
    selectTypeItem(record.type());
    const std::shared_ptr<const NetProperties::ChannelList> offered =
        m_cardChannels ? m_cardChannels : record.allowedChannels();
    _loadChannelPopup(m_ui->m_popNetChannel, offered);
    // A channel the card does not allow stays the record's until the user
    // chooses another, and says why the card would refuse it.
    const int32_t channel = record.channel();
    const bool allowed = !offered || std::find(offered->begin(), offered->end(), channel) != offered->end();
    const QString title = allowed
        ? NetProperties::channelStr(channel)
        : localizedString(QT_TRANSLATE_NOOP("Velto", "ChannelNotAllowed")).arg(NetProperties::channelStr(channel));
    selectItemKeepingValue(m_ui->m_popNetChannel, title, int(channel));
}

void NetPropertiesSheet::showKeyOfPendingRecord(const std::shared_ptr<WEPKey> &key)
{
    int index = key ? m_ui->m_popWepKeyLength->findData(int(key->displayType())) : 0;
    if (index < 0)
        index = 0;  // a form none of the items names: show the first
    m_ui->m_popWepKeyLength->setCurrentIndex(index);
    // The form first: a field given text its formatter refuses stops
    // enforcing the formatter for every edit after it.
    m_wepKeyFormatter->setFormat(WepKeyDisplayType(m_ui->m_popWepKeyLength->currentData().toInt()));
    QString text = key ? key->keyAsString() : QString();
    int cursor = 0;
    if (m_wepKeyFormatter->validate(text, cursor) == QValidator::Invalid)
        text.clear();  // a key of a form no item names is typed anew
    m_ui->m_editWepKey->setText(text);
}

void NetPropertiesSheet::enableControls(bool name, bool type, bool channel, bool key, bool useIndex, bool index)
{
    m_ui->m_editNetName->setEnabled(name);
    m_ui->m_popNetType->setEnabled(type);
    m_ui->m_popNetChannel->setEnabled(channel);
    m_ui->m_popWepKeyLength->setEnabled(key);
    m_ui->m_editWepKey->setEnabled(key);
    m_ui->m_btnWepKeyIndexEnable->setEnabled(useIndex);
    m_ui->m_popWepKeyIndex->setEnabled(index);
}

void NetPropertiesSheet::_showNewNetPropertiesSheet(std::shared_ptr<NetProperties> record,
                                                    const std::shared_ptr<NetProperties::ChannelList> &allowedChannels)
{
    m_pendingNetProps = std::move(record);
    m_ui->m_editNetName->setText(localizedString(QT_TRANSLATE_NOOP("Velto", "DefaultNetworkName")));
    _loadChannelPopup(m_ui->m_popNetChannel, allowedChannels);
    m_ui->m_popNetChannel->setCurrentIndex(m_ui->m_popNetChannel->count() > 0 ? 0 : -1);
    selectTypeItem(NetTypeESS);
    m_ui->m_btnWepEnable->setChecked(false);
    m_ui->m_btnWepKeyIndexEnable->setChecked(false);
    m_ui->m_popWepKeyIndex->setCurrentIndex(0);
    m_ui->m_editWepKey->clear();
    m_ui->m_popWepKeyLength->setCurrentIndex(0);
    m_wepKeyFormatter->setFormat(WepKeyLenHex40);
    enableControls(/*name*/ true, /*type*/ true, /*channel*/ false, /*key*/ false, /*useIndex*/ false,
                   /*index*/ false);
    m_ui->m_editNetName->setFocus();
    beginSheet(SheetNew);
}

void NetPropertiesSheet::_showAvailableNetPropertiesSheet(std::shared_ptr<NetProperties> record)
{
    m_pendingNetProps = std::move(record);
    showNetValues(*m_pendingNetProps);
    m_ui->m_btnWepEnable->setChecked(true);
    m_ui->m_btnWepKeyIndexEnable->setChecked(false);
    m_ui->m_popWepKeyIndex->setCurrentIndex(m_ui->m_popWepKeyIndex->findData(m_pendingNetProps->wepKeyIndex()));
    m_ui->m_editWepKey->clear();
    m_ui->m_popWepKeyLength->setCurrentIndex(0);
    m_wepKeyFormatter->setFormat(WepKeyLenHex40);
    // Name, type and channel come from the scan.
    enableControls(/*name*/ false, /*type*/ false, /*channel*/ false, /*key*/ true, /*useIndex*/ true,
                   /*index*/ false);
    m_ui->m_editWepKey->setFocus();
    beginSheet(SheetNew);
}

void NetPropertiesSheet::_showPreferredNetPropertiesSheet(std::shared_ptr<NetProperties> record,
                                                          std::shared_ptr<NetProperties> atOpening)
{
    m_pendingNetProps = std::move(record);
    m_sheetSaved = std::move(atOpening);
    const NetProperties &r = *m_pendingNetProps;
    showNetValues(r);
    const bool wep = r.privacy() == PrivacyWEP;
    m_ui->m_btnWepEnable->setChecked(wep);
    m_ui->m_btnWepKeyIndexEnable->setChecked(r.useWepKeyIndex());
    if (r.useWepKeyIndex())
        m_ui->m_popWepKeyIndex->setCurrentIndex(m_ui->m_popWepKeyIndex->findData(r.wepKeyIndex()));
    showKeyOfPendingRecord(r.wepKey());
    enableControls(/*name*/ true, /*type*/ true, /*channel*/ r.type() == NetTypeIBSS, /*key*/ wep, /*useIndex*/ wep,
                   /*index*/ r.useWepKeyIndex());
    m_ui->m_editNetName->setFocus();
    beginSheet(SheetPreferred);
}

void NetPropertiesSheet::beginSheet(SheetKind kind)
{
    m_sheetKind = kind;
    // open(): window-modal on the pane's window, and the pane's event loop
    // keeps running; the ending runs from QDialog::finished.
    open();
}

void NetPropertiesSheet::netPropTypeChanged()
{
    // The channel is applied to the adaptor only for ad hoc networks.
    QComboBox *type = m_ui->m_popNetType;
    m_ui->m_popNetChannel->setEnabled(type->currentIndex() >= 0 && type->currentData().toInt() == NetTypeIBSS);
}

void NetPropertiesSheet::wepEnableChanged()
{
    const bool on = m_ui->m_btnWepEnable->isChecked();
    m_ui->m_popWepKeyLength->setEnabled(on);
    m_ui->m_editWepKey->setEnabled(on);
    m_ui->m_btnWepKeyIndexEnable->setEnabled(on);
    if (on) {
        m_ui->m_popWepKeyIndex->setEnabled(m_ui->m_btnWepKeyIndexEnable->isChecked());
        showKeyOfPendingRecord(m_pendingNetProps ? m_pendingNetProps->wepKey() : nullptr);
        m_ui->m_editWepKey->setFocus();
    } else {
        m_ui->m_popWepKeyIndex->setEnabled(false);
        m_ui->m_editWepKey->clear();
        m_ui->m_editNetName->setFocus();
    }
}

void NetPropertiesSheet::wepKeyLengthChanged()
{
    m_ui->m_editWepKey->clear();
    m_wepKeyFormatter->setFormat(WepKeyDisplayType(m_ui->m_popWepKeyLength->currentData().toInt()));
    m_ui->m_editWepKey->setFocus();
}

void NetPropertiesSheet::wepKeyChanged()
{
    m_ui->m_btnNetPropertiesApply->setFocus(Qt::TabFocusReason);
}

bool NetPropertiesSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return ends the typing of the key, not the sheet: the focus moves on
    // to OK, for the next Return to press it.
    if (watched == m_ui->m_editWepKey && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            wepKeyChanged();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NetPropertiesSheet::wepKeyIndexEnableChanged()
{
    m_ui->m_editWepKey->setFocus();
    const bool on = m_ui->m_btnWepKeyIndexEnable->isChecked();
    m_ui->m_popWepKeyIndex->setEnabled(on);
    if (on || !m_pendingNetProps)
        return;
    // Back to key 0; text typed for the previous index is dropped.
    m_ui->m_popWepKeyIndex->setCurrentIndex(0);
    m_pendingNetProps->setWepKeyIndex(m_ui->m_popWepKeyIndex->currentData().toInt());
    showKeyOfPendingRecord(m_pendingNetProps->wepKey());
}

void NetPropertiesSheet::wepKeyIndexChanged()
{
    m_ui->m_editWepKey->setFocus();
    if (!m_pendingNetProps || !_setPendingWepKey())
        return;  // the record keeps its index; the popup keeps the choice
    m_pendingNetProps->setWepKeyIndex(m_ui->m_popWepKeyIndex->currentData().toInt());
    showKeyOfPendingRecord(m_pendingNetProps->wepKey());
}

bool NetPropertiesSheet::_setPendingWepKey()
{
    const QString text = m_ui->m_editWepKey->text();
    const auto type = WepKeyDisplayType(m_ui->m_popWepKeyLength->currentData().toInt());
    const WEPKey::EntryFault fault = WEPKey::entryFault(text, type);
    switch (fault) {
    case WEPKey::EntryFault::None:
        break;
    case WEPKey::EntryFault::WrongLength:
        alertAboutKey(localizedString(QT_TRANSLATE_NOOP("Velto", "WepKeyWrongLengthMsg")),
                      localizedString(QT_TRANSLATE_NOOP("Velto", "WepKeyCorrectLengthMsg"))
                          .arg(WEPKey::numDisplayCharsForType(type)));
        return false;
    case WEPKey::EntryFault::NotHexadecimal:
    case WEPKey::EntryFault::NotLatin1:
        // The right length, but characters the form cannot hold: a refusal
        // the user is told about, never an OK that does nothing.
        alertAboutKey(localizedString(QT_TRANSLATE_NOOP("Velto", "WepKeyWrongFormMsg")),
                      localizedString(fault == WEPKey::EntryFault::NotHexadecimal
                                          ? QT_TRANSLATE_NOOP("Velto", "WepKeyHexFormMsg")
                                          : QT_TRANSLATE_NOOP("Velto", "WepKeyTextFormMsg")));
        return false;
    }
    // A record read with a short key list has no key object there yet.
    const std::shared_ptr<WEPKey> existing = m_pendingNetProps->wepKey();
    const std::shared_ptr<WEPKey> key = existing ? existing : std::make_shared<WEPKey>();
    key->setKeyWithString(text, type);
    if (!existing)
        m_pendingNetProps->setWepKey(key);
    return true;
}

void NetPropertiesSheet::alertAboutKey(const QString &title, const QString &message)
{
    // The sheet's own alert; afterwards the key is there to be corrected.
    m_runAlert({title, message, {localizedString(QT_TRANSLATE_NOOP("Velto", "OK"))}, this});
    // Not every window manager gives the keyboard back to the sheet.
    activateWindow();
    m_ui->m_editWepKey->setFocus(Qt::OtherFocusReason);
    m_ui->m_editWepKey->selectAll();
}

void NetPropertiesSheet::applyNetProperties()
{
    if (m_ui->m_btnWepEnable->isChecked() && !_setPendingWepKey())
        return;  // the sheet stays open
    done(1);
}

void NetPropertiesSheet::cancelNetProperties()
{
    done(2);
}

void NetPropertiesSheet::_getNetPropSheetValues(NetProperties &record)
{
    record.setName(m_ui->m_editNetName->text());
    if (m_ui->m_popNetType->currentIndex() >= 0)
        record.setType(NetworkType(m_ui->m_popNetType->currentData().toInt()));
    record.setSignalStrengthDb(-100);
    if (m_ui->m_popNetChannel->currentIndex() >= 0)
        record.setChannel(m_ui->m_popNetChannel->currentData().toInt());
    record.setDataRate(11);
    record.setPrivacy(m_ui->m_btnWepEnable->isChecked() ? PrivacyWEP : PrivacyNONE);
    record.setWepKeyIndex(m_ui->m_popWepKeyIndex->currentData().toInt());
    record.setUseWepKeyIndex(m_ui->m_btnWepKeyIndexEnable->isChecked());
}

void NetPropertiesSheet::restoreNetProps(NetProperties &record, NetProperties &saved)
{
    // The saved copy's own index is moved over its keys below.
    const int32_t wepKeyIndex = saved.wepKeyIndex();
    for (int i = 0; i < NetProperties::kNumWepKeys; ++i) {
        saved.setWepKeyIndex(i);
        if (const auto key = saved.wepKey()) {
            record.setWepKeyIndex(i);
            record.setWepKey(key);
        }
    }
    record.setUseWepKeyIndex(saved.useWepKeyIndex());
    record.setWepKeyIndex(wepKeyIndex);
    record.setPrivacy(saved.privacy());
}

void NetPropertiesSheet::sheetFinished(int returnCode)
{
    // Moved out: the sheet is closed for whatever runs from here on.
    const std::shared_ptr<NetProperties> record = std::move(m_pendingNetProps);
    const std::shared_ptr<NetProperties> saved = std::move(m_sheetSaved);
    // Escape and the window's close button end the sheet as Cancel does; a
    // new record then goes with the last reference to it.
    const bool ok = returnCode == 1;
    if (!record || (!ok && m_sheetKind == SheetNew))
        return;
    if (!ok) {
        if (saved)
            restoreNetProps(*record, *saved);
        return;
    }
    _getNetPropSheetValues(*record);
    if (m_sheetKind == SheetNew)
        emit newNetPropsAccepted(record);
    else
        emit prefNetPropsAccepted(record);
}
