/*
 * Implements the single-machine properties window: `openFor` reuses a machine's open window or
 * builds one, and `build` creates the eight tabs and wires page, engine and project signals.
 * `runShowingSteps` loads every page from the machine without changing the project's modified
 * mark. `apply` checks the number boxes and then writes the working copies back to the machine in
 * a fixed order. The close rule hides the window while a port scan or lookup runs, and `closeNow`
 * ends it for real. Each lookup carries a global generation number so that `lookupFinished` can
 * drop stale answers, and `liveNode` compares the stored serial so a reused slot is never mistaken
 * for this window's machine.
 */
#include "dialogs/propertieswindow.h"

#include "dialogs/boxcheck.h"
#include "dialogs/connectionpage.h"
#include "dialogs/errorspage.h"
#include "dialogs/logpage.h"
#include "dialogs/machinepage.h"
#include "dialogs/modifypage.h"
#include "dialogs/otherdatapage.h"
#include "dialogs/portspage.h"
#include "dialogs/prompts.h"
#include "dialogs/textboxes.h"
#include "dialogs/treepage.h"
#include "engine/analysisengine.h"
#include "model/alarmconfig.h"
#include "model/project.h"
#include "model/textcodec.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every lookup of every window gets its own generation, so that an answer never
// reaches a window (or a later lookup) it was not started for.
quint64 g_lastGeneration = 0;

// The text each octet box holds when there is no address; `apply` treats four of these as an
// untouched empty address and writes four back when the typed address is invalid.
const QString NoLookupAddress = QStringLiteral("---");

} // namespace

// A single function-local starter shared by all windows; a starter that tests false means lookups
// are unavailable, which both the Modify page and `startLookup` check.
NodeLookupStarter &nodeLookupStarter()
{
    static NodeLookupStarter starter;
    return starter;
}

// Shown both by `resolveDns` before a lookup and by `apply` when a typed address is refused.
QString TPropiedades::incorrectAddressText()
{
    return QStringLiteral("Error:\nIncorrect IP addresses.\n\nUse only numeric characters.\nThe value of each part of "
                          "an IP addrees has to be lower than 255.\nThe first value cannot be 127.\n\nPlease, check "
                          "the values again.");
}

QString TPropiedades::notConnectedText()
{
    return QStringLiteral("Error: This machine is not connected to the Network..\nThe generated data could not be valid");
}

QString TPropiedades::zeroLimitText()
{
    return QStringLiteral("Error: No value can be equal to 0.\nReview the values and change them.");
}

// A window that has already run `closeNow` but is still waiting for `deleteLater` counts as no
// window, so `openFor` builds a new one instead of reviving a dying one.
TPropiedades *TPropiedades::windowOf(const Tico &node)
{
    auto *w = qobject_cast<TPropiedades *>(node.propertiesWindow.data());
    return w && !w->m_closed ? w : nullptr;
}

