/*
 * Clicks Unlog and Delete in the Login panel and compares the outcome in three places: the table
 * of active accounts in memory, the visible list and the database. Qt Test calls init() before
 * each test function and each data row, so every case starts from the same log-ons, rights, site
 * and contact. buttons() runs the table that buttons_data() fills, one press per row. The other
 * tests play sequences in which a later press, reload or log-on depends on what the first press
 * left behind.
 */
#include "login/changepwd.h"
#include "login/confirme.h"
#include "login/logguer.h"
#include "login_fixture.h"
#include "shell/window_stack.h"
#include "store/tables.h"

#include <QtTest>

namespace {

// Expected logins are written bare for reading, while the list and the tables hold them as
// fixed_login() gives them. An expected list has to pass through here before it is compared, or no
// entry would match.
QStringList padded(const QStringList& logins) {
    QStringList out;
    for (const QString& l : logins)
        out << store::fixed_login(l);
    return out;
}

// Keeps the order of the table, so a comparison with this list checks order as well as content.
QStringList active_logins() {
    QStringList out;
    for (const store::compte_rec& r : store::tab_actif.rows())
        out << r.loggin;
    return out;
}

} // namespace

// Unlog and Delete on the rows selected in the Login panel's list. With alice,
// bob and carol logged on, and alice holding rights to dave and to bob, the list
// reads " Public", alice, bob, bob, carol, dave.
class UnlogDeleteTest : public QObject {
    Q_OBJECT

    logintest::Fixture fx_{{{QStringLiteral("alice"), QStringLiteral("s3cret-A")},
                            {QStringLiteral("bob"), QStringLiteral("Hunter#2")},
                            {QStringLiteral("carol"), QStringLiteral("c4r0l")}}};

    // Selects rows by their texts; a text given twice selects both of its rows.
    void select_texts(const QStringList& texts) {
        const QStringList rows = fx_.rows();
        QList<int> picked;
        for (const QString& t : texts) {
            // The search resumes one past the last hit, so r = -1 starts it at row 0. For the
            // texts bob, bob the first takes row 2; the second meets row 2 again, finds it picked
            // and goes on to row 3. A third bob would end at -1 and fail.
            int r = -1;
            do
                r = static_cast<int>(rows.indexOf(store::fixed_login(t), r + 1));
            while (r >= 0 && picked.contains(r));
            // A failed check returns from this helper only. The calling test goes on with the
            // selection not made, but is still reported as failed.
            QVERIFY2(r >= 0, qPrintable(t));
            picked << r;
        }
        fx_.select(picked);
    }

private Q_SLOTS:
    void init();
    void cleanup() { fx_.stop(); }

    void buttons_data();
    void buttons();
    void unlogged_access_row_back_at_next_reload();
    void unlog_everything_then_log();
    void deleted_account_no_longer_logs_on();
    void account_deleted_elsewhere();
    void recreated_login_inherits_no_right();
};

