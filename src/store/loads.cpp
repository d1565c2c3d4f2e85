#include "store/loads.h"

#include "store/database.h"
#include "store/tables.h"

#include <QSqlRecord>
#include <QVariant>

#include <limits>

namespace store {
namespace {

// Columns are read by name; the index is looked up once per result.
struct columns {
    explicit columns(const QSqlQuery& q, std::initializer_list<const char*> names) {
        const QSqlRecord r = q.record();
        for (const char* n : names)
            at.push_back(r.indexOf(QLatin1String(n)));
    }
    std::vector<int> at;
};

// A null value reads as empty text, 0 or false, like an empty field.
QString text(const QSqlQuery& q, int column) {
    return q.value(column).toString();
}

bool flag(const QSqlQuery& q, int column) {
    return q.value(column).toBool();
}

// A number that is not one or does not fit 16 bits reads as 0: a wrong port or
// contact number is not invented from a cut value.
qint16 small_int(const QSqlQuery& q, int column) {
    bool ok = false;
    const qlonglong v = q.value(column).toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return 0;
    return static_cast<qint16>(v);
}

} // namespace

void load_comptes() {
    tab_compte.clear();
    connection c;
    QSqlQuery q = c.prepare(sql::q_comptes);
    c.run(q, {});
    const columns col(q, {"loggin", "pwd"});
    while (c.fetch(q))
        tab_compte.append({text(q, col.at[0]), text(q, col.at[1])});
    q.finish();
}

void load_actif_data() {
    tab_acces.clear();
    tab_ftp.clear();
    tab_contact.clear();
    connection c;
    QSqlQuery acces = c.prepare(sql::q_acces);
    QSqlQuery ftp = c.prepare(sql::q_ftp);
    QSqlQuery contact = c.prepare(sql::q_contact);

    const int actifs = nb_actif();
    for (int k = 0; k < actifs; ++k) {
        c.run(acces, {tab_actif.row(k).loggin});
        const columns col(acces, {"loggin", "psd", "ftpa", "contacta"});
        while (c.fetch(acces))
            tab_acces.append({text(acces, col.at[0]), text(acces, col.at[1]),
                              flag(acces, col.at[2]), flag(acces, col.at[3])});
        acces.finish();
    }

    const int rights = nb_acces();
    for (int k = 0; k < rights; ++k) {
        const QString login = tab_acces.row(k).loggin;
        c.run(ftp, {login});
        const columns fc(ftp, {"log", "adress", "mdp", "port", "nom"});
        while (c.fetch(ftp))
            tab_ftp.append({text(ftp, fc.at[0]), text(ftp, fc.at[1]), text(ftp, fc.at[2]),
                            small_int(ftp, fc.at[3]), text(ftp, fc.at[4])});
        ftp.finish();

        c.run(contact, {login});
        const columns cc(contact, {"num", "nom", "prenom", "adress", "cp", "ville"});
        while (c.fetch(contact))
            tab_contact.append({small_int(contact, cc.at[0]), text(contact, cc.at[1]),
                                text(contact, cc.at[2]), text(contact, cc.at[3]),
                                text(contact, cc.at[4]), text(contact, cc.at[5])});
        contact.finish();
    }
}

void start_up() {
    // The public pseudo-account holds no verifier: no password matches it.
    tab_actif.append({QStringLiteral(" Public"), QString()});
    load_actif_data();
}

} // namespace store
