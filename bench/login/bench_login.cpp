// The Login panel's costs that grow with the data, each beside the best way to
// do the same work in the same run, interleaved, from 1k to 1M rows:
// - fill_account_list with its layout, beside a QListView over a string model
//   holding the same texts sorted in the same order;
// - the configuration dialog's list, likewise, and the whole opening of the
//   dialog over the directory;
// - one Log against a directory of n accounts, beside one indexed read of the
//   login's row with the sqlite3 C API and one Argon2id verify: flat in n.
// Run with QT_QPA_PLATFORM=offscreen.

#include "book/configcompte.h"
#include "common/measure.h"
#include "login/logguer.h"
#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "toolkit/controls.h"
#include "toolkit/events.h"
#include "toolkit/form.h"
#include "toolkit/text_list.h"
#include "toolkit/text_order.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QUrl>

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// The toolbar's place in the window stack, below the panel.
class Toolbar : public tk::Form {
public:
    Toolbar() : tk::Form(QStringLiteral("base"), QStringLiteral("Base"), 2775, 255) {}

protected:
    void build(QWidget*) override {}
};

// Logins in no order, some of them twice, as access rows repeat logged-on ones.
QStringList shuffled_logins(long n) {
    QStringList out;
    out.reserve(n);
    for (long k = 0; k < n; ++k)
        out << store::fixed_login(
            QStringLiteral("User%1").arg(k % (n - n / 10), 7, 10, QChar(u'0')).toCaseFolded());
    for (long k = 0; k < n; k += 3)
        out[k] = out[k].toUpper(); // both cases, so the order is not the codes'
    std::mt19937 rng(7);
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

// The best way to show sorted texts: a plain list of texts sorted once, in a
// QListView over a string model, laid out on screen.
struct model_list {
    explicit model_list(const QListView* like) {
        window.resize(like->window()->size());
        view = new QListView(&window);
        view->setGeometry(like->geometry());
        view->setUniformItemSizes(true);
        view->setModel(&model);
        window.show();
    }
    void fill(QStringList texts) {
        tk::sort_texts(texts);
        model.setStringList(texts);
        bench::settle(view, model.rowCount());
    }
    QWidget window;
    QListView* view;
    QStringListModel model;
};

bool fill_benchmark() {
    login::Logguer& panel = login::logguer();
    panel.load(); // fills once and slides in
    auto* list = panel.control<QListWidget>(QStringLiteral("List"));
    model_list best(list);
    bench::series s("fill_account_list");
    for (long n : bench::sizes()) {
        store::reset_store();
        const QStringList logins = shuffled_logins(n);
        for (long k = 0; k < n; ++k) {
            if (k % 2 == 0)
                store::tab_actif.append({logins.at(k), QString()});
            else
                store::tab_acces.append({QStringLiteral("owner"), logins.at(k), false, false});
        }
        // The best side reads the same texts from the same tables.
        const auto texts = [] {
            QStringList t;
            t.reserve(store::nb_actif() + store::nb_acces());
            for (const store::compte_rec& r : store::tab_actif.rows())
                t << r.loggin;
            for (const store::acces_rec& r : store::tab_acces.rows())
                t << r.psd;
            return t;
        };
        const auto [o, b] = bench::interleaved(
            bench::runs_for(n),
            [&] {
                panel.fill_account_list();
                bench::settle(list, int(list->count())); // the list lays itself out
            },
            [&] { best.fill(texts()); });
        if (tk::list_rows(list) != best.model.stringList()) {
            std::fprintf(stderr, "fill_account_list: the rows differ from the model's\n");
            return false;
        }
        s.add(n, o, b);
    }
    panel.unload();
    store::reset_store();
    return s.report();
}

sqlite3* open_db(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray uri =
        (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"))
            .toUtf8();
    sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// A directory of n accounts in random order, `login` among them with a real
// verifier; the others hold verifiers of the right shape that nothing matches.
QString make_directory(const QTemporaryDir& dir, long n, const QString& login,
                       const QString& verifier) {
    const QString path = dir.filePath(QStringLiteral("bdd%1.db").arg(n));
    if (const tk::result made = store::create_database(path); !made.ok)
        qFatal("database: %s", qPrintable(made.error));
    sqlite3* db = open_db(path);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO compte VALUES (?, ?)", -1, &st, nullptr);
    const QByteArray fake = (QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$") + QString(22, u'A') +
                             u'$' + QString(43, u'B'))
                                .toUtf8();
    std::vector<long> order(size_t(n - 1));
    for (long k = 0; k < n - 1; ++k)
        order[size_t(k)] = k;
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    const auto put = [&](const QByteArray& l, const QByteArray& v) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, l.constData(), int(l.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
    };
    for (long k = 0; k < n - 1; ++k) {
        put(store::fixed_login(
                QStringLiteral("account%1").arg(order[size_t(k)], 7, 10, QChar(u'0')))
                .toUtf8(),
            fake);
        if (k == n / 2)
            put(store::fixed_login(login).toUtf8(), verifier.toUtf8());
    }
    if (n == 1)
        put(store::fixed_login(login).toUtf8(), verifier.toUtf8());
    sqlite3_finalize(st);
    // The directory is read by login; databases made before the index get it
    // from dockel-db upgrade.
    sqlite3_exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS compte_loggin ON compte (loggin)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// The least a log on must do: read the login's row by the index and verify the
// password once.
bool best_log(const QString& path, const QString& login, const QString& password) {
    sqlite3* db = open_db(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT pwd FROM compte WHERE loggin = ?", -1, &st, nullptr);
    const QByteArray l = store::fixed_login(login).toUtf8();
    sqlite3_bind_text(st, 1, l.constData(), int(l.size()), SQLITE_STATIC);
    bool ok = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray pw = store::fixed(password, 25).toUtf8();
        ok = crypto_pwhash_str_verify(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                      pw.constData(),
                                      static_cast<unsigned long long>(pw.size())) == 0;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

bool log_benchmark() {
    const QString login = QStringLiteral("zoe"), password = QStringLiteral("zoe's password");
    const QString verifier = store::hash_password(password);
    QTemporaryDir dir;
    bench::series s("Log", 1.2, true);
    double config_ms = 0;
    long config_n = 0;
    bench::series lists("configuration dialog's list");
    for (long n : bench::sizes()) {
        const QString path = make_directory(dir, n, login, verifier);
        store::settings().path = path;
        store::reset_store();
        store::start_up();
        login::Logguer& panel = login::logguer();
        panel.load();
        auto* psd = panel.control<QLineEdit>(QStringLiteral("txt_psd"));
        auto* pwd = panel.control<QLineEdit>(QStringLiteral("txt_pwd"));
        auto* log = panel.control<QPushButton>(QStringLiteral("btn_logguer"));
        auto* loa = panel.control<QLabel>(QStringLiteral("lbl_LOA"));
        bool all_ok = true;
        const auto [o, b] = bench::interleaved(
            bench::runs_for(n),
            [&] {
                psd->setText(login);
                pwd->setText(password);
                log->click();
                all_ok = all_ok && loa->text().startsWith(QStringLiteral("Loggued As "));
                store::tab_actif.remove(store::nb_actif() - 1); // ready for the next run
            },
            [&] { all_ok = best_log(path, login, password) && all_ok; });
        if (!all_ok) {
            std::fprintf(stderr, "Log: a log on did not succeed\n");
            return false;
        }
        s.add(n, o, b);
        if (n == bench::sizes().back()) {
            // Each statement is a round trip on a database server.
            const quint64 before = store::statements_sent();
            psd->setText(login);
            pwd->setText(password);
            log->click();
            store::tab_actif.remove(store::nb_actif() - 1);
            std::printf("one Log sends %llu statements (the login's rows, then load_actif_data "
                        "for 2 active accounts without rights: BEGIN, 2 q_acces, COMMIT), "
                        "whatever the directory's size\n",
                        static_cast<unsigned long long>(store::statements_sent() - before));
        }

        // The configuration dialog over the same directory: its list beside
        // the model view of the same texts, then the whole opening.
        book::Configcompte& dialog = book::configcompte();
        dialog.load();
        auto* lst = dialog.control<tk::TextList>(QStringLiteral("lst_cmpt"));
        model_list best(lst);
        const auto [lo, lb] = bench::interleaved(
            bench::runs_for(n),
            [&] {
                // The list as a new opening builds it: its design row only.
                tk::set_rows(lst, {QStringLiteral("lst_cmpt")});
                dialog.list_accounts();
                bench::settle(lst, int(lst->count()));
            },
            [&] {
                QStringList texts{QStringLiteral("lst_cmpt")};
                texts.reserve(1 + store::nb_compte());
                for (const store::compte_rec& r : store::tab_compte.rows())
                    texts.append(r.loggin);
                best.fill(texts);
            });
        if (tk::list_rows(lst) != best.model.stringList()) {
            std::fprintf(stderr, "configuration dialog: the rows differ from the model's\n");
            return false;
        }
        lists.add(n, lo, lb);
        dialog.unload();
        config_ms = bench::time_ms([&] {
            dialog.load();
            QCoreApplication::processEvents();
        });
        config_n = n;
        dialog.unload();
        panel.unload();
    }
    std::printf("configuration dialog opened over %ld accounts (directory read, list filled and "
                "laid out): %.0f ms\n",
                config_n, config_ms);
    const bool log_ok = s.report();
    return lists.report() && log_ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tk::set_step_floor(std::chrono::microseconds{0});
    Toolbar toolbar;
    toolbar.load();
    std::printf(
        "medians of interleaved runs [range]; lists checked row by row against the model\n");
    const bool fill = fill_benchmark();
    const bool log = log_benchmark();
    return fill && log ? 0 : 1;
}
