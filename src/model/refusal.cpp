/*
 * Maps each kind of refused command to the English message the GUI shows for it. The texts use
 * "\n" to break long messages into lines in the message box.
 */
#include "model/refusal.h"

QString refusalText(Refusal refusal)
{
    // Every Refusal enumerator has its own case, so a new enumerator needs a text added here as
    // well.
    switch (refusal) {
    case Refusal::LinkNeedsSelection:
        return QStringLiteral("Error: you must select one or more machines before link to others.");
    case Refusal::UnlinkNeedsSelection:
        return QStringLiteral("Error: you must select one or more machines before unlink from others.");
    case Refusal::LinkLocalHasParent:
        return QStringLiteral("Error: Some of the machines that you try to connect to the Local machine come "
                              "from another machine. \nYou Must eliminate the connection first.");
    case Refusal::LinkImpossible:
        return QStringLiteral("Error: Impossible to connect some machines. \nTwo machines that come from "
                              "another one cannot be connected.");
    case Refusal::LinkSelf:
        return QStringLiteral("Error: A machine cannot be connected to itself. \nRepeat the operation and "
                              "select another machine");
    case Refusal::UnlinkNotAdjacent:
        return QStringLiteral("Error: Some machines could not be separated. \nTo separate some machines, they "
                              "must be located correlatively.");
    case Refusal::UnlinkSelf:
        return QStringLiteral("Error: A machine cannot be separated from itself. \nRepeat the operation and "
                              "select another machine");
    case Refusal::DeleteNeedsSelection:
        return QStringLiteral("Error:\nNo machine selected.\nSelect one or more machines to delete.");
    case Refusal::PortsBeingAnalysed:
        return QStringLiteral("Error: One or more machines cannot be eliminated from the branch \nbecause their "
                              "ports are being analyzed. \nTo eliminate them, you must stop the ports analysis.");
    case Refusal::InsertBeforeImpossible:
        return QStringLiteral("Error: It is not possible to insert a machine before. \nThe selected machine is "
                              "the Local machine, or is a non connected machine.");
    case Refusal::CloseWhilePortsAnalysed:
        return QStringLiteral("Error: This project cannot be closed now. \nIn the present project, ports of one "
                              "or more machines are being analyzed. \nTo close it, you must stop the ports analysis.");
    case Refusal::OpenWhilePortsAnalysed:
        return QStringLiteral("Error: Cannot open a project now. \nIn the current project, ports of one or more "
                              "machines are being analyzed. \nTo load a project, you must stop the ports analysis.");
    }
    // Reached only for a value outside the listed enumerators, which gets an empty text.
    return QString();
}
