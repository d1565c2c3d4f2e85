#pragma once

#include "toolkit/failure.h"

#include <QString>

#include <sys/types.h>

namespace dockel_db {

// The group a database is shared with: its id, or bad_input for a name the
// system does not know.
gid_t group_id(const QString& name);

// Gives a file the tool has just made to a group, readable and writable by its
// members (mode 0660).
tk::result share_with_group(const QString& path, gid_t gid);

// SQLite writes its journal beside the file: a folder the group cannot write to
// leaves its members unable to change anything. Says so on standard error.
void warn_about_folder(const QString& path, const QString& group, gid_t gid);

} // namespace dockel_db
