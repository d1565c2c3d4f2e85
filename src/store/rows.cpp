#include "store/rows.h"

#include "store/pg_api.h"

#include "toolkit/failure.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>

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

namespace {

// Whether stored UTF-8 text begins with U+FEFF, which QString::fromUtf8 drops
// as a byte-order mark: "\uFEFFadmin" is not "admin".
bool starts_with_mark(const char* p, qsizetype n) {
    return n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0;
}

// Stored UTF-8 text as it is, a leading U+FEFF included.
QString stored_text(const char* p, qsizetype n) {
    if (starts_with_mark(p, n))
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
            .decode(QByteArrayView(p, n));
    return QString::fromUtf8(p, n);
}

} // namespace

// Qt's PostgreSQL driver decodes text with QString::fromUtf8, which drops a
// leading U+FEFF. Such a value is decoded again here from the driver's own
// result.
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
    const pq::api* pq_ = pq::functions();
    if (!r || !pq_)
        return v.toString();
    // Read forward, the driver holds one row at a time (libpq's single-row mode).
    const int row = q.isForwardOnly() && pq_->ntuples(r) == 1 ? 0 : q.at();
    if (row < 0 || row >= pq_->ntuples(r) || column >= pq_->nfields(r))
        return v.toString();
    const char* p = pq_->getvalue(r, row, column);
    const int n = pq_->getlength(r, row, column);
    return starts_with_mark(p, n) ? stored_text(p, n) : v.toString();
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
        return stored_text(p, sqlite3_column_bytes(st_, column));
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

