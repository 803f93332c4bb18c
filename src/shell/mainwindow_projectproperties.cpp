// The main window's side of the project properties window: the commands that
// open it (File, My network, Analysis, the tool bars, the control panel's
// Config picture, the machine and background menus), its one-at-a-time life,
// and the live thread counts it shows.
#include "shell/mainwindow.h"

#include "dialogs/projectproperties.h"
#include "map/mapcommands.h"
#include "map/mapwidget.h"
#include "model/emailaddress.h"
#include "search/machinesearch.h"
#include "shell/picturebutton.h"
#include "shell/pictures.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

QMenu *menuCalled(QMenuBar *bar, const QString &objectName)
{
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->objectName() == objectName)
            return a->menu();
    return nullptr;
}

// Puts the actions into a menu right after the entry of that object name (at the end when it is missing).
void insertAfter(QMenu *menu, const QString &neighbour, const QList<QAction *> &actions)
{
    if (!menu)
        return;
    const QList<QAction *> entries = menu->actions();
    QAction *before = nullptr;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i)->objectName() == neighbour) {
            before = i + 1 < entries.size() ? entries.at(i + 1) : nullptr;
            break;
        }
    menu->insertActions(before, actions);
}

// The action that holds a tool bar's widget of that object name.
QAction *toolBarEntry(QToolBar *bar, const QString &objectName)
{
    for (QAction *a : bar->actions())
        if (QWidget *w = bar->widgetForAction(a); w && w->objectName() == objectName)
            return a;
    return nullptr;
}

QToolButton *toolButton(QToolBar *bar, const QString &name, const QString &hint, const QString &icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(Pictures::icon(icon));
    b->setAutoRaise(true);
    return b;
}

} // namespace

TProperties *MainWindow::openProjectProperties(int page, bool analysisCommand)
{
    if (m_projectProperties && m_projectProperties->isVisible()) {
        // open already: only the page changes (not brought forward); the analysis commands do nothing
        if (!analysisCommand)
            m_projectProperties->setPage(page);
        return m_projectProperties;
    }
    auto *w = new TProperties(m_project, *m_engine, m_map->scene(), m_folder.path(), this);
    w->setMailAccountQuery([this] { return mailAccountConfigured(m_settings.mailConfigured, m_settings.mailServer); });
    // "Email configuration..." and the mail question open the program configuration on its
    // mail page, modeless; its Apply refreshes the "*" mark at once.
    w->openMailConfiguration = [this](QWidget *) { showProgramConfiguration(true, false); };
    connect(this, &MainWindow::mailAccountApplied, w, &TProperties::refreshMailMark);
    w->setPortThreads(m_portChecker->runningCount());
    w->setSearchThreads(m_search->core().runningCount());
    connect(m_portChecker.get(), &PortChecker::runningCountChanged, w, &TProperties::setPortThreads);
    connect(&m_search->core(), &RangeSearch::runningCountChanged, w, &TProperties::setSearchThreads);
    m_projectProperties = w;
    // closed (and deleted a moment later): the next command makes a new window
    connect(w, &QDialog::finished, this, [this, w] {
        if (m_projectProperties == w)
            m_projectProperties = nullptr;
    });
    w->setPage(page);
    w->show();
    return w;
}

TProperties *MainWindow::projectProperties() const
{
    return m_projectProperties.data();
}

void MainWindow::closeProjectProperties()
{
    // as Cancel: nothing of the window reaches the project
    if (m_projectProperties)
        m_projectProperties->close();
}

