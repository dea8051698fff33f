// The Qt plug-in interface of a pane plug-in.
//
// The root object of a pane plug-in is a small factory that makes the
// bundle's principal class (NSPrincipalClass in its Info.plist):
//
//   class AdaptorPaneFactory : public QObject, public velto::PreferencePaneFactory
//   {
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID VeltoPreferencePaneFactory_iid)
//       Q_INTERFACES(velto::PreferencePaneFactory)
//   public:
//       QStringList principalClasses() const override { return {"CVNVeltoPrefPane"}; }
//       velto::PreferencePane *createPane(const velto::PaneBundle &bundle,
//                                         QWidget *hostWindow) override
//       {
//           if (bundle.principalClass() != "CVNVeltoPrefPane")
//               return nullptr;
//           return new CVNVeltoPrefPane(bundle, hostWindow);
//       }
//   };
//
// The interface identifier carries a version: a change to PreferencePane or
// to this interface that breaks plug-ins built against the old headers must
// raise it, so the host refuses old plug-ins by name instead of crashing.
#pragma once

#include <velto/PaneBundle.h>
#include <velto/PreferencePane.h>

#include <QStringList>
#include <QtPlugin>

#define VeltoPreferencePaneFactory_iid "org.velto.PreferencePane/1.0"

namespace velto {

class PreferencePaneFactory {
public:
    virtual ~PreferencePaneFactory() = default;

    // The principal class names this factory makes.
    virtual QStringList principalClasses() const = 0;

    // A new pane of the class bundle.principalClass(), owned by the caller;
    // null when the factory does not make that class or the pane could not
    // be constructed.
    virtual PreferencePane *createPane(const PaneBundle &bundle, QWidget *hostWindow) = 0;
};

}  // namespace velto

Q_DECLARE_INTERFACE(velto::PreferencePaneFactory, VeltoPreferencePaneFactory_iid)
