// The Login panel's two costs that grow with the data:
// - fill_account_list with 30,000 rows, beside a bare sorted QListWidget filled
//   with the same texts in the same run; the limit is 1.5 times the bare list;
// - one Log against a directory of 100,000 accounts, and the share of it taken by
//   the one password check.
// Run with QT_QPA_PLATFORM=offscreen.

#include "login/logguer.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "toolkit/controls.h"
#include "toolkit/events.h"
#include "toolkit/form.h"
#include "toolkit/screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int list_rows = 30000;
constexpr int directory_rows = 100000;
constexpr double limit_ratio = 1.5;

// The toolbar's place in the window stack, below the panel.
class Toolbar : public tk::Form {
public:
    Toolbar() : tk::Form(QStringLiteral("base"), QStringLiteral("Base"), 2775, 255) {}

protected:
    void build(QWidget*) override {}
};

double ms(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Logins in no order, some of them twice, as access rows repeat logged-on ones.
QStringList shuffled_logins(int n) {
    QStringList out;
    out.reserve(n);
    for (int k = 0; k < n; ++k)
        out << QStringLiteral("user%1").arg(k % (n - n / 10), 6, 10, QLatin1Char('0'));
    std::mt19937 rng(7);
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

bool fill_benchmark() {
    store::reset_store();
    const QStringList logins = shuffled_logins(list_rows);
    for (int k = 0; k < list_rows; ++k) {
        if (k % 2 == 0)
            store::tab_actif.append({logins.at(k), QString()});
        else
            store::tab_acces.append({QStringLiteral("owner"), logins.at(k), false, false});
    }
    // The same texts, in the same order, as the panel reads them from the tables.
    QStringList texts;
    for (const store::compte_rec& r : store::tab_actif.rows())
        texts << r.loggin;
    for (const store::acces_rec& r : store::tab_acces.rows())
        texts << r.psd;

    login::Logguer& panel = login::logguer();
    panel.load(); // fills once and slides in
    auto* list = panel.control<QListWidget>(QStringLiteral("List"));

    // The bare control: a sorted list of the same size in a window of its own.
    QWidget window;
    auto* bare = new QListWidget(&window);
    bare->setGeometry(list->geometry());
    bare->setSortingEnabled(true);
    window.resize(panel.widget()->size());
    window.show();
    bare->addItems(texts);

    // Each fill is followed by the pending events, in which the list lays itself out.
    std::vector<double> ours, theirs;
    for (int run = 0; run < 5; ++run) {
        ours.push_back(ms([&] {
            panel.fill_account_list();
            QCoreApplication::processEvents();
        }));
        theirs.push_back(ms([&] {
            bare->clear();
            bare->addItems(texts);
            QCoreApplication::processEvents();
        }));
    }
    const bool same = tk::list_rows(list) == tk::list_rows(bare);
    const double a = median(ours), b = median(theirs), ratio = a / b;
    std::printf("fill_account_list, %d rows: %.1f ms (median of 5)\n", list_rows, a);
    std::printf("bare sorted QListWidget, same texts: %.1f ms (median of 5)\n", b);
    std::printf("ratio %.2f, limit %.1f: %s; same rows in the same order: %s\n", ratio, limit_ratio,
                ratio <= limit_ratio ? "met" : "NOT MET", same ? "yes" : "NO");
    panel.unload();
    return ratio <= limit_ratio && same;
}

QString make_directory(const QTemporaryDir& dir, const QString& login, const QString& password) {
    const QString path = dir.filePath(QStringLiteral("bdd.db"));
    const QString error = store::create_database(path);
    if (!error.isEmpty())
        qFatal("database: %s", qPrintable(error));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("database: %s", qPrintable(db.lastError().text()));
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO compte (loggin, pwd) VALUES (?, ?)"));
        // Verifiers of the right length and shape that no password matches: only
        // the matched account is ever verified.
        const QString fake = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$") +
                             QString(22, QLatin1Char('A')) + QLatin1Char('$') +
                             QString(43, QLatin1Char('B'));
        for (int k = 0; k < directory_rows - 1; ++k) {
            q.addBindValue(store::fixed(QStringLiteral("account%1").arg(k, 6, 10, QLatin1Char('0')),
                                        store::login_width));
            q.addBindValue(fake);
            q.exec();
        }
        // The matched account last: Log scans the whole directory for it.
        q.addBindValue(store::fixed(login, store::login_width));
        q.addBindValue(store::hash_password(password));
        q.exec();
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return path;
}

void log_benchmark() {
    const QString login = QStringLiteral("zoe"), password = QStringLiteral("zoe's password");
    QTemporaryDir dir;
    store::settings().path = make_directory(dir, login, password);
    store::reset_store();
    store::start_up();

    login::Logguer& panel = login::logguer();
    panel.load();
    auto* psd = panel.control<QLineEdit>(QStringLiteral("txt_psd"));
    auto* pwd = panel.control<QLineEdit>(QStringLiteral("txt_pwd"));
    auto* log = panel.control<QPushButton>(QStringLiteral("btn_logguer"));
    auto* loa = panel.control<QLabel>(QStringLiteral("lbl_LOA"));

    std::vector<double> logs, directory, check;
    constexpr int runs = 7;
    for (int run = 0; run < runs; ++run) {
        psd->setText(login);
        pwd->setText(password);
        logs.push_back(ms([&] { log->click(); }));
        if (!loa->text().startsWith(QLatin1String("Loggued As ")))
            qFatal("the Log did not succeed");
        store::tab_actif.remove(store::nb_actif() - 1); // ready for the next run
        directory.push_back(ms([] { store::load_comptes(); }));
        const QString verifier = store::tab_compte.row(store::nb_compte() - 1).pwd;
        check.push_back(ms([&] { store::verify_password(verifier, password); }));
    }
    const double l = median(logs), d = median(directory), c = median(check);
    // The parts are timed on their own, so their medians need not add up to the Log's.
    std::printf("Log with a %d-account directory: %.1f ms (median of %d)\n", directory_rows, l,
                runs);
    std::printf("  the directory load alone (load_comptes): %.1f ms, %.0f%% of the Log\n", d,
                100.0 * d / l);
    std::printf("  the one password check alone (Argon2id verify): %.1f ms, %.0f%% of the Log\n", c,
                100.0 * c / l);
    panel.unload();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tk::set_step_floor(std::chrono::microseconds{0});
    Toolbar toolbar;
    toolbar.load();
    const bool met = fill_benchmark();
    log_benchmark();
    return met ? 0 : 1;
}