void MainWindow::buildProjectPropertiesCommands()
{
    auto make = [this](const QString &text, const QString &name, int page, bool analysis = false) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, page, analysis] { openProjectProperties(page, analysis); });
        return a;
    };
    QAction *projectProperties =
        make(QStringLiteral("Project properties..."), QStringLiteral("Propiedadesdelproyecto1"), TProperties::GeneralPage);
    QAction *generalInformation =
        make(QStringLiteral("General Information"), QStringLiteral("Informaciongeneral1"), TProperties::GeneralPage);
    QAction *visualOptions =
        make(QStringLiteral("Visual options..."), QStringLiteral("Opcionesvisuales1"), TProperties::VisualPage);
    visualOptions->setIcon(Pictures::icon(QStringLiteral("tool-visual")));
    QAction *analysisConfiguration = make(QStringLiteral("Analysis configuration..."),
                                          QStringLiteral("Configuraciondelanalisis1"), TProperties::AnalysisPage, true);
    analysisConfiguration->setIcon(Pictures::icon(QStringLiteral("tool-config")));
    QAction *connectionControl =
        make(QStringLiteral("Conexion control..."), QStringLiteral("Controldeconexion1"), TProperties::ConnectionPage);
    QAction *advancedConfiguration = make(QStringLiteral("Advanced configuration..."),
                                          QStringLiteral("Configuracionavanzada1"), TProperties::AdvancedPage);

    // The menus, each entry beside its neighbour.
    QMenuBar *bar = menuBar();
    insertAfter(menuCalled(bar, QStringLiteral("Archivo1")), QStringLiteral("Guardarproyectocomo1"),
                {projectProperties});
    insertAfter(menuCalled(bar, QStringLiteral("Mired1")), QStringLiteral("Trazarruta1"),
                {generalInformation, visualOptions});
    insertAfter(menuCalled(bar, QStringLiteral("Analisis1")), QStringLiteral("DetenerAnalisis1"),
                {analysisConfiguration, connectionControl, advancedConfiguration});

    // The analysis tool bar: after "Stop analysis"; the background tool bar: first.
    if (auto *analysisBar = findChild<QToolBar *>(QStringLiteral("ToolBar9"))) {
        QToolButton *b = toolButton(analysisBar, QStringLiteral("ToolButtonConfigAnalisis"),
                                    QStringLiteral("Analysis configuration..."), QStringLiteral("tool-config"));
        const QList<QAction *> entries = analysisBar->actions();
        const int stop = int(entries.indexOf(toolBarEntry(analysisBar, QStringLiteral("ToolButton44"))));
        analysisBar->insertWidget(stop >= 0 && stop + 1 < entries.size() ? entries.at(stop + 1) : nullptr, b);
        connect(b, &QToolButton::clicked, analysisConfiguration, &QAction::trigger);
    }
    if (auto *backgroundBar = findChild<QToolBar *>(QStringLiteral("ToolBar8"))) {
        QToolButton *b = toolButton(backgroundBar, QStringLiteral("ToolButtonOpcionesVisuales"),
                                    QStringLiteral("Visual options..."), QStringLiteral("tool-visual"));
        const QList<QAction *> entries = backgroundBar->actions();
        backgroundBar->insertWidget(entries.isEmpty() ? nullptr : entries.first(), b);
        connect(b, &QToolButton::clicked, visualOptions, &QAction::trigger);
    }

    // The control panel's Config picture, beside the analysis pictures.
    auto *config = new PictureButton(QStringLiteral("Config"), QStringLiteral("config"));
    if (auto *panel = findChild<QGroupBox *>(QStringLiteral("PanelControl")))
        if (QLayout *column = panel->layout())
            for (int i = 0; i < column->count(); ++i)
                if (auto *grid = qobject_cast<QGridLayout *>(column->itemAt(i)->layout())) {
                    config->setParent(panel);
                    grid->addWidget(config, grid->rowCount(), 0);
                    break;
                }
    if (!config->parent())
        config->setParent(this);
    connect(config, &PictureButton::clicked, analysisConfiguration, &QAction::trigger);

    // The machine and background menus' entries.
    MapCommands *c = m_map->commands();
    const std::pair<MapCommands::Id, QAction *> menuEntries[] = {
        {MapCommands::ProjectProperties, projectProperties},
        {MapCommands::AnalysisConfiguration, analysisConfiguration},
        {MapCommands::VisualOptions, visualOptions},
    };
    for (const auto &[id, target] : menuEntries) {
        QAction *a = c->action(id);
        a->setVisible(true);
        a->setEnabled(true);
        connect(a, &QAction::triggered, target, &QAction::trigger);
    }
}