PGconn* postgres_handle(const connection& c) {
    const QSqlDatabase db = c.database();
    if (db.driverName() != postgres_provider || !pq::functions())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // PGconn is libpq's name for struct pg_conn.
    if (!h.isValid() ||
        (std::strcmp(h.typeName(), "PGconn*") != 0 && std::strcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// Straight through libpq on the driver's own connection: each run sends the
// statement and its bound values together, one round trip, where Qt's driver
// prepares a named statement, executes it and deallocates it, three. Values go
// apart from the statement's text, as texts with their lengths (so a text is
// never cut short at a NUL: the server refuses it instead); rows come one at a
// time, as Qt's driver reads them forward.
struct pg_rows final : rows::impl {
    pg_rows(connection& c, PGconn* conn, const QString& statement)
        : c_(c), conn_(conn), statement_(statement), sql_(numbered(statement).toUtf8()) {}
    ~pg_rows() override {
        drain();
        pq_->clear(row_); // the last result, kept for its column names
    }

    // libpq numbers its parameters $1, $2…: each `?` outside quotes is one.
    static QString numbered(const QString& statement) {
        QString out;
        int k = 0;
        QChar quote;
        for (const QChar ch : statement) {
            if (quote.isNull() && (ch == u'\'' || ch == u'"'))
                quote = ch;
            else if (ch == quote)
                quote = QChar();
            out += ch == u'?' && quote.isNull() ? QStringLiteral("$%1").arg(++k) : QString(ch);
        }
        return out;
    }

    [[noreturn]] void fail(const PGresult* r) {
        const char* state = r ? pq_->result_error_field(r, PG_DIAG_SQLSTATE) : nullptr;
        const QString message =
            QString::fromUtf8(r ? pq_->result_error_message(r) : pq_->error_message(conn_))
                .trimmed();
        const bool no_table = state && std::strcmp(state, "42P01") == 0;
        pq_->clear(row_);
        row_ = nullptr;
        drain();
        // A missing table: Qt's own preparation fails the same way and says
        // what the database lacks.
        if (no_table)
            c_.prepare(statement_);
        c_.fail(message.isEmpty() ? QStringLiteral("the statement failed") : message);
    }

    void run(const QStringList& values) override {
        drain();
        bound_.clear();
        for (const QString& v : values)
            bound_.append(v.toUtf8());
        std::vector<const char*> data;
        std::vector<int> lengths, formats;
        std::vector<Oid> types;
        for (const QByteArray& b : bound_) {
            data.push_back(b.constData());
            lengths.push_back(static_cast<int>(b.size()));
            formats.push_back(1); // a text's bytes, as they are
            types.push_back(25);  // text
        }
        count_statement();
        if (!pq_->send_query_params(conn_, sql_.constData(), static_cast<int>(bound_.size()),
                                    types.data(), data.data(), lengths.data(), formats.data(), 0))
            fail(nullptr);
        pq_->set_single_row_mode(conn_);
        pending_ = true;
        first_ = take();
        for (qsizetype k = 0; k < names_.size(); ++k)
            at_[k] = row_ ? pq_->fnumber(row_, names_.at(k).constData()) : -1;
    }

    // The next result: a row (kept in row_), or the end (false).
    bool take() {
        pq_->clear(row_);
        row_ = pending_ ? pq_->get_result(conn_) : nullptr;
        if (!row_) {
            pending_ = false;
            return false;
        }
        switch (pq_->result_status(row_)) {
        case PGRES_SINGLE_TUPLE:
            return true;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            // The end: its result still names the columns.
            while (PGresult* more = pq_->get_result(conn_)) {
                if (pq_->result_status(more) != PGRES_TUPLES_OK &&
                    pq_->result_status(more) != PGRES_COMMAND_OK) {
                    pq_->clear(row_);
                    row_ = more;
                    fail(row_);
                }
                pq_->clear(more);
            }
            pending_ = false;
            return false;
        default:
            fail(row_);
        }
    }

    bool next() override {
        if (first_) {
            first_ = false;
            return true;
        }
        return pending_ && take();
    }

    void drain() {
        first_ = false;
        while (pending_) {
            PGresult* r = pq_->get_result(conn_);
            if (!r)
                pending_ = false;
            pq_->clear(r);
        }
    }

    int column(const char* name) const override {
        names_.append(QByteArray(name));
        at_.append(row_ ? pq_->fnumber(row_, name) : -1);
        return static_cast<int>(names_.size() - 1);
    }

    const char* raw(int column, int& length) const {
        const int c = column < 0 ? -1 : at_.at(column);
        if (c < 0 || !row_ || pq_->ntuples(row_) < 1 || pq_->getisnull(row_, 0, c))
            return nullptr;
        length = pq_->getlength(row_, 0, c);
        return pq_->getvalue(row_, 0, c);
    }

    QString text(int column) const override {
        int n = 0;
        const char* p = raw(column, n);
        return p ? stored_text(p, n) : QString();
    }

    // As Qt's driver gives each kind of value the loads read.
    QVariant value(int column) const override {
        int n = 0;
        const char* p = raw(column, n);
        if (!p)
            return QVariant();
        switch (pq_->ftype(row_, at_.at(column))) {
        case 16: // boolean
            return QVariant(p[0] == 't');
        case 20: // bigint
            return QVariant(QByteArray(p, n).toLongLong());
        case 21: // smallint
        case 23: // integer
            return QVariant(QByteArray(p, n).toInt());
        default:
            return QVariant(text(column));
        }
    }

    const pq::api* pq_ = pq::functions(); // there: postgres_handle asked for them
    connection& c_;
    PGconn* conn_;
    QString statement_;
    QByteArray sql_;
    QList<QByteArray> bound_;
    PGresult* row_ = nullptr;
    bool pending_ = false; // results of the last run still to be read
    bool first_ = false;   // row_ holds the first row, not yet moved to
    mutable QList<QByteArray> names_;
    mutable QList<int> at_;
};

} // namespace

rows::rows(connection& c, const QString& statement) {
    if (sqlite3* db = sqlite_handle(c))
        d_ = std::make_unique<sqlite_rows>(c, db, statement);
    else if (PGconn* pg = postgres_handle(c))
        d_ = std::make_unique<pg_rows>(c, pg, statement);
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
