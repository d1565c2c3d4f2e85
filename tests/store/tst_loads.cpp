/*
 * Fills a temporary database, runs the store's loads on it and compares the tables they leave in
 * memory. Those tables are global: init resets them before each test, which then inserts its rows,
 * appends accounts to tab_actif where the load works from them, and calls the load. tab_actif
 * decides whose access rights are read, and those rights decide whose sites and contacts follow.
 * The directory in tab_compte is separate: load_comptes rebuilds it, and reading it after
 * find_compte loads it afresh.
 */
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "temp_db.h"
#include "test_support.h"

#include <QSqlDatabase>
#include <QtTest>

namespace {

namespace schema = store::schema;
namespace col = store::schema::col;

// "owner>value" pairs of a data row.
QPair<QString, QString> split(const QString& pair) {
    // The cut is at the first '>', and a leading space stays with the owner: " Public>z" gives "
    // Public" and "z". Without a '>' both halves would be the whole string.
    const qsizetype at = pair.indexOf(u'>');
    return {pair.left(at), pair.mid(at + 1)};
}

// Takes one text member from each row, in table order, and strips the padding so that expected
// lists stay short. Leading spaces go too, so tests that care about exact width or a leading space
// compare the field itself.
template <class Rec, class Field> QStringList trimmed(const store::table<Rec>& t, Field field) {
    QStringList out;
    for (const Rec& r : t.rows())
        out << (r.*field).trimmed();
    return out;
}

} // namespace

// The directory load, the active-account data load and the store's start-up,
// against real database files.
class LoadsTest : public QObject {
    Q_OBJECT

    test::ThrowingFailures failures_;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows left in
    // the global tables by one case cannot satisfy or spoil the next.
    void init() { store::reset_store(); }

    void start_up_seeds_the_public_account();
    void load_comptes_rebuilds_the_directory();
    void load_actif_data_order_and_counts_data();
    void load_actif_data_order_and_counts();
    void values_are_converted_data();
    void values_are_converted();
    void values_read_as_qt_reads_them_data();
    void values_read_as_qt_reads_them();
    void statements_per_load_data();
    void statements_per_load();
    void find_compte_data();
    void find_compte();
    void directory_reloads_when_read_after_log();
};

// The database is filled first because start_up reads the rights and sites of the account it
// seeds. The right on "bob" is what brings the "mirror" site in: an account without rights gets no
// sites.
void LoadsTest::start_up_seeds_the_public_account() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    VERIFY_DONE(db.add_compte(QStringLiteral("bob"), QStringLiteral("v")));
    VERIFY_DONE(db.add_acces(QStringLiteral(" Public"), QStringLiteral("bob"), true, false));
    VERIFY_DONE(db.add_acces(QStringLiteral("Public"),
                             QStringLiteral("nobody"))); // no leading space: not ours
    VERIFY_DONE(db.add_ftp(QStringLiteral(" Public"), QStringLiteral("anon"),
                           QStringLiteral("ftp.example"), QString(), 21, QStringLiteral("mirror")));
    store::start_up();
    QCOMPARE(store::nb_actif(), 1);
    // The seven units of " Public" and 43 spaces make the 50 units of a login.
    QCOMPARE(store::tab_actif.row(0).loggin, QStringLiteral(" Public") + QString(43, u' '));
    QCOMPARE(store::tab_actif.row(0).pwd, QString()); // no verifier: nothing logs on as it
    QCOMPARE(store::nb_compte(), 0);                  // the directory loads on demand
    QCOMPARE(trimmed(store::tab_acces, &store::acces_rec::psd), QStringList{QStringLiteral("bob")});
    QVERIFY(store::tab_acces.row(0).ftpa);
    QVERIFY(!store::tab_acces.row(0).contacta);
    QCOMPARE(trimmed(store::tab_ftp, &store::ftp_rec::nom), QStringList{QStringLiteral("mirror")});
    QCOMPARE(store::nb_contact(), 0);
    // No Qt connection may stay registered once start-up has returned.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void LoadsTest::load_comptes_rebuilds_the_directory() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    // This row exists only in memory. It must vanish even though the database has no rows to put
    // in its place.
    store::tab_compte.append({QStringLiteral("stale"), QString()});
    store::load_comptes();
    QCOMPARE(store::nb_compte(), 0); // an empty compte empties the directory

    // The prefix is 31 units, so with 70 more and a three-letter login each verifier is 104 units
    // long, well past the 50 of a login. Ending it with the login makes a cut, or a verifier
    // attached to the wrong row, show up.
    const QString verifier = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$") + QString(70, u'a');
    // The logins are out of alphabetical order, so a load that sorted them would fail below. The
    // quote in "o'k" would break a statement that pasted the login into its SQL text.
    const QStringList logins{QStringLiteral("zed"), QStringLiteral("amy"), QStringLiteral("o'k"),
                             QStringLiteral("mid")};
    for (const QString& l : logins)
        VERIFY_DONE(db.add_compte(l, verifier + l));
    // A row written by someone else, unpadded, is padded in memory like any other.
    VERIFY_DONE(db.insert(schema::compte, {QStringLiteral("raw"), QStringLiteral("x")}));
    store::load_comptes();
    store::load_comptes(); // twice, the same directory
    // Four logins and "raw" make five; a load that appended instead of replacing would leave ten
    // after the second call.
    QCOMPARE(store::nb_compte(), 5);
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(store::tab_compte.row(k).loggin,
                 store::fixed_login(logins.at(k)));                      // delivery order
        QCOMPARE(store::tab_compte.row(k).pwd, verifier + logins.at(k)); // the verifier whole
    }
    QCOMPARE(store::tab_compte.row(4).loggin, store::fixed_login(QStringLiteral("raw")));

    // Both deleted rows lie between others, so the check below also shows that the remaining rows
    // close up and keep their order.
    VERIFY_DONE(db.delete_compte(QStringLiteral("amy")));
    VERIFY_DONE(db.delete_compte(QStringLiteral("mid")));
    store::load_comptes();
    QCOMPARE(trimmed(store::tab_compte, &store::compte_rec::loggin),
             (QStringList{QStringLiteral("zed"), QStringLiteral("o'k"), QStringLiteral("raw")}));
}

