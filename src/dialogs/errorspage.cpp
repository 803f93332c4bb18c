/*
 * Builds the page of error conditions a machine is watched for and edits a working copy of its
 * alarm configuration. showConfig copies an AlarmConfig into m_working and fills the limit boxes;
 * check boxes and pictures then change only that copy, and displayRow redraws one row from it
 * after each change. The Rows table drives the layout, and an event filter shows a one-line hint
 * for the picture under the mouse.
 */
#include "dialogs/errorspage.h"

#include "dialogs/dialogpictures.h"
#include "dialogs/textboxes.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PictureSize = 28;
constexpr int LimitLength = 6;

// Each condition's texts: the check box's text, then for each of its limit boxes the box's
// entry in conditionLimits and the text after it. Row 4 has two boxes.
struct RowText {
    const char *check;
    struct Box {
        int limit;
        const char *after;
    };
    // Only the first boxCount entries are read; an empty second slot holds 0 and a null pointer.
    Box boxes[2];
    int boxCount;
};

// Limit indices run 0..8 through the rows in order; row 4 owns both 4 and 5, so index 5 has no row
// of its own.
const RowText Rows[ConditionCount] = {
    {"There has been no response in the last", {{0, "minutes."}, {}}, 1},
    {"Has exceeded the maximum response time (TimeOut) at least", {{1, "consecutive times."}, {}}, 1},
    {"There have been communication errors at least", {{2, "consecutive times."}, {}}, 1},
    {"Failed to find this machine in the last", {{3, "attempts."}, {}}, 1},
    {"Response time has been greater than", {{4, "milisecons"}, {5, "consecutive times."}}, 2},
    {"Has exceeded the maximum response time at least", {{6, "times."}, {}}, 1},
    {"Failed to find this machine in the last", {{7, "times."}, {}}, 1},
    {"There have been communication errors at least", {{8, "times."}, {}}, 1},
};

} // namespace

ErrorsPage::ActionDialogOpener &ErrorsPage::actionDialogOpener()
{
    // One opener shared by every page, used by pictureClicked only when it tests true.
    static ActionDialogOpener opener;
    return opener;
}

QString ErrorsPage::actionHint(int column)
{
    switch (column) {
    case AlarmWindow:
        return QStringLiteral("Show a notice window indicating the error, the date and time and other information of interest.");
    case AlarmSound:
        return QStringLiteral("Plays a sound alert when an error occurs.");
    case AlarmMail:
        return QStringLiteral("Send e-mails to a mailing list to report the error.");
    case AlarmExecute:
        return QStringLiteral("Executes any type of file when an error occurs.");
    case AlarmExcludeNode:
        return QStringLiteral("Once the error occurs, it will stop this machine analysis.");
    case AlarmStopAnalysis:
        return QStringLiteral("Stops the network analysis completely.");
    // Any column outside the six actions gets no text.
    default:
        return QString();
    }
}

QString ErrorsPage::actionHintLine(int column)
{
    switch (column) {
    case AlarmWindow:
        return QStringLiteral("Show window...");
    case AlarmSound:
        return QStringLiteral("Play sound...");
    case AlarmMail:
        return QStringLiteral("Send emails...");
    case AlarmExecute:
        return QStringLiteral("Execute file...");
    case AlarmExcludeNode:
        return QStringLiteral("Discard...");
    case AlarmStopAnalysis:
        return QStringLiteral("Stop analysis...");
    default:
        return QString();
    }
}

QString ErrorsPage::limitLabel(int index)
{
    // Index 5 is row 4's second box, which has no check text, so it gets the words placed before
    // it.
    if (index == 5)
        return QStringLiteral("for at least");
    // Otherwise the row whose first box has that index gives its check text; an index no row owns
    // gives an empty string.
    for (const RowText &row : Rows)
        if (row.boxes[0].limit == index)
            return QString::fromLatin1(row.check);
    return QString();
}

