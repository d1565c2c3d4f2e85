/*
 * Resolves libpq's entry points by name at run time into one table of function pointers, which is
 * handed out complete or not at all. The first call to functions() does the loading, and its
 * outcome, success or failure, is kept for the rest of the run.
 */
#include "store/pg_api.h"

#include <QLibrary>

namespace store::pq {

namespace {

// The cast takes its type from the field and checks nothing, so the name must be that field's own
// function.
template <typename F> bool take(QLibrary& lib, const char* name, F& f) {
    f = reinterpret_cast<F>(lib.resolve(name));
    return f != nullptr;
}

api load() {
    api a{};
    // libpq.so.5 on Linux, libpq.dll on Windows.
    QLibrary lib(QStringLiteral("pq"), 5);
    if (!lib.load()) {
        lib.setFileName(QStringLiteral("libpq"));
        if (!lib.load())
            return {};
    }
    // The library stays loaded for the whole run: QLibrary's destructor does
    // not unload it.
    const bool all =
        take(lib, "PQclear", a.clear) && take(lib, "PQerrorMessage", a.error_message) &&
        take(lib, "PQfnumber", a.fnumber) && take(lib, "PQftype", a.ftype) &&
        take(lib, "PQgetResult", a.get_result) && take(lib, "PQgetisnull", a.getisnull) &&
        take(lib, "PQgetlength", a.getlength) && take(lib, "PQgetvalue", a.getvalue) &&
        take(lib, "PQnfields", a.nfields) && take(lib, "PQntuples", a.ntuples) &&
        take(lib, "PQresultErrorField", a.result_error_field) &&
        take(lib, "PQresultErrorMessage", a.result_error_message) &&
        take(lib, "PQresultStatus", a.result_status) &&
        take(lib, "PQsendQueryParams", a.send_query_params) &&
        take(lib, "PQsetSingleRowMode", a.set_single_row_mode);
    // One missing symbol empties the whole table, so functions() can judge it by clear alone.
    return all ? a : api{};
}

} // namespace

const api* functions() {
    static const api a = load();
    return a.clear ? &a : nullptr;
}

} // namespace store::pq
