/*
 * Carries out the tool's commands against the database. commands() ties each name to its handler,
 * to the arguments and options parse accepts for it, and to its help text; run finds the entry and
 * calls the handler, which returns the text to show or throws. bad_input stands for a value that
 * cannot be used, refused for a request that the state of the database or system does not allow.
 * Values from the command line pass through small checking helpers before they reach a statement.
 * Handlers index r.args without testing its size, because parse has already matched it to the
 * spec.
 */
#include "commands.h"

#include "columns.h"
#include "secret_input.h"
#include "shared_file.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "toolkit/plain_text.h"

#include <QFile>
#include <QSqlRecord>
#include <QVariant>

#include <cstdio>
#include <optional>

namespace dockel_db {
namespace {

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list)
        out << QLatin1String(n);
    return out;
}

// A text value must fit its field: refused, never cut. Nothing stored may hold
// a control character: it would reach a terminal or cut a listing short. Why
// the value is refused, if it is; the message never quotes it.
std::optional<QString> refusal(const QString& value, const QString& what, int width,
                               bool may_be_empty) {
    if (!may_be_empty && value.isEmpty())
        return QStringLiteral("%1 is empty").arg(what);
    // size() counts UTF-16 units, so a character outside the Basic Multilingual Plane, such as an
    // emoji, uses up two of the width.
    if (value.size() > width)
        return QStringLiteral("%1 is longer than %2 characters").arg(what).arg(width);
    if (tk::holds_control_characters(value))
        return QStringLiteral("%1 holds a control character").arg(what);
    return std::nullopt;
}

// Gives the value back unchanged, so that a check can stand inside a list of values. By default an
// empty value passes, which is what an option left out amounts to.
QString checked(const QString& value, const QString& what, int width, bool may_be_empty = true) {
    if (const std::optional<QString> why = refusal(value, what, width, may_be_empty))
        throw bad_input{*why};
    return value;
}

// A password read from the terminal or standard input, checked like any other
// value; the caller wipes it once used.
QString password(const char* prompt, const QString& what, int width) {
    secret s = read_secret(prompt);
    if (!s.ok)
        throw bad_input{s.error};
    // Calls refusal directly instead of checked, because the text has to be wiped before the
    // exception leaves.
    if (const std::optional<QString> why = refusal(s.text, what, width, false)) {
        wipe(s.text);
        throw bad_input{*why};
    }
    return s.text;
}

// The width is tested on the login as typed, before fixed_login brings it to the stored form that
// lookups and inserts use.
QString login_arg(const QString& value, const QString& what) {
    return store::fixed_login(checked(value, what, store::login_width, false));
}

// An option that was not given reads as an empty string and passes the check, so the column is
// stored empty.
QString option(const request& r, const char* name, int width) {
    return checked(r.values.value(QLatin1String(name)), QStringLiteral("--") + QLatin1String(name),
                   width);
}

// A missing option counts as "0", so the range passed in should include 0. An option given with an
// empty value, as in "--port=", is not missing: it fails to parse and is refused.
int number(const request& r, const char* name, int low, int high) {
    const QString text = r.values.value(QLatin1String(name), QStringLiteral("0"));
    bool ok = false;
    const int v = text.toInt(&ok);
    // ok is false for text that is no number and also for one too large for an int; 70000 parses,
    // but as a port it fails against the high limit of 32767. The user's text is filled into the
    // message last, so that a "%1" typed in it is not replaced by a later arg().
    if (!ok || v < low || v > high)
        throw bad_input{QStringLiteral("--%1 must be a whole number from %2 to %3, not '%4'")
                            .arg(QLatin1String(name))
                            .arg(low)
                            .arg(high)
                            .arg(text)};
    return v;
}

// Runs one statement on a connection of its own. The values must stand in the order of the
// statement's placeholders. The query is declared after the connection and so is destroyed before
// it.
void write(const QString& statement, const QVariantList& values) {
    store::connection c;
    QSqlQuery q = c.prepare(statement);
    c.run(q, values);
}