void UnlogDeleteTest::init() {
    // Each pair is the holder of the right, then the login it opens. dave has no account of his
    // own, so his row exists only through alice's right.
    fx_.start({{QStringLiteral("alice"), QStringLiteral("dave")},
               {QStringLiteral("alice"), QStringLiteral("bob")}});
    // erin is no account: her right naming alice, and alice's site and contact,
    // are not alice's to take away.
    VERIFY_DONE(fx_.db().add_acces(QStringLiteral("erin"), QStringLiteral("alice")));
    VERIFY_DONE(fx_.db().add_ftp(QStringLiteral("alice"), QStringLiteral("a"),
                                 QStringLiteral("ftp.a"), QString(), 21, QStringLiteral("site")));
    VERIFY_DONE(fx_.db().add_contact(QStringLiteral("alice"), 1, QStringLiteral("Nom"),
                                     QStringLiteral("P"), QString(), QString(), QString()));
    for (const char* l : {"alice", "bob", "carol"})
        fx_.log_on(QLatin1String(l));
    // Later tests rest on exactly this list. One bob is his own log-on and the other is alice's
    // right to him, and unlog_everything_then_log() selects by position, 0 to 5.
    QCOMPARE(fx_.rows(),
             padded({QStringLiteral(" Public"), QStringLiteral("alice"), QStringLiteral("bob"),
                     QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave")}));
}

void UnlogDeleteTest::buttons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("active"); // tab_actif afterwards
    QTest::addColumn<QStringList>("rows");   // List afterwards
    QTest::addColumn<QStringList>("stored"); // table compte afterwards
    QTest::addColumn<QString>("aa");
    QTest::addColumn<QStringList>("rights"); // acceder afterwards, "loggin>psd"

    const QString pub = QStringLiteral(" Public"), alice = QStringLiteral("alice"),
                  bob = QStringLiteral("bob"), carol = QStringLiteral("carol"),
                  dave = QStringLiteral("dave");
    // Public is active like the others but has no stored account, hence separate lists for memory
    // and for the table compte.
    const QStringList everyone{pub, alice, bob, carol};
    const QStringList all_rows{pub, alice, bob, bob, carol, dave};
    const QStringList all_stored{alice, bob, carol};
    const QString ready = QStringLiteral("Ready !!!"), deleted = QStringLiteral("Account Deleted");
    const QString unlog = QStringLiteral("btn_unlog"), del = QStringLiteral("btn_supprimer");
    const QStringList all_rights = test::strings({"alice>bob", "alice>dave", "erin>alice"});
    // alice's rights go with her; erin's right naming her stays.
    const QStringList without_alice = test::strings({"erin>alice"});

    // With no selection a press must change nothing, and buttons() also checks that it does not
    // even reload.
    QTest::newRow("unlog, nothing selected")
        << unlog << QStringList{} << everyone << all_rows << all_stored << ready << all_rights;
    QTest::newRow("delete, nothing selected")
        << del << QStringList{} << everyone << all_rows << all_stored << ready << all_rights;
    // Unlog touches the session only: carol leaves the active table and the list, while her stored
    // account stays. dave stays listed because alice, who holds the right to him, is still logged
    // on.
    QTest::newRow("unlog a row below the selection")
        << unlog << QStringList{carol} << QStringList{pub, alice, bob}
        << QStringList{pub, alice, bob, bob, dave} << all_stored << ready << all_rights;
    QTest::newRow("unlog everything")
        << unlog << all_rows << QStringList{} << QStringList{} << all_stored << ready << all_rights;
    // dave is not an active account, so only his row goes; alice's right to him stays in acceder.
    QTest::newRow("unlog an access row")
        << unlog << QStringList{dave} << everyone << QStringList{pub, alice, bob, bob, carol}
        << all_stored << ready << all_rights;
    // Both bob rows go, even though alice's right to bob is still stored. Delete with the same
    // selection leaves one of them, see below.
    QTest::newRow("unlog one text in two rows")
        << unlog << QStringList{bob, bob} << QStringList{pub, alice, carol}
        << QStringList{pub, alice, carol, dave} << all_stored << ready << all_rights;
    // Public can be logged off like any account, but Delete leaves it active, as the next row
    // shows.
    QTest::newRow("unlog Public alone")
        << unlog << QStringList{pub} << QStringList{alice, bob, carol}
        << QStringList{alice, bob, bob, carol, dave} << all_stored << ready << all_rights;
    // A press that deleted no account says nothing.
    QTest::newRow("delete Public alone")
        << del << QStringList{pub} << everyone << all_rows << all_stored << ready << all_rights;
    QTest::newRow("delete an access row")
        << del << QStringList{dave} << everyone << all_rows << all_stored << ready << all_rights;
    // The bob that remains is alice's right to him: it is her row in acceder, so it outlives his
    // account.
    QTest::newRow("delete one text in two rows")
        << del << QStringList{bob, bob} << QStringList{pub, alice, carol}
        << QStringList{pub, alice, bob, carol, dave} << QStringList{alice, carol} << deleted
        << all_rights;
    // Deleting alice also removes the rows her rights brought, dave and the second bob. Public was
    // selected too and stays, so the list ends as Public and one bob.
    QTest::newRow("delete two and Public")
        << del << QStringList{pub, alice, carol} << QStringList{pub, bob} << QStringList{pub, bob}
        << QStringList{bob} << deleted << without_alice;
    // The selection includes Public and dave, neither of which has an account to delete. Public
    // alone stays logged on.
    QTest::newRow("delete everything") << del << all_rows << QStringList{pub} << QStringList{pub}
                                       << QStringList{} << deleted << without_alice;
}

void UnlogDeleteTest::buttons() {
    QFETCH(QString, button);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, active);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, stored);
    QFETCH(QString, aa);
    QFETCH(QStringList, rights);

    select_texts(selected);
    // Any reload of the active accounts' data would clear this row.
    const int sites = store::nb_ftp();
    // The count is taken before this row is added. It has to go in before the click, since it
    // serves as a marker that the press either leaves or wipes.
    store::tab_ftp.append({});
    fx_.click(button.toLatin1().constData());

    QCOMPARE(active_logins(), padded(active));
    QCOMPARE(fx_.rows(), padded(rows));
    QCOMPARE(fx_.stored_logins(), padded(stored));
    QCOMPARE(fx_.aa(), aa);
    QCOMPARE(fx_.loa(), QStringLiteral("Ready !!!"));
    // The marker must survive exactly when nothing was selected. With sites at 1, an empty press
    // has to leave the count at 2, and a press with a selection has to leave anything but 2.
    QCOMPARE(store::nb_ftp() == sites + 1, selected.isEmpty());
    if (!selected.isEmpty())
        QVERIFY(fx_.at<QListWidget>("List")->selectedItems().isEmpty());
    // Every account left keeps its own verifier.
    for (const store::compte_rec& r : store::tab_actif.rows())
        if (r.loggin != store::fixed_login(QStringLiteral(" Public")))
            QCOMPARE(r.pwd, fx_.verifier(r.loggin.trimmed()));
    // Delete takes the rights the deleted accounts held, nothing else.
    QStringList left;
    // The sorted query makes the result comparable with the literal lists: alice>bob comes before
    // alice>dave, and erin>alice last.
    for (const QVariantList& r :
         fx_.db().rows(QStringLiteral("SELECT loggin, psd FROM acceder ORDER BY loggin, psd")))
        left << r.at(0).toString().trimmed() + u'>' + r.at(1).toString().trimmed();
    QCOMPARE(left, rights);
    // The one site and the one contact that init() stored for alice must remain in every case,
    // including those that delete her account.
    QCOMPARE(fx_.db().count(store::schema::ftp), 1);
    QCOMPARE(fx_.db().count(store::schema::contact), 1);
}

