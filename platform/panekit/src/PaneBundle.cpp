/*
 * Opens a pane bundle folder and answers questions about it. open() accepts a folder only when
 * Contents/Info.plist reads as a dictionary holding the four required keys as non-empty strings;
 * only then does it fill the shared Data with the absolute path, the info dictionary and the
 * ordered language folder names. Every accessor reads that Data and returns an empty value for a
 * bundle that was never opened. Resource files and strings tables are looked up in each language's
 * .lproj folder in order, then in Resources itself, and each strings table is read at most once.
 */
#include <velto/PaneBundle.h>

#include <velto/PropertyList.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace velto {

namespace {

// The keys open() requires as non-empty strings; keys read later through infoValue(), such as the
// version keys, are optional.
const QString kIdentifierKey = QStringLiteral("CFBundleIdentifier");
const QString kNameKey = QStringLiteral("CFBundleName");
const QString kExecutableKey = QStringLiteral("CFBundleExecutable");
const QString kPrincipalClassKey = QStringLiteral("NSPrincipalClass");

// "de-CH" -> {"de_CH", "de"}: the folder names tried for one UI language.
QStringList languageFolders(const QString &uiLanguage)
{
    QString tag = uiLanguage;
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    QStringList folders{tag};
    // cut > 0 leaves a tag with no region, or one starting with '_', as one folder: "en" gives
    // {"en"}, "_x" gives {"_x"}.
    const qsizetype cut = tag.indexOf(QLatin1Char('_'));
    if (cut > 0)
        folders.append(tag.left(cut));
    return folders;
}

// The system's UI languages in their order, each expanded to its folders, keeping the first place
// of a repeat: {"de-CH", "de-DE"} gives {"de_CH", "de", "de_DE"}.
QStringList systemLanguages()
{
    QStringList languages;
    for (const QString &ui : QLocale::system().uiLanguages())
        for (const QString &folder : languageFolders(ui))
            if (!languages.contains(folder))
                languages.append(folder);
    return languages;
}

}  // namespace

struct PaneBundle::Data {
    QString path;
    QVariantMap info;
    QStringList languages;
    // Strings tables by file path; an empty map stands for a missing or
    // unreadable table so it is not read again.
    mutable QHash<QString, QHash<QString, QString>> tables;
};

PaneBundle::PaneBundle() = default;

PaneBundle PaneBundle::open(const QString &path, QString *error)
{
    // Stores the message only when the caller passed somewhere to put it, and returns an unopened
    // bundle, so each check is a single return.
    auto setError = [error](const QString &message) {
        if (error)
            *error = message;
        return PaneBundle();
    };

    const QFileInfo folder(path);
    if (!folder.isDir())
        return setError(QStringLiteral("%1: no such pane bundle").arg(path));
    // Kept absolute, so later paths built from it do not depend on the current directory.
    const QString absolute = folder.absoluteFilePath();
    const QString infoPath = absolute + QStringLiteral("/Contents/Info.plist");
    if (!QFileInfo(infoPath).isFile())
        return setError(QStringLiteral("%1: no information file").arg(infoPath));

    QString readError;
    const auto root = PropertyList::readFile(infoPath, &readError);
    if (!root)
        return setError(readError);
    // An array or scalar root is refused before any key is read.
    if (root->typeId() != QMetaType::QVariantMap)
        return setError(QStringLiteral("%1: root is not a dictionary").arg(infoPath));
    const QVariantMap info = root->toMap();
    // Keys are checked in this order and the first failing one is reported; a missing key and a
    // wrong or empty value get different messages.
    for (const QString &key : {kIdentifierKey, kNameKey, kExecutableKey, kPrincipalClassKey}) {
        const QVariant value = info.value(key);
        if (!value.isValid())
            return setError(QStringLiteral("%1: %2 is missing").arg(infoPath, key));
        if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
            return setError(QStringLiteral("%1: %2 is not a non-empty string").arg(infoPath, key));
    }

    PaneBundle bundle;
    // Data is made only after every check passed, so isValid() means the info was fully checked.
    bundle.d = std::make_shared<Data>();
    bundle.d->path = absolute;
    bundle.d->info = info;
    // Taken once here; later changes of the system locale are not seen unless
    // setPreferredLanguages() is called.
    bundle.d->languages = systemLanguages();
    return bundle;
}

