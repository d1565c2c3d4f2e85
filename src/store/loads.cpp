#include "store/loads.h"

#include "store/database.h"
#include "store/fixed_text.h"
#include "store/passwords.h"
#include "store/rows.h"
#include "store/tables.h"
#include "toolkit/failure.h"

#include <QHash>
#include <QVariant>

#include <limits>
#include <vector>

namespace store {
namespace {

// Columns are read by name; the index is looked up once per statement. A
// column the statement does not give is a failure, never a column of empty
// values.
struct columns {
    columns(const rows& r, schema::names names) {
        for (const char* n : names) {
            const int k = r.column(n);
            if (k < 0)
                tk::fail(QStringLiteral("the database gives no column %1").arg(QLatin1String(n)));
            at.push_back(k);
        }
    }
    int operator[](size_t k) const { return at[k]; }
    std::vector<int> at;
};

// A null value reads as empty text, 0 or false, like an empty field.
bool flag(const rows& r, int column) {
    return r.value(column).toBool();
}

// A number that is not one or does not fit 16 bits reads as 0: a wrong port or
// contact number is not invented from a cut value.
qint16 small_int(const rows& r, int column) {
    bool ok = false;
    const qlonglong v = r.value(column).toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        return 0;
    return static_cast<qint16>(v);
}

// The sites and contacts of one login, read once however many access-right
// rows name it.
struct login_data {
    QList<ftp_rec> sites;
    QList<contact_rec> contacts;
};

} // namespace

void load_comptes() {
    tab_compte.clear();
    connection c;
    read_transaction t(c);
    {
        rows q(c, sql::q_comptes);
        const columns col(q, sql::compte_read);
        q.run({});
        while (q.next())
            tab_compte.append({q.text(col[0]), q.text(col[1])});
    }
    t.finish();
}

// The rows are exactly those of reading q_ftp and q_contact once for every
// access-right row in order, duplicates included; only the reading is done
// once per distinct login, since the same statement with the same login in
// one read transaction gives the same rows again.
void load_actif_data() {
    tab_acces.clear();
    tab_ftp.clear();
    tab_contact.clear();
    connection c;
    read_transaction t(c);
    {
        rows acces(c, sql::q_acces);
        rows ftp(c, sql::q_ftp);
        rows contact(c, sql::q_contact);
        const columns ac(acces, sql::acces_read);
        const columns fc(ftp, sql::ftp_read);
        const columns cc(contact, sql::contact_read);

        const int actifs = nb_actif();
        for (int k = 0; k < actifs; ++k) {
            acces.run({tab_actif.row(k).loggin});
            while (acces.next())
                tab_acces.append(
                    {acces.text(ac[0]), acces.text(ac[1]), flag(acces, ac[2]), flag(acces, ac[3])});
        }

        QHash<QString, login_data> read;
        const int rights = nb_acces();
        for (int k = 0; k < rights; ++k) {
            const QString& login = tab_acces.row(k).loggin;
            auto it = read.find(login);
            if (it == read.end()) {
                login_data d;
                ftp.run({login});
                while (ftp.next())
                    d.sites.append(fitted(ftp_rec{ftp.text(fc[0]), ftp.text(fc[1]), ftp.text(fc[2]),
                                                  small_int(ftp, fc[3]), ftp.text(fc[4])}));
                contact.run({login});
                while (contact.next())
                    d.contacts.append(fitted(contact_rec{
                        small_int(contact, cc[0]), contact.text(cc[1]), contact.text(cc[2]),
                        contact.text(cc[3]), contact.text(cc[4]), contact.text(cc[5])}));
                it = read.insert(login, std::move(d));
            }
            // Already in their fixed form: appended rows share the texts.
            for (const ftp_rec& f : it->sites)
                tab_ftp.append(f);
            for (const contact_rec& r : it->contacts)
                tab_contact.append(r);
        }
    }
    t.finish();
}

namespace {

// The two ranges of stored logins that can read as `key` (50 units) once
// brought to 50 units: the key's text followed by spaces, or a longer login
// beginning with the key; and a longer login cut before a surrogate pair that
// straddles the 50th unit, which then ends in a space. Every row that can match
// lies in one of them; the rows are checked one by one anyway.
QStringList login_ranges(const QString& key) {
    const QChar last = key.back();
    const QString head = key.left(login_width - 1);
    if (last == u' ') {
        qsizetype end = key.size();
        while (end > 0 && key.at(end - 1) == u' ')
            --end;
        // From the text without its spaces up to, not including, the key with
        // its last space raised to the next character.
        return {key.left(end), head + u'!', head + QChar(0xd800) + QChar(0xdc00),
                head + QChar(0xdbff) + QChar(0xdfff) + QChar(0xdbff) + QChar(0xdfff)};
    }
    // A key without a trailing space is matched by itself and by longer logins
    // that begin with it; the second range is left empty.
    QString next;
    const char16_t c = last.unicode();
    if (last.isSurrogate() || c == 0xffff)
        next = head + QChar(0xdbff) + QChar(0xdfff) + QChar(0xdbff) + QChar(0xdfff);
    else
        next = head + QChar(c == 0xd7ff ? char16_t(0xe000) : char16_t(c + 1));
    return {key, next, key, key};
}

} // namespace

std::optional<compte_rec> find_compte(const QString& login, const QString& password) {
    const QString key = fixed_login(login);
    tab_compte.leave_to_reload(load_comptes);
    std::optional<compte_rec> found;
    // One statement, consistent by itself: no transaction around it, which on
    // a database server would be two more round trips.
    connection c;
    rows q(c, sql::q_compte_login(c.database().driverName()));
    const columns col(q, sql::compte_read);
    q.run(login_ranges(key));
    // Hashing is slow on purpose: only rows of the right login are verified.
    while (!found && q.next()) {
        compte_rec r = fitted(compte_rec{q.text(col[0]), q.text(col[1])});
        if (r.loggin == key && verify_password(r.pwd, password))
            found = std::move(r);
    }
    return found;
}

void start_up() {
    // The public pseudo-account holds no verifier: no password matches it.
    tab_actif.append({QStringLiteral(" Public"), QString()});
    load_actif_data();
}

} // namespace store
