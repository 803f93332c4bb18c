#pragma once

#include <QObject>
#include <QString>

// Where the mail account's password lives, as the configuration window sees it:
// the password known now, a text saying where it is kept, and the way to store a
// new one. The shell's keeper works on the system keyring; the tests use their own.
class PasswordKeeper : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The password as known now (empty while the keyring has not answered).
    virtual QString password() const = 0;
    // False while the start-up read of the password has not answered.
    virtual bool passwordKnown() const = 0;
    // The line(s) shown under the password box.
    virtual QString notice() const = 0;
    // A new password to keep (an empty one removes it).
    virtual void store(const QString &password) = 0;

signals:
    // The start-up read answered: password() holds what was found.
    void passwordRead();
    // notice() changed.
    void noticeChanged();
};
