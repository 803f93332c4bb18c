#pragma once

#include <QColor>

// A project colour (0x00BBGGRR) as the map paints it. The map keeps its own name for
// this: the alarm windows' converter lives in a library the map does not link.
inline QColor mapColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
