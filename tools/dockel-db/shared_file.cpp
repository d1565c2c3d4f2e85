/*
 * Turns a group name into an id, hands a database file to that group, and warns when the file's
 * folder would still keep the members from writing. The id from the lookup feeds the other two
 * steps. A failed lookup throws, a failed hand-over is returned as a result, and the folder check
 * only prints.
 */
#include "shared_file.h"

#include "commands.h"
#include "toolkit/plain_text.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace dockel_db {
namespace {

QString system_error(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

gid_t group_id(const QString& name) {
    if (name.isEmpty())
        throw bad_input{QStringLiteral("--group needs a group name")};
    // getgrnam returns null both for an unknown name and for a failed lookup. Only errno separates
    // them, so a stale value must be cleared first.
    errno = 0;
    const group* g = ::getgrnam(name.toLocal8Bit().constData());
    if (!g)
        throw bad_input{errno ? QStringLiteral("the group '%1' cannot be looked up: %2")
                                    .arg(name, system_error(errno))
                              : QStringLiteral("there is no group '%1'").arg(name)};
    return g->gr_gid;
}

tk::result share_with_group(const QString& path, gid_t gid) {
    // Through the file itself, never the name again: the folder may be open to
    // others, who could put something else under the name meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return tk::result::failed(system_error(errno));
    std::optional<QString> error;
    struct stat st {};
    // The group changes before the mode: the other way round, 0660 would briefly let the file's
    // previous group write. An owner of -1 leaves the owner as it is. errno is turned into text
    // before close() can overwrite it.
    if (::fstat(fd, &st) != 0)
        error = system_error(errno);
    else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        error = QStringLiteral("it is no longer the file just made");
    else if (::fchown(fd, static_cast<uid_t>(-1), gid) != 0 || ::fchmod(fd, 0660) != 0)
        error = system_error(errno);
    ::close(fd);
    return error ? tk::result::failed(*error) : tk::result::done();
}

void warn_about_folder(const QString& path, const QString& group, gid_t gid) {
    const QString folder = QFileInfo(path).absolutePath();
    // Names from the command line reach the terminal only escaped.
    const QByteArray shown_group = tk::escaped_text(group).toUtf8();
    const QByteArray shown_folder = tk::escaped_text(folder).toUtf8();
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return;
    // Creating a journal needs both write and search permission on the folder: mode 0770 masks to
    // 030 and passes, 0750 masks to 010 and gets the note.
    if (st.st_gid == gid && (st.st_mode & (S_IWGRP | S_IXGRP)) == (S_IWGRP | S_IXGRP))
        return;
    // The leading 2 in 2770 is the set-group-ID bit, which makes files created in the folder take
    // its group.
    std::fprintf(stderr,
                 "dockel-db: note: the members of %s cannot write in %s, where SQLite keeps its "
                 "journal beside the file; give the folder to the group: chgrp %s %s && chmod "
                 "2770 %s\n",
                 shown_group.constData(), shown_folder.constData(), shown_group.constData(),
                 shown_folder.constData(), shown_folder.constData());
}

} // namespace dockel_db
