/*
 * Turns the raw argument vector into a request matched against one command's spec. arguments_of
 * decodes the bytes, then parse walks the list once from left to right: the first plain word picks
 * the spec, and that spec decides which later options and arguments are accepted. What belongs to
 * the command collects in the request, while --db and --provider go straight into
 * store::settings(), so parse changes shared state even when a later argument makes it throw.
 * Checks that need the whole line, such as the number of arguments, wait until the loop is over.
 */
#include "arguments.h"

#include "store/database.h"

#include <QFile>
#include <QStringDecoder>

namespace dockel_db {

QStringList arguments_of(int argc, char* argv[]) {
    QStringList out;
    if (argc > 0)
        out << QFile::decodeName(argv[0]); // the tool's own path, whatever its folder
    for (int k = 1; k < argc; ++k) {
        // Bytes that are not UTF-8 would become U+FFFD, and two different
        // passwords or logins one and the same. A leading U+FEFF is kept; a cut
        // sequence at the end shows when the text does not give the bytes back.
        const QByteArrayView raw(argv[k]);
        // A new decoder for each argument: a sequence cut short at the end of one would otherwise
        // stay pending and join the first bytes of the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(raw);
        if (utf8.hasError() || text.toUtf8() != raw)
            throw bad_input{QStringLiteral("argument %1 is not valid UTF-8").arg(k)};
        out << text;
    }
    return out;
}

// Global options (--db, --provider, --help) go anywhere; a command's own options after it.
// An option's value is the next argument or follows '='; "--" ends the options.
parsed parse(const QStringList& argv) {
    parsed p;
    request& r = p.req;
    const command_spec* spec = nullptr;
    bool options_end = false;
    bool db_given = false;
    bool provider_given = false;
    for (qsizetype k = 1; k < argv.size(); ++k) {
        const QString& a = argv.at(k);
        // A lone "-" counts as a plain argument, and so does anything after "--": in "add-account
        // -- -bob" the login is "-bob".
        const bool is_option = !options_end && a.startsWith(u'-') && a.size() > 1;
        if (!is_option) {
            if (spec) {
                r.args << a;
                continue;
            }
            spec = find_command(a);
            if (!spec)
                throw bad_input{
                    QStringLiteral("unknown command '%1' (see dockel-db --help)").arg(a)};
            r.command = a;
            continue;
        }
        if (a == QStringLiteral("--")) {
            options_end = true;
            continue;
        }
        // Help only raises a flag and the loop goes on, so an unknown option after it is still an
        // error.
        if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            p.help = true;
            continue;
        }
        if (!a.startsWith(QStringLiteral("--")))
            throw bad_input{QStringLiteral("unknown option '%1'").arg(a)};
        // For "--port=21" eq is 6 and the name is the 4 characters from index 2, "port". Only the
        // first '=' splits, so a value may hold others.
        const qsizetype eq = a.indexOf(u'=');
        const QString name = a.mid(2, eq < 0 ? -1 : eq - 2);
        // Moves k past the argument it takes, so a branch may call it only once. The next argument
        // is taken whatever it looks like, which lets "--num -5" work.
        const auto value = [&]() -> QString {
            if (eq >= 0)
                return a.mid(eq + 1);
            if (k + 1 >= argv.size())
                throw bad_input{QStringLiteral("--%1 needs a value").arg(name)};
            return argv.at(++k);
        };
        if (name == QStringLiteral("db")) {
            if (db_given)
                throw bad_input{QStringLiteral("--db given twice")};
            db_given = true;
            const QString path = value();
            if (path.isEmpty())
                throw bad_input{QStringLiteral("--db needs a path")};
            store::settings().path = path;
        } else if (name == QStringLiteral("provider")) {
            if (provider_given)
                throw bad_input{QStringLiteral("--provider given twice")};
            provider_given = true;
            const QString provider = value();
            if (provider != store::sqlite_provider && provider != store::postgres_provider)
                throw bad_input{
                    QStringLiteral("--provider must be QSQLITE or QPSQL, not '%1'").arg(provider)};
            store::settings().provider = provider;
        } else if (spec && name == QStringLiteral("mdp") &&
                   spec->flags.contains(QStringLiteral("ask-mdp"))) {
            // Tested before the general branches so that the user reads the reason instead of
            // "unknown option". The message does not repeat the value given.
            throw bad_input{QStringLiteral("--mdp would show the site password to every user of "
                                           "this machine; give --ask-mdp and type it")};
        } else if (spec && spec->flags.contains(name)) {
            if (eq >= 0)
                throw bad_input{QStringLiteral("--%1 takes no value").arg(name)};
            if (!r.flags.contains(name))
                r.flags << name;
        } else if (spec && spec->values.contains(name)) {
            // Tests for the key, not for a text, so "--nom= --nom=x" also counts as given twice.
            if (r.values.contains(name))
                throw bad_input{QStringLiteral("--%1 given twice").arg(name)};
            r.values.insert(name, value());
        } else if (spec) {
            throw bad_input{QStringLiteral("unknown option --%1 for %2").arg(name, r.command)};
        } else {
            throw bad_input{
                QStringLiteral("unknown option --%1 (a command's options follow it)").arg(name)};
        }
    }
    // Returns before the checks below, so --help works without a command or its arguments.
    if (p.help)
        return p;
    // Has to wait for the end of the loop, since --db and --provider may come in either order.
    if (store::settings().provider == store::postgres_provider &&
        store::names_a_password(store::settings().path))
        throw bad_input{QStringLiteral("the connection string holds a password; put it in the "
                                       "password file ~/.pgpass instead")};
    if (!spec)
        throw bad_input{QStringLiteral("no command given (see dockel-db --help)")};
    if (r.args.size() < spec->args.size())
        throw bad_input{
            QStringLiteral("%1 needs %2").arg(r.command, spec->args.join(QStringLiteral(" and ")))};
    // The first surplus argument sits at index spec->args.size(), which exists because the list is
    // longer than that.
    if (r.args.size() > spec->args.size())
        throw bad_input{QStringLiteral("unexpected argument '%1' for %2")
                            .arg(r.args.at(spec->args.size()), r.command)};
    return p;
}

} // namespace dockel_db
