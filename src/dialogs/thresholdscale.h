#pragma once

#include <QWidget>

class QToolButton;

// The "Identification colors" scale of a machine's properties: a vertical scale
// from 0 ms at the bottom to the time-out at the top, with two markers, the upper
// one holding the orange threshold and the lower one the yellow threshold. A red
// bar fills the scale above the upper marker, a yellow bar lies between the
// markers and a green one below the lower marker. The markers are dragged with
// the mouse or stepped by one with the "+" and "-" buttons under the scale; every
// edit keeps 0 <= yellow <= orange <= time-out.
//
// The scale knows no node: it works on the (time-out, yellow, orange) values it
// is given and reports every change; its owner writes them where they belong and
// marks the project at the end of each edit (editFinished).
class ThresholdScale : public QWidget
{
    Q_OBJECT
public:
    // The panel's geometry in pixels: the scale runs from row 210 (0 ms) up to
    // row 10 (the time-out); a marker is 19 rows tall with its middle on its value.
    static constexpr int PanelWidth = 170;
    static constexpr int PanelHeight = 220;
    static constexpr int MarkerHeight = 19;
    static constexpr int HighestTop = 1;      // a marker's top on the time-out
    static constexpr int LowestTop = 201;     // a marker's top on 0 ms
    static constexpr int ScaleLeft = 70;      // the coloured bar's columns
    static constexpr int ScaleWidth = 12;
    static constexpr int MarkerLeft = ScaleLeft + ScaleWidth;
    static constexpr int MarkerWidth = 16;

    // A value's marker top: 201 - value / (timeout * 0.005), truncated toward zero.
    // The arithmetic is exact (whole numbers), so the top of the time-out is 1 and
    // of 0 ms is 201 for every time-out. Values outside 0..timeout are held to it.
    static int valueToTop(int value, int timeout);
    // A marker top's value: timeout * 0.005 * (201 - top), truncated toward zero.
    static int topToValue(int top, int timeout);

    explicit ThresholdScale(QWidget *parent = nullptr);

    // Takes the values and places both markers. A time-out below 1 is taken as 1
    // and the thresholds are held within 0 <= yellow <= orange <= time-out.
    void setValues(int timeout, int yellow, int orange);

    int timeout() const { return m_timeout; }
    int yellow() const { return m_yellow; }
    int orange() const { return m_orange; }
    int upperTop() const { return m_upperTop; }
    int lowerTop() const { return m_lowerTop; }

    // The panel the markers are dragged on (its coordinates are the rows above).
    QWidget *panel() const { return m_panel; }
    QToolButton *upperPlusButton() const { return m_upperPlus; }
    QToolButton *upperMinusButton() const { return m_upperMinus; }
    QToolButton *lowerPlusButton() const { return m_lowerPlus; }
    QToolButton *lowerMinusButton() const { return m_lowerMinus; }

    // "+" and "-" step a value by one millisecond; with pixel steps on they move
    // their marker by one row instead, as a drag of one pixel does (the
    // multiple-machine window, whose listed machines each have their own time-out).
    void setPixelSteps(bool on) { m_pixelSteps = on; }
    bool pixelSteps() const { return m_pixelSteps; }

    // "+" and "-" under the upper marker and under the lower one.
    void upperPlus();
    void upperMinus();
    void lowerPlus();
    void lowerMinus();

signals:
    // The thresholds changed (while a marker is dragged, or by "+"/"-").
    void thresholdsChanged(int yellow, int orange);
    // An edit ended: a drag was released or "+"/"-" was pressed.
    void editFinished();

private:
    friend class ThresholdPanel;
    enum class Marker { None, Upper, Lower };

    // The panel's mouse handling: a press on a marker starts its drag.
    void beginDrag(Marker marker, int pointerY);
    void dragTo(int pointerY);
    // Moves a marker's top as a drag does; true when a threshold changed.
    bool moveMarker(Marker marker, int top);
    // "+" or "-" with pixel steps: the marker one row up (-1) or down (+1), one finished edit.
    void stepMarker(Marker marker, int rows);
    void endDrag();
    Marker markerAt(const QPoint &pos) const;
    void paintPanel(QPainter &p) const;
    void placeMarkers();
    void changed();

    int m_timeout = 5000;
    int m_yellow = 500;
    int m_orange = 2500;
    int m_upperTop = 101;
    int m_lowerTop = 181;
    Marker m_dragging = Marker::None;
    bool m_pixelSteps = false;
    int m_grabOffset = 0;   // pointer row minus the dragged marker's top at the press
    int m_dragStartYellow = 0;
    int m_dragStartOrange = 0;
    QWidget *m_panel;
    QToolButton *m_upperPlus;
    QToolButton *m_upperMinus;
    QToolButton *m_lowerPlus;
    QToolButton *m_lowerMinus;
};