ErrorsPage::ErrorsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetErrores"));
    m_heading = new QLabel(QStringLiteral("Controlling the following errors:"), this);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::StyledPanel);
    auto *rows = new QWidget(m_scroll);
    rows->setObjectName(QStringLiteral("ScrollBoxErrores"));
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setSpacing(4);

    const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 10;
    for (int c = 0; c < ConditionCount; ++c) {
        const RowText &text = Rows[c];
        auto *frame = new QFrame(rows);
        frame->setFrameShape(QFrame::NoFrame);
        auto *rowLayout = new QVBoxLayout(frame);
        rowLayout->setContentsMargins(4, 2, 4, 2);
        rowLayout->setSpacing(2);

        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        m_checks[size_t(c)] = new QCheckBox(QString::fromLatin1(text.check), frame);
        line->addWidget(m_checks[size_t(c)]);
        // Boxes are stored by their conditionLimits index, not by row, so row 4 fills m_limits[4]
        // and m_limits[5].
        for (int b = 0; b < text.boxCount; ++b) {
            const int limit = text.boxes[b].limit;
            auto *box = new TextBox(LimitLength, TextBox::Keys::Digits, frame);
            box->setObjectName(QStringLiteral("EditLimite") + QString::number(limit));
            box->setFixedWidth(boxWidth);
            box->setAlignment(Qt::AlignRight);
            m_limits[size_t(limit)] = box;
            line->addWidget(box);
            line->addWidget(new QLabel(QString::fromLatin1(text.boxes[b].after), frame));
            // Row 4 reads: check text, box, "milisecons", "for at least", box, "consecutive
            // times.".
            if (c == 4 && b == 0)
                line->addWidget(new QLabel(QStringLiteral("for at least"), frame));
        }
        line->addStretch();
        rowLayout->addLayout(line);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(4);
        actions->addSpacing(22);
        actions->addWidget(new QLabel(QStringLiteral("Actions:"), frame));
        // Column k is kept at index k - 1, which actionPicture undoes.
        for (int column = 1; column <= 6; ++column) {
            auto *picture = new QToolButton(frame);
            picture->setObjectName(QStringLiteral("Accion%1_%2").arg(c).arg(column));
            picture->setAutoRaise(true);
            picture->setIconSize(QSize(PictureSize, PictureSize));
            picture->setToolTip(actionHint(column));
            picture->setCursor(Qt::PointingHandCursor);
            picture->installEventFilter(this);
            m_pictures[size_t(c)][size_t(column - 1)] = picture;
            actions->addWidget(picture);
            connect(picture, &QToolButton::clicked, this, [this, c, column] { pictureClicked(c, column); });
        }
        m_hints[size_t(c)] = new QLabel(frame);
        m_hints[size_t(c)]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Stop analysis...")) + 8);
        QFont italic = m_hints[size_t(c)]->font();
        italic.setItalic(true);
        m_hints[size_t(c)]->setFont(italic);
        actions->addSpacing(8);
        actions->addWidget(m_hints[size_t(c)]);
        actions->addStretch();
        rowLayout->addLayout(actions);
        rowsLayout->addWidget(frame);
        if (c + 1 < ConditionCount) {
            auto *rule = new QFrame(rows);
            rule->setFrameShape(QFrame::HLine);
            rule->setFrameShadow(QFrame::Sunken);
            rowsLayout->addWidget(rule);
        }
        // Mouse tracking delivers move events with no button held, so the filter can clear hints
        // as the pointer leaves the pictures.
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
        connect(m_checks[size_t(c)], &QCheckBox::clicked, this, [this, c](bool on) { checkClicked(c, on); });
    }
    rowsLayout->addStretch();
    m_scroll->setWidget(rows);
    rows->setMouseTracking(true);
    rows->installEventFilter(this);
    m_scroll->viewport()->setMouseTracking(true);
    m_scroll->viewport()->installEventFilter(this);
    setMouseTracking(true);
    installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_scroll, 1);
    // Draws every row from the default working copy until showConfig brings real values.
    for (int c = 0; c < ConditionCount; ++c)
        displayRow(c);
}

