#pragma once

#include <QDialog>

// The machine type picker (TTiposNodo): twelve type pictures in one row on
// bevelled squares; the square under the mouse is raised. Used by the result
// cards of the search tools; pick() returns the chosen type (1..12) or 0.
class TypePicker : public QDialog
{
    Q_OBJECT

public:
    explicit TypePicker(QWidget *parent = nullptr);

    int chosenType() const { return m_chosen; }
    // Opens the picker modally with its top left corner at a screen position.
    static int pick(const QPoint &globalPos, QWidget *parent = nullptr);
    // The type whose square holds a point of the window, 0 for none.
    static int typeAt(const QPoint &pos);
    static QString typeHint(int type);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_hover = 0;
    int m_chosen = 0;
};
