// The project properties window in the main window: its commands and opening
// rule, the filling on show, Apply with every refusal, the link look that stays a
// preview until Apply, the counts of the general page, the mail question, the
// live thread counts and the interval jog control.
#include "tst_shell_support.h"

#include "dialogs/intervaljog.h"
#include "dialogs/projectproperties.h"
#include "dialogs/configurationwindow.h"
#include "dialogs/textboxes.h"
#include "map/mapcommands.h"
#include "map/mapscene.h"
#include "map/mapwidget.h"
#include "map/overview.h"
#include "model/projectfile.h"
#include "model/topology.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsLineItem>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString IntervalRefusal = QStringLiteral("Error: the interval value must be greater than 0");
const QString MinimumTitle = QStringLiteral("Generar intervalo mínimo");
const QString AdvancedNotice = QStringLiteral(
    "To change de Advanced Configuration values,\nyou must check the option: \n\"Allow value modification\".\n"
    "This option is in the section \"Advanced Configuration\".");
const QString ThreadsBetween = QStringLiteral("Error: the threads number value must be between 1 and 4096.");
const QString ThreadsAbove0 = QStringLiteral("Error: the threads number value must be greater than 0.");
const QString MailQuestion = QStringLiteral(
    "Warning: In order to use this acction, you must configure the email parameters first.\nDo you want to "
    "configure it now?");

QMenu *menuOf(QMenuBar *bar, const QString &name)
{
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->objectName() == name)
            return a->menu();
    return nullptr;
}

QStringList names(const QList<QAction *> &actions)
{
    QStringList n;
    for (QAction *a : actions)
        n << a->objectName();
    return n;
}

// A click on a radio button's or check box's indicator (its middle may lie beyond its text).
void clickBox(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The colour of a pixel in the middle of a line of the preview.
QColor previewPixel(QWidget *preview)
{
    return preview->grab().toImage().pixelColor(120, 88);
}

// Pixels clearly bluer than grey (the overview draws its thin lines blended).
int bluishPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.blue() > c.red() + 40 && c.blue() > c.green() + 40;
        }
    return count;
}

} // namespace

class TestProjectProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsInTheirPlaces();
    void openingRule();
    void closedByNewOpenAndFinishProcesses();
    void fillingOnShowRunsNoHandler();
    void applyInterval_data();
    void applyInterval();
    void applyThreadLimits_data();
    void applyThreadLimits();
    void soundFiles();
    void mailWithoutAddress();
    void mailQuestionAndMark();
    void linkPenIsAPreviewUntilApply();
    void linkPenApply();
    void linkPenDiscarded_data();
    void linkPenDiscarded();
    void generalPageCounts();
    void liveThreadCounts();
    void jogControl();

private:
    TProperties *open(int page);
    int newMachine(int type = 1);
    void configureMail(bool on);

    std::unique_ptr<ShellSession> m_session;
    MainWindow *m_window = nullptr;
    ScriptedPrompts *m_prompts = nullptr;
};

