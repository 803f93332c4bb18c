// Every command of the main window. The list of commands the window offers is
// held once below (place, text, order); the window's menus, tool bars, context
// menus, pictures, palette and buttons are checked against it, and every
// visible, enabled entry is run on a freshly loaded project to see that it
// does something a user could notice.
#include "tst_shell_support.h"

#include "alarms/alarmgui.h"
#include "alarms/silence.h"
#include "engine/alarmactions.h"
#include "map/mapcommands.h"
#include "map/mapeditor.h"
#include "map/mapscene.h"
#include "map/mapwidget.h"
#include "model/projectfile.h"
#include "model/topology.h"
#include "search/resultsgrid.h"
#include "search/resultspanel.h"
#include "search/searchpage.h"
#include "search/tracewindow.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

const QString Sub = QStringLiteral(" > ");

// The commands, place by place, in their order. A place is a menu title path
// ("Machine > New"), a context menu, a tool bar (by the hints of its buttons),
// the control panel's pictures (by name), the machine palette (by hints) or the
// other buttons (by text).
const QStringList MainTypes{"PC", "Portable PC", "Server", "Storage SVR", "CD/DVDs Rack", "Printer",
                            "Router", "Switch", "HUB", "O.F. conversor", "Modem", "Camera"};
const QStringList InsertTypes{"PC", "Portable PC", "Server", "Storage SVR", "CD/DVDs Rack", "Printer",
                              "Router", "Switch", "HUB", "OF conversor", "Modem", "Camera"};
const QStringList MenuTypes{"PC", "Portable PC", "Server", "Storage SVR", "CD/DVDs Rack", "Printer",
                            "Router", "Switch", "Hub", "OF Conversor", "Modem", "Camera"};

const std::map<QString, QStringList> &commandList()
{
    static const std::map<QString, QStringList> list{
        {"menu bar", {"File", "My network", "Analysis", "View", "Machine", "Branch", "Background", "Tools", "Help"}},
        {"File", {"New project", "Open project...", "Save project", "Save project as...", "Project properties...", "Exit"}},
        {"My network", {"Search of machines in my network", "Advanced search of machines in my network...",
                        "Traceroute...", "General Information", "Visual options..."}},
        {"Analysis", {"Start analysis", "Pause analysis", "Stop analysis", "Analysis configuration...",
                      "Conexion control...", "Advanced configuration..."}},
        {"View", {"Network components palete", "Realtime LOG", "Tree network representation",
                  "Machines Search results window", "Traceroute window", "Icons size"}},
        {"View > Icons size", {"Large icons", "Medium icons", "Mini+DNS icons", "Mini+IP icons", "Mini icons"}},
        {"Machine", {"New", "Insert (before)...", "Move to... (xy)", "Link to...", "Unlink...", "Unlink all", "Delete",
                     "Ping now", "Ports analyzer...", "HTTP browser", "Do not analyze this machine",
                     "Continue analyzing this machine", "Machine properties...", "Multiple machines properties..."}},
        {"Machine > New", MainTypes},
        {"Machine > Insert (before)...", InsertTypes},
        {"Branch", {"Select all branch machines", "Delete all branch links", "Delete all branch machines"}},
        {"Background", {"Open an image for background", "Clear background image", "Modify..."}},
        {"Tools", {"Program configuration..."}},
        {"Help", {"Help...", "Visit Orvalia...", "About..."}},
        {"machine menu",
         {"Do not analyze this machine", "Continue analyzing this machine", "Ping now", "Scan ports...",
          "HTTP browser...", "Select", "Deselect", "Select all machines", "Link to...", "Unlink...",
          "Insert (before)...", "Move to... (X,Y)", "Unlink all", "Delete selected machines", "Icon size", "Alinear",
          "Select all branch machines", "Delete branch", "Delete all connections branch", "Machine properties...",
          "Multiple machines properties...", "Project properties...", "Analysis configuration..."}},
        {"machine menu > Insert (before)...", MenuTypes},
        {"machine menu > Icon size", {"Mini icons", "Mini+IP icons", "Mini+DNS icons", "Medium icons", "Large icons"}},
        {"machine menu > Alinear", {"Alinear horizontalmente con...", "Alinear verticalmente con..."}},
        {"background menu", {"Create new machine...", "Load/Modify background...", "Visual options...",
                             "Select all machines", "Refresh background", "Project properties...",
                             "Analysis configuration..."}},
        {"background menu > Create new machine...", MenuTypes},
        {"tray menu", {"Restore", "About...", "Close"}},
        {"results grid menu", {"Add selected machines to the design area"}},
        {"tool bar project", {"New network project", "Open projetc...", "Save project..."}},
        {"tool bar machine", {"New machine...", "Machine properties...", "Modify machine properties...",
                              "Do not analyze this machine", "Delete machine", "Select all project machines",
                              "Selected machines properties..."}},
        {"tool bar machine > New machine...", MainTypes},
        {"tool bar links", {"Link to...", "Unlink...", "Insert (before)...", "Unlink all", "Move to... (xy)"}},
        {"tool bar links > Insert (before)...", InsertTypes},
        {"tool bar align", {"Align machines horizontally", "Align machines vertically"}},
        {"tool bar icon size", {"Mini icons", "Mini+IP icons", "Mini+DNS icons", "Medium icons", "Large icons"}},
        {"tool bar branch", {"Select all tree machines", "Select all branch machines", "Delete all branch machines",
                             "Unlink all branch machines"}},
        {"tool bar help", {"help...", "Vistit Orvalia..."}},
        {"tool bar background", {"Visual options...", "Open an image for background...", "Redraw all"}},
        {"tool bar analysis", {"Start analysis", "Pause analysis", "Stop analysis", "Analysis configuration..."}},
        {"tool bar tools", {"Ping now", "Scan ports of selected machines", "HTTP browser"}},
        {"tool bar search", {"Search of machines in my network", "Advanced search of machines in my network...",
                             "Traceroute..."}},
        {"control panel", {"Play", "Pause", "Stop", "ForzarAnalisis", "Config", "BusquedaEnMiRed",
                           "BusquedaAvanzada", "TrazarRuta"}},
        {"machine palette", {"Portable PC", "PC", "Server", "Storage SVR", "CD/DVDs Rack", "Printer", "Router",
                             "Switch", "HUB", "O.F. conversor", "Modem", "Camera"}},
        {"buttons", {"View LOG", "Stop Alarm"}},
        {"telnet page buttons", {"Conectar", "Desconectar", "Limpiar texto"}},
    };
    return list;
}

