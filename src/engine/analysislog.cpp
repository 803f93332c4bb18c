// The engine's entries in the live log and the saves of the day's file.
#include "engine/analysisengine.h"

#include "engine/livelog.h"

QDateTime AnalysisEngine::now() const
{
    return m_log ? m_log->now() : QDateTime::currentDateTime();
}

void AnalysisEngine::logEntry(const LogRuns &runs)
{
    if (m_log)
        m_log->AppendEntry(runs);
}

// "Beginning of the Network analysis" and its kind: the time stamp navy, the text navy bold.
void AnalysisEngine::logAnalysisEvent(const QString &text)
{
    if (!m_log)
        return;
    m_log->AppendEntry({m_log->timeStamp(), {text + QStringLiteral(".\r\n"), LogColor::Navy, true}});
    m_log->SaveDailyLog();
}

void AnalysisEngine::saveLog()
{
    if (m_log)
        m_log->SaveDailyLog();
}