void TestProjectProperties::init()
{
    m_session = std::make_unique<ShellSession>();
    m_window = m_session->window.get();
    m_prompts = m_session->prompts.get();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestProjectProperties::cleanup()
{
    QCOMPARE(m_session->close(), 0);
    m_window = nullptr;
    m_session.reset();
    TProperties::colorChooser() = nullptr;
}

TProperties *TestProjectProperties::open(int page)
{
    TProperties *w = m_window->openProjectProperties(page);
    if (w)
        w->activateWindow();
    return w;
}

int TestProjectProperties::newMachine(int type)
{
    m_window->map()->commands()->createMachine(type);
    Project &p = m_window->project();
    for (int i = p.icos.size() - 1; i >= 0; --i)
        if (p.node(i))
            return i;
    return -1;
}

void TestProjectProperties::configureMail(bool on)
{
    m_window->programSettings().mailConfigured = on;
    m_window->programSettings().mailServer = on ? QStringLiteral("127.0.0.1") : QString();
}

// Each command in its menu beside its neighbour, the two tool buttons, the
// control panel's picture and the machine and background menus' entries.
void TestProjectProperties::commandsInTheirPlaces()
{
    QMenuBar *bar = m_window->menuBar();
    const QStringList file = names(menuOf(bar, QStringLiteral("Archivo1"))->actions());
    QCOMPARE(file.indexOf(QStringLiteral("Propiedadesdelproyecto1")),
             file.indexOf(QStringLiteral("Guardarproyectocomo1")) + 1);
    const QStringList net = names(menuOf(bar, QStringLiteral("Mired1"))->actions());
    const int trace = int(net.indexOf(QStringLiteral("Trazarruta1")));
    QVERIFY(trace >= 0);
    QCOMPARE(net.mid(trace + 1, 2), (QStringList{QStringLiteral("Informaciongeneral1"), QStringLiteral("Opcionesvisuales1")}));
    const QStringList analysis = names(menuOf(bar, QStringLiteral("Analisis1"))->actions());
    const int stop = int(analysis.indexOf(QStringLiteral("DetenerAnalisis1")));
    QCOMPARE(analysis.mid(stop + 1, 3),
             (QStringList{QStringLiteral("Configuraciondelanalisis1"), QStringLiteral("Controldeconexion1"),
                          QStringLiteral("Configuracionavanzada1")}));
    const QStringList texts{m_window->action(QStringLiteral("Propiedadesdelproyecto1"))->text(),
                            m_window->action(QStringLiteral("Informaciongeneral1"))->text(),
                            m_window->action(QStringLiteral("Opcionesvisuales1"))->text(),
                            m_window->action(QStringLiteral("Configuraciondelanalisis1"))->text(),
                            m_window->action(QStringLiteral("Controldeconexion1"))->text(),
                            m_window->action(QStringLiteral("Configuracionavanzada1"))->text()};
    QCOMPARE(texts, (QStringList{"Project properties...", "General Information", "Visual options...",
                                 "Analysis configuration...", "Conexion control...", "Advanced configuration..."}));

    auto *analysisBar = m_window->findChild<QToolBar *>(QStringLiteral("ToolBar9"));
    QStringList hints;
    for (QAction *a : analysisBar->actions())
        if (auto *b = qobject_cast<QToolButton *>(analysisBar->widgetForAction(a)))
            hints << b->toolTip();
    QCOMPARE(hints, (QStringList{"Start analysis", "Pause analysis", "Stop analysis", "Analysis configuration..."}));
    auto *backgroundBar = m_window->findChild<QToolBar *>(QStringLiteral("ToolBar8"));
    auto *first = qobject_cast<QToolButton *>(backgroundBar->widgetForAction(backgroundBar->actions().first()));
    QVERIFY(first);
    QCOMPARE(first->toolTip(), QStringLiteral("Visual options..."));

    auto *config = m_window->findChild<PictureButton *>(QStringLiteral("Config"));
    QVERIFY(config);
    QVERIFY(config->isVisible());

    MapCommands *c = m_window->map()->commands();
    for (MapCommands::Id id : {MapCommands::ProjectProperties, MapCommands::AnalysisConfiguration,
                               MapCommands::VisualOptions}) {
        QVERIFY(c->action(id)->isVisible());
        QVERIFY(c->action(id)->isEnabled());
    }
    QVERIFY(c->nodeMenu()->actions().contains(c->action(MapCommands::ProjectProperties)));
    QVERIFY(c->backgroundMenu()->actions().contains(c->action(MapCommands::VisualOptions)));
    QVERIFY(!m_window->projectProperties());
}

// Open: a command only switches the page; the "Analysis configuration..." commands
// do nothing. Closed, the window is destroyed and the next command makes a new one.
void TestProjectProperties::openingRule()
{
    m_window->action(QStringLiteral("Propiedadesdelproyecto1"))->trigger();
    QPointer<TProperties> w = m_window->projectProperties();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->page(), int(TProperties::GeneralPage));
    QCOMPARE(w->windowTitle(), QStringLiteral("Project properties: <Untitled project>"));

    m_window->map()->commands()->action(MapCommands::VisualOptions)->trigger();
    QCOMPARE(m_window->projectProperties(), w.data());
    QCOMPARE(w->page(), int(TProperties::VisualPage));
    m_window->action(QStringLiteral("Controldeconexion1"))->trigger();
    QCOMPARE(w->page(), int(TProperties::ConnectionPage));
    // every "Analysis configuration..." command leaves the open window alone
    m_window->action(QStringLiteral("Configuraciondelanalisis1"))->trigger();
    m_window->map()->commands()->action(MapCommands::AnalysisConfiguration)->trigger();
    QTest::mouseClick(m_window->findChild<PictureButton *>(QStringLiteral("Config")), Qt::LeftButton);
    QCOMPARE(w->page(), int(TProperties::ConnectionPage));
    QCOMPARE(m_window->findChildren<TProperties *>().size(), 1);

    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QVERIFY(!m_window->projectProperties());
    QTRY_VERIFY(!w);   // destroyed

    QTest::mouseClick(m_window->findChild<PictureButton *>(QStringLiteral("Config")), Qt::LeftButton);
    QVERIFY(m_window->projectProperties());
    QCOMPARE(m_window->projectProperties()->page(), int(TProperties::AnalysisPage));
    m_window->projectProperties()->close();
    m_window->action(QStringLiteral("Configuracionavanzada1"))->trigger();
    QCOMPARE(m_window->projectProperties()->page(), int(TProperties::AdvancedPage));
    m_window->projectProperties()->close();
    m_window->action(QStringLiteral("Informaciongeneral1"))->trigger();
    QCOMPARE(m_window->projectProperties()->page(), int(TProperties::GeneralPage));
}

