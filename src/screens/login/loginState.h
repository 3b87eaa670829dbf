#pragma once
#include "common/screenState.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

// The sign-in screen: the cashier's e-mail and password, a sign-in with them (`login`) or with the
// demonstration account of the settings (`testLogin`), and the way to register in the web cabinet.
// A successful sign-in replaces the whole stack by the dashboard. Both sign-ins may run at once; each
// has its own progress flag and ends with its own dialog or move.
class LoginState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen states are made by the navigator")
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool loginInProgress READ loginInProgress NOTIFY progressChanged)
    Q_PROPERTY(bool testInProgress READ testInProgress NOTIFY progressChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY progressChanged)
    Q_PROPERTY(QString registrationLabel READ registrationLabel CONSTANT)
    Q_PROPERTY(QString headingFontFamily READ headingFontFamily CONSTANT)
public:
    // Which account a sign-in uses.
    enum class Account { Typed, Demo };

    explicit LoginState(AppContext &context, QObject *parent = nullptr);

    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);

    bool loginInProgress() const { return m_loginInProgress; }
    bool testInProgress() const { return m_testInProgress; }
    // The sign-in succeeded and the dashboard is on its way: the view covers itself.
    bool signedIn() const { return m_signedIn; }

    // "Реєстрація на " and the web cabinet's domain.
    QString registrationLabel() const;
    // The heading's font family; empty (the default font) when Nunito is not installed.
    QString headingFontFamily() const;

    // "Увійти" and confirming the password field: signs in with the typed texts, exactly as typed.
    Q_INVOKABLE void login();
    // "Тестувати": signs in with the demonstration account; the typed texts are neither read nor changed.
    Q_INVOKABLE void testLogin();
    // Opens the web cabinet's sign-in and registration form in the browser.
    Q_INVOKABLE void openRegistration();

    // The sign-in behind login() and testLogin(), for callers that wait for its end.
    QCoro::Task<> signIn(Account account);

signals:
    void emailChanged();
    void passwordChanged();
    // A sign-in started or ended.
    void progressChanged();

private:
    using ProgressFlag = bool LoginState::*;

    void setProgress(ProgressFlag flag);
    void finish(ProgressFlag flag, bool signedIn);
    void fail(ProgressFlag flag, const QString &title, const QString &message);

    QString m_email;
    QString m_password;
    bool m_loginInProgress = false;
    bool m_testInProgress = false;
    bool m_signedIn = false;
};

} // namespace tovira
