/*
 * Builds the traceroute side panel and its hop cards, with their pictures drawn in code.
 * TraceRoutePanel starts the TraceRoute worker on the target box's text. On each hop signal it
 * appends a HopCard at a fixed spacing inside a scroll area and grows the holder widget to fit. On
 * finished it restores the buttons, stops the lamps and shows add-all when there are at least two
 * cards. A press on a card asks the type picker for a machine type. A card's Add button, or
 * add-all, creates machines in the map's project unless a live machine already carries the same
 * address label. Hints are escaped so DNS names show as plain text.
 */
#include "search/tracewindow.h"

#include "map/mapeditor.h"
#include "map/mappictures.h"
#include "map/mapprompts.h"
#include "map/mapwidget.h"
#include "map/overview.h"
#include "map/typepicker.h"
#include "model/address.h"
#include "model/project.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// How long hints stay up, in milliseconds.
constexpr int HintDuration = 5000;

// 0x00BBGGRR
QColor bgr(quint32 value)
{
    // Red comes from the low byte, green from the next and blue from the third; for example,
    // 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// A hint shown as the plain text it is: names come from DNS servers, and Qt
// would render "<b>x</b>" in a tooltip as markup.
QString plainHint(const QString &text)
{
    // Escaping makes markup in a name show as literal text, and white-space:pre keeps the hint's
    // line breaks, which rich text would otherwise fold into spaces.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// The panel's own pictures, drawn in code.
QPixmap arrowPicture()
{
    // A 16x22 down arrow centred on x 8: a 4-pixel shaft from y 1 to 13 and a triangular head from
    // y 12 to 21.
    QPixmap pm(16, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x48, 0x48, 0x48));
    p.drawRect(QRectF(6, 1, 4, 12));
    QPainterPath head;
    head.moveTo(1, 12);
    head.lineTo(15, 12);
    head.lineTo(8, 21);
    head.closeSubpath();
    p.drawPath(head);
    return pm;
}

QPixmap endPicture()
{
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // a target: red and white rings
    p.setPen(QPen(QColor(0x80, 0, 0), 1));
    p.setBrush(QColor(0xd0, 0x20, 0x20));
    p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5.5, 5.5, 11, 11));
    p.setBrush(QColor(0xd0, 0x20, 0x20));
    p.drawEllipse(QRectF(8.5, 8.5, 5, 5));
    return pm;
}

QIcon addPicture(bool all)
{
    // Two squares need a 32-pixel-wide picture; the loop paints the right square (c = 1, at x
    // 13.5) first, so the left one overlaps it on top.
    QPixmap pm(all ? 32 : 20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x60, 0x20), 1));
    p.setBrush(QColor(0x50, 0xc0, 0x50));
    // one green "+" square, two for "all"
    for (int c = all ? 1 : 0; c >= 0; --c) {
        const QRectF box(1.5 + c * 12, 1.5, 17, 17);
        p.drawRoundedRect(box, 4, 4);
        // save and restore keep the white plus pen from becoming the outline pen of the next
        // square.
        p.save();
        p.setPen(QPen(Qt::white, 2.5));
        p.drawLine(QPointF(box.center().x(), box.top() + 4), QPointF(box.center().x(), box.bottom() - 4));
        p.drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
        p.restore();
    }
    return QIcon(pm);
}

QFont narrowFont()
{
    QFont f = QApplication::font();
    // Eight points, condensed, so each label line fits the 80-by-12 pixel label.
    f.setPointSize(8);
    f.setStretch(QFont::Condensed);
    return f;
}

} // namespace

// ---------------------------------------------------------------- hop card

