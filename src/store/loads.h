#pragma once

#include "store/records.h"

#include <QString>

#include <optional>

namespace store {

// Rebuilds the account directory tab_compte from the table compte.
void load_comptes();
// Rebuilds tab_acces, tab_ftp and tab_contact for the accounts of tab_actif,
// on one connection: one q_acces per active account, then one q_ftp and one
// q_contact per access-right row, in order.
void load_actif_data();
// Log's reading of the directory: the first row, in delivery order, whose login
// in its 50-unit form is `login`'s and whose verifier accepts `password`, as
// the search of a freshly loaded tab_compte finds it; only the rows that can be
// that login are read, through the index on compte(loggin). The directory
// itself is left to be reloaded at its next read.
std::optional<compte_rec> find_compte(const QString& login, const QString& password);
// The start-up of the store: seeds tab_actif with " Public" and runs
// load_actif_data.
void start_up();

} // namespace store
