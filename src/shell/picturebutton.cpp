#include "shell/picturebutton.h"

#include "shell/pictures.h"

#include <QPainter>

PictureButton::PictureButton(const QString &name, const QString &base, QWidget *parent)
    : QAbstractButton(parent)
    , m_base(base)
{
    setObjectName(name);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTipDuration(5000);
}

void PictureButton::setLit(bool lit)
{
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
}

QString PictureButton::look() const
{
    // A lit picture keeps showing the analysis state while its command is disabled
    // (PauseON while paused); only an unlit one shows the disabled look.
    if (isDown() && isEnabled())
        return QStringLiteral("pressed");
    if (m_lit)
        return QStringLiteral("on");
    return isEnabled() ? QStringLiteral("off") : QStringLiteral("disabled");
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, Pictures::pixmap(m_base + QLatin1Char('-') + look(), size()));
}
