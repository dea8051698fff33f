// The pane in German: the real host window (velto-prefs' window class and
// its translations) with the real plug-in bundle, on the simulated adaptor.
// Every visible text and accessible name of the window, the pane and its
// properties sheet is read under English and under German; a text the two
// share is English left over, unless it is a name, a unit or a number. And
// the strings tables: what lupdate finds in the sources is in every table,
// translated, and nothing else is.
#include "HostTranslations.h"
#include "PaneHostWindow.h"
#include "SimDaemon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <map>
#include <set>

namespace {

using Texts = std::map<QString, QString>;

// Shared by both languages: names and units, and the pane's own name (the
// bundle's name, which is also the window's title).
const QStringList kAllowedWords{QStringLiteral("Velto Adaptor"), QStringLiteral("Velto"),  QStringLiteral("OK"),
                                QStringLiteral("WEP"),           QStringLiteral("GHz"),    QStringLiteral("Mbit/s"),
                                QStringLiteral("802.11a"),       QStringLiteral("802.11b")};

// English left over: letters remain once the allowed words are taken out.
bool hasWords(QString text)
{
    text.remove(QLatin1Char('&'));  // mnemonics
    for (const QString &word : kAllowedWords)
        text.remove(word);
    return text.contains(QRegularExpression(QStringLiteral("\\p{L}")));
}

// A widget's place in its window, for matching it across the two runs.
QString pathOf(const QWidget *widget)
{
    QStringList parts;
    for (const QObject *o = widget; o; o = o->parent()) {
        QString part = o->objectName();
        if (part.isEmpty() && o->parent())
            part = QStringLiteral("%1#%2")
                       .arg(QLatin1String(o->metaObject()->className()))
                       .arg(o->parent()->children().indexOf(const_cast<QObject *>(o)));
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

void add(Texts &texts, const QString &key, const QString &text)
{
    if (!text.isEmpty())
        texts[key] = text;
}

// Every text of `root` and its widgets a person sees or a screen reader
// says; the tables' rows are the driver's and the user's values, not ours.
void collect(QWidget *root, Texts &texts)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (w->objectName().startsWith(QLatin1String("qt_")))
            continue;  // Qt's own parts (scroll bars, headers): no text of ours
        const QString at = pathOf(w);
        if (w->isWindow())
            add(texts, at + QStringLiteral(" title"), w->windowTitle());
        add(texts, at + QStringLiteral(" accessibleName"), w->accessibleName());
        add(texts, at + QStringLiteral(" accessibleDescription"), w->accessibleDescription());
        add(texts, at + QStringLiteral(" toolTip"), w->toolTip());
        add(texts, at + QStringLiteral(" whatsThis"), w->whatsThis());
        if (auto *label = qobject_cast<QLabel *>(w))
            add(texts, at + QStringLiteral(" text"), label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(texts, at + QStringLiteral(" text"), button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(texts, at + QStringLiteral(" title"), group->title());
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            add(texts, at + QStringLiteral(" text"), edit->text());
            add(texts, at + QStringLiteral(" placeholder"), edit->placeholderText());
        }
        if (auto *popup = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < popup->count(); ++i)
                add(texts, at + QStringLiteral(" item %1").arg(i), popup->itemText(i));
        }
        if (auto *table = qobject_cast<QTableView *>(w)) {
            const QAbstractItemModel *model = table->model();
            for (int c = 0; model && c < model->columnCount(); ++c)
                add(texts, at + QStringLiteral(" column %1").arg(c),
                    model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        }
    }
}

// A message of a strings table: context and source text.
using Message = std::pair<QString, QString>;
struct Table {
    std::set<Message> messages;
    QStringList faults;  // unfinished, vanished or empty entries
};

Table readTable(const QString &path)
{
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.faults << QStringLiteral("%1: cannot read").arg(path);
        return table;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            table.messages.insert({context, source});
            if (!type.isEmpty() || text.isEmpty())
                table.faults << QStringLiteral("%1: %2 \"%3\" is %4")
                                    .arg(QFileInfo(path).fileName(), context, source,
                                         type.isEmpty() ? QStringLiteral("empty") : type);
        }
    }
    if (xml.hasError())
        table.faults << QStringLiteral("%1: %2").arg(path, xml.errorString());
    return table;
}

}  // namespace

class TestPaneL10n : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("VELTO_DRIVER_INFO", VELTO_TEST_DRIVER_INFO);
    }
    void cleanup() { qputenv("LC_ALL", "C"); }

    void everyTextIsGerman();
    void standardButtonsAreGerman();
    void tablesAreComplete_data();
    void tablesAreComplete();

private:
    Texts textsUnder(const char *locale);

    QTemporaryDir m_home;
};

