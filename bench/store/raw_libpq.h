#pragma once

// The reads of load_comptes and load_actif_data done with libpq straight into
// the same tables, as the yardstick of the PostgreSQL benchmark: one
// connection, one PQexecParams (one round trip) per statement, the sites and
// contacts of each distinct login read once, as the store reads them.

#include "store/tables.h"

#include <QString>

struct raw_tables {
    store::table<store::compte_rec> comptes;
    store::table<store::acces_rec> acces;
    store::table<store::ftp_rec> ftp;
    store::table<store::contact_rec> contact;
};

// Both return false (and say why on standard error) when the server fails.
bool libpq_load_comptes(const QString& conninfo, raw_tables& out);
bool libpq_load_actif_data(const QString& conninfo, const store::table<store::compte_rec>& actifs,
                           raw_tables& out);
