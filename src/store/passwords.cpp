#include "store/passwords.h"

#include "store/fixed_text.h"
#include "toolkit/failure.h"

#include <QByteArray>

#include <sodium.h>

namespace store {
namespace {

void ensure_sodium() {
    // sodium_init is safe to call again, but once is enough; it fails only when
    // the system cannot give it randomness.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        tk::fail(QStringLiteral("libsodium could not be initialised"));
}

// The UTF-8 of the password's 25-unit form. The caller wipes it.
QByteArray fixed_utf8(const QString& password) {
    QString form = fixed(password, pwd_width);
    QByteArray bytes = form.toUtf8();
    sodium_memzero(form.data(), static_cast<size_t>(form.size()) * sizeof(QChar));
    return bytes;
}

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
}

} // namespace

QString hash_password(const QString& password) {
    ensure_sodium();
    QByteArray bytes = fixed_utf8(password);
    char out[crypto_pwhash_STRBYTES];
    const int rc =
        crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    wipe(bytes);
    if (rc != 0)
        tk::fail(QStringLiteral("the password could not be hashed (out of memory)"));
    return QString::fromLatin1(out);
}

bool verify_password(const QString& verifier, const QString& password) {
    // A verifier is ASCII and shorter than crypto_pwhash_STRBYTES; anything else
    // (the public pseudo-account's empty pwd among them) accepts nothing.
    if (verifier.isEmpty() || verifier.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    for (QChar c : verifier)
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return false;
    ensure_sodium();
    const QByteArray stored = verifier.toLatin1();
    QByteArray bytes = fixed_utf8(password);
    const bool ok = crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                             static_cast<unsigned long long>(bytes.size())) == 0;
    wipe(bytes);
    return ok;
}

} // namespace store
