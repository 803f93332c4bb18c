/*
 * Builds the results panel: a title with a hide button, the found count, a stop button, a lamp
 * row, and a stacked area. The stacked area switches between a waiting page with a progress bar
 * and a graphics scene of cards. Each ResultCardItem sits in a vertical slot given by its index. A
 * click on the card, or on its Add picture, calls the panel's cardPressed or addPressed with that
 * index. Cards are added hidden, shown together by showCards and deleted by clearCards, and the
 * scene height follows the card count. The add-all button sits at the top of the same scene.
 */
#include "search/resultspanel.h"

#include "map/mappictures.h"
#include "search/lamprow.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

QPixmap searchPicture(const QString &name, QSize size)
{
    // Pictures are cached by name and size, for example "add20x20", and kept until exit. A file
    // that fails to load is cached as a transparent pixmap, so it draws as blank.
    static QHash<QString, QPixmap> cache;
    const QString key = name + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QSvgRenderer renderer(QStringLiteral(":/pictures/search/%1.svg").arg(name));
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter p(&pm);
        // The SVG is rendered to fill the whole pixmap at the requested size.
        renderer.render(&p);
    }
    cache.insert(key, pm);
    return pm;
}

// A narrow font in which a padded address fits the card's inner panel.
QFont narrowFont()
{
    // Computed once. Sizes from 11 down to 7 pixels are tried, and the first at which the padded
    // address fits in 79 pixels is kept; if none fits, 7 stays. 79 is the text width paint uses
    // inside the 83-pixel inner panel.
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans Condensed"));
        f.setStretch(QFont::SemiCondensed);
        for (int px = 11; px >= 7; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(QStringLiteral("000.000.000.000")) <= 79)
                break;
        }
        return f;
    }();
    return font;
}

// A picture button of the results area (a card's "Add", the add-all button): its
// pressed picture while the mouse is down, its action on a release over it.
class PictureButtonItem : public QGraphicsItem
{
public:
    PictureButtonItem(const QString &picture, QSize size, const QString &hint, std::function<void()> pressed,
                      QGraphicsItem *parent = nullptr)
        : QGraphicsItem(parent), m_picture(picture), m_size(size), m_pressed(std::move(pressed))
    {
        setToolTip(hint);
        setAcceptedMouseButtons(Qt::LeftButton);
        setCursor(Qt::PointingHandCursor);
    }
    QRectF boundingRect() const override { return {QPointF(0, 0), QSizeF(m_size)}; }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // The pressed look uses the same picture name with "-pressed" appended.
        p->drawPixmap(0, 0, searchPicture(m_down ? m_picture + QStringLiteral("-pressed") : m_picture, m_size));
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Accepting the press makes this item receive the matching release.
        m_down = true;
        update();
        event->accept();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        m_down = false;
        update();
        // A release outside the button, after dragging off it, only restores the picture and does
        // not run the action.
        if (boundingRect().contains(event->pos()))
            m_pressed();
    }

private:
    QString m_picture;
    QSize m_size;
    std::function<void()> m_pressed;
    bool m_down = false;
};

} // namespace

