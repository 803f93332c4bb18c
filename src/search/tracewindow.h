#pragma once

#include "discovery/traceroute.h"
#include "search/lamprow.h"

#include <QFrame>
#include <QTimer>

#include <functional>

// The trace route's seven busy lamps.
constexpr int TraceLampCount = 7;

class MapWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

// One answering router (TPanelDeTraceRoute): a silver card with the type icon, the
// hop number, a dark panel with the name, the padded address and the time, an
// arrow to the next card (the end-of-route picture on the destination's card)
// and an "Add" button beside it. A click anywhere on the card picks its type.
// The widget spans the card, its arrow and its button: 65 pixels, one hop.
class HopCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 117;
    static constexpr int Height = 43;
    static constexpr int Spacing = 65;   // from one card's top to the next
    static constexpr int FirstTop = 40;

    HopCard(int index, QWidget *parent);
    // Fills the card from a hop (plain address, name, milliseconds).
    void setHop(const QString &address, const QString &name, int ms, bool destination);

    int index() const { return m_index; }
    int nodeType() const { return m_type; }
    void setNodeType(int type);
    bool isDestination() const { return m_destination; }
    QString nameText() const;
    QString addressText() const;
    QString timeText() const;
    QString hint() const { return m_hint; }   // as plain text
    QLabel *numberLabel() const { return m_number; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *addressLabel() const { return m_address; }
    QLabel *timeLabel() const { return m_time; }
    QFrame *panel() const { return m_panel; }
    QFrame *innerPanel() const { return m_inner; }
    QLabel *icon() const { return m_icon; }
    QLabel *arrow() const { return m_arrow; }
    QToolButton *addButton() const { return m_add; }

signals:
    void typeWanted(HopCard *card, const QPoint &globalPos);
    void addWanted(HopCard *card);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setHint(const QString &text);

    int m_index;
    int m_type = 1;
    bool m_destination = false;
    QString m_hint;
    QFrame *m_panel;
    QLabel *m_icon;
    QLabel *m_number;
    QFrame *m_inner;
    QLabel *m_name;
    QLabel *m_address;
    QLabel *m_time;
    QLabel *m_arrow;
    QToolButton *m_add;
};

// The trace-route panel (a side panel of the map page): the target box, the
// "Traceroute" and "Stop" buttons, the status label, the warning with its marker
// line, the seven lamps, the hop cards and the buttons that add hops to the map.
class TraceRoutePanel : public QFrame
{
    Q_OBJECT

public:
    // The map the hops are added to; it must outlive the panel.
    TraceRoutePanel(MapWidget *map, QWidget *parent = nullptr);
    ~TraceRoutePanel() override;

    TraceRoute &trace() { return m_trace; }
    // The list area, hidden with the map while all hops are added.
    void setListArea(QWidget *list) { m_listArea = list; }
    // Chooses a type for a card at a screen point: 1..12, or 0 for none (the type
    // picker by default; the tests answer from a script).
    void setTypeChooser(std::function<int(const QPoint &)> chooser) { m_chooseType = std::move(chooser); }

    QString target() const;
    void setTarget(const QString &text);

    QLineEdit *targetBox() const { return m_targetBox; }
    QPushButton *traceButton() const { return m_traceButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *warningLabel() const { return m_warning; }
    QFrame *warningMarker() const { return m_marker; }
    LampRow *lamps() const { return m_lamps; }
    QToolButton *addAllButton() const { return m_addAll; }
    QToolButton *hideButton() const { return m_hide; }
    QScrollArea *cardArea() const { return m_scroll; }
    const QList<HopCard *> &cards() const { return m_cards; }

    // The program closes: the run is dropped, the lamps stop.
    void shutDown();

public slots:
    void startTrace();   // "Traceroute"
    void stopTrace();    // "Stop"
    // A card's "Add": a machine for the hop unless one with its address is on the map.
    // Returns the new node, -1 when none was made.
    int addCard(HopCard *card);
    // The add-all button: every hop whose address is not on the map yet, in one batch.
    int addAllCards();

private:
    void onHop(const TraceEvent &event);
    void onFinished();
    void chooseType(HopCard *card, const QPoint &globalPos);
    void clearCards();
    void lampTick();
    // The machine for a card, made in the current mode (batch or single).
    int createMachine(const HopCard *card);

    MapWidget *m_map;
    QWidget *m_listArea = nullptr;
    TraceRoute m_trace;
    std::function<int(const QPoint &)> m_chooseType;
    QTimer m_lampTimer;   // Timer5
    bool m_lampsBackwards = false;

    QLineEdit *m_targetBox;
    QPushButton *m_traceButton;
    QPushButton *m_stopButton;
    QLabel *m_status;
    QLabel *m_warning;
    QFrame *m_marker;
    LampRow *m_lamps;
    QToolButton *m_addAll;
    QToolButton *m_hide;
    QScrollArea *m_scroll;
    QWidget *m_cardHolder;
    QList<HopCard *> m_cards;
};
