/*
 * A dialog that moves one node to typed coordinates. The constructor fills the two boxes from the
 * node's current position and shows the limits. The Move button runs tryMove, which checks the
 * text and the limits in a fixed order and passes a valid pair to the editor's moveNodeTo. The
 * dialog closes only after a successful move. Error messages go through the editor's prompts, so
 * they follow whichever prompts the editor was given.
 */
#include "map/movewindow.h"

#include "map/digitbox.h"
#include "map/mapeditor.h"
#include "map/mapprompts.h"
#include "map/mapscene.h"
#include "map/mapview.h"
#include "model/project.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MoveWindow::MoveWindow(MapEditor *editor, int node, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint), m_editor(editor),
      m_node(node)
{
    setWindowTitle(QStringLiteral("Move to..."));
    setModal(true);
    auto *title = new QLabel(QStringLiteral("Select destination coordinates"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_limits = new QLabel(limitText(), this);
    auto *note = new QLabel(QStringLiteral("Coordinates refer to absolute background position, not only the visible part."), this);
    note->setWordWrap(true);
    m_x = new DigitBox(0, 9999, 4, this);
    m_y = new DigitBox(0, 9999, 4, this);
    // A node id with no record leaves both boxes empty. tryMove then reports the missing X.
    if (const Tico *n = editor->project().node(node)) {
        m_x->setText(QString::number(n->x));
        m_y->setText(QString::number(n->y));
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("X"), m_x);
    form->addRow(QStringLiteral("Y"), m_y);
    auto *move = new QPushButton(QStringLiteral("Move"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    move->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(move);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_limits);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // accept runs only on success, so after a failed check the dialog stays open with the typed
    // values.
    connect(move, &QPushButton::clicked, this, [this] {
        if (tryMove())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(300);
}

QString MoveWindow::limitText() const
{
    // The map size comes from the view when there is one, otherwise from the project's background
    // settings. Each maximum is the size minus 64: a map 1024 wide gives X max 960.
    const QSize map = m_editor->view() ? QSize(m_editor->view()->mapWidth(), m_editor->view()->mapHeight())
                                       : QSize(m_editor->project().settings.backgroundWidth,
                                               m_editor->project().settings.backgroundHeight);
    return QStringLiteral("X max:") + QString::number(map.width() - 64) + QStringLiteral(", Y max: ")
         + QString::number(map.height() - 64);
}

bool MoveWindow::tryMove()
{
    MapPrompts &prompts = m_editor->prompts();
    // Without a view both limits are -64, and the range checks below refuse any value above that.
    const int maxX = (m_editor->view() ? m_editor->view()->mapWidth() : 0) - 64;
    const int maxY = (m_editor->view() ? m_editor->view()->mapHeight() : 0) - 64;
    // Trimming makes a box holding only spaces count as empty.
    const QString xs = m_x->text().trimmed(), ys = m_y->text().trimmed();
    if (xs.isEmpty()) {
        prompts.message(this, QStringLiteral("Error: the X coordinate does not exist.\nInsert a numeric value."));
        return false;
    }
    if (ys.isEmpty()) {
        prompts.message(this, QStringLiteral("Error: the Y coordinate does not exist.\nInsert a numeric value."));
        return false;
    }
    bool ok = false;
    // The checks run in this order: X empty, Y empty, X parse, X range, Y parse, Y range. Only the
    // first failure is shown. Example: on an 800-wide map, X "780" exceeds the maximum of 736, so
    // the X message appears and Y is never parsed.
    const int x = xs.toInt(&ok);
    if (!ok) {
        prompts.message(this, QStringLiteral("Error:\nOnly numerical characters are allowed."));
        return false;
    }
    if (x > maxX) {
        prompts.message(this, QStringLiteral("Error:\nX coordinate is outside the background.Insert a smaller value.\n"
                                             "The maximum value is: ") + QString::number(maxX));
        return false;
    }
    const int y = ys.toInt(&ok);
    if (!ok) {
        prompts.message(this, QStringLiteral("Error:\nOnly numerical characters are allowed."));
        return false;
    }
    if (y > maxY) {
        prompts.message(this, QStringLiteral("Error:\nY coordinate is outside the background.Insert a smaller value.\n"
                                             "The maximum value is: ") + QString::number(maxY));
        return false;
    }
    // The editor performs the move. A failed check before this line changes nothing.
    m_editor->moveNodeTo(m_node, x, y);
    return true;
}
