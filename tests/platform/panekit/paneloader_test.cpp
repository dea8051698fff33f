// PaneLoader: every broken bundle is refused with its own error and a message
// naming the place; a good one is loaded, made, and torn down in order.
#include "TestBundle.h"

#include <velto/PaneLoader.h>
#include <velto/PreferencePane.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using velto::PaneLoader;

class PaneLoaderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void refusesBrokenBundles_data();
    void refusesBrokenBundles();
    void loadsMakesAndUnloads();
    void unloadUnselectsASelectedPane();
    void reloadClearsTheEarlierError();

private:
    QStringList log() const { return readPaneLog(m_logPath); }

    QTemporaryDir m_dir;
    QString m_logPath;
    int m_run = 0;
};

void PaneLoaderTest::init()
{
    QVERIFY(m_dir.isValid());
    m_logPath = m_dir.filePath(QStringLiteral("pane-%1.log").arg(++m_run));
    qputenv("VELTO_TEST_PANE_LOG", m_logPath.toUtf8());
}

void PaneLoaderTest::refusesBrokenBundles_data()
{
    QTest::addColumn<int>("row");
    const QList<BrokenBundle> rows = brokenBundles();
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(qPrintable(rows.at(i).name)) << i;
}

void PaneLoaderTest::refusesBrokenBundles()
{
    QFETCH(int, row);
    const BrokenBundle broken = brokenBundles().at(row);
    QTemporaryDir dir;
    const QString path = broken.make(dir.path());

    PaneLoader loader;
    QWidget host;
    const bool loaded = loader.load(path);
    if (loaded)
        QVERIFY(!loader.createPane(&host));
    QCOMPARE(loader.error(), broken.error);
    QVERIFY2(loader.errorString().contains(broken.messagePart), qPrintable(loader.errorString()));
    QVERIFY(!loader.pane());
    loader.unload();
    QCOMPARE(log(), broken.paneLog);
}

void PaneLoaderTest::loadsMakesAndUnloads()
{
    PaneLoader loader;
    QVERIFY2(loader.load(QStringLiteral(VELTO_TEST_BUNDLE)), qPrintable(loader.errorString()));
    QCOMPARE(loader.error(), PaneLoader::Error::None);
    QCOMPARE(loader.bundle().identifier(), QStringLiteral("org.velto.prefpane.test"));
    QVERIFY(log().isEmpty());

    QWidget host;
    velto::PreferencePane *pane = loader.createPane(&host);
    QVERIFY2(pane, qPrintable(loader.errorString()));
    QCOMPARE(loader.pane(), pane);
    QCOMPARE(QByteArray(pane->metaObject()->className()), QByteArray("TestPane"));
    QCOMPARE(pane->hostWindow(), &host);
    QCOMPARE(pane->bundle().name(), QStringLiteral("Velto Test"));
    QVERIFY(pane->isMainViewLoaded());
    QVERIFY(!pane->isSelected());
    // One pane per load.
    QVERIFY(!loader.createPane(&host));

    QPointer<QWidget> view = pane->mainView();
    loader.unload();
    QVERIFY(!loader.pane());
    QVERIFY(view.isNull());
    QCOMPARE(log(), (QStringList{"construct", "destroy"}));
}

// A loader torn down with its pane still selected stops the pane first, so no
// timer of the pane can fire into unloaded code.
void PaneLoaderTest::unloadUnselectsASelectedPane()
{
    {
        PaneLoader loader;
        QVERIFY(loader.load(QStringLiteral(VELTO_TEST_BUNDLE)));
        QWidget host;
        velto::PreferencePane *pane = loader.createPane(&host);
        QVERIFY(pane);
        pane->select();
        pane->select();  // already selected: no second didSelect
        QVERIFY(pane->isSelected());
    }
    QCOMPARE(log(), (QStringList{"construct", "didSelect visible=0", "willUnselect visible=0 ticks=0", "destroy"}));
}

void PaneLoaderTest::reloadClearsTheEarlierError()
{
    PaneLoader loader;
    QVERIFY(!loader.load(m_dir.filePath(QStringLiteral("Absent.prefPane"))));
    QCOMPARE(loader.error(), PaneLoader::Error::BundleMissing);
    QVERIFY(loader.load(QStringLiteral(VELTO_TEST_BUNDLE)));
    QCOMPARE(loader.error(), PaneLoader::Error::None);
    QVERIFY(loader.errorString().isEmpty());
    QWidget host;
    QVERIFY(loader.createPane(&host));
}

QTEST_MAIN(PaneLoaderTest)
#include "paneloader_test.moc"
