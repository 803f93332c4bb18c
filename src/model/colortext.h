#pragma once

#include <QString>

#include <optional>

// Colours in the core are 0x00BBGGRR integers (blue, green, red).
using BgrColor = quint32;

// The project file names twenty colours; any other is "$" and eight hex digits.
QString colorToText(BgrColor color);
// Accepts the twenty names, "$" hexadecimal, "0x" hexadecimal and decimal.
std::optional<BgrColor> colorFromText(QStringView text);
