#pragma once

#include <QPixmap>
#include <QString>

// The map's pictures: the project's own SVG drawings rendered at the sizes the
// map, the overview, the list and the pickers use, cached after the first use.
namespace MapPictures {

// A node type's icon (0..12) at 24, 32 or 64 pixels; the selected look is the normal one tinted blue.
QPixmap icon(int nodeType, int size, bool selected = false);
// The 16 x 8 LEDs.
QPixmap led(bool green, bool on);
// Warning overlays: missing address (state 0) or excluded (state 3), in the small
// (16 x 16), list (24 x 24) or panel (35 x 31) size.
enum class OverlaySize { Small, List, Panel };
QPixmap missingAddress(OverlaySize size);
QPixmap excluded(OverlaySize size);
// Port-scan indicator frames, 13 x 13: 0 is off, 1..3 the animation.
QPixmap scanFrame(int frame);
// The medium panel's background, 76 x 62, normal and selected.
QPixmap panelBackground(bool selected);
// The mini graph's empty background, 30 x 16.
QPixmap graphBackground();
// Renders any of the map's SVG files by base name ("pc", "LedVerdeON", ...) at a size.
QPixmap render(const QString &name, int width, int height);

// The pick-mode cursor (cursor 100): "cursors/mira.cur" in the program's folder
// when there is one, else the built-in one; its hot spot is the centre.
QCursor pickCursor();

} // namespace MapPictures
