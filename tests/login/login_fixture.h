#pragma once

#include "store/fixed_text.h"

// What the Login panel's tests share: a database of their own with a few
// accounts, a stand-in toolbar below the panel, clicks and typing at the panel's
// controls, the dialogs that the panel waits for, and reads of the database file.

#include "login/logguer.h"
#include "temp_db.h"
#include "test_support.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace logintest {

// Acts on a dialog once it is shown modally, that is after its slide-in, from
// inside the wait of the click that opened it. Stops looking when destroyed.
// The action must close the dialog; if it does not (a step of it failed), the
// test fails and the dialog is unloaded, so the click's wait ends at once.
class WhenModal {
public:
    WhenModal(tk::Form& dialog, std::function<void()> act);
    ~WhenModal();
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;
    bool ran = false;

private:
    std::unique_ptr<QTimer> timer_;
};

class Fixture {
public:
    // The accounts of a fresh database; their verifiers are made once.
    explicit Fixture(QList<QPair<QString, QString>> accounts);

    // A new database file with the accounts and the access rows, the store as at
    // start-up, then the stand-in toolbar and the Login panel loaded above it.
    void start(const QList<QPair<QString, QString>>& access = {});
    void stop();

    // Logs an account of the fixture on behind the panel's back, as a Log would
    // leave the tables, and refills the list.
    void log_on(const QString& login);

    QString verifier(const QString& login) const { return verifiers_.value(login); }
    QString password(const QString& login) const;
    const test::TempDb& db() const { return *db_; }

    // The database file read with a connection of the test's own.
    QStringList stored_logins() const;
    // The stored verifier of a login in its 50-unit form; none without a row.
    std::optional<QString> stored_pwd(const QString& login) const;

    // The panel's controls.
    template <class T> T* at(const char* name) const {
        return login::logguer().control<T>(QLatin1String(name));
    }
    void click(const char* button) const;
    void type(const char* box, const QString& text) const;
    QString loa() const;
    QString aa() const;
    QStringList rows() const;
    // Selects exactly these rows of List, by index, with clicks (Ctrl for more).
    void select(const QList<int>& rows) const;
    // The index of the first row of List with this (padded) text.
    int row_of(const QString& login) const;

    test::TestScreen screen;
    test::ThrowingFailures failures;
    test::StandIn toolbar{QStringLiteral("base"), 2775, 255};

private:
    std::unique_ptr<test::TempDb> db_;
    QList<QPair<QString, QString>> accounts_;
    QHash<QString, QString> verifiers_;
};

// Types into a dialog's boxes and presses one of its buttons.
void fill_and_press(tk::Form& dialog, const QList<QPair<const char*, QString>>& boxes,
                    const char* button);

} // namespace logintest