// The tool bars by the window's object names, in the order of the list; the first three share the top row.
const QList<QPair<QString, QString>> ToolBars{
    {"tool bar project", "ToolBar1"}, {"tool bar help", "ToolBar7"},        {"tool bar analysis", "ToolBar9"},
    {"tool bar machine", "ToolBar2"}, {"tool bar links", "ToolBar3"},       {"tool bar align", "ToolBar4"},
    {"tool bar icon size", "ToolBar5"}, {"tool bar branch", "ToolBar6"},    {"tool bar background", "ToolBar8"},
    {"tool bar tools", "ToolBar10"},  {"tool bar search", "ToolBar11"}};

// Commands another piece of work builds: missing or hidden in their place until then.
struct PendingRow {
    QString place;
    QString text;
    QString owner;
};
const QList<PendingRow> Pending{
};

// Entries the window shows beyond the list, each with where it comes from.
struct ExtraRow {
    QString place;
    QString text;
    QString why;
};
const QList<ExtraRow> AllowedExtras{
    {"File", "Open recent project", "the recent projects of the project file's part (1.3)"},
};

// Commands whose effect neither state of the fixture shows, with the reason.
struct ExceptionRow {
    QString place;
    QString text;
    QString reason;
};
const QList<ExceptionRow> Exceptions{
};

bool isPending(const QString &place, const QString &text)
{
    for (const PendingRow &p : Pending)
        if (p.place == place && p.text == text)
            return true;
    return false;
}

bool isAllowedExtra(const QString &place, const QString &text)
{
    for (const ExtraRow &e : AllowedExtras)
        if (e.place == place && e.text == text)
            return true;
    return false;
}

QString exceptionFor(const QString &place, const QString &text)
{
    for (const ExceptionRow &e : Exceptions)
        if (e.place == place && e.text == text)
            return e.reason;
    return {};
}

// One entry as the window has it.
struct Entry {
    QString text;
    QString objectName;
    bool visible = true;
    bool enabled = true;
    QMenu *subMenu = nullptr;             // the entry opens a sub-menu (or a tool button's drop-down)
    std::function<void()> run;            // how a user runs it
};

