#include "PaneCommon.h"

#include "velto/LocalizedStrings.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace pane {

namespace {

class ReturnKeyFilter final : public QObject {
public:
    ReturnKeyFilter(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action)) { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

}  // namespace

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

void onReturnKey(QAbstractItemView *view, std::function<void()> action)
{
    view->installEventFilter(new ReturnKeyFilter(std::move(action), view));
}

}  // namespace pane
