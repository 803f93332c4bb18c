/*
 * Creates the map's actions, stores each under its Id, and wires them to the editor, the topology,
 * the background window and the prompts. It also builds the menus that share these actions: New,
 * Insert, Icons size, and the two popups the editor asks for over a machine or over the
 * background. Commands that need a selection check it first and show a refusal text. Deletions ask
 * a question, run the topology, then recalculate the engine's cycle interval and emit
 * machinesDeleted. A filter installed on the application turns a Delete key release in one chosen
 * window into deleting the selection.
 */
#include "map/mapcommands.h"

#include "engine/analysisengine.h"
#include "map/backgroundoptions.h"
#include "map/mapeditor.h"
#include "map/mappictures.h"
#include "map/mapprompts.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/mapwidget.h"
#include "map/movewindow.h"
#include "map/overview.h"
#include "model/project.h"
#include "model/topology.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Texts of the twelve types in the menus that insert machines ("New" shows the types' own names).
const char *const InsertMainTexts[] = {"PC", "Portable PC", "Server", "Storage SVR", "CD/DVDs Rack", "Printer",
                                       "Router", "Switch", "HUB", "OF conversor", "Modem", "Camera"};
// The popup menus use these texts. They differ from InsertMainTexts in capitalisation, and both
// are indexed by type - 1 through fillTypeMenu.
const char *const MenuTexts[] = {"PC", "Portable PC", "Server", "Storage SVR", "CD/DVDs Rack", "Printer",
                                 "Router", "Switch", "Hub", "OF Conversor", "Modem", "Camera"};
// Indexed by size - 1, for icon sizes 1 to 5.
const char *const SizeTexts[] = {"Mini icons", "Mini+IP icons", "Mini+DNS icons", "Medium icons", "Large icons"};

const QString DeleteConnectionsTitle = QStringLiteral("Delete connections");
const QString DeleteMachinesTitle = QStringLiteral("Delete machines");
const QString DeleteMachinesQuestion = QStringLiteral(
    "Warning: \nThe selected machines will be eliminated. Their connections will also be eliminated.\n\n"
    "Do you really want to eliminate the selected machines now?");

// texts: the twelve entries by type - 1, or nullptr for the types' own names
void fillTypeMenu(QMenu *menu, const char *const texts[], const std::function<void(int)> &run)
{
    // Types run from 1 to 12, so any texts array passed in must hold twelve entries.
    for (int type = 1; type <= 12; ++type) {
        const QString text = texts ? QString::fromLatin1(texts[type - 1]) : nodeTypeName(type);
        QAction *a = menu->addAction(QIcon(MapPictures::icon(type, 24)), text);
        // The type is captured by value, so each entry runs with its own type. The connection's
        // context is the menu, so it ends when the menu does.
        QObject::connect(a, &QAction::triggered, menu, [run, type] { run(type); });
    }
}

} // namespace