QString add_account(const request& r) {
    const QString login = login_arg(r.args.at(0), QStringLiteral("LOGIN"));
    // The program's New User compares the 50-unit forms.
    store::load_comptes();
    // Looks in the accounts just loaded, so that a login already taken is refused before anyone
    // has to type a password. It does not replace the test of insert_compte below, which catches a
    // login stored in the meantime.
    if (store::find_by_login(store::tab_compte, login) != store::none)
        throw refused{QStringLiteral("the login '%1' is already used").arg(r.args.at(0))};
    QString typed = password("Password: ", QStringLiteral("the password"), store::pwd_width);
    const QString verifier = store::hash_password(typed);
    wipe(typed);
    // Another program may have stored the login while the password was asked.
    if (!store::insert_compte(login, verifier))
        throw refused{QStringLiteral("the login '%1' is already used").arg(r.args.at(0))};
    return QStringLiteral("account '%1' added").arg(r.args.at(0));
}

// Both logins are brought to the fixed form, so that they compare equal to stored ones. The two
// flags become 1 or 0: with --ftp alone the row ends in 1, 0.
QString add_access(const request& r) {
    write(store::schema::insert(store::schema::acceder),
          {login_arg(r.args.at(0), QStringLiteral("LOGIN")),
           login_arg(r.args.at(1), QStringLiteral("PSD")),
           int(r.flags.contains(QStringLiteral("ftp"))),
           int(r.flags.contains(QStringLiteral("contact")))});
    return QStringLiteral("access right of '%1' to '%2' added").arg(r.args.at(0), r.args.at(1));
}

// The site's password is asked for, never taken from the command line, where
// every user of the machine reads it while the tool runs.
QString add_site(const request& r) {
    // The options are checked while this list is built, so a bad --port is reported before the
    // password is asked for. The empty string at index 3 keeps the place of the password, which is
    // filled in below.
    QVariantList values{login_arg(r.args.at(0), QStringLiteral("LOGIN")),
                        option(r, "log", store::login_width),
                        option(r, "adress", store::address_width),
                        QString(),
                        number(r, "port", 0, 32767),
                        option(r, "nom", store::name_width)};
    QString mdp;
    // Without --ask-mdp the site is stored with an empty password; once asked for, an empty one is
    // refused.
    if (r.flags.contains(QStringLiteral("ask-mdp")))
        mdp = password("Site password: ", QStringLiteral("the site password"), store::login_width);
    values[3] = mdp;
    write(store::schema::insert(store::schema::ftp), values);
    values[3].clear(); // the only other holder: now the wipe reaches the text itself
    wipe(mdp);
    return QStringLiteral("FTP site of '%1' added").arg(r.args.at(0));
}

// The limits of num are those of a signed 16-bit integer. The postal code goes in as text, so
// "01000" keeps its leading zero.
QString add_contact(const request& r) {
    write(store::schema::insert(store::schema::contact),
          {login_arg(r.args.at(0), QStringLiteral("LOGIN")), number(r, "num", -32768, 32767),
           option(r, "nom", store::person_name_width),
           option(r, "prenom", store::person_name_width), option(r, "adress", store::address_width),
           option(r, "cp", store::zip_width), option(r, "ville", store::city_width)});
    return QStringLiteral("contact of '%1' added").arg(r.args.at(0));
}

// One cell of `list`: the fixed-width padding is left out, and control
// characters (NUL, ESC, tabs, line ends...) and direction controls are escaped,
// so that every row stays one line of plain text whatever another program
// stored.
QString cell(const QVariant& v) {
    QString s = v.toString();
    qsizetype end = s.size();
    // Only spaces at the end go: " bob  " becomes " bob", so a login that begins with a space
    // still shows it. A value made of spaces alone ends as an empty cell.
    while (end > 0 && s.at(end - 1) == u' ')
        --end;
    s.truncate(end);
    return tk::escaped_text(s);
}

// Passwords are never printed: an account shows what kind of value its pwd
// holds, a site only whether it has one.
QString masked(const QString& column, const QVariant& v) {
    const QString s = v.toString();
    // For the account password, empty, well-formed and other values are told apart, so that a row
    // whose value is not a verifier can be spotted without printing it. A column other than pwd
    // falls through to the site password's form below, so the caller must pass only secret
    // columns.
    if (column == QLatin1String(store::schema::col::pwd))
        return s.isEmpty()                    ? QStringLiteral("(none)")
               : store::plausible_verifier(s) ? QStringLiteral("(argon2id verifier)")
                                              : QStringLiteral("(not a verifier)");
    return s.isEmpty() ? QString() : QStringLiteral("(set)");
}

