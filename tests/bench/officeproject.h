/*
 * Builds an office fixture from three parts: a painted 1800 by 1100 floor-plan image, a table of
 * machines placed on it, and a helper that turns a last byte into an address on 10.213.2.x. The
 * plan is drawn in layers: paper and grid first, then floors and corridor, then walls, door gaps
 * and swings, furniture and finally labels. Each later layer must come after the earlier ones, or
 * the floors would cover the walls. Each table entry's parent field points to an earlier entry in
 * the same table, so the order of entries matters.
 */
#pragma once

// The office of the README's pictures: a floor plan of a small office and the
// machines on it, with their links, states and answers.

#include "model/address.h"
#include "model/project.h"

#include <QImage>
#include <QPainter>

namespace OfficeProject {

// A floor plan of a small office, drawn as an architect's sketch would be.
inline QImage drawFloorPlan()
{
    QImage plan(1800, 1100, QImage::Format_RGB32);
    plan.fill(QColor(0xFB, 0xFA, 0xF6));
    QPainter p(&plan);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE8, 0xE6, 0xDE), 1));
    // The grid lines are spaced 30 px apart, giving 60 vertical and 37 horizontal lines.
    for (int x = 0; x < 1800; x += 30) p.drawLine(x, 0, x, 1100);
    for (int y = 0; y < 1100; y += 30) p.drawLine(0, y, 1800, y);
    const QColor wall(0x44, 0x4A, 0x52);
    p.setPen(QPen(wall, 10, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    p.drawRect(40, 40, 1720, 1020);
    struct Room { QRect r; const char *name; QColor floor; };
    // The top row spans y 40 to 420 and the bottom row y 620 to 1060. The band between them is the
    // corridor filled below.
    const Room rooms[] = {
        {{40, 40, 420, 380}, "RECEPTION", QColor(0xF3, 0xEE, 0xE2)},
        {{460, 40, 520, 380}, "OPEN OFFICE A", QColor(0xEE, 0xF2, 0xF6)},
        {{980, 40, 380, 380}, "MEETING ROOM", QColor(0xF1, 0xEF, 0xF7)},
        {{1360, 40, 400, 380}, "SERVER ROOM", QColor(0xE6, 0xEE, 0xE9)},
        {{40, 620, 560, 440}, "OPEN OFFICE B", QColor(0xEE, 0xF2, 0xF6)},
        {{600, 620, 420, 440}, "MANAGEMENT", QColor(0xF5, 0xF0, 0xEA)},
        {{1020, 620, 340, 440}, "PRINT / COPY", QColor(0xF2, 0xF2, 0xF2)},
        {{1360, 620, 400, 440}, "STORAGE", QColor(0xEC, 0xEA, 0xE4)},
    };
    for (const Room &room : rooms)
        p.fillRect(room.r.adjusted(5, 5, -5, -5), room.floor);
    p.fillRect(QRect(45, 425, 1710, 190), QColor(0xF8, 0xF6, 0xF0));
    p.setPen(QPen(wall, 8, Qt::SolidLine, Qt::SquareCap));
    for (const Room &room : rooms)
        p.drawRect(room.r);
    // Short strokes in the paper colour, 70 px wide, erase a gap in the wall at each door.
    p.setPen(QPen(QColor(0xFB, 0xFA, 0xF6), 10));
    const QPoint doors[] = {{250, 420}, {720, 420}, {1170, 420}, {1560, 420}, {320, 620}, {810, 620}, {1190, 620}, {1560, 620}};
    for (QPoint d : doors) p.drawLine(d.x() - 35, d.y(), d.x() + 35, d.y());
    p.setPen(QPen(QColor(0x9A, 0xA0, 0xA8), 1.5, Qt::DashLine));
    for (QPoint d : doors) {
        // Doors at y 420 are on the top rooms and those at y 620 on the bottom rooms. Angles are
        // in sixteenths of a degree, so the swing goes up for the top doors and down for the
        // bottom ones. For door (250,420), the rectangle is (180,350,140,140), whose centre is the
        // door point, with a radius of 70.
        const bool up = d.y() < 500;
        p.drawArc(QRect(d.x() - 35, d.y() - 70, 140, 140).translated(-35, 0), 0, up ? 90 * 16 : -90 * 16);
    }
    p.setPen(QPen(QColor(0xA8, 0x9A, 0x86), 2));
    p.setBrush(QColor(0xE4, 0xD8, 0xC4));
    for (int i = 0; i < 3; ++i) for (int j = 0; j < 2; ++j) p.drawRect(520 + i * 150, 120 + j * 150, 110, 60);
    for (int i = 0; i < 3; ++i) for (int j = 0; j < 2; ++j) p.drawRect(110 + i * 160, 720 + j * 170, 110, 60);
    p.drawRoundedRect(1040, 160, 260, 120, 40, 40);
    p.drawRect(90, 150, 200, 70);
    p.drawRect(680, 760, 200, 80);
    p.setBrush(QColor(0xC9, 0xD2, 0xDB));
    // These shapes fall inside the server room's bounds (x 1360 to 1760, y 40 to 420), and the
    // next row falls inside the storage room's bounds.
    for (int i = 0; i < 4; ++i) p.drawRect(1400 + i * 85, 90, 60, 110);
    for (int i = 0; i < 3; ++i) p.drawRect(1420 + i * 110, 700, 80, 300);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(22);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(QColor(0x8A, 0x92, 0x9C));
    for (const Room &room : rooms)
        p.drawText(room.r.adjusted(16, 0, 0, -16), Qt::AlignLeft | Qt::AlignBottom, QString::fromLatin1(room.name));
    p.drawText(QRect(60, 500, 600, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CORRIDOR"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(1500, 1066, 280, 30), Qt::AlignRight, QStringLiteral("FLOOR 2 - SCALE 1:100"));
    return plan;
}

// type, icon size, map place, parent (index in this table, -1 none), state
// (1 answering, 2 not answering, 0 no address, 3 excluded), name, last byte of
// the address (0: none), typical answer in ms (0: it times out)
struct Machine {
    int type, size, x, y, parent, state;
    const char *name;
    int host;
    int typical;
};

// There are 22 entries, and entry 0 is the only one without a parent. Every parent index is lower
// than its child's, so adding the entries in order always finds the parent already present.
inline const Machine Machines[] = {
    {0, 5, 1450, 230, -1, 1, "ADMIN-WS", 2, 1},
    {7, 4, 1600, 250, 0, 1, "Edge router", 1, 3},
    {11, 3, 1660, 120, 1, 1, "Fibre modem", 254, 38},
    {8, 5, 1250, 470, 0, 1, "Core switch", 3, 2},
    {3, 4, 1390, 330, 3, 1, "File server", 10, 6},
    {4, 4, 1580, 340, 3, 1, "NAS backup", 11, 140},
    {5, 2, 1660, 440, 3, 3, "Media rack", 12, 9},
    {9, 4, 560, 470, 3, 1, "Hub office A", 20, 4},
    {1, 4, 500, 250, 7, 1, "PC-A01", 21, 12},
    {1, 3, 680, 250, 7, 2, "PC-A02", 22, 0},
    {2, 4, 840, 250, 7, 1, "Laptop-A03", 23, 65},
    {10, 1, 1040, 500, 3, 1, "OF conv", 30, 2},
    {8, 4, 300, 660, 11, 1, "Switch office B", 31, 5},
    {1, 4, 100, 830, 12, 1, "PC-B01", 32, 18},
    {2, 3, 300, 900, 12, 0, "Laptop-B02", 0, 0},
    {1, 2, 460, 860, 12, 2, "PC-B03", 34, 0},
    {1, 4, 700, 680, 3, 1, "PC-Manager", 40, 25},
    {6, 5, 1100, 700, 3, 1, "Printer 2F", 50, 90},
    {6, 1, 1260, 760, 3, 3, "Old plotter", 51, 0},
    {12, 4, 120, 110, 3, 1, "Cam reception", 60, 220},
    {12, 3, 1660, 960, 3, 2, "Cam storage", 61, 0},
    {1, 4, 250, 250, 19, 1, "Reception PC", 62, 30},
};

inline QString address(int host)
{
    return paddedFromIPv4((10u << 24) | (213u << 16) | (2u << 8) | quint32(host));
}

} // namespace OfficeProject
