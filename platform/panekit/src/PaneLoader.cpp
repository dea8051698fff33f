/*
 * Takes a pane bundle from a path to a live pane and back. load() checks the folder, Info.plist,
 * the bundle's own checks and the executable, then the plug-in's metadata interface before any of
 * its code runs, then the root object's interface and principal classes; only on full success does
 * it keep the bundle, the QPluginLoader and the factory. createPane() asks that factory for the
 * pane and its main view. Teardown runs the other way: destroyPane() unselects, discards the view
 * and deletes the pane, and unload() does this before unloading the plug-in.
 */
#include <velto/PaneLoader.h>

#include <velto/PreferencePane.h>
#include <velto/PreferencePaneFactory.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

namespace velto {

PaneLoader::PaneLoader() = default;

PaneLoader::~PaneLoader()
{
    // Goes through unload() so the pane is destroyed before its plug-in library is unloaded.
    unload();
}

// Returns false so each check in load() can return it directly.
bool PaneLoader::fail(Error error, const QString &message)
{
    m_error = error;
    m_errorString = message;
    return false;
}

bool PaneLoader::load(const QString &bundlePath)
{
    // A failed load leaves nothing loaded and no bundle, not the previous one.
    unload();
    m_bundle = PaneBundle();
    m_error = Error::None;
    m_errorString.clear();

    // These two checks repeat what PaneBundle::open() does so they get their own kinds; whatever
    // open() then refuses is reported as InfoInvalid.
    if (!QFileInfo(bundlePath).isDir())
        return fail(Error::BundleMissing, QStringLiteral("%1: no such pane bundle").arg(bundlePath));
    const QString infoPath = QFileInfo(bundlePath).absoluteFilePath() + QStringLiteral("/Contents/Info.plist");
    // exists() rather than isFile(): a folder named Info.plist passes here and is then reported by
    // open() as InfoInvalid.
    if (!QFileInfo::exists(infoPath))
        return fail(Error::InfoMissing, QStringLiteral("%1: the bundle has no information file").arg(infoPath));

    QString infoError;
    PaneBundle bundle = PaneBundle::open(bundlePath, &infoError);
    if (!bundle.isValid())
        return fail(Error::InfoInvalid, infoError);

    const QString executable = bundle.executablePath();
    if (!QFileInfo(executable).isFile())
        return fail(Error::PluginMissing,
                    QStringLiteral("%1: no plug-in file (CFBundleExecutable of %2)").arg(executable, infoPath));

    // Held locally until every check passes; each early return destroys it.
    auto plugin = std::make_unique<QPluginLoader>(executable);
    // The metadata is read without loading the library, so a plug-in made
    // for another interface version never runs any of its code here.
    const QJsonObject meta = plugin->metaData();
    if (meta.isEmpty())
        return fail(Error::PluginInvalid,
                    QStringLiteral("%1: not a Qt plug-in (%2)").arg(executable, plugin->errorString()));
    const QString iid = meta.value(QStringLiteral("IID")).toString();
    if (iid != QLatin1String(VeltoPreferencePaneFactory_iid))
        return fail(Error::WrongInterface,
                    QStringLiteral("%1: plug-in implements \"%2\", this host needs \"%3\"")
                        .arg(executable, iid, QLatin1String(VeltoPreferencePaneFactory_iid)));

    // This loads the library and makes the plug-in's root object, so plug-in code runs from here
    // on.
    QObject *root = plugin->instance();
    if (!root)
        return fail(Error::PluginInvalid, QStringLiteral("%1: cannot load: %2").arg(executable, plugin->errorString()));
    auto *factory = qobject_cast<PreferencePaneFactory *>(root);
    if (!factory) {
        // Unloaded at once so a mismatching library does not stay mapped.
        plugin->unload();
        return fail(Error::WrongInterface,
                    QStringLiteral("%1: plug-in root object %2 is not a %3 factory")
                        .arg(executable, QLatin1String(root->metaObject()->className()),
                             QLatin1String(VeltoPreferencePaneFactory_iid)));
    }
    const QStringList classes = factory->principalClasses();
    if (!classes.contains(bundle.principalClass())) {
        plugin->unload();
        return fail(Error::UnknownPrincipalClass,
                    QStringLiteral("%1: NSPrincipalClass is \"%2\", but the plug-in makes only: %3")
                        .arg(infoPath, bundle.principalClass(),
                             classes.isEmpty() ? QStringLiteral("(nothing)") : classes.join(QStringLiteral(", "))));
    }

    // Members are set only here, so a failed load leaves m_factory null and createPane() refuses.
    m_bundle = bundle;
    m_plugin = std::move(plugin);
    m_factory = factory;
    return true;
}

PreferencePane *PaneLoader::createPane(QWidget *hostWindow)
{
    // Also refuses after any recorded error, including an earlier failed createPane(), so after
    // PaneNotCreated a new load() is needed.
    if (!m_factory || m_pane || m_error != Error::None)
        return nullptr;
    PreferencePane *pane = m_factory->createPane(m_bundle, hostWindow);
    if (!pane) {
        fail(Error::PaneNotCreated,
             QStringLiteral("%1: the plug-in could not make a %2").arg(m_bundle.path(), m_bundle.principalClass()));
        return nullptr;
    }
    // Taken before mainView() so that destroyPane() can clean up when no view is made.
    m_pane = pane;
    if (!pane->mainView()) {
        fail(Error::NoMainView,
             QStringLiteral("%1: the %2 pane made no main view").arg(m_bundle.path(), m_bundle.principalClass()));
        destroyPane();
        return nullptr;
    }
    return pane;
}

void PaneLoader::destroyPane()
{
    if (!m_pane)
        return;
    PreferencePane *pane = m_pane;
    // Cleared first, so pane() reads null during teardown and a nested destroyPane() returns at
    // once.
    m_pane = nullptr;
    // Hosts unselect before destroying; a loader torn down early (an error,
    // an exception) must not leave the pane's timers running into freed code.
    pane->unselect();
    // The view goes while the pane is still whole, as PreferencePane requires.
    pane->discardMainView();
    delete pane;
}

void PaneLoader::unload()
{
    destroyPane();
    // Cleared before unloading, since unloading deletes the factory object.
    m_factory = nullptr;
    if (m_plugin) {
        // Unloading deletes the factory and, once nothing else holds the
        // library, unmaps it; nothing of the plug-in may outlive this.
        m_plugin->unload();
        m_plugin.reset();
    }
}

const PaneBundle &PaneLoader::bundle() const
{
    return m_bundle;
}

PreferencePane *PaneLoader::pane() const
{
    return m_pane;
}

PaneLoader::Error PaneLoader::error() const
{
    return m_error;
}

QString PaneLoader::errorString() const
{
    return m_errorString;
}

}  // namespace velto
