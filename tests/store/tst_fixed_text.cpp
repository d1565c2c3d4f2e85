/*
 * Checks that store::fixed turns text into exactly the asked number of UTF-16 units, padding with
 * spaces on the right or cutting at the end. fixed_data lists values, widths and expected texts,
 * and fixed runs them all through one body, which checks the text, its length and the result of a
 * second pass.
 */
#include "store/fixed_text.h"

#include <QtTest>

// The rules every comparison of logins and passwords rests on.
class FixedTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixed_data();
    void fixed();
};

void FixedTextTest::fixed_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one pair, two units
    QTest::newRow("short filled with spaces")
        << QStringLiteral("bob") << 50 << QStringLiteral("bob") + QString(47, u' ');
    QTest::newRow("empty is all spaces") << QString() << 6 << QStringLiteral("      ");
    QTest::newRow("exact width kept") << QStringLiteral("abcdef") << 6 << QStringLiteral("abcdef");
    QTest::newRow("longer keeps its first units")
        << QStringLiteral("abcdefgh") << 6 << QStringLiteral("abcdef");
    QTest::newRow("leading spaces stay")
        << QStringLiteral(" Public") << 10 << QStringLiteral(" Public   ");
    QTest::newRow("case kept") << QStringLiteral("Bob") << 4 << QStringLiteral("Bob ");
    QTest::newRow("spaces inside a cut kept")
        << QStringLiteral("ab   xyz") << 4 << QStringLiteral("ab  ");
    // The value is five units: a, b, the two halves of the pair, c. A cut at 3 would keep a lone
    // first half, so the pair is dropped and a space restores the width.
    QTest::newRow("pair across the cut goes whole")
        << QStringLiteral("ab") + smile + QStringLiteral("c") << 3 << QStringLiteral("ab ");
    QTest::newRow("pair ending at the cut stays")
        << QStringLiteral("a") + smile + QStringLiteral("b") << 3 << QStringLiteral("a") + smile;
    QTest::newRow("pair in a short value stays") << smile << 4 << smile + QStringLiteral("  ");
    QTest::newRow("300 units to an address") << QString(300, u'x') << 255 << QString(255, u'x');
}

void FixedTextTest::fixed() {
    QFETCH(QString, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QString got = store::fixed(value, width);
    QCOMPARE(got, expected);
    QCOMPARE(got.size(), qsizetype(width));
    // The program brings already fixed values to their width again (a login
    // from the Active Account list): that must change nothing.
    QCOMPARE(store::fixed(got, width), got);
}

QTEST_APPLESS_MAIN(FixedTextTest)
#include "tst_fixed_text.moc"
