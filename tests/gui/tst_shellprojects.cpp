// The project commands of the main window: New, Open, Open recent, Save and Save as,
// with their questions, driven through the real window and its real code paths.
#include "tst_shell_support.h"

#include "map/mapcommands.h"
#include "map/mapscene.h"
#include "map/mapwidget.h"
#include "model/projectfile.h"
#include "shell/loadingwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QMenu>
#include <QToolButton>

#include <mutex>

namespace {

// Expected text of the question asked before a project without a project file is replaced;
// newProjectQuestions expects it when hasFile is false.
const QString LoseIt =
    QStringLiteral("Attention: \nIf you don't save the project, you will lose it.\n\nDo you want to save the project?");
// Expected text once the project has a file, either after Save as or after an open; openProject
// and newProjectQuestions compare against it.
const QString LoseChanges = QStringLiteral(
    "Attention: \nIf you don't save the project, you will lose all the changes.\n\nDo you want to save the project?");

} // namespace

// Each test drives a main window started fresh in its own temporary folder, with scripted answers
// queued for its questions and file dialogs; cleanup fails the test unless the prompts' unexpected
// count is zero at the end.
class TestShellProjects : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveAsThenSave();
    void newProjectQuestions_data();
    void newProjectQuestions();
    void openProject();
    void openRefusesMalformedFile();
    void openRecentMovedAway();
    void openRecentAsksYesNo();
    void recentListOrder();
    void analysisRunningBeforeOpen();
    void openedBackgroundIsWhatIsSaved_data();
    void openedBackgroundIsWhatIsSaved();
    void clearBackgroundEnablesSave();
    void analysisEndsWithTheProject_data();
    void analysisEndsWithTheProject();

private:
    // Machines at `network` + 2, + 3, ...
    QString writeProject(const QString &name, int machines, const QString &network = QStringLiteral("127.0.0."));
    // Adds one machine and sets the modified flag. This turns the save controls on and makes New
    // and Open ask before replacing the project. Tests then count live nodes to see whether the
    // change survived: a fresh window has one node, so one modify() gives 2.
    void modify() { m_window->project().createNode(300, 300); m_window->project().setModified(true); }

    // cleanup resets these members in reverse order of creation, so the window goes before the
    // fakes and the folder it was started on.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeComputer> m_computer;
    std::unique_ptr<MainWindow> m_window;
};

void TestShellProjects::init()
{
    // A new temporary folder for each test keeps projects, the ini and the recent-list file from
    // carrying over between tests.
    m_tmp = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_computer = std::make_unique<FakeComputer>();
    // The ini is written before startWindow, so the window reads this setting when it starts.
    writeIni(m_tmp->path(), {{"Form1/mostrarayuda", "0"}});
    m_window = startWindow(m_tmp->path());
    // Every test assumes start-up has finished before it drives any command.
    QVERIFY(m_window->isStartUpFinished());
}

void TestShellProjects::cleanup()
{
    if (m_window) {
        // A test may end with unsaved changes. Only the "Finish processes" answer is queued below,
        // so the flag is cleared first.
        m_window->project().setModified(false);
        // While analysis runs, the close is answered with Ok, the same answer that lets an open go
        // ahead in analysisRunningBeforeOpen.
        if (m_window->engine().analysisLedOn())
            m_prompts->answers.push_back(QMessageBox::Ok);
        m_window->close();
    }
    // Checked after close, so a question raised during the close is counted as well.
    QCOMPARE(m_prompts->unexpected, 0);
    m_window.reset();
    m_computer.reset();
    m_prompts.reset();
    m_tmp.reset();
}

