// The multiple-machine mode of the properties window: one window edits a fixed
// list of machines page by page, and Apply writes every checked page into every
// listed machine that still lives, as one batch.
#include "dialogs/propertieswindow.h"

#include "dialogs/boxcheck.h"
#include "dialogs/connectionpage.h"
#include "dialogs/errorspage.h"
#include "dialogs/logpage.h"
#include "dialogs/modifypage.h"
#include "dialogs/otherdatapage.h"
#include "dialogs/prompts.h"
#include "dialogs/textboxes.h"
#include "dialogs/thresholdscale.h"
#include "engine/analysisengine.h"
#include "model/alarmconfig.h"
#include "model/datetext.h"
#include "model/project.h"
#include "model/textcodec.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// QPointer becomes null by itself when the window is destroyed, so a deleted window is never
// returned.
QPointer<TPropiedades> g_multiple;

// The fill colour of the button area built by multipleButtonArea.
const QColor ButtonAreaColour(0xFE, 0xEF, 0x34);   // 0x0034EFFE

} // namespace

QString TPropiedades::fewerThanTwoText()
{
    return QStringLiteral("Error: Cannot show properties.\nTo show properties, select at least two machines first.");
}

// A window that is closed but still exists counts as absent, so openMultiple builds a new one.
TPropiedades *TPropiedades::multipleWindow()
{
    return g_multiple && !g_multiple->m_closed ? g_multiple.data() : nullptr;
}

