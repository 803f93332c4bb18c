/*
 * Renders the SVG resources into pixmaps of the asked size, and icons from three such sizes,
 * keeping each result in a cache keyed by name and size.
 */
#include "shell/pictures.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

QIcon Pictures::icon(const QString &name)
{
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(pixmap(name, QSize(size, size)));
    return icon;
}

QPixmap Pictures::pixmap(const QString &name, QSize size)
{
    static QHash<QString, QPixmap> cache;
    // For example, "splash" at 502x250 is cached as "splash@502x250"; the null pixmap of an
    // unknown name is cached too, so that resource lookup fails only once per size.
    const QString key = name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QSvgRenderer renderer(QStringLiteral(":/pictures/shell/%1.svg").arg(name));
    QPixmap pm;
    if (renderer.isValid()) {
        pm = QPixmap(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        renderer.render(&p);
    }
    cache.insert(key, pm);
    return pm;
}
