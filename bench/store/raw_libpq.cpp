/*
 * Reads the account directory, and the rights, sites and contacts of given accounts, from
 * PostgreSQL into plain tables. Each load empties its tables, opens its own connection, sends its
 * statements through run, finds the columns by name and converts the text cells one by one. Rights
 * must be read before sites and contacts, because the second pass walks the rights just stored. A
 * failure is printed where it happens and travels up as a null pointer, then as false; the tables
 * may then hold part of the rows.
 */
#include "raw_libpq.h"

#include <QHash>
#include <QPair>

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A failed connection still yields an object holding the message, so it is printed first and then
// freed. The caller owns a non-null result and ends it with PQfinish.
PGconn* open(const QString& conninfo) {
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "raw connect: %s", PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    return c;
}

// One statement with one text parameter (or none); the rows in text form.
PGresult* run(PGconn* c, const char* sql, const QByteArray* param) {
    const char* values[1] = {param ? param->constData() : nullptr};
    // Null types let the server infer the parameter's type, null lengths and formats mean
    // zero-terminated text, and the final 0 asks for text results.
    PGresult* r = PQexecParams(c, sql, param ? 1 : 0, nullptr, values, nullptr, nullptr, 0);
    // A SELECT that finds no rows also has this status, so null means failure, never an empty
    // result. The caller clears a non-null result.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "raw query: %s", PQerrorMessage(c));
        PQclear(r);
        return nullptr;
    }
    return r;
}

// Columns by name, looked up once per result, like the store does.
std::vector<int> columns(const PGresult* r, std::initializer_list<const char*> names) {
    std::vector<int> at;
    for (const char* n : names)
        at.push_back(PQfnumber(r, n));
    return at;
}

QString text(const PGresult* r, int row, int c) {
    return QString::fromUtf8(PQgetvalue(r, row, c), PQgetlength(r, row, c));
}

// A NULL cell reads as empty text and gives 0, as does a number outside 16 bits: "21" gives 21,
// "40000" gives 0.
qint16 small(const PGresult* r, int row, int c) {
    const long v = std::strtol(PQgetvalue(r, row, c), nullptr, 10);
    return v < -32768 || v > 32767 ? 0 : static_cast<qint16>(v);
}

} // namespace

bool libpq_load_comptes(const QString& conninfo, raw_tables& out) {
    out.comptes.clear();
    PGconn* c = open(conninfo);
    if (!c)
        return false;
    PGresult* r = run(c, "SELECT loggin, pwd FROM compte", nullptr);
    if (r) {
        const auto col = columns(r, {"loggin", "pwd"});
        const int n = PQntuples(r);
        out.comptes.reserve(n);
        for (int k = 0; k < n; ++k)
            out.comptes.append({text(r, k, col[0]), text(r, k, col[1])});
        PQclear(r);
    }
    PQfinish(c);
    // PQclear leaves the pointer's value alone; here it is only compared, not followed.
    return r != nullptr;
}

bool libpq_load_actif_data(const QString& conninfo, const store::table<store::compte_rec>& actifs,
                           raw_tables& out) {
    out.acces.clear();
    out.ftp.clear();
    out.contact.clear();
    PGconn* c = open(conninfo);
    if (!c)
        return false;
    bool ok = true;
    for (int a = 0; ok && a < actifs.count(); ++a) {
        const QByteArray login = actifs.row(a).loggin.toUtf8();
        PGresult* r =
            run(c, "SELECT loggin, psd, ftpa, contacta FROM acceder WHERE loggin = $1", &login);
        ok = r != nullptr;
        if (!r)
            break;
        const auto col = columns(r, {"loggin", "psd", "ftpa", "contacta"});
        for (int k = 0; k < PQntuples(r); ++k)
            out.acces.append({text(r, k, col[0]), text(r, k, col[1]), small(r, k, col[2]) != 0,
                              small(r, k, col[3]) != 0});
        PQclear(r);
    }
    // As the store does: the sites and contacts of each distinct login read once,
    // appended once per access-right row that names it.
    QHash<QString, QPair<QList<store::ftp_rec>, QList<store::contact_rec>>> seen;
    // The loop appends to ftp and contact only, so the rights it walks stay unchanged. For one
    // login with 20 rights and 2 sites, the first right sends two statements and the other 19
    // reuse the stored lists, giving 40 ftp rows.
    for (int a = 0; ok && a < out.acces.count(); ++a) {
        const QString key = out.acces.row(a).loggin;
        auto found = seen.find(key);
        if (found == seen.end()) {
            QPair<QList<store::ftp_rec>, QList<store::contact_rec>> data;
            const QByteArray login = key.toUtf8();
            PGresult* f =
                run(c, "SELECT log, adress, mdp, port, nom FROM ftp WHERE loggin = $1", &login);
            if (!f) {
                ok = false;
                break;
            }
            const auto fc = columns(f, {"log", "adress", "mdp", "port", "nom"});
            for (int k = 0; k < PQntuples(f); ++k)
                data.first.append({text(f, k, fc[0]), text(f, k, fc[1]), text(f, k, fc[2]),
                                   small(f, k, fc[3]), text(f, k, fc[4])});
            // Cleared before the contacts are asked for, so the break on a failed second query
            // leaves no result behind.
            PQclear(f);
            PGresult* t =
                run(c, "SELECT num, nom, prenom, adress, cp, ville FROM contact WHERE loggin = $1",
                    &login);
            if (!t) {
                ok = false;
                break;
            }
            const auto cc = columns(t, {"num", "nom", "prenom", "adress", "cp", "ville"});
            for (int k = 0; k < PQntuples(t); ++k)
                data.second.append({small(t, k, cc[0]), text(t, k, cc[1]), text(t, k, cc[2]),
                                    text(t, k, cc[3]), text(t, k, cc[4]), text(t, k, cc[5])});
            PQclear(t);
            // Stored only once both queries have succeeded, so an entry is always complete.
            found = seen.insert(key, data);
        }
        for (const store::ftp_rec& r : found->first)
            out.ftp.append(r);
        for (const store::contact_rec& r : found->second)
            out.contact.append(r);
    }
    PQfinish(c);
    return ok;
}