QString stripped(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QList<Entry> menuEntries(QMenu *menu)
{
    QList<Entry> entries;
    if (!menu)
        return entries;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        Entry e{stripped(a->text()), a->objectName(), a->isVisible(), a->isEnabled(), a->menu(), {}};
        if (!a->menu())
            e.run = [a] { a->trigger(); };
        entries << e;
    }
    return entries;
}

QMenu *subMenu(QWidget *container, const QString &title)
{
    for (QAction *a : container->actions())
        if (a->menu() && stripped(a->text()) == title)
            return a->menu();
    return nullptr;
}

QMenu *trayMenuOf(MainWindow &w)
{
    return w.trayMenu();
}

// The entries of a place; found is false when the place itself is not in the window.
QList<Entry> entriesOf(MainWindow &w, const QString &place, bool *found = nullptr)
{
    if (found)
        *found = true;
    const QStringList path = place.split(Sub);
    MapCommands *c = w.map()->commands();
    auto fail = [found] {
        if (found)
            *found = false;
        return QList<Entry>();
    };
    if (place == QLatin1String("menu bar")) {
        QList<Entry> entries;
        for (QAction *a : w.menuBar()->actions())
            entries << Entry{stripped(a->text()), a->menu() ? a->menu()->objectName() : a->objectName(), a->isVisible(),
                             a->isEnabled(), a->menu(), {}};
        return entries;
    }
    QMenu *menu = nullptr;
    if (path.first() == QLatin1String("machine menu"))
        menu = c->nodeMenu();
    else if (path.first() == QLatin1String("background menu"))
        menu = c->backgroundMenu();
    else if (path.first() == QLatin1String("tray menu"))
        menu = trayMenuOf(w);
    else if (path.first() == QLatin1String("results grid menu")) {
        QList<Entry> entries;
        ResultsGrid *grid = w.search()->page()->grid();
        for (QAction *a : grid->actions())
            entries << Entry{stripped(a->text()), a->objectName(), a->isVisible(), a->isEnabled(), nullptr,
                             [a] { a->trigger(); }};
        return entries;
    } else if (path.first().startsWith(QLatin1String("tool bar"))) {
        QToolBar *bar = nullptr;
        for (const auto &t : ToolBars)
            if (t.first == path.first())
                bar = w.findChild<QToolBar *>(t.second);
        if (!bar)
            return fail();
        QList<Entry> entries;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
            if (!button)
                continue;
            if (path.size() == 2) {
                if (button->toolTip() == path.at(1))
                    return menuEntries(button->menu());
                continue;
            }
            entries << Entry{button->toolTip(), button->objectName().isEmpty() ? a->objectName() : button->objectName(),
                             a->isVisible(), button->isEnabled(), button->menu(), [button] { button->click(); }};
        }
        return path.size() == 2 ? fail() : entries;
    } else if (place == QLatin1String("control panel")) {
        QList<Entry> entries;
        for (PictureButton *p : w.findChildren<PictureButton *>())
            entries << Entry{p->objectName(), p->objectName(), p->isVisibleTo(&w), p->isEnabled(), nullptr,
                             [p] { QTest::mouseClick(p, Qt::LeftButton); }};
        return entries;
    } else if (place == QLatin1String("machine palette")) {
        QList<Entry> entries;
        QWidget *palette = w.map()->palette();
        for (int i = 0; i < palette->layout()->count(); ++i)
            if (auto *b = qobject_cast<QToolButton *>(palette->layout()->itemAt(i)->widget()))
                entries << Entry{b->toolTip(), b->objectName(), b->isVisibleTo(&w), b->isEnabled(), nullptr,
                                 [b] { QTest::mouseClick(b, Qt::LeftButton); }};
        return entries;
    } else if (place == QLatin1String("buttons")) {
        QList<Entry> entries;
        for (QPushButton *b : {w.viewLogButton(), w.alarmGui()->silencePanel()->stopButton()})
            entries << Entry{b->text(), b->objectName(), b->isVisibleTo(&w), b->isEnabled(), nullptr,
                             [b] { QTest::mouseClick(b, Qt::LeftButton); }};
        return entries;
    } else if (place == QLatin1String("telnet page buttons")) {
        // shown on their page, which the run selects first
        QList<Entry> entries;
        QWidget *page = w.pages()->widget(2);
        QTabWidget *pages = w.pages();
        for (QPushButton *b : page->findChildren<QPushButton *>())
            entries << Entry{b->text(), b->objectName(), b->isVisibleTo(page), b->isEnabled(), nullptr, [pages, b] {
                                 pages->setCurrentIndex(2);
                                 QTest::mouseClick(b, Qt::LeftButton);
                             }};
        return entries;
    } else {
        for (QAction *a : w.menuBar()->actions())
            if (a->menu() && stripped(a->text()) == path.first())
                menu = a->menu();
    }
    for (int i = 1; menu && i < path.size(); ++i)
        menu = subMenu(menu, path.at(i));
    if (!menu)
        return fail();
    return menuEntries(menu);
}

