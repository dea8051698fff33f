// What the pane's panels share: the pane's strings, its alerts, the reports
// of the actions the user started and the row a table has selected.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemView;
class QLabel;
class QTableView;
class QTranslator;
class QWidget;

namespace pane {

/// Strings bundle of the pane (table "Velto").
inline constexpr const char *kBundle = "VeltoAdaptor";

/// The pane's localized text for key (table "Velto", fallback "default").
/// Keys are written QT_TRANSLATE_NOOP("Velto", "Key"), so that Qt's lupdate
/// finds them and keeps the tables complete (tests/prefpane: pane_l10n_test).
QString localizedString(const QString &key);
inline QString localizedString(const char *key)
{
    return localizedString(QString::fromLatin1(key));
}

/// Translations of the pane's layouts (and of the texts Qt's translate()
/// looks up, the table headers) in the user's language, from the pane's
/// strings tables (they hold the layouts' texts too); installed in the
/// application until the returned object goes.
std::unique_ptr<QTranslator> installFormTranslations();

/// A modal alert: title, message, button titles (first is the default,
/// chosen by Return). The result is the index of the chosen button.
struct Alert {
    QString title;
    QString message;
    QStringList buttons;
    /// The window the alert is about; null: the pane's window.
    QWidget *parent = nullptr;
};
using AlertRunner = std::function<int(const Alert &)>;

/// How a panel tells the user, in the pane's status area, that an action
/// they started is running and how it ended: begin() shows `running` and
/// returns the action's number, end() takes it back and shows `failure` (the
/// driver's refusal in words) when there is one.
struct ActionReport {
    std::function<int(const QString &running)> begin;
    std::function<void(int action, const QString &failure)> end;
};

/// The selected row of a table that selects whole rows, one at a time; -1
/// when none is selected.
int selectedRow(const QAbstractItemView *view);

/// A label whose text does not size the window: it is as wide as `sample`
/// at least and takes the room its layout gives it; a text longer than
/// that is cut short with "…" (setElidedText()).
void keepValueLabelWidth(QLabel *label, const QString &sample);
/// Shows `text` in a label made by keepValueLabelWidth(), cut short when it
/// does not fit (the whole text is then the label's tool tip), and again
/// whenever the label is resized.
void setElidedText(QLabel *label, const QString &text);
/// The table is never smaller than its header and `rows` rows.
void showRowsAtLeast(QTableView *table, int rows);

/// Return (or Enter) in `view` runs `action`, as a double click on a row
/// does; the key goes no further.
void onReturnKey(QAbstractItemView *view, std::function<void()> action);

}  // namespace pane
