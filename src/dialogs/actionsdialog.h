#pragma once

#include <QDialog>

#include <functional>

class AlarmActions;
class ErrorsPage;
class FileOpener;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// Taccionesatomar: the data of one action of one error condition, edited on the
// working alarm configuration of the properties window that opened it (single or
// multiple mode alike): the sound file and play mode, the mail list, or the file
// to execute. "Enable" stores the data and switches the action on; "Disable",
// Esc and the window's close box change nothing.
//
// Shown application-modal without an event loop of its own (show(), then its
// finished signal); it destroys itself when it closes.
class Taccionesatomar : public QDialog
{
    Q_OBJECT
public:
    enum PageIndex { SoundPage = 0, MailPage = 1, ExecutePage = 2 };

    // What the dialog works with, set once by the program (the tests set their own).
    struct Services {
        AlarmActions *actions = nullptr;      // PlayAlarm / StopAlarm and the silence window
        FileOpener *opener = nullptr;         // "Test..." of the execute page
        QString programFolder;                // the address book and the start folder of "Browse..."
        std::function<bool()> mailAccountConfigured;   // the "*" mark is shown while false
        // "Email configuration...": opens the program configuration on its mail page,
        // application-modal, and calls done when it closes. Empty: the button is hidden.
        std::function<void(QWidget *over, std::function<void()> done)> mailConfiguration;
    };
    static Services &services();

    // Opens the dialog for condition k and action column 2 (sound), 3 (e-mail) or 4 (execute) of a page.
    static Taccionesatomar *open(ErrorsPage *page, int condition, int column);
    // Registers open() as the errors page's action dialog.
    static void registerOpener();

    Taccionesatomar(ErrorsPage *page, int condition, int column, QWidget *parent = nullptr);
    ~Taccionesatomar() override;

    int condition() const { return m_condition; }
    int column() const { return m_column; }
    int page() const;

    // The chosen files (full paths) of the sound and execute pages.
    QString chosenSound() const { return m_soundFile; }
    QString chosenExecutable() const { return m_execFile; }
    quint64 testPlayNumber() const { return m_playNumber; }

    // The buttons' actions.
    void browseSound();
    void testSound();
    void stopSound();
    void browseExecutable();
    void testExecutable();
    void addEmail();
    void deleteEmail();
    void clearList();
    void openMailConfiguration();
    void enableAction();

    static QString noFileText();
    static QString noAddressText();
    static QString lineBreakInNameText(const QString &path);
    static QString missingSoundText(const QString &path);
    static QString missingFileText(const QString &path);

    // The controls, for the tests and the screenshots.
    QLineEdit *soundBox() const { return m_soundBox; }
    QLineEdit *executeBox() const { return m_execBox; }
    QRadioButton *onceButton() const { return m_once; }
    QRadioButton *loopButton() const { return m_loop; }
    QComboBox *addressBox() const { return m_addressBox; }
    QListWidget *addressList() const { return m_list; }
    QLabel *mailMark() const { return m_mark; }
    QPushButton *enableButton() const;
    QPushButton *disableButton() const;
    QPushButton *mailConfigurationButton() const { return m_mailConfig; }
    QPushButton *soundTestButton() const { return m_soundTest; }
    QPushButton *soundStopButton() const { return m_soundStop; }
    QPushButton *executeTestButton() const { return m_execTest; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *enableButtons(QWidget *page);
    QWidget *buildSoundPage();
    QWidget *buildMailPage();
    QWidget *buildExecutePage();
    QWidget *pageHeader(const QString &name, const QString &description, QWidget *parent);
    QPushButton *button(const QString &text, QWidget *parent);
    // A file picked with "Browse...", refused when its name holds a line break.
    QString pickFile(const QString &title, const QString &filter);
    void showChosen(QLineEdit *box, const QString &path);
    void refreshMark();
    void finishedClosing();

    ErrorsPage *m_errors;
    int m_condition;
    int m_column;
    QString m_soundFile;
    QString m_execFile;
    quint64 m_playNumber = 0;
    QStackedWidget *m_pages;
    QList<QPushButton *> m_enable;
    QList<QPushButton *> m_disable;
    QLineEdit *m_soundBox = nullptr;
    QRadioButton *m_once = nullptr;
    QRadioButton *m_loop = nullptr;
    QPushButton *m_soundTest = nullptr;
    QPushButton *m_soundStop = nullptr;
    QComboBox *m_addressBox = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_mark = nullptr;
    QPushButton *m_mailConfig = nullptr;
    QLineEdit *m_execBox = nullptr;
    QPushButton *m_execTest = nullptr;
};