HopCard::HopCard(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setObjectName(QStringLiteral("PanelDeTraceRoute%1").arg(index));
    // The widget is Spacing tall, more than the panel's Height, leaving a strip below the panel
    // for the arrow to the next hop.
    setFixedSize(150, Spacing);

    m_panel = new QFrame(this);
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setLineWidth(2);
    m_panel->setGeometry(0, 0, Width, Height);
    m_panel->setAutoFillBackground(true);
    QPalette silver = m_panel->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    m_panel->setPalette(silver);

    m_icon = new QLabel(m_panel);
    m_icon->setGeometry(2, 3, 24, 24);
    // Type 1's icon until setNodeType gives another.
    m_icon->setPixmap(MapPictures::icon(1, 24));

    // The number is shown one-based, while the name label's starting text uses the zero-based
    // index.
    m_number = new QLabel(QString::number(index + 1), m_panel);
    m_number->setGeometry(2, 27, 26, 14);
    m_number->setAlignment(Qt::AlignCenter);
    QFont bold = m_number->font();
    bold.setBold(true);
    m_number->setFont(bold);
    QPalette numberColour = m_number->palette();
    numberColour.setColor(QPalette::WindowText, bgr(0x00024468));
    m_number->setPalette(numberColour);
    m_number->setToolTip(QStringLiteral("num"));

    m_inner = new QFrame(m_panel);
    m_inner->setGeometry(30, 3, 83, 37);
    m_inner->setAutoFillBackground(true);
    QPalette dark = m_inner->palette();
    dark.setColor(QPalette::Window, bgr(0x00484848));
    m_inner->setPalette(dark);

    // Each inner label is plain text in the narrow font, 12 pixels high, so the three stack at
    // tops 0, 12 and 24 inside the 37-pixel dark panel.
    auto innerLabel = [this](const QString &text, int top, const QColor &colour, const QString &hint) {
        auto *label = new QLabel(text, m_inner);
        label->setTextFormat(Qt::PlainText);
        label->setFont(narrowFont());
        label->setGeometry(2, top, 80, 12);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colour);
        label->setPalette(pal);
        label->setToolTip(hint);
        return label;
    };
    m_name = innerLabel(QStringLiteral("Nodo: ") + QString::number(index), 0, QColor(0xff, 0xff, 0xff),
                        QStringLiteral("DNS"));
    m_address = innerLabel(NoAddressText, 12, QColor(0x80, 0xff, 0x80), QStringLiteral("IP Address."));
    m_time = innerLabel(QStringLiteral("ms."), 24, QColor(0xff, 0xe0, 0x60), QStringLiteral("IP Address."));

    // a press on any part of the card reaches the card: labels and frames pass it on
    m_panel->setCursor(Qt::PointingHandCursor);

    m_arrow = new QLabel(this);
    // The arrow fills the strip from Height down to Spacing, 22 pixels wide, starting at x 53.
    m_arrow->setGeometry(56 - 3, Height, 22, Spacing - Height);
    m_arrow->setAlignment(Qt::AlignCenter);
    m_arrow->setPixmap(arrowPicture());

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("AddHop"));
    m_add->setGeometry(124, 2, 24, 24);
    m_add->setIcon(addPicture(false));
    m_add->setAutoRaise(true);
    m_add->setToolTip(QStringLiteral("Add."));
    m_add->setToolTipDuration(HintDuration);
    // The card passes itself so the panel can tell which hop to add.
    connect(m_add, &QToolButton::clicked, this, [this] { emit addWanted(this); });
}

void HopCard::setHop(const QString &address, const QString &name, int ms, bool destination)
{
    m_destination = destination;
    // Only a destination hop swaps the arrow for the target picture; nothing here puts the arrow
    // back.
    if (destination)
        m_arrow->setPixmap(endPicture());
    m_name->setText(name);
    // The label holds the padded form. MapAddresses compares dotted addresses by value, so padding
    // does not stop a match with a machine already on the map.
    m_address->setText(padAddress(address));
    m_time->setText(QString::number(ms) + QStringLiteral(" ms."));
    setHint(QStringLiteral("DNS: ") + name + QStringLiteral("\n") + QStringLiteral("IP: ") + address
            + QStringLiteral("\n") + QStringLiteral("Response time ") + QStringLiteral(" ") + QString::number(ms)
            + QStringLiteral(" ms."));
}

void HopCard::setHint(const QString &text)
{
    // The raw text is kept in m_hint, while every part of the card, the panel included, gets the
    // escaped tooltip, so hovering anywhere on the card shows the same hint.
    m_hint = text;
    const QString rich = plainHint(text);
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_address),
                       static_cast<QWidget *>(m_time), static_cast<QWidget *>(m_number),
                       static_cast<QWidget *>(m_inner), static_cast<QWidget *>(m_icon),
                       static_cast<QWidget *>(m_panel)}) {
        w->setToolTip(rich);
        w->setToolTipDuration(HintDuration);
    }
}

