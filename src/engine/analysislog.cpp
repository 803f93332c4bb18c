// The engine's entries in the live log.
#include "engine/analysisengine.h"

void AnalysisEngine::logEntry(const QList<Piece> &pieces)
{
    Q_UNUSED(pieces);
}

void AnalysisEngine::logAnalysisEvent(const QString &text)
{
    Q_UNUSED(text);
}

void AnalysisEngine::saveLog()
{
}
