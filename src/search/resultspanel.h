#pragma once

#include <QFrame>
#include <QGraphicsItem>
#include <QString>

#include <functional>

class LampRow;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ResultsPanel;

// One found machine as its result card holds it (TPanelDeRango).
struct SearchCard {
    int type = 1;             // the machine type chosen for it (1 = PC)
    QString addressText;      // the address label: padded, or "No resuelve IP (" + address + ")"
    QString name;             // the name label: the host name or "No Resuelve DNS"
    QString manufacturer;     // the manufacturer label; empty when unknown
    QString mac;              // the MAC text; empty for a machine that did not answer
    QString responseTime;
    QString ports;
    QString hint;             // of the card's panel and labels
};

// A hint shown as the plain text it is: a name from a DNS server may hold "<b>".
QString plainHint(const QString &text);

// The card on the results area: one scene item drawing the silver panel, the
// type icon, the dark inner panel with the three labels, and a child item for
// the "Add" button. Thousands of them cost thousands of small items, no widgets.
class ResultCardItem : public QGraphicsItem
{
public:
    static constexpr int Width = 117;
    static constexpr int Height = 43;
    static constexpr int Left = 4;
    static constexpr int FirstTop = 40;
    static constexpr int Pitch = 52;

    ResultCardItem(ResultsPanel *panel, int index, const SearchCard &card);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    int index() const { return m_index; }
    const SearchCard &card() const { return m_card; }
    void setType(int type);
    QGraphicsItem *addButton() const { return m_add; }
    static int topOf(int index) { return FirstTop + Pitch * index; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    ResultsPanel *m_panel;
    int m_index;
    SearchCard m_card;
    QGraphicsItem *m_add;
};

// The results panel at the left edge of the map page: the title, the found
// count, "Stop the search", seven lamps and the "X"; under them either the
// waiting area or the results area with the cards and the add-all button.
class ResultsPanel : public QFrame
{
    Q_OBJECT

public:
    explicit ResultsPanel(QWidget *parent = nullptr);

    // Cards
    void clearCards();
    // Appends a card, hidden until showCards(); returns its index.
    int addCard(const SearchCard &card);
    int cardCount() const { return int(m_cards.size()); }
    ResultCardItem *card(int index) const { return m_cards.value(index); }
    void setCardType(int index, int type);
    // The end of a search: every card and its Add button visible; add-all when more than one.
    void showCards();
    // A grid row click: the card's top comes 10 pixels below the area's top.
    void scrollToCard(int index);

    // The two areas under the header.
    void showWaitingArea();
    void showResultsArea();
    bool resultsAreaShown() const;
    void setWaitingStatus(const QString &text, const QColor &color);
    void setFoundCount(int count);
    void setProgress(int value, int maximum);

    LampRow *lamps() const { return m_lamps; }
    QPushButton *stopButton() const { return m_stop; }
    QToolButton *hideButton() const { return m_hide; }
    QLabel *countLabel() const { return m_count; }
    QLabel *waitingStatus() const { return m_searching; }
    QLabel *waitingFound() const { return m_waitingFound; }
    QLabel *noteLabel() const { return m_note; }
    QProgressBar *progressBar() const { return m_progress; }
    QGraphicsView *cardView() const { return m_view; }
    QGraphicsItem *addAllButton() const { return m_addAll; }

    // Called by the card items.
    void cardPressed(int index, const QPoint &screenPos) { emit cardClicked(index, screenPos); }
    void addPressed(int index) { emit addRequested(index); }
    void addAllPressed() { emit addAllRequested(); }

signals:
    void cardClicked(int index, const QPoint &screenPos);
    void addRequested(int index);
    void addAllRequested();
    void stopRequested();

private:
    void updateSceneRect();

    LampRow *m_lamps;
    QPushButton *m_stop;
    QToolButton *m_hide;
    QLabel *m_count;
    QStackedWidget *m_areas;
    QLabel *m_searching;
    QLabel *m_pleaseWait;
    QLabel *m_waitingFound;
    QLabel *m_note;
    QProgressBar *m_progress;
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
    QGraphicsItem *m_addAll;
    QList<ResultCardItem *> m_cards;
};
