/*
 * Shows a dialog that is fed one loaded machine at a time. reset empties the list and sets the bar
 * to zero. Each addNode call then moves the bar to loaded of total and puts four lines for the
 * machine at the top of the list, so the newest machine reads first.
 */
#include "shell/loadingwindow.h"

#include "model/tico.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

LoadingWindow::LoadingWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("cargar"));
    setWindowTitle(QStringLiteral("Loading project..."));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Loading project..."), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Please, wait..."), this));
    m_object = new QLabel(QStringLiteral("Object:"), this);
    layout->addWidget(m_object);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    m_list = new QListWidget(this);
    layout->addWidget(m_list, 1);
    resize(360, 300);
}

void LoadingWindow::reset()
{
    m_list->clear();
    // A range of 0 to 1 rather than 0 to 0, since a QProgressBar with both bounds zero shows a
    // busy indicator instead of a value. qMax in addNode keeps a total of zero out of that state
    // too.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
}

void LoadingWindow::addNode(int loaded, int total, const Tico &node)
{
    m_progress->setRange(0, qMax(1, total));
    m_progress->setValue(loaded);
    // Newest first: the lines of this machine go to the top in their own order.
    const QStringList lines{QString(),
                            QStringLiteral("x = %1 ,Y = %2").arg(node.x).arg(node.y),
                            node.addressLabel,
                            nodeTypeName(node.nodeType) + QStringLiteral(" : ") + node.nameLabel};
    // Inserting at row 0 from the last line back leaves the four lines in their listed order at
    // the top. The order is the blank separator, then the coordinates, the address, and the type
    // with the name.
    for (int i = lines.size() - 1; i >= 0; --i)
        m_list->insertItem(0, lines.at(i));
    // The event loop runs on every 50th machine (loaded 0, 50, 100, and so on) and only while the
    // dialog is shown. The dialog then repaints during a long load, and user input stays queued.
    if (isVisible() && loaded % 50 == 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