QToolButton *ErrorsPage::actionPicture(int condition, int column) const
{
    return m_pictures[size_t(condition)][size_t(column - 1)];
}

QString ErrorsPage::limitText(int index) const
{
    return m_limits[size_t(index)]->text();
}

bool ErrorsPage::showsOn(const QToolButton *picture)
{
    return picture->property("on").toBool();
}

void ErrorsPage::showConfig(const AlarmConfig &config)
{
    m_scroll->verticalScrollBar()->setValue(0);
    m_scroll->horizontalScrollBar()->setValue(0);
    clearHints();
    // The page edits this copy only; the caller's config is not touched.
    m_working = config;
    for (int i = 0; i < ConditionLimitCount; ++i)
        m_limits[size_t(i)]->setText(QString::number(config.conditionLimits[size_t(i)]));
    for (int c = 0; c < ConditionCount; ++c)
        displayRow(c);
}

void ErrorsPage::displayRow(int c)
{
    const auto &row = m_working.matrix[size_t(c)];
    // A negative AlarmEnabled entry disables the row: every picture then shows off and is
    // disabled, whatever its own value.
    const bool enabled = row[AlarmEnabled] >= 0;
    m_checks[size_t(c)]->setChecked(enabled);
    for (int column = 1; column <= 6; ++column) {
        QToolButton *picture = actionPicture(c, column);
        const bool on = enabled && row[size_t(column)] >= 0;
        QIcon icon;
        const QPixmap pixmap = DialogPictures::action(column, on, PictureSize);
        // the "off" picture as it is while the row is disabled: no further greying
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
        picture->setIcon(icon);
        // Kept as a property so showsOn can read what a picture shows.
        picture->setProperty("on", on);
        picture->setEnabled(enabled);
    }
}

void ErrorsPage::clearHints()
{
    for (QLabel *hint : m_hints)
        hint->clear();
}

void ErrorsPage::checkClicked(int c, bool on)
{
    // 1 and -1 mark on and off; displayRow counts any non-negative value as on.
    m_working.matrix[size_t(c)][AlarmEnabled] = on ? 1 : -1;
    displayRow(c);
    emit conditionToggled(c, on);
}

void ErrorsPage::pictureClicked(int c, int column)
{
    int &value = m_working.matrix[size_t(c)][size_t(column)];
    // Switching on sound, mail or execute goes through the action's dialog instead of toggling
    // here.
    if (column == AlarmSound || column == AlarmMail || column == AlarmExecute) {
        if (value == -1) {
            // the action's dialog decides; until it exists nothing happens
            if (const ActionDialogOpener &open = actionDialogOpener())
                open(this, c, column);
            // The row is not redrawn, so with no opener set nothing changes on screen.
            return;
        }
        value = -1;   // off at once; the action's data stays
    } else {
        // The other columns toggle: -1 becomes 1, anything else becomes -1.
        value = value == -1 ? 1 : -1;
    }
    displayRow(c);
}

bool ErrorsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        // Scans every picture to find the row and column of the one entered.
        for (int c = 0; c < ConditionCount; ++c)
            for (int column = 1; column <= 6; ++column)
                if (watched == actionPicture(c, column)) {
                    clearHints();
                    m_hints[size_t(c)]->setText(actionHintLine(column));
                    // Returning false lets the picture receive Enter as well.
                    return false;
                }
    } else if (event->type() == QEvent::MouseMove) {
        // a move over the page or the rows (not over a picture) clears every hint line
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *move = static_cast<QMouseEvent *>(event);
        QWidget *under = widget ? widget->childAt(move->position().toPoint()) : nullptr;
        if (!qobject_cast<QToolButton *>(under))
            clearHints();
    }
    return QWidget::eventFilter(watched, event);
}
