// PaneBundle: the information file as the CMake function writes it and as
// others may write it, and the lookup of resources and localized texts.
#include "TestBundle.h"

#include <velto/PaneBundle.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <plist/plist.h>

#include <cstdlib>

using velto::PaneBundle;

class PaneBundleTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheBuiltBundle();
    void readsInfoValueTypes_data();
    void readsInfoValueTypes();
    void localizedString_data();
    void localizedString();
    void pathForResource_data();
    void pathForResource();
    void invalidBundleAnswersFallbacks();
};

void PaneBundleTest::readsTheBuiltBundle()
{
    QString error;
    const PaneBundle bundle = PaneBundle::open(QStringLiteral(VELTO_TEST_BUNDLE), &error);
    QVERIFY2(bundle.isValid(), qPrintable(error));
    QCOMPARE(bundle.identifier(), QStringLiteral("org.velto.prefpane.test"));
    QCOMPARE(bundle.name(), QStringLiteral("Velto Test"));
    QCOMPARE(bundle.principalClass(), QStringLiteral("VeltoTestPane"));
    QCOMPARE(bundle.version(), QStringLiteral(VELTO_VERSION));
    QCOMPARE(QFileInfo(bundle.executablePath()).canonicalFilePath(),
             QFileInfo(QStringLiteral(VELTO_TEST_PLUGIN)).canonicalFilePath());
    QVERIFY(QFileInfo(bundle.executablePath()).isAbsolute());
    QVERIFY(QFileInfo(bundle.resourcesPath() + QStringLiteral("/de.lproj/Velto.strings")).isFile());
}

// Extra Info.plist keys come back as Qt values, from XML and binary files.
void PaneBundleTest::readsInfoValueTypes_data()
{
    QTest::addColumn<bool>("binary");
    QTest::newRow("XML") << false;
    QTest::newRow("binary") << true;
}

void PaneBundleTest::readsInfoValueTypes()
{
    QFETCH(bool, binary);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestBundle made(dir.path(), QStringLiteral("Types"));
    QVariantMap info = TestBundle::testPaneInfo();
    info[QStringLiteral("Flag")] = true;
    info[QStringLiteral("Count")] = 42;
    info[QStringLiteral("Below")] = -3;
    info[QStringLiteral("Ratio")] = 0.25;
    info[QStringLiteral("List")] = QVariantList{QStringLiteral("a"), 2};
    info[QStringLiteral("Nested")] = QVariantMap{{QStringLiteral("Inner"), QStringLiteral("ü & <x>")}};
    QByteArray bytes = TestBundle::plistXml(info);
    if (binary) {
        plist_t root = nullptr;
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
        QVERIFY(root);
        char *bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bin, &length);
        plist_free(root);
        QVERIFY(bin && length > 8);
        bytes = QByteArray(bin, int(length));
        std::free(bin);
        QVERIFY(bytes.startsWith("bplist"));
    }
    made.writeInfoBytes(bytes);

    QString error;
    const PaneBundle bundle = PaneBundle::open(made.path(), &error);
    QVERIFY2(bundle.isValid(), qPrintable(error));
    QCOMPARE(bundle.infoValue(QStringLiteral("Flag")), QVariant(true));
    QCOMPARE(bundle.infoValue(QStringLiteral("Count")).toLongLong(), 42);
    QCOMPARE(bundle.infoValue(QStringLiteral("Below")).toLongLong(), -3);
    QCOMPARE(bundle.infoValue(QStringLiteral("Ratio")).toDouble(), 0.25);
    const QVariantList list = bundle.infoValue(QStringLiteral("List")).toList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toString(), QStringLiteral("a"));
    QCOMPARE(list.at(1).toLongLong(), 2);
    QCOMPARE(bundle.infoValue(QStringLiteral("Nested")).toMap().value(QStringLiteral("Inner")).toString(),
             QStringLiteral("ü & <x>"));
    QVERIFY(!bundle.infoValue(QStringLiteral("Absent")).isValid());
    QCOMPARE(bundle.infoDictionary().size(), info.size());
}

