// The README's pictures of the multiple-machine properties window and of the
// action configuration dialog: the window over the office's PCs on "Individual
// errors control" with actions on, and the dialog's e-mail and sound pages.
//   screenshot_multiple DIR     writes DIR/multiple-errors.png, DIR/action-mail.png, DIR/action-sound.png
// Nothing is sent on the network and no sound is played.
#include "officeproject.h"

#include "dialogs/actionsdialog.h"
#include "dialogs/errorspage.h"
#include "dialogs/propertieswindow.h"
#include "engine/analysisengine.h"
#include "engine/mailer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace {

// Pending events are processed before the grab so the widget is drawn with its latest state. It
// returns 1 on a failed write, so main's sum counts the pictures that could not be saved.
int save(QWidget *w, const QString &path)
{
    QCoreApplication::processEvents();
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QTemporaryDir home;
    // The addresses are written into home, the same folder later given to services.programFolder
    // and openMultiple.
    AddressBook::save(home.path(), {QStringLiteral("helpdesk@example.com"), QStringLiteral("it-oncall@example.com"),
                                    QStringLiteral("m.ortega@example.com")});
    const QString wav = home.filePath(QStringLiteral("server-alarm.wav"));
    // Only creates an empty file at that path, so the sound settings name a file that exists.
    QFile(wav).open(QIODevice::WriteOnly);

    Project project;
    project.createNode(40, 200);
    // Machine creation is bracketed by beginLoading and endLoading; the node created just before
    // lies outside the bracket.
    project.beginLoading();
    QList<int> pcs;
    for (const OfficeProject::Machine &m : OfficeProject::Machines) {
        if (m.type == 0)
            continue;
        const int id = project.createNode(m.x, m.y);
        Tico &n = *project.node(id);
        n.nodeType = m.type;
        n.machineName = QString::fromLatin1(m.name);
        n.nameLabel = n.smallLabel = n.machineName;
        n.addressLabel = m.host ? OfficeProject::address(m.host) : NoAddressText;
        n.analysisState = m.state;
        // Only types 1 and 2 are collected. Their selection is what openMultiple opens the window
        // over.
        if (m.type == 1 || m.type == 2)
            pcs << id;
    }
    project.endLoading();
    for (int id : std::as_const(pcs))
        project.selectNode(id);
    project.setModified(false);

    AnalysisEngine engine(project);
    auto &services = Taccionesatomar::services();
    services.programFolder = home.path();
    // Makes the program treat the mail account as not configured.
    services.mailAccountConfigured = [] { return false; };
    TPropiedades *w = TPropiedades::openMultiple(project, engine, nullptr, home.path());
    if (!w || !QTest::qWaitForWindowExposed(w))
        return 1;
    w->setCurrentPage(TPropiedades::ErrorsPageIndex);
    ErrorsPage *errors = w->errorsPage();
    // "Failed to find this machine in the last" with a notice, a sound and e-mails; the
    // consecutive time-outs with a notice and e-mails
    AlarmConfig &config = errors->working();
    // Rows 1 and 3 are edited in the page's working configuration, so displayRow is needed for
    // each condition before the grab to show them.
    config.matrix[1][AlarmEnabled] = 1;
    config.matrix[1][AlarmWindow] = 1;
    config.matrix[1][AlarmMail] = 1;
    config.mailList[1] = QStringLiteral("helpdesk@example.com");
    config.matrix[3][AlarmEnabled] = 1;
    config.matrix[3][AlarmWindow] = 1;
    config.matrix[3][AlarmSound] = 1;
    config.matrix[3][AlarmMail] = 1;
    config.soundFile[3] = wav;
    config.mailList[3] = QStringLiteral("it-oncall@example.com");
    for (int c = 0; c < ConditionCount; ++c)
        errors->displayRow(c);
    int failures = save(w, dir + QStringLiteral("/multiple-errors.png"));

    Taccionesatomar *mail = Taccionesatomar::open(errors, 6, AlarmMail);
    if (!mail || !QTest::qWaitForWindowExposed(mail))
        return 1;
    mail->addressBox()->setEditText(QStringLiteral("helpdesk@example.com"));
    // Two addresses are added. The third is only typed, so it remains in the box for the picture.
    mail->addEmail();
    mail->addressBox()->setEditText(QStringLiteral("m.ortega@example.com"));
    mail->addEmail();
    mail->addressBox()->setEditText(QStringLiteral("noc@example.com"));
    failures += save(mail, dir + QStringLiteral("/action-mail.png"));
    mail->reject();

    // Row 5's sound file and soundOnce are set before its dialog opens, so they are already in
    // place when the dialog is shown.
    config.soundFile[5] = wav;
    config.soundOnce[5] = 0;
    Taccionesatomar *sound = Taccionesatomar::open(errors, 5, AlarmSound);
    if (!sound || !QTest::qWaitForWindowExposed(sound))
        return 1;
    failures += save(sound, dir + QStringLiteral("/action-sound.png"));
    sound->reject();
    // Deferred deletions are delivered before the window is deleted by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete w;
    return failures;
}
