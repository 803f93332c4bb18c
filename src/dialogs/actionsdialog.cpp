/*
 * Edits one of three actions (play a sound, send mail, run a file) for one error condition, on a
 * stacked page chosen by the column that was clicked on the errors page. When built, the dialog
 * copies the condition's stored file names, play mode and mail list out of the page's working
 * configuration. The user can then change and test them, and they are written back only on Enable,
 * which also sets the action's matrix cell and redraws the row. Disable only rejects the dialog.
 * Shared dependencies (actions, opener, program folder, mail hooks) come from one static Services
 * object. The dialog deletes itself when it closes, and every close stops its test sound.
 */
#include "dialogs/actionsdialog.h"

#include "dialogs/errorspage.h"
#include "dialogs/addresslist.h"
#include "dialogs/prompts.h"
#include "engine/alarmactions.h"
#include "engine/mailer.h"
#include "model/emailaddress.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString fileName(const QString &path)
{
    // An empty path stays empty instead of going through QFileInfo.
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

int pageOfColumn(int column)
{
    // Maps the clicked column to a stack index; any other column falls through to the execute
    // page, though open accepts only the three action columns.
    switch (column) {
    case AlarmSound:
        return Taccionesatomar::SoundPage;
    case AlarmMail:
        return Taccionesatomar::MailPage;
    default:
        return Taccionesatomar::ExecutePage;
    }
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

Taccionesatomar::Services &Taccionesatomar::services()
{
    // A function-local static: created on the first call and shared by every dialog, so its hooks
    // must be set before a dialog uses them.
    static Services s;
    return s;
}

QString Taccionesatomar::noFileText()
{
    return QStringLiteral("Error: no file specified.");
}

QString Taccionesatomar::noAddressText()
{
    return QStringLiteral("Error: \nAn e-mail address must be entered.");
}

QString Taccionesatomar::lineBreakInNameText(const QString &path)
{
    return QStringLiteral("Error: the file name cannot contain a line break.\n") + path;
}

QString Taccionesatomar::missingSoundText(const QString &path)
{
    return QStringLiteral("Error: the sound file does not exist:\n") + path;
}

QString Taccionesatomar::missingFileText(const QString &path)
{
    return QStringLiteral("Error: the file does not exist:\n") + path;
}

Taccionesatomar *Taccionesatomar::open(ErrorsPage *page, int condition, int column)
{
    // A null page, a condition outside 0..ConditionCount-1, or any other column returns nullptr
    // without creating a dialog.
    if (!page || condition < 0 || condition >= ConditionCount
        || (column != AlarmSound && column != AlarmMail && column != AlarmExecute))
        return nullptr;
    auto *d = new Taccionesatomar(page, condition, column, page->window());
    // Application-modal without a nested event loop: the main window is blocked too,
    // and the caller returns at once; the dialog ends through its finished signal.
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    d->raise();
    d->activateWindow();
    // The returned pointer is valid only until the dialog closes, since the dialog then deletes
    // itself.
    return d;
}

void Taccionesatomar::registerOpener()
{
    // Installs the factory that the errors page calls; the returned pointer is dropped, because
    // the dialog ends on its own.
    ErrorsPage::actionDialogOpener() = [](ErrorsPage *page, int condition, int column) {
        open(page, condition, column);
    };
}

Taccionesatomar::Taccionesatomar(ErrorsPage *page, int condition, int column, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint), m_errors(page),
      m_condition(condition), m_column(column)
{
    setObjectName(QStringLiteral("Taccionesatomar"));
    // The dialog frees itself on close; neither open's caller nor the page may keep its pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Action"));
    setSizeGripEnabled(false);

    const AlarmConfig &config = page->working();
    // Working copies: Browse changes only these, and enableAction writes them back.
    m_soundFile = config.soundFile[size_t(condition)];
    m_execFile = config.execFile[size_t(condition)];

    m_pages = new QStackedWidget(this);
    // Added in sound, mail, execute order; pageOfColumn's indexes and the m_enable and m_disable
    // lists, filled in the same order, all depend on it.
    m_pages->addWidget(buildSoundPage());
    m_pages->addWidget(buildMailPage());
    m_pages->addWidget(buildExecutePage());
    m_pages->setCurrentIndex(pageOfColumn(column));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // On show: the stored data of the condition.
    showChosen(m_soundBox, m_soundFile);
    (config.soundOnce[size_t(condition)] == 1 ? m_once : m_loop)->setChecked(true);
    showChosen(m_execBox, m_execFile);
    QStringList book = AddressBook::load(services().programFolder);
    // Case-insensitive order, so "b@x" comes after "A@x" even though uppercase codes are lower.
    std::sort(book.begin(), book.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_addressBox->addItems(book);
    // No address is preselected, and the edit text starts empty.
    m_addressBox->setCurrentIndex(-1);
    m_addressBox->setEditText(QString());
    // The stored list is split on commas, blank parts are dropped and each address is trimmed, so
    // " a@x, ,b@x" gives the two rows a@x and b@x.
    for (const QString &a : config.mailList[size_t(condition)].split(u',', Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty())
            m_list->addItem(a.trimmed());
    refreshMark();

    // However it closes: the test sound stops (unless an alarm raised since plays).
    connect(this, &QDialog::finished, this, &Taccionesatomar::finishedClosing);
    adjustSize();
    // After adjustSize has fixed the size, the dialog's centre is moved onto the parent's centre.
    if (parent)
        move(parent->geometry().center() - rect().center());
}

Taccionesatomar::~Taccionesatomar() = default;

int Taccionesatomar::page() const
{
    return m_pages->currentIndex();
}

QPushButton *Taccionesatomar::enableButton() const
{
    // QList::value returns nullptr for a page with no button.
    return m_enable.value(page());
}

QPushButton *Taccionesatomar::disableButton() const
{
    return m_disable.value(page());
}

QPushButton *Taccionesatomar::button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // Enter never presses a button by itself
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QWidget *Taccionesatomar::pageHeader(const QString &name, const QString &description, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *l = new QVBoxLayout(header);
    l->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Action:"), header);
    auto *nameLabel = new QLabel(name, header);
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    auto *row = new QHBoxLayout;
    row->addWidget(title);
    row->addWidget(nameLabel, 1);
    l->addLayout(row);
    l->addWidget(wrapped(description, header));
    auto *rule = new QFrame(header);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    l->addWidget(rule);
    return header;
}

namespace {


QLineEdit *fileBox(QWidget *parent)
{
    // read-only: it shows the chosen file's name, the full path as its hint
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setMinimumWidth(260);
    return box;
}

} // namespace

// A page's "Enable" and "Disable", at its bottom right: Enable turns the action
// on with the page's data, Disable leaves the dialog with the action off.
QHBoxLayout *Taccionesatomar::enableButtons(QWidget *page)
{
    auto *enable = button(QStringLiteral("Enable"), page);
    auto *disable = button(QStringLiteral("Disable"), page);
    m_enable.append(enable);
    m_disable.append(disable);
    connect(enable, &QPushButton::clicked, this, &Taccionesatomar::enableAction);
    // Disable is a plain reject: the stored data and the matrix are left as they were.
    connect(disable, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(enable);
    row->addWidget(disable);
    return row;
}

QWidget *Taccionesatomar::buildSoundPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(pageHeader(QStringLiteral("Play alarm sound."),
                            QStringLiteral("Upon occurrence of the error, start playing the selected audio file."), page));
    l->addWidget(new QLabel(QStringLiteral("Press the browse button to select an audio file:"), page));
    m_soundBox = fileBox(page);
    auto *browse = button(QStringLiteral("Browse..."), page);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_soundBox, 1);
    fileRow->addWidget(browse);
    l->addLayout(fileRow);
    l->addWidget(new QLabel(QStringLiteral("It is recommended to check the audio volume."), page));
    m_soundTest = button(QStringLiteral("Test..."), page);
    m_soundStop = button(QStringLiteral("Stop"), page);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_soundTest);
    testRow->addWidget(m_soundStop);
    testRow->addStretch(1);
    l->addLayout(testRow);
    l->addWidget(new QLabel(QStringLiteral("Play mode:"), page));
    m_once = new QRadioButton(QStringLiteral("Only once."), page);
    m_loop = new QRadioButton(QStringLiteral("Play continuously."), page);
    auto *modes = new QButtonGroup(page);
    modes->addButton(m_once);
    modes->addButton(m_loop);
    // Only a default; the constructor then checks the stored mode.
    m_once->setChecked(true);
    l->addWidget(m_once);
    l->addWidget(m_loop);
    l->addWidget(wrapped(QStringLiteral("Once the alarm fires, you can stop it by pressing the button that can be "
                                        "found in the main program window."),
                         page));
    l->addStretch(1);
    l->addLayout(enableButtons(page));

    connect(browse, &QPushButton::clicked, this, &Taccionesatomar::browseSound);
    connect(m_soundTest, &QPushButton::clicked, this, &Taccionesatomar::testSound);
    connect(m_soundStop, &QPushButton::clicked, this, &Taccionesatomar::stopSound);
    // selecting "Only once." stops the test sound as "Stop" does
    connect(m_once, &QRadioButton::clicked, this, &Taccionesatomar::stopSound);
    return page;
}

QWidget *Taccionesatomar::buildMailPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(pageHeader(QStringLiteral("Send an information email."),
                            QStringLiteral("Upon occurrence of the error, an e-mail will be sent to every listed email "
                                           "address, with the type of error, time and other data."),
                            page));
    m_addressBox = new QComboBox(page);
    m_addressBox->setEditable(true);
    // the list is kept sorted here; Enter must not put the text in by itself
    m_addressBox->setInsertPolicy(QComboBox::NoInsert);
    m_addressBox->setMinimumWidth(260);
    m_addressBox->installEventFilter(this);
    // Both the combo box and its line edit are filtered, since the key presses of an editable box
    // reach the edit.
    m_addressBox->lineEdit()->installEventFilter(this);
    auto *add = button(QStringLiteral("Add email"), page);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_addressBox, 1);
    addRow->addWidget(add);
    l->addLayout(addRow);
    l->addWidget(new QLabel(QStringLiteral("Email list:"), page));
    m_list = new QListWidget(page);
    m_list->setMinimumHeight(110);
    auto *del = button(QStringLiteral("Delete"), page);
    auto *clear = button(QStringLiteral("Clear list"), page);
    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(del);
    listButtons->addWidget(clear);
    listButtons->addStretch(1);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(listButtons);
    l->addLayout(listRow);
    m_mailConfig = button(QStringLiteral("Email configuration..."), page);
    m_mark = new QLabel(QStringLiteral("*"), page);
    QFont bold = m_mark->font();
    bold.setBold(true);
    m_mark->setFont(bold);
    m_mark->setStyleSheet(QStringLiteral("color: red"));
    m_mark->setToolTip(QStringLiteral("The mail account is not configured."));
    auto *configRow = new QHBoxLayout;
    configRow->addWidget(m_mailConfig);
    configRow->addWidget(m_mark);
    configRow->addStretch(1);
    l->addLayout(configRow);
    // The program configuration window is not part of the program yet: until it is
    // registered, the button stays out of sight rather than do nothing.
    m_mailConfig->setVisible(bool(services().mailConfiguration));
    l->addLayout(enableButtons(page));

    connect(add, &QPushButton::clicked, this, &Taccionesatomar::addEmail);
    connect(del, &QPushButton::clicked, this, &Taccionesatomar::deleteEmail);
    connect(clear, &QPushButton::clicked, this, &Taccionesatomar::clearList);
    connect(m_mailConfig, &QPushButton::clicked, this, &Taccionesatomar::openMailConfiguration);
    return page;
}

