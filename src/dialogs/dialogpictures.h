#pragma once

#include <QPixmap>

// The pictures of the properties window: the project's own SVG drawings,
// rendered at the size asked for and cached.
namespace DialogPictures {

// The action picture of a matrix column 1..6 (notice window, sound, e-mail,
// execute, stop this machine, stop the analysis), "on" or "off".
QPixmap action(int column, bool on, int size = 28);

} // namespace DialogPictures