MapCommands::MapCommands(MapWidget *map)
    : QObject(map), m_map(map)
{
    MapEditor *ed = map->editor();
    Project &project = map->project();
    // Each command builds a fresh Topology over the project, so it works on the project as it
    // stands when triggered.
    auto topology = [&project] { return Topology(project); };
    // On an empty selection this shows the given text and returns false. The menu variants of Link
    // and Unlink use it, while the Tool variants enter pick mode without checking.
    auto needSelection = [this, &project](const QString &text) {
        if (project.selection.isEmpty()) {
            message(text);
            return false;
        }
        return true;
    };

    connect(make(LinkTo, QStringLiteral("Link to...")), &QAction::triggered, this, [=, this] {
        if (needSelection(refusalText(Refusal::LinkNeedsSelection)))
            ed->setPickMode(MapEditor::PickMode::Link);
    });
    connect(make(LinkToTool, QStringLiteral("Link to...")), &QAction::triggered, this,
            [ed] { ed->setPickMode(MapEditor::PickMode::Link); });
    connect(make(Unlink, QStringLiteral("Unlink...")), &QAction::triggered, this, [=, this] {
        if (needSelection(refusalText(Refusal::UnlinkNeedsSelection)))
            ed->setPickMode(MapEditor::PickMode::Unlink);
    });
    connect(make(UnlinkTool, QStringLiteral("Unlink...")), &QAction::triggered, this,
            [ed] { ed->setPickMode(MapEditor::PickMode::Unlink); });
    connect(make(UnlinkAll, QStringLiteral("Unlink all")), &QAction::triggered, this, &MapCommands::unlinkAll);
    connect(make(MoveTo, QStringLiteral("Move to... (xy)")), &QAction::triggered, this, &MapCommands::moveTo);
    connect(make(MoveToMenu, QStringLiteral("Move to... (X,Y)")), &QAction::triggered, this, &MapCommands::moveTo);
    // Three actions with different texts all run deleteSelected.
    for (Id id : {Delete, DeleteTool, DeleteMenu}) {
        const QString text = id == Delete ? QStringLiteral("Delete")
                           : id == DeleteTool ? QStringLiteral("Delete machine") : QStringLiteral("Delete selected machines");
        connect(make(id, text), &QAction::triggered, this, &MapCommands::deleteSelected);
    }
    connect(make(SelectAll, QStringLiteral("Select all machines")), &QAction::triggered, this,
            [=] { topology().selectAll(); });
    connect(make(SelectAllTool, QStringLiteral("Select all project machines")), &QAction::triggered, this,
            [=] { topology().selectAll(); });
    connect(make(Select, QStringLiteral("Select")), &QAction::triggered, this, [ed] { ed->selectNode(ed->menuMachine()); });
    connect(make(Deselect, QStringLiteral("Deselect")), &QAction::triggered, this,
            [ed] { ed->deselectNode(ed->menuMachine()); });
    // The same two lambdas serve both the toolbar and the popup align actions, so the selection
    // check is the same for both.
    auto alignH = [=, this] {
        if (needSelection(QStringLiteral("Error: Cannot align horizontally. There are no selected machines.")))
            ed->setPickMode(MapEditor::PickMode::AlignHorizontal);
    };
    auto alignV = [=, this] {
        if (needSelection(QStringLiteral("Error: Cannot align vertically. you must select at least two machines.")))
            ed->setPickMode(MapEditor::PickMode::AlignVertical);
    };
    connect(make(AlignHorizontal, QStringLiteral("Align machines horizontally")), &QAction::triggered, this, alignH);
    connect(make(AlignVertical, QStringLiteral("Align machines vertically")), &QAction::triggered, this, alignV);
    connect(make(AlignHorizontalMenu, QStringLiteral("Alinear horizontalmente con...")), &QAction::triggered, this, alignH);
    connect(make(AlignVerticalMenu, QStringLiteral("Alinear verticalmente con...")), &QAction::triggered, this, alignV);
    // A negative menuMachine sends no request.
    connect(make(MachineProperties, QStringLiteral("Machine properties...")), &QAction::triggered, this, [this, ed] {
        if (ed->menuMachine() >= 0)
            emit propertiesRequested(ed->menuMachine());
    });

    connect(make(SelectBranch, QStringLiteral("Select all branch machines")), &QAction::triggered, this,
            [=] { topology().selectBranches(); });
    connect(make(SelectTree, QStringLiteral("Select all tree machines")), &QAction::triggered, this,
            [=] { topology().selectWholeTree(); });
    // With false, an empty selection returns quietly before the question. The popup entry passes
    // true and asks in any case.
    connect(make(DeleteBranchLinks, QStringLiteral("Delete all branch links")), &QAction::triggered, this,
            [this] { deleteBranchLinks(false); });
    connect(make(DeleteBranchLinksTool, QStringLiteral("Unlink all branch machines")), &QAction::triggered, this,
            [this] { deleteBranchLinks(false); });
    connect(make(DeleteBranchLinksMenu, QStringLiteral("Delete all connections branch")), &QAction::triggered, this,
            [this] { deleteBranchLinks(true); });
    connect(make(DeleteBranch, QStringLiteral("Delete all branch machines")), &QAction::triggered, this,
            [this] { deleteBranch(true); });
    connect(make(DeleteBranchMenu, QStringLiteral("Delete branch")), &QAction::triggered, this,
            [this] { deleteBranch(true); });

    // Every background command opens the same modal window, which is held by the map.
    auto openBackground = [map] { map->backgroundOptions()->showModal(); };
    connect(make(OpenBackground, QStringLiteral("Open an image for background")), &QAction::triggered, this, openBackground);
    connect(make(OpenBackgroundTool, QStringLiteral("Open an image for background...")), &QAction::triggered, this,
            openBackground);
    connect(make(ModifyBackground, QStringLiteral("Modify...")), &QAction::triggered, this, openBackground);
    connect(make(LoadModifyBackground, QStringLiteral("Load/Modify background...")), &QAction::triggered, this,
            openBackground);
    connect(make(ClearBackground, QStringLiteral("Clear background image")), &QAction::triggered, this,
            &MapCommands::clearBackground);
    connect(make(RedrawAll, QStringLiteral("Redraw all")), &QAction::triggered, this, &MapCommands::redrawAll);
    connect(make(RefreshBackground, QStringLiteral("Refresh background")), &QAction::triggered, this,
            &MapCommands::redrawAll);

    // These actions are created disabled so that the menus can hold them. No handler is connected
    // to them in this constructor.
    const std::pair<Id, const char *> external[] = {
        {DoNotAnalyze, "Do not analyze this machine"}, {ContinueAnalyzing, "Continue analyzing this machine"},
        {PingNow, "Ping now"}, {ScanPorts, "Scan ports..."}, {HttpBrowser, "HTTP browser..."},
        {MultipleProperties, "Multiple machines properties..."}, {ProjectProperties, "Project properties..."},
        {AnalysisConfiguration, "Analysis configuration..."}, {VisualOptions, "Visual options..."}};
    for (const auto &[id, text] : external)
        make(id, QString::fromLatin1(text))->setEnabled(false);

    // Each size gets two actions, keyed size + 10 * tool: 1..5 for the View menu and 11..15 for
    // the machine popup. Only the popup's actions say something when nothing is selected. Example:
    // size 3 from the popup is key 13 and calls setIconSize(3, true).
    for (int size = 1; size <= 5; ++size) {
        for (int tool = 0; tool < 2; ++tool) {
            auto *a = new QAction(QString::fromLatin1(SizeTexts[size - 1]), this);
            connect(a, &QAction::triggered, this, [this, size, tool] { setIconSize(size, tool == 1); });
            m_sizeActions.insert(size + 10 * tool, a);
        }
    }
    // buildMenus looks actions up by Id, so it must run after every make call above.
    buildMenus();
    // The editor's requests only pop the prebuilt menus. The machine the menu was opened on is
    // read later through menuMachine.
    connect(ed, &MapEditor::nodeMenuRequested, this, [this](int, const QPoint &at) { m_nodeMenu->popup(at); });
    connect(ed, &MapEditor::backgroundMenuRequested, this, [this](const QPoint &at) { m_backgroundMenu->popup(at); });
}

