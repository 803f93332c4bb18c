#pragma once

#include "engine/rtf.h"

#include <QColor>

class QTextEdit;

// 0x00BBGGRR as a QColor.
QColor bgrToColor(BgrColor color);
// Appends coloured runs at the end of a rich-text view ("\r\n" as one line break); ends not bold.
void appendRuns(QTextEdit *view, const LogRuns &runs);
