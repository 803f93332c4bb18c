// The main window's wiring of the machine search: the page "Advanced search of
// machines", the results panel and the discovery pictures at the left of the map
// page, the "My network" menu, the search tool bar and the View menu's "Machines
// Search results window". The search itself belongs to src/search and
// src/discovery.

#include "shell/mainwindow.h"

#include "map/mapcommands.h"
#include "map/mapwidget.h"
#include "search/machinesearch.h"
#include "search/resultspanel.h"
#include "search/searchpage.h"
#include "shell/picturebutton.h"
#include "shell/pictures.h"
#include "shell/systemhooks.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

void MainWindow::buildSearch()
{
    m_search = new MachineSearch(m_project, m_map, *m_mapPrompts, this);
    m_search->setListArea(m_listArea);
    m_search->setConnectedQuery([this] { return m_engine->isNetworkConnected(); });
    m_search->core().setManufacturers(&m_manufacturers);
    m_search->setOwnAddresses([] { return systemHooks().ownAddresses(); });
    // A search that cannot ping says so once in the live log (the page and the panel say it too).
    connect(&m_search->core(), &RangeSearch::pingsImpossible, this, [this](const QString &error) {
        m_log.AppendEntry({m_log.timeStamp(),
                           {QStringLiteral("The search of machines cannot send pings: ") + error + QStringLiteral("\r\n"),
                            LogColor::Red, true}});
        m_log.SaveDailyLog();
    });

    // The page "Advanced search of machines".
    QWidget *tab = m_pages->widget(1);
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(m_search->page());
    // chosen by a command, the page runs the page rule as a page the user chose
    connect(m_search, &MachineSearch::pageWanted, this, [this] { m_pages->setCurrentIndex(1); });

    // At the left of the map page: the discovery pictures over the results panel.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("PanelBusquedas"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto *discovery = new QGroupBox(column);
    discovery->setObjectName(QStringLiteral("PanelDescubrimiento"));
    auto *pictures = new QHBoxLayout(discovery);
    pictures->setContentsMargins(4, 4, 4, 4);
    auto *inMyNetwork = new PictureButton(QStringLiteral("BusquedaEnMiRed"), QStringLiteral("busqueda"), discovery);
    inMyNetwork->setToolTip(m_search->searchMyNetworkAction()->text());
    auto *advanced = new PictureButton(QStringLiteral("BusquedaAvanzada"), QStringLiteral("avanzada"), discovery);
    advanced->setToolTip(m_search->advancedSearchAction()->text());
    pictures->addWidget(inMyNetwork);
    pictures->addWidget(advanced);
    pictures->addStretch();
    columnLayout->addWidget(discovery);
    columnLayout->addWidget(m_search->panel(), 1);
    columnLayout->addStretch();
    column->setFixedWidth(m_search->panel()->width());
    if (auto *designLayout = qobject_cast<QBoxLayout *>(m_pages->widget(0)->layout())) {
        designLayout->setDirection(QBoxLayout::LeftToRight);
        designLayout->setSpacing(2);
        designLayout->insertWidget(0, column);
        designLayout->setStretch(1, 1);   // the map and the list take the rest
    }
    m_search->panel()->hide();
    connect(inMyNetwork, &PictureButton::clicked, m_search->searchMyNetworkAction(), &QAction::trigger);
    connect(advanced, &PictureButton::clicked, m_search->advancedSearchAction(), &QAction::trigger);
    // While a search runs the picture keeps its pressed look and takes no clicks.
    connect(m_search, &MachineSearch::searchRunningChanged, inMyNetwork, [inMyNetwork](bool running) {
        inMyNetwork->setEnabled(!running);
        inMyNetwork->setLit(running);
    });

    // Menus: "My network" after "File"; the results window in "View".
    m_search->searchMyNetworkAction()->setIcon(Pictures::icon(QStringLiteral("tool-busqueda")));
    m_search->advancedSearchAction()->setIcon(Pictures::icon(QStringLiteral("tool-avanzada")));
    QMenu *myNetwork = new QMenu(QStringLiteral("My network"), this);
    myNetwork->setObjectName(QStringLiteral("Mired1"));
    myNetwork->addAction(m_search->searchMyNetworkAction());
    myNetwork->addAction(m_search->advancedSearchAction());
    QMenu *view = nullptr;
    QAction *afterFile = nullptr;
    const QList<QAction *> menus = menuBar()->actions();
    for (int i = 0; i < menus.size(); ++i) {
        QMenu *m = menus.at(i)->menu();
        if (m && m->objectName() == QLatin1String("Archivo1") && i + 1 < menus.size())
            afterFile = menus.at(i + 1);
        if (m && m->objectName() == QLatin1String("Ver1"))
            view = m;
    }
    menuBar()->insertMenu(afterFile, myNetwork);
    if (view) {
        // before the icon sizes, after the windows of the View menu
        QAction *sizes = m_map->commands()->iconSizeMenu()->menuAction();
        view->insertAction(view->actions().contains(sizes) ? sizes : nullptr, m_search->resultsWindowAction());
    }

    QToolBar *searchBar = addToolBar(QStringLiteral("Search"));
    searchBar->setObjectName(QStringLiteral("ToolBar11"));
    searchBar->setMovable(false);
    searchBar->setIconSize(QSize(24, 24));
    searchBar->addAction(m_search->searchMyNetworkAction());
    searchBar->addAction(m_search->advancedSearchAction());
}