void HopCard::setNodeType(int type)
{
    m_type = type;
    m_icon->setPixmap(MapPictures::icon(type, 24));
}

QString HopCard::nameText() const
{
    return m_name->text();
}

QString HopCard::addressText() const
{
    return m_address->text();
}

QString HopCard::timeText() const
{
    return m_time->text();
}

void HopCard::mousePressEvent(QMouseEvent *event)
{
    // Only presses inside the silver panel ask for a type; presses on the arrow strip or beside
    // the panel take the default path. The global position lets the picker open where the press
    // was.
    if (m_panel->geometry().contains(event->position().toPoint()))
        emit typeWanted(this, event->globalPosition().toPoint());
    else
        QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------- panel

TraceRoutePanel::TraceRoutePanel(MapWidget *map, QWidget *parent)
    : QFrame(parent)
    , m_map(map)
{
    setObjectName(QStringLiteral("PanelTraceRoute"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(176);
    // The picker is held as a function; chooseType treats an empty one as type 0.
    m_chooseType = [this](const QPoint &globalPos) { return TypePicker::pick(globalPos, window()); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Traceroute"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch();
    m_hide = new QToolButton(this);
    m_hide->setObjectName(QStringLiteral("CerrarTraceRoute"));
    m_hide->setText(QStringLiteral("X"));
    m_hide->setToolTip(QStringLiteral("Hide"));
    m_hide->setAutoRaise(true);
    header->addWidget(m_hide);
    layout->addLayout(header);
    // Hiding the panel does not stop a running trace.
    connect(m_hide, &QToolButton::clicked, this, &QWidget::hide);

    layout->addWidget(new QLabel(QStringLiteral("Insert IP or DNS"), this));
    m_targetBox = new QLineEdit(this);
    m_targetBox->setObjectName(QStringLiteral("Edit13"));
    layout->addWidget(m_targetBox);
    m_marker = new QFrame(this);
    m_marker->setObjectName(QStringLiteral("MarcaInaccesible"));
    m_marker->setFixedHeight(2);
    m_marker->setAutoFillBackground(true);
    QPalette red = m_marker->palette();
    red.setColor(QPalette::Window, QColor(0xe0, 0, 0));
    red.setColor(QPalette::WindowText, QColor(0xe0, 0, 0));
    m_marker->setPalette(red);
    m_marker->hide();
    layout->addWidget(m_marker);
    m_warning = new QLabel(QStringLiteral("Inaccessible IP or DNS"), this);
    m_warning->setObjectName(QStringLiteral("AvisoInaccesible"));
    m_warning->setPalette(red);
    m_warning->hide();
    layout->addWidget(m_warning);
    // Editing the target clears the inaccessible warning from the last run.
    connect(m_targetBox, &QLineEdit::textEdited, this, [this] {
        m_warning->hide();
        m_marker->hide();
    });

    auto *buttons = new QHBoxLayout;
    m_traceButton = new QPushButton(QStringLiteral("Traceroute"), this);
    m_traceButton->setObjectName(QStringLiteral("BotonTraceRoute"));
    m_stopButton = new QPushButton(QStringLiteral("Stop"), this);
    m_stopButton->setObjectName(QStringLiteral("BotonStopTraceRoute"));
    m_stopButton->setEnabled(false);
    buttons->addWidget(m_traceButton);
    buttons->addWidget(m_stopButton);
    layout->addLayout(buttons);
    connect(m_traceButton, &QPushButton::clicked, this, &TraceRoutePanel::startTrace);
    connect(m_stopButton, &QPushButton::clicked, this, &TraceRoutePanel::stopTrace);
    // Return starts a trace only while the button is enabled, which startTrace and onFinished
    // switch around a run.
    connect(m_targetBox, &QLineEdit::returnPressed, this, [this] {
        if (m_traceButton->isEnabled())
            startTrace();
    });

    m_status = new QLabel(QStringLiteral("Working, please wait..."), this);
    m_status->setObjectName(QStringLiteral("EstadoTraceRoute"));
    m_status->hide();
    layout->addWidget(m_status);
    m_lamps = new LampRow(TraceLampCount, this);
    m_lamps->setObjectName(QStringLiteral("LamparasTraceRoute"));
    layout->addWidget(m_lamps, 0, Qt::AlignHCenter);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollTraceRoute"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The holder is sized by hand rather than by the scroll area. It starts FirstTop tall, the
    // space above the first card where add-all sits, and onHop grows it for each card.
    m_cardHolder = new QWidget;
    m_cardHolder->resize(154, HopCard::FirstTop);
    m_scroll->setWidget(m_cardHolder);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);

    m_addAll = new QToolButton(m_cardHolder);
    m_addAll->setObjectName(QStringLiteral("AddAllHops"));
    m_addAll->setGeometry(4, 6, 40, 28);
    m_addAll->setIcon(addPicture(true));
    m_addAll->setIconSize(QSize(32, 20));
    m_addAll->setAutoRaise(true);
    m_addAll->setToolTip(QStringLiteral("Add all."));
    m_addAll->hide();
    connect(m_addAll, &QToolButton::clicked, this, &TraceRoutePanel::addAllCards);

    // The lamps advance one step every 100 ms while a trace runs.
    m_lampTimer.setInterval(100);
    connect(&m_lampTimer, &QTimer::timeout, this, &TraceRoutePanel::lampTick);

    connect(&m_trace, &TraceRoute::hop, this, &TraceRoutePanel::onHop);
    connect(&m_trace, &TraceRoute::inaccessible, this, [this] {
        m_warning->show();
        m_marker->show();
    });
    connect(&m_trace, &TraceRoute::finished, this, &TraceRoutePanel::onFinished);
}

TraceRoutePanel::~TraceRoutePanel()
{
    // Stops the lamp timer, the lamps and the worker before the panel's members are destroyed.
    shutDown();
}

QString TraceRoutePanel::target() const
{
    return m_targetBox->text();
}

void TraceRoutePanel::setTarget(const QString &text)
{
    m_targetBox->setText(text);
}

void TraceRoutePanel::shutDown()
{
    m_lampTimer.stop();
    m_lamps->switchOff();
    m_trace.shutDown();
}

void TraceRoutePanel::startTrace()
{
    // the worker gets a copy of the box's text
    const QString refusal = m_trace.start(m_targetBox->text());
    // A refusal only shows the message; the previous run's cards, buttons and lamps stay as they
    // were.
    if (!refusal.isEmpty()) {
        m_map->prompts().message(this, refusal);
        return;
    }
    clearCards();
    m_status->setText(QStringLiteral("Working, please wait..."));
    m_status->show();
    m_warning->hide();
    m_marker->hide();
    m_traceButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_addAll->hide();
    // The lamps run forward during a trace; stopTrace reverses them.
    m_lampsBackwards = false;
    m_lampTimer.start();
}

void TraceRoutePanel::stopTrace()
{
    if (!m_trace.isRunning())
        return;
    // The lamps run backwards while stopping. The buttons come back only when the finished signal
    // reaches onFinished.
    m_lampsBackwards = true;
    m_status->setText(QStringLiteral("Stopping..."));
    m_trace.stop();
}

void TraceRoutePanel::lampTick()
{
    m_lamps->step(m_lampsBackwards);
}

void TraceRoutePanel::clearCards()
{
    // Deletes every card of the last run and shrinks the holder back to the add-all strip.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_cardHolder->resize(m_cardHolder->width(), HopCard::FirstTop);
}

void TraceRoutePanel::onHop(const TraceEvent &event)
{
    // Cards are appended in arrival order, so the index is the hop's position. Hop k sits at top
    // FirstTop + Spacing * k and the holder grows to FirstTop + Spacing * (k + 1); hop 0 sits at
    // FirstTop and the holder becomes FirstTop + Spacing tall.
    const int index = int(m_cards.size());
    auto *card = new HopCard(index, m_cardHolder);
    card->setHop(event.address, event.name, event.roundTripMs, event.destination);
    m_cardHolder->resize(m_cardHolder->width(), HopCard::FirstTop + HopCard::Spacing * (index + 1));
    card->move(4, HopCard::FirstTop + HopCard::Spacing * index);
    // A child created after its parent is already shown stays hidden until show() is called.
    card->show();
    connect(card, &HopCard::typeWanted, this, &TraceRoutePanel::chooseType);
    connect(card, &HopCard::addWanted, this, [this](HopCard *c) { addCard(c); });
    m_cards.append(card);
}

void TraceRoutePanel::onFinished()
{
    // Add-all appears only when there are at least two cards; a single card has its own Add
    // button.
    m_addAll->setVisible(m_cards.size() > 1);
    m_status->hide();
    m_traceButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    m_lampTimer.stop();
    m_lamps->switchOff();
    m_lampsBackwards = false;
}

void TraceRoutePanel::chooseType(HopCard *card, const QPoint &globalPos)
{
    // Type 0 from an empty picker, or any value outside 1..12, leaves the card's type unchanged.
    const int type = m_chooseType ? m_chooseType(globalPos) : 0;
    // the picker is modal: the card may have gone meanwhile (a new run)
    if (type >= 1 && type <= 12 && m_cards.contains(card))
        card->setNodeType(type);
}

namespace {

// The address labels of the live machines: dotted ones by value (padded or not),
// the others as text.
struct MapAddresses {
    // Numeric values of the labels that parse as dotted addresses; texts holds every other label
    // verbatim.
    QSet<quint32> values;
    QSet<QString> texts;

    explicit MapAddresses(const Project &project)
    {
        // Only live icons count, so a slot that is no longer live does not block an add.
        for (int i = 0; i < project.icos.size(); ++i)
            if (project.icos.isLive(i))
                insert(project.node(i)->addressLabel);
    }
    void insert(const QString &label)
    {
        if (const std::optional<quint32> a = parseDottedAddress(label))
            values.insert(*a);
        else
            texts.insert(label);
    }
    bool contains(const QString &label) const
    {
        if (const std::optional<quint32> a = parseDottedAddress(label))
            return values.contains(*a);
        return texts.contains(label);
    }
};

} // namespace

// Creates a node of the card's type at (30, 30), marks it answering and copies the card's address
// and name labels into it. Returns the new id, or -1 when the project has no node for the id the
// editor returned.
int TraceRoutePanel::createMachine(const HopCard *card)
{
    Project &project = m_map->project();
    const int id = m_map->editor()->createTypedNode(card->nodeType(), 30, 30);
    Tico *n = project.node(id);
    if (!n)
        return -1;
    n->analysisState = StateAnswering;
    n->addressLabel = card->addressText();
    n->nameLabel = card->nameText();
    n->dnsName = card->nameText();
    // Emitted once, after all fields are set, so listeners see the complete machine.
    emit project.nodeChanged(id);
    return id;
}

int TraceRoutePanel::addCard(HopCard *card)
{
    // A card from an older run, or one whose address a live machine already carries, adds nothing
    // and returns -1. The address set is rebuilt from the project for each single add.
    if (!m_cards.contains(card) || MapAddresses(m_map->project()).contains(card->addressText()))
        return -1;
    const int id = createMachine(card);
    m_map->project().setModified(true);
    return id;
}

int TraceRoutePanel::addAllCards()
{
    Project &project = m_map->project();
    // The map and the list area are hidden while the machines are created and afterwards set back
    // to their earlier visibility; m_listArea may be null.
    const bool listShown = m_listArea && m_listArea->isVisible();
    const bool mapShown = m_map->isVisible();
    m_map->hide();
    if (m_listArea)
        m_listArea->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    MapAddresses onMap(project);
    int added = 0;
    // Batch mode is on only around the creation loop.
    project.setBatchAdding(true);
    for (HopCard *card : std::as_const(m_cards)) {
        if (onMap.contains(card->addressText()))
            continue;
        if (createMachine(card) >= 0) {
            // Each created card's address joins the set, so two cards with the same address add
            // only one machine; a card whose creation fails is not recorded.
            onMap.insert(card->addressText());
            ++added;
        }
    }
    project.setBatchAdding(false);
    // The overview is rebuilt and the project marked modified only when at least one machine was
    // added.
    if (added > 0) {
        m_map->overview()->rebuildOverview();
        project.setModified(true);
    }

    m_map->setVisible(mapShown);
    if (m_listArea)
        m_listArea->setVisible(listShown);
    QApplication::restoreOverrideCursor();
    return added;
}
