// Preferred networks: the drawer, its table and buttons, the data source of
// both tables, drag reordering and the preferred networks file.
#include "CVNVeltoPrefPane.h"

#include "NetTableModel.h"
#include "PrefNetsDrawer.h"

#include <QDataStream>
#include <QIODevice>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace {

// Returns -1 when nothing is selected; otherwise the first selected row.
int selectedRow(const QTableView *table)
{
    const QModelIndexList rows = table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Only the two specializations below exist. An identifier a type does not know gives an invalid
// QVariant, so that cell stays empty; for example, preferred records have no signal or bssid
// columns.
template <typename Record>
QVariant accessorValue(const Record &record, const QString &identifier);

template <>
QVariant accessorValue(const ScanInfo &entry, const QString &identifier)
{
    if (identifier == QLatin1String("name"))
        return entry.name();
    if (identifier == QLatin1String("typeStr"))
        return entry.typeStr();
    if (identifier == QLatin1String("signalStrengthPctStr"))
        return entry.signalStrengthPctStr();
    if (identifier == QLatin1String("signalStrengthDbStr"))
        return entry.signalStrengthDbStr();
    if (identifier == QLatin1String("channelStr"))
        return entry.channelStr();
    if (identifier == QLatin1String("privacyStr"))
        return entry.privacyStr();
    if (identifier == QLatin1String("bssid"))
        return entry.bssid();
    return {};
}

template <>
QVariant accessorValue(const NetProperties &record, const QString &identifier)
{
    if (identifier == QLatin1String("name"))
        return record.name();
    if (identifier == QLatin1String("typeStr"))
        return record.typeStr();
    if (identifier == QLatin1String("channelStr"))
        return record.channelStr();
    if (identifier == QLatin1String("privacyStr"))
        return record.privacyStr();
    return {};
}

QByteArray encodeRow(int row)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // QDataStream writes a qint32 as four big-endian bytes, so row 3 becomes 00 00 00 03.
    out << qint32(row);
    return data;
}

std::optional<int> decodeRow(const QByteArray &data)
{
    // Anything other than exactly four bytes is refused before reading.
    if (data.size() != 4)
        return std::nullopt;
    QDataStream in(data);
    qint32 row = 0;
    in >> row;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return int(row);
}

} // namespace

// --------------------------------------------------------------------- drawer

void CVNVeltoPrefPane::togglePreferredNetworkDrawer()
{
    // The parent window is set again on each press: the host window when there is one, otherwise
    // the view's window.
    m_drwrProfiledNets->setParentWindow(hostWindow() ? hostWindow() : m_view->window());
    // The state is read before toggle(). Closed or Closing means this press opens the drawer, so
    // the title offers closing.
    const PrefNetsDrawer::State state = m_drwrProfiledNets->state();
    // The title names what the next press does.
    if (state == PrefNetsDrawer::Closed || state == PrefNetsDrawer::Closing)
        m_btnShowPreferredNets->setText(localizedString(QStringLiteral("ButtonLabelClosePreferredNetDrawer")));
    else
        m_btnShowPreferredNets->setText(localizedString(QStringLiteral("ButtonLabelOpenPreferredNetDrawer")));
    m_drwrProfiledNets->toggle();
}

// ---------------------------------------------------------- table and buttons

void CVNVeltoPrefPane::preferredNetTableWasClicked()
{
    // With no selection, all three preferred-network buttons are off.
    if (selectedRow(m_tblvPreferredNets) < 0) {
        m_btnPreferredNetConnect->setEnabled(false);
        m_btnPreferredNetProperties->setEnabled(false);
        m_btnPreferredNetRemove->setEnabled(false);
        return;
    }
    // Connect also needs the card. Properties and Remove work without it.
    if (m_veltoNIC->cardIsPresent())
        m_btnPreferredNetConnect->setEnabled(true);
    m_btnPreferredNetProperties->setEnabled(true);
    m_btnPreferredNetRemove->setEnabled(true);
    // Turning off the other table's Connect leaves only one Connect button active at a time.
    m_btnAvailableNetConnect->setEnabled(false);
}

void CVNVeltoPrefPane::connectToSelectedPreferredNet()
{
    const int row = selectedRow(m_tblvPreferredNets);
    if (row < 0 || row >= int(m_preferredNets.size()))
        return;
    const std::shared_ptr<NetProperties> record = m_preferredNets[size_t(row)];
    // Moved to the top, and saved, before connecting. The record is held by pointer, so the move
    // does not affect which record is connected.
    _movePrefNetFrom(row, 0);
    m_veltoNIC->connectTo(*record);
}

void CVNVeltoPrefPane::setPreferredNetProperties()
{
    const int row = selectedRow(m_tblvPreferredNets);
    if (row < 0 || row >= int(m_preferredNets.size()))
        return;
    const std::shared_ptr<NetProperties> record = m_preferredNets[size_t(row)];
    // The snapshot is taken before the sheet changes anything, so Cancel can restore it.
    _showPreferredNetPropertiesSheet(record, saveNetProps(record));
}

void CVNVeltoPrefPane::createPreferredNet()
{
    // The new record joins the list only if the sheet ends with Apply.
    _showNewNetPropertiesSheet(std::make_shared<NetProperties>());
}

