// The main window's side of the machine properties windows: the commands and
// events that open them, and their end with the project or the program.
#include "shell/mainwindow.h"

#include "dialogs/nodelookups.h"
#include "dialogs/portspage.h"
#include "alarms/alarmgui.h"
#include "dialogs/actionsdialog.h"
#include "dialogs/errorspage.h"
#include "dialogs/prompts.h"
#include "dialogs/propertieswindow.h"
#include "engine/alarmactions.h"
#include "model/emailaddress.h"
#include "map/mapcommands.h"
#include "map/mapscene.h"
#include "map/mapwidget.h"
#include "shell/pictures.h"
#include "views/listview.h"
#include "views/treewindow.h"

#include <QAction>

TPropiedades *MainWindow::openProperties(int node, int page, bool forcePage)
{
    TPropiedades *w = TPropiedades::openFor(m_project, *m_engine, node, page, forcePage, this, m_folder.path());
    if (w && !m_knownPropertiesWindows.contains(w)) {
        m_knownPropertiesWindows.append(w);
        connect(w, &TPropiedades::applied, this, [this] {
            // the overview draws the type pictures; the tree window the names and addresses
            emit m_map->scene()->overviewChanged();
            m_treeWindow->RebuildTree();
        });
    }
    return w;
}

void MainWindow::machinePropertiesCommand(int page)
{
    if (m_project.selection.isEmpty()) {
        Prompts::instance().message(
            this, QStringLiteral("Error: Cannot show properties.\nTo show properties, select at least one machine first."));
        return;
    }
    // more than one selected machine: the multiple-machine window
    if (m_project.selection.size() > 1) {
        openMultipleProperties();
        return;
    }
    openProperties(m_project.selection.first(), page);
}

TPropiedades *MainWindow::openMultipleProperties()
{
    TPropiedades *w = TPropiedades::openMultiple(m_project, *m_engine, this, m_folder.path());
    if (w && !m_knownPropertiesWindows.contains(w)) {
        m_knownPropertiesWindows.append(w);
        connect(w, &TPropiedades::applied, this, [this] {
            emit m_map->scene()->overviewChanged();
            m_treeWindow->RebuildTree();
        });
    }
    return w;
}

void MainWindow::closeAllPropertiesWindows()
{
    for (const QPointer<TPropiedades> &w : std::as_const(m_knownPropertiesWindows))
        if (w)
            w->closeNow();
    m_knownPropertiesWindows.clear();
}

void MainWindow::buildPropertiesCommands()
{
    m_propertiesAction = new QAction(QStringLiteral("Machine properties..."), this);
    m_propertiesAction->setObjectName(QStringLiteral("Propiedadesdelequipo1"));
    m_propertiesAction->setIcon(Pictures::icon(QStringLiteral("tool-properties")));
    m_propertiesToolAction = new QAction(QStringLiteral("Machine properties..."), this);
    m_propertiesToolAction->setObjectName(QStringLiteral("ToolButtonPropiedades"));
    m_propertiesToolAction->setIcon(Pictures::icon(QStringLiteral("tool-properties")));
    m_modifyPropertiesToolAction = new QAction(QStringLiteral("Modify machine properties..."), this);
    m_modifyPropertiesToolAction->setObjectName(QStringLiteral("ToolButtonModificarPropiedades"));
    m_modifyPropertiesToolAction->setIcon(Pictures::icon(QStringLiteral("tool-modifyproperties")));
    // the tool buttons' hints are their texts, dots included
    m_propertiesToolAction->setToolTip(m_propertiesToolAction->text());
    m_modifyPropertiesToolAction->setToolTip(m_modifyPropertiesToolAction->text());
    // the menu item runs the tool button's action
    connect(m_propertiesToolAction, &QAction::triggered, this, [this] { machinePropertiesCommand(0); });
    connect(m_propertiesAction, &QAction::triggered, m_propertiesToolAction, &QAction::trigger);
    connect(m_modifyPropertiesToolAction, &QAction::triggered, this, [this] { machinePropertiesCommand(3); });

    // "Multiple machines properties...": the tool button "Selected machines properties...",
    // the Machine menu and the machine menu.
    m_multiplePropertiesAction = new QAction(QStringLiteral("Multiple machines properties..."), this);
    m_multiplePropertiesAction->setObjectName(QStringLiteral("Propiedadesmultiples1"));
    m_multiplePropertiesAction->setIcon(Pictures::icon(QStringLiteral("tool-properties")));
    m_multiplePropertiesToolAction = new QAction(QStringLiteral("Selected machines properties..."), this);
    m_multiplePropertiesToolAction->setObjectName(QStringLiteral("ToolButtonPropiedadesMultiples"));
    m_multiplePropertiesToolAction->setIcon(Pictures::icon(QStringLiteral("tool-properties")));
    m_multiplePropertiesToolAction->setToolTip(m_multiplePropertiesToolAction->text());
    QAction *nodeMenuMultiple = m_map->commands()->action(MapCommands::MultipleProperties);
    nodeMenuMultiple->setVisible(true);
    nodeMenuMultiple->setEnabled(true);
    for (QAction *a : {m_multiplePropertiesAction, m_multiplePropertiesToolAction, nodeMenuMultiple})
        connect(a, &QAction::triggered, this, [this] { openMultipleProperties(); });

    // The action dialog of "Individual errors control", in both modes.
    ErrorsPage::actionDialogOpener() = [self = QPointer<MainWindow>(this)](ErrorsPage *page, int condition,
                                                                          int column) {
        Taccionesatomar::Services &s = Taccionesatomar::services();
        s = {};
        if (!self)
            return;
        MainWindow *w = self.data();
        s.actions = w->m_alarmActions.get();
        s.opener = w->m_alarmGui ? &w->m_alarmGui->fileOpener() : nullptr;
        s.programFolder = w->m_folder.path();
        s.mailAccountConfigured = [self] {
            return self && mailAccountConfigured(self->m_settings.mailConfigured, self->m_settings.mailServer);
        };
        s.mailConfiguration = w->mailConfigurationOpener();
        Taccionesatomar::open(page, condition, column);
    };

    // A double click on a machine and the machine menu's "Machine properties..." (the menu machine).
    m_map->commands()->action(MapCommands::MachineProperties)->setVisible(true);
    connect(m_map, &MapWidget::propertiesRequested, this, [this](int node) { openProperties(node, 0); });
    // The list rows: page 0, 1, 3, or the Ports page, which an open window also turns to.
    connect(m_listView, &ListView::propertiesRequested, this,
            [this](int node, int page) { openProperties(node, page, page == TPropiedades::PortsPageIndex); });

    // "Obtain IP" and "Resolve DNS" of the windows: workers on the real echo client,
    // resolver and neighbour table; nobody waits for one at the end.
    auto *lookups = new NodeLookups(m_project, &m_manufacturers, this);
    lookups->setObjectName(QStringLiteral("NodeLookups"));
    lookups->registerStarter();
}
