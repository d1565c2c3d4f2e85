#pragma once

#include "store/records.h"

#include <QList>

namespace store {

inline constexpr int none = -1;

// An ordered list of records; the valid rows are 0 to count() - 1 in the order
// they were appended. Not bounded at 32,767 rows.
template <class Rec> class table {
public:
    int count() const { return static_cast<int>(fresh().size()); }
    const Rec& row(int k) const { return fresh().at(k); }
    const QList<Rec>& rows() const { return fresh(); }
    // Writing the table makes it what is written: a pending reload is dropped.
    void clear() {
        reload_ = nullptr;
        rows_.clear();
    }
    // The record becomes row count(), its fields stored by the fixed-width rules.
    void append(Rec r) {
        fresh();
        rows_.append(fitted(std::move(r)));
    }
    // Later rows move down one place with all their fields.
    void remove(int k) {
        fresh();
        rows_.removeAt(k);
    }
    void reserve(int n) { rows_.reserve(n); }
    // Leaves the table to be rebuilt by `reload` when it is next read or
    // changed, so a step that does not need it does not read it, and whatever
    // reads it later reads it as the database holds it then.
    void leave_to_reload(void (*reload)()) { reload_ = reload; }

private:
    const QList<Rec>& fresh() const {
        if (reload_) {
            void (*reload)() = reload_;
            reload_ = nullptr;
            reload(); // rebuilds this table through clear and append
        }
        return rows_;
    }

    QList<Rec> rows_;
    mutable void (*reload_)() = nullptr;
};

// Find by login: the value brought to 50 code units, compared exactly with the
// login field of rows 0, 1, 2, ...; the first equal row or `none`.
int find_by_login(const table<compte_rec>& t, const QString& login);
int find_by_login(const table<acces_rec>& t, const QString& login);
// The same on the login an access-right row names.
int find_by_psd(const table<acces_rec>& t, const QString& login);
// Find by login and password: the first row whose login equals the login in its
// 50-unit form and whose verifier accepts the password in its 25-unit form.
int find_by_login_and_password(const table<compte_rec>& t, const QString& login,
                               const QString& password);

// The store's single shared state, empty at program start.
extern table<compte_rec> tab_compte; // the account directory
extern table<compte_rec> tab_actif;  // the active accounts, " Public" first
extern table<acces_rec> tab_acces;   // access rights of the active accounts
extern table<ftp_rec> tab_ftp;       // sites loaded for the access rights
extern table<contact_rec> tab_contact;
extern bool confirm_ok; // set by the Confirm dialog, read by New User

inline int nb_compte() {
    return tab_compte.count();
}
inline int nb_actif() {
    return tab_actif.count();
}
inline int nb_acces() {
    return tab_acces.count();
}
inline int nb_ftp() {
    return tab_ftp.count();
}
inline int nb_contact() {
    return tab_contact.count();
}

// Tests: every table empty and confirm_ok false, as at program start.
void reset_store();

} // namespace store
