// dockel-db's reading of its command line: every argument is UTF-8 that gives
// its bytes back, and a command line it accepts names a known command with
// exactly its arguments and only its own options; anything else is bad_input.

#include "arguments.h"
#include "fuzz_support.h"
#include "store/database.h"

#include <QByteArrayList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are separated by NUL, as the kernel hands them over.
    const QByteArrayList raw =
        (QByteArray("dockel-db") + '\0' +
         QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
            .split('\0');
    if (raw.size() > 64)
        return 0;
    std::vector<QByteArray> kept(raw.begin(), raw.end());
    std::vector<char*> argv;
    for (QByteArray& a : kept)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QStringList args;
    try {
        args = dockel_db::arguments_of(static_cast<int>(kept.size()), argv.data());
    } catch (const dockel_db::bad_input&) {
        return 0;
    }
    fuzz::check(args.size() == static_cast<qsizetype>(kept.size()), "one text per argument");
    for (size_t k = 1; k < kept.size(); ++k)
        fuzz::check(args.at(static_cast<qsizetype>(k)).toUtf8() == kept[k],
                    "an argument gives its bytes back");

    store::settings() = store::db_settings{};
    dockel_db::parsed p;
    try {
        p = dockel_db::parse(args);
    } catch (const dockel_db::bad_input& e) {
        fuzz::check(!e.message.isEmpty(), "a refusal says why");
        return 0;
    }
    if (p.help)
        return 0;
    const dockel_db::command_spec* spec = dockel_db::find_command(p.req.command);
    fuzz::check(spec != nullptr, "a known command");
    fuzz::check(p.req.args.size() == spec->args.size(), "exactly the command's arguments");
    for (auto it = p.req.values.cbegin(); it != p.req.values.cend(); ++it)
        fuzz::check(spec->values.contains(it.key()), "only the command's own options");
    for (const QString& f : p.req.flags)
        fuzz::check(spec->flags.contains(f), "only the command's own flags");
    fuzz::check(!p.req.values.contains(QStringLiteral("mdp")), "no password on the command line");
    return 0;
}