bool PaneBundle::isValid() const
{
    return d != nullptr;
}

QString PaneBundle::path() const
{
    return d ? d->path : QString();
}

QString PaneBundle::contentsPath() const
{
    return d ? d->path + QStringLiteral("/Contents") : QString();
}

QString PaneBundle::resourcesPath() const
{
    return d ? d->path + QStringLiteral("/Contents/Resources") : QString();
}

QString PaneBundle::identifier() const
{
    return infoValue(kIdentifierKey).toString();
}

QString PaneBundle::name() const
{
    return infoValue(kNameKey).toString();
}

QString PaneBundle::principalClass() const
{
    return infoValue(kPrincipalClassKey).toString();
}

QString PaneBundle::executablePath() const
{
    if (!d)
        return QString();
    // CFBundleExecutable is resolved against Contents and normalised: "MacOS/../lib/p.so" becomes
    // <bundle>/Contents/lib/p.so, while an absolute value stays as it is.
    return QDir::cleanPath(QDir(contentsPath()).absoluteFilePath(infoValue(kExecutableKey).toString()));
}

QString PaneBundle::version() const
{
    // The short version string wins; the build version is used only when the first is absent or
    // empty.
    for (const char *key : {"CFBundleShortVersionString", "CFBundleVersion"}) {
        const QString value = infoValue(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QVariant PaneBundle::infoValue(const QString &key) const
{
    return d ? d->info.value(key) : QVariant();
}

QVariantMap PaneBundle::infoDictionary() const
{
    return d ? d->info : QVariantMap();
}

QStringList PaneBundle::preferredLanguages() const
{
    return d ? d->languages : QStringList();
}

void PaneBundle::setPreferredLanguages(const QStringList &languages)
{
    if (!d)
        return;
    // Expanded as for the system languages, and it replaces the list; an empty list leaves only
    // the plain Resources folder to search.
    QStringList folders;
    for (const QString &language : languages)
        for (const QString &folder : languageFolders(language))
            if (!folders.contains(folder))
                folders.append(folder);
    d->languages = folders;
}

QString PaneBundle::pathForResource(const QString &fileName) const
{
    if (!d || fileName.isEmpty())
        return QString();
    const QDir resources(resourcesPath());
    // The first language folder holding the file wins; otherwise the plain Resources folder, else
    // a null string.
    for (const QString &language : d->languages) {
        const QString candidate = resources.filePath(language + QStringLiteral(".lproj/") + fileName);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    const QString candidate = resources.filePath(fileName);
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

QString PaneBundle::localizedString(const QString &key, const QString &value, const QString &table) const
{
    // Returned on every miss: value, or the key itself when value is empty.
    const QString fallback = value.isEmpty() ? key : value;
    if (!d)
        return fallback;
    const QString fileName = (table.isEmpty() ? QStringLiteral("Localizable") : table) + QStringLiteral(".strings");

    const QDir resources(resourcesPath());
    QStringList candidates;
    for (const QString &language : d->languages)
        candidates.append(resources.filePath(language + QStringLiteral(".lproj/") + fileName));
    candidates.append(resources.filePath(fileName));

    // Candidates are tried in language order per key, so a table lacking one key hands that key on
    // to the next table.
    for (const QString &candidate : candidates) {
        auto cached = d->tables.find(candidate);
        if (cached == d->tables.end()) {
            QHash<QString, QString> entries;
            if (QFileInfo(candidate).isFile()) {
                // An unreadable table falls through to the next one, like a missing one.
                const auto root = PropertyList::readFile(candidate, nullptr);
                // Entries whose value is not a string are skipped, as if the key were absent.
                if (root && root->typeId() == QMetaType::QVariantMap) {
                    const QVariantMap map = root->toMap();
                    for (auto it = map.cbegin(); it != map.cend(); ++it)
                        if (it->typeId() == QMetaType::QString)
                            entries.insert(it.key(), it->toString());
                }
            }
            // Stored even when empty, so a table missing now is never looked for again in this
            // bundle; tables is mutable because this method is const.
            cached = d->tables.insert(candidate, entries);
        }
        const auto hit = cached->constFind(key);
        if (hit != cached->cend())
            return *hit;
    }
    return fallback;
}

}  // namespace velto