// Registers the action under its Id and names the object after the Id's number; for example, an Id
// of 7 gives mapAction7.
QAction *MapCommands::make(Id id, const QString &text)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QStringLiteral("mapAction") + QString::number(int(id)));
    m_actions.insert(id, a);
    return a;
}

// value() gives a null pointer for a size outside 1..5, since no such key was inserted.
QAction *MapCommands::iconSizeAction(int size, bool tool) const
{
    return m_sizeActions.value(size + 10 * (tool ? 1 : 0));
}

void MapCommands::buildMenus()
{
    // These menus are made without a parent. The loop at the end of this method deletes them when
    // this object is destroyed.
    m_newMenu = new QMenu(QStringLiteral("New"));
    fillTypeMenu(m_newMenu, nullptr, [this](int t) { createMachine(t); });
    m_insertMenu = new QMenu(QStringLiteral("Insert (before)..."));
    fillTypeMenu(m_insertMenu, InsertMainTexts, [this](int t) { insertBefore(t); });
    // View ▸ Icons size lists them from large to small
    m_iconSizeMenu = new QMenu(QStringLiteral("Icons size"));
    // The loop runs from 5 down to 1, so Large icons comes first.
    for (int size = 5; size >= 1; --size)
        m_iconSizeMenu->addAction(iconSizeAction(size, false));

    m_nodeMenu = new QMenu;
    m_nodeMenu->addAction(action(DoNotAnalyze));
    m_nodeMenu->addAction(action(ContinueAnalyzing));
    m_nodeMenu->addSeparator();
    m_nodeMenu->addAction(action(PingNow));
    m_nodeMenu->addAction(action(ScanPorts));
    m_nodeMenu->addAction(action(HttpBrowser));
    m_nodeMenu->addSeparator();
    m_nodeMenu->addAction(action(Select));
    m_nodeMenu->addAction(action(Deselect));
    m_nodeMenu->addAction(action(SelectAll));
    m_nodeMenu->addSeparator();
    m_nodeMenu->addAction(action(LinkToTool));
    m_nodeMenu->addAction(action(UnlinkTool));
    QMenu *insert = m_nodeMenu->addMenu(QStringLiteral("Insert (before)..."));
    fillTypeMenu(insert, MenuTexts, [this](int t) { insertBefore(t); });
    m_nodeMenu->addAction(action(MoveToMenu));
    m_nodeMenu->addAction(action(UnlinkAll));
    m_nodeMenu->addAction(action(DeleteMenu));
    m_nodeMenu->addSeparator();
    QMenu *sizes = m_nodeMenu->addMenu(QStringLiteral("Icon size"));
    for (int size = 1; size <= 5; ++size)
        sizes->addAction(iconSizeAction(size, true));
    QMenu *align = m_nodeMenu->addMenu(QStringLiteral("Alinear"));
    align->addAction(action(AlignHorizontalMenu));
    align->addAction(action(AlignVerticalMenu));
    m_nodeMenu->addSeparator();
    m_nodeMenu->addAction(action(SelectBranch));
    m_nodeMenu->addAction(action(DeleteBranchMenu));
    m_nodeMenu->addAction(action(DeleteBranchLinksMenu));
    m_nodeMenu->addSeparator();
    m_nodeMenu->addAction(action(MachineProperties));
    m_nodeMenu->addAction(action(MultipleProperties));
    m_nodeMenu->addSeparator();
    m_nodeMenu->addAction(action(ProjectProperties));
    m_nodeMenu->addAction(action(AnalysisConfiguration));

    m_backgroundMenu = new QMenu;
    QMenu *create = m_backgroundMenu->addMenu(QStringLiteral("Create new machine..."));
    fillTypeMenu(create, MenuTexts, [this](int t) { createMachineAtMenuPoint(t); });
    m_backgroundMenu->addSeparator();
    m_backgroundMenu->addAction(action(LoadModifyBackground));
    m_backgroundMenu->addAction(action(VisualOptions));
    m_backgroundMenu->addAction(action(SelectAll));
    m_backgroundMenu->addSeparator();
    m_backgroundMenu->addAction(action(RefreshBackground));
    m_backgroundMenu->addSeparator();
    m_backgroundMenu->addAction(action(ProjectProperties));
    m_backgroundMenu->addAction(action(AnalysisConfiguration));
    // The menus have no Qt parent, so each is deleted through this object's destroyed signal.
    // Because the connection's context is the menu itself, a menu that is already gone drops the
    // connection and is not deleted twice.
    for (QMenu *menu : {m_newMenu, m_insertMenu, m_iconSizeMenu, m_nodeMenu, m_backgroundMenu})
        connect(this, &QObject::destroyed, menu, [menu] { delete menu; });
}

