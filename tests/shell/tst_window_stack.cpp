/*
 * Checks the shell's sliding windows by recording the positions a window takes on its way in and
 * out. A StandIn is given a size and, for panels and dialogs, a slide routine that runs when it is
 * loaded. A StepRecorder made just before the action collects the steps, which the tests compare
 * with positions worked out in twips from SW, SH and the window's size. The toolbar is loaded
 * first, because a dialog's place depends on the windows already open. Two tests go on to the
 * pixel geometry of the real widgets.
 */
#include "shell/window_stack.h"
#include "test_support.h"
#include "toolkit/form.h"
#include "toolkit/screen.h"

#include <QtTest>

using test::StandIn;

// The slide routines against stand-in windows on a screen of a known size.
class WindowStackTest : public QObject {
    Q_OBJECT

    static constexpr int SW = 28800;
    // Both sizes are in twips and divide by 15, so at 96 dpi the screen is exactly 1920 x 1080
    // pixels.
    static constexpr int SH = 16200;

private Q_SLOTS:
    // Qt Test runs this after each data row as well, so a row that stops at a failed check leaves
    // no form loaded for the next.
    void cleanup() { tk::unload_all_forms(); }

    void panel_slides_data();
    void panel_slides();
    void dialog_slides_data();
    void dialog_slides();
    void dialog2_counts_the_two_windows_below();
    void slide_out_with_only_the_toolbar_changes_nothing();
    void closing_two_dialogs_newest_first_data();
    void closing_two_dialogs_newest_first();
    void screen_change_during_horizontal_slide();
    void loading_a_loaded_form_does_nothing();
    void twips_reach_the_widget_in_pixels();
    void windows_land_on_the_toolbars_screen_data();
    void windows_land_on_the_toolbars_screen();
};

// Sliding in moves 40 twips a step and counts both ends, so it takes width / 40 + 1 steps in whole
// division: 2775 / 40 is 69, hence 70. Sliding out moves 10 twips a step: 2775 / 10 + 1 = 278.
void WindowStackTest::panel_slides_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("steps_in");
    QTest::addColumn<int>("steps_out");
    QTest::newRow("Login panel") << 2775 << 7695 << 70 << 278;
    QTest::newRow("FTP panel") << 7455 << 8295 << 187 << 746;
    QTest::newRow("Address Book panel") << 4215 << 8655 << 106 << 422;
    // Here the last step in lands exactly on SW - width. In the rows above, the panel stops 15
    // twips short of that.
    QTest::newRow("width a multiple of 40") << 2000 << 1000 << 51 << 201;
}

void WindowStackTest::panel_slides() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, steps_in);
    QFETCH(int, steps_out);
    test::TestScreen screen(SW, SH);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), width, height, shell::slide_in_panel);
    toolbar.load();
    // Made after the toolbar is loaded and before the panel is, so that it holds the panel's steps
    // alone.
    test::StepRecorder rec;
    panel.load();

    QCOMPARE(rec.steps.size(), steps_in);
    for (int k = 0; k < steps_in; ++k) {
        QCOMPARE(rec.steps[k].left, SW - 40 * k);
        QCOMPARE(rec.steps[k].top, SH - height - 400);
        QVERIFY(rec.steps[k].visible);
    }
    QCOMPARE(panel.left(), SW - 40 * (width / 40));

    rec.steps.clear();
    // The way out starts at SW - width, not where the way in ended: a panel of 2775 resting at SW
    // - 2760 first jumps 15 twips to the left.
    shell::slide_out_panel();
    QCOMPARE(rec.steps.size(), steps_out);
    for (int k = 0; k < steps_out; ++k) {
        QCOMPARE(rec.steps[k].left, SW - width + 10 * k);
        QCOMPARE(rec.steps[k].top, SH - height - 400);
    }
    // For a width of 2775 the last step is SW - 2775 + 2770 = SW - 5, so a sliver is still on the
    // screen when the panel is unloaded.
    QCOMPARE(rec.steps.last().left, SW - width % 10);
    QVERIFY(!panel.loaded());
    QCOMPARE(test::stack_names(), QStringList{QStringLiteral("base")});
}

// Height now decides the counts: 495 / 40 + 1 = 13 steps up and 495 / 10 + 1 = 50 down.
void WindowStackTest::dialog_slides_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("steps_in");
    QTest::addColumn<int>("steps_out");
    QTest::newRow("Confirm dialog") << 495 << 13 << 50;
    QTest::newRow("Change Password dialog") << 1215 << 31 << 122;
    QTest::newRow("height a multiple of 40") << 480 << 13 << 49;
}