// Escaping the text makes names that come from the network show literally instead of as markup.
QString plainHint(const QString &text)
{
    // A rich-text hint made of the escaped text: Qt shows it literally, line breaks kept.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

ResultCardItem::ResultCardItem(ResultsPanel *panel, int index, const SearchCard &card)
    : m_panel(panel), m_index(index), m_card(card)
{
    // The slot position comes only from the index, so cards never move once placed.
    setPos(Left, topOf(index));
    setAcceptedMouseButtons(Qt::LeftButton);
    setToolTip(plainHint(card.hint));
    m_add = new PictureButtonItem(QStringLiteral("add"), {20, 20}, QStringLiteral("Add."),
                                  [panel, index] { panel->addPressed(index); }, this);
    // The Add button is placed at x 124 in the panel's scene, converted to coordinates inside the
    // card.
    m_add->setPos(124 - Left, 2);
}

QRectF ResultCardItem::boundingRect() const
{
    return {0, 0, Width, Height};
}

void ResultCardItem::setType(int type)
{
    m_card.type = type;
    update();
}

void ResultCardItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    p->drawPixmap(0, 0, searchPicture(QStringLiteral("card"), {Width, Height}));
    p->drawPixmap(2, 3, MapPictures::icon(m_card.type, 24));
    // Three text lines of 12 pixels from 1 pixel below the top fill 36 of the inner panel's 37
    // pixels.
    const QRect inner(30, 3, 83, 37);
    p->fillRect(inner, QColor(0x48, 0x48, 0x48));
    const QFont font = narrowFont();
    p->setFont(font);
    const QFontMetrics fm(font);
    const int line = 12;
    const QString texts[3] = {m_card.name, m_card.addressText,
                              m_card.manufacturer.isEmpty() ? QString() : m_card.manufacturer};
    const QColor colors[3] = {QColor(0xff, 0xff, 0xff), QColor(0x80, 0xff, 0xff), QColor(0xd0, 0xd0, 0xd0)};
    for (int i = 0; i < 3; ++i) {
        p->setPen(colors[i]);
        // drawn as plain text: a resolver name is never markup
        const QRect r(inner.left() + 2, inner.top() + 1 + i * line, inner.width() - 4, line);
        // Each line is cut with an ellipsis to fit its 79-pixel width.
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    fm.elidedText(texts[i], Qt::ElideRight, r.width()));
    }
}

void ResultCardItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting the press is what makes the release reach this item.
    event->accept();
}

void ResultCardItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The screen position is passed on so the type picker can open where the card was clicked.
    if (boundingRect().contains(event->pos()))
        m_panel->cardPressed(m_index, event->screenPos());
}

