#pragma once

#include "engine/mailer.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class PasswordKeeper;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The program-level settings the configuration window edits (the password apart:
// it goes to the password keeper).
struct ProgramConfiguration {
    bool startWithSystem = false;
    bool openLastProject = true;
    bool startAnalysisOnLoad = false;
    QString mailFromName;
    QString mailFromAddress;
    QString mailServer;
    QString mailPort;
    QString mailUser;
    bool mailAuthenticate = false;
};

// TConfiguracion: the program configuration window. It lives for the whole run
// and fills its boxes from the settings each time it becomes visible; Apply hands
// the boxes to the program, Cancel and the close box drop what was typed.
class TConfiguracion : public QDialog
{
    Q_OBJECT
public:
    enum PageIndex { GeneralPage = 0, MailPage = 1 };

    struct Hooks {
        // the settings in force
        std::function<ProgramConfiguration()> current;
        // takes the applied values; returns whether the program now starts with the system
        std::function<bool(const ProgramConfiguration &)> apply;
        // "Test...": sends the test message, or returns the text to show instead
        std::function<QString(const TestMailValues &)> sendTest;
    };

    TConfiguracion(Hooks hooks, PasswordKeeper *keeper, QWidget *parent = nullptr);

    void setPage(int page);
    int page() const;
    // Shows the window, or brings it forward when shown. A shown modeless window
    // asked for modally becomes modal without being refilled; every window is
    // modeless again once it closes.
    void showWindow(bool modal);

    // The controls, for the tests.
    QTabWidget *pages() const { return m_pages; }
    QCheckBox *startWithSystemBox() const { return m_startWithSystem; }
    QCheckBox *openLastProjectBox() const { return m_openLast; }
    QCheckBox *startAnalysisBox() const { return m_startAnalysis; }
    QLineEdit *fromNameBox() const { return m_fromName; }
    QLineEdit *fromAddressBox() const { return m_fromAddress; }
    QLineEdit *toNameBox() const { return m_toName; }
    QLineEdit *toAddressBox() const { return m_toAddress; }
    QLineEdit *subjectBox() const { return m_subject; }
    QLineEdit *serverBox() const { return m_server; }
    QLineEdit *portBox() const { return m_port; }
    QLineEdit *userBox() const { return m_user; }
    QCheckBox *passBox() const { return m_pass; }
    QLineEdit *passwordBox() const { return m_password; }
    QLabel *passwordNotice() const { return m_notice; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void FormShow();
    void Apply();
    void TestClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildMailPage();
    void applyStartRule();
    void refreshNotice();
    void passwordRead();

    Hooks m_hooks;
    QPointer<PasswordKeeper> m_keeper;
    bool m_passwordEdited = false;
    bool m_keepBoxes = false;

    QTabWidget *m_pages = nullptr;
    QCheckBox *m_startWithSystem = nullptr;
    QCheckBox *m_openLast = nullptr;
    QCheckBox *m_startAnalysis = nullptr;
    QLineEdit *m_fromName = nullptr;
    QLineEdit *m_fromAddress = nullptr;
    QLineEdit *m_toName = nullptr;
    QLineEdit *m_toAddress = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_user = nullptr;
    QCheckBox *m_pass = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};