QString list(const request& r) {
    const store::schema::table* table = store::schema::find(r.args.at(0));
    const table_doc* doc = find_table(r.args.at(0));
    // Both lookups must succeed: the schema's table gives the query and the headings, the other
    // one the legend. An unknown name is refused before a connection is opened.
    if (!table || !doc)
        throw bad_input{QStringLiteral("unknown table '%1' (compte, acceder, ftp or contact)")
                            .arg(r.args.at(0))};
    const QStringList columns = store::schema::column_names(*table);
    // Table and column names come from the schema, never from input.
    store::connection c;
    QSqlQuery q = c.prepare(store::schema::select_all(*table));
    c.run(q, {});
    QList<int> at;
    // Positions are looked up by name, so that the cells stand under their headings whatever order
    // the result has its columns in.
    for (const QString& col : columns)
        at << q.record().indexOf(col);
    // The headings are the first line, so an empty table still gives one line of output.
    QStringList out{columns.join(u'\t')};
    while (c.fetch(q)) {
        QStringList row;
        for (qsizetype k = 0; k < columns.size(); ++k) {
            const QString& col = columns.at(k);
            // Goes by the column's name alone, so both kinds of password are masked in whichever
            // table they appear.
            const bool secret = col == QLatin1String(store::schema::col::pwd) ||
                                col == QLatin1String(store::schema::col::mdp);
            row << (secret ? masked(col, q.value(at.at(k))) : cell(q.value(at.at(k))));
        }
        out << row.join(u'\t');
    }
    // Ends the read here and not at the return, so that the statement is not held open while the
    // legend is written.
    q.finish();
    // What the columns hold goes to standard error, so that the rows on standard
    // output stay plain tab-separated text for other programs.
    std::fprintf(stderr, "%s\n", legend(*doc).toLocal8Bit().constData());
    return out.join(u'\n');
}

// SQLite: a new file. PostgreSQL: the tables in a database the administrator
// made (the tool never creates databases or roles on a server).
QString init(const request& r) {
    const QString path = store::settings().path;
    const QString group = r.values.value(QStringLiteral("group"));
    // Tests for the key, not for a text: "--group=" still asks for sharing and goes on to
    // group_id, instead of quietly making a database for the owner alone.
    const bool shared = r.values.contains(QStringLiteral("group"));
    if (store::settings().provider != store::sqlite_provider) {
        if (shared)
            throw bad_input{QStringLiteral("--group is for SQLite files; on PostgreSQL give the "
                                           "role access with GRANT")};
        if (const tk::result made = store::create_tables(); !made.ok)
            throw refused{QStringLiteral("cannot create the tables: %1").arg(made.error)};
        return QStringLiteral("created the tables in %1").arg(path);
    }
    // The 0 is only a filler: without --group the function returns before gid is read again.
    const gid_t gid = shared ? group_id(group) : 0; // checked before anything is made
    if (const tk::result made = store::create_database(path); !made.ok)
        throw refused{QStringLiteral("cannot create the database: %1").arg(made.error)};
    if (!shared)
        return QStringLiteral("created %1").arg(tk::escaped_text(path));
    // The file exists by now, so a failure here has to undo it; otherwise a second try of the same
    // command would run into the leftover.
    if (const tk::result given = share_with_group(path, gid); !given.ok) {
        QFile::remove(path); // just made, and of no use to the group
        throw refused{
            QStringLiteral("cannot give %1 to the group %2: %3").arg(path, group, given.error)};
    }
    // Comes last and cannot change the outcome through a result: the database is made and shared
    // by then, and success is still reported.
    warn_about_folder(path, group, gid);
    return QStringLiteral("created %1, readable and writable by the group %2")
        .arg(tk::escaped_text(path), tk::escaped_text(group));
}

