/*
 * Renders the list's SVG pictures from the application's resources into pixmaps, caching each one
 * by picture name and pixel size so that repeated paints reuse the same pixmap. The public
 * functions only choose the picture name and the size.
 */
#include "views/listpictures.h"

#include "model/tico.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace ListPictures {

namespace {

QPixmap render(const QString &name, const QSize &size)
{
    static QHash<QString, QPixmap> cache;
    // Keys look like "marker@8x20"; the same picture at another size is rendered and cached
    // separately.
    const QString key = name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
    auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so a missing or invalid SVG still yields a transparent pixmap
    // of the requested size, and that result is cached as well.
    image.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/pictures/list/") + name + QStringLiteral(".svg"));
    if (svg.isValid()) {
        // The aspect ratio is ignored so the drawing fills the whole size; row backgrounds stretch
        // to the size they are asked for.
        svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace

QPixmap stateBackground(int analysisState, const QSize &size)
{
    // Any state other than answering or not answering gets the grey background.
    switch (analysisState) {
    case StateAnswering:
        return render(QStringLiteral("row-green"), size);
    case StateNotAnswering:
        return render(QStringLiteral("row-red"), size);
    default:
        return render(QStringLiteral("row-grey"), size);
    }
}

QPixmap selectionMarker()
{
    return render(QStringLiteral("marker"), QSize(8, 20));
}

QPixmap zoom(bool pressed)
{
    return render(pressed ? QStringLiteral("zoom-pressed") : QStringLiteral("zoom"), QSize(16, 16));
}

QPixmap reset(bool pressed)
{
    return render(pressed ? QStringLiteral("reset-pressed") : QStringLiteral("reset"), QSize(16, 16));
}

QPixmap sortArrow(bool descending)
{
    return render(descending ? QStringLiteral("arrow-down") : QStringLiteral("arrow-up"), QSize(9, 6));
}

} // namespace ListPictures
