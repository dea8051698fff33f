/*
 * Binds one check box in the pane to the notifications setting. wireView creates the box and
 * writes each click to UserSettings, and reload refreshes the box from the stored value.
 */
#include "NotificationsOption.h"

#include "PaneCommon.h"

#include "velto/UserSettings.h"

#include <QBoxLayout>
#include <QCheckBox>

NotificationsOption::NotificationsOption(QObject *parent) : QObject(parent)
{
}

void NotificationsOption::wireView(QBoxLayout *layout)
{
    m_checkBox = new QCheckBox(pane::localizedString(QT_TRANSLATE_NOOP("Velto", "NotificationsOption")));
    m_checkBox->setObjectName(QStringLiteral("m_btnNotifications"));
    layout->addWidget(m_checkBox);
    // The user's clicks only: reload() sets the box without writing.
    connect(m_checkBox, &QCheckBox::clicked, this,
            [](bool checked) { UserSettings::setNotificationsEnabled(checked); });
}

void NotificationsOption::reload()
{
    // Before wireView, or once the box is destroyed and the QPointer is cleared, there is nothing
    // to refresh.
    if (m_checkBox)
        m_checkBox->setChecked(UserSettings::notificationsEnabled());
}
