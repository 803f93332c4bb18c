/*
 * Builds the LOG page for one node of a project: a history graph with an average marker, a readout
 * line, figure labels, page arrows, the stored-records box, and reset and view buttons. redraw
 * looks the node up, clamps the current page, has the graph draw it and copies the graph's maximum
 * and average into labels. showPage then syncs the page label, the arrows, the marker's position
 * and the readout. The node is looked up by number on every call, and when it is absent most
 * methods return without changing anything. The reset is only asked for here; confirmation leaves
 * as resetConfirmed.
 */
#include "dialogs/logpage.h"

#include "dialogs/connectionpage.h"
#include "dialogs/historygraph.h"
#include "dialogs/prompts.h"
#include "dialogs/recordexport.h"
#include "model/project.h"

#include <QDate>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace {

// MarkerHeight / 2 is 4, the offset that centres the marker on a graph row.
constexpr int MarkerWidth = 8;
constexpr int MarkerHeight = 9;

// The average marker: a small arrow at the graph's left edge pointing at the line.
QPixmap averageMarkerPicture()
{
    QPixmap picture(MarkerWidth, MarkerHeight);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QColor(0x20, 0x40, 0x60));
    p.setBrush(QColor(0x9B, 0xDC, 0xFF));   // the average line's colour
    // A right-pointing triangle whose tip is at (7, 4), the middle row, so a label placed at
    // averageRow - 4 points straight at the line.
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(MarkerWidth - 1, MarkerHeight / 2), QPoint(0, MarkerHeight - 1)}));
    return picture;
}

QString msText(qint64 value)
{
    // Example: 120 becomes "120 ms.".
    return QString::number(value) + QStringLiteral(" ms.");
}

} // namespace

LogPage::LogPage(Project &project, int node, QWidget *parent)
    : QWidget(parent), m_project(project), m_node(node), m_graph(new HistoryGraph(this)),
      m_averageMarker(new QLabel(this)), m_readout(new QLabel(QStringLiteral("- Info -"), this)),
      m_average(new QLabel(QStringLiteral("--- ms."), this)), m_maximum(new QLabel(QStringLiteral("1 ms."), this)),
      m_total(new QLabel(QStringLiteral("0"), this)), m_pageLabel(new QLabel(QStringLiteral("1/1"), this)),
      m_previous(new QToolButton(this)), m_next(new QToolButton(this)), m_maxRecords(new QLineEdit(this)),
      m_reset(new QPushButton(QStringLiteral("Reset data"), this)),
      m_view(new QPushButton(QStringLiteral("View records"), this))
{
    m_maxRecords->setMaxLength(5);
    // The pattern allows zero to five digits, so an empty text is accepted as well.
    m_maxRecords->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")),
                                                               m_maxRecords));
    // The width leaves room for six zeros plus a 16-pixel margin.
    m_maxRecords->setFixedWidth(m_maxRecords->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);

    // the graph with the average marker at its left edge
    auto *graphBox = new QWidget(this);
    // Width 8 + 2 + 360 = 370: the marker column, a 2-pixel gap and the graph. Children are placed
    // by move, not by a layout.
    graphBox->setFixedSize(MarkerWidth + 2 + HistoryGraph::GraphWidth, HistoryGraph::GraphHeight);
    m_graph->setParent(graphBox);
    m_graph->move(MarkerWidth + 2, 0);
    m_averageMarker->setParent(graphBox);
    m_averageMarker->setPixmap(averageMarkerPicture());
    m_averageMarker->setFixedSize(MarkerWidth, MarkerHeight);
    m_readout->setToolTip(QStringLiteral("Para ver la información, pase el puntero del ratón sobre la gráfica y "
                                         "aparecerán los valores correpondientes."));
    m_readout->setMinimumWidth(HistoryGraph::GraphWidth);
    m_previous->setArrowType(Qt::LeftArrow);
    m_next->setArrowType(Qt::RightArrow);
    m_previous->setToolTip(QStringLiteral("Previous page."));
    m_next->setToolTip(QStringLiteral("Next page."));
    m_previous->setEnabled(false);
    m_next->setEnabled(false);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *panelGrid = new QGridLayout(panel);
    // The graph spans rows 0..4 of column 0, beside the figure labels, arrows and page label in
    // columns 1 and 2.
    panelGrid->addWidget(graphBox, 0, 0, 5, 1, Qt::AlignTop);
    panelGrid->addWidget(m_readout, 5, 0);
    const struct {
        const char *text;
        QLabel *value;
    } values[] = {{"Average:", m_average}, {"Max: ", m_maximum}, {"Total records:", m_total}};
    for (int row = 0; row < 3; ++row) {
        panelGrid->addWidget(new QLabel(QString::fromLatin1(values[row].text), panel), row, 1);
        panelGrid->addWidget(values[row].value, row, 2);
    }
    panelGrid->addWidget(new QLabel(QStringLiteral("Current page"), panel), 3, 1);
    panelGrid->addWidget(m_pageLabel, 3, 2);
    auto *arrows = new QHBoxLayout;
    arrows->addWidget(m_previous);
    arrows->addWidget(m_next);
    arrows->addStretch(1);
    panelGrid->addLayout(arrows, 4, 1, 1, 2);
    panelGrid->setColumnStretch(2, 1);
    panelGrid->setHorizontalSpacing(8);

    auto *records = new QGroupBox(QStringLiteral("Records"), this);
    auto *recordsLayout = new QVBoxLayout(records);
    auto *storeRow = new QHBoxLayout;
    storeRow->addWidget(new QLabel(QStringLiteral("Store in each session at least"), records));
    storeRow->addWidget(m_maxRecords);
    storeRow->addWidget(new QLabel(QStringLiteral("last records."), records));
    storeRow->addStretch(1);
    recordsLayout->addLayout(storeRow);
    auto *explanation = new QLabel(
        QStringLiteral("For every session the program will store the number of records set (starting with 0). "
                       "Using these records the program will estimate the average connection time or the "
                       "average time to access this machine."),
        records);
    explanation->setWordWrap(true);
    recordsLayout->addWidget(explanation);
    auto *actions = new QGridLayout;
    actions->addWidget(
        new QLabel(QStringLiteral("You can reset to 0 the stored records by clicking the following button:"), records),
        0, 0);
    actions->addWidget(m_reset, 0, 1);
    actions->addWidget(new QLabel(QStringLiteral("See all recorded data with my usual text editor:"), records), 1, 0);
    actions->addWidget(m_view, 1, 1);
    actions->setColumnStretch(0, 1);
    recordsLayout->addLayout(actions);

    auto *page = new QVBoxLayout(this);
    page->addWidget(new QLabel(QStringLiteral("Representación gráfica los valores de respuesta de este equipo"), this));
    page->addWidget(panel);
    page->addWidget(records);
    page->addStretch(1);

    connect(m_previous, &QToolButton::clicked, this, &LogPage::previousPage);
    connect(m_next, &QToolButton::clicked, this, &LogPage::nextPage);
    connect(m_reset, &QPushButton::clicked, this, &LogPage::askReset);
    connect(m_view, &QPushButton::clicked, this, &LogPage::viewRecords);
    // The readout follows each pointer move over the graph.
    connect(m_graph, &HistoryGraph::pointerMoved, this, [this](int x) { m_readout->setText(readoutAt(x)); });
    // The starting position, 78 - 4 = 74, matches the graph's starting average row of 78.
    m_averageMarker->move(0, HistoryGraph::Baseline - MarkerHeight / 2);
}