// Builds a project with a local node plus `machines` further nodes and writes it to
// <tmp>/proyectos/<name>.pry. The addresses are padAddress(network + 2, 3, ...) and the names are
// "<name>-m1", "<name>-m2", and so on. For example, writeProject("office", 3) stores four nodes,
// so opening it gives liveCount 4.
QString TestShellProjects::writeProject(const QString &name, int machines, const QString &network)
{
    Project p;
    // The local node is created first, so it comes last in the loading window's newest-first list.
    p.localNodeIndex = p.createNode(40, 200);
    for (int i = 0; i < machines; ++i) {
        const int id = p.createNode(100 + 90 * i, 120);
        p.node(id)->addressLabel = padAddress(network + QString::number(i + 2));
        p.node(id)->nameLabel = QStringLiteral("%1-m%2").arg(name).arg(i + 1);
    }
    const QString path = m_tmp->path() + "/proyectos/" + name + ".pry";
    QDir().mkpath(m_tmp->path() + "/proyectos");
    ProjectWriter writer;
    // A failed write only logs a warning; the caller notices when the open fails.
    if (!writer.writeFile(p, path))
        qWarning() << writer.errorString();
    return path;
}

void TestShellProjects::saveAsThenSave()
{
    MainWindow &w = *m_window;
    QAction *save = w.action("Guardarproyecto1");
    QToolButton *saveButton = w.findChild<QToolButton *>("ToolButton3");
    // A fresh, unmodified project starts with both the Save action and its tool button disabled.
    QVERIFY(!save->isEnabled());
    QVERIFY(!saveButton->isEnabled());
    modify();
    QVERIFY(save->isEnabled());
    QVERIFY(saveButton->isEnabled());

    // Save as: its own title, the projects folder (made by the dialog), the project filter.
    const QString path = m_tmp->path() + "/proyectos/net.pry";
    // An empty file answer cancels the dialog. Save as then does nothing, and the project stays
    // modified.
    m_prompts->files = {QString()};
    w.action("Guardarproyectocomo1")->trigger();
    QVERIFY(w.project().isModified());
    m_prompts->files = {path};
    w.action("Guardarproyectocomo1")->trigger();
    // Two dialogs were shown: the cancelled one and the one that saved, which is index 1.
    QCOMPARE(m_prompts->fileDialogs.size(), 2);
    QCOMPARE(m_prompts->fileDialogs.at(1).title, QStringLiteral("Guardar como..."));
    QCOMPARE(m_prompts->fileDialogs.at(1).folder, m_tmp->path() + "/proyectos");
    QCOMPARE(m_prompts->fileDialogs.at(1).filter, QStringLiteral("Archivo de Proyectos (*.pry)"));
    QVERIFY(QFileInfo(m_tmp->path() + "/proyectos").isDir());
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(w.project().settings.projectFile, path);
    // The title is the fixed prefix, which ends in two spaces, followed by the full path.
    QCOMPARE(w.windowTitle(), QStringLiteral("- Centinex -  ") + path);
    QVERIFY(!save->isEnabled());
    QVERIFY(!saveButton->isEnabled());

    // Save of a project with a file writes there without a dialog.
    modify();
    // The size is taken before the save, so a larger file shows the second write really happened.
    const qint64 before = QFileInfo(path).size();
    // A mouse click on the tool button checks the button's own path rather than the action's.
    QTest::mouseClick(saveButton, Qt::LeftButton);
    // Still two dialogs: a project that has a file is saved without asking for a name.
    QCOMPARE(m_prompts->fileDialogs.size(), 2);
    QVERIFY(QFileInfo(path).size() > before);
    QVERIFY(!w.project().isModified());
    Project reread;
    ProjectReader reader;
    QVERIFY(reader.readFile(path, reread));
    // Three nodes: the start-up local node plus one from each of the two modify() calls.
    QCOMPARE(reread.icos.liveCount(), 3);
}