QWidget *Taccionesatomar::buildExecutePage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(pageHeader(QStringLiteral("Execute a file."),
                            QStringLiteral("Upon occurrence of the error, the selected file will be executed."), page));
    l->addWidget(new QLabel(QStringLiteral("Press browse button to select a file:"), page));
    m_execBox = fileBox(page);
    auto *browse = button(QStringLiteral("Browse..."), page);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_execBox, 1);
    fileRow->addWidget(browse);
    l->addLayout(fileRow);
    l->addWidget(new QLabel(QStringLiteral("It is recommended to check that the file is executed correctly."), page));
    m_execTest = button(QStringLiteral("Test..."), page);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_execTest);
    testRow->addStretch(1);
    l->addLayout(testRow);
    l->addStretch(1);
    l->addLayout(enableButtons(page));

    connect(browse, &QPushButton::clicked, this, &Taccionesatomar::browseExecutable);
    connect(m_execTest, &QPushButton::clicked, this, &Taccionesatomar::testExecutable);
    return page;
}

void Taccionesatomar::showChosen(QLineEdit *box, const QString &path)
{
    box->setText(fileName(path));
    // The box shows only the name, with the full path as its tooltip; cursor position 0 keeps the
    // start of a long name in view.
    box->setToolTip(path);
    box->setCursorPosition(0);
}

