/*
 * Program configuration dialog with a General tab of start options and a tab for the mail account.
 * FormShow fills the boxes from the current hook each time the program shows the window, Apply
 * gathers them into a ProgramConfiguration for the apply hook, and TestClick hands the typed
 * account to the sendTest hook. The password goes through the PasswordKeeper instead: it is stored
 * only after the user has typed in the box, and a password read later fills the box only while it
 * is untouched. showWindow switches between modeless and application-modal showings.
 */
#include "dialogs/configurationwindow.h"

#include "dialogs/passwordkeeper.h"
#include "dialogs/prompts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shown in a sender box when the stored value is blank; Apply then saves this text unless the user
// replaces it.
const QString NoSender = QStringLiteral("-Centinex-");

// A line edit with an object name, so each box can be found by name.
QLineEdit *box(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TConfiguracion::TConfiguracion(Hooks hooks, PasswordKeeper *keeper, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_hooks(std::move(hooks))
    , m_keeper(keeper)
{
    setObjectName(QStringLiteral("Configuracion"));
    setWindowTitle(QStringLiteral("Configuration"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_pages->addTab(buildMailPage(), QStringLiteral("Email configuration"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setObjectName(QStringLiteral("Button2"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Button3"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // OK runs the full Apply, including the keeper and the apply hook, before the dialog closes.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(m_apply, &QPushButton::clicked, this, &TConfiguracion::Apply);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // However the dialog closes (OK, Cancel or the close box), it returns to non-modal.
    connect(this, &QDialog::finished, this, [this] { setWindowModality(Qt::NonModal); });
    // With no keeper, the password box is always filled empty, Apply stores no password and the
    // notice stays blank.
    if (m_keeper) {
        connect(m_keeper, &PasswordKeeper::passwordRead, this, &TConfiguracion::passwordRead);
        connect(m_keeper, &PasswordKeeper::noticeChanged, this, &TConfiguracion::refreshNotice);
    }
}

QWidget *TConfiguracion::buildGeneralPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *group = new QGroupBox(QStringLiteral("Start options"), page);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_startWithSystem = new QCheckBox(QStringLiteral("Start the application at operating system startup."), group);
    m_startWithSystem->setObjectName(QStringLiteral("CheckBox1"));
    m_openLast = new QCheckBox(QStringLiteral("When the application starts, load the latest open project."), group);
    m_openLast->setObjectName(QStringLiteral("CheckBox2"));
    m_startAnalysis = new QCheckBox(QStringLiteral("Starting the network analysis automatically."), group);
    m_startAnalysis->setObjectName(QStringLiteral("CheckBox3"));
    auto *g = new QVBoxLayout(group);
    g->addWidget(m_startWithSystem);
    g->addWidget(m_openLast);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addWidget(m_startAnalysis);
    g->addLayout(indent);
    auto *l = new QVBoxLayout(page);
    l->addWidget(group);
    l->addStretch(1);
    // Ties "start the analysis" to "load the latest project" whenever the user toggles the latter.
    connect(m_openLast, &QCheckBox::toggled, this, &TConfiguracion::applyStartRule);
    return page;
}

QWidget *TConfiguracion::buildMailPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *intro = new QLabel(QStringLiteral("Configuring the mail account for all the tasks that require this service, "
                                            "such as error notifications in the analysis of the network."),
                             page);
    intro->setWordWrap(true);
    auto *note = new QLabel(QStringLiteral("* This configuration will be used for all projects."), page);

    auto *from = new QGroupBox(QStringLiteral("From:"), page);
    m_fromName = box(from, "Edit1");
    m_fromAddress = box(from, "Edit2");
    auto *fromForm = new QFormLayout(from);
    fromForm->addRow(QStringLiteral("Name:"), m_fromName);
    fromForm->addRow(QStringLiteral("Email:"), m_fromAddress);

    auto *to = new QGroupBox(QStringLiteral("To: (Only for test)"), page);
    m_toName = box(to, "Edit3");
    m_toAddress = box(to, "Edit4");
    auto *toForm = new QFormLayout(to);
    toForm->addRow(QStringLiteral("Name:"), m_toName);
    toForm->addRow(QStringLiteral("Email:"), m_toAddress);

    auto *subject = new QGroupBox(QStringLiteral("Subject: (Only for test)"), page);
    m_subject = box(subject, "Edit5");
    m_subject->setText(QStringLiteral("Warning message example -Centinex-"));
    auto *subjectLayout = new QVBoxLayout(subject);
    subjectLayout->addWidget(m_subject);

    auto *serverGroup = new QGroupBox(QStringLiteral("SMTP Server"), page);
    m_server = box(serverGroup, "Edit6");
    m_port = box(serverGroup, "Edit7");
    m_port->setMaximumWidth(70);
    auto *serverLayout = new QGridLayout(serverGroup);
    serverLayout->addWidget(m_server, 0, 0);
    serverLayout->addWidget(new QLabel(QStringLiteral("Port"), serverGroup), 0, 1);
    serverLayout->addWidget(m_port, 0, 2);

    auto *userGroup = new QGroupBox(QStringLiteral("User Identification (only if required by the server)"), page);
    m_user = box(userGroup, "Edit8");
    m_pass = new QCheckBox(QStringLiteral("Pass:"), userGroup);
    m_pass->setObjectName(QStringLiteral("CheckBox4"));
    m_password = box(userGroup, "Edit9");
    m_password->setEchoMode(QLineEdit::Password);
    // one "*" for each character, whatever the style would draw
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_notice = new QLabel(userGroup);
    m_notice->setObjectName(QStringLiteral("LabelPasswordNotice"));
    m_notice->setWordWrap(true);
    auto *userLayout = new QGridLayout(userGroup);
    userLayout->addWidget(new QLabel(QStringLiteral("User"), userGroup), 0, 0);
    userLayout->addWidget(m_user, 0, 1);
    userLayout->addWidget(m_pass, 1, 0);
    userLayout->addWidget(m_password, 1, 1);
    userLayout->addWidget(m_notice, 2, 0, 1, 2);

    auto *remark = new QLabel(QStringLiteral("It is recommended to check the mail reception."), page);
    m_test = new QPushButton(QStringLiteral("Test..."), page);
    m_test->setObjectName(QStringLiteral("Button4"));
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(remark, 1);
    testRow->addWidget(m_test);

    auto *l = new QVBoxLayout(page);
    l->addWidget(intro);
    l->addWidget(note);
    auto *boxes = new QGridLayout;
    boxes->addWidget(from, 0, 0);
    boxes->addWidget(to, 0, 1);
    boxes->addWidget(serverGroup, 1, 0);
    boxes->addWidget(subject, 1, 1);
    boxes->addWidget(userGroup, 2, 0, 1, 2);
    l->addLayout(boxes);
    l->addLayout(testRow);
    l->addStretch(1);

    connect(m_pass, &QCheckBox::toggled, m_password, &QWidget::setEnabled);
    // textEdited fires only for the user's typing, not for setText, so filling the box in FormShow
    // or passwordRead never marks it as edited.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
    connect(m_test, &QPushButton::clicked, this, &TConfiguracion::TestClick);
    return page;
}

void TConfiguracion::setPage(int page)
{
    m_pages->setCurrentIndex(page);
}

int TConfiguracion::page() const
{
    return m_pages->currentIndex();
}

// A window that is already visible is only raised, unless a modal showing is asked of a modeless
// one; a modal window asked for a modeless showing stays modal.
void TConfiguracion::showWindow(bool modal)
{
    if (isVisible()) {
        if (modal && windowModality() == Qt::NonModal) {
            // the platform takes a new modality only at a showing: this one keeps the boxes
            m_keepBoxes = true;
            hide();
            setWindowModality(Qt::ApplicationModal);
            show();
            m_keepBoxes = false;
        }
    } else {
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        show();
    }
    raise();
    activateWindow();
}

void TConfiguracion::showEvent(QShowEvent *event)
{
    // a window restored by the system keeps what was typed; a new showing refills
    if (!event->spontaneous() && !m_keepBoxes) {
        // Centred over the owner on each showing by the program.
        if (QWidget *owner = parentWidget())
            move(owner->geometry().center() - rect().center());
        FormShow();
    }
    QDialog::showEvent(event);
}

void TConfiguracion::FormShow()
{
    // Without a current hook, the boxes show a default-constructed ProgramConfiguration.
    const ProgramConfiguration c = m_hooks.current ? m_hooks.current() : ProgramConfiguration{};
    m_fromAddress->setText(c.mailFromAddress.trimmed().isEmpty() ? NoSender : c.mailFromAddress);
    m_fromName->setText(c.mailFromName.trimmed().isEmpty() ? NoSender : c.mailFromName);
    m_server->setText(c.mailServer);
    m_port->setText(c.mailPort);
    m_user->setText(c.mailUser);
    m_password->setText(m_keeper ? m_keeper->password() : QString());
    // Drops any edit from an earlier showing that was cancelled, so an untouched box is not stored
    // by the next Apply.
    m_passwordEdited = false;
    m_pass->setChecked(c.mailAuthenticate);
    // Set directly because setChecked emits toggled only on a change; an already-checked box that
    // stays checked would otherwise leave the password box's enabled state as it was.
    m_password->setEnabled(c.mailAuthenticate);
    m_startAnalysis->setChecked(c.startAnalysisOnLoad);
    m_openLast->setChecked(c.openLastProject);
    m_startWithSystem->setChecked(c.startWithSystem);
    // Needed after both boxes are set: when the stored values are "load latest" false and "start
    // analysis" true and the box was already unchecked, no toggled signal fires, and the rule
    // alone clears "start analysis".
    applyStartRule();
    refreshNotice();
}

void TConfiguracion::applyStartRule()
{
    if (!m_openLast->isChecked())
        m_startAnalysis->setChecked(false);
    m_startAnalysis->setEnabled(m_openLast->isChecked());
}

void TConfiguracion::refreshNotice()
{
    m_notice->setText(m_keeper ? m_keeper->notice() : QString());
}

void TConfiguracion::passwordRead()
{
    // an answer while the window is shown fills the box only when the user has not touched it
    if (isVisible() && !m_passwordEdited && m_keeper)
        m_password->setText(m_keeper->password());
    refreshNotice();
}

void TConfiguracion::Apply()
{
    ProgramConfiguration c;
    c.startWithSystem = m_startWithSystem->isChecked();
    c.openLastProject = m_openLast->isChecked();
    c.startAnalysisOnLoad = m_startAnalysis->isChecked();
    c.mailFromName = m_fromName->text();
    c.mailFromAddress = m_fromAddress->text();
    c.mailPort = m_port->text();
    c.mailServer = m_server->text();
    c.mailUser = m_user->text();
    c.mailAuthenticate = m_pass->isChecked();
    // an untouched box never overwrites (nor deletes) what the keeper holds
    if (m_passwordEdited && m_keeper) {
        // Cleared first, so a later Apply with no new typing does not store the same text again.
        m_passwordEdited = false;
        m_keeper->store(m_password->text());
    }
    if (m_hooks.apply) {
        // The box shows the start setting the hook reports as in effect, which can differ from
        // what the user checked.
        const bool starts = m_hooks.apply(c);
        m_startWithSystem->setChecked(starts);
    }
    // Storing a password may change the keeper's notice.
    refreshNotice();
}

void TConfiguracion::TestClick()
{
    TestMailValues v;
    v.account.fromName = m_fromName->text();
    v.account.fromAddress = m_fromAddress->text();
    v.account.server = m_server->text();
    v.account.port = m_port->text();
    v.account.user = m_user->text();
    // The test uses the password as typed, even if it has not been applied yet.
    v.account.password = m_password->text();
    v.account.authenticate = m_pass->isChecked();
    v.toName = m_toName->text();
    v.toAddress = m_toAddress->text();
    v.subject = m_subject->text();
    // Without a sendTest hook, or with an empty answer, no message is shown.
    const QString refusal = m_hooks.sendTest ? m_hooks.sendTest(v) : QString();
    if (!refusal.isEmpty())
        Prompts::instance().message(this, refusal);
}
