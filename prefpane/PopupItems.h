// Items of the pane's popups (QComboBox): each carries the value it stands
// for as its data.
#pragma once

#include <QString>

#include <optional>

class QComboBox;

namespace pane {

/// Adds an item; a narrow window must not cut the choices short ("Open sys...").
void addItemKeepingWidth(QComboBox *popup, const QString &title, int value);
/// Selects the first item carrying value; none when no item does.
void selectItemWithValue(QComboBox *popup, int value);
/// The value the selected item carries, or nothing when none is selected.
std::optional<int> selectedValue(const QComboBox *popup);

/// Selects the item titled `title`; when there is none, an item with that
/// title carrying `value` is added and selected, so that reading the choice
/// back gives the record's own value instead of nothing. Such extra items go
/// with removeExtraItems().
void selectItemKeepingValue(QComboBox *popup, const QString &title, int value);
void removeExtraItems(QComboBox *popup);

}  // namespace pane
