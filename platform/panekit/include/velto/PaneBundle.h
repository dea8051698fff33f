// A preference pane bundle: the folder "<Name>.prefPane" that holds a pane
// plug-in, its information file and its resources.
//
//   <Name>.prefPane/
//     Contents/
//       Info.plist            XML or binary property list, root a dictionary
//       Linux/lib<x>.so       the plug-in (CFBundleExecutable, relative to Contents)
//       Resources/            strings tables, layouts, images
//         <Table>.strings     property list: dictionary of key -> text
//         <lang>.lproj/<Table>.strings   the same, for one language
//
// Info.plist must hold CFBundleIdentifier, CFBundleName, CFBundleExecutable
// and NSPrincipalClass (all strings); any other key is kept and readable
// through infoValue().
//
// A PaneBundle is a cheap value: copies share the parsed information and
// the strings tables read so far. Not thread-safe; use it on the GUI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace velto {

class PaneBundle {
public:
    // An invalid bundle (isValid() false, every text empty).
    PaneBundle();

    // Reads "<path>/Contents/Info.plist". On failure returns an invalid
    // bundle and, when error is given, a message naming the file and the
    // fault (missing file, not a property list, missing or non-text key).
    static PaneBundle open(const QString &path, QString *error = nullptr);

    bool isValid() const;

    QString path() const;  // absolute path of the .prefPane folder
    QString contentsPath() const;  // <path>/Contents
    QString resourcesPath() const;  // <path>/Contents/Resources

    QString identifier() const;  // CFBundleIdentifier
    QString name() const;  // CFBundleName
    QString principalClass() const;  // NSPrincipalClass
    QString executablePath() const;  // absolute path of CFBundleExecutable
    QString version() const;  // CFBundleShortVersionString, else CFBundleVersion, else empty

    // The value of one Info.plist key, or an invalid QVariant. Property list
    // types map to QString, bool, qlonglong, double, QDateTime, QByteArray,
    // QVariantList and QVariantMap.
    QVariant infoValue(const QString &key) const;
    QVariantMap infoDictionary() const;

    // Path of a resource file, looked up in the folders of the user's
    // languages first ("de_CH.lproj", "de.lproj", ...), then in Resources
    // itself. Empty when there is no such file.
    QString pathForResource(const QString &fileName) const;

    // The text stored under key in strings table "<table>.strings" (table
    // empty: "Localizable"), language folders first. When no table has the
    // key, returns value, or the key itself when value is empty.
    QString localizedString(const QString &key, const QString &value = QString(),
                            const QString &table = QString()) const;

    // The language folder names tried, most preferred first; by default from
    // the system locale's UI languages. Tests and the host may set them.
    QStringList preferredLanguages() const;
    void setPreferredLanguages(const QStringList &languages);

private:
    struct Data;
    std::shared_ptr<Data> d;
};

}  // namespace velto
