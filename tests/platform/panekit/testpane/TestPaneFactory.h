// Root object of the test pane plug-in. VELTO_TEST_PANE_IID, when defined,
// replaces the interface identifier: the build of a plug-in for another
// interface version. Info.plist key VeltoTestRefuseConstruction (true): the
// factory makes no pane, as a pane whose construction fails.
#pragma once

#include <velto/PreferencePaneFactory.h>

#ifndef VELTO_TEST_PANE_IID
#define VELTO_TEST_PANE_IID VeltoPreferencePaneFactory_iid
#endif

class TestPaneFactory : public QObject, public velto::PreferencePaneFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VELTO_TEST_PANE_IID)
    Q_INTERFACES(velto::PreferencePaneFactory)

public:
    QStringList principalClasses() const override;
    velto::PreferencePane *createPane(const velto::PaneBundle &bundle, QWidget *hostWindow) override;
};
