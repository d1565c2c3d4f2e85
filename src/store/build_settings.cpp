#include "store/database.h"

// The database the build was configured with. It stands alone in its own
// library so that a second build of the program (the end-to-end tests') can
// link another path without compiling the store again.
namespace store {

db_settings build_settings() {
    return {QString::fromUtf8(DOCKEL_DB_PROVIDER), QString::fromUtf8(DOCKEL_DB_PATH)};
}

} // namespace store
