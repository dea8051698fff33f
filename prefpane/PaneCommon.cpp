/*
 * Implements the pane's shared helpers: localized text lookup, installing the first form
 * translation that loads, reading a view's selected row, keeping value labels from widening the
 * window, sizing tables and binding Return to an action. An elided label keeps its whole text in a
 * dynamic property. An event filter parented to the label elides that text again after each resize
 * or font change. setElidedText() updates the property before eliding, so a label's text must go
 * through it and not through QLabel::setText. Both filters are parented to the object they watch,
 * so they go with it.
 */
#include "PaneCommon.h"

#include "velto/LocalizedStrings.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTranslator>

namespace pane {

namespace {

// Takes over Return and Enter key presses and runs the stored action instead. Every other event
// gets false, so Qt delivers it as usual.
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

// The whole text of a label that may show it cut short.
constexpr const char *kFullText = "paneFullText";

void showElided(QLabel *label)
{
    const QString full = label->property(kFullText).toString();
    const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, label->contentsRect().width());
    if (label->text() != shown)
        label->setText(shown);
    // The tool tip is emptied when nothing was cut, so the whole text shows on hover only while
    // the label shows it cut short.
    label->setToolTip(shown == full ? QString() : full);
}

class ElideOnResize final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both events change how much text fits. Returning false lets the label still handle the
        // event itself.
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) {
            if (auto *label = qobject_cast<QLabel *>(watched))
                showElided(label);
        }
        return false;
    }
};

}  // namespace

QString localizedString(const QString &key)
{
    // Looks up key in the kBundle strings, table "Velto", falling back to "default".
    return velto::LocalizedStrings::lookup(QString::fromLatin1(kBundle), QStringLiteral("Velto"), key,
                                           QStringLiteral("default"));
}

std::unique_ptr<QTranslator> installFormTranslations()
{
    // The languages the keyed texts are looked up in, in the same order.
    for (const QString &language : velto::LocalizedStrings::languages()) {
        // A translator that fails to load is destroyed at the end of its turn. If no language
        // loads, nothing is installed and null is returned.
        auto translator = std::make_unique<QTranslator>();
        // For example, language "de" gives ":/velto/l10n/VeltoAdaptor/Velto_de.qm".
        if (translator->load(QStringLiteral(":/velto/l10n/%1/Velto_%2.qm").arg(QLatin1String(kBundle), language))) {
            QCoreApplication::installTranslator(translator.get());
            return translator;
        }
    }
    return nullptr;
}

int selectedRow(const QAbstractItemView *view)
{
    // A view without a selection model counts as having no selection. When several rows are
    // selected, only the first listed row is returned.
    const QModelIndexList rows = view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void keepValueLabelWidth(QLabel *label, const QString &sample)
{
    // Ignored: the label's text never widens the layout (and so the window);
    // the minimum keeps room for the usual values from the start.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    const QMargins margins = label->contentsMargins();
    // Example: a sample 100 px wide, content margins of 2 px each side and margin() 3 give a
    // minimum of 100 + 2 + 2 + 6 = 110 px.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(sample) + margins.left() + margins.right() +
                           2 * label->margin());
    // The current text is stored as well, so a resize before any setElidedText() call elides what
    // the label already shows.
    label->setProperty(kFullText, label->text());
    // The filter is parented to the label, so it is deleted with it.
    label->installEventFilter(new ElideOnResize(label));
}

void setElidedText(QLabel *label, const QString &text)
{
    label->setProperty(kFullText, text);
    showElided(label);
}

void showRowsAtLeast(QTableView *table, int rows)
{
    // The horizontal scroll bar counts: narrow columns may bring it.
    table->setMinimumHeight(2 * table->frameWidth() + table->horizontalHeader()->sizeHint().height() +
                            rows * table->verticalHeader()->defaultSectionSize() +
                            table->horizontalScrollBar()->sizeHint().height());
}

void onReturnKey(QAbstractItemView *view, std::function<void()> action)
{
    // The filter is parented to the view and goes with it.
    view->installEventFilter(new ReturnKeyFilter(std::move(action), view));
}

}  // namespace pane