void WindowStackTest::dialog_slides() {
    QFETCH(int, height);
    QFETCH(int, steps_in);
    QFETCH(int, steps_out);
    test::TestScreen screen(SW, SH);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    StandIn dialog(QStringLiteral("dialog"), 3975, height, shell::slide_in_dialog);
    toolbar.load();
    panel.load();
    test::StepRecorder rec;
    dialog.load();

    QCOMPARE(rec.steps.size(), steps_in);
    for (int k = 0; k < steps_in; ++k) {
        QCOMPARE(rec.steps[k].top, SH - 400 - 40 * k);
        // Left stays fixed while Top moves. It is measured from the panel's full width plus a gap
        // of 10, although the panel itself rests 15 twips further right.
        QCOMPARE(rec.steps[k].left, SW - 2775 - 3975 - 10);
        QVERIFY(rec.steps[k].visible);
    }
    QCOMPARE(dialog.top(), SH - 400 - 40 * (height / 40));

    rec.steps.clear();
    shell::close_top_dialog();
    QCOMPARE(rec.steps.size(), steps_out);
    for (int k = 0; k < steps_out; ++k)
        QCOMPARE(rec.steps[k].top, SH - height - 400 + 10 * k);
    QCOMPARE(rec.steps.last().top, SH - 400 - height % 10);
    QVERIFY(!dialog.loaded());
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("panel")}));
}

void WindowStackTest::dialog2_counts_the_two_windows_below() {
    test::TestScreen screen(SW, SH);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("logguer"), 2775, 7695, shell::slide_in_panel);
    StandIn dialog(QStringLiteral("changepwd"), 3615, 1215, shell::slide_in_dialog2);
    toolbar.load();
    panel.load();
    dialog.load();
    // 9185 is the dialog's 3615, the panel's 2775, the toolbar's 2775 and 20 more. With
    // slide_in_dialog only the panel's width and 10 would be taken off.
    QCOMPARE(dialog.left(), SW - 9185);
    // 1600 is the fixed 400 plus 30 whole steps of 40, the most that fit in a height of 1215.
    QCOMPARE(dialog.top(), SH - 1600);
    QCOMPARE(panel.left(), SW - 2760);
    QCOMPARE(panel.top(), SH - 8095);
}

void WindowStackTest::slide_out_with_only_the_toolbar_changes_nothing() {
    test::TestScreen screen(SW, SH);
    StandIn toolbar(QStringLiteral("base"), 2775, 255, {}, tk::window_kind::toolbar);
    toolbar.load();
    toolbar.set_visible(true);
    test::StepRecorder rec;
    // The toolbar is the only window on the stack here, so the call must not take it for a panel
    // and unload it.
    shell::slide_out_panel();
    QVERIFY(rec.steps.isEmpty());
    QVERIFY(toolbar.loaded());
    QVERIFY(toolbar.visible());
    QCOMPARE(tk::forms_count(), 1);
}

void WindowStackTest::closing_two_dialogs_newest_first_data() {
    QTest::addColumn<bool>("whole_panel");
    QTest::addColumn<QStringList>("left_open");
    QTest::newRow("slide_out_panel") << true << QStringList{QStringLiteral("base")};
    QTest::newRow("close_dialogs")
        << false << QStringList{QStringLiteral("base"), QStringLiteral("panel")};
}

void WindowStackTest::closing_two_dialogs_newest_first() {
    QFETCH(bool, whole_panel);
    QFETCH(QStringList, left_open);
    test::TestScreen screen(SW, SH);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), 7455, 8295, shell::slide_in_panel);
    StandIn lower(QStringLiteral("lower"), 3255, 2895, shell::slide_in_dialog2);
    StandIn upper(QStringLiteral("upper"), 3270, 495, shell::slide_in_dialog);
    // Loaded from the bottom of the stack to the top, so upper is the newest and has to leave
    // first.
    for (StandIn* f : {&toolbar, &panel, &lower, &upper})
        f->load();
    test::StepRecorder rec;
    whole_panel ? shell::slide_out_panel() : shell::close_dialogs();

    // Each window moves only after the one above it has been unloaded.
    QStringList order;
    // Runs of steps by the same form shrink to one name. Had the two dialogs moved in turns, a
    // name would come back and the comparison fail.
    for (const test::step& s : rec.steps) {
        if (order.isEmpty() || order.last() != s.form)
            order << s.form;
    }
    QStringList expected{QStringLiteral("upper"), QStringLiteral("lower")};
    if (whole_panel)
        expected << QStringLiteral("panel");
    QCOMPARE(order, expected);
    // The count recorded with a step is of the forms still loaded: four while upper moves, three
    // once it is gone.
    QCOMPARE(rec.of(QStringLiteral("upper")).first().count, 4);
    QCOMPARE(rec.of(QStringLiteral("lower")).first().count, 3);
    QCOMPARE(rec.of(QStringLiteral("upper")).size(), 50);
    QCOMPARE(rec.of(QStringLiteral("lower")).size(), 290);
    QCOMPARE(test::stack_names(), left_open);
}

