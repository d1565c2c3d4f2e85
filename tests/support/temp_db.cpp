#include "temp_db.h"

#include "store/fixed_text.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace test {
namespace {

// Opens its own connection for one call and gives it up, so the test never holds
// the file between the store's operations.
template <class Work> void with_db(const QString& path, Work work) {
    static int next = 0;
    const QString name = QStringLiteral("test-db-%1").arg(++next);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open())
            work(db);
        else
            work(QSqlDatabase());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TempDb::TempDb(const QString& name) : previous_(store::settings()) {
    if (!dir_.isValid()) {
        error_ = dir_.errorString();
        return;
    }
    path_ = dir_.filePath(name);
    error_ = store::create_database(path_);
    store::settings().provider = QStringLiteral("QSQLITE");
    store::settings().path = path_;
}

TempDb::~TempDb() {
    store::settings() = previous_;
}

QString TempDb::exec(const QString& statement, const QVariantList& values) const {
    QString error = QStringLiteral("not opened");
    with_db(path_, [&](QSqlDatabase db) {
        if (!db.isOpen())
            return;
        QSqlQuery q(db);
        if (!q.prepare(statement)) {
            error = q.lastError().text();
            return;
        }
        for (qsizetype k = 0; k < values.size(); ++k)
            q.bindValue(static_cast<int>(k), values.at(k));
        error = q.exec() ? QString() : q.lastError().text();
    });
    return error;
}

QList<QVariantList> TempDb::rows(const QString& statement, const QVariantList& values) const {
    QList<QVariantList> out;
    with_db(path_, [&](QSqlDatabase db) {
        QSqlQuery q(db);
        if (!db.isOpen() || !q.prepare(statement))
            return;
        for (qsizetype k = 0; k < values.size(); ++k)
            q.bindValue(static_cast<int>(k), values.at(k));
        if (!q.exec())
            return;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row.append(q.value(c));
            out.append(row);
        }
    });
    return out;
}

int TempDb::count(const QString& table) const {
    // The name comes from the test itself, never from input.
    const QList<QVariantList> r = rows(QStringLiteral("SELECT count(*) FROM ") + table);
    return r.isEmpty() ? -1 : r[0][0].toInt();
}

QString TempDb::add_compte(const QString& login, const QString& pwd) const {
    return exec(QStringLiteral("INSERT INTO compte (loggin, pwd) VALUES (?, ?)"),
                {store::fixed_login(login), pwd});
}

QString TempDb::add_acces(const QString& login, const QString& psd, bool ftpa,
                          bool contacta) const {
    return exec(
        QStringLiteral("INSERT INTO acceder (loggin, psd, ftpa, contacta) VALUES (?, ?, ?, ?)"),
        {store::fixed_login(login), store::fixed_login(psd), int(ftpa), int(contacta)});
}

QString TempDb::add_ftp(const QString& login, const QString& log, const QString& adress,
                        const QString& mdp, int port, const QString& nom) const {
    return exec(
        QStringLiteral(
            "INSERT INTO ftp (loggin, log, adress, mdp, port, nom) VALUES (?, ?, ?, ?, ?, ?)"),
        {store::fixed_login(login), log, adress, mdp, port, nom});
}

QString TempDb::add_contact(const QString& login, int num, const QString& nom,
                            const QString& prenom, const QString& adress, const QString& cp,
                            const QString& ville) const {
    return exec(QStringLiteral("INSERT INTO contact (loggin, num, nom, prenom, adress, cp, ville) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {store::fixed_login(login), num, nom, prenom, adress, cp, ville});
}

} // namespace test
