/*
 * Draws the machines list as a table view over ListModel, with its own header and delegate, and
 * handles the mouse itself. elementAt maps a point to a node and a layout element. A left press
 * records the node, its serial and the element, and the release acts on what was pressed only if
 * that slot still holds the same serial. Row clicks go to the map editor for selection and picks,
 * and buttons emit propertiesRequested or ask the reset question. The open-ports box opens a real
 * combo box over the drawn one, repositioned whenever rows are rearranged or scrolled and closed
 * once its machine's row is gone.
 */
#include "views/listview.h"

#include "engine/analysisengine.h"
#include "map/mapeditor.h"
#include "map/mapprompts.h"
#include "model/project.h"
#include "views/listdelegate.h"
#include "views/listheader.h"
#include "views/listmodel.h"

#include <QComboBox>
#include <QMetaMethod>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

using namespace ListLayout;

// The open-ports box while its list is open: a real drop-down over the drawn one,
// gone as soon as its list closes.
class PortsDropDown : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    // Each hide of the popup list reports closed, so the view can remove the box.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        emit closed();
    }

signals:
    void closed();
};

namespace {

const QString ResetTitle = QStringLiteral("Reset data");
const QString ResetQuestion = QStringLiteral(
    "Attention, all connection information of this machine will be deleted.\nOnce eliminated, you won't be able to "
    "recover it.\nThe counters of this Host will be reset  to 0.\n\n Do you really want to reset the data now?");

} // namespace

ListView::ListView(Project &project, QWidget *parent)
    : QTableView(parent), m_project(project)
{
    setObjectName(QStringLiteral("ListaDeEquipos"));
    m_model = new ListModel(project, this);
    m_header = new ListHeader(m_model, this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    m_delegate = new ListDelegate(this);
    setItemDelegate(m_delegate);

    // a face narrow enough for a padded address in its 88 pixels
    QFont rowFont = font();
    // Families are tried in order; a pixel size rather than a point size keeps the text matched to
    // the layout's fixed pixel geometry.
    rowFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                         QStringLiteral("Lato"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    rowFont.setStyleHint(QFont::SansSerif);
    rowFont.setPixelSize(11);
    setFont(rowFont);
    m_header->setFont(rowFont);
    setShowGrid(false);
    setWordWrap(false);
    // The view has no selection or editing of its own; selection is the nodes' selected flag,
    // changed through the map editor.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // Every row is fixed at RowPitch pixels, matching the layout's element rectangles that
    // elementRect places on each row.
    verticalHeader()->setDefaultSectionSize(RowPitch);
    m_header->setFixedHeight(HeaderHeight);
    m_header->setStretchLastSection(false);
    applyColumnWidths();
    // the widths are the layout's, whatever a model reset does to the header
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListView::applyColumnWidths);
    viewport()->setMouseTracking(true);

    connect(m_header, &ListHeader::sortClicked, this, &ListView::headerClicked);
    // The drop-down follows its row when rows are rearranged or either scroll bar moves.
    connect(m_model, &ListModel::rowsRearranged, this, &ListView::placeDropDown);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ListView::placeDropDown);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ListView::placeDropDown);
    // an opened project starts at the top left corner
    connect(&project, &Project::projectReplaced, this, [this] {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
    });

    // at creation the list is sorted by Name/DNS, descending
    headerClicked(1);
}

ListView::~ListView() = default;

void ListView::applyColumnWidths()
{
    m_header->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < ColumnCount; ++c)
        m_header->resizeSection(c, ListLayout::columnWidth(c));
}

void ListView::setEditor(MapEditor *editor)
{
    m_editor = editor;
}

void ListView::setEngine(AnalysisEngine *engine)
{
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (!engine)
        return;
    connect(engine, &AnalysisEngine::sortRequested, this, &ListView::resort);
    connect(engine, &AnalysisEngine::nodeStatisticsReset, this, &ListView::nodeStatisticsReset);
}

void ListView::headerClicked(int code)
{
    // Clicking the current column while it is descending switches to ascending, and any other
    // click sorts descending: Name clicked three times gives descending, ascending, descending.
    // sortCode starts at 0, so the constructor's call sorts code 1 descending.
    const int direction = (code == m_model->sortCode() && m_model->sortDirection() == 0) ? 1 : 0;
    m_model->sortList(code, direction);
    verticalScrollBar()->setValue(0);
}

