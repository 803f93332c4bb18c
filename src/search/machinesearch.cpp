/*
 * Connects the search page, the results panel and the grid to the range search core. The three
 * actions and the page's buttons call analyze, stop or show the panel, and the core's signals then
 * drive every control. A run goes through started, which clears the grid and the cards, disables
 * Analyze and starts the lamp timer. It continues with foundOne for each found result and
 * workerFinished for progress, passes through stopping if stopped, and finishes with ended, which
 * re-enables the controls and reveals the cards. Panel and grid are filled from the same
 * SearchCard in the same order, so a grid row index is also a panel card index when cards are sent
 * to the MapAdder.
 */
#include "search/machinesearch.h"

#include "map/mapprompts.h"
#include "map/mapwidget.h"
#include "map/typepicker.h"
#include "model/address.h"
#include "model/project.h"
#include "search/lamprow.h"
#include "search/resultsgrid.h"
#include "search/resultspanel.h"
#include "search/searchpage.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

const QColor Aqua(0x00, 0xFF, 0xFF);
const QColor Yellow(0xFF, 0xFF, 0x00);

// MAC and manufacturer are copied only for a result that answered; otherwise they stay as
// default-constructed on the card.
SearchCard cardOf(const RangeResult &r)
{
    SearchCard c;
    c.addressText = r.shownAddress;
    c.name = r.name;
    c.responseTime = r.responseTime;
    c.ports = r.ports;
    if (r.answered) {
        c.mac = r.mac;
        c.manufacturer = r.manufacturer;
    }
    // the manufacturer label is emptied when it says nothing
    if (c.manufacturer == RangeTexts::NoManufacturerLine)
        c.manufacturer.clear();
    c.hint = QStringLiteral("DNS: ") + r.name + QStringLiteral("\n") + QStringLiteral("IP: ") + r.shownAddress
        + QStringLiteral("\n") + r.manufacturerLine + QStringLiteral("\n") + QStringLiteral("Response time ")
        + QStringLiteral(": ") + r.responseTime + QStringLiteral(" ms.");
    return c;
}

} // namespace

MachineSearch::MachineSearch(Project &project, MapWidget *map, MapPrompts &prompts, QObject *parent)
    : QObject(parent), m_project(project), m_prompts(prompts), m_adder(project, map)
{
    // Created without a parent and handed out through page() and panel(). The destructor deletes
    // them only if no window has adopted them.
    m_page = new SearchPage;
    m_panel = new ResultsPanel;
    // The lambda reads the project setting each time the core calls it, instead of copying the
    // limit now.
    m_core.setThreadLimit([this] { return m_project.settings.searchThreadLimit; });
    m_lampTimer.setInterval(LampIntervalMs);
    connect(&m_lampTimer, &QTimer::timeout, this, &MachineSearch::lampTick);
    // The default picker opens TypePicker relative to the panel; setTypePicker replaces it.
    m_picker = [this](const QPoint &at) { return TypePicker::pick(at, m_panel); };

    m_searchMyNetwork = new QAction(QStringLiteral("Search of machines in my network"), this);
    m_searchMyNetwork->setObjectName(QStringLiteral("Busquedademaquinasenmired1"));
    m_advancedSearch = new QAction(QStringLiteral("Advanced search of machines in my network..."), this);
    m_advancedSearch->setObjectName(QStringLiteral("Busquedaavanzada1"));
    m_resultsWindow = new QAction(QStringLiteral("Machines Search results window"), this);
    m_resultsWindow->setObjectName(QStringLiteral("Ventanaderesultados1"));
    connect(m_searchMyNetwork, &QAction::triggered, this, &MachineSearch::searchMyNetwork);
    connect(m_advancedSearch, &QAction::triggered, this, &MachineSearch::openAdvancedSearch);
    connect(m_resultsWindow, &QAction::triggered, this, &MachineSearch::showResultsPanel);

    connect(m_page, &SearchPage::analyzeClicked, this, &MachineSearch::analyze);
    connect(m_page, &SearchPage::stopClicked, this, &MachineSearch::stop);
    connect(m_page, &SearchPage::refreshClicked, this, &MachineSearch::refreshNetworks);
    connect(m_page, &SearchPage::portRefused, this, [this](const QString &text) { m_prompts.message(m_page, text); });
    // A grid row and a panel card share an index because foundOne appends to both in the same
    // order.
    connect(m_page->grid(), &ResultsGrid::cardRowClicked, m_panel, &ResultsPanel::scrollToCard);
    connect(m_page->grid(), &ResultsGrid::addSelectedRequested, this, &MachineSearch::addCards);
    connect(m_panel, &ResultsPanel::stopRequested, this, &MachineSearch::stop);
    connect(m_panel->hideButton(), &QToolButton::clicked, m_panel, &QWidget::hide);
    connect(m_panel, &ResultsPanel::addRequested, this, &MachineSearch::addCard);
    // Builds the indexes 0 to cardCount-1. With no cards the list is empty and addSeveral returns
    // at once.
    connect(m_panel, &ResultsPanel::addAllRequested, this, [this] {
        QList<int> all;
        for (int i = 0; i < m_panel->cardCount(); ++i)
            all << i;
        addCards(all);
    });
    connect(m_panel, &ResultsPanel::cardClicked, this, &MachineSearch::pickType);

    connect(&m_core, &RangeSearch::searchStarted, this, &MachineSearch::started);
    connect(&m_core, &RangeSearch::found, this, &MachineSearch::foundOne);
    connect(&m_core, &RangeSearch::workerFinished, this, &MachineSearch::workerFinished);
    // The core's current address goes straight to the page label, and ended puts NoAddressText
    // back.
    connect(&m_core, &RangeSearch::addressShown, m_page->addressDisplay(), &QLabel::setText);
    connect(&m_core, &RangeSearch::stopping, this, &MachineSearch::stopping);
    connect(&m_core, &RangeSearch::searchEnded, this, &MachineSearch::ended);
    connect(&m_core, &RangeSearch::pingsImpossible, this, &MachineSearch::pingsImpossible);
}

