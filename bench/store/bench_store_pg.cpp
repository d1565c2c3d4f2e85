// The loads of the store on PostgreSQL beside the same reads done with libpq,
// in the same run, on a server this benchmark starts for itself (a Unix socket
// in a temporary folder, stopped at the end):
// - load_comptes over 100,000 accounts and load_actif_data over 100 active
//   accounts with 20 access-right rows each, median times; target within 2x of
//   libpq, as for SQLite;
// - the statements (each one round trip to the server, each a network latency
//   for a remote one) and connections that one Log and one load_actif_data
//   send, counted in the server's own log (log_statement = all, switched on
//   after the timings so that logging does not slow them).

#include "raw_libpq.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/tables.h"
#include "toolkit/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int accounts = 100000;
constexpr int actifs = 100;
constexpr int rights_each = 20;
constexpr int runs = 7;
constexpr double target = 2.0;

QString login(int k) {
    return store::fixed(QStringLiteral("user%1").arg(k, 6, 10, QChar(u'0')), 50);
}

// The server of this run, stopped and removed however the benchmark ends.
class Server {
public:
    explicit Server(const QString& folder) : folder_(folder) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(DOCKEL_PG_SERVER), {QStringLiteral("start"), folder_});
        started = p.waitForFinished(120000) && p.exitCode() == 0;
    }
    ~Server() { stop(); }
    void stop() {
        if (stopped_)
            return;
        stopped_ = true;
        QProcess p;
        p.start(QStringLiteral(DOCKEL_PG_SERVER), {QStringLiteral("stop"), folder_});
        p.waitForFinished(120000);
    }
    QString conninfo(const QString& db) const {
        QFile f(QDir(folder_).filePath(QStringLiteral("conninfo")));
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).trimmed() + QStringLiteral(" dbname=") + db
                   : QString();
    }
    QString log() const { return QDir(folder_).filePath(QStringLiteral("server.log")); }
    bool started = false;

private:
    QString folder_;
    bool stopped_ = false;
};

// A database failure ends the program at once, past every destructor.
Server* running = nullptr;

// What the server logged from a given offset of its log on.
struct traffic {
    int statements = 0;
    int connections = 0;
    QMap<QString, int> kinds; // the first words of each statement
};

qint64 log_size(const QString& path) {
    return QFileInfo(path).size();
}

traffic since(const QString& path, qint64 offset) {
    traffic t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return t;
    for (const QByteArray& line : f.readAll().split('\n')) {
        qsizetype at = line.indexOf("LOG:  statement: ");
        qsizetype skip = 17;
        if (at < 0) {
            at = line.indexOf("LOG:  execute ");
            skip = line.indexOf(": ", at + 14) - at + 2;
        }
        if (at >= 0) {
            ++t.statements;
            QString what = QString::fromUtf8(line.mid(at + skip, 48));
            what.replace(QRegularExpression(QStringLiteral("qpsqlpstmt_\\w+")),
                         QStringLiteral("qpsqlpstmt_N"));
            what.replace(QRegularExpression(QStringLiteral("\\(.*")), QStringLiteral("(...)"));
            ++t.kinds[what];
        } else if (line.contains("LOG:  connection authorized")) {
            ++t.connections;
        }
    }
    return t;
}