void LoadsTest::load_actif_data_order_and_counts_data() {
    // Rows are "owner>value"; an owner starting with '=' is stored unpadded.
    QTest::addColumn<QStringList>("actifs");
    QTest::addColumn<QStringList>("acceder");  // loggin>psd
    QTest::addColumn<QStringList>("sites");    // loggin>nom
    QTest::addColumn<QStringList>("contacts"); // loggin>nom
    QTest::addColumn<QStringList>("want_psd");
    QTest::addColumn<QStringList>("want_sites");
    QTest::addColumn<QStringList>("want_contacts");
    const QStringList sites = test::strings({"alice>s1", "bob>sb", "alice>s2"});
    const QStringList contacts = test::strings({"alice>c1", "bob>cb"});
    // Alice owns sites and contacts here, but nothing is loaded for her because no access right
    // names her as loggin.
    QTest::newRow("no access right at all")
        << test::strings({" Public", "alice"}) << test::strings({}) << sites << contacts
        << test::strings({}) << test::strings({}) << test::strings({});
    QTest::newRow("one access right")
        << test::strings({" Public", "alice"}) << test::strings({"alice>bob"}) << sites << contacts
        << test::strings({"bob"}) << test::strings({"s1", "s2"}) << test::strings({"c1"});
    // Sites and contacts are repeated for each right, not merged: two rights times the sites s1
    // and s2 give s1, s2, s1, s2, and the single contact comes twice.
    QTest::newRow("two rights with the same loggin")
        << test::strings({" Public", "alice"}) << test::strings({"alice>bob", "alice>carol"})
        << sites << contacts << test::strings({"bob", "carol"})
        << test::strings({"s1", "s2", "s1", "s2"}) << test::strings({"c1", "c1"});
    // The rights are inserted as alice, bob, Public, but the result must follow tab_actif: Public
    // gives z, bob gives y, alice gives x. Sites and contacts keep that same order.
    QTest::newRow("active accounts in their order")
        << test::strings({" Public", "bob", "alice"})
        << test::strings({"alice>x", "bob>y", " Public>z"})
        << test::strings({"alice>s1", "bob>sb", " Public>sp"}) << contacts
        << test::strings({"z", "y", "x"}) << test::strings({"sp", "sb", "s1"})
        << test::strings({"cb", "c1"});
    QTest::newRow("an account without rights adds nothing")
        << test::strings({" Public", "dave", "alice"}) << test::strings({"alice>bob"}) << sites
        << contacts << test::strings({"bob"}) << test::strings({"s1", "s2"})
        << test::strings({"c1"});
    // The right alice>bob makes the load look for rows owned by alice. The site and the contact
    // belong to bob, the psd, so they stay out.
    QTest::newRow("sites follow loggin, not psd")
        << test::strings({" Public", "alice"}) << test::strings({"alice>bob"})
        << test::strings({"bob>sb"}) << test::strings({"bob>cb"}) << test::strings({"bob"})
        << test::strings({}) << test::strings({});
    // "=alice" is stored as five bare units, which do not equal the 50-unit form with its 45
    // spaces. Only the padded right and site are therefore loaded.
    QTest::newRow("unpadded rows are other logins")
        << test::strings({" Public", "alice"}) << test::strings({"=alice>bob", "alice>carol"})
        << test::strings({"=alice>s0", "alice>s1"}) << test::strings({"=alice>c0"})
        << test::strings({"carol"}) << test::strings({"s1"}) << test::strings({});
    // The one right belongs to alice, who is not in tab_actif, so her sites and contacts are not
    // read either.
    QTest::newRow("nobody but the public account")
        << test::strings({" Public"}) << test::strings({"alice>bob"}) << sites << contacts
        << test::strings({}) << test::strings({}) << test::strings({});
}

