/*
 * Shows the project's daily log files in a viewer. On each show, the date list is rebuilt from the
 * logs folder and the first day's RTF file is parsed and drawn as coloured runs; other days load
 * when their row is picked. A separate find box sends its text and options to a forward search in
 * the view, and the editor button passes the current file to the openFile hook. When the log has
 * no project file, only the daily log path is shown and the date list stays empty. The openFile
 * and showMessage hooks default to the desktop services and a message box, and either can be
 * replaced.
 */
#include "alarms/historial.h"

#include "alarms/alarmwindows.h"
#include "alarms/richtext.h"
#include "engine/livelog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent), m_text(new QLineEdit(this)), m_wholeWord(new QCheckBox(QStringLiteral("Match whole word only"), this)),
      m_matchCase(new QCheckBox(QStringLiteral("Match case"), this)), m_next(new QPushButton(QStringLiteral("Find Next"), this))
{
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Find what:"), this));
    row->addWidget(m_text, 1);
    left->addLayout(row);
    left->addWidget(m_wholeWord);
    left->addWidget(m_matchCase);
    layout->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    right->addWidget(m_next);
    right->addWidget(cancel);
    right->addStretch(1);
    layout->addLayout(right);
    m_next->setDefault(true);
    // Find Next starts disabled and then follows the text box: it is enabled only while there is
    // text, so an empty search is never emitted.
    m_next->setEnabled(false);
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &t) { m_next->setEnabled(!t.isEmpty()); });
    // close hides the find box without deleting it, so its text and options stay for the next
    // search.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(m_next, &QPushButton::clicked, this, [this] {
        emit findNext(m_text->text(), m_wholeWord->isChecked(), m_matchCase->isChecked());
    });
}

THistorial::THistorial(const LiveLog &log, QWidget *parent)
    : QDialog(parent, Qt::Window), m_log(log), m_dates(new QListWidget(this)), m_view(new QTextEdit(this)),
      m_fileLabel(new QLabel(QStringLiteral("Project LOG"), this)),
      m_search(new QPushButton(QStringLiteral("Search text"), this)),
      m_editor(new QPushButton(QStringLiteral("Open with an editor"), this)), m_find(new FindDialog(this))
{
    setObjectName(QStringLiteral("Historial"));
    setWindowTitle(QStringLiteral("Program LOG"));
    setModal(false);
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("LOG viewer"), this));
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Select a date:"), this));
    left->addWidget(m_dates, 1);
    left->addWidget(new QLabel(QStringLiteral("(year,month,day)"), this));
    m_dates->setFixedWidth(130);
    body->addLayout(left);
    auto *right = new QVBoxLayout;
    QFont bold = m_fileLabel->font();
    bold.setBold(true);
    m_fileLabel->setFont(bold);
    right->addWidget(m_fileLabel);
    right->addWidget(m_view, 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_search);
    buttons->addWidget(m_editor);
    layout->addLayout(buttons);
    resize(820, 520);

    // Opening goes through a URL to the desktop services, so the file is opened with its
    // application and not run.
    openFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    showMessage = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    // currentRowChanged also fires while refresh and selectDate change the list; dateClicked
    // ignores those changes through m_filling.
    connect(m_dates, &QListWidget::currentRowChanged, this, &THistorial::dateClicked);
    connect(m_search, &QPushButton::clicked, this, [this] {
        // The same find box is reused each time; show and raise bring it forward even when it is
        // already open behind the viewer.
        m_find->show();
        m_find->raise();
    });
    connect(m_find, &FindDialog::findNext, this, &THistorial::searchText);
    connect(m_editor, &QPushButton::clicked, this, &THistorial::openWithEditor);
}

QList<THistorial::LogDay> THistorial::logDays(const QString &folder, const QString &name)
{
    QList<LogDay> days;
    // An empty name would be contained in every file name, so it yields no days at all.
    if (name.isEmpty())
        return days;
    // Files only, sorted by name; with a shared project prefix, names ending in yyyy-mm-dd sort in
    // date order.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const qsizetype at = entry.indexOf(name);
        // the name, then " yyyy-mm-dd.log.doc"
        if (entry.size() != LiveLog::dailyLogFileName(name, QDate(2000, 1, 1)).size() || at < 0)
            continue;
        // Takes the 10 characters after the name and one separator: with a 5-character name found
        // at index 0, indexes 6 to 15 become the date text.
        days.append({entry.mid(at + name.size() + 1, 10), entry});
    }
    return days;
}