// The places the walk runs: the list's, and the recent projects (the Open tool button's drop-down).
QStringList runPlaces()
{
    QStringList places;
    for (const auto &[place, entries] : commandList())
        if (place != QLatin1String("menu bar"))
            places << place;
    places << QStringLiteral("File > Open recent project");
    return places;
}

// The recent projects: each window has its own copy of the fixture, so its entries go by position.
bool recentPlace(const QString &place)
{
    return place == QLatin1String("File > Open recent project");
}

// A sound player that only remembers what it was asked.
struct RecordingPlayer : AlarmSoundPlayer {
    QString file;
    bool looping = false;
    bool playing = false;
    void play(const QString &f, bool once) override
    {
        file = f;
        looping = !once;
        playing = true;
    }
    void stop() override { playing = false; }
};

// What a user could see change.
struct Observed {
    QMap<QString, QString> values;
};

} // namespace

class TestCommandAudit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void completeness();
    void toolBarRows();
    void everyCommandDoesSomething();
    void exitCloses();
    void trayCloseAsksFirst();

private:
    enum class State { NoSelection, TwoSelected };
    struct Session {
        std::unique_ptr<QTemporaryDir> home = std::make_unique<QTemporaryDir>();
        std::unique_ptr<ScriptedPrompts> prompts = std::make_unique<ScriptedPrompts>();
        std::unique_ptr<FakeComputer> computer = std::make_unique<FakeComputer>();
        std::unique_ptr<RecordingPlayer> player = std::make_unique<RecordingPlayer>();
        std::unique_ptr<MainWindow> window;
        ~Session()
        {
            if (!window)
                return;
            if (window->alarmActions())
                window->alarmActions()->setSound(nullptr);
            window->project().setModified(false);
            prompts->answers = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
            window->close();
            window.reset();
        }
    };
    std::unique_ptr<Session> openFixture(State state);
    Observed observe(MainWindow &w, Session &s) const;

    QTemporaryDir m_fixtureDir;
    QString m_fixture;
    int m_a = -1, m_a1 = -1, m_b = -1, m_b1 = -1;
};

void TestCommandAudit::initTestCase()
{
    // The fixture: the local machine with two branches of two machines each, saved once.
    m_fixture = m_fixtureDir.filePath(QStringLiteral("fixture.pry"));
    ShellSession s;
    Project &p = s.window->project();
    auto make = [&p](int x, int y, const QString &address) {
        const int id = p.createNode(x, y);
        p.node(id)->addressLabel = address;
        p.node(id)->nodeType = 1;
        return id;
    };
    m_a = make(220, 120, QStringLiteral("192.000.002.021"));
    m_a1 = make(360, 120, QStringLiteral("192.000.002.022"));
    m_b = make(220, 300, QStringLiteral("192.000.002.031"));
    m_b1 = make(360, 300, QStringLiteral("192.000.002.032"));
    p.setIconSize(m_a, 2);   // the two selected machines differ in size, so every size changes one
    Topology t(p);
    QVERIFY(t.linkNodes(m_a, p.localNodeIndex));
    QVERIFY(t.linkNodes(m_a1, m_a));
    QVERIFY(t.linkNodes(m_b, p.localNodeIndex));
    QVERIFY(t.linkNodes(m_b1, m_b));
    QCOMPARE(p.node(m_a1)->parent, m_a);
    ProjectWriter writer;
    QVERIFY2(writer.writeFile(p, m_fixture), qPrintable(writer.errorString()));
    QCOMPARE(s.close(), 0);
}

void TestCommandAudit::cleanupTestCase()
{
}

