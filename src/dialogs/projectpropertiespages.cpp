// The five pages of the project properties window: their controls and texts.
// What the controls do is in projectproperties.cpp.
#include "dialogs/projectproperties.h"

#include "dialogs/intervaljog.h"
#include "dialogs/textboxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Builds a word-wrapped label owned by parent; used where long texts must fit the page width.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// font() returns a copy, so the bold font must be set back on the label to take effect.
QLabel *bold(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The index t of each row names that row's labels LabelTotal<t> and LabelArbol<t>, and gives their
// position in m_totals and m_inTree, so this order fixes which row each count appears on.
const char *const TypeRows[13] = {
    "LOCAL machine...................", "PCs.......................................",
    "Portable PCs.........................", "Servers..................................",
    "Storage Servers.....................", "CD/DVD Racks.....................",
    "Printers...................................", "Routers...................................",
    "Switches.................................", "Hubs.......................................",
    "O.F. conversors......................", "Modems..................................",
    "Cameras..................................",
};

} // namespace

// A fixed size keeps layouts from stretching the preview; paintEvent draws at fixed pixel
// positions and does not scale to the widget.
LinkPreview::LinkPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview"));
    setFixedSize(sizeHint());
}

// Stores the colour and width and schedules a repaint. The width is kept as given and only clamped
// when painting.
void LinkPreview::setPen(const QColor &color, int width)
{
    m_color = color;
    m_width = width;
    update();
}

void LinkPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Widths below 1, for example 0 from an unset value, are drawn 1 pixel wide. FlatCap ends each
    // segment exactly at its end points instead of extending it by half the pen width.
    p.setPen(QPen(m_color, qMax(1, m_width), Qt::SolidLine, Qt::FlatCap));
    // Draws a short stub from the left edge, leaves a gap from x 40 to 64, then draws a diagonal
    // and a horizontal line that both start at (64, 88).
    p.drawLine(0, 88, 40, 88);
    p.drawLine(64, 88, 176, 32);
    p.drawLine(64, 88, 257, 88);
}

