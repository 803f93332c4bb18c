#pragma once

#include <QList>
#include <QString>

// A command the model refuses, or refuses in part. The GUI shows refusalText()
// in a plain message box; the model never shows anything itself.
enum class Refusal {
    LinkNeedsSelection,
    UnlinkNeedsSelection,
    LinkLocalHasParent,
    LinkImpossible,
    LinkSelf,
    UnlinkNotAdjacent,
    UnlinkSelf,
    DeleteNeedsSelection,
    PortsBeingAnalysed,
    InsertBeforeImpossible,
    CloseWhilePortsAnalysed,
    OpenWhilePortsAnalysed,
};

using Refusals = QList<Refusal>;

QString refusalText(Refusal refusal);
