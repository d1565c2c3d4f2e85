#include "store/rows.h"

#include "toolkit/failure.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>

namespace store {

struct rows::impl {
    virtual ~impl() = default;
    virtual void run(const QStringList& values) = 0;
    virtual bool next() = 0;
    virtual int column(const char* name) const = 0;
    virtual QString text(int column) const = 0;
    virtual QVariant value(int column) const = 0;
};

// Qt's PostgreSQL driver decodes text with QString::fromUtf8, which drops a
// leading U+FEFF: "\uFEFFadmin" would read as "admin". Such a value is decoded
// again here from the driver's own result.
QString column_text(const QSqlQuery& q, int column) {
    const QVariant v = q.value(column);
    if (column < 0 || v.isNull() || v.typeId() != QMetaType::QString || !q.driver() ||
        q.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return v.toString();
    const QVariant h = q.result()->handle();
    // PGresult is libpq's name for struct pg_result.
    if (!h.isValid() || (std::strcmp(h.typeName(), "pg_result*") != 0 &&
                         std::strcmp(h.typeName(), "PGresult*") != 0))
        return v.toString();
    const PGresult* r = *static_cast<PGresult* const*>(h.constData());
    if (!r)
        return v.toString();
    // Read forward, the driver holds one row at a time (libpq's single-row mode).
    const int row = q.isForwardOnly() && PQntuples(r) == 1 ? 0 : q.at();
    if (row < 0 || row >= PQntuples(r) || column >= PQnfields(r))
        return v.toString();
    const char* p = PQgetvalue(r, row, column);
    const int n = PQgetlength(r, row, column);
    if (n < 3 || std::memcmp(p, "\xEF\xBB\xBF", 3) != 0)
        return v.toString();
    return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
        .decode(QByteArrayView(p, n));
}

namespace {

// Through Qt Sql, for every engine but SQLite.
struct qt_rows final : rows::impl {
    qt_rows(connection& c, const QString& statement) : c_(c), q_(c.prepare(statement)) {}
    void run(const QStringList& values) override {
        QVariantList bound;
        bound.reserve(values.size());
        // A null text would be bound as NULL; every value here is a text.
        for (const QString& v : values)
            bound.append(v.isNull() ? QString(QStringLiteral("")) : v);
        c_.run(q_, bound);
        resolve();
    }
    bool next() override { return c_.fetch(q_); }
    // PostgreSQL's driver knows the columns only once the statement has run:
    // a column asked for before is looked up by name after each run.
    int column(const char* name) const override {
        names_.append(QLatin1String(name));
        at_.append(-1);
        resolve();
        return static_cast<int>(names_.size() - 1);
    }
    QString text(int column) const override { return column_text(q_, at(column)); }
    QVariant value(int column) const override { return q_.value(at(column)); }

    void resolve() const {
        if (!q_.isActive())
            return;
        const QSqlRecord r = q_.record();
        for (qsizetype k = 0; k < names_.size(); ++k)
            at_[k] = r.indexOf(names_.at(k));
    }
    int at(int column) const { return column < 0 ? -1 : at_.at(column); }

    connection& c_;
    QSqlQuery q_;
    mutable QStringList names_;
    mutable QList<int> at_;
};

sqlite3* sqlite_handle(const connection& c) {
    const QSqlDatabase db = c.database();
    if (db.driverName() != QStringLiteral("QSQLITE"))
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || std::strcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// Straight through SQLite's C API on the driver's own handle.
struct sqlite_rows final : rows::impl {
    sqlite_rows(connection& c, sqlite3* db, const QString& statement) : c_(c), db_(db) {
        const QByteArray sql = statement.toUtf8();
        if (sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &st_, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(st_);
            st_ = nullptr;
            // Qt's own preparation fails the same way and says what the file
            // lacks.
            c.prepare(statement);
            fail();
        }
    }
    ~sqlite_rows() override { sqlite3_finalize(st_); }

    [[noreturn]] void fail() const { c_.fail(QString::fromUtf8(sqlite3_errmsg(db_))); }

    void run(const QStringList& values) override {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        bound_.clear();
        for (qsizetype k = 0; k < values.size(); ++k) {
            bound_.append(values.at(k).toUtf8());
            const QByteArray& b = bound_.last();
            if (sqlite3_bind_text(st_, static_cast<int>(k + 1), b.constData(),
                                  static_cast<int>(b.size()), SQLITE_STATIC) != SQLITE_OK)
                fail();
        }
        count_statement();
    }

    bool next() override {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    int column(const char* name) const override {
        const int n = sqlite3_column_count(st_);
        for (int c = 0; c < n; ++c)
            if (std::strcmp(sqlite3_column_name(st_, c), name) == 0)
                return c;
        return -1;
    }

    QString text(int column) const override {
        if (column < 0)
            return QString();
        if (sqlite3_column_type(st_, column) != SQLITE_TEXT)
            return value(column).toString(); // numbers written as Qt writes them
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
        const int n = sqlite3_column_bytes(st_, column);
        // fromUtf8 would drop a leading U+FEFF: "\uFEFFadmin" is not "admin".
        if (n >= 3 && std::memcmp(p, "\xef\xbb\xbf", 3) == 0)
            return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
                .decode(QByteArrayView(p, n));
        return QString::fromUtf8(p, n);
    }

    // As Qt's driver gives each kind of value.
    QVariant value(int column) const override {
        if (column < 0)
            return QVariant();
        switch (sqlite3_column_type(st_, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(st_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st_, column));
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st_, column)),
                                       sqlite3_column_bytes(st_, column)));
        default:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, column)),
                                  sqlite3_column_bytes(st_, column)));
        }
    }

    connection& c_;
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    QList<QByteArray> bound_;
};

} // namespace

rows::rows(connection& c, const QString& statement) {
    if (sqlite3* db = sqlite_handle(c))
        d_ = std::make_unique<sqlite_rows>(c, db, statement);
    else
        d_ = std::make_unique<qt_rows>(c, statement);
}

rows::~rows() = default;

void rows::run(const QStringList& values) {
    d_->run(values);
}

bool rows::next() {
    return d_->next();
}

int rows::column(const char* name) const {
    return d_->column(name);
}

QString rows::text(int column) const {
    return d_->text(column);
}

QVariant rows::value(int column) const {
    return d_->value(column);
}

read_transaction::read_transaction(connection& c) : c_(c) {
    c_.begin();
}

void read_transaction::finish() {
    c_.commit();
}

} // namespace store