void UnlogDeleteTest::unlogged_access_row_back_at_next_reload() {
    // Only the row is taken off the list here. The right itself stays in the database, which is
    // why a reload can show it again.
    select_texts({QStringLiteral("dave")});
    fx_.click("btn_unlog");
    QVERIFY(!fx_.rows().contains(store::fixed_login(QStringLiteral("dave"))));
    // The next reload (here the Unlog of carol) brings alice's right back.
    select_texts({QStringLiteral("carol")});
    fx_.click("btn_unlog");
    QVERIFY(fx_.rows().contains(store::fixed_login(QStringLiteral("dave"))));
}

void UnlogDeleteTest::unlog_everything_then_log() {
    fx_.select({0, 1, 2, 3, 4, 5});
    fx_.click("btn_unlog");
    // Public was among the six rows, so nothing is left at all.
    QCOMPARE(fx_.rows(), QStringList{});

    // Should the dialog come up all the same, it is closed so the test can report it.
    logintest::WhenModal dialog(login::changepwd(), [] { shell::close_top_dialog(); });
    // With nobody logged on and nothing selected there is no password to change: the press must
    // open no dialog and leave both the window stack and the message as they were.
    fx_.click("btn_chgpwd");
    QVERIFY(!dialog.ran);
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
    QCOMPARE(fx_.aa(), QStringLiteral("Ready !!!"));

    fx_.type("txt_psd", QStringLiteral("bob"));
    fx_.type("txt_pwd", QStringLiteral("Hunter#2"));
    fx_.click("btn_logguer");
    QCOMPARE(fx_.loa(), QStringLiteral("Loggued As ") + store::fixed_login(QStringLiteral("bob")));
    // A log-on brings back only the account that logged on. Public, unlogged above, does not
    // return with it.
    QCOMPARE(fx_.rows(), QStringList{store::fixed_login(QStringLiteral("bob"))});
}

