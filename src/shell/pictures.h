#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The program's own pictures (SVG files in the resources), rendered at the size asked.
namespace Pictures {
// ":/pictures/<name>.svg" at that size; a null pixmap for an unknown name.
QPixmap pixmap(const QString &name, QSize size);
}
