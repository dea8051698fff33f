/*
 * Paints the signal cell as a progress bar from SignalPercentRole, with the display text centred
 * on it; every other cell is painted as usual.
 */
#include "SignalBarDelegate.h"

#include "ScanListModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>

void SignalBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant percent = index.data(ScanListModel::SignalPercentRole);
    // Cells with no percent, which is every column except the signal column, take the ordinary
    // path.
    if (!percent.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection as any other cell's, without text.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Cleared so the text is not drawn twice: once here and again on the bar.
    cell.text.clear();
    // Uses the view's own style when there is one, so the bar matches the table.
    QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    QStyleOptionProgressBar bar;
    // A 3-pixel inset on each side keeps the bar off the cell's edges and its selection.
    bar.rect = option.rect.adjusted(3, 3, -3, -3);
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = std::clamp(percent.toInt(), 0, 100);
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    // State_Horizontal makes the style draw a horizontal bar.
    bar.state = option.state | QStyle::State_Horizontal;
    bar.palette = option.palette;
    bar.fontMetrics = option.fontMetrics;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, cell.widget);
}

QSize SignalBarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Room for a bar a user can compare at a glance, beside the header.
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // At least 80 pixels wide, whatever the text needs.
    return {std::max(text.width(), 80), text.height()};
}