void ListView::resort()
{
    // Sorts again with the stored code and direction, and only once a sort has been set.
    if (m_model->sortCode() > 0)
        m_model->sortList(m_model->sortCode(), m_model->sortDirection());
}

void ListView::nodeStatisticsReset(int node)
{
    // the row reads the emptied statistics: "-", "0", the graph's background, both LEDs off
    const int row = m_model->rowOfNode(node);
    // The repaint covers the union of the row's first and last cells, which spans the whole row.
    if (row >= 0)
        viewport()->update(visualRect(m_model->index(row, 0)).united(visualRect(m_model->index(row, ColumnCount - 1))));
}

bool ListView::isElementShown(const Tico &n, Element e) const
{
    // Only answering or not answering nodes show their LEDs, graph and zoom; every other state
    // shows the unavailable element instead.
    const bool available = n.analysisState == StateAnswering || n.analysisState == StateNotAnswering;
    switch (e) {
    case Marker:
        return n.selected;
    case Unavailable:
        return !available;
    case GreenLed:
    case RedLed:
    case Graph:
    case Zoom:
        return available;
    case NoElement:
    case ElementCount:
        return false;
    default:
        return true;
    }
}

bool ListView::isHeld(const Tico &n, Element e) const
{
    // A zero serial means nothing is pressed, so no element is drawn as held.
    return m_pressSerial != 0 && m_pressSerial == n.serial && m_pressElement == e;
}

void ListView::refreshPortScan(int node)
{
    for (ListLayout::Element e : {ListLayout::ScanProgress, ListLayout::ScanIndicator, ListLayout::PortsBox}) {
        const QRect r = elementRect(node, e);
        if (!r.isEmpty())
            viewport()->update(r);
    }
}

bool ListView::portButtonsEnabled() const
{
    // The scan and info buttons act only while something is connected to propertiesRequested.
    return isSignalConnected(QMetaMethod::fromSignal(&ListView::propertiesRequested));
}

QWidget *ListView::openDropDown() const
{
    return m_dropDown.data();
}

QRect ListView::elementRect(int id, Element e) const
{
    const int row = m_model->rowOfNode(id);
    const Tico *n = m_project.node(id);
    if (row < 0 || !n || !isElementShown(*n, e))
        return QRect();
    QRect r = ListLayout::elementRect(e);
    // The origin label is only as wide as its text, so a point past the text falls through to the
    // panel.
    if (e == OriginLabel)
        r.setWidth(fontMetrics().horizontalAdvance(ListModel::elementText(m_project, *n, e)));
    // Layout rectangles are relative to the row panel; they are shifted to the first column's and
    // the row's viewport position, plus PanelTop.
    return r.translated(columnViewportPosition(0), rowViewportPosition(row) + PanelTop);
}

Element ListView::elementAt(const QPoint &pos, int *node) const
{
    if (node)
        *node = -1;
    // rowAt gives -1 below the last row, and nodeIndex turns that into -1.
    const int row = rowAt(pos.y());
    const int id = m_model->nodeIndex(row);
    const Tico *n = m_project.node(id);
    if (id < 0 || !n)
        return NoElement;
    const QPoint at(pos.x() - columnViewportPosition(0), pos.y() - rowViewportPosition(row) - PanelTop);
    if (!ListLayout::elementRect(RowPanel).contains(at))
        return NoElement;   // between two rows
    if (node)
        *node = id;
    // front to back
    for (int e = ElementCount - 1; e >= RowPanel; --e) {
        // Elements run from the last in the enumeration down to RowPanel, so the frontmost one
        // wins where rectangles overlap; hidden ones are skipped, and a point on no shown element
        // answers RowPanel.
        const Element element = Element(e);
        if (!isElementShown(*n, element))
            continue;
        QRect r = ListLayout::elementRect(element);
        if (element == OriginLabel)
            r.setWidth(fontMetrics().horizontalAdvance(ListModel::elementText(m_project, *n, element)));
        if (r.contains(at))
            return element;
    }
    return RowPanel;
}