void TestProjectProperties::closedByNewOpenAndFinishProcesses()
{
    QPointer<TProperties> w = open(TProperties::AnalysisPage);
    QVERIFY(m_window->newProject());
    QVERIFY(!m_window->projectProperties());
    QTRY_VERIFY(!w);

    // an analysis running: the "Finish processes" OK closes it too
    w = open(TProperties::AnalysisPage);
    newMachine();
    m_window->ToolButton42Click();
    QVERIFY(m_window->engine().pauseEnabled());
    m_prompts->answers = {QMessageBox::Ok};   // "Finish processes"
    m_window->project().setModified(false);
    QVERIFY(m_window->newProject());
    QTRY_VERIFY(!w);

    // Open whose chooser is cancelled replaces nothing: the window stays
    w = open(TProperties::GeneralPage);
    m_prompts->files = {QString()};
    QVERIFY(!m_window->openProject());
    QVERIFY(w && w->isVisible());
}

// Showing fills every box and runs none of the user's handlers: no formula from the
// stored mode's radio, no "User Defined." from the focus, no mail question.
void TestProjectProperties::fillingOnShowRunsNoHandler()
{
    const int pc = newMachine();
    m_window->project().node(pc)->addressLabel = QStringLiteral("127.000.000.001");
    m_window->project().node(pc)->analysisState = StateAnswering;
    m_window->project().node(0)->analysisState = StateExcluded;
    ProjectSettings &s = m_window->project().settings;
    s.analysisMode = 1;
    s.analysisInterval = 12345;   // not what the mode's formula gives
    s.restoredSendMail = true;    // ticked, with no mail account configured
    s.restoredMailList = QStringLiteral("ops@example.com,noc@example.com");
    s.portCheckThreadLimit = 33;
    configureMail(false);
    m_window->project().setModified(false);

    TProperties *w = open(TProperties::AnalysisPage);
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->intervalBox()->setFocus(Qt::ActiveWindowFocusReason);
    QCOMPARE(QApplication::focusWidget(), w->intervalBox());
    QCOMPARE(w->intervalBox()->text(), QStringLiteral("12345"));
    QVERIFY(w->modeRadio(1)->isChecked());
    QCOMPARE(w->breakdownLabel()->text(), QStringLiteral("(00h, 00m, 12s, 345 ms)"));
    QVERIFY(w->mailCheck()->isChecked());
    QCOMPARE(w->addressList()->count(), 2);
    QCOMPARE(w->portThreadsBox()->text(), QStringLiteral("33"));
    QVERIFY(!w->advancedEdited());
    QVERIFY(!w->mailMark()->isHidden());
    QVERIFY(m_prompts->asked.isEmpty());
    QVERIFY(!m_window->project().isModified());
    QCOMPARE(s.analysisMode, 1);
    QCOMPARE(s.analysisInterval, 12345);

    // the user's own ways in do run them
    w->intervalBox()->clearFocus();
    w->intervalBox()->setFocus(Qt::TabFocusReason);
    QVERIFY(w->modeRadio(3)->isChecked());
    clickBox(w->modeRadio(2));
    QCOMPARE(w->intervalBox()->text(), QString::number(75 * 1 + 5000));
    clickBox(w->modeRadio(1));
    QCOMPARE(w->intervalBox()->text(), QString::number(75 * 1 + 2 * 5000));
}

void TestProjectProperties::applyInterval_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("mode");                       // the radio chosen before Apply
    QTest::addColumn<int>("answer");                     // to the minimum-interval question, 0 if none is expected
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<QString>("message");                // a refusal shown, or empty
    QTest::addColumn<QString>("label");
    // one analysed machine with a 3000 ms time-out; the interval stands at 9000 before
    QTest::newRow("allowed") << "7450" << 3 << 0 << 7450 << 3 << "" << "7.45 sec.";
    QTest::newRow("empty box") << "" << 3 << 0 << 9000 << 3 << IntervalRefusal << "9.00 sec.";
    QTest::newRow("0") << "0" << 3 << 0 << 9000 << 3 << IntervalRefusal << "9.00 sec.";
    QTest::newRow("below T, OK") << "1000" << 3 << int(QMessageBox::Ok) << 75 + 3000 << 2 << "" << "3.08 sec.";
    QTest::newRow("below T, Cancel") << "1000" << 3 << int(QMessageBox::Cancel) << 1000 << 3 << "" << "1.00 sec.";
    QTest::newRow("mode 1 keeps the typed value") << "20000" << 1 << 0 << 20000 << 1 << "" << "20.00 sec.";
}