// The host window with the pane, its drawer open and the properties sheet
// of a new network shown; the card is not plugged in, so that nothing the
// driver reports is among the texts.
Texts TestPaneL10n::textsUnder(const char *locale)
{
    qputenv("LC_ALL", locale);
    Texts texts;
    const velto::HostTranslations translations;
    velto::PaneHostWindow window;
    texts[QStringLiteral("host title before a pane")] = window.windowTitle();
    if (!window.openBundle(QStringLiteral(VELTO_ADAPTOR_BUNDLE))) {
        qWarning("cannot open the pane: %s", qPrintable(window.errorString()));
        return {};
    }
    QSignalSpy first(&window, &velto::PaneHostWindow::firstStatusShown);
    window.show();
    if (!first.wait(10000))
        return {};
    window.findChild<QPushButton *>(QStringLiteral("m_btnShowPreferredNets"))->click();
    auto *sheet = window.findChild<QDialog *>(QStringLiteral("NetPropertiesSheet"));
    window.findChild<QPushButton *>(QStringLiteral("m_btnPreferredNetCreate"))->click();
    if (!sheet || !sheet->isVisible())
        return {};
    collect(&window, texts);
    sheet->reject();
    window.close();
    return texts;
}

void TestPaneL10n::everyTextIsGerman()
{
    velto::test::SimDaemon sim(velto::test::demoScenarioPath(), /*unplugged=*/true);
    QVERIFY(sim.pid() != 0);
    const Texts english = textsUnder("C");
    const Texts german = textsUnder("de_DE.UTF-8");
    QVERIFY(english.size() > 100);  // the whole pane and the sheet were read
    QStringList leftOver;
    for (const auto &[where, text] : german) {
        const auto found = english.find(where);
        if (found != english.end() && found->second == text && hasWords(text))
            leftOver << QStringLiteral("%1: \"%2\"").arg(where, text);
    }
    for (const auto &[where, text] : english) {
        if (!german.count(where))
            leftOver << QStringLiteral("%1: \"%2\" has no German counterpart").arg(where, text);
    }
    QVERIFY2(leftOver.isEmpty(), qPrintable(QStringLiteral("\n") + leftOver.join(QLatin1Char('\n'))));
    // A sample, so that a run where no translation loaded cannot pass.
    QCOMPARE(german.at(QStringLiteral("host title before a pane")), QStringLiteral("Velto-Einstellungen"));
}

// Qt's own texts (standard dialog buttons) come with the host's translations.
void TestPaneL10n::standardButtonsAreGerman()
{
    qputenv("LC_ALL", "de_DE.UTF-8");
    const velto::HostTranslations translations;
    QCOMPARE(translations.language(), QStringLiteral("de"));
    if (!translations.hasQtTranslations()) {
        if (!qEnvironmentVariableIsEmpty("VELTO_REQUIRE_ALL") && qgetenv("VELTO_REQUIRE_ALL") != "0")
            QFAIL("missing: Qt's translations (qt6-translations-l10n); VELTO_REQUIRE_ALL is set");
        QSKIP("missing: Qt's translations (qt6-translations-l10n)");
    }
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
    QCOMPARE(buttons.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), QStringLiteral("Schließen"));
}

void TestPaneL10n::tablesAreComplete_data()
{
    QTest::addColumn<QString>("sources");  // "": keys looked up at run time only
    QTest::addColumn<QStringList>("tables");
    const QString root = QStringLiteral(VELTO_SOURCE_DIR);
    QTest::newRow("pane") << root + QStringLiteral("/prefpane")
                          << QStringList{root + QStringLiteral("/prefpane/l10n/Velto_en.ts"),
                                         root + QStringLiteral("/prefpane/l10n/Velto_de.ts")};
    QTest::newRow("host") << root + QStringLiteral("/prefhost")
                          << QStringList{root + QStringLiteral("/prefhost/l10n/VeltoPrefs_en.ts"),
                                         root + QStringLiteral("/prefhost/l10n/VeltoPrefs_de.ts")};
    QTest::newRow("library") << QString()
                             << QStringList{root + QStringLiteral("/model/l10n/Velto_en.ts"),
                                            root + QStringLiteral("/model/l10n/Velto_de.ts")};
}

// lupdate run on copies of the tables: a text new in the sources comes in
// unfinished, one gone from them comes out vanished. Every table of a
// bundle holds the same messages, each translated.
void TestPaneL10n::tablesAreComplete()
{
    QFETCH(QString, sources);
    QFETCH(QStringList, tables);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QStringList copies;
    for (const QString &table : tables) {
        copies << scratch.filePath(QFileInfo(table).fileName());
        QVERIFY(QFile::copy(table, copies.back()));
    }
    if (!sources.isEmpty()) {
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(VELTO_LUPDATE),
                      QStringList{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                                  QStringLiteral("-no-ui-lines"), sources, QStringLiteral("-ts")} +
                          copies);
        QVERIFY(lupdate.waitForFinished(60000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
    }
    QStringList faults;
    const Table first = readTable(copies.front());
    for (const QString &copy : copies) {
        const Table table = readTable(copy);
        faults << table.faults;
        for (const Message &m : first.messages) {
            if (!table.messages.count(m))
                faults << QStringLiteral("%1: %2 \"%3\" is missing").arg(QFileInfo(copy).fileName(), m.first, m.second);
        }
        for (const Message &m : table.messages) {
            if (!first.messages.count(m))
                faults << QStringLiteral("%1: %2 \"%3\" is in no other table")
                              .arg(QFileInfo(copy).fileName(), m.first, m.second);
        }
    }
    QVERIFY(!first.messages.empty());
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPaneL10n)
#include "pane_l10n_test.moc"