void MapCommands::message(const QString &text)
{
    m_map->prompts().message(m_map, text);
}

bool MapCommands::question(const QString &title, const QString &text)
{
    return m_map->prompts().question(m_map, title, text);
}

void MapCommands::createMachine(int type)
{
    // Machines created from the New menu go at 30,30. Those from the background popup use the
    // editor's createPoint instead.
    m_map->editor()->createTypedNode(type, 30, 30);
}

void MapCommands::createMachineAtMenuPoint(int type)
{
    const QPoint at = m_map->editor()->createPoint();
    m_map->editor()->createTypedNode(type, at.x(), at.y());
}

void MapCommands::insertBefore(int type)
{
    Topology topology(m_map->project());
    // Each refusal the topology returns becomes its own message box, in the order returned.
    for (Refusal r : topology.insertBeforeSelected(type))
        message(refusalText(r));
}

// When bulk is set, this undoes what deleteSelected did before a large deletion: it shows the map
// and the list again and restores the cursor. The engine, when set, recalculates its cycle
// interval once the machines are gone.
void MapCommands::afterDeleting(bool bulk)
{
    if (m_engine)
        m_engine->recalculateCycleInterval();
    emit machinesDeleted();
    if (bulk) {
        m_map->setVisible(true);
        if (m_list)
            m_list->setVisible(true);
        QApplication::restoreOverrideCursor();
    }
}

