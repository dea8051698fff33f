// The preferred networks file shared with another program: a second writer
// (velto_prefs_writer, a separate process editing as every writer does) adds,
// changes, removes records or holds the file's lock while the real pane is
// open against the simulated adaptor. Nothing either side stores is lost, a
// change on disk shows without reopening the pane, and a refused edit is said
// and leaves the file alone.
#include "PaneHarness.h"

#include "velto/PreferredNetworks.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

using pane_test::fileNames;
using pane_test::Harness;
using pane_test::names;
using pane_test::Options;

namespace {

QString loc(const char *key)
{
    return CVNVeltoPrefPane::localizedString(QString::fromLatin1(key));
}

std::shared_ptr<NetProperties> network(const QString &name)
{
    auto r = std::make_shared<NetProperties>();
    r->setName(name);
    return r;
}

QByteArray fileBytes()
{
    QFile file(PreferredNetworks::defaultPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The second program, run to its end; its exit status (0: saved).
int writer(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VELTO_PREFS_WRITER), QStringList{PreferredNetworks::defaultPath()} + args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// The pane selected on a file holding Harbour and Lighthouse.
struct FileHarness : Harness {
    static Options unselected()
    {
        Options o;
        o.select = false;
        return o;
    }
    FileHarness() : Harness(unselected())
    {
        PreferredNetworks::save({network(QStringLiteral("Harbour")), network(QStringLiteral("Lighthouse"))});
        select();
    }
    QStringList shown() const
    {
        QStringList out;
        for (int r = 0; r < rows("m_tblvPreferredNets"); ++r)
            out << cell("m_tblvPreferredNets", r);
        return out;
    }
    int selectedPreferredRow() const
    {
        const auto rows = w<QTableView>("m_tblvPreferredNets")->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    bool pressOk()
    {
        QTest::mouseClick(w<QPushButton>("m_btnNetPropertiesApply"), Qt::LeftButton);
        return settle();
    }
    QString status() const { return text("m_txtStatusMessage"); }
};

enum class PaneEdit { Move, Remove, Connect, Create };

}  // namespace

Q_DECLARE_METATYPE(PaneEdit)

class TestPaneSharedFile : public QObject {
    Q_OBJECT
private slots:
    void changeOnDiskShowsKeepingTheSelection();
    void editKeepsWhatAnotherProgramStored_data();
    void editKeepsWhatAnotherProgramStored();
    void sheetOkMergesWithTheFileOrSaysWhatItReplaced_data();
    void sheetOkMergesWithTheFileOrSaysWhatItReplaced();
    void refusedEditIsSaidAndLeavesTheFile_data();
    void refusedEditIsSaidAndLeavesTheFile();
    void unwritableFileIsSaidWithTheConnect();
};

// A record the other program adds shows without reopening the pane, and the
// chosen row stays chosen, moved down with its record.
void TestPaneSharedFile::changeOnDiskShowsKeepingTheSelection()
{
    FileHarness h;
    QVERIFY(h.ok());
    h.selectRow("m_tblvPreferredNets", 1);
    auto *properties = h.w<QPushButton>("m_btnPreferredNetProperties");
    QVERIFY(properties->isEnabled());
    QCOMPARE(writer({QStringLiteral("add"), QStringLiteral("Slipway"), QStringLiteral("0")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(h.shown(), (QStringList{"Slipway", "Harbour", "Lighthouse"}), 5000);
    QCOMPARE(names(h.pane->preferredNets()), h.shown());
    QCOMPARE(h.selectedPreferredRow(), 2);
    QVERIFY(properties->isEnabled());
    // The chosen record removed elsewhere: no row chosen, its buttons off.
    QCOMPARE(writer({QStringLiteral("remove"), QStringLiteral("Lighthouse")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(h.shown(), (QStringList{"Slipway", "Harbour"}), 5000);
    QCOMPARE(h.selectedPreferredRow(), -1);
    QVERIFY(!properties->isEnabled());
    QVERIFY(!h.w<QPushButton>("m_btnPreferredNetRemove")->isEnabled());
}

void TestPaneSharedFile::editKeepsWhatAnotherProgramStored_data()
{
    QTest::addColumn<PaneEdit>("edit");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("move") << PaneEdit::Move << QStringList{"Lighthouse", "Harbour", "Pier"};
    QTest::newRow("remove") << PaneEdit::Remove << QStringList{"Lighthouse", "Pier"};
    QTest::newRow("connect") << PaneEdit::Connect << QStringList{"Lighthouse", "Harbour", "Pier"};
    QTest::newRow("create") << PaneEdit::Create << QStringList{"Quay", "Harbour", "Lighthouse", "Pier"};
}

// The other program adds a record just before the pane's edit, before the
// pane could read it: the edit is made to the list as the file holds it, so
// the record stays, in the file and in the table.
void TestPaneSharedFile::editKeepsWhatAnotherProgramStored()
{
    QFETCH(PaneEdit, edit);
    QFETCH(QStringList, stored);
    FileHarness h;
    QVERIFY(h.ok());
    // Waiting for nothing between the other program's save and the edit: no
    // reload can come between.
    const auto otherAdds = [] { return writer({QStringLiteral("add"), QStringLiteral("Pier")}) == 0; };
    switch (edit) {
    case PaneEdit::Move:
        QVERIFY(otherAdds());
        QVERIFY(h.pane->_movePrefNetFrom(1, 0));
        break;
    case PaneEdit::Remove:
        h.selectRow("m_tblvPreferredNets", 0);
        h.answers = {1};  // "Yes"
        QVERIFY(otherAdds());
        QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetRemove"), Qt::LeftButton);
        break;
    case PaneEdit::Connect: {
        h.selectRow("m_tblvPreferredNets", 1);
        auto *connect = h.w<QPushButton>("m_btnPreferredNetConnect");
        QTRY_VERIFY_WITH_TIMEOUT(connect->isEnabled(), 5000);
        QVERIFY(otherAdds());
        QTest::mouseClick(connect, Qt::LeftButton);
        break;
    }
    case PaneEdit::Create: {
        QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetCreate"), Qt::LeftButton);
        QTRY_VERIFY(h.pane->netPropertiesSheet()->isVisible());
        QTest::keyClicks(h.w<QLineEdit>("m_editNetName"), QStringLiteral("Quay"));
        QVERIFY(otherAdds());
        QVERIFY(h.pressOk());
        break;
    }
    }
    QVERIFY(h.settle());
    QCOMPARE(fileNames(), stored);
    QCOMPARE(h.shown(), stored);
    QCOMPARE(h.status().contains(loc("PrefNetsBusyMsg")), false);
}

void TestPaneSharedFile::sheetOkMergesWithTheFileOrSaysWhatItReplaced_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("said");
    QTest::newRow("added elsewhere") << QStringList{"add", "Pier"} << QStringList{"Harbour", "Lighthouse", "Pier"}
                                     << QString();
    QTest::newRow("changed elsewhere") << QStringList{"channel", "Harbour", "3"} << QStringList{"Harbour", "Lighthouse"}
                                       << "NetChangedElsewhereMsg";
    QTest::newRow("removed elsewhere") << QStringList{"remove", "Harbour"} << QStringList{"Harbour", "Lighthouse"}
                                       << "NetRemovedElsewhereMsg";
}

// While the sheet is open the table stays as it was; its OK replaces the
// entry in the list as the file holds it then. What another program did to
// that very entry meanwhile gives way to the user's settings, and is said.
void TestPaneSharedFile::sheetOkMergesWithTheFileOrSaysWhatItReplaced()
{
    QFETCH(QStringList, other);
    QFETCH(QStringList, stored);
    QFETCH(QString, said);
    FileHarness h;
    QVERIFY(h.ok());
    h.selectRow("m_tblvPreferredNets", 0);
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetProperties"), Qt::LeftButton);
    QTRY_VERIFY(h.pane->netPropertiesSheet()->isVisible());
    const auto edited = h.pane->pendingNetProps();
    QCOMPARE(writer(other), 0);
    // A reload would have come by now; it waits for the sheet.
    QTest::qWait(3 * PreferredNetsPanel::kReloadDelayMs);
    QCOMPARE(h.shown(), (QStringList{"Harbour", "Lighthouse"}));
    QCOMPARE(h.pane->preferredNets()[0], edited);

    QVERIFY(h.pressOk());
    QCOMPARE(fileNames(), stored);
    QCOMPARE(h.shown(), stored);
    // The user's record as confirmed, not the other program's channel.
    QVERIFY(edited->channel() != 3);
    QCOMPARE(PreferredNetworks::load().front()->channel(), edited->channel());
    const QString message = loc("NetChangedElsewhereMsg").arg(QStringLiteral("Harbour"));
    const QString removed = loc("NetRemovedElsewhereMsg").arg(QStringLiteral("Harbour"));
    if (said.isEmpty()) {
        QVERIFY2(!h.status().contains(message) && !h.status().contains(removed), qPrintable(h.status()));
    } else {
        QVERIFY2(h.status().contains(loc(qPrintable(said)).arg(QStringLiteral("Harbour"))), qPrintable(h.status()));
    }
}

void TestPaneSharedFile::refusedEditIsSaidAndLeavesTheFile_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("said");
    QTest::newRow("held by another program") << true << "PrefNetsBusyMsg";
    QTest::newRow("lock file unusable") << false << "PrefNetsLockFailedMsg";
}

// The lock held by another program past the wait, or a lock file that is no
// file: the pane waits no longer than its bound, says the edit was not
// saved, leaves the file as it was and shows it.
void TestPaneSharedFile::refusedEditIsSaidAndLeavesTheFile()
{
    QFETCH(bool, held);
    QFETCH(QString, said);
    FileHarness h;
    QVERIFY(h.ok());
    QProcess holder;
    if (held) {
        holder.start(QStringLiteral(VELTO_PREFS_WRITER), {PreferredNetworks::defaultPath(), QStringLiteral("hold")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    } else {
        QVERIFY(QDir().mkdir(PreferredNetworks::lockPath(PreferredNetworks::defaultPath())));
    }
    const QByteArray before = fileBytes();

    h.selectRow("m_tblvPreferredNets", 0);
    h.answers = {1};  // "Yes"
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetRemove"), Qt::LeftButton);
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited < PreferredNetsPanel::kLockWaitMs + 1500, qPrintable(QString::number(waited)));
    QVERIFY2(h.status().contains(loc(qPrintable(said))), qPrintable(h.status()));
    QCOMPARE(fileBytes(), before);
    QCOMPARE(h.shown(), (QStringList{"Harbour", "Lighthouse"}));

    if (held) {
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        // Once the other program is done, the same edit goes through.
        h.selectRow("m_tblvPreferredNets", 0);
        h.answers = {1};
        QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetRemove"), Qt::LeftButton);
        QCOMPARE(fileNames(), QStringList{"Lighthouse"});
    }
}

// A file that cannot be replaced (a folder stands in its place): a new
// network from the sheet is joined all the same, and the connect's result
// says that it was not stored.
void TestPaneSharedFile::unwritableFileIsSaidWithTheConnect()
{
    Options o;
    o.select = false;
    Harness h(o);
    QVERIFY(h.ok());
    QVERIFY(QDir().mkdir(PreferredNetworks::defaultPath()));
    QVERIFY(h.select());
    QTest::mouseClick(h.w<QPushButton>("m_btnPreferredNetCreate"), Qt::LeftButton);
    QTRY_VERIFY(h.pane->netPropertiesSheet()->isVisible());
    QTest::keyClicks(h.w<QLineEdit>("m_editNetName"), QStringLiteral("Harbour"));
    QSignalSpy finished(h.pane.get(), &CVNVeltoPrefPane::actionFinished);
    QTest::mouseClick(h.w<QPushButton>("m_btnNetPropertiesApply"), Qt::LeftButton);
    QVERIFY(finished.count() > 0 || finished.wait(10000));
    QVERIFY2(h.text("m_txtStatusMessage").contains(loc("PrefNetsWriteFailedMsg")),
             qPrintable(h.text("m_txtStatusMessage")));
    QVERIFY(h.state().find("\"ssid\": \"Harbour\"") != std::string::npos);
    QCOMPARE(h.rows("m_tblvPreferredNets"), 0);
    QVERIFY(QFileInfo(PreferredNetworks::defaultPath()).isDir());
}

QTEST_MAIN(TestPaneSharedFile)
#include "pane_shared_file_test.moc"
