// Loads a pane bundle's plug-in and makes its pane: every step checked, every
// failure reported as an error kind and a message that names the path.
//
//   PaneLoader loader;
//   if (!loader.load(path) || !loader.createPane(window))
//       report(loader.errorString());
//   ...
//   loader.unload();   // destroys the pane first; also done by the destructor
#pragma once

#include <velto/PaneBundle.h>

#include <QPointer>
#include <QString>

#include <memory>

class QPluginLoader;
class QWidget;

namespace velto {

class PreferencePane;
class PreferencePaneFactory;

class PaneLoader {
public:
    enum class Error {
        None,
        BundleMissing,  // no folder at the path
        InfoMissing,  // no Contents/Info.plist
        InfoInvalid,  // not a property list, or a required key missing
        PluginMissing,  // CFBundleExecutable names no file
        PluginInvalid,  // not a Qt plug-in, or it cannot be loaded
        WrongInterface,  // a plug-in of another interface (version)
        UnknownPrincipalClass,  // the factory does not make NSPrincipalClass
        PaneNotCreated,  // the factory returned no pane
        NoMainView,  // the pane made no main view
    };

    PaneLoader();
    ~PaneLoader();
    PaneLoader(const PaneLoader &) = delete;
    PaneLoader &operator=(const PaneLoader &) = delete;

    // Reads the bundle and loads its plug-in, checking its interface and
    // principal class. Unloads what was loaded before.
    bool load(const QString &bundlePath);

    // Makes the principal class's pane and its main view; after a successful
    // load() only, once. The pane stays the loader's.
    PreferencePane *createPane(QWidget *hostWindow);

    // Destroys the pane (its view first) if there is one.
    void destroyPane();
    // Destroys the pane, then unloads the plug-in.
    void unload();

    const PaneBundle &bundle() const;
    PreferencePane *pane() const;

    Error error() const;
    QString errorString() const;

private:
    bool fail(Error error, const QString &message);

    PaneBundle m_bundle;
    std::unique_ptr<QPluginLoader> m_plugin;
    PreferencePaneFactory *m_factory = nullptr;
    QPointer<PreferencePane> m_pane;
    Error m_error = Error::None;
    QString m_errorString;
};

}  // namespace velto
