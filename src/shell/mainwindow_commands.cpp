// The main window's command surface as a whole, after every feature has placed
// its entries: the Tools menu, the order of the tool bars in their rows, the
// tool buttons' hints, and the rule that a menu or tool bar without a visible
// entry is not shown (a command that is not built yet leaves no empty menu).
#include "shell/mainwindow.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

namespace {

bool hasVisibleEntry(const QWidget *container)
{
    for (QAction *a : container->actions())
        if (!a->isSeparator() && a->isVisible())
            return true;
    return false;
}

// Watches menus and tool bars: a container is shown exactly while one of its
// entries is visible, and a tool bar's button shows its command's full text as
// its hint (QAction's own tool tip drops a closing "...").
class CommandSurfaceWatcher : public QObject
{
public:
    using QObject::QObject;

    void watch(QWidget *container)
    {
        container->installEventFilter(this);
        if (auto *bar = qobject_cast<QToolBar *>(container))
            for (QAction *a : bar->actions())
                giveFullHint(a);
        update(container);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ActionAdded:
            if (qobject_cast<QToolBar *>(watched))
                giveFullHint(static_cast<QActionEvent *>(event)->action());
            [[fallthrough]];
        case QEvent::ActionRemoved:
        case QEvent::ActionChanged:
            if (auto *w = qobject_cast<QWidget *>(watched))
                update(w);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void giveFullHint(QAction *a)
    {
        if (a->isSeparator() || qobject_cast<QWidgetAction *>(a))
            return;
        QString text = a->text();
        text.remove(QLatin1Char('&'));
        // a hint set on purpose (other than the stripped text) stays
        if (a->toolTip() != text && a->toolTip() != QString(text).remove(QStringLiteral("...")).trimmed())
            return;
        if (a->toolTip() != text)
            a->setToolTip(text);
    }

    static void update(QWidget *container)
    {
        const bool show = hasVisibleEntry(container);
        if (auto *menu = qobject_cast<QMenu *>(container)) {
            if (menu->menuAction()->isVisible() != show)
                menu->menuAction()->setVisible(show);
        } else if (auto *bar = qobject_cast<QToolBar *>(container)) {
            // only a bar this rule hid comes back
            if (!show && !bar->isHidden()) {
                bar->setProperty("hiddenWhenEmpty", true);
                bar->setVisible(false);
            } else if (show && bar->property("hiddenWhenEmpty").toBool()) {
                bar->setProperty("hiddenWhenEmpty", false);
                bar->setVisible(true);
            }
        }
    }
};

void watchMenu(CommandSurfaceWatcher *watcher, QMenu *menu)
{
    for (QAction *a : menu->actions())
        if (a->menu())
            watchMenu(watcher, a->menu());
    watcher->watch(menu);
}

} // namespace

void MainWindow::buildCommandSurface()
{
    QMenuBar *bar = menuBar();
    QMenu *help = nullptr;
    QMenu *tools = nullptr;
    for (QAction *top : bar->actions()) {
        if (!top->menu())
            continue;
        if (top->menu()->objectName() == QLatin1String("Ayuda2"))
            help = top->menu();
        if (top->menu()->objectName() == QLatin1String("Herramientas1"))
            tools = top->menu();
    }
    // Tools, before Help: "Program configuration..." goes there.
    if (!tools) {
        tools = new QMenu(QStringLiteral("Tools"), this);
        tools->setObjectName(QStringLiteral("Herramientas1"));
        bar->insertMenu(help ? help->menuAction() : nullptr, tools);
    }

    // The first row: project, help, analysis; the second row keeps the order the bars were added in.
    auto *analysisBar = findChild<QToolBar *>(QStringLiteral("ToolBar9"));
    auto *helpBar = findChild<QToolBar *>(QStringLiteral("ToolBar7"));
    if (analysisBar && helpBar && toolBarArea(analysisBar) == toolBarArea(helpBar)) {
        insertToolBar(analysisBar, helpBar);
    }

    auto *watcher = new CommandSurfaceWatcher(this);
    for (QAction *top : bar->actions())
        if (top->menu())
            watchMenu(watcher, top->menu());
    for (QToolBar *toolBar : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        watcher->watch(toolBar);
}
