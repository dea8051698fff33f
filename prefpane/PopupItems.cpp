/*
 * Helpers for combo boxes whose items carry an integer value as their data, so that items are
 * added, selected and read back by that value. selectItemKeepingValue() may add an item flagged in
 * kExtraItemRole, and removeExtraItems() strips exactly those flagged items.
 */
#include "PopupItems.h"

#include <QComboBox>

namespace pane {

namespace {
// Marks an item added by selectItemKeepingValue().
constexpr int kExtraItemRole = Qt::UserRole + 1;
}  // namespace

void addItemKeepingWidth(QComboBox *popup, const QString &title, int value)
{
    popup->addItem(title, value);
    popup->setMinimumWidth(popup->sizeHint().width());
}

void selectItemWithValue(QComboBox *popup, int value)
{
    // findData() gives -1 when no item carries value, and index -1 leaves nothing selected.
    popup->setCurrentIndex(popup->findData(value));
}

std::optional<int> selectedValue(const QComboBox *popup)
{
    if (popup->currentIndex() < 0)
        return std::nullopt;
    return popup->currentData().toInt();
}

void selectItemKeepingValue(QComboBox *popup, const QString &title, int value)
{
    int index = popup->findText(title, Qt::MatchExactly);
    if (index < 0) {
        popup->addItem(title, value);
        index = popup->count() - 1;
        popup->setItemData(index, true, kExtraItemRole);
    }
    popup->setCurrentIndex(index);
}

void removeExtraItems(QComboBox *popup)
{
    // Walks from the end, so removing item i never shifts an index still to be visited.
    for (int i = popup->count() - 1; i >= 0; --i) {
        if (popup->itemData(i, kExtraItemRole).toBool())
            popup->removeItem(i);
    }
}

}  // namespace pane