void TestShellProjects::newProjectQuestions_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<int>("answer");
    // Paths are relative to the temporary folder. An empty value makes the file dialog cancel.
    QTest::addColumn<QString>("saveTo");   // the save dialog's answer after Yes
    // The expected return value of newProject, which is also whether the project was replaced.
    QTest::addColumn<bool>("replaced");
    QTest::newRow("never saved, cancel") << false << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("never saved, no") << false << int(QMessageBox::No) << QString() << true;
    QTest::newRow("never saved, yes, dialog cancelled") << false << int(QMessageBox::Yes) << QString() << false;
    QTest::newRow("never saved, yes, saved") << false << int(QMessageBox::Yes) << "proyectos/saved.pry" << true;
    // The directory "no/such" does not exist, so the write fails and its error box needs an extra
    // Ok answer.
    QTest::newRow("never saved, yes, write fails") << false << int(QMessageBox::Yes) << "no/such/dir.pry" << false;
    QTest::newRow("with file, cancel") << true << int(QMessageBox::Cancel) << QString() << false;
    QTest::newRow("with file, no") << true << int(QMessageBox::No) << QString() << true;
}

void TestShellProjects::newProjectQuestions()
{
    QFETCH(bool, hasFile);
    QFETCH(int, answer);
    QFETCH(QString, saveTo);
    QFETCH(bool, replaced);
    MainWindow &w = *m_window;
    if (hasFile) {
        m_prompts->files = {m_tmp->path() + "/proyectos/first.pry"};
        // Saving first gives the project a file, so the question text switches to LoseChanges.
        QCOMPARE(w.saveProjectAs(), MainWindow::SaveResult::Saved);
    }
    // modify() makes two live nodes; the branch that keeps the project checks for exactly that.
    modify();
    const QString fileBefore = w.project().settings.projectFile;

    m_prompts->answers = {QMessageBox::StandardButton(answer)};
    const QString target = saveTo.isEmpty() ? QString() : m_tmp->path() + "/" + saveTo;
    if (answer == QMessageBox::Yes) {
        m_prompts->files = {target};
        if (saveTo.startsWith("no/"))
            m_prompts->answers.push_back(QMessageBox::Ok);   // the write error
    }
    QCOMPARE(w.newProject(), replaced);
    // value(0) returns a default AskedQuestion if nothing was asked, so the comparisons below fail
    // instead of crashing.
    const AskedQuestion q = m_prompts->asked.value(0);
    QCOMPARE(q.title, QStringLiteral("Save project"));
    QCOMPARE(q.text, hasFile ? LoseChanges : LoseIt);
    QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Cancel is the default button, so accepting the box with Enter keeps the project.
    QCOMPARE(q.defaultButton, QMessageBox::Cancel);
    if (replaced) {
        QCOMPARE(w.project().icos.liveCount(), 1);
        QVERIFY(w.project().settings.projectFile.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("- Centinex -  <Untitled project>"));
        QVERIFY(!w.project().isModified());
        // The replacement's local node sits at (30, 100), not where writeProject places it.
        QCOMPARE(w.project().localNode()->x, 30);
        QCOMPARE(w.project().localNode()->y, 100);
        // The log's text starts with the first ten characters of the log's time stamp.
        QVERIFY(w.liveLog().plainText().startsWith(w.liveLog().timeStamp().text.left(10)));
        QVERIFY(w.liveLog().plainText().contains(QStringLiteral("New project: .\r\n")));
        QVERIFY(!w.loadingWindow()->isVisible());
        QVERIFY(w.isEnabled());
        QVERIFY(w.mapView()->isVisible());
    } else {
        // Nothing unsaved was thrown away.
        QCOMPARE(w.project().icos.liveCount(), 2);
        QVERIFY(w.project().isModified());
        QCOMPARE(w.project().settings.projectFile, fileBefore);
    }
    // Only the row that both saved and replaced expects the file to exist. The write-fail row has
    // a target but returns false, so it is skipped.
    if (!target.isEmpty() && replaced)
        QVERIFY(QFileInfo::exists(target));
}

