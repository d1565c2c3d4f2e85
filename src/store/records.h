#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal> // qint16 (QtTypes is Qt 6.5 and later)

namespace store {

// A stored verifier as the records keep it. An Argon2id string is ASCII, so it
// is kept one byte a character, half the room of a QString in a directory of
// many accounts; any other text (never a verifier) is kept whole, as UTF-16
// after a first byte 0xff that no ASCII text begins with. It reads back as the
// QString it was made from.
class stored_text {
public:
    stored_text() = default;
    stored_text(const QString& text); // NOLINT: stands where a QString stood
    QString text() const;
    operator QString() const { return text(); } // NOLINT
    bool isEmpty() const { return bytes_.isEmpty(); }
    // One text has one form, so equal forms are equal texts.
    friend bool operator==(const stored_text& a, const stored_text& b) {
        return a.bytes_ == b.bytes_;
    }
    friend bool operator==(const stored_text& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const QString& a, const stored_text& b) { return b.text() == a; }

private:
    QByteArray bytes_;
};
// For test reports.
char* toString(const stored_text& t);

// An account, also the record of an active account. `pwd` holds the stored
// verifier of the account's password (an Argon2id string), never the password;
// the public pseudo-account holds none (empty), so no password matches it.
struct compte_rec {
    QString loggin;  // text 50
    stored_text pwd; // stored verifier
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
