// dockel-db: creates an account database and fills it the way the program reads
// it. Works on the configured database unless --db names another (and
// --provider another engine).

#include "columns.h"
#include "commands.h"
#include "store/database.h"
#include "toolkit/failure.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace dockel_db;

void print_line(std::FILE* to, const QString& text) {
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

// Errors are one line, whatever the database's message holds.
[[noreturn]] void error_exit(const QString& message, int status) {
    QString line = message;
    line.replace(u'\n', u' ');
    print_line(stderr, QStringLiteral("dockel-db: ") + line);
    std::exit(status);
}

QString help() {
    QString h = QStringLiteral(
                    "Usage: dockel-db [--provider QSQLITE|QPSQL] [--db PATH] COMMAND [ARGUMENTS]\n"
                    "\n"
                    "Creates and fills the account database of dockel. Logins are stored in their\n"
                    "50-character form and passwords only as Argon2id verifiers, exactly as the\n"
                    "program stores them, so that it finds every row written here.\n"
                    "\n"
                    "Options:\n"
                    "  --db PATH   work on another database than the configured one (%1):\n"
                    "              for SQLite the path of its file, for PostgreSQL a libpq\n"
                    "              connection string such as \"host=db.office dbname=dockel\"\n"
                    "              (never with a password: libpq reads ~/.pgpass)\n"
                    "  --provider QSQLITE|QPSQL\n"
                    "              the engine of --db: SQLite or PostgreSQL (configured: %2)\n"
                    "  --help      show this help\n"
                    "\n"
                    "Commands:\n")
                    .arg(store::build_settings().path, store::build_settings().provider);
    for (const command_spec& c : commands())
        h += wrapped(QLatin1String(c.usage), 2, 6) + wrapped(QLatin1String(c.what), 8, 8);
    h += QStringLiteral("\nTables and what their columns hold (list prints these names):\n");
    for (const table_doc& t : tables())
        h += QStringLiteral("\n") + legend(t);
    h += QStringLiteral(
        "\n"
        "An option's value is given as --name VALUE or --name=VALUE. Bad input is refused\n"
        "with a one-line error and status 2, a failure of the database or a refused\n"
        "account with status 1; nothing is changed then.");
    return h;
}

struct parsed {
    request req;
    bool help = false;
};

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
        if (a == QLatin1String("--")) {
            options_end = true;
            continue;
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            p.help = true;
            continue;
        }
        if (!a.startsWith(QLatin1String("--")))
            throw bad_input{QStringLiteral("unknown option '%1'").arg(a)};
        const qsizetype eq = a.indexOf(u'=');
        const QString name = a.mid(2, eq < 0 ? -1 : eq - 2);
        const auto value = [&]() -> QString {
            if (eq >= 0)
                return a.mid(eq + 1);
            if (k + 1 >= argv.size())
                throw bad_input{QStringLiteral("--%1 needs a value").arg(name)};
            return argv.at(++k);
        };
        if (name == QLatin1String("db")) {
            if (db_given)
                throw bad_input{QStringLiteral("--db given twice")};
            db_given = true;
            const QString path = value();
            if (path.isEmpty())
                throw bad_input{QStringLiteral("--db needs a path")};
            store::settings().path = path;
        } else if (name == QLatin1String("provider")) {
            if (provider_given)
                throw bad_input{QStringLiteral("--provider given twice")};
            provider_given = true;
            const QString provider = value();
            if (provider != store::sqlite_provider && provider != store::postgres_provider)
                throw bad_input{
                    QStringLiteral("--provider must be QSQLITE or QPSQL, not '%1'").arg(provider)};
            store::settings().provider = provider;
        } else if (spec && spec->flags.contains(name)) {
            if (eq >= 0)
                throw bad_input{QStringLiteral("--%1 takes no value").arg(name)};
            if (!r.flags.contains(name))
                r.flags << name;
        } else if (spec && spec->values.contains(name)) {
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
    if (p.help)
        return p;
    if (store::settings().provider == store::postgres_provider &&
        store::names_a_password(store::settings().path))
        throw bad_input{QStringLiteral("the connection string holds a password; put it in the "
                                       "password file ~/.pgpass instead")};
    if (!spec)
        throw bad_input{QStringLiteral("no command given (see dockel-db --help)")};
    if (r.args.size() < spec->args.size())
        throw bad_input{
            QStringLiteral("%1 needs %2").arg(r.command, spec->args.join(QStringLiteral(" and ")))};
    if (r.args.size() > spec->args.size())
        throw bad_input{QStringLiteral("unexpected argument '%1' for %2")
                            .arg(r.args.at(spec->args.size()), r.command)};
    return p;
}

} // namespace

int main(int argc, char* argv[]) {
    tk::report_file_size_limit();
    QCoreApplication app(argc, argv);
    // The store's messages name the file they are about.
    tk::set_failure_handler([](const QString& message) { error_exit(message, 1); });
    try {
        const parsed p = parse(QCoreApplication::arguments());
        if (p.help) {
            print_line(stdout, help());
            return 0;
        }
        print_line(stdout, run(p.req));
    } catch (const bad_input& e) {
        error_exit(e.message, 2);
    } catch (const refused& e) {
        error_exit(e.message, 1);
    }
    return 0;
}