double median_ms(const std::function<void()>& work) {
    std::vector<double> ms;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void report(const char* what, double dockel, double raw) {
    const double ratio = dockel / raw;
    std::printf("%s: dockel %.1f ms, raw libpq %.1f ms, ratio %.2f (target within %.2fx) %s\n",
                what, dockel, raw, ratio, target, ratio <= target ? "ok" : "OVER");
}

void report_traffic(const char* what, const traffic& dockel, const traffic& raw, bool detail) {
    std::printf("%s: dockel %d statements on %d connections, raw libpq %d statements on %d "
                "connections (each statement one round trip)\n",
                what, dockel.statements, dockel.connections, raw.statements, raw.connections);
    if (detail)
        for (auto k = dockel.kinds.begin(); k != dockel.kinds.end(); ++k)
            std::printf("    %4d x %s\n", k.value(), qPrintable(k.key()));
}

bool exec(const QString& conninfo, const QStringList& statements) {
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(store::postgres_provider, QStringLiteral("fill"));
        db.setConnectOptions(conninfo);
        ok = db.open();
        for (const QString& s : statements) {
            QSqlQuery q(db);
            if (!ok || !q.exec(s)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(s),
                             qPrintable(ok ? q.lastError().text() : db.lastError().text()));
                ok = false;
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    tk::set_failure_handler([](const QString& m) {
        std::fprintf(stderr, "database failure: %s\n", qPrintable(m));
        if (running)
            running->stop();
    });
    QTemporaryDir dir;
    Server server(dir.filePath(QStringLiteral("pg")));
    running = &server;
    if (!server.started) {
        std::fprintf(stderr, "cannot start the benchmark's PostgreSQL server\n");
        return 1;
    }
    const QString conninfo = server.conninfo(QStringLiteral("bench"));
    if (!exec(server.conninfo(QStringLiteral("postgres")),
              {QStringLiteral("CREATE DATABASE bench")}))
        return 1;
    store::settings().provider = store::postgres_provider;
    store::settings().path = conninfo;
    if (const tk::result made = store::create_tables(); !made.ok) {
        std::fprintf(stderr, "cannot create the tables: %s\n", qPrintable(made.error));
        return 1;
    }
    // Logins in their 50-character form, verifiers of the real length.
    const QString user = QStringLiteral("rpad('user' || lpad((%1)::text, 6, '0'), 50)");
    const bool filled = exec(
        conninfo,
        {QStringLiteral("INSERT INTO compte SELECT %1, '$argon2id$v=19$m=65536,t=2,p=1$' || "
                        "md5(g::text) || '$' || md5(g::text) || md5(g::text) FROM "
                        "generate_series(0, %2) g")
             .arg(user.arg(QStringLiteral("g")))
             .arg(accounts - 1),
         QStringLiteral("INSERT INTO acceder SELECT %1, %2, 1, 0 FROM generate_series(0, %3) a, "
                        "generate_series(0, %4) r ORDER BY a, r")
             .arg(user.arg(QStringLiteral("a")), user.arg(QStringLiteral("1000 + r")))
             .arg(actifs - 1)
             .arg(rights_each - 1),
         QStringLiteral("INSERT INTO ftp SELECT %1, 'anon', 'ftp.example.org', 'pw', 21, 'site ' "
                        "|| s FROM generate_series(0, %2) a, generate_series(0, 1) s ORDER BY a, s")
             .arg(user.arg(QStringLiteral("a")))
             .arg(actifs - 1),
         QStringLiteral("INSERT INTO contact SELECT %1, 1, 'Doe', 'Jane', '1 rue d''Ici', "
                        "'75001', 'Paris ' || c FROM generate_series(0, %2) a, "
                        "generate_series(0, 1) c ORDER BY a, c")
             .arg(user.arg(QStringLiteral("a")))
             .arg(actifs - 1),
         QStringLiteral("ANALYZE")});
    if (!filled)
        return 1;

    raw_tables raw;
    bool raw_ok = true;
    const double dockel_comptes = median_ms([] { store::load_comptes(); });
    const double raw_comptes =
        median_ms([&] { raw_ok = libpq_load_comptes(conninfo, raw) && raw_ok; });
    if (!raw_ok || store::nb_compte() != accounts || raw.comptes.count() != accounts) {
        std::fprintf(stderr, "the directory loads read %d and %d rows, not %d\n",
                     store::nb_compte(), raw.comptes.count(), accounts);
        return 1;
    }

    for (int a = 0; a < actifs; ++a)
        store::tab_actif.append({login(a), QString()});
    const double dockel_actif = median_ms([] { store::load_actif_data(); });
    const double raw_actif = median_ms(
        [&] { raw_ok = libpq_load_actif_data(conninfo, store::tab_actif, raw) && raw_ok; });
    const int want_rights = actifs * rights_each;
    if (!raw_ok || store::nb_acces() != want_rights || raw.acces.count() != want_rights ||
        store::nb_ftp() != want_rights * 2 || raw.ftp.count() != store::nb_ftp() ||
        store::nb_contact() != want_rights * 2 || raw.contact.count() != store::nb_contact()) {
        std::fprintf(stderr, "the active-account loads disagree\n");
        return 1;
    }

    // From here on the server logs every statement and connection.
    if (!exec(server.conninfo(QStringLiteral("postgres")),
              {QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"),
               QStringLiteral("ALTER SYSTEM SET log_connections = on"),
               QStringLiteral("SELECT pg_reload_conf()")}))
        return 1;
    QThread::msleep(1000); // the server reads its settings again on its own time

    // One Log of user000001 (20 access rights) with only " Public" logged on: the
    // directory load, then the active-account load of both. The directory is
    // kept small for this count: the number of statements does not depend on it.
    if (!exec(conninfo, {QStringLiteral("DELETE FROM compte WHERE loggin > %1")
                             .arg(user.arg(QStringLiteral("9")))}))
        return 1;
    store::tab_actif.clear();
    store::tab_actif.append({QStringLiteral(" Public"), QString()});
    store::tab_actif.append({login(1), QString()});
    qint64 at = log_size(server.log());
    store::load_comptes();
    store::load_actif_data();
    const traffic log_dockel = since(server.log(), at);
    at = log_size(server.log());
    libpq_load_comptes(conninfo, raw);
    libpq_load_actif_data(conninfo, store::tab_actif, raw);
    const traffic log_raw = since(server.log(), at);

    at = log_size(server.log());
    store::load_actif_data();
    const traffic actif_dockel = since(server.log(), at);
    at = log_size(server.log());
    libpq_load_actif_data(conninfo, store::tab_actif, raw);
    const traffic actif_raw = since(server.log(), at);

    std::printf("PostgreSQL 15 on a Unix socket of this machine; median of %d runs; both sides "
                "open a connection, read by column name and fill the same fixed-width tables\n",
                runs);
    report("load_comptes, 100000 accounts", dockel_comptes, raw_comptes);
    report("load_actif_data, 100 accounts x 20 rights, 100 distinct logins", dockel_actif,
           raw_actif);
    report_traffic("one Log (\" Public\" and an account with 20 rights: load_comptes, then "
                   "load_actif_data)",
                   log_dockel, log_raw, true);
    report_traffic("one load_actif_data of the same two accounts", actif_dockel, actif_raw, false);
    return 0;
}