// A started window on the fixture in one of the two states: the menu machine set by a right
// press on a machine, the background menu's point by a right press on the map, a result card
// selected in the results grid, a looping alarm playing with its silence window, and the
// window minimized (for "Restore").
std::unique_ptr<TestCommandAudit::Session> TestCommandAudit::openFixture(State state)
{
    auto s = std::make_unique<Session>();
    writeIni(s->home->path(), {{"Form1/mostrarayuda", "0"}, {"Form1/WindowState", "0"}});
    s->window = startWindow(s->home->path());
    MainWindow &w = *s->window;
    w.resize(1280, 860);
    if (!QTest::qWaitForWindowExposed(&w))
        return nullptr;
    // each window loads its own copy: "Save project" may write it
    const QString copy = s->home->filePath(QStringLiteral("fixture.pry"));
    if (!QFile::copy(m_fixture, copy) || !w.loadProjectFile(copy))
        return nullptr;
    Project &p = w.project();
    MapEditor *ed = w.map()->editor();
    QGraphicsView *view = w.mapView();
    auto closePopups = [] {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    };
    const QPoint onA = view->mapFromScene(w.map()->scene()->nodeCentre(m_a));
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, onA);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, onA);
    closePopups();
    const QPoint empty = view->mapFromScene(QPointF(600, 420));
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, empty);
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, empty);
    closePopups();
    if (ed->menuMachine() != m_a)
        return nullptr;
    ed->deselectAll();
    if (state == State::TwoSelected) {
        // B is excluded from the analysis; A and B selected
        ed->selectNode(m_b);
        w.engine().excludeSelected();
        ed->selectNode(m_a);
        if (p.node(m_b)->analysisState != StateExcluded || p.selection.size() != 2)
            return nullptr;
    }
    // a result card for the results grid's menu, its row selected
    SearchCard card;
    card.addressText = QStringLiteral("192.000.002.041");
    card.name = QStringLiteral("found.centinex.test");
    w.search()->panel()->addCard(card);
    w.search()->page()->grid()->gridModel()->append(card);
    w.search()->page()->grid()->selectRow(0);
    // a looping alarm through the player seam
    w.alarmActions()->setSound(s->player.get());
    w.alarmActions()->PlayAlarm(QStringLiteral("alarm.wav"), false);
    w.alarmGui()->showSilenceWindow();
    w.showMinimized();
    // with the selection, the analysis runs and the project has unsaved changes, so that
    // "Pause", "Stop" and "Save" have work too
    if (state == State::TwoSelected) {
        w.ToolButton42Click();
        if (!w.engine().analysisLedOn())
            return nullptr;
    }
    p.setModified(state == State::TwoSelected);
    return s;
}

Observed TestCommandAudit::observe(MainWindow &w, Session &s) const
{
    Observed o;
    auto &v = o.values;
    v["questions and messages"] = QString::number(s.prompts->asked.size());
    v["file dialogs"] = QString::number(s.prompts->fileDialogs.size());
    QStringList urls;
    for (const QUrl &u : s.computer->opened)
        urls << u.toString();
    v["opened URLs"] = urls.join(QLatin1Char(' '));
    QByteArray file;
    ProjectWriter().serialize(w.project(), &file);
    QString states;
    for (int i = 0; i < w.project().icos.size(); ++i)
        if (const Tico *n = w.project().icos.at(i))
            states += QStringLiteral("%1:%2%3%4 ").arg(i).arg(n->analysisState).arg(n->greenLedOn).arg(n->pingPending.load());
    v["project"] = QString::fromUtf8(file.toBase64()) + states + QString::number(w.project().settings.projectModified);
    QStringList selection;
    for (int id : w.project().selection)
        selection << QString::number(id);
    v["selection"] = selection.join(QLatin1Char(','));
    v["pick mode"] = QString::number(int(w.map()->editor()->pickMode()));
    const AnalysisEngine &e = w.engine();
    v["engine"] = QStringLiteral("%1%2%3%4%5%6 %7").arg(e.startEnabled()).arg(e.pauseEnabled()).arg(e.stopEnabled())
                      .arg(e.analysisLedOn()).arg(e.isAnalysisStopped()).arg(e.dispatchTimer().isActive())
                      .arg(e.countdownText());
    v["live log"] = QString::number(w.liveLog().entries().size());
    v["map redraws"] = QString::number(w.map()->scene()->redrawCount());
    v["sound"] = QString::number(s.player->playing);
    QStringList console;
    for (QPlainTextEdit *text : w.pages()->widget(2)->findChildren<QPlainTextEdit *>())
        console << text->toPlainText();
    v["console"] = console.join(QLatin1Char('\n'));
    QStringList shown;
    const QList<QPair<QString, QWidget *>> panes{
        {"palette", w.paletteArea()}, {"log", w.logPane()}, {"list", w.listArea()},
        {"results", w.search()->panel()}, {"trace", w.tracePanel()}, {"map", w.map()},
        {"silence panel", w.alarmGui()->silencePanel()}};
    for (const auto &pane : panes)
        shown << pane.first + QLatin1Char('=') + QString::number(pane.second->isVisibleTo(&w));
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != &w)
            shown << QString::fromLatin1(top->metaObject()->className()) + QLatin1Char(':') + top->objectName();
    shown << QStringLiteral("minimized=%1 page=%2").arg(w.isMinimized()).arg(w.pages()->currentIndex());
    for (const char *name : {"PaletadecomponentesdeRed1", "LOGentiemporeal1", "rboldeNodos1"})
        if (QAction *a = w.action(QString::fromLatin1(name)))
            shown << QStringLiteral("%1:%2%3").arg(QString::fromLatin1(name)).arg(a->isEnabled()).arg(a->isChecked());
    shown.sort();
    v["visibility"] = shown.join(QLatin1Char(' '));
    return o;
}