void CVNVeltoPrefPane::removePreferredNet()
{
    const int row = selectedRow(m_tblvPreferredNets);
    if (row < 0 || row >= int(m_preferredNets.size()))
        return;
    const std::shared_ptr<NetProperties> record = m_preferredNets[size_t(row)];
    const Alert alert{localizedString(QStringLiteral("Delete")),
                      localizedString(QStringLiteral("AreYouSureMsg")).arg(record->description()),
                      {localizedString(QStringLiteral("No")), localizedString(QStringLiteral("Yes"))}};
    // Index 0 is "No", the first button and so the default.
    if (runAlert(alert) == 0)
        return;  // "No", the default
    // The alert ran its own event loop: remove the record itself, wherever
    // it is now.
    const auto it = std::find(m_preferredNets.begin(), m_preferredNets.end(), record);
    if (it == m_preferredNets.end())
        return;
    m_preferredNets.erase(it);
    reloadPreferredTable();
    // The removed row was the selection, so the buttons that need one are turned off.
    m_btnPreferredNetConnect->setEnabled(false);
    m_btnPreferredNetProperties->setEnabled(false);
    m_btnPreferredNetRemove->setEnabled(false);
    _savePrefNets();
}

void CVNVeltoPrefPane::reloadPreferredTable()
{
    if (m_preferredModel)
        m_preferredModel->reloadData();
}

// ------------------------------------------------------------- data source

int CVNVeltoPrefPane::numberOfRowsInTableView(const QTableView *table) const
{
    // A null table or any other table has no rows.
    if (table && table == m_tblvAvailableNets)
        return int(m_availableNets->size());
    if (table && table == m_tblvPreferredNets)
        return int(m_preferredNets.size());
    return 0;
}

QVariant CVNVeltoPrefPane::tableViewObjectValue(const QTableView *table, const QString &columnIdentifier,
                                                int row) const
{
    if (row < 0)
        return {};
    // Any table other than the available one is read as the preferred table.
    if (table == m_tblvAvailableNets) {
        if (size_t(row) >= m_availableNets->size())
            return {};
        return accessorValue(*m_availableNets->at(size_t(row)), columnIdentifier);
    }
    if (size_t(row) >= m_preferredNets.size())
        return {};
    return accessorValue(*m_preferredNets[size_t(row)], columnIdentifier);
}

bool CVNVeltoPrefPane::tableViewWriteRows(const QTableView *table, const QList<int> &rows, QMimeData *pasteboard) const
{
    // Only the preferred table can be dragged, and only the first row is encoded.
    if (table != m_tblvPreferredNets || rows.isEmpty() || !pasteboard)
        return false;
    pasteboard->setData(QString::fromLatin1(kPrefNetPboardType), encodeRow(rows.first()));
    return true;
}

Qt::DropAction CVNVeltoPrefPane::tableViewValidateDrop(const QTableView *, const QMimeData *info, int,
                                                       DropOperation operation) const
{
    // Between rows: a move (shown as a copy: the source row is not removed
    // by the view). Onto a row: refused.
    if (operation != DropAbove || !info || !info->hasFormat(QString::fromLatin1(kPrefNetPboardType)))
        return Qt::IgnoreAction;
    // Returns CopyAction; any refusal above returns IgnoreAction.
    return Qt::CopyAction;
}

bool CVNVeltoPrefPane::tableViewAcceptDrop(const QTableView *table, const QMimeData *info, int row,
                                           DropOperation operation)
{
    // Runs the same checks as the drag's validation, since a drop may arrive without one.
    if (tableViewValidateDrop(table, info, row, operation) == Qt::IgnoreAction)
        return false;
    const auto source = decodeRow(info->data(QString::fromLatin1(kPrefNetPboardType)));
    if (!source)
        return false;
    // Stale or foreign data may name a row that is not there (any more).
    return _movePrefNetFrom(*source, row);
}

bool CVNVeltoPrefPane::_movePrefNetFrom(int from, int to)
{
    const int count = int(m_preferredNets.size());
    // to is a position in the list before the move, so count, meaning the end, is allowed.
    if (from < 0 || from >= count || to < 0 || to > count)
        return false;
    // A placeholder keeps the positions of the list before the move valid
    // while the record is inserted; it goes by identity, so a real network
    // named like a default record ("none") stays.
    const auto placeholder = std::make_shared<NetProperties>();
    const std::shared_ptr<NetProperties> record = m_preferredNets[size_t(from)];
    m_preferredNets[size_t(from)] = placeholder;
    m_preferredNets.insert(m_preferredNets.begin() + to, record);
    // Example: A B C, from 0 to 2: P B C, then P B A C, then B A C. A lands before the record that
    // was at position 2 before the move.
    m_preferredNets.erase(std::find(m_preferredNets.begin(), m_preferredNets.end(), placeholder));
    reloadPreferredTable();
    _savePrefNets();
    return true;
}

// ------------------------------------------------------------------- file

void CVNVeltoPrefPane::_loadPrefNets()
{
    // The loaded list replaces the current one whole, and the table is then reloaded to show it.
    m_preferredNets = PreferredNetworks::load();
    reloadPreferredTable();
}

void CVNVeltoPrefPane::_savePrefNets()
{
    // A failed save is not reported; the list keeps the change and the
    // next save writes it.
    PreferredNetworks::save(m_preferredNets);
}