void TestShellProjects::openProject()
{
    MainWindow &w = *m_window;
    const QString path = writeProject("office", 3);

    // A cancelled open dialog returns false and leaves the single start-up node in place.
    m_prompts->files = {QString()};
    QVERIFY(!w.openProject());
    QCOMPARE(m_prompts->fileDialogs.value(0).title, QStringLiteral("Abrir un proyecto..."));
    QCOMPARE(m_prompts->fileDialogs.value(0).folder, m_tmp->path() + "/proyectos");
    QCOMPARE(m_prompts->fileDialogs.value(0).filter, QStringLiteral("Archivo de Proyectos (*.pry)"));
    QCOMPARE(w.project().icos.liveCount(), 1);

    m_prompts->files = {path};
    QVERIFY(w.openProject());
    // Four nodes: the local node plus three machines.
    QCOMPARE(w.project().icos.liveCount(), 4);
    QCOMPARE(w.project().settings.projectFile, path);
    QCOMPARE(w.windowTitle(), QStringLiteral("- Centinex -  ") + path);
    QVERIFY(w.liveLog().plainText().endsWith(QStringLiteral("Project opened: office.pry.\r\n")));
    QVERIFY(!w.project().isModified());
    QVERIFY(w.project().selection.isEmpty());

    // The loading window lists the machines newest first, four lines each, and is gone again.
    QVERIFY(!w.loadingWindow()->isVisible());
    QListWidget *list = w.loadingWindow()->list();
    QCOMPARE(list->count(), 16);
    QCOMPARE(list->item(0)->text(), QString());
    QCOMPARE(list->item(3)->text(), QStringLiteral("PC : office-m3"));
    QCOMPARE(list->item(15)->text(), nodeTypeName(0) + QStringLiteral(" : centinex-test"));
    QVERIFY(list->item(1)->text().startsWith(QStringLiteral("x = ")));
    // The progress bar is left at its maximum after a complete load.
    QCOMPARE(w.loadingWindow()->progressBar()->value(), w.loadingWindow()->progressBar()->maximum());

    // The recent list holds it, in its file too.
    QCOMPARE(w.recentProjects().paths(), QStringList{path});
    // The recent list is stored in <tmp>/data/lasts.lpr, one UTF-8 path per line, each ending in
    // CRLF.
    QFile lasts(m_tmp->path() + "/data/lasts.lpr");
    QVERIFY(lasts.open(QIODevice::ReadOnly));
    QCOMPARE(lasts.readAll(), (path + "\r\n").toUtf8());

    // With changes, Open asks first.
    modify();
    // The project now has a file and changes, so Open asks with LoseChanges. Cancel keeps all five
    // nodes (four plus modify).
    m_prompts->answers = {QMessageBox::Cancel};
    QVERIFY(!w.openProject());
    QCOMPARE(m_prompts->asked.last().text, LoseChanges);
    QCOMPARE(w.project().icos.liveCount(), 5);
}

void TestShellProjects::openRefusesMalformedFile()
{
    MainWindow &w = *m_window;
    modify();
    const QString bad = m_tmp->path() + "/broken.pry";
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A three-line file is too short to be read as a project.
    f.write("only\r\nthree\r\nlines\r\n");
    f.close();
    // No answers the save question and Ok closes the read-error box.
    m_prompts->answers = {QMessageBox::No, QMessageBox::Ok};
    m_prompts->files = {bad};
    QVERIFY(!w.openProject());
    QVERIFY(m_prompts->asked.last().text.startsWith(QStringLiteral("Error: Cannot open the project.\n") + bad));
    // The open project stays as it was, changes included.
    QCOMPARE(w.project().icos.liveCount(), 2);
    QVERIFY(w.project().isModified());
    QVERIFY(w.isEnabled());
    QVERIFY(!w.loadingWindow()->isVisible());
}

