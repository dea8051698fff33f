#include "PaneCommon.h"

#include "velto/LocalizedStrings.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace pane {

QString localizedString(const QString &key)
{
    return velto::LocalizedStrings::lookup(QString::fromLatin1(kBundle), QStringLiteral("Velto"), key,
                                           QStringLiteral("default"));
}

int selectedRow(const QAbstractItemView *view)
{
    const QModelIndexList rows = view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace pane
