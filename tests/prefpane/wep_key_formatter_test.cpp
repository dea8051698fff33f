// The WEP key formatter's acceptance rule, and that a key field refuses the
// edits the rule refuses.
#include "WepKeyFormatter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TestWepKeyFormatter : public QObject {
    Q_OBJECT
private slots:
    void acceptance_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Rows carry the format as a plain int so that the values 9 and -1, which match no named
        // form, can be tried; each row states whether the whole text is accepted.
        const auto row = [](const char *name, int format, const QString &text, bool accepted) {
            QTest::newRow(name) << format << text << accepted;
        };
        row("hex40 empty", WepKeyLenHex40, "", true);
        // Hex forms take either letter case; hex40 stops at ten digits and hex104 at twenty-six,
        // and anything outside 0-9 and a-f is refused whatever the length.
        row("hex40 ten digits", WepKeyLenHex40, "0a1B2c3D4e", true);
        row("hex40 eleven digits", WepKeyLenHex40, "0a1b2c3d4e5", false);
        row("hex40 lower case", WepKeyLenHex40, "abcdef", true);
        row("hex40 space", WepKeyLenHex40, "0a 1b", false);
        row("hex40 letter G", WepKeyLenHex40, "0G", false);
        row("hex40 hyphen", WepKeyLenHex40, "0a-1b", false);
        row("hex40 high-bit character", WepKeyLenHex40, QString::fromUtf8("0\xc3\xa9"), false);
        row("hex104 26 digits", WepKeyLenHex104, QString(26, QLatin1Char('f')), true);
        row("hex104 27 digits", WepKeyLenHex104, QString(27, QLatin1Char('f')), false);
        row("hex104 non-digit", WepKeyLenHex104, "abcdefx", false);
        row("ascii40 five of any kind", WepKeyLenAscii40, "a -.!", true);
        row("ascii40 six", WepKeyLenAscii40, "abcdef", false);
        // Each of the two accented letters decodes to one QChar, so this text is five characters
        // long and is accepted even though it is seven bytes in UTF-8.
        row("ascii40 high-bit counts one", WepKeyLenAscii40, QString::fromUtf8("abc\xc3\xa9\xc3\xbc"), true);
        row("ascii40 high-bit sixth", WepKeyLenAscii40, QString::fromUtf8("abcd\xc3\xa9\xc3\xbc"), false);
        row("ascii104 13", WepKeyLenAscii104, "thirteen char", true);
        row("ascii104 14", WepKeyLenAscii104, "fourteen chars", false);
        row("password 30", WepKeyLenApplePassword, QString(30, QLatin1Char('p')), true);
        row("password 31", WepKeyLenApplePassword, QString(31, QLatin1Char('p')), false);
        row("password empty", WepKeyLenApplePassword, "", true);
        // The two rows with unnamed format values expect a ten-character limit on characters of
        // any kind.
        row("other format ten of any kind", 9, "any text!!", true);
        row("other format eleven", 9, "any text!!!", false);
        row("negative format", -1, "0123456789", true);
    }

    void acceptance()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        WepKeyFormatter formatter;
        QCOMPARE(formatter.format(), WepKeyLenHex40);  // the initial form
        formatter.setFormat(WepKeyDisplayType(format));
        // Comparing as int shows that setFormat stores even an out-of-range value such as 9 or -1
        // unchanged.
        QCOMPARE(int(formatter.format()), format);
        QCOMPARE(formatter.isPartialStringValid(text), accepted);
        int pos = 0;
        // validate takes the text and position by non-const reference, so it gets a copy; the test
        // expects only Acceptable or Invalid, never Intermediate.
        QString edited = text;
        QCOMPARE(formatter.validate(edited, pos), accepted ? QValidator::Acceptable : QValidator::Invalid);
    }

    void objectValue()
    {
        QCOMPARE(WepKeyFormatter::stringForObjectValue(QStringLiteral("0a1b")), QStringLiteral("0a1b"));
        // A non-string value, and an empty QVariant, give a null string rather than a converted
        // number.
        QVERIFY(WepKeyFormatter::stringForObjectValue(42).isNull());
        QVERIFY(WepKeyFormatter::stringForObjectValue(QVariant()).isNull());
    }

    // Typing into a field that carries the formatter: refused keystrokes
    // are not applied, and a form change takes effect for the next edit.
    void fieldRefusesEdits()
    {
        QLineEdit field;
        WepKeyFormatter formatter;
        field.setValidator(&formatter);
        field.show();
        // The eleventh character and everything after it is refused, so only the first ten digits
        // remain.
        QTest::keyClicks(&field, "0a1b2c3d4e5fz");
        QCOMPARE(field.text(), QStringLiteral("0a1b2c3d4e"));
        field.clear();
        // The g, the hyphen and the space are each refused one at a time, and the valid keystrokes
        // around them still land.
        QTest::keyClicks(&field, "0g-1 b");
        QCOMPARE(field.text(), QStringLiteral("01b"));
        formatter.setFormat(WepKeyLenAscii40);
        field.clear();
        QTest::keyClicks(&field, "hi there");
        // A space is allowed in the ASCII form, and the five-character limit cuts the text after
        // "hi th".
        QCOMPARE(field.text(), QStringLiteral("hi th"));
    }
};

QTEST_MAIN(TestWepKeyFormatter)
#include "wep_key_formatter_test.moc"
