/*
 * Reads account, access, FTP and contact rows from a SQLite database into the caller's raw_tables,
 * on one connection per call. Accounts take a single pass. The second read has two stages: the
 * given logins select acces rows, then the login of each acces row selects its ftp and contact
 * rows. Statements are prepared and their columns located once, then rebound for each login.
 */
#include "raw_reads.h"

#include "store/database.h"

#include <QByteArray>
#include <QUrl>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Opened as the store opens it: read-write, never created, a busy timeout.
sqlite3* open(const QString& path) {
    const QByteArray uri =
        (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"))
            .toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message and must be closed, in
        // that order.
        std::fprintf(stderr, "raw open: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

sqlite3_stmt* prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "raw prepare: %s\n", sqlite3_errmsg(db));
    return st;
}

// Columns by name, looked up once per statement, like the store does.
std::vector<int> columns(sqlite3_stmt* st, std::initializer_list<const char*> names) {
    std::vector<int> at;
    for (const char* n : names) {
        int found = -1;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (std::strcmp(sqlite3_column_name(st, c), n) == 0)
                found = c;
        // Positions follow the order of names, not of the query's columns, so callers index by
        // their own list. If two columns share a name, the last one wins.
        at.push_back(found);
    }
    return at;
}

QString text(sqlite3_stmt* st, int c) {
    // The text call comes first because it converts the value to UTF-16; the byte count then
    // measures that form. Three units give 6 bytes, hence the halving. SQL NULL becomes a null
    // QString.
    const void* p = sqlite3_column_text16(st, c);
    return p ? QString::fromUtf16(static_cast<const char16_t*>(p),
                                  sqlite3_column_bytes16(st, c) / 2)
             : QString();
}

qint16 small(sqlite3_stmt* st, int c) {
    const sqlite3_int64 v = sqlite3_column_int64(st, c);
    // Out-of-range values become 0 instead of wrapping: 32767 is kept, 32768 gives 0. SQL NULL
    // reads as 0 as well.
    return v < -32768 || v > 32767 ? qint16(0) : static_cast<qint16>(v);
}

void bind(sqlite3_stmt* st, const QString& login) {
    // SQLite refuses to bind a statement that has been stepped and not reset, so the reset must
    // come first.
    sqlite3_reset(st);
    sqlite3_bind_text16(st, 1, login.utf16(), static_cast<int>(login.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

bool raw_load_comptes(const QString& path, raw_tables& out) {
    out.comptes.clear();
    sqlite3* db = open(path);
    if (!db)
        return false;
    sqlite3_stmt* st = prepare(db, store::sql::q_comptes);
    const std::vector<int> col = columns(st, {"loggin", "pwd"});
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.comptes.append({text(st, col[0]), text(st, col[1])});
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The loop also stops on an error; only SQLITE_DONE means that every row was read.
    return rc == SQLITE_DONE;
}

bool raw_load_actif_data(const QString& path, const store::table<store::compte_rec>& actifs,
                         raw_tables& out) {
    // The tables are emptied before opening, so a failed open leaves no old rows. comptes is
    // untouched, so it can serve as actifs.
    out.acces.clear();
    out.ftp.clear();
    out.contact.clear();
    sqlite3* db = open(path);
    if (!db)
        return false;
    sqlite3_stmt* qa = prepare(db, store::sql::q_acces);
    sqlite3_stmt* qf = prepare(db, store::sql::q_ftp);
    sqlite3_stmt* qc = prepare(db, store::sql::q_contact);
    const std::vector<int> a = columns(qa, {"loggin", "psd", "ftpa", "contacta"});
    const std::vector<int> f = columns(qf, {"log", "adress", "mdp", "port", "nom"});
    const std::vector<int> c = columns(qc, {"num", "nom", "prenom", "adress", "cp", "ville"});
    bool ok = true;
    for (int k = 0; k < actifs.count(); ++k) {
        bind(qa, actifs.row(k).loggin);
        int rc;
        while ((rc = sqlite3_step(qa)) == SQLITE_ROW)
            out.acces.append({text(qa, a[0]), text(qa, a[1]), sqlite3_column_int(qa, a[2]) != 0,
                              sqlite3_column_int(qa, a[3]) != 0});
        // One failed login makes the result false for good, but the remaining logins are still
        // read.
        ok = ok && rc == SQLITE_DONE;
    }
    // Driven by acces, not actifs: a login without an acces row gets no ftp or contact rows.
    for (int k = 0; k < out.acces.count(); ++k) {
        const QString login = out.acces.row(k).loggin;
        bind(qf, login);
        int rc;
        while ((rc = sqlite3_step(qf)) == SQLITE_ROW)
            out.ftp.append(
                {text(qf, f[0]), text(qf, f[1]), text(qf, f[2]), small(qf, f[3]), text(qf, f[4])});
        ok = ok && rc == SQLITE_DONE;
        bind(qc, login);
        while ((rc = sqlite3_step(qc)) == SQLITE_ROW)
            out.contact.append({small(qc, c[0]), text(qc, c[1]), text(qc, c[2]), text(qc, c[3]),
                                text(qc, c[4]), text(qc, c[5])});
        ok = ok && rc == SQLITE_DONE;
    }
    sqlite3_finalize(qa);
    sqlite3_finalize(qf);
    sqlite3_finalize(qc);
    sqlite3_close(db);
    return ok;
}