// Each place's entries against the list: nothing missing, nothing unlisted, hidden only
// while pending, pending only while not shown, in the listed order; no empty menu or bar.
void TestCommandAudit::completeness()
{
    auto s = openFixture(State::TwoSelected);
    QVERIFY(s);
    MainWindow &w = *s->window;
    QStringList failures;
    for (const auto &[place, listed] : commandList()) {
        bool found = false;
        const QList<Entry> entries = entriesOf(w, place, &found);
        if (!found) {
            failures << place + QStringLiteral(": the place is missing");
            continue;
        }
        QStringList shownInOrder;
        for (const Entry &e : entries) {
            const QString where = place + Sub + e.text + QStringLiteral(" (") + e.objectName + QLatin1Char(')');
            const bool pending = isPending(place, e.text);
            if (!listed.contains(e.text)) {
                if (!isAllowedExtra(place, e.text))
                    failures << where + QStringLiteral(": not a listed command");
                continue;
            }
            if (!e.visible && !pending)
                failures << where + QStringLiteral(": hidden but not pending");
            if (e.visible && pending)
                failures << where + QStringLiteral(": shown by its issue: delete its pending row");
            if (e.visible)
                shownInOrder << e.text;
        }
        QStringList expectedOrder;
        for (const QString &text : listed) {
            bool present = false;
            for (const Entry &e : entries)
                present = present || e.text == text;
            if (!present && !isPending(place, text))
                failures << place + Sub + text + QStringLiteral(": missing");
            if (shownInOrder.contains(text))
                expectedOrder << text;
        }
        // the control panel's pictures stand in two groups; order is checked everywhere else
        if (place != QLatin1String("control panel") && place != QLatin1String("buttons") && shownInOrder != expectedOrder)
            failures << place + QStringLiteral(": order ") + shownInOrder.join(QStringLiteral(" | "));
    }
    // the hints of the three analysis pictures
    const QList<QPair<QString, QString>> hints{{"Play", "Start"}, {"Pause", "Pause"}, {"Stop", "Stop"}};
    for (const auto &h : hints) {
        auto *p = w.findChild<PictureButton *>(h.first);
        if (!p || p->toolTip() != h.second)
            failures << QStringLiteral("control panel") + Sub + h.first + QStringLiteral(": hint");
    }
    // no shown menu or tool bar without a shown entry
    std::function<void(QMenu *, const QString &)> emptyMenus = [&](QMenu *menu, const QString &where) {
        bool any = false;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            any = true;
            if (a->menu())
                emptyMenus(a->menu(), where + Sub + stripped(a->text()));
        }
        if (!any && menu->menuAction()->isVisible())
            failures << where + QStringLiteral(": an empty menu is shown");
    };
    for (QAction *top : w.menuBar()->actions())
        if (top->menu() && top->isVisible())
            emptyMenus(top->menu(), stripped(top->text()));
    emptyMenus(w.map()->commands()->nodeMenu(), QStringLiteral("machine menu"));
    emptyMenus(w.map()->commands()->backgroundMenu(), QStringLiteral("background menu"));
    for (QToolBar *bar : w.findChildren<QToolBar *>()) {
        bool any = false;
        for (QAction *a : bar->actions())
            any = any || (!a->isSeparator() && a->isVisible());
        if (!any && !bar->isHidden())
            failures << bar->objectName() + QStringLiteral(": an empty tool bar is shown");
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    // The Tools menu is hidden while its one command is missing, and shown when a command arrives.
    QMenu *tools = nullptr;
    for (QAction *top : w.menuBar()->actions())
        if (top->menu() && top->menu()->objectName() == QLatin1String("Herramientas1"))
            tools = top->menu();
    QVERIFY(tools);
    const bool toolsHasShownEntry = [tools] {
        for (QAction *a : tools->actions())
            if (a->isVisible() && !a->isSeparator())
                return true;
        return false;
    }();
    QCOMPARE(tools->menuAction()->isVisible(), toolsHasShownEntry);
    QAction probe(QStringLiteral("probe"));
    tools->addAction(&probe);
    QVERIFY(tools->menuAction()->isVisible());
    probe.setVisible(false);
    QCOMPARE(tools->menuAction()->isVisible(), toolsHasShownEntry);
    tools->removeAction(&probe);
    // a tool bar whose last button goes is hidden, and comes back with a button
    auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar4"));
    QVERIFY(bar);
    w.showNormal();
    QVERIFY(bar->isVisible());
    const QList<QAction *> align = bar->actions();
    for (QAction *a : align)
        a->setVisible(false);
    QVERIFY(bar->isHidden());
    align.first()->setVisible(true);
    QVERIFY(!bar->isHidden());
    for (QAction *a : align)
        a->setVisible(true);
}