bool ListView::selectsRow(Element e)
{
    switch (e) {
    case RowPanel: case Marker: case TypeIcon: case NameLabel: case IpLabel: case MacLabel: case ManufacturerLabel:
    case GreenLed: case RedLed: case Graph: case LastLabel: case MaxLabel: case MinLabel: case AvgLabel:
    case ErrorsLabel: case RecordsLabel: case ScanIndicator: case DnsLabel: case OriginLabel:
        return true;
    default:
        return false;
    }
}

void ListView::mousePressEvent(QMouseEvent *event)
{
    int id = -1;
    const Element e = elementAt(event->position().toPoint(), &id);
    // Presses outside any row are dropped, and the base handler is never called, so the table's
    // own press handling does not run.
    if (id < 0)
        return;
    if (event->button() == Qt::LeftButton)
        leftPress(id, e);
    else if (event->button() == Qt::RightButton)
        rightPress(id, e, event->globalPosition().toPoint());
}

void ListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    int id = -1;
    const Element e = elementAt(event->position().toPoint(), &id);
    // Only left double clicks on a row count: on the row or the unavailable element they emit
    // propertiesRequested with 0 or 3, and on any other element they act as a fresh press.
    if (id < 0 || event->button() != Qt::LeftButton)
        return;
    // the double click's own release does nothing more
    if (selectsRow(e)) {
        m_pressSerial = 0;
        emit propertiesRequested(id, 0);
    } else if (e == Unavailable) {
        m_pressSerial = 0;
        emit propertiesRequested(id, 3);
    } else {
        leftPress(id, e);   // the second press of a button
    }
}

void ListView::leftPress(int id, Element e)
{
    // Callers pass an id that elementAt has just resolved to a live node, so n is not null here.
    const Tico *n = m_project.node(id);
    m_pressNode = id;
    m_pressSerial = n->serial;
    m_pressElement = e;
    if (e == PortsBox) {
        // The ports box is not a held button: the serial is cleared so the release is ignored, and
        // the drop-down opens at once.
        m_pressSerial = 0;
        openPortsDropDown(id);
        return;
    }
    // Only these buttons have a pressed look, the scan and info buttons only while enabled.
    if (e == Zoom || e == ResetButton || ((e == ScanButton || e == InfoButton) && portButtonsEnabled()))
        viewport()->update(elementRect(id, e));   // the pressed look
}

void ListView::mouseMoveEvent(QMouseEvent *event)
{
    // only the row's tooltips follow the mouse; a press never drags anything
    event->accept();
}

void ListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressSerial == 0)
        return;
    int id = -1;
    const Element e = elementAt(event->position().toPoint(), &id);
    leftRelease(id, e, event->modifiers());
}

void ListView::leftRelease(int underMouse, Element elementUnderMouse, Qt::KeyboardModifiers mods)
{
    // The press state is copied and then cleared first, so the repaint below draws the element
    // unheld and one press cannot act twice.
    const quint64 serial = m_pressSerial;
    const Element pressed = m_pressElement;
    const int id = m_pressNode;
    m_pressSerial = 0;
    m_pressElement = NoElement;
    m_pressNode = -1;
    const Tico *n = m_project.node(id);
    if (!n || n->serial != serial)
        return;   // the machine went while the button was down
    const QRect pressedRect = elementRect(id, pressed);
    if (!pressedRect.isEmpty())
        viewport()->update(pressedRect);   // back to the normal look
    // the pictures act on the release wherever it is; a click needs the release on what was pressed
    const bool click = underMouse == id && elementUnderMouse == pressed;
    switch (pressed) {
    case Zoom:
        emit propertiesRequested(id, 1);
        return;
    case ResetButton:
        askReset(id, serial);
        return;
    case ScanButton:
        if (click && portButtonsEnabled())
            emit propertiesRequested(id, 4);
        return;
    case InfoButton:
        if (click && portButtonsEnabled()) {
            const QString text = m_model->portsBoxText(*n);
            emit propertiesRequested(id, 4);
            emit portInfoRequested(id, text.mid(4));
        }
        return;
    case Unavailable:
        if (click)
            emit propertiesRequested(id, 3);
        return;
    default:
        if (click && selectsRow(pressed))
            rowClicked(id, mods);
        return;
    }
}