// Builds the summary page. The name, path, total, size and maximum labels start empty and are
// looked up by their object names and member pointers to be filled elsewhere.
QWidget *TProperties::buildGeneralPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Project name:"), page), 0, 0);
    m_name = bold(QString(), page);
    m_name->setObjectName(QStringLiteral("LabelNombre"));
    head->addWidget(m_name, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Project file path:"), page), 1, 0);
    m_path = new QLabel(page);
    m_path->setObjectName(QStringLiteral("LabelRuta"));
    m_path->setWordWrap(true);
    head->addWidget(m_path, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Total machines:"), page), 2, 0);
    m_total = bold(QString(), page);
    m_total->setObjectName(QStringLiteral("LabelTotal"));
    head->addWidget(m_total, 2, 1);
    // Gives all extra width to the value column, so the captions stay at their natural width.
    head->setColumnStretch(1, 1);
    l->addLayout(head);

    auto *box = new QGroupBox(QStringLiteral("Of which ..."), page);
    auto *grid = new QGridLayout(box);
    // Keeps the fourteen rows (the heading plus one row per type) close together.
    grid->setVerticalSpacing(1);
    grid->addWidget(bold(QStringLiteral("Total"), box), 0, 1, Qt::AlignRight);
    grid->addWidget(bold(QStringLiteral("In net tree"), box), 0, 2, Qt::AlignRight);
    // Row 0 holds the column headings, so type t goes on grid row t + 1.
    for (int t = 0; t < 13; ++t) {
        grid->addWidget(new QLabel(QString::fromLatin1(TypeRows[t]), box), t + 1, 0);
        auto *total = new QLabel(box);
        total->setObjectName(QStringLiteral("LabelTotal%1").arg(t));
        auto *tree = new QLabel(box);
        tree->setObjectName(QStringLiteral("LabelArbol%1").arg(t));
        grid->addWidget(total, t + 1, 1, Qt::AlignRight);
        grid->addWidget(tree, t + 1, 2, Qt::AlignRight);
        // m_totals and m_inTree end up with 13 labels each, in TypeRows order.
        m_totals << total;
        m_inTree << tree;
    }
    // The minimum widths keep the number columns from collapsing while their labels are still
    // empty.
    grid->setColumnMinimumWidth(1, 60);
    grid->setColumnMinimumWidth(2, 90);
    l->addWidget(box);
    m_size = new QLabel(page);
    m_size->setObjectName(QStringLiteral("LabelPlano"));
    l->addWidget(m_size);
    auto *maxRow = new QHBoxLayout;
    maxRow->addWidget(new QLabel(QStringLiteral("Maximum number of machines to be created:"), page));
    m_maximum = bold(QString(), page);
    m_maximum->setObjectName(QStringLiteral("LabelMaximo"));
    maxRow->addWidget(m_maximum);
    maxRow->addStretch(1);
    l->addLayout(maxRow);
    // The final stretch pushes the content to the top of the page.
    l->addStretch(1);
    return page;
}

// Builds the analysis-interval page: three mode radios, the interval box in milliseconds, a
// breakdown label and the jog control, with the last three indented under the radios.
QWidget *TProperties::buildAnalysisPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Time interval between two complete network analysis"), page);
    auto *b = new QVBoxLayout(box);
    // The group is owned by the dialog rather than the page, and the buttons are added with ids 1
    // to 3. A query for the checked id therefore gives the mode number directly, or -1 while none
    // is checked.
    m_modes = new QButtonGroup(this);
    const QString texts[3] = {QStringLiteral("Intelligent mode. (Recommended)"),
                              QStringLiteral("Intelligent Mode with minimum possible time interval."),
                              QStringLiteral("User Defined.")};
    for (int mode = 1; mode <= 3; ++mode) {
        // texts is zero-based while the mode ids start at 1.
        auto *r = new QRadioButton(texts[mode - 1], box);
        r->setObjectName(QStringLiteral("RadioModo%1").arg(mode));
        m_modes->addButton(r, mode);
        b->addWidget(r);
    }
    auto *row = new QHBoxLayout;
    // The 20-pixel spacing indents this row under the radio buttons, as do the breakdown and jog
    // rows.
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("Interval time:"), box));
    m_interval = new TextBox(9, TextBox::Keys::Digits, box);
    m_interval->setObjectName(QStringLiteral("EditIntervalo"));
    m_interval->setFixedWidth(100);
    m_interval->setAlignment(Qt::AlignRight);
    row->addWidget(m_interval);
    row->addWidget(new QLabel(QStringLiteral("ms."), box));
    row->addStretch(1);
    b->addLayout(row);
    m_breakdown = new QLabel(box);
    m_breakdown->setObjectName(QStringLiteral("LabelDesglose"));
    // Reserves at least 34 pixels for the breakdown text, even while it is empty.
    m_breakdown->setMinimumHeight(34);
    m_breakdown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *breakdownRow = new QHBoxLayout;
    breakdownRow->addSpacing(20);
    breakdownRow->addWidget(m_breakdown, 1);
    b->addLayout(breakdownRow);
    m_jog = new IntervalJog(box);
    auto *jogRow = new QHBoxLayout;
    jogRow->addSpacing(20);
    jogRow->addWidget(m_jog);
    jogRow->addStretch(1);
    b->addLayout(jogRow);
    l->addWidget(box);
    l->addStretch(1);
    return page;
}

// The widgets are returned through the pointer references, so one call fills a whole set of the
// caller's members. The connection page calls it once for a lost connection and once for a
// restored one.
QGroupBox *TProperties::buildSoundGroup(QWidget *page, QLineEdit *&box, QPushButton *&browse, QRadioButton *&once,
                                        QRadioButton *&loop)
{
    auto *group = new QGroupBox(QStringLiteral("Sound file options"), page);
    auto *g = new QVBoxLayout(group);
    auto *fileRow = new QHBoxLayout;
    box = new QLineEdit(group);
    // Read-only: the file name can only be set through the Browse button.
    box->setReadOnly(true);   // the name of the chosen file; the whole path is its hint
    browse = new QPushButton(QStringLiteral("Browse..."), group);
    fileRow->addWidget(box, 1);
    fileRow->addWidget(browse);
    g->addLayout(fileRow);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Play mode"), group));
    once = new QRadioButton(QStringLiteral("Only once"), group);
    loop = new QRadioButton(QStringLiteral("Play continuously"), group);
    // Each call creates its own button group, so the two radios of one sound group are exclusive
    // only with each other. Neither radio is checked here.
    auto *modes = new QButtonGroup(group);
    modes->addButton(once);
    modes->addButton(loop);
    modeRow->addWidget(once);
    modeRow->addWidget(loop);
    modeRow->addStretch(1);
    g->addLayout(modeRow);
    return group;
}