ResultsPanel::ResultsPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelResultados"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(170);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Search of machines"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    m_hide = new QToolButton(this);
    m_hide->setObjectName(QStringLiteral("OcultarBusqueda"));
    m_hide->setText(QStringLiteral("X"));
    m_hide->setToolTip(QStringLiteral("Hide"));
    m_hide->setAutoRaise(true);
    titleRow->addWidget(m_hide);
    layout->addLayout(titleRow);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Found:"), this));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("LabelEncontradosPanel"));
    m_count->setTextFormat(Qt::PlainText);
    countRow->addWidget(m_count, 1);
    layout->addLayout(countRow);
    m_stop = new QPushButton(QStringLiteral("Stop the search"), this);
    m_stop->setObjectName(QStringLiteral("PararBusquedaPanel"));
    m_stop->setEnabled(false);
    layout->addWidget(m_stop);
    m_lamps = new LampRow(7, this);
    layout->addWidget(m_lamps, 0, Qt::AlignHCenter);
    connect(m_stop, &QPushButton::clicked, this, &ResultsPanel::stopRequested);

    // Page 0 is the waiting area and page 1 the results area. showWaitingArea and showResultsArea
    // depend on this order of addWidget calls.
    m_areas = new QStackedWidget(this);
    // the waiting area
    auto *waiting = new QFrame(m_areas);
    waiting->setObjectName(QStringLiteral("PanelEspera"));
    waiting->setAutoFillBackground(true);
    QPalette dark = waiting->palette();
    dark.setColor(QPalette::Window, QColor(0x48, 0x48, 0x48));
    dark.setColor(QPalette::WindowText, Qt::white);
    waiting->setPalette(dark);
    auto *w = new QVBoxLayout(waiting);
    m_searching = new QLabel(QStringLiteral("Searching..."), waiting);
    m_searching->setObjectName(QStringLiteral("LabelBuscando"));
    m_pleaseWait = new QLabel(QStringLiteral("Please wait..."), waiting);
    m_waitingFound = new QLabel(QStringLiteral("Found: 0"), waiting);
    m_waitingFound->setObjectName(QStringLiteral("LabelEncontradosEspera"));
    m_progress = new QProgressBar(waiting);
    m_progress->setObjectName(QStringLiteral("ProgressBarBusqueda2"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(12);
    for (QLabel *l : {m_searching, m_pleaseWait, m_waitingFound})
        l->setTextFormat(Qt::PlainText);
    w->addWidget(m_searching);
    w->addWidget(m_pleaseWait);
    w->addWidget(m_waitingFound);
    w->addWidget(m_progress);
    w->addStretch();
    m_areas->addWidget(waiting);

    // the results area
    auto *results = new QWidget(m_areas);
    auto *r = new QVBoxLayout(results);
    r->setContentsMargins(0, 0, 0, 0);
    m_note = new QLabel(results);
    m_note->setObjectName(QStringLiteral("LabelAvisoBusqueda"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #c00000"));
    m_note->hide();
    r->addWidget(m_note);
    m_scene = new QGraphicsScene(this);
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_view = new QGraphicsView(m_scene, results);
    m_view->setObjectName(QStringLiteral("ScrollBoxResultados"));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setBackgroundBrush(QColor(0xE8, 0xE8, 0xE8));
    r->addWidget(m_view, 1);
    m_areas->addWidget(results);
    layout->addWidget(m_areas, 1);

    // Sits at the top of the scene and stays hidden until showCards finds at least two cards.
    m_addAll = new PictureButtonItem(QStringLiteral("addall"), {117, 28},
                                     QStringLiteral("Add all the machines found to the design area."),
                                     [this] { addAllPressed(); });
    m_addAll->setPos(ResultCardItem::Left, 6);
    m_addAll->setVisible(false);
    m_scene->addItem(m_addAll);
    updateSceneRect();
    // The panel starts on the results area.
    showResultsArea();
}

void ResultsPanel::updateSceneRect()
{
    // topOf of the card count is the slot after the last card, so the scene ends 4 pixels below
    // the cards; with no cards it covers just the add-all area.
    m_scene->setSceneRect(0, 0, 150, ResultCardItem::topOf(int(m_cards.size())) + 4);
}

void ResultsPanel::clearCards()
{
    // Each card is taken out of the scene before it is deleted, and its Add child item goes with
    // it.
    for (ResultCardItem *c : std::as_const(m_cards)) {
        m_scene->removeItem(c);
        delete c;
    }
    m_cards.clear();
    m_addAll->setVisible(false);
    updateSceneRect();
}

int ResultsPanel::addCard(const SearchCard &card)
{
    const int index = int(m_cards.size());
    // The card's index is its position in m_cards, and it stays hidden until showCards.
    auto *item = new ResultCardItem(this, index, card);
    item->setVisible(false);
    m_scene->addItem(item);
    m_cards.append(item);
    updateSceneRect();
    return index;
}

void ResultsPanel::setCardType(int index, int type)
{
    if (ResultCardItem *c = card(index))
        c->setType(type);
}

void ResultsPanel::showCards()
{
    for (ResultCardItem *c : std::as_const(m_cards))
        c->setVisible(true);
    // A single card gets no add-all button.
    m_addAll->setVisible(m_cards.size() > 1);
}

void ResultsPanel::scrollToCard(int index)
{
    if (!card(index))
        return;
    // Scrolls so the card's top is 10 pixels below the top of the view; the scroll bar clamps
    // values beyond its range.
    m_view->verticalScrollBar()->setValue(ResultCardItem::topOf(index) - 10);
}

void ResultsPanel::showWaitingArea()
{
    m_areas->setCurrentIndex(0);
}

void ResultsPanel::showResultsArea()
{
    m_areas->setCurrentIndex(1);
}

bool ResultsPanel::resultsAreaShown() const
{
    return m_areas->currentIndex() == 1;
}

void ResultsPanel::setWaitingStatus(const QString &text, const QColor &color)
{
    m_searching->setText(text);
    QPalette pal = m_searching->palette();
    pal.setColor(QPalette::WindowText, color);
    m_searching->setPalette(pal);
}

void ResultsPanel::setFoundCount(int count)
{
    m_count->setText(QString::number(count));
    m_waitingFound->setText(QStringLiteral("Found: ") + QString::number(count));
}

void ResultsPanel::setProgress(int value, int maximum)
{
    m_progress->setMaximum(qMax(1, maximum));
    // The maximum is floored at 1 so a zero total does not turn the bar into a busy indicator, and
    // the value is clamped to that maximum.
    m_progress->setValue(qBound(0, value, m_progress->maximum()));
}
