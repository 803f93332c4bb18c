/*
 * Renders the map's SVG drawings into pixmaps at fixed sizes and keeps every result in one
 * process-wide cache keyed by drawing name and size, so a repeated request returns the stored
 * pixmap instead of rendering again. The icon, LED, overlay, scan-frame and background helpers all
 * go through render; the selected icon look is a tinted copy of the plain render, cached under its
 * own key. The pick cursor is built once, from the first cursor file that loads among several
 * places, with a stock cross as the last resort.
 */
#include "map/mappictures.h"

#include "model/tico.h"

#include <QCursor>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace MapPictures {

namespace {

// A function-local static, so the cache is created on first use; render and icon share it, and
// nothing ever removes an entry, so it grows by one pixmap per distinct name and size.
QHash<QString, QPixmap> &cache()
{
    static QHash<QString, QPixmap> pictures;
    return pictures;
}

QString svgPath(const QString &name)
{
    return QStringLiteral(":/pictures/map/") + name + QStringLiteral(".svg");
}

// The selected look: the picture kept where it is opaque, its colours pulled toward a clear blue.
QPixmap tintBlue(const QPixmap &source)
{
    // Premultiplied ARGB lets the painter composite the fill against the picture's own alpha.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    // SourceAtop paints only where the picture already has alpha and keeps that alpha, so
    // transparent surroundings stay transparent and only the drawing turns blue.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(image.rect(), QColor(40, 110, 235, 115));
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

QPixmap render(const QString &name, int width, int height)
{
    // The key holds both dimensions, so one drawing at two sizes gets two entries: "pc" at 32 x 32
    // is stored as "pc@32x32".
    const QString key = name + QLatin1Char('@') + QString::number(width) + QLatin1Char('x') + QString::number(height);
    auto it = cache().constFind(key);
    if (it != cache().cend())
        return *it;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A missing or unreadable drawing leaves the image fully transparent, and that blank pixmap of
    // the requested size is still cached and returned, never a null pixmap.
    QSvgRenderer svg(svgPath(name));
    if (svg.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        svg.render(&p, QRectF(0, 0, width, height));
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    cache().insert(key, pixmap);
    return pixmap;
}

QPixmap icon(int nodeType, int size, bool selected)
{
    // Any type outside the table falls back to type 1's icon, so nodeIconName only ever sees a
    // valid type.
    if (nodeType < 0 || nodeType >= NodeTypeCount)
        nodeType = 1;
    const QString name = nodeIconName(nodeType);
    if (!selected)
        return render(name, size, size);
    // "pcSel@32" cannot clash with a render key, because render keys always end in "x" and a
    // height after the width.
    const QString key = name + QStringLiteral("Sel@") + QString::number(size);
    auto it = cache().constFind(key);
    if (it != cache().cend())
        return *it;
    // Tinting goes through render, so the plain picture of that size is cached as a side effect.
    QPixmap tinted = tintBlue(render(name, size, size));
    cache().insert(key, tinted);
    return tinted;
}

QPixmap led(bool green, bool on)
{
    return render(QString::fromLatin1(green ? "LedVerde" : "LedRojo") + QString::fromLatin1(on ? "ON" : "OFF"), 16, 8);
}

// There is no default case: Panel breaks out of the switch, and so does any other value, to the 35
// x 31 return.
static QPixmap overlay(const char *name, OverlaySize size)
{
    switch (size) {
    case OverlaySize::Small:
        return render(QString::fromLatin1(name), 16, 16);
    case OverlaySize::List:
        return render(QString::fromLatin1(name), 24, 24);
    case OverlaySize::Panel:
        break;
    }
    return render(QString::fromLatin1(name), 35, 31);
}

QPixmap missingAddress(OverlaySize size)
{
    return overlay("IPerror", size);
}

QPixmap excluded(OverlaySize size)
{
    return overlay("Prohibido", size);
}

QPixmap scanFrame(int frame)
{
    static const char *names[] = {"scanOFF", "scan1", "scan2", "scan3"};
    // qBound clamps out-of-range frames: -1 shows the off frame and 7 shows frame 3.
    return render(QString::fromLatin1(names[qBound(0, frame, 3)]), 13, 13);
}

QPixmap panelBackground(bool selected)
{
    return render(QString::fromLatin1(selected ? "FondoIcoSel" : "FondoIco"), 76, 62);
}

QPixmap graphBackground()
{
    return render(QStringLiteral("FondoGraf"), 30, 16);
}

QCursor pickCursor()
{
    // The static lambda runs once per process, on the first call; every later call returns a copy
    // of the same cursor.
    static QCursor cursor = [] {
        QPixmap picture;
        const QString local = QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("cursors/mira.cur"));
        const QByteArray home = qgetenv("CENTINEX_HOME");
        const QString homeFile = QString::fromLocal8Bit(home) + QStringLiteral("/cursors/mira.cur");
        // The environment folder is tried first, then the application data location, then the
        // built-in resource. The loop stops at the first file that exists and loads as a cur;
        // locate returns an empty string when nothing is found, hence the isEmpty check.
        for (const QString &path : {homeFile, local, QStringLiteral(":/cursors/mira.cur")}) {
            if (!path.isEmpty() && QFile::exists(path) && picture.load(path, "cur"))
                break;
        }
        if (picture.isNull())
            return QCursor(Qt::CrossCursor);
        // The hot spot is half the picture's size, so a 32 x 32 cursor aims at (16, 16).
        return QCursor(picture, picture.width() / 2, picture.height() / 2);
    }();
    return cursor;
}

} // namespace MapPictures