// Builds the connection-state page. A lost connection and a restored connection get the same set
// of controls: a window check box, a sound check box and a sound group. These are followed by the
// mail check box, a red marker and the address list.
QWidget *TProperties::buildConnectionPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(bold(QStringLiteral("If this machine ceases to be connected to the network, perform the following actions:"), page));
    m_lostWindow = new QCheckBox(QStringLiteral("Show an information window about the connection state."), page);
    m_lostWindow->setObjectName(QStringLiteral("CheckPerdidaVentana"));
    // The window check boxes start checked, while the sound and mail boxes start unchecked.
    m_lostWindow->setChecked(true);
    l->addWidget(m_lostWindow);
    m_lostSound = new QCheckBox(QStringLiteral("Play a sound."), page);
    m_lostSound->setObjectName(QStringLiteral("CheckPerdidaSonido"));
    l->addWidget(m_lostSound);
    // The returned group has no object name until the caller sets one.
    m_lostGroup = buildSoundGroup(page, m_lostSoundBox, m_lostBrowse, m_lostOnce, m_lostLoop);
    m_lostGroup->setObjectName(QStringLiteral("GrupoPerdidaSonido"));
    l->addWidget(m_lostGroup);

    l->addWidget(bold(QStringLiteral("If this machine reconnects after having lost connection, perform the following actions:"), page));
    m_restoredWindow = new QCheckBox(QStringLiteral("Show an information window about the connection state."), page);
    m_restoredWindow->setObjectName(QStringLiteral("CheckVueltaVentana"));
    m_restoredWindow->setChecked(true);
    l->addWidget(m_restoredWindow);
    m_restoredSound = new QCheckBox(QStringLiteral("Play a sound."), page);
    m_restoredSound->setObjectName(QStringLiteral("CheckVueltaSonido"));
    l->addWidget(m_restoredSound);
    m_restoredGroup = buildSoundGroup(page, m_restoredSoundBox, m_restoredBrowse, m_restoredOnce, m_restoredLoop);
    m_restoredGroup->setObjectName(QStringLiteral("GrupoVueltaSonido"));
    l->addWidget(m_restoredGroup);

    auto *mailRow = new QHBoxLayout;
    m_mail = new QCheckBox(QStringLiteral("Send an information email to:"), page);
    m_mail->setObjectName(QStringLiteral("CheckVueltaCorreo"));
    mailRow->addWidget(m_mail);
    // A bold red asterisk whose tooltip says the mail account is not configured.
    m_mark = new QLabel(QStringLiteral("*"), page);
    m_mark->setObjectName(QStringLiteral("MarcaCorreo"));
    QFont f = m_mark->font();
    f.setBold(true);
    m_mark->setFont(f);
    m_mark->setStyleSheet(QStringLiteral("color: red"));
    m_mark->setToolTip(QStringLiteral("The mail account is not configured."));
    mailRow->addWidget(m_mark);
    mailRow->addStretch(1);
    m_mailConfig = new QPushButton(QStringLiteral("Email configuration..."), page);
    m_mailConfig->setObjectName(QStringLiteral("BotonConfigCorreo"));
    m_mailConfig->setVisible(false);   // until the program configuration window is given
    mailRow->addWidget(m_mailConfig);
    l->addLayout(mailRow);

    m_mailGroup = new QGroupBox(QStringLiteral("Emails list"), page);
    m_mailGroup->setObjectName(QStringLiteral("GrupoCorreos"));
    auto *g = new QHBoxLayout(m_mailGroup);
    m_addressBox = new QComboBox(m_mailGroup);
    m_addressBox->setObjectName(QStringLiteral("ComboCorreo"));
    m_addressBox->setEditable(true);
    m_addressBox->setInsertPolicy(QComboBox::NoInsert);   // the list is kept sorted here
    m_addressBox->setMinimumWidth(200);
    // Events of the combo's line editor are sent to this dialog's eventFilter.
    m_addressBox->lineEdit()->installEventFilter(this);
    auto *buttons = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add >>"), m_mailGroup);
    m_delete = new QPushButton(QStringLiteral("<< Delete"), m_mailGroup);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_addressBox);
    left->addStretch(1);
    g->addLayout(left, 1);
    g->addLayout(buttons);
    m_addressList = new QListWidget(m_mailGroup);
    m_addressList->setObjectName(QStringLiteral("ListaCorreos"));
    // Keeps room for a few addresses even when the page is short.
    m_addressList->setMinimumHeight(70);
    g->addWidget(m_addressList, 1);
    l->addWidget(m_mailGroup);
    l->addStretch(1);
    return page;
}

