#include "TestBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

void appendValue(QByteArray &out, const QVariant &value, int indent)
{
    const QByteArray pad(indent, '\t');
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += pad + (value.toBool() ? "<true/>\n" : "<false/>\n");
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += pad + "<integer>" + QByteArray::number(value.toLongLong()) + "</integer>\n";
        break;
    case QMetaType::Double:
        out += pad + "<real>" + QByteArray::number(value.toDouble(), 'g', 17) + "</real>\n";
        break;
    case QMetaType::QVariantList:
        out += pad + "<array>\n";
        for (const QVariant &item : value.toList())
            appendValue(out, item, indent + 1);
        out += pad + "</array>\n";
        break;
    case QMetaType::QVariantMap: {
        out += pad + "<dict>\n";
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += pad + "\t<key>" + xmlEscaped(it.key()).toUtf8() + "</key>\n";
            appendValue(out, it.value(), indent + 1);
        }
        out += pad + "</dict>\n";
        break;
    }
    default:
        out += pad + "<string>" + xmlEscaped(value.toString()).toUtf8() + "</string>\n";
        break;
    }
}

}  // namespace

TestBundle::TestBundle(const QString &parentDir, const QString &name) :
    m_path(parentDir + QLatin1Char('/') + name + QStringLiteral(".prefPane"))
{
    QDir().mkpath(m_path + QStringLiteral("/Contents"));
}

QString TestBundle::path() const
{
    return m_path;
}

QByteArray TestBundle::plistXml(const QVariant &root)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    appendValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

void TestBundle::writeInfo(const QVariantMap &info) const
{
    writeInfoBytes(plistXml(info));
}

void TestBundle::writeInfoBytes(const QByteArray &bytes) const
{
    addFileBytes(QStringLiteral("Info.plist"), bytes);
}

void TestBundle::addFile(const QString &from, const QString &relativePath) const
{
    const QString to = m_path + QStringLiteral("/Contents/") + relativePath;
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s to %s", qPrintable(from), qPrintable(to));
}

void TestBundle::addFileBytes(const QString &relativePath, const QByteArray &bytes) const
{
    const QString to = m_path + QStringLiteral("/Contents/") + relativePath;
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile file(to);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(to));
}

QVariantMap TestBundle::testPaneInfo()
{
    return {
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.velto.prefpane.test")},
        {QStringLiteral("CFBundleName"), QStringLiteral("Velto Test")},
        {QStringLiteral("CFBundleExecutable"),
         QStringLiteral("Linux/") + QFileInfo(QStringLiteral(VELTO_TEST_PLUGIN)).fileName()},
        {QStringLiteral("NSPrincipalClass"), QStringLiteral("VeltoTestPane")},
    };
}

TestBundle TestBundle::workingCopy(const QString &parentDir, const QString &name)
{
    TestBundle bundle(parentDir, name);
    bundle.writeInfo(testPaneInfo());
    bundle.addFile(QStringLiteral(VELTO_TEST_PLUGIN),
                   QStringLiteral("Linux/") + QFileInfo(QStringLiteral(VELTO_TEST_PLUGIN)).fileName());
    return bundle;
}