void TestShellProjects::openRecentMovedAway()
{
    MainWindow &w = *m_window;
    const QString a = writeProject("a", 1);
    const QString b = writeProject("b", 2);
    // Opening a and then b puts b first and a second in the recent list.
    QVERIFY(w.openRecentProject(a));
    QVERIFY(w.openRecentProject(b));
    QVERIFY(QFile::rename(a, m_tmp->path() + "/a-moved.pry"));

    QMenu *recent = w.recentMenu();
    QCOMPARE(recent->actions().size(), 2);
    QCOMPARE(recent->actions().at(1)->text(), a);
    m_prompts->answers = {QMessageBox::Ok};
    // Triggers the menu entry for a, whose file has just been renamed away.
    recent->actions().at(1)->trigger();
    QCOMPARE(m_prompts->asked.last().text,
             QStringLiteral("Error: Cannot open the selected project.\nThe project does not exist or is not available "
                            "at this moment.\n")
                 + a);
    QCOMPARE(w.project().settings.projectFile, b);
    QCOMPARE(w.project().icos.liveCount(), 3);
    // The failed entry stays in the list and in its place, and b stays open with its three nodes.
    QCOMPARE(w.recentProjects().paths(), (QStringList{b, a}));
}

void TestShellProjects::openRecentAsksYesNo()
{
    MainWindow &w = *m_window;
    const QString a = writeProject("a", 1);
    modify();
    // Open recent asks only Yes/No with its own text. No opens a without saving.
    m_prompts->answers = {QMessageBox::No};
    QVERIFY(w.openRecentProject(a));
    const AskedQuestion q = m_prompts->asked.value(0);
    QCOMPARE(q.title, QStringLiteral("Save project"));
    QCOMPARE(q.text, QStringLiteral("Do you want to save the project?"));
    QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(w.project().settings.projectFile, a);

    // Yes with a cancelled save dialog keeps the changed project.
    modify();
    m_prompts->answers = {QMessageBox::Yes};
    // Queued in case a dialog were shown. The fileDialogs check below confirms none was, so the
    // leftover answer is cleared.
    m_prompts->files = {QString()};   // not asked: the project has a file
    const QString b = writeProject("b", 1);
    QVERIFY(w.openRecentProject(b));
    QCOMPARE(m_prompts->fileDialogs.size(), 0);   // saved into its own file
    m_prompts->files.clear();
    Project reread;
    ProjectReader reader;
    QVERIFY(reader.readFile(a, reread));
    // a held two nodes; after the open and modify() it had three, and Yes wrote those three back
    // into a itself.
    QCOMPARE(reread.icos.liveCount(), 3);
}

void TestShellProjects::recentListOrder()
{
    MainWindow &w = *m_window;
    QStringList paths;
    // Twelve projects are opened, but the list keeps only the ten newest, so it reads p11 down to
    // p2.
    for (int i = 0; i < 12; ++i) {
        paths << writeProject(QStringLiteral("p%1").arg(i), 0);
        QVERIFY(w.openRecentProject(paths.last()));
    }
    QStringList expected;
    for (int i = 11; i >= 2; --i)
        expected << paths.at(i);
    QCOMPARE(w.recentProjects().paths(), expected);
    QStringList menu, hints;
    for (QAction *a : w.recentMenu()->actions()) {
        menu << a->text();
        hints << a->toolTip();
    }
    // Each recent menu entry shows the full path, both as its text and as its tooltip.
    QCOMPARE(menu, expected);
    QCOMPARE(hints, expected);
    // The Open tool button's arrow drops down the same menu.
    QCOMPARE(w.findChild<QToolButton *>("ToolButton2")->menu(), w.recentMenu());

    // Opening the first again changes nothing; one further down goes to the top again.
    QVERIFY(w.openRecentProject(paths.at(11)));
    QCOMPARE(w.recentProjects().paths(), expected);
    // p5 moves to the top. p11 drops to second place and the list stays at ten entries.
    QVERIFY(w.openRecentProject(paths.at(5)));
    QCOMPARE(w.recentProjects().paths().first(), paths.at(5));
    QCOMPARE(w.recentProjects().paths().size(), 10);
    QCOMPARE(w.recentProjects().paths().at(1), paths.at(11));

    // The next start reads the same list into the menu.
    m_window->close();
    m_window.reset();
    // A window started on the same folder rebuilds the menu from what the previous window stored
    // there.
    m_window = startWindow(m_tmp->path());
    QCOMPARE(m_window->recentMenu()->actions().size(), 10);
    QCOMPARE(m_window->recentMenu()->actions().first()->text(), paths.at(5));
}

