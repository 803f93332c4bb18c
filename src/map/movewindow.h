#pragma once

#include <QDialog>

class DigitBox;
class MapEditor;
class QLabel;

// The move window (TMoverNodo): moves the machine selected when it was opened to
// typed map coordinates, at least 64 pixels inside the right and bottom edges.
class MoveWindow : public QDialog
{
    Q_OBJECT

public:
    MoveWindow(MapEditor *editor, int node, QWidget *parent = nullptr);

    DigitBox *xBox() const { return m_x; }
    DigitBox *yBox() const { return m_y; }
    QString limitText() const;
    // "Move": the checks in order; the first failure is told and the window stays open.
    bool tryMove();

private:
    MapEditor *m_editor;
    int m_node;
    DigitBox *m_x;
    DigitBox *m_y;
    QLabel *m_limits;
};