void ListView::rowClicked(int id, Qt::KeyboardModifiers mods)
{
    if (!m_editor)
        return;
    // a pending pick is completed on this machine as on its icon
    if (m_editor->completePickOn(id, mods))
        return;
    const Tico *n = m_project.node(id);
    // Without Ctrl the click selects only this machine; with Ctrl it toggles this machine's
    // selection.
    if (!mods.testFlag(Qt::ControlModifier))
        m_editor->selectOnly(id);
    else if (n->selected)
        m_editor->deselectNode(id);
    else
        m_editor->selectNode(id);
}

void ListView::rightPress(int id, Element e, const QPoint &globalPos)
{
    if (!m_editor || !selectsRow(e))
        return;
    // The menu pops up only when the editor accepts the press on this node and a menu has been
    // set.
    if (m_editor->menuPressOn(id) && m_nodeMenu)
        m_nodeMenu->popup(globalPos);
}

void ListView::askReset(int id, quint64 serial)
{
    if (!m_editor)
        return;
    // The serial passed in comes from the press and is compared after the answer, so another
    // machine that reused the slot meanwhile is not reset.
    const bool ok = m_editor->prompts().question(window(), ResetTitle, ResetQuestion);
    const Tico *n = m_project.node(id);
    // the machine may have gone while the question was open
    if (ok && m_engine && n && n->serial == serial && n->analysisState != StateDeleting)
        m_engine->resetNodeStatistics(id);
}

void ListView::openPortsDropDown(int id)
{
    // Only one drop-down exists at a time; any previous one is closed first.
    closeDropDown();
    const Tico *n = m_project.node(id);
    if (!n)
        return;
    auto *box = new PortsDropDown(viewport());
    QFont f = font();
    f.setPixelSize(10);
    box->setFont(f);
    box->setToolTip(QStringLiteral("Open ports listing on this machine."));
    // A node without open ports gets the single "-----" entry, matching what the drawn box shows.
    if (n->openPorts.isEmpty())
        box->addItem(QStringLiteral("-----"));
    else
        box->addItems(n->openPorts);
    // Preselects the entry the drawn box shows, either the stored pick or the first port.
    box->setCurrentText(m_model->portsBoxText(*n));
    m_dropDown = box;
    m_dropDownNode = id;
    m_dropDownSerial = n->serial;
    placeDropDown();
    // The owner is looked up again on activation, and a choice is stored only while that machine
    // is still there and lists ports, so the "-----" entry is never saved.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        const Tico *owner = dropDownNode();
        if (owner && !owner->openPorts.isEmpty())
            m_model->setPortChoice(*owner, box->itemText(index));
    });
    // Queued, so the box is hidden and scheduled for deletion only after hidePopup has returned.
    connect(box, &PortsDropDown::closed, this, &ListView::closeDropDown, Qt::QueuedConnection);
    box->show();
    box->showPopup();
}

void ListView::closeDropDown()
{
    if (m_dropDown) {
        m_dropDown->hide();
        m_dropDown->deleteLater();
    }
    // Node and serial are cleared together with the pointer, so dropDownNode answers nullptr from
    // here on.
    m_dropDown = nullptr;
    m_dropDownNode = -1;
    m_dropDownSerial = 0;
}

const Tico *ListView::dropDownNode() const
{
    const Tico *n = m_project.node(m_dropDownNode);
    // The slot must still hold the machine the box was opened for, checked by serial, and that
    // machine must not be in the middle of deletion.
    return (n && n->serial == m_dropDownSerial && n->analysisState != StateDeleting) ? n : nullptr;
}

void ListView::placeDropDown()
{
    if (!m_dropDown)
        return;
    // the drop-down stays on its machine's row when the rows move, and goes with it
    const QRect box = dropDownNode() ? elementRect(m_dropDownNode, PortsBox) : QRect();
    // An empty rectangle means the row is gone or the box is not shown, so the drop-down is closed
    // rather than left over another row.
    if (box.isEmpty())
        closeDropDown();
    else
        m_dropDown->setGeometry(box);
}

#include "listview.moc"