// Apply's interval step through OK: a refusal keeps the window open (the box it
// focuses stays there); the minimum-interval question is no refusal.
void TestProjectProperties::applyInterval()
{
    QFETCH(QString, box);
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(int, interval);
    QFETCH(int, expectedMode);
    QFETCH(QString, message);
    QFETCH(QString, label);
    const int pc = newMachine();
    Tico *n = m_window->project().node(pc);
    n->addressLabel = QStringLiteral("127.000.000.001");
    n->analysisState = StateAnswering;
    n->timeout = 3000;
    m_window->project().node(0)->analysisState = StateExcluded;   // the one analysed machine is the PC
    m_window->project().settings.analysisMode = 3;
    m_window->project().settings.analysisInterval = 9000;

    QPointer<TProperties> w = open(TProperties::AnalysisPage);
    clickBox(w->modeRadio(mode));
    w->intervalBox()->setText(box);
    if (answer)
        m_prompts->answers = {QMessageBox::StandardButton(answer)};
    else if (!message.isEmpty())
        m_prompts->answers = {QMessageBox::Ok};
    m_window->project().setModified(false);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);

    const ProjectSettings &s = m_window->project().settings;
    QCOMPARE(s.analysisInterval, interval);
    QCOMPARE(s.analysisMode, expectedMode);
    QCOMPARE(m_window->intervalLabel()->text(), label);
    QVERIFY(m_window->project().isModified());
    QCOMPARE(m_prompts->asked.size(), answer || !message.isEmpty() ? 1 : 0);
    if (answer) {
        QCOMPARE(m_prompts->asked.first().title, MinimumTitle);
        QVERIFY(m_prompts->asked.first().text.startsWith(QStringLiteral("Warning:\n the defined time interval")));
    }
    if (!message.isEmpty()) {
        QCOMPARE(m_prompts->asked.first().text, message);
        QVERIFY(w && w->isVisible());   // OK stays open after a refusal
        QVERIFY(w->intervalBox()->hasFocus() || !w->isActiveWindow());
        w->close();
    } else {
        QVERIFY(!m_window->projectProperties());
    }
}

void TestProjectProperties::applyThreadLimits_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("portLimit");
    QTest::addColumn<int>("searchLimit");
    QTest::newRow("allowed") << "200" << "40" << true << "" << 200 << 40;
    QTest::newRow("limits without the option") << "200" << "40" << false << AdvancedNotice << 150 << 255;
    QTest::newRow("0") << "0" << "40" << true << ThreadsAbove0 << 150 << 255;
    QTest::newRow("5000") << "5000" << "40" << true << ThreadsBetween << 150 << 255;
    QTest::newRow("empty") << "" << "40" << true << ThreadsBetween << 150 << 255;
    QTest::newRow("empty search box") << "200" << "" << true << ThreadsBetween << 150 << 255;
    QTest::newRow("set to default value") << "150" << "100" << true << "" << 150 << 100;
}

void TestProjectProperties::applyThreadLimits()
{
    QFETCH(QString, port);
    QFETCH(QString, search);
    QFETCH(bool, allow);
    QFETCH(QString, message);
    QFETCH(int, portLimit);
    QFETCH(int, searchLimit);
    QPointer<TProperties> w = open(TProperties::AdvancedPage);
    QVERIFY(!w->advancedEdited());
    if (QTest::currentDataTag() == QByteArray("set to default value")) {
        w->portThreadsBox()->setText(QStringLiteral("7"));
        QTest::mouseClick(w->portDefaultButton(), Qt::LeftButton);
        QTest::mouseClick(w->searchDefaultButton(), Qt::LeftButton);
        QCOMPARE(w->portThreadsBox()->text(), port);
        QCOMPARE(w->searchThreadsBox()->text(), search);
    } else {
        w->portThreadsBox()->setText(port);
        w->searchThreadsBox()->setText(search);
    }
    QVERIFY(w->advancedEdited());
    w->allowCheck()->setChecked(allow);
    if (!message.isEmpty())
        m_prompts->answers = {QMessageBox::Ok};
    QTest::mouseClick(w->okButton(), Qt::LeftButton);

    const ProjectSettings &s = m_window->project().settings;
    QCOMPARE(s.portCheckThreadLimit, portLimit);
    QCOMPARE(s.searchThreadLimit, searchLimit);
    if (message.isEmpty()) {
        QVERIFY(m_prompts->asked.isEmpty());
        QVERIFY(!m_window->projectProperties());
        return;
    }
    QCOMPARE(m_prompts->texts(), QStringList{message});
    QVERIFY(w && w->isVisible());
    QVERIFY(!w->allowCheck()->isChecked());   // unchecked after every Apply that found the limits edited
    QVERIFY(!w->advancedEdited());
    // a second Apply without a new edit leaves the limits alone and says nothing
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QCOMPARE(m_prompts->asked.size(), 1);
    w->close();
}

