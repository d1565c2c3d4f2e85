#pragma once

// The reads of load_comptes and load_actif_data done with the sqlite3 C API
// straight into the same tables, as the yardstick of the benchmark.

#include "store/tables.h"

#include <QString>

struct raw_tables {
    store::table<store::compte_rec> comptes;
    store::table<store::acces_rec> acces;
    store::table<store::ftp_rec> ftp;
    store::table<store::contact_rec> contact;
};

// Both return false (and say why on standard error) when SQLite fails.
bool raw_load_comptes(const QString& path, raw_tables& out);
bool raw_load_actif_data(const QString& path, const store::table<store::compte_rec>& actifs,
                         raw_tables& out);
