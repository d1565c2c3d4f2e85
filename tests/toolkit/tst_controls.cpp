#include "test_support.h"
#include "toolkit/controls.h"

#include <QClipboard>
#include <QtTest>

// The control helpers: what a person sees of the controls they make.
class ControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void password_box_shows_stars_data();
    void password_box_shows_stars();
    void sorted_list_reads_in_order_data();
    void sorted_list_reads_in_order();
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
    QLineEdit* box =
        tk::text_box(parent, QStringLiteral("pwd"), QString(), {960, 600, 1455, 285}, true);
    window.show();
    QTest::keyClicks(box, QStringLiteral("s3cret"));
    QCOMPARE(box->displayText(), QStringLiteral("******"));
    // Nothing copies the password out.
    box->selectAll();
    box->copy();
    QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("s3cret")));
}

void ControlsTest::sorted_list_reads_in_order_data() {
    QTest::addColumn<bool>("one_by_one");
    QTest::newRow("rows added at once") << false;
    QTest::newRow("rows added one by one") << true;
}

// Case does not lead the order; a leading space comes first; two texts that
// differ only in case keep one order.
void ControlsTest::sorted_list_reads_in_order() {
    QFETCH(bool, one_by_one);
    QWidget window;
    auto* l = tk::list(&window, QStringLiteral("List"), {120, 240, 2295, 3765}, {.sorted = true});
    const QStringList rows = test::strings({"bob", "Zed", " Public", "anna", "Bob", "lst_cmpt"});
    if (one_by_one) {
        for (const QString& r : rows)
            tk::add_row(l, r);
    } else {
        tk::add_rows(l, rows);
    }
    QCOMPARE(tk::list_rows(l), test::strings({" Public", "anna", "Bob", "bob", "lst_cmpt", "Zed"}));
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
