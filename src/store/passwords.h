#pragma once

#include <QString>

namespace store {

// The stored form of a password: its 25-unit fixed-width form, as UTF-8, hashed
// with Argon2id (libsodium crypto_pwhash_str, interactive limits).
QString hash_password(const QString& password);
// Whether a stored verifier accepts a password, brought to 25 units first.
// Only a verifier this program could have written is tried; any other (empty,
// malformed, or asking for more work than is sane) accepts nothing, at once.
bool verify_password(const QString& verifier, const QString& password);

// Whether a stored string is an Argon2id verifier in the form hash_password
// writes, with costs within sane limits: at most 1 GiB of memory, at most 16
// times the time cost and 16 times the memory-times-time work of our own.
bool plausible_verifier(QStringView verifier);

} // namespace store