void WindowStackTest::screen_change_during_horizontal_slide() {
    test::TestScreen screen(SW, SH);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    toolbar.load();
    test::StepRecorder rec;
    // After the fifth step the screen grows; Left follows from the next step,
    // Top keeps the value computed at the start.
    rec.on_step = [&](int k) {
        // k counts from 0, so the resize comes once the step at SW - 4 * 40 has been recorded.
        if (k == 4)
            screen.resize(SW + 1440, SH + 1440);
    };
    panel.load();
    QCOMPARE(rec.steps[4].left, SW - 160);
    // The distance from the right edge goes on from 160 to 200; only the edge has moved, by 1440.
    QCOMPARE(rec.steps[5].left, SW + 1440 - 200);
    QCOMPARE(rec.steps.last().left, SW + 1440 - 2760);
    for (const test::step& s : rec.steps)
        QCOMPARE(s.top, SH - 8095);
}

void WindowStackTest::loading_a_loaded_form_does_nothing() {
    test::TestScreen screen(SW, SH);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    toolbar.load();
    panel.load();
    test::StepRecorder rec;
    panel.load();
    // The slide routine runs on a real load only, so a second load neither counts nor moves the
    // panel.
    QCOMPARE(panel.loads, 1);
    QVERIFY(rec.steps.isEmpty());
    QCOMPARE(tk::forms_count(), 2);
}

void WindowStackTest::twips_reach_the_widget_in_pixels() {
    test::TestScreen screen(SW, SH);
    tk::set_dpi_override(96);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    toolbar.load();
    panel.load();
    // 15 twips a pixel at 96 dpi: (SW - 2760, SH - 8095) twips is (1736, 540) pixels.
    QCOMPARE(panel.widget()->geometry(), QRect(1736, 540, 185, 513));
    // 2775 / 15 = 185 and 255 / 15 = 17, both without a remainder.
    QCOMPARE(toolbar.widget()->size(), QSize(185, 17));
    tk::set_dpi_override(0);
}

void WindowStackTest::windows_land_on_the_toolbars_screen_data() {
    QTest::addColumn<QPoint>("origin"); // of the toolbar's screen on the desktop, in pixels
    QTest::newRow("the desktop's corner") << QPoint(0, 0);
    QTest::newRow("right of another monitor") << QPoint(2560, 0);
    QTest::newRow("left of and above the primary one") << QPoint(-1920, -300);
}

void WindowStackTest::windows_land_on_the_toolbars_screen() {
    QFETCH(QPoint, origin);
    // A 1280 x 1024 pixel screen somewhere on a desktop of several monitors.
    test::TestScreen screen(19200, 15360);
    // The origin is in pixels and must show in the widget's geometry alone, never in the form's
    // Left and Top.
    screen.set_origin(origin);
    tk::set_dpi_override(96);
    StandIn toolbar(QStringLiteral("base"), 2775, 255);
    StandIn panel(QStringLiteral("panel"), 2775, 7695, shell::slide_in_panel);
    StandIn dialog(QStringLiteral("dialog"), 3975, 495, shell::slide_in_dialog);
    toolbar.load();
    panel.load();
    dialog.load();
    // The twips count from the screen's own corner, exactly as the routines set them.
    QCOMPARE(panel.left(), 19200 - 2760);
    QCOMPARE(panel.top(), 15360 - 7695 - 400);
    QCOMPARE(dialog.top(), 15360 - 480 - 400); // the last whole step of 40
    for (StandIn* f : {&panel, &dialog}) {
        const QRect g = f->widget()->geometry();
        QCOMPARE(g.topLeft(), origin + QPoint(tk::to_px(f->left()), tk::to_px(f->top())));
        // On that screen, above its bottom edge.
        QVERIFY(g.left() >= origin.x() && g.top() >= origin.y());
        QVERIFY(g.bottom() < origin.y() + 1024);
    }
    // The panel's right edge is the screen's (its last 15 twips, a pixel, beyond
    // it, as its width is no multiple of the step).
    QCOMPARE(panel.widget()->geometry().right(), origin.x() + 1280);
    tk::set_dpi_override(0);
}

QTEST_MAIN(WindowStackTest)
#include "tst_window_stack.moc"
