#pragma once

// What the cooking mode's tests share: a clock they move themselves, a
// session on a settings file of their own, and a short recipe.

#include "CookRecipe.h"
#include "CookSession.h"
#include "DesktopNotice.h"
#include "MonotonicClock.h"
#include "PcmOutput.h"
#include "TimerTone.h"

#include <QTemporaryDir>

#include <memory>

class FakeClock final : public MonotonicClock
{
public:
    qint64 now = 1'000'000;
    qint64 nowMs() const override { return now; }
    void advanceSeconds(double s) { now += qint64(s * 1000); }
};

inline QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// 宫保鸡丁, cut short: a preparation card, five steps (two with times, one
// with a range) and a tip.
inline CookRecipe sampleRecipe(const QString &name = u8("宫保鸡丁"))
{
    return CookRecipe(name, u8("鸡胸肉 300克\n花生米 50克\n干辣椒 10个\n生抽 1勺，醋 1勺\n盐 适量"),
                      u8("1. 鸡胸肉切丁，加盐腌10分钟。\n"
                         "2. 花生米小火炸3-5分钟，捞出。\n"
                         "3. 干辣椒剪段。\n"
                         "4. 下鸡丁滑炒，加生抽和醋，焖2分钟。\n"
                         "5. 放入花生米拌匀出锅。\n"
                         "提示：花生米最后放才脆。"));
}

// A session whose tone goes to memory and whose alarms come back as
// alarmMessage (no desktop notice).
struct SessionFixture
{
    QTemporaryDir dir;
    FakeClock clock;
    MemoryPcmOutput *toneOutput = nullptr;
    std::unique_ptr<CookSession> session;

    SessionFixture() { restart(); }
    QString iniPath() const { return dir.filePath(QStringLiteral("cookbook.ini")); }
    // A new session on the same settings file, as after a restart.
    void restart()
    {
        session.reset();
        auto tone = std::make_unique<TimerTone>([this] {
            auto out = std::make_unique<MemoryPcmOutput>();
            toneOutput = out.get();
            return out;
        });
        session = std::make_unique<CookSession>(iniPath(), clock, nullptr, std::move(tone), nullptr);
    }
};
