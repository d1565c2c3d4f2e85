// load_comptes over 1k to 1M accounts beside the sqlite3 C API reading the same
// rows (text straight from UTF-8 into QString); load_actif_data over 1k to 1M
// access-right rows beside one pass over each table joined in memory; both
// sides fill the same fixed-width tables and are checked row by row. Also the
// memory a loaded account takes beside a pair of std::string, and the
// statements each load sends. Limits: within 1.2x, linear growth, 1.5x memory.

#include "common/measure.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/tables.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int actifs = 100; // active accounts; the rights are shared among them
// Every access-right row pulls in its login's sites and contacts, so these multiply the joined
// tables: 1000 rights loaded give 2000 ftp rows and 2000 contact rows.
constexpr int sites_each = 2;
constexpr int contacts_each = 2;

// Seven zero-padded digits, so 42 gives "user0000042" before fixed_login shapes it. Rows written
// and keys looked up both go through here, because the joins below match logins by exact string
// equality.
QString login(long k) {
    return store::fixed_login(QStringLiteral("user%1").arg(k, 7, 10, QChar(u'0')));
}

// A stand-in verifier of the real length: hashing a million times would only
// slow the set-up.
QString fake_verifier(long k) {
    // The number is written in hexadecimal and padded on the left, so 255 gives twenty 's' then
    // "ff", and forty-one 'h' then "ff". Each account thus gets a different text, and a row read
    // in the wrong place shows up in the comparison.
    return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$%1$%2")
        .arg(k, 22, 16, QChar(u's'))
        .arg(k, 43, 16, QChar(u'h'));
}