void LogPage::setProgramFolder(const QString &path)
{
    m_programFolder = path;
    m_graph->setProgramFolder(path);
}

void LogPage::showNode()
{
    const Tico *n = m_project.node(m_node);
    if (!n)
        return;
    // Opening a node always starts at page 1. The max-records box is filled from the node after
    // the redraw.
    m_page = 1;
    redraw();
    m_maxRecords->setText(QString::number(n->maxRecords));
}

void LogPage::refresh()
{
    redraw();
}

void LogPage::redraw()
{
    const Tico *n = m_project.node(m_node);
    if (!n)
        return;
    const int count = n->recordCount();
    m_pageCount = HistoryGraph::pageCount(count);
    // After records shrink, the page is pulled back into range. For example, page 3 of data that
    // now has 2 pages shows page 2.
    m_page = qBound(1, m_page, m_pageCount);
    m_total->setText(QString::number(count));
    // The graph's maximum and average are only computed inside draw, so they must be read after
    // it.
    m_graph->draw(n->records, n->timeout, n->yellowThreshold, n->orangeThreshold, m_page);
    m_maximum->setText(msText(m_graph->maximum()));
    // The average is truncated to whole milliseconds for the label.
    m_average->setText(msText(qint64(m_graph->average())));
    showPage();
}

void LogPage::showPage()
{
    m_pageLabel->setText(QString::number(m_page) + QLatin1Char('/') + QString::number(m_pageCount));
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pageCount);
    // Example: average row 39 puts the marker at 35. The bound 0..71 keeps all nine marker rows
    // inside the graph box.
    m_averageMarker->move(0, qBound(0, m_graph->averageRow() - MarkerHeight / 2,
                                    HistoryGraph::GraphHeight - MarkerHeight));
    // While the pointer is over the graph, the readout is redone, so after a page change it names
    // the record under the pointer on the new page.
    if (m_graph->pointerX() >= 0)
        m_readout->setText(readoutAt(m_graph->pointerX()));
}

