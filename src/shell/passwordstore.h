#pragma once

#include "dialogs/passwordkeeper.h"

#include <QPointer>

class QWidget;
namespace QKeychain { class Job; }

// The mail account's password, kept in the system keyring (Secret Service through
// QtKeychain): one entry per program folder, service "Centinex", key "smtp:" and
// the folder's canonical path. Every keyring call is an asynchronous job whose
// result comes back to the store, never to a window.
//
// The settings file's "P" (the old scrambled form) is a fallback the user agreed
// to, or a value left by an older version: it is moved into the keyring as soon as
// a keyring answers and removed from the file only once the keyring confirmed.
// Only this store writes or removes P.
class PasswordStore : public PasswordKeeper
{
    Q_OBJECT
public:
    explicit PasswordStore(const QString &programFolder, QObject *parent = nullptr);

    static QString serviceName() { return QStringLiteral("Centinex"); }
    // "smtp:" + the program folder's canonical path.
    QString key() const { return m_key; }
    QString settingsPath() const { return m_iniPath; }

    // Start-up: `storedP` is the settings file's P as read (empty when absent).
    // With P: its password is known at once and moved into the keyring. Without:
    // the keyring is read.
    void start(const QString &storedP);

    QString password() const override { return m_password; }
    bool passwordKnown() const override { return m_known; }
    QString notice() const override;
    void store(const QString &password) override;

    // Whether the settings file holds the password (the scrambled fallback).
    bool passwordInSettingsFile() const { return m_inIni; }
    // Whether the keyring answered the last job (false before any answer).
    bool keyringAvailable() const { return m_keyringOk; }
    QString keyringError() const { return m_error; }
    bool isWaiting() const { return m_pending > 0; }

    // The window the consent question is shown over (may vanish; then none).
    void setPromptParent(QWidget *parent) { m_promptParent = parent; }

    // The texts of the password's notice and of the consent question.
    static QString keyringNotice() { return QStringLiteral("The password is kept in the system keyring."); }
    static QString waitingNotice() { return QStringLiteral("Waiting for the system keyring..."); }
    static QString unavailableNotice(const QString &reason);
    static QString iniNotice() { return QStringLiteral("The password is kept in Centinex.ini, scrambled, not encrypted."); }
    static QString memoryNotice() { return QStringLiteral("The password is kept until Centinex closes."); }
    static QString consentQuestion(const QString &reason);
    static QString notStorableText();

signals:
    // A read at start-up failed for another reason than "not found".
    void readFailed(const QString &reason);
    // A job ended (for the tests and the shell).
    void jobFinished();

private:
    void startJob(QKeychain::Job *job, int generation);
    void finished(QKeychain::Job *job, int generation);
    void keyringFailed(const QString &reason);
    void keyringAnswered();
    // The settings file's P.
    bool writeP(const QString &scrambled);
    void removeP();
    void askToKeepInFile(const QString &reason);

    QString m_iniPath;
    QString m_key;
    QString m_password;
    bool m_known = false;
    bool m_inIni = false;
    bool m_keyringOk = false;
    bool m_answered = false;
    QString m_error;
    int m_pending = 0;
    int m_generation = 0;        // a newer password makes older results stale
    QPointer<QWidget> m_promptParent;
};
