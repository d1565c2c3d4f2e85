/*
 * Drives the real Login panel with simulated mouse and key events over a temporary database. start
 * fills that database with verifiers hashed once in the constructor, resets the store and loads
 * the forms; stop unloads the forms before it drops the database. A dialog that blocks the click
 * that opened it is answered by WhenModal, whose timer fires inside that wait and can hand over to
 * fill_and_press.
 */
#include "login_fixture.h"

#include "store/database.h"
#include "store/fixed_text.h"
#include "store/loads.h"
#include "store/passwords.h"
#include "store/tables.h"
#include "toolkit/controls.h"

#include <QtTest>

namespace logintest {

WhenModal::WhenModal(tk::Form& dialog, std::function<void()> act) : timer_(new QTimer) {
    timer_->setInterval(0);
    // The timer fires whenever an event loop is idle, including the nested one that a modal dialog
    // waits in. The dialog is held by reference and must outlive this object; the action is
    // copied.
    QObject::connect(timer_.get(), &QTimer::timeout, [this, &dialog, act] {
        // During the slide the dialog is visible but not yet modal.
        QWidget* w = dialog.widget();
        if (!w || !w->isVisible() || w->windowModality() != Qt::ApplicationModal)
            return;
        // Stopped before the action, since a click in it can run the event loop and a live timer
        // would then start the action a second time.
        timer_->stop();
        ran = true;
        act();
        // Every action ends by closing the dialog. One that stopped short (a
        // failed step returns from it) would leave the click waiting until the
        // test's timeout: the dialog goes, so the wait ends and the test reports.
        if (dialog.loaded()) {
            if (!QTest::currentTestFailed())
                QTest::qFail("the dialog was still open after its action", __FILE__, __LINE__);
            dialog.unload();
        }
    });
    timer_->start();
}

WhenModal::~WhenModal() {
    timer_->stop();
}

Fixture::Fixture(QList<QPair<QString, QString>> accounts) : accounts_(std::move(accounts)) {
    // One verifier per account serves both the database and the active table, so tests can compare
    // the stored text exactly.
    for (const auto& [login, password] : accounts_)
        verifiers_.insert(login, store::hash_password(password));
}

QString Fixture::password(const QString& login) const {
    for (const auto& [l, p] : accounts_)
        if (l == login)
            return p;
    return {};
}

void Fixture::start(const QList<QPair<QString, QString>>& access) {
    db_ = std::make_unique<test::TempDb>();
    VERIFY_DONE(db_->made());
    for (const auto& [login, password] : accounts_)
        VERIFY_DONE(db_->add_compte(login, verifiers_.value(login)));
    for (const auto& [login, psd] : access)
        VERIFY_DONE(db_->add_acces(login, psd, true, false));

    store::reset_store();
    store::start_up();
    toolbar.load();
    login::logguer().load();
    QCOMPARE(test::stack_names(), (QStringList{QStringLiteral("base"), QStringLiteral("logguer")}));
}

void Fixture::stop() {
    tk::unload_all_forms();
    db_.reset();
}

void Fixture::log_on(const QString& login) {
    // A login outside the fixture would get an empty verifier, because QHash::value returns a
    // default for an unknown key.
    store::tab_actif.append({store::fixed_login(login), verifiers_.value(login)});
    store::load_actif_data();
    login::logguer().fill_account_list();
}

QStringList Fixture::stored_logins() const {
    return db_->stored_logins();
}

std::optional<QString> Fixture::stored_pwd(const QString& login) const {
    namespace schema = store::schema;
    static constexpr const char* pwd[] = {schema::col::pwd};
    const auto rows = db_->rows(schema::select(schema::compte, pwd, schema::col::loggin), {login});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().at(0).toString();
}

void Fixture::click(const char* button) const {
    auto* b = at<QPushButton>(button);
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void Fixture::type(const char* box, const QString& text) const {
    auto* e = at<QLineEdit>(box);
    QVERIFY2(e, box);
    // Clearing first makes the typed text replace the old one; the comparison afterwards catches
    // dropped keys, for example by a length limit.
    e->clear();
    QTest::keyClicks(e, text);
    QCOMPARE(e->text(), text);
}

QString Fixture::loa() const {
    return at<QLabel>("lbl_LOA")->text();
}
QString Fixture::aa() const {
    return at<QLabel>("lbl_AA")->text();
}
QStringList Fixture::rows() const {
    return tk::list_rows(at<QListWidget>("List"));
}

void Fixture::select(const QList<int>& rows) const {
    auto* list = at<QListWidget>("List");
    list->clearSelection();
    bool first = true;
    for (int r : rows) {
        QListWidgetItem* item = list->item(r);
        QVERIFY(item);
        // A row scrolled out of view has its rectangle outside the viewport, where a click would
        // miss it.
        list->scrollToItem(item);
        const QRect place = list->visualItemRect(item);
        // For {1, 3}, row 1 gets a plain click and row 3 a Ctrl click that adds to it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          first ? Qt::NoModifier : Qt::ControlModifier, place.center());
        first = false;
    }
    QCOMPARE(list->selectedItems().size(), rows.size());
}

int Fixture::row_of(const QString& login) const {
    // Gives -1 when no row matches.
    return static_cast<int>(rows().indexOf(store::fixed_login(login)));
}

void fill_and_press(tk::Form& dialog, const QList<QPair<const char*, QString>>& boxes,
                    const char* button) {
    // Keys are added to what a box already holds, so the boxes must start empty for an exact text.
    // An empty list goes straight to the button.
    for (const auto& [name, text] : boxes) {
        auto* e = dialog.control<QLineEdit>(QLatin1String(name));
        QVERIFY2(e, name);
        QTest::keyClicks(e, text);
    }
    auto* b = dialog.control<QPushButton>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace logintest
