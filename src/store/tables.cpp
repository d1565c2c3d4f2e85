/*
 * Holds the program's shared tables and the searches over them. Records pass through a fitted
 * overload as table::append stores them, which cuts or fills their text fields to fixed widths.
 * The searches bring the wanted login to that same form before comparing, so both sides must keep
 * using the same rule. Searches return a row index, or none, and an index holds only until the
 * table changes.
 */
#include "store/tables.h"

#include "store/fixed_text.h"
#include "store/passwords.h"

#include <cstring>

namespace store {

table<compte_rec> tab_compte;
table<compte_rec> tab_actif;
table<acces_rec> tab_acces;
table<ftp_rec> tab_ftp;
table<contact_rec> tab_contact;
bool confirm_ok = false;

// Text made only of codes 1 to 127 takes one byte a character. Anything else, U+0000 included, is
// stored as a 0xff mark followed by its UTF-16 units: "ab" takes 2 bytes, "é" takes 3. ASCII bytes
// stay below 0x80, so the mark can't be mistaken for text.
stored_text::stored_text(const QString& text) {
    bool ascii = !text.isEmpty();
    for (const QChar c : text)
        ascii = ascii && c.unicode() > 0 && c.unicode() < 0x80;
    if (ascii) {
        bytes_ = text.toLatin1();
    } else if (!text.isEmpty()) {
        bytes_.reserve(1 + text.size() * 2);
        bytes_.append('\xff');
        bytes_.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
}

QString stored_text::text() const {
    // Null and empty texts both store no bytes, so both come back as a null string.
    if (bytes_.isEmpty())
        return QString();
    if (bytes_.front() != '\xff')
        return QString::fromLatin1(bytes_);
    QString out((bytes_.size() - 1) / 2, Qt::Uninitialized);
    // The units start at byte 1, which may be misaligned for 16-bit reads, so they are copied
    // rather than read in place.
    std::memcpy(out.data(), bytes_.constData() + 1, static_cast<size_t>(out.size()) * 2);
    return out;
}

char* toString(const stored_text& t) {
    // The caller owns the copy and frees it with delete[].
    return qstrdup(t.text().toUtf8().constData());
}

// `pwd` holds a verifier, not a typed password, so it is kept as it is.
compte_rec fitted(compte_rec r) {
    r.loggin = fixed_login(r.loggin);
    return r;
}

acces_rec fitted(acces_rec r) {
    r.loggin = fixed_login(r.loggin);
    r.psd = fixed_login(r.psd);
    return r;
}

ftp_rec fitted(ftp_rec r) {
    r.log = fixed(r.log, login_width);
    r.adress = fixed(r.adress, address_width);
    r.mdp = fixed(r.mdp, login_width);
    r.nom = fixed(r.nom, name_width);
    return r;
}

contact_rec fitted(contact_rec r) {
    r.nom = fixed(r.nom, person_name_width);
    r.prenom = fixed(r.prenom, person_name_width);
    r.adress = fixed(r.adress, address_width);
    r.cp = fixed(r.cp, zip_width);
    r.ville = fixed(r.ville, city_width);
    return r;
}

namespace {

template <class Rec, class Field>
int find_first(const table<Rec>& t, const QString& login, Field field) {
    const QString key = fixed_login(login);
    // count() runs a pending reload first, so n and the rows read below belong to the same
    // filling.
    const int n = t.count();
    for (int k = 0; k < n; ++k)
        if (t.row(k).*field == key)
            return k;
    return none;
}

} // namespace

int find_by_login(const table<compte_rec>& t, const QString& login) {
    return find_first(t, login, &compte_rec::loggin);
}

int find_by_login(const table<acces_rec>& t, const QString& login) {
    return find_first(t, login, &acces_rec::loggin);
}

int find_by_psd(const table<acces_rec>& t, const QString& login) {
    return find_first(t, login, &acces_rec::psd);
}

// A wrong password doesn't end the search: a later row with the same login is still tried.
int find_by_login_and_password(const table<compte_rec>& t, const QString& login,
                               const QString& password) {
    const QString key = fixed_login(login);
    const int n = t.count();
    // Hashing is slow on purpose: only rows with the right login are verified.
    for (int k = 0; k < n; ++k)
        if (t.row(k).loggin == key && verify_password(t.row(k).pwd, password))
            return k;
    return none;
}

// clear() also drops a pending reload, so a later read can't refill a table from it.
void reset_store() {
    tab_compte.clear();
    tab_actif.clear();
    tab_acces.clear();
    tab_ftp.clear();
    tab_contact.clear();
    confirm_ok = false;
}

} // namespace store
