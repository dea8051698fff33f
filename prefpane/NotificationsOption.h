#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPointer>

class QBoxLayout;

/// The pane's switch for the tray item's desktop notifications: a check box
/// under the networks in range, stored at once in the settings file both
/// front ends read (UserSettings); VeltoStatus reads it at each change of
/// the link it would tell about.
class NotificationsOption final : public QObject {
    Q_OBJECT
public:
    explicit NotificationsOption(QObject *parent = nullptr);

    /// Adds the check box at the end of `layout` (once, with the view).
    void wireView(QBoxLayout *layout);
    /// Shows what the file says (another program may have changed it).
    void reload();

    QCheckBox *checkBox() const { return m_checkBox; }

private:
    QPointer<QCheckBox> m_checkBox;
};
