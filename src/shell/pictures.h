#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's own pictures (SVG files in the resources), rendered at the size asked.
namespace Pictures {
// ":/pictures/<name>.svg" at that size; a null pixmap for an unknown name.
QPixmap pixmap(const QString &name, QSize size);
// The picture as an icon for menus and tool buttons (16, 24 and 32 pixels).
QIcon icon(const QString &name);
}