void LoadsTest::load_actif_data_order_and_counts() {
    QFETCH(QStringList, actifs);
    QFETCH(QStringList, acceder);
    QFETCH(QStringList, sites);
    QFETCH(QStringList, contacts);
    QFETCH(QStringList, want_psd);
    QFETCH(QStringList, want_sites);
    QFETCH(QStringList, want_contacts);
    test::TempDb db;
    VERIFY_DONE(db.made());
    // Turns the owner of a data row into the stored login: a leading '=' is dropped and the rest
    // kept bare, anything else is padded to login width.
    const auto owner = [](const QString& o) {
        return o.startsWith(u'=') ? o.mid(1) : store::fixed_login(o);
    };
    for (const QString& r : acceder)
        VERIFY_DONE(db.insert(schema::acceder,
                              {owner(split(r).first), store::fixed_login(split(r).second), 1, 0}));
    for (const QString& r : sites)
        VERIFY_DONE(db.insert(schema::ftp, {col::loggin, col::nom},
                              {owner(split(r).first), split(r).second}));
    for (const QString& r : contacts)
        VERIFY_DONE(db.insert(schema::contact, {col::loggin, col::nom},
                              {owner(split(r).first), split(r).second}));
    // The load takes its logins from tab_actif, so the accounts must be there before it is called.
    for (const QString& a : actifs)
        store::tab_actif.append({a, QString()});
    // Stale rows of an earlier load go.
    store::tab_ftp.append({});
    store::tab_contact.append({});

    store::load_actif_data();
    QCOMPARE(trimmed(store::tab_acces, &store::acces_rec::psd), want_psd);
    QCOMPARE(trimmed(store::tab_ftp, &store::ftp_rec::nom), want_sites);
    QCOMPARE(trimmed(store::tab_contact, &store::contact_rec::nom), want_contacts);
    QCOMPARE(store::nb_actif(), int(actifs.size())); // read, never changed
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// Numbers outside the 16-bit range must load as 0, not wrap: a plain cast would turn 65535 into -1
// and -40000 into 25536. For flags, each non-zero number, -1 and 2 included, loads as true, and
// null as false.
void LoadsTest::values_are_converted_data() {
    QTest::addColumn<QVariant>("stored"); // port and num as stored
    QTest::addColumn<int>("number");      // as loaded
    QTest::addColumn<QVariant>("flag");   // ftpa and contacta as stored
    QTest::addColumn<bool>("loaded_flag");
    QTest::newRow("in range") << QVariant(21) << 21 << QVariant(1) << true;
    QTest::newRow("16-bit edges, high") << QVariant(32767) << 32767 << QVariant(0) << false;
    QTest::newRow("16-bit edges, low") << QVariant(-32768) << -32768 << QVariant(-1) << true;
    QTest::newRow("beyond 16 bits") << QVariant(65535) << 0 << QVariant(2) << true;
    QTest::newRow("below 16 bits") << QVariant(-40000) << 0 << QVariant(0) << false;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0 << QVariant(1) << true;
    QTest::newRow("null") << QVariant() << 0 << QVariant() << false;
}

void LoadsTest::values_are_converted() {
    QFETCH(QVariant, stored);
    QFETCH(int, number);
    QFETCH(QVariant, flag);
    QFETCH(bool, loaded_flag);
    // Only the "abc" row is skipped; the null row holds no string, so it still runs on PostgreSQL.
    if (test::on_postgres() && stored.typeId() == QMetaType::QString)
        QSKIP("a PostgreSQL integer column holds only numbers");
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QString alice = store::fixed_login(QStringLiteral("alice"));
    // The null psd checks that missing text loads as a full width of spaces. One flag value fills
    // both columns, so ftpa and contacta must convert alike.
    VERIFY_DONE(db.insert(schema::acceder, {alice, QVariant(), flag, flag}));
    // A long address and zip code, and null text everywhere else.
    VERIFY_DONE(db.insert(schema::ftp, {col::loggin, col::adress, col::port},
                          {alice, QString(300, u'a'), stored}));
    // The address is 254 b, then c, then d: 256 units for a width of 255. A correct cut ends in c,
    // so losing one unit too many or too few shows. The zip code drops from seven units to six.
    VERIFY_DONE(
        db.insert(schema::contact, {col::loggin, col::num, col::cp, col::adress},
                  {alice, stored, QStringLiteral("1234567"), QString(254, u'b') + u'c' + u'd'}));
    store::tab_actif.append({alice, QString()});
    store::load_actif_data();
    QCOMPARE(store::nb_acces(), 1);
    QCOMPARE(store::nb_ftp(), 1);
    QCOMPARE(store::nb_contact(), 1);
    const store::acces_rec& a = store::tab_acces.row(0);
    QCOMPARE(a.psd, QString(50, u' '));
    QCOMPARE(a.ftpa, loaded_flag);
    QCOMPARE(a.contacta, loaded_flag);
    const store::ftp_rec& f = store::tab_ftp.row(0);
    QCOMPARE(f.port, qint16(number));
    QCOMPARE(f.adress, QString(255, u'a'));
    QCOMPARE(f.log, QString(50, u' '));
    QCOMPARE(f.mdp, QString(50, u' '));
    QCOMPARE(f.nom, QString(255, u' '));
    const store::contact_rec& c = store::tab_contact.row(0);
    QCOMPARE(c.num, qint16(number));
    QCOMPARE(c.cp, QStringLiteral("123456"));
    QCOMPARE(c.adress, QString(254, u'b') + u'c');
    QCOMPARE(c.nom, QString(50, u' '));
    QCOMPARE(c.prenom, QString(50, u' '));
    QCOMPARE(c.ville, QString(255, u' '));
}

// Each value goes into text, number and flag columns alike, so many of them do not suit the column
// they land in. No expected results are listed, because the test body takes them from Qt.
void LoadsTest::values_read_as_qt_reads_them_data() {
    QTest::addColumn<QVariant>("stored"); // in a text column, and in port and ftpa
    QTest::newRow("text") << QVariant(QStringLiteral("caf\u00e9 \U0001F600"));
    QTest::newRow("integer") << QVariant(qlonglong(7));
    QTest::newRow("whole real") << QVariant(2.0);
    QTest::newRow("real") << QVariant(21.6);
    QTest::newRow("large real") << QVariant(1e20);
    QTest::newRow("number as text") << QVariant(QStringLiteral("21"));
    QTest::newRow("word") << QVariant(QStringLiteral("false"));
    // The last two bytes are the UTF-8 form of an accented e, so both readers must also decode
    // bytes to text in the same way.
    QTest::newRow("blob") << QVariant(QByteArrayLiteral("bytes\xc3\xa9"));
    QTest::newRow("null") << QVariant();
}

// Every kind of value SQLite can hold reads as Qt's own driver gives it.
void LoadsTest::values_read_as_qt_reads_them() {
    QFETCH(QVariant, stored);
    if (test::on_postgres())
        QSKIP("the loads read SQLite through its own reader; PostgreSQL through Qt's driver");
    test::TempDb db;
    VERIFY_DONE(db.made());
    const QString alice = store::fixed_login(QStringLiteral("alice"));
    VERIFY_DONE(db.insert(schema::acceder, {alice, stored, stored, 0}));
    VERIFY_DONE(
        db.insert(schema::ftp, {col::loggin, col::adress, col::port}, {alice, stored, stored}));
    // The join has no condition; it yields one row because each table holds exactly one. This read
    // supplies the expected values for the comparisons below.
    const QList<QVariantList> by_qt =
        db.rows(QStringLiteral("SELECT psd, ftpa, adress, port FROM acceder, ftp"));
    QCOMPARE(by_qt.size(), 1);
    store::tab_actif.append({alice, QString()});
    store::load_actif_data();
    QCOMPARE(store::nb_ftp(), 1);
    QCOMPARE(store::tab_acces.row(0).psd, store::fixed_login(by_qt[0][0].toString()));
    // QVariant::toBool treats empty text, "0" and "false" as false and other text as true, so the
    // "word" row must load as false.
    QCOMPARE(store::tab_acces.row(0).ftpa, by_qt[0][1].toBool());
    QCOMPARE(store::tab_ftp.row(0).adress, store::fixed(by_qt[0][2].toString(), 255));
    // Text that is not a number, such as "false", leaves ok unset, and the expected port is then
    // 0.
    bool ok = false;
    const qlonglong port = by_qt[0][3].toLongLong(&ok);
    QCOMPARE(store::tab_ftp.row(0).port, qint16(ok ? port : 0));
}

// The count is BEGIN and COMMIT, one read of rights per active account, and two reads, sites and
// contacts, per login that has rights. The public account alone gives 2 + 1 = 3; four accounts,
// two of them with rights, give 2 + 4 + 2 * 2 = 10.
void LoadsTest::statements_per_load_data() {
    QTest::addColumn<QStringList>("actifs");
    QTest::addColumn<QStringList>("acceder"); // loggin>psd
    QTest::addColumn<int>("statements");      // BEGIN and COMMIT included
    QTest::newRow("public account alone") << test::strings({" Public"}) << test::strings({}) << 3;
    // Alice has four rights, one of them twice, yet her sites and contacts are read only once.
    QTest::newRow("rights of one login read once")
        << test::strings({" Public", "alice"})
        << test::strings({"alice>b", "alice>c", "alice>b", "alice>d"}) << 2 + 2 + 2;
    QTest::newRow("two logins with rights, one without")
        << test::strings({" Public", "alice", "bob", "carol"})
        << test::strings({"alice>b", "bob>a", "alice>c"}) << 2 + 4 + 2 * 2;
}

// Sites and contacts are read once per login that has rights, however many
// rights name it: each statement is a round trip on a database server.
void LoadsTest::statements_per_load() {
    QFETCH(QStringList, actifs);
    QFETCH(QStringList, acceder);
    QFETCH(int, statements);
    test::TempDb db;
    VERIFY_DONE(db.made());
    for (const QString& r : acceder) {
        VERIFY_DONE(db.add_acces(split(r).first, split(r).second));
        VERIFY_DONE(db.add_ftp(split(r).first, QStringLiteral("l"), QStringLiteral("a"), QString(),
                               21, split(r).second));
    }
    for (const QString& a : actifs)
        store::tab_actif.append({a, QString()});
    // The counter keeps running, so only the difference across the load is compared.
    const quint64 before = store::statements_sent();
    store::load_actif_data();
    QCOMPARE(int(store::statements_sent() - before), statements);
    // Each right brings every site of its login, once per right.
    QCOMPARE(store::nb_ftp(), [&] {
        // Each right also inserted one site, so a login with n rights has n sites and brings n
        // times n rows: 16 for alice's four rights, and 4 + 1 = 5 for alice's two and bob's one.
        // filter matches anywhere in the string, so no login in the data may end with another one.
        int n = 0;
        for (const QString& r : acceder)
            n += int(acceder.filter(split(r).first + u'>').size());
        return n;
    }());
}

void LoadsTest::find_compte_data() {
    QTest::addColumn<QStringList>("stored"); // logins as stored, in directory order
    QTest::addColumn<QString>("login");      // as typed
    QTest::addColumn<int>("found");          // the row whose verifier is found, -1: none
    const QString l60 = QStringLiteral("x").repeated(60);
    QTest::newRow("padded row") << QStringList{store::fixed_login(QStringLiteral("bob")),
                                               store::fixed_login(QStringLiteral("amy"))}
                                << QStringLiteral("amy") << 1;
    // Both stored logins pad to the same 50 units, so the first in directory order wins, although
    // the second equals the typed text exactly.
    QTest::newRow("unpadded row written elsewhere")
        << QStringList{QStringLiteral("amy"), QStringLiteral("amy  ")} << QStringLiteral("amy  ")
        << 0;
    QTest::newRow("longer login cut to 50") << QStringList{l60} << l60.left(50) << 0;
    // Both stored logins begin with "amy", which must not be enough: all 50 units have to match.
    QTest::newRow("a longer login is another")
        << QStringList{store::fixed_login(QStringLiteral("amyx")), QStringLiteral("amy\tb")}
        << QStringLiteral("amy") << -1;
    QTest::newRow("case and leading spaces count")
        << QStringList{store::fixed_login(QStringLiteral("Amy")),
                       store::fixed_login(QStringLiteral(" amy"))}
        << QStringLiteral("amy") << -1;
    // An empty stored login and an empty typed one both become 50 spaces, so they match.
    QTest::newRow("blank login") << QStringList{QStringLiteral(""),
                                                store::fixed_login(QStringLiteral("amy"))}
                                 << QString() << 0;
    // 49 units and a pair make 51. A cut at 50 would split the pair, so it goes whole and a space
    // takes its place, which is also the form of the 49 typed units.
    QTest::newRow("a pair cut at the 50th unit")
        << QStringList{QStringLiteral("y").repeated(49) + QStringLiteral("\U0001F600")}
        << QStringLiteral("y").repeated(49) << 0;
    // The two logins differ only in their last unit, so a comparison that stopped at 49 could not
    // tell them apart.
    QTest::newRow("a full 50-unit login")
        << QStringList{l60.left(50), l60.left(49) + u'y'} << l60.left(50) << 0;
}

// Log's read of the directory finds the row a search of the whole directory
// finds: the first whose login in its 50-unit form is the typed one and whose
// verifier accepts the password.
void LoadsTest::find_compte() {
    QFETCH(QStringList, stored);
    QFETCH(QString, login);
    QFETCH(int, found);
    test::TempDb db;
    VERIFY_DONE(db.made());
    // All rows share one verifier, so the password cannot tell them apart and the row found
    // depends on the login alone.
    const QString right = store::hash_password(QStringLiteral("pw"));
    for (const QString& s : stored)
        VERIFY_DONE(db.insert(schema::compte, {s, right}));
    // The same as the search of a loaded directory.
    store::load_comptes();
    const int k = store::find_by_login_and_password(store::tab_compte, login, QStringLiteral("pw"));
    QCOMPARE(k, found);
    const std::optional<store::compte_rec> r = store::find_compte(login, QStringLiteral("pw"));
    QCOMPARE(r.has_value(), found >= 0);
    // The record carries the login in its 50-unit form even where the stored row was shorter or
    // longer, and its verifier unchanged.
    if (r) {
        QCOMPARE(r->loggin, store::fixed_login(login));
        QCOMPARE(r->pwd, right);
    }
    QVERIFY(!store::find_compte(login, QStringLiteral("wrong")));
}

// Log leaves the directory to be reloaded: whatever reads it next reads the
// database as it stands then.
void LoadsTest::directory_reloads_when_read_after_log() {
    test::TempDb db;
    VERIFY_DONE(db.made());
    VERIFY_DONE(db.add_compte(QStringLiteral("amy"), QStringLiteral("v")));
    store::tab_compte.append({QStringLiteral("stale"), QString()});
    // "v" is not an Argon2 string and accepts no password, so the search finds nothing. Even a
    // failed search must leave the directory due for a reload.
    QVERIFY(!store::find_compte(QStringLiteral("amy"), QStringLiteral("pw")));
    // Bob is added after the search and before tab_compte is read. Finding him below proves that
    // the reload happens at the read, not inside find_compte, and the stale row must be gone as
    // well.
    VERIFY_DONE(db.add_compte(QStringLiteral("bob"), QStringLiteral("v")));
    QCOMPARE(trimmed(store::tab_compte, &store::compte_rec::loggin),
             (QStringList{QStringLiteral("amy"), QStringLiteral("bob")}));
    QCOMPARE(store::find_by_login(store::tab_compte, QStringLiteral("bob")), 1);
}

// This main creates a QCoreApplication, which Qt needs to load its SQL driver plugins, but no GUI.
QTEST_GUILESS_MAIN(LoadsTest)
#include "tst_loads.moc"
