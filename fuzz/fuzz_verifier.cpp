// The verifier check: what it accepts is an Argon2id string libsodium reads,
// within the costs allowed; what it refuses is refused at once.

#include "fuzz_support.h"
#include "store/passwords.h"

#include <sodium.h>

#include <cinttypes>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString s =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!store::plausible_verifier(s)) {
        // Refused before any hashing: a slow refusal shows as a timeout.
        fuzz::check(!store::verify_password(s, QStringLiteral("secret")),
                    "refused accepts nothing");
        return 0;
    }
    const QByteArray bytes = s.toLatin1();
    fuzz::check(bytes.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES), "fits libsodium");
    unsigned v = 0, p = 0;
    unsigned long long m = 0, t = 0;
    fuzz::check(
        std::sscanf(bytes.constData(), "$argon2id$v=%u$m=%llu,t=%llu,p=%u$", &v, &m, &t, &p) == 4,
        "argon2id fields");
    const unsigned long long own_m = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
    const unsigned long long own_t = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    fuzz::check(v == 19 && p == 1, "version 19, one lane");
    fuzz::check(m >= 8 && m <= 1024 * 1024, "memory up to 1 GiB");
    fuzz::check(t >= 1 && t <= 16 * own_t, "time up to 16 times ours");
    fuzz::check(m * t <= 16 * own_m * own_t, "work up to 16 times ours");
    // libsodium's own reading of the string agrees it is well formed.
    fuzz::check(crypto_pwhash_str_needs_rehash(bytes.constData(), own_t,
                                               crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1,
                "libsodium reads it");
    return 0;
}