void TestShellProjects::analysisRunningBeforeOpen()
{
    MainWindow &w = *m_window;
    const QString a = writeProject("a", 1);
    // Starts the analysis, which turns the LED on.
    w.ToolButton42Click();
    QVERIFY(w.engine().analysisLedOn());
    // Cancel on "Finish processes" refuses the open and leaves the analysis running.
    m_prompts->answers = {QMessageBox::Cancel};
    QVERIFY(!w.openRecentProject(a));
    QCOMPARE(m_prompts->asked.last().title, QStringLiteral("Finish processes"));
    QVERIFY(m_prompts->asked.last().text.startsWith(
        QStringLiteral("Warning:\nCurrently some machines and/or ports are being checked.\n")));
    QVERIFY(w.engine().analysisLedOn());

    // Ok ends the analysis and opens the project. Play is then enabled and Pause and Stop are not.
    m_prompts->answers = {QMessageBox::Ok};
    QVERIFY(w.openRecentProject(a));
    QVERIFY(!w.engine().analysisLedOn());
    QVERIFY(w.playPicture()->isEnabled());
    QVERIFY(!w.pausePicture()->isEnabled());
    QVERIFY(!w.stopPicture()->isEnabled());
}

void TestShellProjects::openedBackgroundIsWhatIsSaved_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QString>("picture");   // "", "unreadable" (a file that is no picture) or "missing"
    QTest::addColumn<QSize>("map");
    // Each side is clamped on its own. A width of 12000 becomes 9999, while the height of 1500 is
    // already in range and is kept.
    QTest::newRow("12000 wide") << QSize(12000, 1500) << "" << QSize(9999, 1500);
    QTest::newRow("65535 high") << QSize(2000, 65535) << "" << QSize(2000, 9999);
    QTest::newRow("500 x 400") << QSize(500, 400) << "" << QSize(800, 600);
    // Both sides are below the minimum, so both rise to 800 x 600.
    QTest::newRow("0 x 0") << QSize(0, 0) << "" << QSize(800, 600);
    QTest::newRow("800 x 600") << QSize(800, 600) << "" << QSize(800, 600);
    QTest::newRow("9999 x 9999") << QSize(9999, 9999) << "" << QSize(9999, 9999);
    // A picture row keeps its in-range size; the rows differ only in whether the load shows a box.
    QTest::newRow("unreadable picture") << QSize(1600, 1200) << "unreadable" << QSize(1600, 1200);
    QTest::newRow("missing picture") << QSize(1600, 1200) << "missing" << QSize(1600, 1200);
}

