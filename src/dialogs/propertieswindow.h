#pragma once

#include "dialogs/nodelookup.h"

#include <QDialog>
#include <QPointer>

class AnalysisEngine;
struct NumberBox;
class QCheckBox;
class QLabel;
class QLayout;
class QMenu;
class ConnectionPage;
class ErrorsPage;
class LogPage;
class MachinePage;
class ModifyPage;
class OtherDataPage;
class PortsPage;
class Project;
class QPushButton;
class QTabWidget;
class TreePage;
struct Tico;

// TPropiedades: a machine's properties window. Modeless, on top of the main
// window, at most one per machine (Tico::propertiesWindow). Most values are
// edited as working copies that reach the machine through Apply; the colour
// thresholds and the statistics reset act on the machine at once.
//
// Closing only hides the window while a port scan or a lookup of this window
// runs; the end of either closes it then. Deleting the machine, a new or opened
// project and the program's end close it for real. The window is destroyed when
// it closes, so unapplied edits go with it.
class TPropiedades : public QDialog
{
    Q_OBJECT
public:
    // The multiple-machine mode edits a fixed list of machines with the same window.
    enum class Mode { Single, Multiple };
    // A listed machine: its slot and the serial of the machine that held it when the
    // list was made (a slot freed by a deletion is reused by the next new machine).
    struct ListedNode {
        int slot = -1;
        quint64 serial = 0;
        bool operator==(const ListedNode &) const = default;
    };
    enum Page {
        MachinePageIndex = 0,   // "Machine properties"
        ModifyPageIndex,        // "Modify properties"
        ConnectionPageIndex,    // "Connection"
        ErrorsPageIndex,        // "Individual errors control"
        PortsPageIndex,         // "Ports"
        LogPageIndex,           // "LOG"
        OtherDataPageIndex,     // "Other data"
        TreePageIndex,          // "Tree view"
        PageCount
    };

    // Opens a machine's window: an open one is shown, its close-when-idle flag
    // cleared and brought to the front, on the same page unless forcePage (a
    // hidden one runs the showing steps again); otherwise a new one is made on the
    // page given. nullptr for an empty slot or a machine being deleted.
    static TPropiedades *openFor(Project &project, AnalysisEngine &engine, int node, int page, bool forcePage,
                                 QWidget *owner, const QString &programFolder = QString());
    // The machine's open window, if any.
    static TPropiedades *windowOf(const Tico &node);

    // "Multiple machines properties...": the open multiple-machine window is brought
    // forward with its list unchanged; otherwise, with fewer than two selected entries,
    // the two-machines message and nullptr; else a new window for the flagged entries
    // of the selection, in selection order.
    static TPropiedades *openMultiple(Project &project, AnalysisEngine &engine, QWidget *owner,
                                      const QString &programFolder = QString());
    // The open multiple-machine window, if any (there is at most one).
    static TPropiedades *multipleWindow();
    static QString fewerThanTwoText();
    static QString doNotModifyText() { return QStringLiteral("-Do not modify-"); }

    TPropiedades(Project &project, AnalysisEngine &engine, int node, QWidget *owner = nullptr);
    // The multiple-machine window for a list of machines.
    TPropiedades(Project &project, AnalysisEngine &engine, const QList<ListedNode> &machines,
                 QWidget *owner = nullptr);
    ~TPropiedades() override;

    Mode mode() const { return m_mode; }
    int node() const { return m_node; }
    quint64 nodeSerial() const { return m_serial; }
    // The machine, while its slot still holds it.
    Tico *liveNode() const;
    // Multiple mode: the list as made, and the slots of its machines that still live.
    const QList<ListedNode> &machineList() const { return m_list; }
    QList<int> liveListed() const;
    // The check box "Modify the values of this page for all selected machines." of a page (multiple mode).
    QCheckBox *pageSwitch(int page) const;
    QLabel *viewListLabel() const { return m_viewList; }
    // The "View List." menu, built from the live listed machines.
    QMenu *buildListMenu();