TPropiedades *TPropiedades::openMultiple(Project &project, AnalysisEngine &engine, QWidget *owner,
                                         const QString &programFolder)
{
    // An open window is brought forward instead of being rebuilt, and stays open even if it was
    // set to close once idle.
    if (TPropiedades *w = multipleWindow()) {
        // its list and its unapplied edits stay as they are
        w->m_closeWhenIdle = false;
        if (w->isHidden())
            w->show();
        else if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
        return w;
    }
    // Counts the project's selection as it stands, before the filtering below.
    if (project.selection.size() < 2) {
        Prompts::instance().message(owner, fewerThanTwoText());
        return nullptr;
    }
    QList<ListedNode> list;
    // Each entry keeps the slot and the serial, so liveListed can tell a machine that was later
    // deleted or replaced in the same slot.
    for (int id : std::as_const(project.selection)) {
        const Tico *n = project.node(id);
        if (n && n->selected && n->analysisState != StateDeleting)
            list.append({id, n->serial});
    }
    auto *w = new TPropiedades(project, engine, list, owner);
    w->m_log->setProgramFolder(programFolder);
    // Set before the showing steps run, so multipleWindow finds this window from then on.
    g_multiple = w;
    w->runMultipleShowingSteps();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// Clears the global pointer only when it still refers to this window, so a newer window stays
// registered.
void TPropiedades::forgetMultiple()
{
    if (g_multiple == this)
        g_multiple = nullptr;
    if (m_listMenu)
        m_listMenu->hide();
}

// Returns the listed slots whose machine still exists with the same serial and is not being
// deleted. When the project is gone, the list is empty.
QList<int> TPropiedades::liveListed() const
{
    QList<int> live;
    if (!m_projectAlive)
        return live;
    for (const ListedNode &l : m_list) {
        const Tico *n = m_project.node(l.slot);
        if (n && n->serial == l.serial && n->analysisState != StateDeleting)
            live.append(l.slot);
    }
    return live;
}

// Returns nullptr for an index outside 0 to PageCount - 1, and for pages without a switch.
QCheckBox *TPropiedades::pageSwitch(int page) const
{
    return page >= 0 && page < PageCount ? m_switches[page] : nullptr;
}

// In multiple mode, places the page in a holder under a bold check box and records that box as the
// page's switch. In the other modes, the page is returned unchanged.
QWidget *TPropiedades::pageHolder(QWidget *page, int index)
{
    if (m_mode != Mode::Multiple)
        return page;
    // the page under its switch
    auto *holder = new QWidget(m_tabs);
    holder->setObjectName(page->objectName() + QStringLiteral("Multiple"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *box = new QCheckBox(QStringLiteral("Modify the values of this page for all selected machines."), holder);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    // Every page starts switched on, so Apply writes every page unless the user unchecks it.
    box->setChecked(true);
    m_switches[index] = box;
    layout->addWidget(box);
    // Reparenting moves the page into the holder, which the tab widget then owns in its place.
    page->setParent(holder);
    layout->addWidget(page, 1);
    return holder;
}

QWidget *TPropiedades::multipleHeader()
{
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("PanelMultiple"));
    header->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(header);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Multiple machines modification properties"), header);
    QFont big = title->font();
    big.setBold(true);
    // 1.3 times the normal point size; a 10-point font becomes 13 points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    texts->addWidget(title);
    texts->addWidget(new QLabel(QStringLiteral("All the changes will affect to all selected machines."), header));
    layout->addLayout(texts, 1);
    m_viewList = new QLabel(QStringLiteral("<u>View List.</u>"), header);
    m_viewList->setObjectName(QStringLiteral("LabelVerLista"));
    m_viewList->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so presses reach eventFilter, which opens the list menu.
    m_viewList->installEventFilter(this);
    layout->addWidget(m_viewList, 0, Qt::AlignBottom);
    return header;
}

// Takes the button layout and sets it on a coloured frame, which then owns the layout. The layout
// must not already belong to another widget.
QWidget *TPropiedades::multipleButtonArea(QLayout *buttons)
{
    auto *area = new QFrame(this);
    area->setObjectName(QStringLiteral("PanelBotones"));
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, ButtonAreaColour);
    area->setPalette(palette);
    area->setLayout(buttons);
    return area;
}

// A press on the View List label is consumed so that nothing else handles it. Every other event
// goes to QDialog's filter.
bool TPropiedades::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewList && event->type() == QEvent::MouseButtonPress) {
        // the menu is built when pressed, from the machines that still live
        QMenu *menu = buildListMenu();
        menu->popup(m_viewList->mapToGlobal(QPoint(0, m_viewList->height())));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QMenu *TPropiedades::buildListMenu()
{
    // The menu is created once and reused; forgetMultiple hides it when the window is dropped.
    if (!m_listMenu) {
        m_listMenu = new QMenu(this);
        m_listMenu->setObjectName(QStringLiteral("PopupMenuLista"));
    }
    // Cleared and refilled on each press, so machines deleted since the last press no longer
    // appear.
    m_listMenu->clear();
    for (int id : liveListed()) {
        // Never null here, because liveListed returns only slots whose node exists.
        const Tico *n = m_project.node(id);
        // the entries do nothing when chosen
        m_listMenu->addAction(n->addressLabel + QStringLiteral(" / ") + n->smallLabel);
    }
    return m_listMenu;
}

// Prepares the window for multiple mode: it hides the single-machine pages, checks every switch,
// shows each page's multiple-mode values and records the scale's starting marker positions.
void TPropiedades::runMultipleShowingSteps()
{
    // 1, 2: the title stays; the pages about one machine are hidden
    setWindowTitle(QStringLiteral("Properties of..."));
    // Hidden tabs keep their indexes, so the page index constants stay valid.
    for (int page : {int(MachinePageIndex), int(PortsPageIndex), int(TreePageIndex)})
        m_tabs->setTabVisible(page, false);
    m_tabs->setCurrentIndex(ModifyPageIndex);
    // 3: the switches, checked
    for (QCheckBox *box : m_switches)
        if (box)
            box->setChecked(true);
    // 4
    m_modify->showMultiple(doNotModifyText());
    // 5: the scale at 500 and 2500 ms of 5000
    m_connection->showMultiple();
    // Stored so that multipleScaleMoved can tell which marker the user moved first.
    m_upperTop = m_connection->scale()->upperTop();
    m_lowerTop = m_connection->scale()->lowerTop();
    // 6: a new machine's alarm configuration
    m_errors->heading()->hide();
    m_errors->showConfig(AlarmConfig());
    // 7
    m_log->showMultiple();
    // 8
    m_other->showMultiple(doNotModifyText());
    // 9: "View List." builds its menu when pressed
}

// Collects the number boxes of the checked pages only, so an invalid box on an unchecked page
// never blocks Apply.
bool TPropiedades::checkMultipleBoxes()
{
    QList<NumberBox> boxes;
    if (m_switches[ConnectionPageIndex]->isChecked()) {
        boxes.append({QStringLiteral("Maximum time (TimeOut):"), m_connection->timeoutText(), BoxRange::TimeoutMin,
                      BoxRange::TimeoutMax, std::nullopt, m_connection->timeoutBox(), ConnectionPageIndex});
        boxes.append({QStringLiteral("Use the following port:"), m_connection->pingPortText(), BoxRange::PortMin,
                      BoxRange::PortMax, std::nullopt, m_connection->pingPortBox(), ConnectionPageIndex});
    }
    if (m_switches[ErrorsPageIndex]->isChecked())
        for (int i = 0; i < ConditionLimitCount; ++i)
            boxes.append({ErrorsPage::limitLabel(i), m_errors->limitText(i), BoxRange::LimitMin, BoxRange::LimitMax,
                          0, m_errors->limitBox(i), ErrorsPageIndex});
    if (m_switches[LogPageIndex]->isChecked())
        boxes.append({QStringLiteral("Store in each session at least"), m_log->maxRecordsText(), BoxRange::RecordsMin,
                      BoxRange::RecordsMax, std::nullopt, m_log->maxRecordsBox(), LogPageIndex});
    return boxesAccepted(boxes);
}

// Returns false when nothing may be written: the window is closed, the project is gone, or a
// number box is refused. It returns true otherwise, even if no page was checked.
bool TPropiedades::applyMultiple()
{
    if (m_closed || !m_projectAlive)
        return false;
    // Every number box of the checked pages first: a bad one changes nothing.
    if (!checkMultipleBoxes())
        return false;
    // Taken once, so every page writes to the same set of machines.
    const QList<int> live = liveListed();
    bool ran = false;

    // 1. "Modify properties"
    if (m_switches[ModifyPageIndex]->isChecked()) {
        ran = true;
        // The type list is zero-based while the stored type starts at 1. Types outside 1 to
        // NodeTypeCount - 1 are not written.
        const int type = m_modify->typeIndex() + 1;
        const bool excluded = m_modify->isExcluded();
        const QString memo = m_modify->descriptionText();
        // Only the first line is compared, so a description whose first line is still the
        // do-not-modify text leaves each machine's description as it is.
        const bool newDescription = memo.section(QStringLiteral("\r\n"), 0, 0).trimmed() != doNotModifyText();
        const QString description = newDescription ? storableDescription(memo) : QString();
        for (int id : live) {
            Tico *n = m_project.node(id);
            // The local machine's type is never changed, whatever the page shows.
            if (id != m_project.localNodeIndex && type >= 1 && type < NodeTypeCount)
                n->nodeType = type;
            if (excluded) {
                n->exclude();
            } else if (n->analysisState == StateExcluded) {
                // a valid address goes back to the analysis, none leaves it out;
                // machines in the analysis keep their state
                m_project.includeNode(id);
            }
            if (newDescription)
                n->description = description;
        }
    }

    // 2. "Connection"
    if (m_switches[ConnectionPageIndex]->isChecked()) {
        ran = true;
        // These dereferences rely on checkMultipleBoxes having accepted both texts above.
        const int timeout = int(*wholeNumber(m_connection->timeoutText()));
        const int port = int(*wholeNumber(m_connection->pingPortText()));
        const Tico *last = nullptr;
        for (int id : live) {
            Tico *n = m_project.node(id);
            n->timeout = timeout;
            n->pingPort = port;
            // The thresholds are clamped to the new time-out. With a 1000 ms time-out, a yellow of
            // 500 stays 500 and an orange of 2500 becomes 1000.
            n->yellowThreshold = qMin(n->yellowThreshold, timeout);
            n->orangeThreshold = qMin(n->orangeThreshold, timeout);
            last = n;
        }
        // the scale shows the last listed machine's values; drags still use each machine's own time-out
        if (last) {
            // The markers are recorded again, so the next drag is compared with the redrawn scale.
            m_connection->scale()->setValues(last->timeout, last->yellowThreshold, last->orangeThreshold);
            m_upperTop = m_connection->scale()->upperTop();
            m_lowerTop = m_connection->scale()->lowerTop();
        }
    }

    // 3. "Individual errors control": a limit below 1 is refused once per box and
    // keeps every machine's old value of that limit
    if (m_switches[ErrorsPageIndex]->isChecked()) {
        ran = true;
        // An empty entry means the box was refused, so each machine keeps its own value for that
        // limit.
        std::array<std::optional<int>, ConditionLimitCount> limits;
        for (int i = 0; i < ConditionLimitCount; ++i) {
            const qint64 value = *wholeNumber(m_errors->limitText(i));
            // The message is shown once per refused box, before any machine is written.
            if (value < 1)
                Prompts::instance().message(this, zeroLimitText());
            else
                limits[size_t(i)] = int(value);
        }
        for (int id : live) {
            Tico *n = m_project.node(id);
            // Each machine starts from the page's working configuration, and only the limits are
            // mixed with its own values.
            AlarmConfig config = m_errors->working();
            for (int i = 0; i < ConditionLimitCount; ++i)
                config.conditionLimits[size_t(i)] = limits[size_t(i)].value_or(n->conditionLimits[size_t(i)]);
            config.writeTo(*n);
        }
    }

    // 4. "Other data"
    if (m_switches[OtherDataPageIndex]->isChecked()) {
        ran = true;
        // Date fields are written only when the change-dates box is checked, and then every listed
        // machine gets the same date.
        const bool dates = m_other->changeDatesBox()->isChecked();
        for (int id : live) {
            Tico *n = m_project.node(id);
            for (int i = 0; i < OtherDataCount; ++i) {
                if (OtherDataPage::isDateField(i)) {
                    if (dates)
                        n->otherData[size_t(i)] = writeDateText(m_other->datePicker(i)->dateTime());
                    continue;
                }
                const QString text = m_other->textBox(i)->text();
                // Text fields that still show the do-not-modify text are skipped. Other texts are
                // stored as a single line.
                if (text.trimmed() != doNotModifyText())
                    n->otherData[size_t(i)] = singleLine(text);
            }
        }
    }

    // 5. "LOG"
    if (m_switches[LogPageIndex]->isChecked()) {
        ran = true;
        const int records = int(*wholeNumber(m_log->maxRecordsText()));
        for (int id : live)
            m_project.node(id)->maxRecords = records;
    }

    // When every switch is off, the engine, the modified mark and the signals are all left alone.
    if (!ran)
        return true;   // nothing changed, nothing marked
    // Once for the whole batch: the cycle interval, the modified mark, one refresh each.
    m_engine.recalculateCycleInterval();
    m_project.setModified(true);
    for (int id : live)
        emit m_project.nodeChanged(id);
    // -1 stands for a multiple-machine apply, as opposed to the single-machine case.
    emit applied(-1);
    return true;
}

void TPropiedades::resetListed()
{
    // the question was asked once by the page; each machine that still lives is reset
    for (int id : liveListed())
        m_engine.resetNodeStatistics(id);
}

// Drags call multipleScaleMoved and write the machines immediately. The end of an edit calls
// multipleScaleFinished, which marks the project and refreshes the machines once.
void TPropiedades::connectMultipleScale()
{
    ThresholdScale *scale = m_connection->scale();
    connect(scale, &ThresholdScale::thresholdsChanged, this, &TPropiedades::multipleScaleMoved);
    connect(scale, &ThresholdScale::editFinished, this, &TPropiedades::multipleScaleFinished);
}

// Gives each live machine a threshold computed from the moved marker's position and that machine's
// own time-out. The result is only remembered in m_scaleChanged until the edit finishes.
void TPropiedades::multipleScaleMoved()
{
    if (m_closed)
        return;
    const ThresholdScale *scale = m_connection->scale();
    const int upper = scale->upperTop(), lower = scale->lowerTop();
    // Both markers are recorded before the early return, so the next call compares with the
    // current positions.
    const bool upperMoved = upper != m_upperTop, lowerMoved = lower != m_lowerTop;
    m_upperTop = upper;
    m_lowerTop = lower;
    if (!upperMoved && !lowerMoved)
        return;
    for (int id : liveListed()) {
        Tico *n = m_project.node(id);
        const int yellow = n->yellowThreshold, orange = n->orangeThreshold;
        // each machine's value from the marker's top with its own time-out; the
        // other threshold follows when the order would break
        if (upperMoved) {
            // The other threshold follows to keep yellow at or below orange. For example, a new
            // orange of 600 pulls a yellow of 800 down to 600.
            n->orangeThreshold = ThresholdScale::topToValue(upper, n->timeout);
            if (n->yellowThreshold > n->orangeThreshold)
                n->yellowThreshold = n->orangeThreshold;
        }
        if (lowerMoved) {
            n->yellowThreshold = ThresholdScale::topToValue(lower, n->timeout);
            if (n->orangeThreshold < n->yellowThreshold)
                n->orangeThreshold = n->yellowThreshold;
        }
        // Stays true once any machine has changed, and is cleared only by multipleScaleFinished.
        m_scaleChanged = m_scaleChanged || n->yellowThreshold != yellow || n->orangeThreshold != orange;
    }
}

// Does nothing when no threshold changed during the edit, so a click without a move neither marks
// the project nor refreshes the machines.
void TPropiedades::multipleScaleFinished()
{
    if (m_closed || !m_scaleChanged)
        return;
    // Cleared first, so the next edit starts counting changes from scratch.
    m_scaleChanged = false;
    m_project.setModified(true);
    for (int id : liveListed())
        emit m_project.nodeChanged(id);
}
