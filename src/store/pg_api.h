#pragma once

// libpq's functions that the store's PostgreSQL reads use, taken from the
// library Qt's PostgreSQL driver has loaded. The program is not linked with
// libpq: on SQLite, the default, starting it loads neither libpq nor the
// Kerberos, LDAP and TLS libraries libpq brings.

#include <libpq-fe.h>

namespace store::pq {

struct api {
    decltype(&::PQclear) clear;
    decltype(&::PQerrorMessage) error_message;
    decltype(&::PQfnumber) fnumber;
    decltype(&::PQftype) ftype;
    decltype(&::PQgetResult) get_result;
    decltype(&::PQgetisnull) getisnull;
    decltype(&::PQgetlength) getlength;
    decltype(&::PQgetvalue) getvalue;
    decltype(&::PQnfields) nfields;
    decltype(&::PQntuples) ntuples;
    decltype(&::PQresultErrorField) result_error_field;
    decltype(&::PQresultErrorMessage) result_error_message;
    decltype(&::PQresultStatus) result_status;
    decltype(&::PQsendQueryParams) send_query_params;
    decltype(&::PQsetSingleRowMode) set_single_row_mode;
};

// The functions, or nullptr when libpq or one of them cannot be had (then the
// reads go through Qt's driver alone). Asked only where a PostgreSQL
// connection is open, so the library is already in the process.
const api* functions();

} // namespace store::pq
