/*
 * Builds the map page and wires its parts together. MapWidget creates the scene, the view wrapped
 * in a MapArea, the editor, the overview, the palette, the background options and the commands. It
 * links the view and the editor to each other and registers the view as the project's viewport.
 * MapArea sizes the view from the map's size whenever the area is resized or the scene reports a
 * new map size. MachinePalette turns a button press into a new node through the editor, with a
 * short timer that drops repeated presses. The destructor unhooks the viewport and the editor
 * before the child widgets are torn down.
 */
#include "map/mapwidget.h"

#include "map/backgroundoptions.h"
#include "map/mapcommands.h"
#include "map/mapeditor.h"
#include "map/mappictures.h"
#include "map/mapprompts.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "map/overview.h"
#include "model/project.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

MapArea::MapArea(MapView *view, QWidget *parent)
    : QWidget(parent), m_view(view)
{
    // After reparenting, the view is a plain child that no layout manages, so layoutMapArea sets
    // its geometry by hand.
    view->setParent(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // This grey shows around the view whenever the map is smaller than the area in either
    // direction.
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    setMinimumSize(200, 150);
}

void MapArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutMapArea();
}

void MapArea::layoutMapArea()
{
    // Each axis is compared on its own, which gives four cases. Example: a 1000 x 600 map in an
    // 800 x 700 area is wider but not taller. The view is then 800 wide and min(700, 600 + the
    // scroll bar extent) tall, with grey below it.
    const int mw = m_view->mapWidth(), mh = m_view->mapHeight();
    const int aw = width(), ah = height();
    const int sb = m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool wider = mw > aw, taller = mh > ah;
    if (wider && taller) {
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_view->setGeometry(0, 0, aw, ah);
    } else if (wider) {
        // docked at the top, as tall as the map: horizontal scroll bar only
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll bar's extent is added so the horizontal bar does not cover the map's bottom
        // rows, and qMin keeps the view inside the area.
        m_view->setGeometry(0, 0, aw, qMin(ah, mh + sb));
    } else if (taller) {
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_view->setGeometry(0, 0, qMin(aw, mw + sb), ah);
    } else {
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The map fits both ways, so the view is exactly the map's size at the area's top left
        // corner.
        m_view->setGeometry(0, 0, mw, mh);
    }
}

MachinePalette::MachinePalette(MapEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    // While this single-shot timer runs, further presses are ignored. When it fires, it pops the
    // wait cursor that press pushed.
    m_guard.setSingleShot(true);
    m_guard.setInterval(200);
    connect(&m_guard, &QTimer::timeout, this, [] { QApplication::restoreOverrideCursor(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The list is sized before the loop because the buttons are stored by type - 1, not in the
    // order they are created.
    m_buttons.resize(12);
    // the palette's order: Portable PC first, then PC
    static const int order[] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int type : order) {
        auto *b = new QToolButton(this);
        b->setIcon(QIcon(MapPictures::icon(type, 32)));
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        b->setToolTip(nodeTypeName(type));
        b->setObjectName(QStringLiteral("palette") + QString::number(type));
        connect(b, &QToolButton::pressed, this, [this, type] { press(type); });
        layout->addWidget(b);
        // Storing by type lets button(type) find a type's button whatever its place in the layout.
        m_buttons[type - 1] = b;
    }
    layout->addStretch();
}

QToolButton *MachinePalette::button(int type) const
{
    // Any type outside 1..12 gives nullptr instead of reaching at() with a bad index.
    return (type >= 1 && type <= 12) ? m_buttons.at(type - 1) : nullptr;
}

void MachinePalette::press(int type)
{
    // A press within 200 ms of the last accepted one is dropped, so a quick double press creates
    // only one node.
    if (m_guard.isActive())
        return;
    // The cursor is pushed once per accepted press and popped once by the guard's timeout, so
    // pushes and pops stay paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_guard.start();
    m_editor->createTypedNode(type, 30, 30);
}

MapWidget::MapWidget(Project &project, MapPrompts *prompts, QWidget *parent)
    : QWidget(parent), m_project(project)
{
    // Without injected prompts, the widget owns dialog prompts. m_prompts then points into
    // m_ownPrompts and lives exactly as long as the widget.
    if (!prompts) {
        m_ownPrompts = std::make_unique<DialogMapPrompts>();
        prompts = m_ownPrompts.get();
    }
    m_prompts = prompts;
    m_scene = new MapScene(project, this);
    // The view is created without a parent. MapArea's constructor reparents it, so the area, and
    // through it this widget, deletes it.
    m_view = new MapView(m_scene);
    m_area = new MapArea(m_view, this);
    // The editor takes the scene and the prompts by reference, so both must exist before this
    // line.
    m_editor = new MapEditor(project, *m_scene, *m_prompts, this);
    m_editor->setView(m_view);
    m_editor->setDialogParent(this);
    m_view->setEditor(m_editor);
    // From here on, the project reads scroll positions and sizes through the view. The destructor
    // clears this pointer.
    project.setViewport(m_view);
    m_overview = new Overview(m_scene, m_view, this);
    m_palette = new MachinePalette(m_editor, this);
    m_background = new BackgroundOptions(project, m_editor, m_overview, this);
    m_commands = new MapCommands(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_palette);
    layout->addWidget(m_area, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(m_overview);
    side->addStretch();
    layout->addLayout(side);

    connect(m_editor, &MapEditor::propertiesRequested, this, &MapWidget::propertiesRequested);
    connect(m_commands, &MapCommands::propertiesRequested, this, &MapWidget::propertiesRequested);
    // A change of map size reruns the area's layout, so the view's size and scroll bars follow it.
    connect(m_scene, &MapScene::mapSizeChanged, m_area, &MapArea::layoutMapArea);
    // an opened project brings its map size and background picture; the scene rebuilds its items itself
    connect(&project, &Project::projectReplaced, this, &MapWidget::showProjectSettings);
    // Loads the background for the project present at construction. Later projects come through
    // projectOpened or projectReplaced.
    m_background->loadForProject();
}

MapWidget::~MapWidget()
{
    // Children are deleted by QObject only after this body runs. Clearing these pointers first
    // means the project keeps no pointer to a view that is about to go, and the view has no editor
    // to forward events to.
    m_project.setViewport(nullptr);
    m_view->setEditor(nullptr);
}

void MapWidget::refreshStateDrawing(int node)
{
    // The call goes straight to the scene and touches nothing in the project.
    m_scene->refreshStateDrawing(node);
}

void MapWidget::attachEngine(AnalysisEngine *engine)
{
    // ping results reach the map through the project's nodeChanged, which redraws the machine
    m_commands->setEngine(engine);
}

void MapWidget::projectOpened()
{
    // a new project replaces the settings without replacing the node list: the items are built here,
    // in the order an opened project follows (the scene's rebuild, then the settings)
    m_scene->rebuild();
    // Items are rebuilt first, then the settings are applied: the same order an opened project
    // follows.
    showProjectSettings();
}

// Shared by projectOpened and by the projectReplaced connection.
void MapWidget::showProjectSettings()
{
    m_background->loadForProject();
    // The layout reads the map size from the view, so it runs after the background options have
    // loaded for the project.
    m_area->layoutMapArea();
    // Every new or opened project starts at the map's top left corner.
    m_view->setScroll(0, 0);
}