// The boxes show the chosen file's name with its path as the hint; Apply goes by
// the chosen file, and a ticked sound without one is turned off.
void TestProjectProperties::soundFiles()
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("alarma fuerte.wav"));
    QPointer<TProperties> w = open(TProperties::ConnectionPage);
    QVERIFY(!w->lostSoundGroup()->isEnabled());
    QVERIFY(w->lostSoundBox()->isReadOnly());

    // ticked without a file: off, its group disabled, the box still ticked
    clickBox(w->lostSoundCheck());
    QVERIFY(w->lostSoundGroup()->isEnabled());
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QVERIFY(!m_window->project().settings.lostPlaySound);
    QVERIFY(!w->lostSoundGroup()->isEnabled());
    QVERIFY(w->lostSoundCheck()->isChecked());

    // a file chosen for the return of the connection, played continuously
    clickBox(w->restoredSoundCheck());
    m_prompts->files = {wav};
    QTest::mouseClick(w->restoredBrowseButton(), Qt::LeftButton);
    QCOMPARE(m_prompts->fileDialogs.size(), 1);
    QCOMPARE(m_prompts->fileDialogs.first().title, QStringLiteral("Buscar sonido..."));
    QCOMPARE(m_prompts->fileDialogs.first().folder, m_window->folder().path());
    QVERIFY(m_prompts->fileDialogs.first().filter.contains(QStringLiteral("*.wav")));
    QVERIFY(m_prompts->fileDialogs.first().filter.contains(QStringLiteral("*.WAV")));
    QCOMPARE(w->restoredSoundBox()->text(), QStringLiteral("alarma fuerte.wav"));
    QCOMPARE(w->restoredSoundBox()->toolTip(), wav);
    clickBox(w->restoredLoopRadio());
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    const ProjectSettings &s = m_window->project().settings;
    QVERIFY(s.restoredPlaySound);
    QCOMPARE(s.restoredSoundFile, wav);
    QVERIFY(!s.restoredSoundOnce);
    QVERIFY(!s.lostPlaySound);
    QVERIFY(!w || !w->isVisible());

    // shown again: the name in the box, the whole path in the hint
    w = open(TProperties::ConnectionPage);
    QCOMPARE(w->restoredSoundBox()->text(), QStringLiteral("alarma fuerte.wav"));
    QCOMPARE(w->restoredSoundBox()->toolTip(), wav);
    QVERIFY(w->restoredSoundGroup()->isEnabled());
    QVERIFY(w->restoredLoopRadio()->isChecked());
}

// The e-mail option with an empty list is turned off; the addresses follow the shared rule.
void TestProjectProperties::mailWithoutAddress()
{
    configureMail(true);
    QPointer<TProperties> w = open(TProperties::ConnectionPage);
    QVERIFY(!w->mailMark()->isVisible());
    clickBox(w->mailCheck());
    QVERIFY(w->mailGroup()->isEnabled());
    QVERIFY(m_prompts->asked.isEmpty());
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    QVERIFY(!m_window->project().settings.restoredSendMail);
    QVERIFY(!w->mailGroup()->isEnabled());

    w->mailGroup()->setEnabled(true);
    const QStringList typed{"nodot@example", "@.example.com", "ops@example.com", "OPS@example.com", "b@x.org"};
    m_prompts->answers = {QMessageBox::Ok, QMessageBox::Ok};
    for (const QString &t : typed) {
        w->addressBox()->setEditText(t);
        QTest::mouseClick(w->addButton(), Qt::LeftButton);
    }
    QCOMPARE(m_prompts->asked.size(), 2);   // the two refused
    QCOMPARE(w->addressList()->count(), 2);   // the second spelling of ops@ is the same address
    // Enter in the box adds as well
    w->addressBox()->setEditText(QStringLiteral("c@y.net"));
    w->addressBox()->lineEdit()->setFocus();
    QTest::keyClick(w->addressBox()->lineEdit(), Qt::Key_Return);
    QCOMPARE(w->addressList()->count(), 3);
    // the drop-down and the address book hold them, sorted
    QCOMPARE(w->addressBox()->itemText(0), QStringLiteral("b@x.org"));
    QFile book(m_window->folder().filePath(QStringLiteral("data/maill.lde")));
    QVERIFY(book.open(QIODevice::ReadOnly));
    QCOMPARE(book.readAll(), QByteArray("b@x.org\r\nc@y.net\r\nops@example.com\r\n"));
    // "<< Delete" removes the selected one
    w->addressList()->setCurrentRow(1);
    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QVERIFY(m_window->project().settings.restoredSendMail);
    QCOMPARE(m_window->project().settings.restoredMailList, QStringLiteral("ops@example.com,c@y.net"));
}

