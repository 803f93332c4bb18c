/*
 * Renders a project SVG for an action column into a square pixmap and keeps it in a function-local
 * cache keyed by file name and size.
 */
#include "dialogs/dialogpictures.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace DialogPictures {

QPixmap action(int column, bool on, int size)
{
    static QHash<QString, QPixmap> cache;
    const QString name = QStringLiteral("accion") + QString::number(column) + (on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    const QString key = name + QLatin1Char('@') + QString::number(size);
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/pictures/dialogs/") + name + QStringLiteral(".svg"));
    // A missing or invalid SVG leaves the image transparent, and that blank pixmap is cached as
    // well.
    if (svg.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, size, size));
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace DialogPictures
