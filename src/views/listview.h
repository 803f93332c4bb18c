#pragma once

#include "views/listlayout.h"

#include <QPointer>
#include <QTableView>

class AnalysisEngine;
class ListDelegate;
class ListHeader;
class ListModel;
class MapEditor;
class MapPrompts;
class PortsDropDown;
class Project;
#include <QMenu>
struct Tico;

// The list of machines under the map: a row per machine with its addresses, live
// statistics, mini graph and port-scan controls, drawn from the node records. A
// click selects as a click on the machine's icon does, a right press opens the
// machine menu, the header sorts.
class ListView : public QTableView
{
    Q_OBJECT

public:
    explicit ListView(Project &project, QWidget *parent = nullptr);
    ~ListView() override;

    ListModel *listModel() const { return m_model; }
    ListHeader *listHeader() const { return m_header; }
    Project &project() const { return m_project; }

    // The map's editor gives the selection rule, the picks, the menu machine and the
    // prompt service; the machine menu is the map's; the engine resets and re-sorts.
    void setEditor(MapEditor *editor);
    void setNodeMenu(QMenu *menu) { m_nodeMenu = menu; }
    void setEngine(AnalysisEngine *engine);

    // The header click on a sort code: a new column sorts descending, the same one
    // toggles; the rows scroll to the top.
    void headerClicked(int code);
    // SortList with the current column and direction, without scrolling (each pass).
    void resort();

    // Where an element of a node's row is now, in viewport coordinates (empty when the
    // node has no row or the element is hidden), and which element is at a point.
    QRect elementRect(int node, ListLayout::Element element) const;
    ListLayout::Element elementAt(const QPoint &pos, int *node = nullptr) const;
    bool isElementShown(const Tico &node, ListLayout::Element element) const;
    // The button or picture held down, by node serial (0 when none).
    bool isHeld(const Tico &node, ListLayout::Element element) const;
    // The open-ports drop-down while it is open.
    QWidget *openDropDown() const;
    // The Scan and Info buttons work once the properties window listens.
    bool portButtonsEnabled() const;
    // Repaints only a node's scan parts (progress bar, indicator, open-ports box).
    void refreshPortScan(int node);

signals:
    // The properties window of a node on a page (0 machine, 1 modify, 3 errors, 4 ports).
    void propertiesRequested(int node, int page);
    // "Info": the ports page looks up the port of the box's entry ("80" of "TCP 80").
    void portInfoRequested(int node, const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void leftPress(int node, ListLayout::Element element);
    void leftRelease(int node, ListLayout::Element element, Qt::KeyboardModifiers mods);
    void rowClicked(int node, Qt::KeyboardModifiers mods);
    void rightPress(int node, ListLayout::Element element, const QPoint &globalPos);
    void askReset(int node, quint64 serial);
    void openPortsDropDown(int node);
    void closeDropDown();
    void placeDropDown();
    const Tico *dropDownNode() const;
    void nodeStatisticsReset(int node);
    void applyColumnWidths();
    static bool selectsRow(ListLayout::Element element);

    Project &m_project;
    ListModel *m_model;
    ListHeader *m_header;
    ListDelegate *m_delegate;
    QPointer<MapEditor> m_editor;
    QPointer<AnalysisEngine> m_engine;
    QPointer<QMenu> m_nodeMenu;

    // the element pressed with the left button, by node serial
    quint64 m_pressSerial = 0;
    int m_pressNode = -1;
    ListLayout::Element m_pressElement = ListLayout::NoElement;

    // the open-ports drop-down while open, and its machine
    QPointer<PortsDropDown> m_dropDown;
    int m_dropDownNode = -1;
    quint64 m_dropDownSerial = 0;
};
