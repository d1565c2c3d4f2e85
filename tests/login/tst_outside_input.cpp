#include "files/addftp.h"
#include "files/rename.h"
#include "login/changepwd.h"
#include "login/confirme.h"
#include "login/logguer.h"
#include "login_fixture.h"
#include "store/tables.h"
#include "temp_db.h"

#include <QtTest>

namespace {

const QString esc_login = QStringLiteral("esc\x1b]0;owned\x07");
const QString nul_login = QStringLiteral("nul") + QChar(0) + QStringLiteral("after");
const QString salt_and_hash =
    QStringLiteral("$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g");
// What anyone who can write the file can store: hours of work for one Log.
const QString hostile = QStringLiteral("$argon2id$v=19$m=8,t=4294967295,p=1") + salt_and_hash;

// PostgreSQL's text holds no NUL, so there the NUL login's row cannot exist.
QList<QPair<QString, QString>> accounts() {
    QList<QPair<QString, QString>> all{{QStringLiteral("alice"), QStringLiteral("s3cret-A")},
                                       {esc_login, QStringLiteral("pw-esc")}};
    if (!test::on_postgres())
        all.append({nul_login, QStringLiteral("pw-nul")});
    return all;
}

} // namespace

// Text and values from outside the program: stored rows that another program
// wrote, and what is pasted into the boxes.
class OutsideInputTest : public QObject {
    Q_OBJECT

    logintest::Fixture fx_{accounts()};

private Q_SLOTS:
    void init() { fx_.start(); }
    void cleanup() { fx_.stop(); }

    void hostile_verifier_is_a_wrong_password();
    void stored_control_characters_load_and_work();
    void every_box_drops_control_characters_data();
    void every_box_drops_control_characters();
};

// Without the check, each of these would run for hours and the test time out.
void OutsideInputTest::hostile_verifier_is_a_wrong_password() {
    VERIFY_DONE(fx_.db().set_pwd(QStringLiteral("alice"), hostile));
    fx_.type("txt_psd", QStringLiteral("alice"));
    fx_.type("txt_pwd", QStringLiteral("s3cret-A"));
    fx_.click("btn_logguer");
    QCOMPARE(fx_.loa(), QStringLiteral("Wrong Informations"));
    QCOMPARE(store::nb_actif(), 1);

    // An active row holding such a verifier: no old password matches it.
    store::tab_actif.append({store::fixed_login(QStringLiteral("alice")), hostile});
    login::logguer().fill_account_list();
    fx_.select({fx_.row_of(QStringLiteral("alice"))});
    logintest::WhenModal dialog(login::changepwd(), [] {
        logintest::fill_and_press(login::changepwd(),
                                  {{"txt_old", QStringLiteral("s3cret-A")},
                                   {"txt_new", QStringLiteral("n")},
                                   {"txt_conf", QStringLiteral("n")}},
                                  "btn_ok");
    });
    fx_.click("btn_chgpwd");
    QVERIFY(dialog.ran);
    QCOMPARE(fx_.aa(), QStringLiteral("Wrong Password"));
    QCOMPARE(fx_.stored_pwd(store::fixed_login(QStringLiteral("alice"))),
             std::optional<QString>(hostile));
}

// Logins written by another program with ESC, BEL and NUL: rows hold them whole
// (only their drawing differs), and Unlog and Delete find them.
// PostgreSQL's text holds no NUL, so there only the ESC row can exist.
void OutsideInputTest::stored_control_characters_load_and_work() {
    const bool nul = !test::on_postgres();
    fx_.log_on(esc_login);
    if (nul) {
        fx_.log_on(nul_login);
        QCOMPARE(fx_.rows(),
                 (QStringList{store::fixed_login(QStringLiteral(" Public")),
                              store::fixed_login(esc_login), store::fixed_login(nul_login)}));
        fx_.select({fx_.row_of(nul_login)});
        fx_.click("btn_supprimer");
        QCOMPARE(fx_.aa(), QStringLiteral("Account Deleted"));
    }
    QCOMPARE(fx_.stored_logins(), (QStringList{store::fixed_login(QStringLiteral("alice")),
                                               store::fixed_login(esc_login)}));
    fx_.select({fx_.row_of(esc_login)});
    fx_.click("btn_unlog");
    QCOMPARE(fx_.rows(), QStringList{store::fixed_login(QStringLiteral(" Public"))});
}

void OutsideInputTest::every_box_drops_control_characters_data() {
    QTest::addColumn<QString>("window");
    for (const char* w : {"logguer", "Confirme", "changepwd", "addftp", "rename"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void OutsideInputTest::every_box_drops_control_characters() {
    QFETCH(QString, window);
    tk::Form* form = &login::logguer();
    if (window == QStringLiteral("Confirme"))
        form = &login::confirme();
    else if (window == QStringLiteral("changepwd"))
        form = &login::changepwd();
    else if (window == QStringLiteral("addftp"))
        form = &files::addftp();
    else if (window == QStringLiteral("rename"))
        form = &files::rename_dialog();
    form->load();
    const QList<QLineEdit*> boxes = form->widget()->findChildren<QLineEdit*>();
    QVERIFY(!boxes.isEmpty());
    for (QLineEdit* box : boxes) {
        box->clear();
        box->insert(QStringLiteral("a\x1b[2J\x07\nb") + QChar(0) + QChar(0x85) + QChar(0xd800));
        QVERIFY2(box->text() == QStringLiteral("a[2Jb"), qPrintable(box->objectName()));
    }
}

QTEST_MAIN(OutsideInputTest)
#include "tst_outside_input.moc"
