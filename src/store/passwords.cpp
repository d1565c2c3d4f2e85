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

// The costs hash_password uses, in the units of the stored string (KiB, passes).
constexpr quint64 own_memory_kib = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
constexpr quint64 own_time = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr quint64 max_memory_kib = 1024 * 1024; // 1 GiB
constexpr quint64 max_time = 16 * own_time;
constexpr quint64 max_work = 16 * own_memory_kib * own_time;

// Reads `key=N` at `at`: a decimal number without sign or leading zero.
bool read_number(QStringView s, qsizetype& at, QStringView key, quint64& out) {
    if (!s.mid(at).startsWith(key))
        return false;
    at += key.size();
    const qsizetype start = at;
    out = 0;
    while (at < s.size() && s.at(at) >= u'0' && s.at(at) <= u'9') {
        if (at - start >= 10)
            return false; // far beyond any limit; keeps `out` from overflowing
        out = out * 10 + (s.at(at).unicode() - u'0');
        ++at;
    }
    const qsizetype digits = at - start;
    return digits > 0 && !(digits > 1 && s.at(start) == u'0');
}

bool read_char(QStringView s, qsizetype& at, char16_t c) {
    if (at >= s.size() || s.at(at) != c)
        return false;
    ++at;
    return true;
}

int base64_value(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    return c == u'+' ? 62 : c == u'/' ? 63 : -1;
}

// The unpadded base64 of `bytes` bytes, as libsodium writes it: the bits of the
// last character beyond the bytes are zero.
bool read_base64(QStringView s, qsizetype& at, qsizetype bytes) {
    const qsizetype count = (bytes * 4 + 2) / 3;
    int last = 0;
    for (qsizetype k = 0; k < count; ++k, ++at) {
        if (at >= s.size() || (last = base64_value(s.at(at).unicode())) < 0)
            return false;
    }
    const int spare_bits = static_cast<int>(count * 6 - bytes * 8);
    return (last & ((1 << spare_bits) - 1)) == 0;
}

} // namespace

bool plausible_verifier(QStringView s) {
    // $argon2id$v=19$m=65536,t=2,p=1$<16-byte salt>$<32-byte hash>
    const QStringView head = u"$argon2id$";
    if (!s.startsWith(head))
        return false;
    qsizetype at = head.size();
    quint64 version = 0, memory = 0, time = 0, lanes = 0;
    if (!read_number(s, at, u"v=", version) || version != 19 || !read_char(s, at, u'$') ||
        !read_number(s, at, u"m=", memory) || !read_char(s, at, u',') ||
        !read_number(s, at, u"t=", time) || !read_char(s, at, u',') ||
        !read_number(s, at, u"p=", lanes) || !read_char(s, at, u'$'))
        return false;
    // Argon2 needs at least 8 KiB a lane; this program writes one lane.
    if (lanes != 1 || memory < 8 || memory > max_memory_kib || time < 1 || time > max_time ||
        memory * time > max_work)
        return false;
    if (!read_base64(s, at, crypto_pwhash_SALTBYTES) || !read_char(s, at, u'$') ||
        !read_base64(s, at, 32))
        return false;
    return at == s.size();
}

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
    // Anyone who can write the file can write a verifier: one that asks for
    // hours of work, or that no version of this program wrote (the public
    // pseudo-account's empty pwd among them), accepts nothing.
    if (!plausible_verifier(verifier))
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
