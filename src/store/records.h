#pragma once

#include <QString>
#include <QtGlobal> // qint16 (QtTypes is Qt 6.5 and later)

namespace store {

// An account, also the record of an active account. `pwd` holds the stored
// verifier of the account's password (an Argon2id string), never the password;
// the public pseudo-account holds none (empty), so no password matches it.
struct compte_rec {
    QString loggin; // text 50
    QString pwd;    // stored verifier
};

// An access-right row: the active account it was loaded for and the login it names.
struct acces_rec {
    QString loggin; // text 50
    QString psd;    // text 50
    bool ftpa = false;
    bool contacta = false;
};

// An FTP site.
struct ftp_rec {
    QString log;    // text 50
    QString adress; // text 255
    QString mdp;    // text 50
    qint16 port = 0;
    QString nom; // text 255
};

// A contact.
struct contact_rec {
    qint16 num = 0;
    QString nom;    // text 50
    QString prenom; // text 50
    QString adress; // text 255
    QString cp;     // text 6
    QString ville;  // text 255
};

// Each record brought to its fields' widths, as an append stores it.
compte_rec fitted(compte_rec r);
acces_rec fitted(acces_rec r);
ftp_rec fitted(ftp_rec r);
contact_rec fitted(contact_rec r);

} // namespace store
