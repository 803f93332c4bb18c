#pragma once

#include "discovery/rangesearch.h"
#include "search/mapadder.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class MapPrompts;
class MapWidget;
class Project;
class QAction;
class ResultsPanel;
class SearchPage;

// The machine search as the user sees it: the page "Advanced search of
// machines", the results panel beside the map and the grid, driven by the range
// search. It routes the commands that open a search ("Search of machines in my
// network", "Advanced search of machines in my network...", "Machines Search
// results window"), runs "Analyze" and Stop with their steps on the controls,
// turns results into cards and grid rows, animates the lamps, and adds cards to
// the map. Searching and picking card types never mark the project modified.
class MachineSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int LampIntervalMs = 100;
    // Progress bars count at most this many steps; longer searches are scaled onto them.
    static constexpr int BarSteps = 1000000;

    MachineSearch(Project &project, MapWidget *map, MapPrompts &prompts, QObject *parent = nullptr);
    ~MachineSearch() override;

    SearchPage *page() const;
    ResultsPanel *panel() const;
    RangeSearch &core() { return m_core; }
    MapAdder &adder() { return m_adder; }
    const QTimer &lampTimer() const { return m_lampTimer; }

    QAction *searchMyNetworkAction() const { return m_searchMyNetwork; }
    QAction *advancedSearchAction() const { return m_advancedSearch; }
    QAction *resultsWindowAction() const { return m_resultsWindow; }

    // This computer's own IPv4 addresses, for the networks list; read by "Refresh list".
    void setOwnAddresses(std::function<QStringList()> addresses);
    void setConnectedQuery(std::function<bool()> connected) { m_core.setConnectedQuery(std::move(connected)); }
    // The machine type picker at a screen position: 1..12, or 0 when cancelled.
    void setTypePicker(std::function<int(const QPoint &)> picker) { m_picker = std::move(picker); }
    void setListArea(QWidget *list) { m_adder.setListArea(list); }

    bool isSearching() const { return m_core.isRunning(); }

public slots:
    void searchMyNetwork();
    void openAdvancedSearch();
    void showResultsPanel();
    // "Analyze": false when refused (the message has been shown).
    bool analyze();
    void stop();
    void refreshNetworks();
    // The program or the window closes: the launcher and lamp timers stop and
    // nothing still on its way from a worker touches the window.
    void shutdown();

signals:
    // The search page should come to the front (the page rule runs as for a page the user chose).
    void pageWanted();
    // A search started or ended: the search-in-my-network commands follow it.
    void searchRunningChanged(bool running);

private:
    void started();
    void foundOne(int index);
    void workerFinished();
    void stopping();
    void ended();
    void lampTick();
    void pingsImpossible(const QString &error);
    void addCard(int index);
    void addCards(const QList<int> &cards);
    void pickType(int index, const QPoint &screenPos);
    void setFoundCount(int count);
    void setBars(int value, int maximum);

    Project &m_project;
    MapPrompts &m_prompts;
    RangeSearch m_core;
    MapAdder m_adder;
    QPointer<SearchPage> m_page;
    QPointer<ResultsPanel> m_panel;
    QTimer m_lampTimer;   // Timer4
    std::function<QStringList()> m_ownAddresses;
    std::function<int(const QPoint &)> m_picker;
    QAction *m_searchMyNetwork;
    QAction *m_advancedSearch;
    QAction *m_resultsWindow;
    int m_barMaximum = 0;
};
