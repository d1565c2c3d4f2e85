#include "store/fixed_text.h"
#include "store/passwords.h"

#include <QtTest>

#include <sodium.h>

// The stored form of a password and its check.
class PasswordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void verify_data();
    void verify();
    void hash_is_a_salted_argon2id_string();
    void malformed_verifiers_accept_nothing_data();
    void malformed_verifiers_accept_nothing();
    void costly_or_foreign_verifiers_accept_nothing_data();
    void costly_or_foreign_verifiers_accept_nothing();
};

namespace {

// A verifier that libsodium itself writes for the 25-unit form of `password`.
// Without one the rows that expect a refusal would pass for the wrong reason.
QString sodium_verifier(const QString& password, unsigned long long time, size_t memory_bytes) {
    const QByteArray form = store::fixed(password, store::pwd_width).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, form.constData(), static_cast<unsigned long long>(form.size()), time,
                          memory_bytes) != 0)
        qFatal("libsodium could not write a verifier");
    return QString::fromLatin1(out);
}

} // namespace

void PasswordsTest::verify_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    const QString p30 = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    QTest::newRow("same") << QStringLiteral("secret") << QStringLiteral("secret") << true;
    QTest::newRow("trailing spaces")
        << QStringLiteral("secret") << QStringLiteral("secret  ") << true;
    QTest::newRow("case counts") << QStringLiteral("secret") << QStringLiteral("Secret") << false;
    QTest::newRow("leading space counts")
        << QStringLiteral("secret") << QStringLiteral(" secret") << false;
    QTest::newRow("first 25 units") << p30 << p30.left(25) + QStringLiteral("!") << true;
    QTest::newRow("24 units") << p30 << p30.left(24) << false;
    QTest::newRow("empty is 25 spaces") << QString() << QStringLiteral(" ") << true;
    QTest::newRow("beyond ASCII") << QString::fromUtf8("p\xC3\xA4ss\xF0\x9F\x98\x80")
                                  << QString::fromUtf8("p\xC3\xA4ss\xF0\x9F\x98\x80") << true;
}

void PasswordsTest::verify() {
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QString verifier = store::hash_password(stored);
    QCOMPARE(store::verify_password(verifier, typed), accepted);
}

void PasswordsTest::hash_is_a_salted_argon2id_string() {
    const QString password = QStringLiteral("hunter2");
    const QString a = store::hash_password(password);
    const QString b = store::hash_password(password);
    QVERIFY2(a.startsWith(QStringLiteral("$argon2id$")), qPrintable(a));
    QVERIFY(!a.contains(password));
    QVERIFY(a != b); // salted: equal passwords do not show
    // The tool and the program must agree on what is hashed: the UTF-8 of the
    // 25-unit form, checked here with libsodium itself.
    const QByteArray form = store::fixed(password, store::pwd_width).toUtf8();
    QCOMPARE(crypto_pwhash_str_verify(a.toLatin1().constData(), form.constData(),
                                      static_cast<unsigned long long>(form.size())),
             0);
}

void PasswordsTest::malformed_verifiers_accept_nothing_data() {
    QTest::addColumn<QString>("verifier");
    QTest::newRow("empty") << QString();
    QTest::newRow("a password in the clear") << QStringLiteral("secret");
    QTest::newRow("blank") << QString(25, u' ');
    QTest::newRow("truncated") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$");
    QTest::newRow("too long") << QStringLiteral("$argon2id$") + QString(200, u'a');
    QTest::newRow("not ASCII") << QString::fromUtf8("$argon2id$\xC3\xA9");
}

void PasswordsTest::malformed_verifiers_accept_nothing() {
    QFETCH(QString, verifier);
    QVERIFY(!store::verify_password(verifier, QStringLiteral("secret")));
    QVERIFY(!store::verify_password(verifier, QString()));
}

// Whoever can write the database can write a verifier. Only the form this
// program writes, within sane costs, is tried; a verifier asking for hours of
// work fails at once (the test would time out otherwise), even for the right
// password.
void PasswordsTest::costly_or_foreign_verifiers_accept_nothing_data() {
    QTest::addColumn<QString>("verifier");
    QTest::addColumn<bool>("accepted");
    const QString pw = QStringLiteral("secret");
    const QString own = store::hash_password(pw);
    const auto with = [&](const char* from, const char* to) {
        QString v = own;
        return v.replace(QLatin1String(from), QLatin1String(to));
    };
    QTest::newRow("our own") << own << true;
    QTest::newRow("16 times our time, little memory") << sodium_verifier(pw, 32, 8192) << true;
    QTest::newRow("17 times our time") << sodium_verifier(pw, 33, 8192) << false;
    QTest::newRow("time cost of 2^32 - 1") << with("t=2,", "t=4294967295,") << false;
    QTest::newRow("time cost beyond 64 bits") << with("t=2,", "t=99999999999999999999,") << false;
    QTest::newRow("memory beyond 1 GiB") << with("m=65536,", "m=1048577,") << false;
    QTest::newRow("1 GiB at 16 times our time") << with("m=65536,t=2,", "m=1048576,t=32,") << false;
    QTest::newRow("memory below Argon2's least") << with("m=65536,", "m=7,") << false;
    QTest::newRow("two lanes") << with("p=1$", "p=2$") << false;
    QTest::newRow("another version") << with("v=19", "v=16") << false;
    QTest::newRow("a leading zero") << with("t=2,", "t=02,") << false;
    QTest::newRow("argon2i") << with("$argon2id$", "$argon2i$") << false;
    QTest::newRow("salt cut short") << with("p=1$", "p=1$AAAA$") << false;
    QTest::newRow("more after the hash") << own + QStringLiteral("$x") << false;
    // 22 characters carry the 16 salt bytes and 4 spare bits, which libsodium
    // leaves zero; "B" sets one of them.
    const qsizetype salt_end = own.lastIndexOf(u'$');
    QTest::newRow("salt with spare bits set")
        << own.left(salt_end - 1) + u'B' + own.mid(salt_end) << false;
    QTest::newRow("a NUL inside") << own.left(20) + QChar(0) + own.mid(21) << false;
}

void PasswordsTest::costly_or_foreign_verifiers_accept_nothing() {
    QFETCH(QString, verifier);
    QFETCH(bool, accepted);
    QVERIFY(!verifier.isEmpty());
    QCOMPARE(store::plausible_verifier(verifier), accepted);
    QCOMPARE(store::verify_password(verifier, QStringLiteral("secret")), accepted);
}

QTEST_GUILESS_MAIN(PasswordsTest)
#include "tst_passwords.moc"
