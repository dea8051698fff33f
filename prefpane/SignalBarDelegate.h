#pragma once

#include <QStyledItemDelegate>

/// Draws a network's signal as a small bar with its percentage, from the
/// model's ScanListModel::SignalPercentRole; the text stays the cell's
/// display and accessible text.
class SignalBarDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