// Without a mail account the option asks to configure it and stays off; the "*"
// mark follows the account, also while the window is open.
void TestProjectProperties::mailQuestionAndMark()
{
    configureMail(false);
    QPointer<TProperties> w = open(TProperties::ConnectionPage);
    QVERIFY(w->mailMark()->isVisible());
    QVERIFY(w->mailConfigurationButton()->isVisible());
    TConfiguracion *config = m_window->configurationWindow();
    QVERIFY(config);
    QVERIFY(!config->isVisible());

    // Cancel: nothing opens; OK: the program configuration on its mail page, modeless
    m_prompts->answers = {QMessageBox::Cancel};
    clickBox(w->mailCheck());
    QVERIFY(!w->mailCheck()->isChecked());
    QVERIFY(!w->mailGroup()->isEnabled());
    QVERIFY(!config->isVisible());
    m_prompts->answers = {QMessageBox::Ok};
    clickBox(w->mailCheck());
    QVERIFY(!w->mailCheck()->isChecked());
    QVERIFY(!w->mailGroup()->isEnabled());
    QVERIFY(config->isVisible());
    QCOMPARE(config->page(), int(TConfiguracion::MailPage));
    QVERIFY(!config->isModal());
    QCOMPARE(m_prompts->asked.size(), 2);
    QCOMPARE(m_prompts->asked.first().title, QStringLiteral("Email configuration"));
    QCOMPARE(m_prompts->asked.first().text, MailQuestion);
    QCOMPARE(m_prompts->asked.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);

    // "Email configuration..." brings the same window to its mail page
    config->setPage(TConfiguracion::GeneralPage);
    QTest::mouseClick(w->mailConfigurationButton(), Qt::LeftButton);
    QCOMPARE(config->page(), int(TConfiguracion::MailPage));

    // the account applied there: the mark goes at once, and the option can be ticked
    config->serverBox()->setText(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(config->applyButton(), Qt::LeftButton);
    QVERIFY(m_window->programSettings().mailConfigured);
    QVERIFY(!w->mailMark()->isVisible());
    clickBox(w->mailCheck());
    QVERIFY(w->mailCheck()->isChecked());
    QVERIFY(w->mailGroup()->isEnabled());
    QCOMPARE(m_prompts->asked.size(), 2);

    // a blank server is no account, whatever the flag says
    config->serverBox()->setText(QStringLiteral("  "));
    QTest::mouseClick(config->applyButton(), Qt::LeftButton);
    QVERIFY(w->mailMark()->isVisible());
    config->close();
}

// The width and the colour change the preview only: the settings, the map's lines
// and a save made meanwhile keep the pen in force.
void TestProjectProperties::linkPenIsAPreviewUntilApply()
{
    const int pc = newMachine();
    Topology(m_window->project()).linkNodes(pc, 0);
    MapScene *scene = m_window->map()->scene();
    QGraphicsLineItem *line = scene->linkItem(0, pc);
    QVERIFY(line);
    const QColor silver(0xC0, 0xC0, 0xC0);
    QCOMPARE(line->pen().color(), silver);

    TProperties::colorChooser() = [](QWidget *, const QColor &initial) -> std::optional<QColor> {
        if (initial != QColor(0xC0, 0xC0, 0xC0))
            return std::nullopt;   // preset to the link colour in force
        return QColor(Qt::red);
    };
    TProperties *w = open(TProperties::VisualPage);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(previewPixel(w->preview()), silver);
    QTest::mouseClick(w->selectColorButton(), Qt::LeftButton);
    w->widthBox()->stepBy(5);
    QCOMPARE(w->widthBox()->value(), 8);
    QCOMPARE(previewPixel(w->preview()), QColor(Qt::red));

    ProjectSettings &s = m_window->project().settings;
    QCOMPARE(s.linkColor, BgrColor(0xC0C0C0));
    QCOMPARE(s.linkWidth, 3);
    QCOMPARE(line->pen().color(), silver);
    QCOMPARE(line->pen().width(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("red.pry"));
    m_prompts->files = {path};
    QCOMPARE(m_window->saveProjectAs(), MainWindow::SaveResult::Saved);
    Project saved;
    QVERIFY(ProjectReader().readFile(path, saved));
    QCOMPARE(saved.settings.linkColor, BgrColor(0xC0C0C0));
    QCOMPARE(saved.settings.linkWidth, 3);

    // "Default values": width 3 and silver in the box, the sample and the preview
    QTest::mouseClick(w->defaultLookButton(), Qt::LeftButton);
    QCOMPARE(w->widthBox()->value(), 3);
    QCOMPARE(previewPixel(w->preview()), silver);
}

// Apply gives the pen to the settings, the lines and the overview at once; a
// Cancel after it keeps it.
void TestProjectProperties::linkPenApply()
{
    const int pc = newMachine();
    Topology(m_window->project()).linkNodes(pc, 0);
    MapScene *scene = m_window->map()->scene();
    Overview *overview = m_window->map()->overview();
    overview->rebuildOverview();
    const int before = bluishPixels(overview->picture());
    const int builds = overview->rebuildCount();
    const QColor blue(0x10, 0x20, 0xF0);
    TProperties::colorChooser() = [blue](QWidget *, const QColor &) -> std::optional<QColor> { return blue; };

    TProperties *w = open(TProperties::VisualPage);
    QTest::mouseClick(w->selectColorButton(), Qt::LeftButton);
    w->widthBox()->setValue(6);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    const ProjectSettings &s = m_window->project().settings;
    QCOMPARE(s.linkColor, BgrColor(0xF02010));
    QCOMPARE(s.linkWidth, 6);
    QCOMPARE(scene->linkItem(0, pc)->pen().color(), blue);
    QCOMPARE(scene->linkItem(0, pc)->pen().width(), 6);
    QTRY_VERIFY(overview->rebuildCount() > builds);
    QVERIFY(bluishPixels(overview->picture()) > before);
    // a link made now takes the new pen too
    const int other = newMachine();
    Topology(m_window->project()).linkNodes(other, 0);
    QCOMPARE(scene->linkItem(0, other)->pen().color(), blue);

    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QCOMPARE(s.linkColor, BgrColor(0xF02010));
    QCOMPARE(s.linkWidth, 6);
    QCOMPARE(scene->linkItem(0, pc)->pen().color(), blue);
}

void TestProjectProperties::linkPenDiscarded_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close box") << "close";
    QTest::newRow("New project") << "new";
}

// Closing without Apply leaves the pen, the lines and the next project's pen as they were.
void TestProjectProperties::linkPenDiscarded()
{
    QFETCH(QString, how);
    const int pc = newMachine();
    Topology(m_window->project()).linkNodes(pc, 0);
    TProperties::colorChooser() = [](QWidget *, const QColor &) -> std::optional<QColor> { return QColor(Qt::green); };
    QPointer<TProperties> w = open(TProperties::VisualPage);
    QTest::mouseClick(w->selectColorButton(), Qt::LeftButton);
    w->widthBox()->setValue(12);
    if (how == QLatin1String("cancel")) {
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    } else if (how == QLatin1String("close")) {
        QVERIFY(w->close());
    } else {
        m_window->project().setModified(false);
        QVERIFY(m_window->newProject());
    }
    QTRY_VERIFY(!w);
    const ProjectSettings &s = m_window->project().settings;
    QCOMPARE(s.linkColor, BgrColor(0xC0C0C0));
    QCOMPARE(s.linkWidth, 3);
    if (how != QLatin1String("new"))
        QCOMPARE(m_window->map()->scene()->linkItem(0, pc)->pen().color(), QColor(0xC0, 0xC0, 0xC0));
    // a link made afterwards has the pen in force
    const int a = newMachine(), b = newMachine();
    QVERIFY(Topology(m_window->project()).linkNodes(b, a));
    QGraphicsLineItem *line = m_window->map()->scene()->linkItem(b, a);
    QVERIFY(line);
    QCOMPARE(line->pen().width(), 3);
    QCOMPARE(line->pen().color(), QColor(0xC0, 0xC0, 0xC0));
}

// The counts skip deleted slots; "In net tree" is the local machine's branch plus itself.
void TestProjectProperties::generalPageCounts()
{
    Project &p = m_window->project();
    Topology t(p);
    const int router = newMachine(7);
    const int pc = newMachine(1);
    const int gone = newMachine(1);
    const int printer = newMachine(6);   // outside the tree
    const int camera = newMachine(12);
    QVERIFY(t.linkNodes(router, 0));
    QVERIFY(t.linkNodes(pc, router));
    QVERIFY(t.linkNodes(gone, router));
    QVERIFY(t.linkNodes(camera, pc));
    p.deselectAll();
    p.selectNode(gone);
    t.deleteSelected();
    QVERIFY(!p.icos.isLive(gone));
    Q_UNUSED(printer);
    p.settings.backgroundWidth = 1800;
    p.settings.backgroundHeight = 1200;

    TProperties *w = open(TProperties::GeneralPage);
    QCOMPARE(w->totalLabel()->text(), QStringLiteral("5"));
    const QList<std::tuple<int, QString, QString>> rows{
        {0, "1", "1"}, {1, "1", "1"}, {6, "1", "0"}, {7, "1", "1"}, {12, "1", "1"}, {2, "0", "0"}};
    for (const auto &[type, total, tree] : rows) {
        QCOMPARE(w->countLabel(type, false)->text(), total);
        QCOMPARE(w->countLabel(type, true)->text(), tree);
    }
    QCOMPARE(w->maximumLabel()->text(), QString::number(16383 - 4 * 5));
    QCOMPARE(w->sizeLabel()->text(), QStringLiteral("Size: 1800 x 1200 pixels."));
    QCOMPARE(w->nameLabel()->text(), QStringLiteral("<Untitled project>"));
    QCOMPARE(w->nameLabel()->toolTip(), QStringLiteral("<Untitled project>"));
    QCOMPARE(w->pathLabel()->text(), QStringLiteral("-----"));
    w->close();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("oficina.pry"));
    m_prompts->files = {path};
    QCOMPARE(m_window->saveProjectAs(), MainWindow::SaveResult::Saved);
    w = open(TProperties::GeneralPage);
    QCOMPARE(w->nameLabel()->text(), QStringLiteral("oficina.pry"));
    QCOMPARE(w->pathLabel()->text(), dir.path() + QLatin1Char('/'));
    QCOMPARE(w->windowTitle(), QStringLiteral("Project properties: oficina.pry"));
}