// An opened project shows the size and picture a save then writes: a size within 800..9999 x
// 600..9999 pixels (never cut, never refused with a box during the load), and no picture the map
// does not show; a picture that is not shown is said in red in the live log.
void TestShellProjects::openedBackgroundIsWhatIsSaved()
{
    QFETCH(QSize, stored);
    QFETCH(QString, picture);
    QFETCH(QSize, map);
    MainWindow &w = *m_window;
    Project p;
    p.localNodeIndex = p.createNode(40, 200);
    p.settings.backgroundWidth = stored.width();
    p.settings.backgroundHeight = stored.height();
    p.settings.backgroundImageMode = QStringLiteral("1");
    // An empty picture value sets no file name. "missing" names a file that is never written, and
    // "unreadable" writes text into plan.jpg.
    if (!picture.isEmpty()) {
        p.settings.backgroundImageFile = m_tmp->path() + "/plan.jpg";
        if (picture == QLatin1String("unreadable")) {
            QFile f(p.settings.backgroundImageFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all");
        }
    }
    const QString path = m_tmp->path() + "/proyectos/sized.pry";
    QDir().mkpath(m_tmp->path() + "/proyectos");
    QVERIFY(ProjectWriter().writeFile(p, path));

    if (picture == QLatin1String("missing"))
        m_prompts->answers = {QMessageBox::Ok};   // the missing picture's message
    m_prompts->files = {path};
    QVERIFY(w.openProject());
    // Only the missing file raises a box; the unreadable one is only logged.
    QCOMPARE(m_prompts->asked.size(), picture == QLatin1String("missing") ? 1 : 0);
    QCOMPARE(w.map()->scene()->mapSize(), map);
    // No row ends with a picture shown, whether the file name was empty, unreadable or missing.
    QVERIFY(w.map()->scene()->backgroundPicture().isNull());
    QVERIFY(!w.project().isModified());

    // The last log entry: for picture rows it is expected to have two runs, and the second one is
    // red and names the file.
    const LogRuns &last = w.liveLog().entries().constLast();
    if (picture.isEmpty()) {
        QVERIFY(w.liveLog().plainText().endsWith(QStringLiteral("Project opened: sized.pry.\r\n")));
    } else {
        QCOMPARE(last.size(), 2);
        QCOMPARE(last.at(1).color, LogColor::Red);
        QVERIFY2(last.at(1).text.startsWith(QStringLiteral("Background image ") + p.settings.backgroundImageFile + ": "),
                 qPrintable(last.at(1).text));
    }

    QCOMPARE(w.saveProject(), MainWindow::SaveResult::Saved);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file is split on '\n' and trimmed, which also drops the '\r' of each CRLF line ending.
    const QList<QByteArray> lines = saved.readAll().split('\n');
    QCOMPARE(lines.value(0).trimmed(), QByteArray());   // no picture the map did not show
    QCOMPARE(lines.value(1).trimmed().toInt(), map.width());
    QCOMPARE(lines.value(2).trimmed().toInt(), map.height());
}

// "Clear background image" is an edit: the save commands come on.
void TestShellProjects::clearBackgroundEnablesSave()
{
    MainWindow &w = *m_window;
    Project p;
    p.localNodeIndex = p.createNode(40, 200);
    p.settings.backgroundImageFile = m_tmp->path() + "/plan.bmp";
    p.settings.backgroundImageMode = QStringLiteral("1");
    p.settings.linkColor = 0;
    // A 1024 x 768 bitmap is written next to the project so that the open shows it as the
    // background.
    QImage plan(1024, 768, QImage::Format_RGB32);
    plan.fill(Qt::red);
    QVERIFY(plan.save(p.settings.backgroundImageFile, "BMP"));
    const QString path = m_tmp->path() + "/proyectos/plan.pry";
    QDir().mkpath(m_tmp->path() + "/proyectos");
    QVERIFY(ProjectWriter().writeFile(p, path));
    m_prompts->files = {path};
    QVERIFY(w.openProject());
    QVERIFY(!w.map()->scene()->backgroundPicture().isNull());
    QAction *save = w.action("Guardarproyecto1");
    // Right after the open the project is unmodified, so Save is off. Only clearing the picture
    // turns it on.
    QVERIFY(!save->isEnabled());
    w.map()->commands()->action(MapCommands::ClearBackground)->trigger();
    QVERIFY(w.map()->scene()->backgroundPicture().isNull());
    QVERIFY(w.project().isModified());
    QVERIFY(save->isEnabled());
}

void TestShellProjects::analysisEndsWithTheProject_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("New") << "new";
    QTest::newRow("Open") << "open";
    QTest::newRow("Open recent") << "recent";
}

