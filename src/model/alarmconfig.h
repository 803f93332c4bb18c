#pragma once

#include "model/tico.h"

#include <array>

// A machine's alarm configuration as one value: which of the eight error
// conditions are watched and which actions each one runs, the per-condition
// action data and the nine condition limits. The properties windows edit a
// working copy of it and write it back in one call.
struct AlarmConfig {
    AlarmMatrix matrix = defaultAlarmMatrix();
    std::array<int, ConditionCount> soundOnce{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<QString, ConditionCount> mailList;
    std::array<QString, ConditionCount> soundFile;
    std::array<QString, ConditionCount> execFile;
    std::array<int, ConditionLimitCount> conditionLimits{5, 10, 10, 10, 2000, 10, 20, 20, 20};

    // The default is a new machine's configuration: condition 0 watched with the
    // notice window and "stop analysing this machine", every other entry off,
    // sounds played once, no lists or files, the limits 5, 10, 10, 10, 2000, 10, 20, 20, 20.
    AlarmConfig() = default;

    static AlarmConfig fromNode(const Tico &node);
    void writeTo(Tico &node) const;

    bool isOn(int condition, int column) const { return matrix[size_t(condition)][size_t(column)] >= 0; }
    bool operator==(const AlarmConfig &other) const = default;
};
