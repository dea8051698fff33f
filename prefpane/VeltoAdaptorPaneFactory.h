/*
 * The plug-in's entry point, found through Qt's plug-in metadata, that implements the host's pane
 * factory interface.
 */
#pragma once

#include <velto/PreferencePaneFactory.h>

#include <QObject>

/// The plug-in's root object: makes the bundle's principal class.
class VeltoAdaptorPaneFactory final : public QObject, public velto::PreferencePaneFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VeltoPreferencePaneFactory_iid)
    Q_INTERFACES(velto::PreferencePaneFactory)
public:
    // Names the classes createPane accepts.
    QStringList principalClasses() const override;
    velto::PreferencePane *createPane(const velto::PaneBundle &bundle, QWidget *hostWindow) override;
};
