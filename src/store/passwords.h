#pragma once

#include <QString>

namespace store {

// The stored form of a password: its 25-unit fixed-width form, as UTF-8, hashed
// with Argon2id (libsodium crypto_pwhash_str, interactive limits).
QString hash_password(const QString& password);
// Whether a stored verifier accepts a password, brought to 25 units first.
// An empty or malformed verifier accepts nothing.
bool verify_password(const QString& verifier, const QString& password);

} // namespace store