// Opens an existing database and ends the program on failure; the caller closes the handle.
// mode=rw makes a missing file an error instead of creating an empty one, and the full encoding
// keeps a '?' or '#' in the path from being taken for the start of the URI's query or fragment.
sqlite3* open_db(const QString& path) {
    const QByteArray uri =
        (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"))
            .toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    // A locked database is retried for up to 5 seconds before a call gives up with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Owns one prepared statement. It must go out of scope before sqlite3_close, which refuses to
// close a connection that still has unfinalized statements; hence the inner blocks in the loads
// below.
struct statement {
    statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    ~statement() { sqlite3_finalize(st); }
    // Values go to parameters 1, 2, ... in order. The reset comes first because SQLite rejects a
    // bind on a statement that is still in the middle of a step. Give a value for every parameter
    // each time: bindings survive a reset, and one left over would point into the bytes just
    // cleared.
    void bind(const QStringList& values) {
        sqlite3_reset(st);
        bytes.clear();
        for (int k = 0; k < values.size(); ++k) {
            bytes.push_back(values[k].toUtf8());
            // SQLITE_STATIC means SQLite keeps the pointer without copying, so the UTF-8 must live
            // in the member until the step. Growth of the vector moves the QByteArray objects but
            // not the characters they point to.
            sqlite3_bind_text(st, k + 1, bytes.back().constData(), int(bytes.back().size()),
                              SQLITE_STATIC);
        }
    }
    // True only while a row is ready. An INSERT runs entirely in this one call and yields false,
    // which is why the fills ignore the result.
    bool row() { return sqlite3_step(st) == SQLITE_ROW; }
    // Copies the column out, since SQLite's buffer lasts only until the next step. A NULL column
    // has no bytes and gives an empty string.
    QString text(int c) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    }
    // Values outside 16 bits become 0, not a wrapped number: 21 stays 21, 40000 gives 0. Reading
    // 64 bits lets the check see the real value; a 32-bit read would turn 4294967317 into 21.
    qint16 small(int c) const {
        const sqlite3_int64 v = sqlite3_column_int64(st, c);
        return v < -32768 || v > 32767 ? qint16(0) : qint16(v);
    }
    sqlite3_stmt* st = nullptr;
    std::vector<QByteArray> bytes;
};

// Runs all the inserts in one transaction, so there is one commit instead of one per row. The
// callback must finalize its statements before it returns, as those local to a lambda do.
void fill(const QString& path, const std::function<void(sqlite3*)>& rows) {
    sqlite3* db = open_db(path);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    rows(db);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The best way to read the directory: one statement, text from UTF-8.
void best_load_comptes(const QString& path, store::table<store::compte_rec>& out) {
    out.clear();
    // Opening and closing the connection are part of each timed run.
    sqlite3* db = open_db(path);
    {
        statement q(db, "SELECT loggin, pwd FROM compte");
        while (q.row())
            out.append({q.text(0), q.text(1)});
    }
    sqlite3_close(db);
}

// The comparison side's results, kept apart from the store's global tables so that both can be
// checked after the same runs.
struct actif_tables {
    store::table<store::acces_rec> acces;
    store::table<store::ftp_rec> ftp;
    store::table<store::contact_rec> contact;
};

// The best way to read the active accounts' data: one pass over each table,
// the rows grouped by login, joined in memory in the load's order.
void best_load_actif(const QString& path, actif_tables& out) {
    out.acces.clear();
    out.ftp.clear();
    out.contact.clear();
    sqlite3* db = open_db(path);
    // One read transaction, so the three SELECTs see the same state of the database.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QHash<QString, QList<store::acces_rec>> acces;
    QHash<QString, QList<store::ftp_rec>> sites;
    QHash<QString, QList<store::contact_rec>> contacts;
    {
        statement a(db, "SELECT loggin, psd, ftpa, contacta FROM acceder");
        while (a.row()) {
            const QString l = a.text(0);
            acces[l].append(store::fitted(store::acces_rec{
                l, a.text(1), sqlite3_column_int(a.st, 2) != 0, sqlite3_column_int(a.st, 3) != 0}));
        }
        // Column 0 serves only as the grouping key: the site record has no login field, and
        // neither has the contact record below.
        statement f(db, "SELECT loggin, log, adress, mdp, port, nom FROM ftp");
        while (f.row())
            sites[f.text(0)].append(store::fitted(
                store::ftp_rec{f.text(1), f.text(2), f.text(3), f.small(4), f.text(5)}));
        statement c(db, "SELECT loggin, num, nom, prenom, adress, cp, ville FROM contact");
        while (c.row())
            contacts[c.text(0)].append(store::fitted(store::contact_rec{
                c.small(1), c.text(2), c.text(3), c.text(4), c.text(5), c.text(6)}));
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Order matters, as same() compares by position: accounts in tab_actif order, then each one's
    // rights in the order read. An account without rights finds an empty list and adds nothing.
    for (const store::compte_rec& r : store::tab_actif.rows())
        for (const store::acces_rec& a : acces.value(r.loggin))
            out.acces.append(a);
    // Sites and contacts are appended once per right, not once per login: a login with 10 rights
    // and 2 sites adds 20 ftp rows.
    for (const store::acces_rec& a : out.acces.rows()) {
        for (const store::ftp_rec& f : sites.value(a.loggin))
            out.ftp.append(f);
        for (const store::contact_rec& c : contacts.value(a.loggin))
            out.contact.append(c);
    }
}

bool same(const store::compte_rec& a, const store::compte_rec& b) {
    return a.loggin == b.loggin && a.pwd == b.pwd;
}
bool same(const store::acces_rec& a, const store::acces_rec& b) {
    return a.loggin == b.loggin && a.psd == b.psd && a.ftpa == b.ftpa && a.contacta == b.contacta;
}
bool same(const store::ftp_rec& a, const store::ftp_rec& b) {
    return a.log == b.log && a.adress == b.adress && a.mdp == b.mdp && a.port == b.port &&
           a.nom == b.nom;
}
bool same(const store::contact_rec& a, const store::contact_rec& b) {
    return a.num == b.num && a.nom == b.nom && a.prenom == b.prenom && a.adress == b.adress &&
           a.cp == b.cp && a.ville == b.ville;
}
// Equal counts are checked first, so row k exists on both sides. The record overloads must stay
// declared above this template: they are not in the records' own namespace, so a later one would
// not be found.
template <class Rec> bool same(const store::table<Rec>& a, const store::table<Rec>& b) {
    if (a.count() != b.count())
        return false;
    for (int k = 0; k < a.count(); ++k)
        if (!same(a.row(k), b.row(k)))
            return false;
    return true;
}

QString make_db(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (const tk::result made = store::create_database(path); !made.ok) {
        std::fprintf(stderr, "cannot create the benchmark database: %s\n", qPrintable(made.error));
        std::exit(1);
    }
    return path;
}

bool bench_comptes(const QTemporaryDir& dir) {
    bench::series s{"load_comptes"};
    double mem_ours = 0, mem_best = 0;
    // Stays 0 when no size equals 100000; the memory check is then skipped and counts as passed.
    long mem_n = 0;
    for (long n : bench::sizes()) {
        const QString path = make_db(dir, QStringLiteral("comptes%1.db").arg(n));
        fill(path, [n](sqlite3* db) {
            statement ins(db, "INSERT INTO compte VALUES (?, ?)");
            for (long k = 0; k < n; ++k) {
                ins.bind({login(k), fake_verifier(k)});
                ins.row();
            }
        });
        store::settings().path = path;
        store::table<store::compte_rec> best;
        const auto [o, b] = bench::interleaved(
            bench::runs_for(n), [] { store::load_comptes(); },
            [&] { best_load_comptes(path, best); });
        // Compares what the last run of each side left behind, outside the timing. The count is
        // tested too, because two empty tables would also be equal.
        if (!same(store::tab_compte, best) || store::nb_compte() != n) {
            std::fprintf(stderr, "load_comptes: the two sides read different rows\n");
            return false;
        }
        s.add(n, o, b);
        if (n == 100000) {
            // Heap per account: the loaded directory, beside the same rows as
            // pairs of std::string (UTF-8), the compact form.
            store::tab_compte.clear();
            // The baseline is taken with the directory cleared, so the difference covers just the
            // rows loaded next.
            const double h0 = bench::heap_bytes();
            store::load_comptes();
            mem_ours = (bench::heap_bytes() - h0) / double(n);
            std::vector<std::pair<std::string, std::string>> pairs;
            const double h1 = bench::heap_bytes();
            // Reserving the exact size keeps spare capacity from vector growth out of the compact
            // form's figure.
            pairs.reserve(size_t(n));
            for (const store::compte_rec& r : best.rows())
                pairs.emplace_back(r.loggin.toStdString(), r.pwd.text().toStdString());
            mem_best = (bench::heap_bytes() - h1) / double(n);
            mem_n = n;
        }
        store::tab_compte.clear();
    }
    {
        // The settings still name the last size's database. The counter runs on, so the load's
        // share is the difference.
        const quint64 before = store::statements_sent();
        store::load_comptes();
        std::printf("load_comptes sends %llu statements (BEGIN, q_comptes, COMMIT)\n",
                    static_cast<unsigned long long>(store::statements_sent() - before));
        store::tab_compte.clear();
    }
    const bool time_ok = s.report();
    bool mem_ok = true;
    if (mem_n)
        mem_ok = bench::report_memory((std::to_string(mem_n) + " accounts loaded").c_str(), "B/row",
                                      "std::string pairs", mem_ours, mem_best);
    return time_ok && mem_ok;
}

bool bench_actif(const QTemporaryDir& dir) {
    bench::series s{"load_actif_data"};
    quint64 statements = 0;
    for (long n : bench::sizes()) {
        const QString path = make_db(dir, QStringLiteral("actif%1.db").arg(n));
        // The size n counts the rights of the active accounts: 1000 gives 10 for each of the 100.
        // As twice as many accounts are filled, 2000 rows are written and 1000 should be loaded.
        const long each = n / actifs;
        fill(path, [each](sqlite3* db) {
            statement a(db, "INSERT INTO acceder VALUES (?, ?, 1, 0)");
            statement f(db, "INSERT INTO ftp VALUES (?, 'anon', 'ftp.example.org', 'pw', 21, ?)");
            statement c(db, "INSERT INTO contact VALUES (?, 1, 'Doe', 'Jane', '1 rue d''Ici', "
                            "'75001', ?)");
            // Accounts that nobody has logged on hold rows too: the load must
            // not read them.
            for (int u = 0; u < 2 * actifs; ++u) {
                for (long r = 0; r < each; ++r) {
                    // The second login starts at 1000000, far from the account numbers 0 to 199,
                    // so it never names one of the accounts filled here.
                    a.bind({login(u), login(1000000 + r)});
                    a.row();
                }
                for (int k = 0; k < sites_each; ++k) {
                    f.bind({login(u), QStringLiteral("site %1").arg(k)});
                    f.row();
                }
                for (int k = 0; k < contacts_each; ++k) {
                    c.bind({login(u), QStringLiteral("Paris %1").arg(k)});
                    c.row();
                }
            }
        });
        store::settings().path = path;
        // Must come before the appends: tab_actif has to start empty for each size, or accounts of
        // the previous one would add their rights and break the count below.
        store::reset_store();
        for (int u = 0; u < actifs; ++u)
            store::tab_actif.append({login(2 * u), QString()}); // every other account
        actif_tables best;
        // The best side reads the rows of every account and keeps the active
        // ones: it needs the active accounts only to join.
        const quint64 before = store::statements_sent();
        store::load_actif_data();
        statements = store::statements_sent() - before;
        const auto [o, b] = bench::interleaved(
            bench::runs_for(n), [] { store::load_actif_data(); },
            [&] { best_load_actif(path, best); });
        // The expected number of rights also catches both sides being wrong in the same way, such
        // as reading the inactive accounts.
        if (!same(store::tab_acces, best.acces) || !same(store::tab_ftp, best.ftp) ||
            !same(store::tab_contact, best.contact) || store::nb_acces() != actifs * each) {
            std::fprintf(stderr, "load_actif_data: the two sides read different rows\n");
            return false;
        }
        s.add(n, o, b);
    }
    std::printf("load_actif_data sends %llu statements for %d active accounts with rights "
                "(BEGIN, one q_acces each, one q_ftp and one q_contact per login with rights, "
                "COMMIT), whatever the number of rights\n",
                static_cast<unsigned long long>(statements), actifs);
    return s.report();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("medians of interleaved runs [range]; both sides fill the same fixed-width tables, "
                "checked row by row\n");
    // Both results are stored before they are combined, so the second benchmark runs even when the
    // first fails.
    const bool comptes = bench_comptes(dir);
    const bool actif = bench_actif(dir);
    return comptes && actif ? 0 : 1;
}
