#pragma once

// The times written in a recipe step ("焖20分钟", "小火炖1个半小时",
// "煮3-5分钟"), read so that each can start a kitchen timer. Pure text work.

#include <QList>
#include <QString>

struct StepDuration
{
    qint64 seconds = 0;            // the upper end of a range
    QString label;                 // as written: "20分钟", "1个半小时", "3-5分钟"
    QString verb;                  // what is done meanwhile ("焖", "蒸"); may be empty
    qsizetype at = -1, length = 0; // where the label stands in the step text
    bool fromRange = false;        // "煮3-5分钟": the upper end was taken
};

// Every time in the step, in the order written. Amounts of doneness or
// share ("三分熟", "七分满", "十分入味") and times that say when something
// happens rather than how long ("出锅20分钟前", "20分钟内") are not read;
// "五分钟后翻面" is a time to wait. Nothing longer than two days.
QList<StepDuration> FindStepDurations(const QString &stepText);

// A length of time as a timer shows it: "20分钟", "1小时30分钟", "45秒".
QString TimerLengthText(qint64 seconds);

// A countdown: "19:58", "1:05:00".
QString CountdownText(qint64 seconds);
