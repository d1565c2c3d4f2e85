#pragma once

namespace store {

// Rebuilds the account directory tab_compte from the table compte.
void load_comptes();
// Rebuilds tab_acces, tab_ftp and tab_contact for the accounts of tab_actif,
// on one connection: one q_acces per active account, then one q_ftp and one
// q_contact per access-right row, in order.
void load_actif_data();
// The start-up of the store: seeds tab_actif with " Public" and runs
// load_actif_data.
void start_up();

} // namespace store