QString upgrade(const request&) {
    // A list that is not empty means that the upgrade was refused, and names the logins that stand
    // in the way.
    const QStringList duplicated = store::upgrade_schema();
    if (!duplicated.isEmpty()) {
        QStringList shown;
        // cell takes off the padding and escapes control characters, so the message shows 'bob'
        // and not a name followed by 47 spaces.
        for (const QString& login : duplicated)
            shown << u'\'' + cell(login) + u'\'';
        throw refused{QStringLiteral("cannot add the unique index on compte(loggin): these logins "
                                     "are stored more than once: %1; nothing was changed")
                          .arg(shown.join(QStringLiteral(", ")))};
    }
    // A provider with no by_code_point text gets the shorter message, which leaves out how logins
    // compare.
    return store::schema::by_code_point(store::settings().provider).isEmpty()
               ? QStringLiteral("the unique index on compte(loggin) and the indexes on the "
                                "logins of acceder, ftp and contact are in place")
               : QStringLiteral("the unique index on compte(loggin) and the indexes on the "
                                "logins of acceder, ftp and contact are in place; the logins "
                                "compare by code point");
}

} // namespace

// In each entry three lists of names follow the handler: the required arguments, the options that
// take a value and the flags that take none. The last two have the same form, so swapping them
// would still compile but make parse read the command line differently. The names must match those
// the handlers ask for, since a handler reads a misspelled option as one not given.
const QList<command_spec>& commands() {
    static const QList<command_spec> all{
        {"init",
         init,
         {},
         names({"group"}),
         {},
         "init [--group NAME]",
         "create a new, empty database. SQLite: a new file, readable and writable by its owner "
         "alone (mode 0600), or with --group NAME also by the members of the group NAME (mode "
         "0660, owned by that group); an existing file is never touched. PostgreSQL: the tables "
         "and their indexes in an existing, empty database; one that already has them is refused"},
        {"upgrade",
         upgrade,
         {},
         {},
         {},
         "upgrade",
         "bring a database made by an earlier version up to date: adds the unique index on "
         "compte(loggin) and the indexes on the logins of acceder, ftp and contact that the "
         "loads read by, and on PostgreSQL makes the login columns compare by code point; "
         "refused, changing nothing, while a login is stored more than once"},
        {"add-account",
         add_account,
         names({"LOGIN"}),
         {},
         {},
         "add-account LOGIN",
         "add an account as New User does: the password is asked twice without echo on a terminal, "
         "else read as one line of standard input; LOGIN up to 50 characters, the password 1 to "
         "25; "
         "a login already used is refused"},
        {"add-access",
         add_access,
         names({"LOGIN", "PSD"}),
         {},
         names({"ftp", "contact"}),
         "add-access LOGIN PSD [--ftp] [--contact]",
         "give LOGIN an access right naming the login PSD, with FTP and address-book access flags"},
        {"add-site", add_site, names({"LOGIN"}), names({"log", "adress", "port", "nom"}),
         names({"ask-mdp"}),
         "add-site LOGIN [--log TEXT] [--adress TEXT] [--ask-mdp] [--port N] [--nom TEXT]",
         "add an FTP site for LOGIN (log up to 50 characters, adress and nom up to 255, port 0 to "
         "32767; an option left out is empty or 0); with --ask-mdp the site's password (up to 50 "
         "characters) is asked twice without echo on a terminal, else read as one line of "
         "standard input, never given on the command line; mdp is listed masked"},
        {"add-contact",
         add_contact,
         names({"LOGIN"}),
         names({"num", "nom", "prenom", "adress", "cp", "ville"}),
         {},
         "add-contact LOGIN [--num N] [--nom TEXT] [--prenom TEXT] [--adress TEXT] [--cp TEXT] "
         "[--ville TEXT]",
         "add a contact for LOGIN (nom and prenom up to 50 characters, adress and ville up to 255, "
         "cp up to 6, num -32768 to 32767)"},
        {"list",
         list,
         names({"TABLE"}),
         {},
         {},
         "list TABLE",
         "print the rows of compte, acceder, ftp or contact, tab-separated under a line of the "
         "column names, without the padding, and on standard error what each column holds; "
         "passwords are never shown: pwd tells what kind of value it holds, mdp only whether it is "
         "set"},
    };
    return all;
}

// The name must match exactly, case included. The pointer leads into the static list and stays
// valid while the program runs; an unknown name gives nullptr, which parse turns into an error.
const command_spec* find_command(const QString& name) {
    for (const command_spec& c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// r.command must be a name that find_command knows, since the result is used without a test. parse
// ensures this except when help was asked for, where the command may still be empty, so a caller
// has to deal with help first.
QString run(const request& r) {
    return find_command(r.command)->handler(r);
}

} // namespace dockel_db