// The tool bars keep their rows: project, help and analysis on top; the others, the
// search bar among them, on the second row, each row in the listed order.
void TestCommandAudit::toolBarRows()
{
    auto s = openFixture(State::NoSelection);
    QVERIFY(s);
    MainWindow &w = *s->window;
    w.showNormal();
    w.resize(2400, 860);
    QTRY_VERIFY(w.isVisible());
    QList<QToolBar *> bars;
    for (const auto &t : ToolBars) {
        auto *bar = w.findChild<QToolBar *>(t.second);
        QVERIFY2(bar, qPrintable(t.first));
        QCOMPARE(w.toolBarArea(bar), Qt::TopToolBarArea);
        bars << bar;
    }
    const int top = bars.first()->geometry().top();
    for (int i = 0; i < bars.size(); ++i) {
        if (bars.at(i)->isHidden())
            continue;   // a bar with only pending buttons
        QVERIFY2((bars.at(i)->geometry().top() == top) == (i < 3), qPrintable(ToolBars.at(i).first));
        // left to right in the listed order within a row
        for (int j = 0; j < i; ++j)
            if (!bars.at(j)->isHidden() && bars.at(j)->geometry().top() == bars.at(i)->geometry().top())
                QVERIFY2(bars.at(j)->geometry().left() < bars.at(i)->geometry().left(),
                         qPrintable(ToolBars.at(j).first + " / " + ToolBars.at(i).first));
    }
}

