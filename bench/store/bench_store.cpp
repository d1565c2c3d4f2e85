// load_comptes over 100,000 accounts and load_actif_data over 100 active
// accounts with 20 access-right rows each, each beside the same reads done
// with the sqlite3 C API in the same run. Target: within 2x of the raw reads.

#include "raw_reads.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int accounts = 100000;
constexpr int actifs = 100;
constexpr int rights_each = 20;
constexpr int sites_each = 2;
constexpr int contacts_each = 2;
constexpr int runs = 7;
constexpr double target = 2.0;

QString login(int k) {
    return store::fixed(QStringLiteral("user%1").arg(k, 6, 10, QLatin1Char('0')), 50);
}

// A stand-in verifier of the real length: hashing 100,000 times would only
// slow the set-up.
QString fake_verifier(int k) {
    return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$%1$%2")
        .arg(k, 22, 16, QLatin1Char('s'))
        .arg(k, 43, 16, QLatin1Char('h'));
}

bool fill(const QString& path, const std::function<void(sqlite3*)>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    rows(db);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void insert(sqlite3* db, const char* sql, const QStringList& values) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (int k = 0; k < values.size(); ++k)
        sqlite3_bind_text16(st, k + 1, values[k].utf16(), static_cast<int>(values[k].size() * 2),
                            SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

double median_ms(const std::function<void()>& work) {
    std::vector<double> ms;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void report(const char* what, double dockel, double raw) {
    const double ratio = dockel / raw;
    std::printf("%s: dockel %.1f ms, raw sqlite3 %.1f ms, ratio %.2f (target within %.2fx) %s\n",
                what, dockel, raw, ratio, target, ratio <= target ? "ok" : "OVER");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString comptes_db = dir.filePath(QStringLiteral("comptes.db"));
    const QString actif_db = dir.filePath(QStringLiteral("actif.db"));
    for (const QString& p : {comptes_db, actif_db})
        if (const QString e = store::create_database(p); !e.isEmpty()) {
            std::fprintf(stderr, "cannot create the benchmark database: %s\n", qPrintable(e));
            return 1;
        }
    const bool filled =
        fill(comptes_db,
             [](sqlite3* db) {
                 for (int k = 0; k < accounts; ++k)
                     insert(db, "INSERT INTO compte VALUES (?, ?)", {login(k), fake_verifier(k)});
             }) &&
        fill(actif_db, [](sqlite3* db) {
            for (int a = 0; a < actifs; ++a) {
                for (int r = 0; r < rights_each; ++r)
                    insert(db, "INSERT INTO acceder VALUES (?, ?, 1, 0)",
                           {login(a), login(1000 + r)});
                for (int s = 0; s < sites_each; ++s)
                    insert(db, "INSERT INTO ftp VALUES (?, 'anon', 'ftp.example.org', 'pw', 21, ?)",
                           {login(a), QStringLiteral("site %1").arg(s)});
                for (int c = 0; c < contacts_each; ++c)
                    insert(db,
                           "INSERT INTO contact VALUES (?, 1, 'Doe', 'Jane', '1 rue d''Ici', "
                           "'75001', ?)",
                           {login(a), QStringLiteral("Paris %1").arg(c)});
            }
        });
    if (!filled) {
        std::fprintf(stderr, "cannot fill the benchmark databases\n");
        return 1;
    }

    raw_tables raw;
    bool raw_ok = true;
    store::settings().path = comptes_db;
    const double dockel_comptes = median_ms([] { store::load_comptes(); });
    const double raw_comptes =
        median_ms([&] { raw_ok = raw_load_comptes(comptes_db, raw) && raw_ok; });
    if (!raw_ok || store::nb_compte() != accounts || raw.comptes.count() != accounts) {
        std::fprintf(stderr, "the directory loads read %d and %d rows, not %d\n",
                     store::nb_compte(), raw.comptes.count(), accounts);
        return 1;
    }

    store::settings().path = actif_db;
    for (int a = 0; a < actifs; ++a)
        store::tab_actif.append({login(a), QString()});
    const double dockel_actif = median_ms([] { store::load_actif_data(); });
    const double raw_actif =
        median_ms([&] { raw_ok = raw_load_actif_data(actif_db, store::tab_actif, raw) && raw_ok; });
    const int want_rights = actifs * rights_each;
    if (!raw_ok || store::nb_acces() != want_rights || raw.acces.count() != want_rights ||
        store::nb_ftp() != want_rights * sites_each || raw.ftp.count() != store::nb_ftp() ||
        store::nb_contact() != want_rights * contacts_each ||
        raw.contact.count() != store::nb_contact()) {
        std::fprintf(stderr, "the active-account loads disagree\n");
        return 1;
    }

    std::printf("median of %d runs; both sides open the file, read by column name and fill the "
                "same fixed-width tables\n",
                runs);
    report("load_comptes, 100000 accounts", dockel_comptes, raw_comptes);
    report("load_actif_data, 100 accounts x 20 rights (2000 q_ftp + 2000 q_contact)", dockel_actif,
           raw_actif);
    return 0;
}