QString Taccionesatomar::pickFile(const QString &title, const QString &filter)
{
    // The dialog starts in the program folder; an empty result counts as no choice.
    const QString path = Prompts::instance().openFileName(this, title, services().programFolder, filter);
    if (path.isEmpty())
        return QString();
    if (path.contains(u'\n') || path.contains(u'\r')) {
        // the project file keeps one value per line: such a name could not be stored
        Prompts::instance().message(this, lineBreakInNameText(path));
        return QString();
    }
    return path;
}

void Taccionesatomar::browseSound()
{
    // Linux names are case-sensitive: both spellings of the suffix are listed
    const QString path = pickFile(QStringLiteral("Buscar sonido..."),
                                  QStringLiteral("*.WAV (waveform audio) (*.[wW][aA][vV])"));
    // With no choice made, the earlier file stays as it was.
    if (path.isEmpty())
        return;
    m_soundFile = path;
    showChosen(m_soundBox, path);
}

void Taccionesatomar::browseExecutable()
{
    const QString path = pickFile(QStringLiteral("Seleccione archivo..."), QStringLiteral("All files (*)"));
    if (path.isEmpty())
        return;
    m_execFile = path;
    showChosen(m_execBox, path);
}

void Taccionesatomar::testSound()
{
    // A blank or whitespace-only path gives the no-file message; a path that is not a regular
    // file, whether missing or a folder, gives the missing-sound message.
    if (m_soundFile.trimmed().isEmpty()) {
        Prompts::instance().message(this, noFileText());
        return;
    }
    if (!QFileInfo(m_soundFile).isFile()) {
        Prompts::instance().message(this, missingSoundText(m_soundFile));
        return;
    }
    AlarmActions *actions = services().actions;
    // Without registered actions, the test does nothing and shows no message.
    if (!actions)
        return;
    // The number that PlayAlarm returns is kept, so stopSound can pass it back to StopAlarm; the
    // silence window opens just as it would for a real alarm.
    m_playNumber = actions->PlayAlarm(m_soundFile, m_once->isChecked());
    if (AlarmWindows *w = actions->windows())
        w->showSilenceWindow();
}

