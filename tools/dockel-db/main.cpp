// dockel-db: creates an account database and fills it the way the program reads
// it. Works on the configured database unless --db names another (and
// --provider another engine).

#include "arguments.h"
#include "columns.h"
#include "commands.h"
#include "store/database.h"
#include "toolkit/failure.h"
#include "toolkit/plain_text.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace dockel_db;

// The length comes from the byte array, so a NUL inside the text does not cut the output short.
// The closing newline is added here: callers pass text without one, and an empty text prints a
// blank line.
void print_line(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
}

// Errors are one line, whatever the database's message or a quoted argument
// holds, and never carry a control character to the terminal.
[[noreturn]] void error_exit(const QString& message, int status) {
    QString line = message;
    // Line breaks become spaces before the escaping runs, so a message "a\nb" comes out as "a b"
    // on one line.
    line.replace(u'\n', u' ');
    print_line(stderr, QStringLiteral("dockel-db: ") + tk::escaped_text(line));
    // std::exit does not unwind the stack, so this also ends the program from inside the failure
    // handler, and control never returns to the code that reported the failure.
    std::exit(status);
}

QString help() {
    // Both values go into one arg() call, which substitutes %1 and %2 in a single pass; with
    // chained calls a path containing "%2" would have the provider inserted into it.
    QString h = QStringLiteral(
                    "Usage: dockel-db [--provider QSQLITE|QPSQL] [--db PATH] COMMAND [ARGUMENTS]\n"
                    "\n"
                    "Creates and fills the account database of dockel. Logins are stored in their\n"
                    "50-character form and passwords only as Argon2id verifiers, exactly as the\n"
                    "program stores them, so that it finds every row written here.\n"
                    "\n"
                    "Options:\n"
                    "  --db PATH   work on another database than the configured one\n"
                    "              (%1):\n"
                    "              for SQLite the path of its file, for PostgreSQL a libpq\n"
                    "              connection string such as \"host=db.office dbname=dockel\"\n"
                    "              (never with a password: libpq reads ~/.pgpass)\n"
                    "  --provider QSQLITE|QPSQL\n"
                    "              the engine of --db: SQLite or PostgreSQL (configured: %2)\n"
                    "  --help      show this help\n"
                    "\n"
                    "Commands:\n")
                    .arg(store::build_settings().path, store::build_settings().provider);
    // A command added to commands() appears in the help without an edit to the text above.
    for (const command_spec& c : commands())
        h += wrapped(QLatin1String(c.usage), 2, 6) + wrapped(QLatin1String(c.what), 8, 8);
    h += QStringLiteral("\nTables and what their columns hold (list prints these names):\n");
    for (const table_doc& t : tables())
        h += QStringLiteral("\n") + legend(t);
    h += QStringLiteral(
        "\n"
        "An option's value is given as --name VALUE or --name=VALUE. Passwords are\n"
        "never given on the command line: they are asked for. Arguments and standard\n"
        "input are read as UTF-8; bytes that are not, a NUL and control characters in\n"
        "a value are bad input. Bad input is refused with a one-line error and status\n"
        "2, a failure of the database or a refused account with status 1; nothing is\n"
        "changed then.");
    return h;
}

} // namespace

int main(int argc, char* argv[]) {
    tk::report_file_size_limit();
    // Must exist before a database is used, because Qt loads its SQL drivers as plugins through
    // the application object.
    QCoreApplication app(argc, argv);
    // The store's messages name the file they are about.
    tk::set_failure_handler([](const QString& message) { error_exit(message, 1); });
    try {
        const parsed p = parse(arguments_of(argc, argv));
        // Help returns before run(), so p.req is not looked at and need not name a command.
        if (p.help) {
            print_line(stdout, help());
            return 0;
        }
        // run() finishes before print_line starts, so when it throws, nothing is printed to stdout
        // here.
        print_line(stdout, run(p.req));
    } catch (const bad_input& e) {
        error_exit(e.message, 2);
    } catch (const refused& e) {
        error_exit(e.message, 1);
    }
    return 0;
}
