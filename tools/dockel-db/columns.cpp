/*
 * Holds the description of the database's tables in words and lays it out as text of limited
 * width. tables() is the single source: find_table searches it by name, and legend formats one of
 * its entries with the help of wrapped. The list is written by hand, so a column new to the schema
 * has no description until one is added here.
 */
#include "columns.h"

#include "store/schema.h"

namespace dockel_db {

namespace schema = store::schema;
namespace col = store::schema::col;

// The names are the schema's own; only the words are the tool's.
const QList<table_doc>& tables() {
    // Built at the first call and kept until the program ends; find_table hands out pointers into
    // it, so it must not become a temporary.
    static const QList<table_doc> all{
        {schema::compte.name,
         "the accounts, one row each",
         {{col::loggin,
           "the account's login, as typed at New User (stored padded to 50 characters)"},
          {col::pwd, "the Argon2id verifier of the account's password, never the password itself "
                     "(list shows only what kind of value it holds)"}}},
        {schema::acceder.name,
         "the access rights; each row puts one more login in the Login panel's list while the "
         "account holding the right is logged on",
         {{col::loggin, "the login of the account that holds the right"},
          {col::psd, "the login the right names, listed beside the logged-on accounts"},
          {col::ftpa, "1 when the right includes access to FTP sites, else 0"},
          {col::contacta, "1 when the right includes access to the address book, else 0"}}},
        {schema::ftp.name,
         "FTP sites",
         {{col::loggin, "the login the site belongs to"},
          {col::log, "the user name to log on to the site with"},
          {col::adress, "the site's address"},
          {col::mdp, "the password on the site (list shows only whether it is set)"},
          {col::port, "the site's port number"},
          {col::nom, "the name the site is shown under"}}},
        {schema::contact.name,
         "the contacts of the address book",
         {{col::loggin, "the login the contact belongs to"},
          {col::num, "the contact's number"},
          {col::nom, "the contact's last name"},
          {col::prenom, "the contact's first name"},
          {col::adress, "the contact's postal address"},
          {col::cp, "the postal (zip) code"},
          {col::ville, "the city"}}},
    };
    return all;
}

const table_doc* find_table(const QString& name) {
    for (const table_doc& t : tables())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

QString wrapped(const QString& text, int indent, int more) {
    QString out, line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space before the word: with indent 14 and 60 characters in the line, a word
        // of 3 gives 78 and still fits, one of 4 starts a new line. The test for an empty line
        // lets a word that is too long stand on a line of its own without a blank one before it.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > 78) {
            out += QString(indent, u' ') + line + u'\n';
            line.clear();
            indent = more;
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + QString(indent, u' ') + line + u'\n';
}

QString legend(const table_doc& table) {
    QString out = wrapped(
        QStringLiteral("%1: %2").arg(QLatin1String(table.name), QLatin1String(table.what)), 0, 4);
    for (const column_doc& c : table.columns) {
        // The column's name in the margin the description leaves.
        const QString text = wrapped(QLatin1String(c.what), 14, 14);
        // Two spaces and a name padded to 12 fill the 14 columns that mid(14) cuts off. A name
        // longer than 12 is not cut and would push its first line to the right.
        out += QStringLiteral("  ") + QString::fromLatin1(c.name).leftJustified(12) + text.mid(14);
    }
    return out;
}

} // namespace dockel_db
