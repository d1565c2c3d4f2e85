#include "toolkit/controls.h"

#include <QClipboard>
#include <QtTest>

// The control helpers: what a person sees of the controls they make.
class ControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void password_box_shows_stars_data();
    void password_box_shows_stars();
};

void ControlsTest::password_box_shows_stars_data() {
    QTest::addColumn<bool>("in_frame");
    QTest::newRow("on the window") << false;
    QTest::newRow("inside a frame") << true;
}

void ControlsTest::password_box_shows_stars() {
    QFETCH(bool, in_frame);
    QWidget window;
    QWidget* parent = in_frame ? tk::frame(&window, QStringLiteral("f"), QStringLiteral("F"),
                                           {120, 120, 2535, 1695})
                               : &window;
    QLineEdit* box = tk::text_box(parent, QStringLiteral("pwd"), QString(), {960, 600, 1455, 285},
                                  true);
    window.show();
    QTest::keyClicks(box, QStringLiteral("s3cret"));
    QCOMPARE(box->displayText(), QStringLiteral("******"));
    // Nothing copies the password out.
    box->selectAll();
    box->copy();
    QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("s3cret")));
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