void LogPage::previousPage()
{
    if (m_page <= 1)
        return;
    --m_page;
    redraw();
}

void LogPage::nextPage()
{
    if (m_page >= m_pageCount)
        return;
    ++m_page;
    redraw();
}

void LogPage::showReset()
{
    m_page = 1;
    m_pageCount = 1;
    // drawReset sets the average row to 77, so showPage below moves the marker to 73 and shows
    // "1/1".
    m_graph->drawReset();
    m_average->setText(QStringLiteral("--- ms."));
    m_total->setText(QStringLiteral("0"));
    m_readout->setText(QStringLiteral("- Info -"));
    showPage();
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
}

QString LogPage::readoutAt(int x) const
{
    const Tico *n = m_project.node(m_node);
    if (!n || x < 0)
        return QStringLiteral("- Info -");
    // Columns 2k and 2k + 1 both map to record k of the page. Example: page 2, x 51 gives 180 + 25
    // = 205. A record past the count gives "- Info -".
    const qint64 index = qint64(m_page - 1) * HistoryGraph::RecordsPerPage + x / 2;
    if (index >= n->recordCount())
        return QStringLiteral("- Info -");
    const int i = int(index);
    const int v = n->recordResponse(i);
    const QString when = n->records.timeStampAt(i);
    // Uses the same rule as the graph: below the time-out is a response time, and anything else is
    // a missing answer.
    if (v < n->timeout)
        return QStringLiteral("Response time") + QStringLiteral(": ") + QString::number(v) + QStringLiteral(" ms. (") +
               when + QLatin1Char(')');
    return QStringLiteral("WITHOUT ANSWER") + QStringLiteral(" (") + when + QLatin1Char(')');
}

QString LogPage::recordsFilePath() const
{
    const Tico *n = m_project.node(m_node);
    // The name is the node's id (or m_node when the node is absent), an underscore, a space,
    // today's date as yyyy-MM-dd, then ".Registros.doc".
    const QString name = QString::number(n ? n->id : m_node) + QLatin1Char('_') +
                         QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd")) +
                         QStringLiteral(".Registros.doc");
    // Without a program folder the path is relative to the current working directory.
    const QDir base(m_programFolder.isEmpty() ? QStringLiteral(".") : m_programFolder);
    return base.filePath(QStringLiteral("temp/") + name);
}

void LogPage::viewRecords()
{
    const Tico *n = m_project.node(m_node);
    if (!n)
        return;
    if (n->recordCount() == 0) {
        Prompts::instance().message(this, QStringLiteral("There are no records at the moment."));
        return;
    }
    const QString path = recordsFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, and a folder that
    // already exists is not an error.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec) {
        Prompts::instance().message(this, QStringLiteral("The folder \"%1\" could not be made: %2.")
                                              .arg(QDir::toNativeSeparators(folder),
                                                   QString::fromLocal8Bit(ec.message())));
        return;
    }
    QString error;
    // writeRecordLines reports failure through its return value and fills error with the reason
    // shown to the user.
    if (!writeRecordLines(n->records, n->timeout, path, &error)) {
        Prompts::instance().message(this, QStringLiteral("The records could not be written to \"%1\": %2.")
                                              .arg(QDir::toNativeSeparators(path), error));
        return;
    }
    // When opening fails, the file has still been written, and the message says so.
    if (!openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        Prompts::instance().message(this,
                                    QStringLiteral("The records were written to \"%1\", but no program to open "
                                                   "it was found (the system's default application for it "
                                                   "could not be started).")
                                        .arg(QDir::toNativeSeparators(path)));
    }
}

void LogPage::askReset()
{
    const auto answer = Prompts::instance().ask(this, QMessageBox::Information, QStringLiteral("Reset data"),
                                                ConnectionPage::resetQuestion(),
                                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Only Ok emits; Cancel or closing the box does nothing.
    if (answer == QMessageBox::Ok)
        emit resetConfirmed();
}

QString LogPage::maxRecordsText() const { return m_maxRecords->text(); }
QString LogPage::readoutText() const { return m_readout->text(); }
QString LogPage::averageText() const { return m_average->text(); }
QString LogPage::maximumText() const { return m_maximum->text(); }
QString LogPage::totalText() const { return m_total->text(); }
QString LogPage::pageText() const { return m_pageLabel->text(); }

void LogPage::showMultiple()
{
    // The graph sits in graphBox, which sits in the panel frame, so the grandparent is the whole
    // graph panel.
    m_graph->parentWidget()->parentWidget()->hide();   // the graph panel
    // The heading and the view-records label are found by their text prefixes, so changing those
    // texts changes what is hidden here.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->text().startsWith(QLatin1String("Representaci")) || l->text().startsWith(QLatin1String("See all recorded")))
            l->hide();
    m_view->hide();
    m_maxRecords->setText(QStringLiteral("2000"));
}