void UnlogDeleteTest::deleted_account_no_longer_logs_on() {
    select_texts({QStringLiteral("carol")});
    fx_.click("btn_supprimer");
    QCOMPARE(fx_.aa(), QStringLiteral("Account Deleted"));
    // Login and password are the ones init() logged on with, so the refusal can only come from the
    // account being gone.
    fx_.type("txt_psd", QStringLiteral("carol"));
    fx_.type("txt_pwd", QStringLiteral("c4r0l"));
    fx_.click("btn_logguer");
    QCOMPARE(fx_.loa(), QStringLiteral("Wrong Informations"));
}

void UnlogDeleteTest::account_deleted_elsewhere() {
    // Another desktop deleted carol meanwhile: this press deletes nothing and
    // does not say it did, but carol is logged off all the same.
    VERIFY_DONE(fx_.db().delete_compte(QStringLiteral("carol")));
    // The account was deleted directly in the database, behind the panel's back, so carol is still
    // listed and can still be selected.
    select_texts({QStringLiteral("carol")});
    fx_.click("btn_supprimer");
    QCOMPARE(fx_.aa(), QStringLiteral("Ready !!!"));
    QVERIFY(!active_logins().contains(store::fixed_login(QStringLiteral("carol"))));
}

void UnlogDeleteTest::recreated_login_inherits_no_right() {
    select_texts({QStringLiteral("alice")});
    fx_.click("btn_supprimer");
    QCOMPARE(fx_.aa(), QStringLiteral("Account Deleted"));
    // Someone creates the login again and logs on: dave and bob do not come with it.
    fx_.type("txt_psd", QStringLiteral("alice"));
    fx_.type("txt_pwd", QStringLiteral("m4ll0ry"));
    // Set up before the press on btn_NU, so that the confirmation is filled in with the same
    // password when it comes up.
    logintest::WhenModal confirm(login::confirme(), [] {
        logintest::fill_and_press(login::confirme(), {{"Text1", QStringLiteral("m4ll0ry")}},
                                  "Command1");
    });
    fx_.click("btn_NU");
    QCOMPARE(fx_.loa(), QStringLiteral("New User Added"));
    fx_.type("txt_psd", QStringLiteral("alice"));
    fx_.type("txt_pwd", QStringLiteral("m4ll0ry"));
    fx_.click("btn_logguer");
    QCOMPARE(fx_.loa(),
             QStringLiteral("Loggued As ") + store::fixed_login(QStringLiteral("alice")));
    // Rights inherited from the old alice would show here as a second bob and a dave. alice logged
    // on last yet stands second, because the list goes by text and not by order of log-on.
    QCOMPARE(fx_.rows(), padded({QStringLiteral(" Public"), QStringLiteral("alice"),
                                 QStringLiteral("bob"), QStringLiteral("carol")}));
}

QTEST_MAIN(UnlogDeleteTest)
#include "tst_unlog_delete.moc"