    // The showing steps: every page from the machine. Never marks the project.
    void runShowingSteps();
    // "Apply": false when a box was refused (one message, nothing changed).
    bool apply();
    // "OK": Apply, then close when it was not refused.
    void accept() override;
    // "Cancel", Esc and the close box: the close rule.
    void reject() override;
    // Closes for real, scan or lookup or not (deletion of the machine, a new or opened
    // project, the program's end): the machine forgets its window, the window is destroyed.
    void closeNow();
    bool isClosed() const { return m_closed; }
    bool closeWhenIdle() const { return m_closeWhenIdle; }
    // No port scan of this machine and no lookup of this window is running.
    bool isIdle() const;

    // The lookups of "Modify properties".
    bool isResolving() const { return m_resolving; }
    quint64 lookupGeneration() const { return m_generation; }
    void obtainIp();
    void resolveDns();
    // The end of a lookup, on the GUI thread: an answer for another machine,
    // another window or an earlier lookup is dropped.
    void lookupFinished(const NodeLookupAnswer &answer);

    void setCurrentPage(int page);
    int currentPage() const;
    QTabWidget *tabs() const { return m_tabs; }
    MachinePage *machinePage() const { return m_machine; }
    ModifyPage *modifyPage() const { return m_modify; }
    ConnectionPage *connectionPage() const { return m_connection; }
    ErrorsPage *errorsPage() const { return m_errors; }
    PortsPage *portsPage() const { return m_ports; }
    LogPage *logPage() const { return m_log; }
    OtherDataPage *otherDataPage() const { return m_other; }
    TreePage *treePage() const { return m_tree; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

    static QString incorrectAddressText();
    static QString notConnectedText();
    static QString zeroLimitText();

signals:
    // Apply changed the machine (the owner refreshes what the project's signals do not reach).
    void applied(int node);
    void closed(int node);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *multipleHeader();
    QWidget *multipleButtonArea(QLayout *buttons);
    void connectMultipleScale();
    void forgetMultiple();
    QWidget *pageHolder(QWidget *page, int index);
    // The multiple mode's showing steps (once, at creation) and its Apply.
    void runMultipleShowingSteps();
    bool applyMultiple();
    bool checkMultipleBoxes();
    void resetListed();
    // A marker of the scale moved: each listed machine's threshold from the marker's top.
    void multipleScaleMoved();
    void multipleScaleFinished();
    void requestClose();
    void closeIfWaiting();
    // The exclusion boxes follow the machine when it is excluded or included from elsewhere.
    void nodeChanged(int id);
    void excludedToggled(bool on);
    void startLookup(NodeLookupRequest::Kind kind, const QString &text, int animation);
    void endLookup();
    bool checkBoxes();
    bool boxesAccepted(const QList<NumberBox> &boxes);
    QString titleName(const Tico &node) const;

    Project &m_project;
    QPointer<Project> m_projectAlive;
    AnalysisEngine &m_engine;
    Mode m_mode = Mode::Single;
    int m_node;
    quint64 m_serial;
    bool m_closed = false;
    bool m_closeWhenIdle = false;
    bool m_resolving = false;
    quint64 m_generation = 0;
    bool m_shownExcluded = false;   // the machine's exclusion the boxes last followed

    QTabWidget *m_tabs;
    MachinePage *m_machine;
    ModifyPage *m_modify;
    ConnectionPage *m_connection;
    ErrorsPage *m_errors;
    PortsPage *m_ports;
    LogPage *m_log;
    OtherDataPage *m_other;
    TreePage *m_tree;
    QPushButton *m_ok;
    QPushButton *m_apply;
    QPushButton *m_cancel;

    // multiple mode
    QList<ListedNode> m_list;
    QCheckBox *m_switches[PageCount] = {};
    QLabel *m_viewList = nullptr;
    QMenu *m_listMenu = nullptr;
    int m_upperTop = 0;
    int m_lowerTop = 0;
    bool m_scaleChanged = false;
};