// Every visible, enabled entry runs on a freshly loaded fixture, first with no selection,
// then (when that showed nothing) with two selected machines that have children, one of
// them excluded. A modal window or a menu it opens is closed by a zero-delay timer.
void TestCommandAudit::everyCommandDoesSomething()
{
    // What to run: every entry of every place, as a window on the fixture has them.
    struct Target {
        QString place;
        QString text;
        int occurrence;
        QString objectName;
    };
    QList<Target> targets;
    {
        auto s = openFixture(State::TwoSelected);
        QVERIFY(s);
        for (const QString &place : runPlaces()) {
            QMap<QString, int> seen;
            for (const Entry &e : entriesOf(*s->window, place)) {
                const int occurrence = seen[recentPlace(place) ? QString() : e.text]++;
                if (e.subMenu && !e.run)
                    continue;   // its entries are a place of their own
                if (isPending(place, e.text))
                    continue;   // the completeness check holds it hidden or missing
                if ((place == QLatin1String("File") && e.text == QLatin1String("Exit"))
                    || (place == QLatin1String("tray menu") && e.text == QLatin1String("Close")))
                    continue;   // their own cases
                targets.append({place, e.text, occurrence, e.objectName});
            }
        }
    }
    QVERIFY(targets.size() > 100);

    QStringList failures;
    QStringList shows;
    int ranCount = 0;
    QStringList neverEnabled;
    struct ShowRecorder : QObject {
        QStringList *shows;
        QWidget *main = nullptr;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show) {
                auto *wdg = qobject_cast<QWidget *>(o);
                if (wdg && wdg->isWindow() && wdg != main)
                    shows->append(QString::fromLatin1(wdg->metaObject()->className()) + QLatin1Char(':') + wdg->objectName());
            }
            return false;
        }
    };
    for (const Target &t : targets) {
        const QString where = t.place + Sub + t.text + QStringLiteral(" (") + t.objectName + QLatin1Char(')');
        QStringList effects;
        bool ran = false;
        for (State state : {State::NoSelection, State::TwoSelected}) {
            auto s = openFixture(state);
            QVERIFY2(s, qPrintable(where));
            MainWindow &w = *s->window;
            Entry entry;
            int occurrence = 0;
            bool found = false;
            for (const Entry &e : entriesOf(w, t.place))
                if ((recentPlace(t.place) || e.text == t.text) && occurrence++ == t.occurrence) {
                    entry = e;
                    found = true;
                }
            if (!found) {
                failures << where + QStringLiteral(": gone from a fresh window");
                break;
            }
            if (!entry.visible || !entry.enabled || !entry.run)
                continue;
            ran = true;
            const Observed before = observe(w, *s);
            shows.clear();
            ShowRecorder recorder;
            recorder.shows = &shows;
            recorder.main = &w;
            qApp->installEventFilter(&recorder);
            QTimer closer;
            closer.setInterval(0);
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                else if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            });
            closer.start();
            entry.run();
            closer.stop();
            qApp->removeEventFilter(&recorder);
            const Observed after = observe(w, *s);
            for (auto it = before.values.cbegin(); it != before.values.cend(); ++it)
                if (after.values.value(it.key()) != it.value())
                    effects << it.key();
            if (!shows.isEmpty())
                effects << QStringLiteral("shown ") + shows.join(QLatin1Char(','));
            if (!effects.isEmpty())
                break;
        }
        const QString reason = exceptionFor(t.place, t.text);
        ranCount += ran;
        if (!ran && reason.isEmpty()) {
            neverEnabled << where;
            continue;
        }   // disabled in both states (e.g. "Save project" on an unmodified project)
        if (effects.isEmpty() && reason.isEmpty())
            failures << where + QStringLiteral(": no effect in either state");
        if (!effects.isEmpty() && !reason.isEmpty())
            failures << where + QStringLiteral(": has an effect (") + effects.join(QStringLiteral(", "))
                    + QStringLiteral("): delete its exception row");
    }
    qInfo("%d entries walked, %d run; never enabled in either state: %s", int(targets.size()), ranCount,
          qPrintable(neverEnabled.join(QStringLiteral("; "))));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

// File > Exit closes the window: the settings are written; with the analysis running it
// asks "Finish processes" first, and Cancel keeps the program.
void TestCommandAudit::exitCloses()
{
    auto s = openFixture(State::NoSelection);
    QVERIFY(s);
    MainWindow &w = *s->window;
    w.showNormal();
    w.ToolButton42Click();
    QVERIFY(w.engine().analysisLedOn());
    s->prompts->answers = {QMessageBox::Cancel};
    w.action(QStringLiteral("Salir1"))->trigger();
    QCOMPARE(s->prompts->asked.last().title, QStringLiteral("Finish processes"));
    QVERIFY(w.isVisible());
    QVERIFY(!w.settingsWritten());
    s->prompts->answers = {QMessageBox::Ok};
    w.action(QStringLiteral("Salir1"))->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(w.settingsWritten());
    QCOMPARE(s->prompts->unexpected, 0);
}

// The tray menu's "Close" asks first: Cancel keeps the program, OK closes it.
void TestCommandAudit::trayCloseAsksFirst()
{
    auto s = openFixture(State::NoSelection);
    QVERIFY(s);
    MainWindow &w = *s->window;
    w.showNormal();
    QAction *close = nullptr;
    for (QAction *a : w.trayMenu()->actions())
        if (a->text() == QLatin1String("Close"))
            close = a;
    QVERIFY(close);
    s->prompts->answers = {QMessageBox::Cancel};
    close->trigger();
    QCOMPARE(s->prompts->asked.last().title, QStringLiteral("Close Centinex"));
    QCOMPARE(s->prompts->asked.last().text,
             QStringLiteral("Warning: \nCentinex will close.\n\nDo you really want to close Centinex?"));
    QVERIFY(w.isVisible());
    s->prompts->answers = {QMessageBox::Ok};
    close->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(w.settingsWritten());
    QCOMPARE(s->prompts->unexpected, 0);
}

QTEST_MAIN(TestCommandAudit)
#include "tst_commandaudit.moc"