void TestShellProjects::analysisEndsWithTheProject()
{
    // Replacing the project while a pass is dispatched: after "Finish processes"
    // no request goes to the machines at the old pass's indexes, the countdown
    // stands at "---", and the new project is idle, not stopped.
    QFETCH(QString, command);
    MainWindow &w = *m_window;
    // The counter is shared through a shared_ptr captured by value, so it lives as long as any
    // copy of the ping function. Every read and write happens under the mutex.
    struct Pings {
        std::mutex mutex;
        int count = 0;
    };
    auto pings = std::make_shared<Pings>();
    w.engine().setPingFunction([pings](const PingJob &job) {
        {
            std::lock_guard lock(pings->mutex);
            ++pings->count;
        }
        // Each request is answered at once as an echo reply from the job's own unpadded address,
        // so every request that is handed out is counted and processed as an answer.
        IcmpEchoResult r;
        r.kind = IcmpEchoKind::EchoReply;
        r.fromAddress = unpadAddress(job.address);
        r.bytesReceived = 10;
        r.ttl = 64;
        r.roundTripMs = 1;
        return r;
    });
    const auto sent = [pings] {
        std::lock_guard lock(pings->mutex);
        return pings->count;
    };
    // addresses the analysis takes (documentation range: the stand-in echo client sends nothing)
    const QString a = writeProject("a", 30, QStringLiteral("192.0.2."));
    const QString b = writeProject("b", 30, QStringLiteral("192.0.2."));
    QVERIFY(w.openRecentProject(a));
    // Ids 1 to 30 are taken to be the thirty machines of a, all marked as answering.
    for (int id = 1; id <= 30; ++id)
        w.project().node(id)->analysisState = StateAnswering;
    w.ToolButton42Click();
    QVERIFY(w.engine().analysisLedOn());
    // After the wait, the active dispatch timer shows the pass has actually started.
    QTest::qWait(200);
    QVERIFY(w.engine().dispatchTimer().isActive());   // the pass is under way
    // With the flag cleared, replacing the project asks only "Finish processes", which the single
    // Ok below answers.
    w.project().setModified(false);

    m_prompts->answers = {QMessageBox::Ok};   // "Finish processes"
    if (command == u"new") {
        QVERIFY(w.newProject());
    } else if (command == u"open") {
        m_prompts->files = {b};
        QVERIFY(w.openProject());
    } else {
        QVERIFY(w.openRecentProject(b));
    }
    QCOMPARE(m_prompts->asked.last().title, QStringLiteral("Finish processes"));

    QTest::qWait(200);   // the requests handed out before the change end
    // The count is read only after the settle wait, so requests already handed out before the
    // change are not counted as new ones.
    const int before = sent();
    QTest::qWait(400);   // eight dispatch steps
    QCOMPARE(sent(), before);
    QVERIFY(!w.engine().dispatchTimer().isActive());
    QVERIFY(!w.engine().countdownTimer().isActive());
    QVERIFY(w.engine().nodePingList().isEmpty());
    QCOMPARE(w.countdownLabel()->text(), QStringLiteral("---"));
    // Idle, not stopped: the stopped flag is false, the LED is off and Play is available.
    QVERIFY(!w.engine().isAnalysisStopped());
    QVERIFY(!w.engine().analysisLedOn());
    QVERIFY(w.playPicture()->isEnabled() && !w.pausePicture()->isEnabled() && !w.stopPicture()->isEnabled());
    QVERIFY(!w.stopPicture()->isLit());

    // "Ping now" in the new project is processed
    int id = 5;
    if (command == u"new") {
        id = w.project().createNode(300, 300);
        w.project().node(id)->addressLabel = padAddress(QStringLiteral("192.0.2.9"));
        w.project().node(id)->analysisState = StateAnswering;
    }
    w.project().selectNode(id);
    w.engine().pingNow();
    // QTRY_COMPARE polls until the reply has been processed, because pingNow returns before the
    // record is added.
    QTRY_COMPARE(w.project().node(id)->recordCount(), 1);
    QCOMPARE(w.project().node(id)->lastStatusText, QStringLiteral("Answer received."));
    QVERIFY(!w.project().node(id)->pingPending);
}

// QTEST_MAIN runs every private slot, calling init and cleanup around each one and once for each
// _data row.
QTEST_MAIN(TestShellProjects)
#include "tst_shellprojects.moc"
