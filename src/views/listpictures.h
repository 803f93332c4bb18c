#pragma once

#include <QPixmap>

// The list's own pictures (the project's SVG drawings), rendered once per size.
namespace ListPictures {

// The row's state background (grey for states 0 and 3, green, red), stretched to a size.
QPixmap stateBackground(int analysisState, const QSize &size);
QPixmap selectionMarker();
QPixmap zoom(bool pressed);
QPixmap reset(bool pressed);
QPixmap sortArrow(bool descending);

} // namespace ListPictures