TPropiedades *TPropiedades::openFor(Project &project, AnalysisEngine &engine, int node, int page, bool forcePage,
                                    QWidget *owner, const QString &programFolder)
{
    Tico *n = project.node(node);
    // An empty slot or a machine being deleted gets no window.
    if (!n || n->analysisState == StateDeleting)
        return nullptr;
    if (TPropiedades *w = windowOf(*n)) {
        // Reopening cancels a pending close, so the end of the running scan or lookup no longer
        // closes the window.
        w->m_closeWhenIdle = false;
        if (w->isHidden()) {
            // a window hidden while its scan or lookup ran is shown afresh
            w->runShowingSteps();
            w->show();
        } else if (w->isMinimized()) {
            w->showNormal();   // a restore keeps unapplied edits
        }
        if (forcePage)
            w->setCurrentPage(page);
        w->raise();
        w->activateWindow();
        return w;
    }
    // The machine is pointed at the new window before the showing steps run, so a second `openFor`
    // during them finds this window rather than making another.
    auto *w = new TPropiedades(project, engine, node, owner);
    w->m_log->setProgramFolder(programFolder);
    n->propertiesWindow = w;
    w->setCurrentPage(page);
    w->runShowingSteps();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// The serial is read once here, and 0 is stored for an empty slot; `liveNode` compares against it
// for the window's whole life.
TPropiedades::TPropiedades(Project &project, AnalysisEngine &engine, int node, QWidget *owner)
    : QDialog(owner), m_project(project), m_projectAlive(&project), m_engine(engine), m_node(node),
      m_serial(project.node(node) ? project.node(node)->serial : 0)
{
    build();
}

// Multiple mode has no single machine: `m_node` is -1 and the serial 0, so the list in `m_list` is
// what gets edited.
TPropiedades::TPropiedades(Project &project, AnalysisEngine &engine, const QList<ListedNode> &machines, QWidget *owner)
    : QDialog(owner), m_project(project), m_projectAlive(&project), m_engine(engine), m_mode(Mode::Multiple),
      m_node(-1), m_serial(0), m_list(machines)
{
    build();
}

void TPropiedades::build()
{
    setObjectName(QStringLiteral("Propiedades"));
    setModal(false);
    setSizeGripEnabled(true);
    setWindowTitle(QStringLiteral("Properties of..."));

    // Tabs are added in the order of the Page enum, so a Page value is directly a tab index; pages
    // wrapped by `pageHolder` are given their own index.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_machine = new MachinePage(m_tabs);
    m_modify = new ModifyPage(m_tabs);
    m_connection = new ConnectionPage(m_project, m_node, m_tabs);
    m_errors = new ErrorsPage(m_tabs);
    m_ports = new PortsPage(m_project, m_node, m_tabs);
    m_log = new LogPage(m_project, m_node, m_tabs);
    m_other = new OtherDataPage(m_tabs);
    m_tree = new TreePage(m_project, m_tabs);
    m_tabs->addTab(m_machine, QStringLiteral("Machine properties"));
    m_tabs->addTab(pageHolder(m_modify, ModifyPageIndex), QStringLiteral("Modify properties"));
    m_tabs->addTab(pageHolder(m_connection, ConnectionPageIndex), QStringLiteral("Connection"));
    m_tabs->addTab(pageHolder(m_errors, ErrorsPageIndex), QStringLiteral("Individual errors control"));
    m_tabs->addTab(m_ports, QStringLiteral("Ports"));
    m_tabs->addTab(pageHolder(m_log, LogPageIndex), QStringLiteral("LOG"));
    m_tabs->addTab(pageHolder(m_other, OtherDataPageIndex), QStringLiteral("Other data"));
    m_tabs->addTab(m_tree, QStringLiteral("Tree view"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter in a box never presses a button by itself
    for (QPushButton *b : {m_ok, m_apply, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    if (m_mode == Mode::Multiple)
        layout->addWidget(multipleHeader());
    layout->addWidget(m_tabs, 1);
    if (m_mode == Mode::Multiple)
        layout->addWidget(multipleButtonArea(buttons));
    else
        layout->addLayout(buttons);
    // wide enough for every tab title
    resize(qMax(800, m_tabs->tabBar()->sizeHint().width() + 40), 680);

    connect(m_ok, &QPushButton::clicked, this, &TPropiedades::accept);
    connect(m_apply, &QPushButton::clicked, this, &TPropiedades::apply);
    connect(m_cancel, &QPushButton::clicked, this, &TPropiedades::reject);

    connect(m_machine, &MachinePage::excludedToggled, this, &TPropiedades::excludedToggled);
    connect(m_modify, &ModifyPage::excludedToggled, this, &TPropiedades::excludedToggled);
    connect(m_machine, &MachinePage::pageRequested, this, &TPropiedades::setCurrentPage);
    connect(m_modify, &ModifyPage::obtainIpRequested, this, &TPropiedades::obtainIp);
    connect(m_modify, &ModifyPage::resolveDnsRequested, this, &TPropiedades::resolveDns);
    // checking or unchecking a condition marks the project at once
    connect(m_errors, &ErrorsPage::conditionToggled, this, [this] { m_project.setModified(true); });

    // The pages' statistics go through the engine: one question, asked by the page whose button was pressed.
    auto reset = [this] {
        if (m_mode == Mode::Multiple)
            resetListed();
        else if (liveNode())
            m_engine.resetNodeStatistics(m_node);
    };
    connect(m_connection, &ConnectionPage::resetConfirmed, this, reset);
    connect(m_log, &LogPage::resetConfirmed, this, reset);
    connect(m_connection, &ConnectionPage::pingNowRequested, this, [this] {
        if (liveNode())
            m_engine.sendPing(m_node, AnalysisEngine::PingMode::Manual);
    });
    connect(m_connection, &ConnectionPage::thresholdsEdited, this, [this] { m_project.setModified(true); });
    // Engine signals arrive for every machine, so each handler keeps only its own id and a live
    // machine.
    connect(&m_engine, &AnalysisEngine::nodeStatisticsReset, this, [this](int id) {
        if (id == m_node && liveNode()) {
            m_connection->showReset();
            m_log->showReset();
        }
    });
    connect(&m_engine, &AnalysisEngine::pingProcessed, this, [this](int id) {
        const Tico *n = id == m_node ? liveNode() : nullptr;
        if (!n)
            return;
        m_connection->setLastState(n->lastStatusText);
        m_connection->refreshStatistics();
        m_log->refresh();
    });
    // A finished scan may be the last thing holding a hidden window open.
    connect(m_ports, &PortsPage::scanIdle, this, &TPropiedades::closeIfWaiting);
    if (m_mode == Mode::Multiple)
        connectMultipleScale();

    connect(&m_project, &Project::nodeChanged, this, &TPropiedades::nodeChanged);
    // Deleting this machine closes the window at once, even during a scan or lookup.
    connect(&m_project, &Project::nodeAboutToBeDeleted, this, [this](int id) {
        if (id == m_node)
            closeNow();
    });
    // a new or opened project ends every window of the old one, the local machine's too
    connect(&m_project, &Project::projectClosed, this, &TPropiedades::closeNow);
    connect(&m_project, &Project::projectReplaced, this, &TPropiedades::closeNow);
}

TPropiedades::~TPropiedades()
{
    // The back pointer is cleared only if it still points here, so a newer window of the same
    // machine keeps its link.
    if (Tico *n = liveNode()) {
        if (n->propertiesWindow == this)
            n->propertiesWindow = nullptr;
        n->propertiesOpen = false;
    }
}

// Returns null when the project is gone, the slot is empty, the machine is being deleted, or the
// slot now holds another machine; for example, serial 7 stored but the slot reused by serial 9
// gives null.
Tico *TPropiedades::liveNode() const
{
    if (!m_projectAlive)
        return nullptr;   // the project went first (the program's end)
    Tico *n = m_project.node(m_node);
    return n && n->serial == m_serial && n->analysisState != StateDeleting ? n : nullptr;
}

void TPropiedades::setCurrentPage(int page)
{
    // Out-of-range pages are ignored, such as -1 or PageCount (8).
    if (page >= 0 && page < PageCount)
        m_tabs->setCurrentIndex(page);
}

int TPropiedades::currentPage() const
{
    return m_tabs->currentIndex();
}

QString TPropiedades::titleName(const Tico &node) const
{
    // Falls back to the name label when the machine name is empty.
    return node.machineName.isEmpty() ? node.nameLabel : node.machineName;
}

void TPropiedades::runShowingSteps()
{
    // Reopening a multiple window therefore never reloads its values.
    if (m_mode == Mode::Multiple)
        return;   // the multiple window's start values are set once, at creation
    Tico *n = liveNode();
    if (!n)
        return;
    // 1, 12: the project's modified mark stays as it was, whatever the pages adjust
    const bool wasModified = m_project.isModified();
    // 2
    n->propertiesOpen = true;
    setWindowTitle(QStringLiteral("Properties of") + QStringLiteral(": (") + n->addressLabel + QStringLiteral(")  ")
                   + n->dnsName);
    const bool local = m_node == m_project.localNodeIndex;
    // 3
    m_machine->showNode(m_project, *n);
    // 4, 5
    m_connection->showNode();
    // 6
    m_tree->showNode(m_node);
    // 7
    m_shownExcluded = n->analysisState == StateExcluded;
    m_modify->showNode(*n, local);
    m_modify->setLookupsAvailable(bool(nodeLookupStarter()));
    // 8
    m_errors->showConfig(AlarmConfig::fromNode(*n));
    // 9
    m_ports->showNode();
    // 10
    m_other->showNode(*n);
    // 11
    m_log->showNode();
    m_project.setModified(wasModified);
}

// Only a change of exclusion touches the boxes; other changes to the machine leave the user's
// unapplied edits on the page as they are.
void TPropiedades::nodeChanged(int id)
{
    const Tico *n = id == m_node ? liveNode() : nullptr;
    if (!n || m_closed)
        return;
    const bool excluded = n->analysisState == StateExcluded;
    if (excluded != m_shownExcluded) {
        m_shownExcluded = excluded;
        m_machine->setExcluded(excluded);
        m_modify->setExcluded(excluded);
    }
}

void TPropiedades::excludedToggled(bool on)
{
    // the two boxes mirror each other
    m_machine->setExcluded(on);
    m_modify->setExcluded(on);
}

bool TPropiedades::isIdle() const
{
    // A window is idle only when it has no running lookup and its Ports page reports no running
    // scan.
    return !m_resolving && !m_ports->scanRunning();
}

void TPropiedades::closeEvent(QCloseEvent *event)
{
    // After `closeNow` the event is accepted; otherwise it is ignored and the close rule decides
    // whether to close or just hide.
    if (m_closed) {
        event->accept();
        return;
    }
    event->ignore();
    requestClose();
}

void TPropiedades::reject()
{
    requestClose();
}

void TPropiedades::accept()
{
    // A refused Apply leaves the window open on the offending page.
    if (apply())
        requestClose();
}

void TPropiedades::requestClose()
{
    if (m_closed)
        return;
    if (isIdle()) {
        closeNow();
        return;
    }
    // a scan or lookup still runs: hidden until it ends
    m_closeWhenIdle = true;
    // Hiding keeps the window alive for the scan or lookup; `closeIfWaiting` finishes the close
    // later, and `openFor` can still bring it back.
    hide();
}

void TPropiedades::closeIfWaiting()
{
    // Closes only when a close was requested, has not happened yet, and nothing is running.
    if (m_closeWhenIdle && !m_closed && isIdle())
        closeNow();
}

void TPropiedades::closeNow()
{
    if (m_closed)
        return;
    // Set first, so any re-entry through signals emitted below returns at once.
    m_closed = true;
    m_modify->animationTimer().stop();
    m_resolving = false;
    m_ports->closing();
    if (Tico *n = liveNode()) {
        n->propertiesOpen = false;
        if (n->propertiesWindow == this)
            n->propertiesWindow = nullptr;
    }
    if (m_mode == Mode::Multiple)
        forgetMultiple();
    // The project may already be destroyed at program end, so its signals are disconnected only
    // while it lives; cutting both sources stops handlers running during `deleteLater`.
    if (m_projectAlive)
        disconnect(&m_project, nullptr, this, nullptr);
    disconnect(&m_engine, nullptr, this, nullptr);
    hide();
    // Emits -1 in multiple mode.
    emit closed(m_node);
    deleteLater();
}

void TPropiedades::obtainIp()
{
    if (m_resolving || m_closed || !liveNode())
        return;
    // Being offline only gives a warning; the lookup still starts.
    if (!m_engine.isNetworkConnected())
        Prompts::instance().message(this, notConnectedText());
    // Animation 1 is used while obtaining an IP and animation 2 while resolving a name.
    startLookup(NodeLookupRequest::Kind::ObtainIp, m_modify->dnsText(), 1);
}

void TPropiedades::resolveDns()
{
    if (m_resolving || m_closed || !liveNode())
        return;
    if (!m_engine.isNetworkConnected())
        Prompts::instance().message(this, notConnectedText());
    const QString address = m_modify->joinedOctets();
    if (!isValidAddress(address)) {
        Prompts::instance().message(this, incorrectAddressText());
        return;
    }
    startLookup(NodeLookupRequest::Kind::ResolveDns, address, 2);
}

void TPropiedades::startLookup(NodeLookupRequest::Kind kind, const QString &text, int animation)
{
    m_resolving = true;
    // The counter is global, so every lookup of every window gets a new number. For example,
    // window A starts a lookup with 5, window B with 6, then A again with 7; a late answer tagged
    // 5 no longer matches A and is dropped.
    m_generation = ++g_lastGeneration;
    m_modify->beginBusy(animation);
    // Apply would read the animation's dashes: it waits for the end of the lookup
    m_ok->setEnabled(false);
    m_apply->setEnabled(false);
    const NodeLookupStarter &start = nodeLookupStarter();
    // With no starter, or one that refuses the request, the busy state is undone and the buttons
    // are restored straight away.
    if (!start || !start({kind, m_node, m_serial, m_generation, text})) {
        m_modify->abandonBusy();
        endLookup();
    }
}

void TPropiedades::endLookup()
{
    m_resolving = false;
    m_ok->setEnabled(true);
    m_apply->setEnabled(true);
    // A close requested during the lookup completes here.
    closeIfWaiting();
}

void TPropiedades::lookupFinished(const NodeLookupAnswer &answer)
{
    // Drops answers that belong to another machine, another serial, an older generation, or a
    // window that is closed or no longer resolving.
    if (m_closed || !m_resolving || answer.node != m_node || answer.serial != m_serial
        || answer.generation != m_generation || !liveNode())
        return;
    m_modify->animationTimer().stop();
    // Only fields the answer actually carries overwrite the boxes.
    if (answer.octets)
        m_modify->setOctetTexts(*answer.octets);
    if (answer.dnsText)
        m_modify->setDnsText(*answer.dnsText);
    if (answer.macAddress)
        m_modify->setMac(*answer.macAddress);
    if (answer.manufacturer)
        m_modify->setManufacturer(*answer.manufacturer);
    m_modify->endBusy();
    endLookup();
}

bool TPropiedades::checkBoxes()
{
    QList<NumberBox> boxes;
    boxes.append({QStringLiteral("Maximum time (TimeOut):"), m_connection->timeoutText(), BoxRange::TimeoutMin,
                  BoxRange::TimeoutMax, std::nullopt, nullptr, ConnectionPageIndex});
    boxes.append({QStringLiteral("Use the following port:"), m_connection->pingPortText(), BoxRange::PortMin,
                  BoxRange::PortMax, std::nullopt, nullptr, ConnectionPageIndex});
    for (int i = 0; i < ConditionLimitCount; ++i)
        boxes.append({ErrorsPage::limitLabel(i), m_errors->limitText(i), BoxRange::LimitMin, BoxRange::LimitMax, 0,
                      m_errors->limitBox(i), ErrorsPageIndex});
    boxes.append({QStringLiteral("Store in each session at least"), m_log->maxRecordsText(), BoxRange::RecordsMin,
                  BoxRange::RecordsMax, std::nullopt, nullptr, LogPageIndex});
    return boxesAccepted(boxes);
}

// The first box that does not hold a whole number in its range: its page shown,
// the box focused (scrolled into view on the errors page) and its one message.
bool TPropiedades::boxesAccepted(const QList<NumberBox> &boxes)
{
    const std::optional<NumberBox> bad = firstBadBox(boxes);
    if (!bad)
        return true;
    // The page is switched first so that focus lands on a visible box; the errors page keeps its
    // rows in a scroll area, so the box is scrolled into view.
    setCurrentPage(bad->page);
    if (bad->box) {
        bad->box->setFocus(Qt::OtherFocusReason);
        if (m_errors->isAncestorOf(bad->box))
            m_errors->rowsArea()->ensureWidgetVisible(bad->box);
    }
    Prompts::instance().message(this, numberBoxRefusal(*bad));
    return false;
}

bool TPropiedades::apply()
{
    if (m_mode == Mode::Multiple)
        return applyMultiple();
    Tico *n = liveNode();
    // Refused during a lookup, because the boxes still show the animation.
    if (!n || m_closed || m_resolving)
        return false;
    // Every number box first: a bad one changes nothing.
    if (!checkBoxes())
        return false;
    const bool local = m_node == m_project.localNodeIndex;

    // 1. the address as typed
    std::array<QString, 4> octets = m_modify->octetTexts();
    const QString typed = m_modify->joinedOctets();
    // Validity is judged on the typed text, before padding.
    const bool valid = isValidAddress(typed);
    // a machine that had no address and whose boxes were left at "---" still has none: no message
    bool untouchedNoAddress = true;
    // True only if all four boxes still hold "---".
    for (const QString &o : octets)
        untouchedNoAddress = untouchedNoAddress && o == NoLookupAddress;

    // 2. type: the stored one stays unless another entry was picked; never 0 for another machine
    if (!local) {
        const int index = m_modify->typeIndex();
        // Type entries start from 1, so entry index 2 stores type 3. Another machine holding the
        // local type is moved to 1 when no new entry was picked.
        if (index != m_modify->shownTypeIndex() && index >= 0)
            n->nodeType = index + 1;
        else if (n->nodeType == LocalNodeType)
            n->nodeType = 1;
    }
    m_machine->showType(n->nodeType);

    // 3. trimmed boxes, each octet padded to three digits
    m_modify->setDnsText(m_modify->dnsText().trimmed());
    // Each octet is trimmed, left-padded with zeros and has spaces in its first three characters
    // turned into zeros; for example "7" becomes "007" and "1 2" becomes "102".
    for (QString &o : octets) {
        o = o.trimmed();
        while (o.size() < 3)
            o.prepend(QLatin1Char('0'));
        for (int i = 0; i < 3; ++i)
            if (o.at(i) == QLatin1Char(' '))
                o[i] = QLatin1Char('0');
    }

    // 4. the address label
    if (valid) {
        m_modify->setOctetTexts(octets);
        n->addressLabel = octets[0] + QLatin1Char('.') + octets[1] + QLatin1Char('.') + octets[2] + QLatin1Char('.') + octets[3];
        n->addressHint = n->addressLabel;
    } else {
        if (!untouchedNoAddress)
            Prompts::instance().message(this, incorrectAddressText());
        m_modify->setOctetTexts({NoLookupAddress, NoLookupAddress, NoLookupAddress, NoLookupAddress});
        n->addressLabel = NoAddressText;
        n->addressHint = QStringLiteral("Undefined or unresolved IP address");
    }

    // 5. state
    if (m_modify->isExcluded())
        n->exclude();
    else
        n->analysisState = isValidAddress(n->addressLabel) ? StateAnswering : StateNotAnalysed;
    // Updated before `nodeChanged` is emitted below, so this window's own handler sees no change
    // and leaves the boxes alone.
    m_shownExcluded = n->analysisState == StateExcluded;

    // 6. names
    const QString dns = singleLine(m_modify->dnsText());
    const bool nameEmpty = m_modify->nameText().trimmed().isEmpty();
    // An empty name means no machine name is stored, the name box copies the DNS box, and the
    // label falls back to the DNS name.
    if (nameEmpty)
        m_modify->setShowMachineName(false);
    n->dnsName = dns;
    n->machineName = m_modify->sameAsDns() || nameEmpty ? QString() : singleLine(m_modify->nameText());
    if (nameEmpty)
        m_modify->setSameAsDns(true);   // copies the DNS box into the name box
    if (m_modify->showMachineName()) {
        n->nameLabel = singleLine(m_modify->nameText());
        n->showMachineName = true;
    } else {
        n->nameLabel = dns;
        n->showMachineName = false;
    }
    n->smallLabel = n->nameLabel;
    n->manufacturer = singleLine(m_modify->manufacturerText());
    n->macAddress = singleLine(m_modify->macText());

    // 7. the description: the memo's lines joined by CR LF, kept storable
    n->description = storableDescription(m_modify->descriptionText());

    // 8. the pages and the caption follow
    m_machine->showIdentity(*n);
    m_machine->setExcluded(m_shownExcluded);
    m_modify->setAddressWarning(n->analysisState == StateNotAnalysed);
    m_other->showIdentity(n->macAddress, n->manufacturer);
    setWindowTitle(QStringLiteral("Properties of") + QStringLiteral(": ") + titleName(*n));
    m_machine->setTitle(titleName(*n));

    // 9, 10. ping options; the thresholds stay at or below the time-out
    n->timeout = int(*wholeNumber(m_connection->timeoutText()));
    n->pingPort = int(*wholeNumber(m_connection->pingPortText()));
    // the Connection page lowers a threshold at or above the new time-out to it and
    // places the scale's markers again: the one place that rule lives
    m_connection->timeoutApplied();

    // 11, 12. the alarm configuration; a limit below 1 keeps its old value, with a message each
    AlarmConfig config = m_errors->working();
    for (int i = 0; i < ConditionLimitCount; ++i) {
        const qint64 value = *wholeNumber(m_errors->limitText(i));
        // Each limit under 1 brings its own message and keeps the machine's old value, so two zero
        // limits give two messages.
        if (value < 1) {
            Prompts::instance().message(this, zeroLimitText());
            config.conditionLimits[size_t(i)] = n->conditionLimits[size_t(i)];
        } else {
            config.conditionLimits[size_t(i)] = int(value);
        }
    }
    config.writeTo(*n);

    // 13. other data
    n->otherData = m_other->fields(n->otherData);

    // 14. records
    n->maxRecords = int(*wholeNumber(m_log->maxRecordsText()));

    // the machine's list row, map drawing and the cycle interval
    m_engine.recalculateCycleInterval();
    emit m_project.nodeChanged(m_node);
    // 15.
    m_project.setModified(true);
    emit applied(m_node);
    return true;
}