MachineSearch::~MachineSearch()
{
    // Runs first, so the lamp timer and the core stop before the page and the panel are deleted.
    // The QPointers are null if a parent window has already destroyed them.
    shutdown();
    // the page and the panel belong to the windows they were put in; unplaced ones go here
    if (m_page && !m_page->parent())
        delete m_page;
    if (m_panel && !m_panel->parent())
        delete m_panel;
}

SearchPage *MachineSearch::page() const
{
    return m_page;
}

ResultsPanel *MachineSearch::panel() const
{
    return m_panel;
}

void MachineSearch::setOwnAddresses(std::function<QStringList()> addresses)
{
    m_ownAddresses = std::move(addresses);
    // The networks list is refilled immediately from the new source.
    refreshNetworks();
}

void MachineSearch::refreshNetworks()
{
    // Without an address source the page gets an empty list.
    m_page->fillNetworks(m_ownAddresses ? m_ownAddresses() : QStringList());
}

void MachineSearch::searchMyNetwork()
{
    // The checkboxes change even when analyze then refuses because a search is running.
    m_page->setAllNetworksChecked(true);
    analyze();
}

void MachineSearch::openAdvancedSearch()
{
    m_panel->show();
    // The panel is shown and every network unchecked before the page is asked for, so the user
    // chooses the networks.
    m_page->setAllNetworksChecked(false);
    emit pageWanted();
}

void MachineSearch::showResultsPanel()
{
    m_panel->show();
}

bool MachineSearch::analyze()
{
    // A second Analyze during a run is refused without any message.
    if (m_core.isRunning())
        return false;
    RangeSearch::Request request;
    request.networks = m_page->checkedNetworks();
    request.boxes = m_page->boxTexts();
    // The filters and empty options are switched off before options() is read, so the request
    // carries the adjusted options.
    if (!request.networks.isEmpty())
        m_page->switchOffFilters();
    m_page->switchOffEmptyOptions();
    request.options = m_page->options();
    // An empty string means the core accepted the request. The controls change later, when
    // searchStarted reaches started, not here.
    const QString refusal = m_core.analyze(request);
    if (!refusal.isEmpty()) {
        m_prompts.message(m_page, refusal);
        return false;
    }
    return true;
}

void MachineSearch::stop()
{
    m_core.stop();
}

void MachineSearch::started()
{
    setFoundCount(0);
    m_page->grid()->gridModel()->clear();
    m_panel->clearCards();
    m_panel->noteLabel()->hide();
    m_page->analyzeButton()->setEnabled(false);
    m_searchMyNetwork->setEnabled(false);
    m_page->setOptionsEnabled(false);
    m_page->statusLabel()->setText(QStringLiteral("Analyzing..."));
    m_page->statusLabel()->setStyleSheet(QString());
    m_page->statusLabel()->show();
    m_page->stopButton()->setEnabled(true);
    m_panel->stopButton()->setEnabled(true);
    m_panel->show();
    // The total is compared as a 64-bit value and capped at BarSteps, so the int cast always fits.
    // For example, a total of 65536 gives 65536 steps, and 16777216 gives 1000000.
    m_barMaximum = int(qMin<quint64>(m_core.total(), BarSteps));
    setBars(0, m_barMaximum);
    // The waiting area covers the cards during the run. Cards are added hidden and shown in ended.
    m_panel->showWaitingArea();
    m_panel->setWaitingStatus(QStringLiteral("Searching..."), Aqua);
    m_lampTimer.start();
    emit searchRunningChanged(true);
}