// The test bundle holds Velto.strings in de.lproj, en.lproj and Resources,
// and a Broken.strings that is not a property list.
void PaneBundleTest::localizedString_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");

    const QString velto = QStringLiteral("Velto");
    const QString fallback = QStringLiteral("default");
    QTest::newRow("region falls back to its language")
        << QStringList{"de-CH"} << "Greeting" << fallback << velto << "Hallo";
    QTest::newRow("language folder") << QStringList{"en_US"} << "Greeting" << fallback << velto << "Hello";
    QTest::newRow("second language") << QStringList{"fr", "de"} << "Greeting" << fallback << velto << "Hallo";
    QTest::newRow("no language folder: base table")
        << QStringList{"fr"} << "Greeting" << fallback << velto << "Hello from the table";
    QTest::newRow("key only in base table") << QStringList{"de"} << "OnlyInBase" << fallback << velto << "base text";
    QTest::newRow("UTF-8 text") << QStringList{"de"} << "Farewell" << fallback << velto << "Tschüss";
    QTest::newRow("missing key: value") << QStringList{"en"} << "Farewell" << fallback << velto << fallback;
    QTest::newRow("missing key, no value: key") << QStringList{"en"} << "Farewell" << QString() << velto << "Farewell";
    QTest::newRow("missing table") << QStringList{"de"} << "Greeting" << fallback << "Nothing" << fallback;
    QTest::newRow("broken table") << QStringList{"de"} << "Greeting" << fallback << "Broken" << fallback;
    QTest::newRow("default table is Localizable")
        << QStringList{"de"} << "Greeting" << fallback << QString() << fallback;
}

void PaneBundleTest::localizedString()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, table);
    QFETCH(QString, expected);
    PaneBundle bundle = PaneBundle::open(QStringLiteral(VELTO_TEST_BUNDLE));
    QVERIFY(bundle.isValid());
    bundle.setPreferredLanguages(languages);
    QCOMPARE(bundle.localizedString(key, value, table), expected);
    // A second look-up answers from the cache the same way.
    QCOMPARE(bundle.localizedString(key, value, table), expected);
}

void PaneBundleTest::pathForResource_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedSuffix");
    QTest::newRow("localized") << QStringList{"de"} << "Velto.strings"
                               << "/Resources/de.lproj/Velto.strings";
    QTest::newRow("base") << QStringList{"fr"} << "Velto.strings"
                          << "/Resources/Velto.strings";
    QTest::newRow("missing") << QStringList{"de"} << "Layout.ui" << QString();
}

void PaneBundleTest::pathForResource()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, name);
    QFETCH(QString, expectedSuffix);
    PaneBundle bundle = PaneBundle::open(QStringLiteral(VELTO_TEST_BUNDLE));
    bundle.setPreferredLanguages(languages);
    const QString path = bundle.pathForResource(name);
    if (expectedSuffix.isEmpty())
        QVERIFY2(path.isEmpty(), qPrintable(path));
    else
        QVERIFY2(path.endsWith(expectedSuffix) && QFileInfo(path).isFile(), qPrintable(path));
}

void PaneBundleTest::invalidBundleAnswersFallbacks()
{
    QString error;
    const PaneBundle bundle = PaneBundle::open(QStringLiteral("/nonexistent/X.prefPane"), &error);
    QVERIFY(!bundle.isValid());
    QVERIFY(error.contains(QStringLiteral("/nonexistent/X.prefPane")));
    QVERIFY(bundle.name().isEmpty());
    QVERIFY(bundle.executablePath().isEmpty());
    QCOMPARE(bundle.localizedString(QStringLiteral("Greeting"), QStringLiteral("default")), QStringLiteral("default"));
}

QTEST_GUILESS_MAIN(PaneBundleTest)
#include "panebundle_test.moc"
