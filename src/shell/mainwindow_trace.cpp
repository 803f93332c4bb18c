// The main window's wiring of the trace-route panel: where it stands (beside the
// map, on the design page), the commands that show it, and its target box in
// the settings. The run itself belongs to the panel (src/search) and its core
// (src/discovery).

#include "shell/mainwindow.h"

#include "map/mapwidget.h"
#include "search/tracewindow.h"
#include "shell/picturebutton.h"
#include "shell/pictures.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

QMenu *menuOf(QMenuBar *bar, const QString &objectName)
{
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->objectName() == objectName)
            return a->menu();
    return nullptr;
}

} // namespace

void MainWindow::buildTraceRoute()
{
    QWidget *designPage = m_pages->widget(0);
    m_tracePanel = new TraceRoutePanel(m_map, designPage);
    m_tracePanel->setListArea(m_listArea);
    m_tracePanel->trace().setConnectedCheck([this] { return isNetworkConnected(); });
    m_tracePanel->hide();
    // a side panel: the page's column (map over list) gets the panel on its right
    if (auto *box = qobject_cast<QBoxLayout *>(designPage->layout())) {
        box->setDirection(QBoxLayout::LeftToRight);
        box->addWidget(m_tracePanel);
    }

    auto showPanel = [this] { m_tracePanel->show(); };
    m_traceAction = new QAction(Pictures::icon(QStringLiteral("tool-trace")), QStringLiteral("Traceroute..."), this);
    m_traceAction->setObjectName(QStringLiteral("Trazarruta1"));
    connect(m_traceAction, &QAction::triggered, this, showPanel);
    auto *traceWindow = new QAction(QStringLiteral("Traceroute window"), this);
    traceWindow->setObjectName(QStringLiteral("VentanaTraceroute1"));
    connect(traceWindow, &QAction::triggered, this, showPanel);

    // Main menu "My network", after "File"
    QMenuBar *bar = menuBar();
    QMenu *myNetwork = menuOf(bar, QStringLiteral("Mired1"));
    if (!myNetwork) {
        myNetwork = new QMenu(QStringLiteral("My network"), this);
        myNetwork->setObjectName(QStringLiteral("Mired1"));
        QMenu *analysis = menuOf(bar, QStringLiteral("Analisis1"));
        bar->insertMenu(analysis ? analysis->menuAction() : nullptr, myNetwork);
    }
    myNetwork->addAction(m_traceAction);
    // View: before the icon sizes
    if (QMenu *view = menuOf(bar, QStringLiteral("Ver1"))) {
        QAction *sizes = nullptr;
        for (QAction *a : view->actions())
            if (a->menu() && !sizes)
                sizes = a;
        view->insertAction(sizes, traceWindow);
    }

    // the search tool bar
    QToolBar *searchBar = findChild<QToolBar *>(QStringLiteral("ToolBar11"));
    if (!searchBar) {
        searchBar = addToolBar(QStringLiteral("Search"));
        searchBar->setObjectName(QStringLiteral("ToolBar11"));
        searchBar->setMovable(false);
        searchBar->setIconSize(QSize(24, 24));
    }
    auto *traceButton = new QToolButton(searchBar);
    traceButton->setObjectName(QStringLiteral("ToolButtonTrazarRuta"));
    traceButton->setToolTip(QStringLiteral("Traceroute..."));
    traceButton->setIcon(Pictures::icon(QStringLiteral("tool-trace")));
    traceButton->setAutoRaise(true);
    searchBar->addWidget(traceButton);
    connect(traceButton, &QToolButton::clicked, m_traceAction, &QAction::trigger);

    // the control panel's picture
    m_trazarRuta = new PictureButton(QStringLiteral("TrazarRuta"), QStringLiteral("trace"));
    // beside the search pictures on the map page
    if (auto *discovery = findChild<QGroupBox *>(QStringLiteral("PanelDescubrimiento")))
        if (auto *layout = qobject_cast<QBoxLayout *>(discovery->layout())) {
            m_trazarRuta->setParent(discovery);
            layout->insertWidget(layout->count() - 1, m_trazarRuta);   // before the closing stretch
        }
    connect(m_trazarRuta, &PictureButton::clicked, m_traceAction, &QAction::trigger);
}
