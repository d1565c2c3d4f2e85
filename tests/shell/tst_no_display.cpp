#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program started where no X display answers, as from a text console or
// over ssh without forwarding.
class NoDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void one_line_and_status_1_data();
    void one_line_and_status_1();
};

void NoDisplayTest::one_line_and_status_1_data() {
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, empty: not set
    QTest::addColumn<QString>("display");  // DISPLAY, empty: not set
    QTest::addColumn<QString>("why");
    QTest::newRow("no DISPLAY") << QString() << QString() << QStringLiteral("DISPLAY is not set");
    QTest::newRow("DISPLAY of no server") << QString() << QStringLiteral(":9713")
                                          << QStringLiteral("the X display :9713 does not answer");
    QTest::newRow("xcb asked for")
        << QStringLiteral("xcb") << QString() << QStringLiteral("DISPLAY is not set");
}

void NoDisplayTest::one_line_and_status_1() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, why);
    QTemporaryDir home;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), home.path());
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DOCKEL_PROGRAM), QStringList());
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit); // not Qt's abort
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(err, QStringLiteral("dockel: this program needs a graphical session (X11, or Wayland "
                                 "with XWayland), and ") +
                      why + u'\n');
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    // The account database is not looked at before there is a screen for its
    // messages: nothing was made in the home folder.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(NoDisplayTest)
#include "tst_no_display.moc"