QStringList THistorial::logDates(const QString &folder, const QString &name)
{
    QStringList dates;
    for (const LogDay &day : logDays(folder, name))
        dates << day.date;
    return dates;
}

QString THistorial::projectFileName() const
{
    // Log files are matched by the project's bare file name, not by its full path.
    return QFileInfo(m_log.projectFile()).fileName();
}

QString THistorial::fileOfRow(int row) const
{
    const QListWidgetItem *item = m_dates->item(row);
    // The full path is stored in the row's UserRole data, apart from the text shown; a row that
    // does not exist gives an empty path.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

bool THistorial::loadFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened or parsed returns false and leaves the view as it was.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    RtfReader reader;
    if (!reader.read(f.readAll()))
        return false;
    m_view->clear();
    appendRuns(m_view, reader.runs());
    // Puts the caret at the top, so the first search after loading starts from the beginning.
    m_view->moveCursor(QTextCursor::Start);
    return true;
}

void THistorial::refresh()
{
    // clear() changes the current row to -1; m_filling keeps dateClicked out of it.
    m_filling = true;
    m_dates->clear();
    m_filling = false;
    // Without a project file, only the daily log path is loaded, the list stays empty and the file
    // label keeps its old text.
    if (m_log.projectFile().isEmpty()) {
        const QString path = m_log.dailyLogPath();
        if (!loadFile(path) && showMessage)
            showMessage(QStringLiteral("Cannot open file \"") + QDir::toNativeSeparators(path) + QStringLiteral("\"."));
        return;
    }
    // Held through the whole fill and the setCurrentRow below, so that no row signal loads the
    // file a second time.
    m_filling = true;
    const QDir logs(m_log.logsFolder());
    for (const LogDay &day : logDays(logs.path(), projectFileName())) {
        auto *item = new QListWidgetItem(day.date, m_dates);
        item->setData(Qt::UserRole, logs.filePath(day.fileName));
    }
    if (m_dates->count() > 0) {
        // Row 0, the first name in sort order, is selected and loaded directly; unlike selectDate,
        // a failed load here shows no message.
        m_dates->setCurrentRow(0);
        const QString path = fileOfRow(0);
        if (loadFile(path))
            m_fileLabel->setText(QStringLiteral("File: ") + QFileInfo(path).fileName());
    }
    m_filling = false;
}

void THistorial::dateClicked(int row)
{
    // Only real user changes to a valid row load a file.
    if (!m_filling && row >= 0)
        selectDate(row);
}

bool THistorial::selectDate(int row)
{
    if (row < 0 || row >= m_dates->count())
        return false;
    // The selection is moved only when it differs, and under m_filling, so the change does not
    // come back through dateClicked and load the file twice.
    if (m_dates->currentRow() != row) {
        m_filling = true;
        m_dates->setCurrentRow(row);
        m_filling = false;
    }
    const QString path = fileOfRow(row);
    // On failure the row stays selected while the view keeps the previous file.
    if (!loadFile(path)) {
        if (showMessage)
            showMessage(QStringLiteral("Cannot open file \"") + QDir::toNativeSeparators(path) + QStringLiteral("\"."));
        return false;
    }
    m_fileLabel->setText(QStringLiteral("File: ") + QFileInfo(path).fileName());
    m_view->setFocus();
    return true;
}

bool THistorial::searchText(const QString &text, bool wholeWord, bool matchCase)
{
    QTextDocument::FindFlags flags;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    // from the end of the selection, or the caret, forward to the end of the text
    const QTextCursor found = m_view->document()->find(text, m_view->textCursor(), flags);
    if (found.isNull()) {
        if (showMessage)
            showMessage(QStringLiteral("Not found."));
        return false;
    }
    // Selecting the hit moves the cursor there, which is where the next search starts.
    m_view->setTextCursor(found);
    m_view->ensureCursorVisible();
    m_view->setFocus();
    return true;
}

void THistorial::openWithEditor()
{
    QString path;
    // Same choice as refresh: the daily log when there is no project file, otherwise the selected
    // row's file; with no row selected, nothing opens.
    if (m_log.projectFile().isEmpty())
        path = m_log.dailyLogPath();
    else if (m_dates->currentRow() >= 0)
        path = fileOfRow(m_dates->currentRow());
    if (!path.isEmpty() && openFile)
        openFile(path);
}

void THistorial::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is rebuilt on every show, so log files written while the viewer was hidden appear.
    refresh();
}
