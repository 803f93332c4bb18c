/*
 * Copies a machine's alarm fields between a Tico and an AlarmConfig value, field for field, so
 * writeTo after fromNode leaves the node as it was.
 */
#include "model/alarmconfig.h"

AlarmConfig AlarmConfig::fromNode(const Tico &node)
{
    AlarmConfig c;
    c.matrix = node.alarmMatrix;
    c.soundOnce = node.soundOnce;
    c.mailList = node.mailList;
    c.soundFile = node.soundFile;
    c.execFile = node.execFile;
    c.conditionLimits = node.conditionLimits;
    return c;
}

void AlarmConfig::writeTo(Tico &node) const
{
    node.alarmMatrix = matrix;
    node.soundOnce = soundOnce;
    node.mailList = mailList;
    node.soundFile = soundFile;
    node.execFile = execFile;
    node.conditionLimits = conditionLimits;
}