// "Threads: " and "Thr_Ran: " follow the port checker's and the range search's counts.
void TestProjectProperties::liveThreadCounts()
{
    TProperties *w = open(TProperties::AdvancedPage);
    QCOMPARE(w->portThreadsLabel()->text(), QStringLiteral("Threads: 0"));
    QCOMPARE(w->searchThreadsLabel()->text(), QStringLiteral("Thr_Ran: 0"));
    emit m_window->portChecker()->runningCountChanged(7);
    emit m_window->search()->core().runningCountChanged(12);
    QCOMPARE(w->portThreadsLabel()->text(), QStringLiteral("Threads: 7"));
    QCOMPARE(w->searchThreadsLabel()->text(), QStringLiteral("Thr_Ran: 12"));
}

// The knob: pressed it chooses "User Defined." and starts the repeat; its offset
// sets the step and the period; far out the repeat stops; released it goes back
// to the middle. The value is the program's, not the box's.
void TestProjectProperties::jogControl()
{
    IntervalJog::setValue(5000);
    m_window->project().settings.analysisInterval = 777;
    TProperties *w = open(TProperties::AnalysisPage);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    IntervalJog *jog = w->jog();
    const QPoint middle(IntervalJog::TrackWidth / 2, jog->height() / 2);
    QTest::mousePress(jog, Qt::LeftButton, {}, middle);
    QVERIFY(jog->isHeld());
    QVERIFY(w->modeRadio(3)->isChecked());
    QVERIFY(jog->repeatTimer().isActive());
    QCOMPARE(jog->repeatTimer().interval(), 273);
    QCOMPARE(jog->cursor().shape(), Qt::BlankCursor);

    QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(25, 0)), jog->mapToGlobal(QPointF(middle + QPoint(25, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(jog, &move);
    QCOMPARE(jog->offset(), 25);
    QCOMPARE(IntervalJog::value(), qint64(5025));   // from the program's 5000, not the box's 777
    QCOMPARE(w->intervalBox()->text(), QStringLiteral("5025"));
    QCOMPARE(w->breakdownLabel()->text(), QStringLiteral("(00h, 00m, 05s, 025 ms)"));
    QCOMPARE(jog->repeatTimer().interval(), 243);

    QMouseEvent far(QEvent::MouseMove, QPointF(middle + QPoint(-90, 0)), jog->mapToGlobal(QPointF(middle + QPoint(-90, 0))),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(jog, &far);
    QCOMPARE(jog->offset(), -90);
    QVERIFY(!jog->repeatTimer().isActive());   // no 0 ms timer spinning
    QCOMPARE(IntervalJog::value(), qint64(5025 - 70 * 70));

    QTest::mouseRelease(jog, Qt::LeftButton, {}, middle + QPoint(-90, 0));
    QVERIFY(!jog->isHeld());
    QCOMPARE(jog->offset(), 0);
    QVERIFY(!jog->repeatTimer().isActive());
    QCOMPARE(jog->cursor().shape(), Qt::ArrowCursor);

    // a hold that loses the window (another window comes forward) ends as a release does
    QTest::mousePress(jog, Qt::LeftButton, {}, middle);
    QApplication::sendEvent(jog, &move);
    QVERIFY(jog->repeatTimer().isActive());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(jog, &deactivate);
    QVERIFY(!jog->isHeld());
    QCOMPARE(jog->offset(), 0);
    QVERIFY(!jog->repeatTimer().isActive());
    IntervalJog::setValue(5025 - 4900);

    // the value stays for the next window
    w->close();
    TProperties *again = open(TProperties::AnalysisPage);
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QTest::mousePress(again->jog(), Qt::LeftButton, {}, middle);
    QTest::mouseRelease(again->jog(), Qt::LeftButton, {}, middle);
    QCOMPARE(IntervalJog::value(), qint64(5025 - 4900));
}

QTEST_MAIN(TestProjectProperties)
#include "tst_projectproperties.moc"