QList<BrokenBundle> brokenBundles()
{
    using E = velto::PaneLoader::Error;
    const QString plugin = QFileInfo(QStringLiteral(VELTO_TEST_PLUGIN)).fileName();
    auto withInfo = [](const char *name, std::function<void(QVariantMap &)> change) {
        return [name, change](const QString &dir) {
            TestBundle bundle = TestBundle::workingCopy(dir, QLatin1String(name));
            QVariantMap info = TestBundle::testPaneInfo();
            change(info);
            bundle.writeInfo(info);
            return bundle.path();
        };
    };
    return {
        {QStringLiteral("no bundle at the path"),
         [](const QString &dir) { return dir + QStringLiteral("/Absent.prefPane"); },
         E::BundleMissing,
         QStringLiteral("Absent.prefPane: no such pane bundle"),
         {}},
        // A file where the folder should be.
        {QStringLiteral("bundle is a plain file"),
         [](const QString &dir) {
             const QString path = dir + QStringLiteral("/Flat.prefPane");
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             return path;
         },
         E::BundleMissing,
         QStringLiteral("no such pane bundle"),
         {}},
        {QStringLiteral("no Info.plist"),
         [](const QString &dir) { return TestBundle(dir, QStringLiteral("NoInfo")).path(); },
         E::InfoMissing,
         QStringLiteral("NoInfo.prefPane/Contents/Info.plist"),
         {}},
        {QStringLiteral("Info.plist is not a property list"),
         [](const QString &dir) {
             TestBundle bundle = TestBundle::workingCopy(dir, QStringLiteral("Garbage"));
             bundle.writeInfoBytes("<plist><dict><key>CFBundleName</key>");
             return bundle.path();
         },
         E::InfoInvalid,
         QStringLiteral("not a property list"),
         {}},
        {QStringLiteral("Info.plist root is an array"),
         [](const QString &dir) {
             TestBundle bundle = TestBundle::workingCopy(dir, QStringLiteral("Array"));
             bundle.writeInfoBytes(TestBundle::plistXml(QVariantList{QStringLiteral("x")}));
             return bundle.path();
         },
         E::InfoInvalid,
         QStringLiteral("root is not a dictionary"),
         {}},
        {QStringLiteral("no NSPrincipalClass"),
         withInfo("NoClass", [](QVariantMap &info) { info.remove(QStringLiteral("NSPrincipalClass")); }),
         E::InfoInvalid,
         QStringLiteral("NSPrincipalClass is missing"),
         {}},
        {QStringLiteral("CFBundleExecutable is a number"),
         withInfo("NumberExe", [](QVariantMap &info) { info[QStringLiteral("CFBundleExecutable")] = 7; }),
         E::InfoInvalid,
         QStringLiteral("CFBundleExecutable is not a non-empty string"),
         {}},
        {QStringLiteral("CFBundleIdentifier is empty"),
         withInfo("EmptyId", [](QVariantMap &info) { info[QStringLiteral("CFBundleIdentifier")] = QString(); }),
         E::InfoInvalid,
         QStringLiteral("CFBundleIdentifier is not a non-empty string"),
         {}},
        {QStringLiteral("plug-in file missing"),
         withInfo("NoPlugin",
                  [](QVariantMap &info) {
                      info[QStringLiteral("CFBundleExecutable")] = QStringLiteral("Linux/libnothere.so");
                  }),
         E::PluginMissing,
         QStringLiteral("NoPlugin.prefPane/Contents/Linux/libnothere.so: no plug-in file"),
         {}},
        // CFBundleExecutable naming a folder, not a file.
        {QStringLiteral("plug-in path is a folder"),
         withInfo("FolderPlugin",
                  [](QVariantMap &info) { info[QStringLiteral("CFBundleExecutable")] = QStringLiteral("Linux"); }),
         E::PluginMissing,
         QStringLiteral("no plug-in file"),
         {}},
        {QStringLiteral("plug-in is not a Qt plug-in"),
         [plugin](const QString &dir) {
             TestBundle bundle = TestBundle::workingCopy(dir, QStringLiteral("Text"));
             bundle.addFileBytes(QStringLiteral("Linux/") + plugin, "#!/bin/sh\necho not a library\n");
             return bundle.path();
         },
         E::PluginInvalid,
         QStringLiteral("not a Qt plug-in"),
         {}},
        {QStringLiteral("plug-in of interface version 0.9"),
         [](const QString &dir) {
             TestBundle bundle = TestBundle::workingCopy(dir, QStringLiteral("Old"));
             bundle.addFile(QStringLiteral(VELTO_TEST_OLD_PLUGIN),
                            QStringLiteral("Linux/") + QFileInfo(QStringLiteral(VELTO_TEST_PLUGIN)).fileName());
             return bundle.path();
         },
         E::WrongInterface,
         QStringLiteral(
             "implements \"org.velto.PreferencePane/0.9\", this host needs \"org.velto.PreferencePane/1.0\""),
         {}},
        {QStringLiteral("principal class the plug-in does not make"),
         withInfo(
             "OtherClass",
             [](QVariantMap &info) { info[QStringLiteral("NSPrincipalClass")] = QStringLiteral("CVNNoSuchPane"); }),
         E::UnknownPrincipalClass,
         QStringLiteral("NSPrincipalClass is \"CVNNoSuchPane\", but the plug-in makes only: VeltoTestPane"),
         {}},
        {QStringLiteral("pane construction fails"),
         withInfo("Refuses", [](QVariantMap &info) { info[QStringLiteral("VeltoTestRefuseConstruction")] = true; }),
         E::PaneNotCreated,
         QStringLiteral("the plug-in could not make a VeltoTestPane"),
         {}},
        // The pane was made, so it must be destroyed again.
        {QStringLiteral("pane makes no main view"),
         withInfo("NoView", [](QVariantMap &info) { info[QStringLiteral("VeltoTestNoView")] = true; }),
         E::NoMainView,
         QStringLiteral("the VeltoTestPane pane made no main view"),
         {QStringLiteral("construct"), QStringLiteral("destroy")}},
    };
}

QStringList readPaneLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
