// Pane bundles made on the fly in a temporary folder, and the table of broken
// bundles that both the loader and the host program must refuse cleanly.
#pragma once

#include <velto/PaneLoader.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class TestBundle {
public:
    // Creates "<parentDir>/<name>.prefPane/Contents".
    TestBundle(const QString &parentDir, const QString &name);

    QString path() const;

    // Info.plist as XML from a map (QString, bool, int, double, QVariantList,
    // QVariantMap values), or as raw bytes.
    void writeInfo(const QVariantMap &info) const;
    void writeInfoBytes(const QByteArray &bytes) const;
    // Copies a file to Contents/<relativePath>.
    void addFile(const QString &from, const QString &relativePath) const;
    void addFileBytes(const QString &relativePath, const QByteArray &bytes) const;

    // A complete Info.plist for the test pane, plug-in at Linux/<plugin file>.
    static QVariantMap testPaneInfo();
    // Makes a working copy of the test pane bundle.
    static TestBundle workingCopy(const QString &parentDir, const QString &name);

    static QByteArray plistXml(const QVariant &root);

private:
    QString m_path;
};

// One way for a bundle to be broken.
struct BrokenBundle {
    QString name;
    // Makes the bundle inside the folder given and returns its path.
    std::function<QString(const QString &dir)> make;
    velto::PaneLoader::Error error;
    QString messagePart;  // a piece the error message must contain
    QStringList paneLog;  // what the test pane must have logged (its code ran this far)
};

QList<BrokenBundle> brokenBundles();

// The lines of the test pane's log file; empty when it does not exist.
QStringList readPaneLog(const QString &path);