// Builds the page for line width and colour: a spin box, a clickable colour sample with its Select
// button, the preview and a button that restores the defaults.
QWidget *TProperties::buildVisualPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Connections lines width"), page), 0, 0);
    m_width = new QSpinBox(page);
    m_width->setObjectName(QStringLiteral("EditGrosor"));
    // The width is limited to 1 to 20 pixels, so the preview's clamp to at least 1 is never needed
    // for values set here.
    m_width->setRange(1, 20);
    m_width->setFixedWidth(60);
    // moved by the arrows only
    m_width->setKeyboardTracking(false);
    // findChild returns the spin box's internal editor. If no editor is found, the box stays
    // editable.
    if (QLineEdit *e = m_width->findChild<QLineEdit *>())
        e->setReadOnly(true);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pixels."), page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Connections lines color"), page), 1, 0);
    m_sample = new QLabel(page);
    m_sample->setObjectName(QStringLiteral("MuestraColor"));
    m_sample->setFixedSize(60, 22);
    m_sample->setFrameShape(QFrame::Box);
    // Without auto-fill, a colour set in the sample's palette would not be painted.
    m_sample->setAutoFillBackground(true);
    m_sample->setCursor(Qt::PointingHandCursor);
    // The sample has no click signal of its own, so clicks on it reach this dialog through its
    // event filter.
    m_sample->installEventFilter(this);
    grid->addWidget(m_sample, 1, 1);
    m_selectColor = new QPushButton(QStringLiteral("Select..."), page);
    grid->addWidget(m_selectColor, 1, 2);
    // The stretch column after the Select button keeps the first three columns at their natural
    // width.
    grid->setColumnStretch(3, 1);
    l->addLayout(grid);
    auto *previewBox = new QGroupBox(QStringLiteral("- Preview -"), page);
    auto *p = new QVBoxLayout(previewBox);
    m_preview = new LinkPreview(previewBox);
    p->addWidget(m_preview, 0, Qt::AlignCenter);
    l->addWidget(previewBox);
    auto *row = new QHBoxLayout;
    m_defaultLook = new QPushButton(QStringLiteral("Default values"), page);
    row->addWidget(m_defaultLook);
    row->addStretch(1);
    l->addLayout(row);
    l->addStretch(1);
    return page;
}

// Builds the advanced page: warning texts, two thread-count boxes each with a default button, two
// count labels that start empty, and the check box that allows modification.
QWidget *TProperties::buildAdvancedPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *warning = bold(QStringLiteral("Warning!"), page);
    warning->setStyleSheet(QStringLiteral("color: #b00000"));
    l->addWidget(warning);
    l->addWidget(wrapped(QStringLiteral("If you change any of the following properties, the program could become "
                                        "unstable. The final behavior, once any changes have been made, will "
                                        "depend on the configuration of the machine where the program runs."),
                         page));
    l->addWidget(wrapped(QStringLiteral("The default configuration data for multithreaded tasks have been tested "
                                        "and analyzed in various machines, resulting in a good performance."),
                         page));
    auto *grid = new QGridLayout;
    grid->addWidget(wrapped(QStringLiteral("Execution threads for the simultaneous analysis of ports."), page), 0, 0);
    m_portThreads = new TextBox(9, TextBox::Keys::Digits, page);
    m_portThreads->setObjectName(QStringLiteral("EditHilosPuertos"));
    m_portThreads->setFixedWidth(70);
    grid->addWidget(m_portThreads, 0, 1);
    m_portDefault = new QPushButton(QStringLiteral("Set to default value"), page);
    grid->addWidget(m_portDefault, 0, 2);
    grid->addWidget(wrapped(QStringLiteral("Execution threads for the simultaneous search for remote network "
                                           "elements and trace route."),
                            page),
                    1, 0);
    m_searchThreads = new TextBox(9, TextBox::Keys::Digits, page);
    m_searchThreads->setObjectName(QStringLiteral("EditHilosBusqueda"));
    m_searchThreads->setFixedWidth(70);
    grid->addWidget(m_searchThreads, 1, 1);
    m_searchDefault = new QPushButton(QStringLiteral("Set to default value"), page);
    grid->addWidget(m_searchDefault, 1, 2);
    // Gives the wrapped captions all extra width, so the boxes and buttons keep their size.
    grid->setColumnStretch(0, 1);
    l->addLayout(grid);
    l->addWidget(new QLabel(QStringLiteral("* The remaining threads of execution are reserved for other tasks."), page));
    auto *counts = new QHBoxLayout;
    m_portThreadsLabel = new QLabel(page);
    m_portThreadsLabel->setObjectName(QStringLiteral("LabelHilos"));
    m_searchThreadsLabel = new QLabel(page);
    m_searchThreadsLabel->setObjectName(QStringLiteral("LabelHilosRango"));
    counts->addWidget(m_portThreadsLabel);
    counts->addSpacing(30);
    counts->addWidget(m_searchThreadsLabel);
    counts->addStretch(1);
    l->addLayout(counts);
    // A plain check box here; what it enables is decided by the code that uses m_allow.
    m_allow = new QCheckBox(QStringLiteral("Allow values modification"), page);
    m_allow->setObjectName(QStringLiteral("CheckPermitir"));
    l->addWidget(m_allow);
    l->addStretch(1);
    return page;
}