void Taccionesatomar::stopSound()
{
    // Reached from Stop, from "Only once." and from every close, through finishedClosing.
    if (AlarmActions *actions = services().actions)
        actions->StopAlarm(m_playNumber);
}

void Taccionesatomar::testExecutable()
{
    if (m_execFile.trimmed().isEmpty()) {
        Prompts::instance().message(this, noFileText());
        return;
    }
    // Unlike the sound check, this accepts a folder too; the opener then opens it like any other
    // path that is not a program.
    if (!QFileInfo::exists(m_execFile)) {
        Prompts::instance().message(this, missingFileText(m_execFile));
        return;
    }
    // the path as chosen, never through a shell or a command line built from text
    if (FileOpener *opener = services().opener)
        opener->open(m_execFile);
}

void Taccionesatomar::addEmail()
{
    AddressList::addTyped(this, m_addressBox, m_list, services().programFolder);
}

void Taccionesatomar::deleteEmail()
{
    AddressList::deleteSelected(m_list);
}

void Taccionesatomar::clearList()
{
    m_list->clear();
}

void Taccionesatomar::refreshMark()
{
    const auto &configured = services().mailAccountConfigured;
    // The mark shows only when the hook is set and reports that the account is not configured;
    // with no hook, it stays hidden.
    m_mark->setVisible(configured && !configured());
}

void Taccionesatomar::openMailConfiguration()
{
    const auto &open = services().mailConfiguration;
    if (!open)
        return;
    // The callback can run after the dialog is gone; the QPointer is null then, and refreshMark is
    // skipped.
    QPointer<Taccionesatomar> self(this);
    open(this, [self] {
        if (self)
            self->refreshMark();
    });
}

void Taccionesatomar::enableAction()
{
    // Writes straight into the page's working configuration, the same object the constructor read
    // from.
    AlarmConfig &config = m_errors->working();
    const size_t k = size_t(m_condition);
    switch (page()) {
    case SoundPage:
        // Each check returns before any write, so the dialog stays open and the configuration is
        // left unchanged.
        if (m_soundFile.trimmed().isEmpty()) {
            Prompts::instance().message(this, noFileText());
            return;
        }
        // Stored as 1 for once and 0 for loop, the values the constructor reads back.
        config.soundOnce[k] = m_once->isChecked() ? 1 : 0;
        config.soundFile[k] = m_soundFile;
        break;
    case MailPage: {
        if (m_list->count() == 0) {
            Prompts::instance().message(this, noAddressText());
            return;
        }
        QStringList addresses;
        for (int i = 0; i < m_list->count(); ++i)
            addresses << m_list->item(i)->text();
        // Joined with bare commas, the form the constructor splits: the rows a@x and b@x are
        // stored as "a@x,b@x".
        config.mailList[k] = addresses.join(u',');
        break;
    }
    // Any page other than sound and mail is the execute page.
    default:
        if (m_execFile.trimmed().isEmpty()) {
            Prompts::instance().message(this, noFileText());
            return;
        }
        config.execFile[k] = m_execFile;
        break;
    }
    // The action is switched on only after its data is stored; condition 2 on the sound column
    // sets matrix[2][AlarmSound] to 1.
    config.matrix[k][size_t(m_column)] = 1;
    // The row is redrawn before accept, which emits finished (stopping the test sound) and closes
    // the dialog, deleting it.
    m_errors->displayRow(m_condition);
    accept();
}

void Taccionesatomar::finishedClosing()
{
    // Connected to finished, so Enable, Disable and any other way of closing all stop the test
    // sound.
    stopSound();
}

bool Taccionesatomar::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the address box or its edit are looked at; everything else goes to the
    // base class.
    if ((watched == m_addressBox || watched == m_addressBox->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter adds the address; it never reaches a default button
            addEmail();
            // Returning true consumes the key, so the dialog never sees this Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