void MapCommands::deleteSelected()
{
    Project &project = m_map->project();
    if (project.selection.isEmpty()) {
        message(refusalText(Refusal::DeleteNeedsSelection));
        return;
    }
    if (!question(DeleteMachinesTitle, DeleteMachinesQuestion))
        return;
    // The local machine is not counted. Example: ten selected machines, one of them
    // localNodeIndex, give nine, which is not bulk.
    int doomed = 0;
    for (int id : std::as_const(project.selection))
        doomed += id != project.localNodeIndex;
    // Beyond nine machines the deletion counts as bulk.
    const bool bulk = doomed > 9;
    if (bulk) {
        // beyond nine machines the map and the list are hidden while they go
        m_map->setVisible(false);
        if (m_list)
            m_list->setVisible(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The refusals are shown only after afterDeleting, so the message boxes come up over a visible
    // map with the normal cursor.
    const Refusals refusals = Topology(project).deleteSelected();
    afterDeleting(bulk);
    for (Refusal r : refusals)
        message(refusalText(r));
}

// The flag is not read. Unlike deleteSelected, this asks without checking the selection first and
// never hides the map.
void MapCommands::deleteBranch(bool)
{
    if (!question(DeleteMachinesTitle, DeleteMachinesQuestion))
        return;
    const Refusals refusals = Topology(m_map->project()).deleteBranches();
    afterDeleting(false);
    for (Refusal r : refusals)
        message(refusalText(r));
}

void MapCommands::deleteBranchLinks(bool askFirst)
{
    Project &project = m_map->project();
    if (!askFirst && project.selection.isEmpty())
        return;
    if (!question(DeleteConnectionsTitle,
                  QStringLiteral("Attention, all connections of the selected icons and their dependent branch icons "
                                 "will be deleted.\n\nDo you really want to eliminate the connections?")))
        return;
    // Runs only when the user answered yes to the question.
    Topology(project).deleteBranchConnections();
}

void MapCommands::unlinkAll()
{
    if (!question(DeleteConnectionsTitle,
                  QStringLiteral("Attention: \nall connections of this icon will be deleted.\nOnce eliminated, the "
                                 "icon will be isolated.\n\nDo you really want to eliminate all the connections?")))
        return;
    Topology(m_map->project()).deleteSelectionConnections();
}

// tellWhenEmpty is true only for the machine popup's actions. The View menu's actions leave an
// empty selection without a word.
void MapCommands::setIconSize(int size, bool tellWhenEmpty)
{
    Project &project = m_map->project();
    if (project.selection.isEmpty()) {
        if (tellWhenEmpty)
            message(QStringLiteral("In order to change the icons size, select at least one machine first."));
        return;
    }
    // The loop walks a copy of the selection, not project.selection itself.
    const QList<int> selected = project.selection;
    for (int id : selected)
        project.setIconSize(id, size);   // the scene follows iconSizeChanged
    // Marked modified once, after every selected machine has its new size.
    project.setModified(true);
}

void MapCommands::moveTo()
{
    Project &project = m_map->project();
    if (project.selection.isEmpty()) {
        message(QStringLiteral("Error: you must select a machine before moving it."));
        return;
    }
    // Exactly one machine is allowed, because the window moves project.selection.first().
    if (project.selection.size() > 1) {
        message(QStringLiteral("Error: you must select a single machine to move it.\nMultiple selection is not allowed."));
        return;
    }
    // exec blocks until the move window closes. The window lives on the stack only for that time.
    MoveWindow window(m_map->editor(), project.selection.first(), m_map->window());
    window.exec();
}

void MapCommands::redrawAll()
{
    // The scene is redrawn first and the overview is rebuilt from it after, and the map is made
    // visible in case a bulk deletion left it hidden.
    m_map->scene()->redrawMap();
    m_map->overview()->rebuildOverview();
    m_map->setVisible(true);
}

void MapCommands::clearBackground()
{
    // dropImage() forgets the file; the scene repaints and tells the overview
    m_map->backgroundOptions()->dropImage();
    m_map->scene()->setBackgroundPicture(QImage());
    m_map->project().setModified(true);   // an edit like any other: Save, and the question at closing
}

void MapCommands::installDeleteKey(QWidget *window)
{
    // The filter is application-wide, so it sees events for every window. m_window limits it to
    // the one given here.
    m_window = window;
    qApp->installEventFilter(this);
}

bool MapCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Only releases are handled, so the press passes through untouched. Until installDeleteKey
    // sets a window, nothing is taken.
    if (event->type() != QEvent::KeyRelease || !m_window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Auto-repeated releases are skipped, so holding Delete asks only once.
    if (key->key() != Qt::Key_Delete || key->isAutoRepeat() || !widget || widget->window() != m_window)
        return false;
    // text and drop-down boxes keep the key for themselves, wherever the release is on its way
    auto inTextBox = [](QWidget *from) {
        for (QWidget *w = from; w; w = w->parentWidget())
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QTextEdit *>(w)
                || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w))
                return true;
        return false;
    };
    // Both the focused widget and the release's target are checked, each with its parents. A line
    // edit inside a composite box therefore keeps its Delete.
    if (inTextBox(QApplication::focusWidget()) || inTextBox(widget))
        return false;
    // The release reaches this filter first at the widget it was sent to, then again at each parent
    // that the widgets below leave it to. It is taken here, at its first stop, and goes no further:
    // the question's box may leave no focus behind it, and nothing else tells the later stops apart.
    key->accept();
    deleteSelected();
    return true;
}
