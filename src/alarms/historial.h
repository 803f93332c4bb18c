#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class LiveLog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

// The find box of the log viewer: the text, whole word, match case, "Find Next".
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FindDialog(QWidget *parent = nullptr);
    QLineEdit *textBox() const { return m_text; }
    QCheckBox *wholeWordBox() const { return m_wholeWord; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QPushButton *findNextButton() const { return m_next; }

signals:
    void findNext(const QString &text, bool wholeWord, bool matchCase);

private:
    QLineEdit *m_text;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
    QPushButton *m_next;
};

// "Program LOG": the days for which the current project has a log file, one
// day shown at a time, a text search and "Open with an editor".
class THistorial : public QDialog
{
    Q_OBJECT

public:
    explicit THistorial(const LiveLog &log, QWidget *parent = nullptr);

    // Opens a file with its default application (never runs it); the desktop services by default.
    std::function<void(const QString &)> openFile;
    // Shows a message ("Not found.", a file that cannot be opened); a message box by default.
    std::function<void(const QString &)> showMessage;

    // A listed day: the text shown ("yyyy-mm-dd") and the name of the file it came from.
    struct LogDay {
        QString date;
        QString fileName;
    };
    // The log files in `folder` that belong to the project file name, in name
    // order: names exactly 19 characters longer that contain it, each with the
    // 10 characters that follow the project's file name and its blank.
    static QList<LogDay> logDays(const QString &folder, const QString &projectFileName);
    static QStringList logDates(const QString &folder, const QString &projectFileName);

    // Rebuilds the date list and loads the first day (every show does this).
    void refresh();
    // Selects a date of the list and loads its file; false when the file cannot be read.
    bool selectDate(int row);
    // Searches forward from the end of the selection; false (after "Not found.") when nothing follows.
    bool searchText(const QString &text, bool wholeWord, bool matchCase);
    void openWithEditor();

    QListWidget *dateList() const { return m_dates; }
    QTextEdit *view() const { return m_view; }
    QLabel *fileLabel() const { return m_fileLabel; }
    FindDialog *findDialog() const { return m_find; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *editorButton() const { return m_editor; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString projectFileName() const;
    // The file a row of the date list was made from (kept with the row).
    QString fileOfRow(int row) const;
    bool loadFile(const QString &path);
    void dateClicked(int row);

    const LiveLog &m_log;
    QListWidget *m_dates;
    QTextEdit *m_view;
    QLabel *m_fileLabel;
    QPushButton *m_search;
    QPushButton *m_editor;
    FindDialog *m_find;
    bool m_filling = false;
};