void MachineSearch::foundOne(int index)
{
    // index points into the core's result list. The found count is taken from the grid model after
    // the append.
    const RangeResult &r = m_core.results().at(index);
    const SearchCard card = cardOf(r);
    m_panel->addCard(card);
    m_page->grid()->gridModel()->append(card);
    setFoundCount(m_page->grid()->gridModel()->cardCount());
}

void MachineSearch::workerFinished()
{
    // The finished count is scaled onto m_barMaximum steps, and setBars clamps the value into
    // range as well.
    setBars(scaledProgress(m_core.finishedCount(), m_core.total(), m_barMaximum), m_barMaximum);
}

void MachineSearch::stopping()
{
    // Both stop buttons are disabled so a stop already under way is not requested again. lampTick
    // runs the lamps backwards meanwhile.
    m_panel->setWaitingStatus(QStringLiteral("Stopping..."), Yellow);
    m_page->statusLabel()->setText(QStringLiteral("Stopping..."));
    m_page->statusLabel()->setStyleSheet(QStringLiteral("color: #b0a000"));
    m_page->stopButton()->setEnabled(false);
    m_panel->stopButton()->setEnabled(false);
}

void MachineSearch::ended()
{
    m_page->analyzeButton()->setEnabled(true);
    m_searchMyNetwork->setEnabled(true);
    m_page->setOptionsEnabled(true);
    // When pings were impossible, the status label holds the error text set by pingsImpossible, so
    // it stays shown instead of being hidden.
    if (m_core.pingImpossible()) {
        // never an empty network where no ping could be sent: the reason stays in sight
        m_page->statusLabel()->show();
    } else {
        m_page->statusLabel()->hide();
    }
    // Reveals the cards that stayed hidden during the run; the add-all button appears only for two
    // or more.
    m_panel->showCards();
    m_panel->showResultsArea();
    m_page->setAddressBoxesEnabled(true);
    m_page->stopButton()->setEnabled(false);
    m_panel->stopButton()->setEnabled(false);
    // The bars go back to zero, keeping this run's maximum.
    setBars(0, m_barMaximum);
    m_lampTimer.stop();
    m_page->addressDisplay()->setText(NoAddressText);
    m_page->lamps()->switchOff();
    m_panel->lamps()->switchOff();
    emit searchRunningChanged(false);
}

void MachineSearch::lampTick()
{
    // The lamps step backwards while the core is stopping and forwards otherwise.
    const bool backwards = m_core.isStopping();
    m_page->lamps()->step(backwards);
    m_panel->lamps()->step(backwards);
}

void MachineSearch::pingsImpossible(const QString &error)
{
    // The same text goes to the page status in red and to the panel note, which the next started
    // hides again.
    const QString text = QStringLiteral("Pings cannot be sent: ") + error;
    m_page->statusLabel()->setText(text);
    m_page->statusLabel()->setStyleSheet(QStringLiteral("color: #c00000"));
    m_panel->noteLabel()->setText(text);
    m_panel->noteLabel()->show();
}

void MachineSearch::shutdown()
{
    // The timer stops first, so no lamp tick runs while the core shuts down.
    m_lampTimer.stop();
    m_core.shutdown();
}

void MachineSearch::addCard(int index)
{
    // An index with no card gives null, and nothing is added.
    if (const ResultCardItem *c = m_panel->card(index))
        m_adder.addOne(c->card());
}

void MachineSearch::addCards(const QList<int> &cards)
{
    QList<SearchCard> list;
    list.reserve(cards.size());
    // Indexes without a card are skipped. Duplicate addresses are left to addSeveral.
    for (int i : cards)
        if (const ResultCardItem *c = m_panel->card(i))
            list.append(c->card());
    m_adder.addSeveral(list);
}

void MachineSearch::pickType(int index, const QPoint &screenPos)
{
    // With no picker the result is 0. Any value outside 1 to 12, cancel included, leaves the
    // card's type unchanged.
    const int type = m_picker ? m_picker(screenPos) : 0;
    if (type >= 1 && type <= 12)
        m_panel->setCardType(index, type);
}

void MachineSearch::setFoundCount(int count)
{
    m_page->foundLabel()->setText(QStringLiteral("Found: ") + QString::number(count));
    m_panel->setFoundCount(count);
}

void MachineSearch::setBars(int value, int maximum)
{
    // The maximum is floored at 1, so a zero total never sets a 0-to-0 range, which QProgressBar
    // draws as a busy indicator. The panel receives the raw values and clamps them itself.
    m_page->progressBar()->setMaximum(qMax(1, maximum));
    m_page->progressBar()->setValue(qBound(0, value, qMax(1, maximum)));
    m_panel->setProgress(value, maximum);
}
