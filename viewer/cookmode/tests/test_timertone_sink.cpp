// The end-of-timer tone played through Qt Multimedia's default output into
// a PulseAudio null sink this test starts, and recorded from its monitor.
#include "PcmOutput.h"
#include "TimerTone.h"

#include <QMediaDevices>
#include <QAudioDevice>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs a private pulseaudio server whose home and runtime directories are a temporary directory;
// it has a null sink named ks_null and a unix socket that accepts anonymous clients.
class NullSinkServer
{
public:
    NullSinkServer()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        // Without pulseaudio the socket stays empty, running() is false and the test is skipped.
        if (exe.isEmpty())
            return;
        socket = m_dir.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
        // The server is started without the caller's session bus address.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(exe, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                              QStringLiteral("--log-level=error"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=ks_null"),
                              QStringLiteral("-L"),
                              QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!m_process.waitForStarted(5000))
            socket.clear();
        // Waits up to 100 × 50 ms = 5 s for the server to create its socket file.
        for (int i = 0; i < 100 && !socket.isEmpty() && !QFile::exists(socket); ++i)
            QTest::qWait(50);
    }
    ~NullSinkServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool running() const { return !socket.isEmpty() && QFile::exists(socket); }
    QString server() const { return QStringLiteral("unix:") + socket; }

    QString socket;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

TEST(TimerToneSink, TheToneReachesTheAudioDevice)
{
    NullSinkServer pulse;
    if (!pulse.running())
        GTEST_SKIP() << "pulseaudio is not installed (scripts/setup.sh installs it)";
    // Before Qt Multimedia looks for its devices.
    qputenv("PULSE_SERVER", pulse.server().toUtf8());
    ASSERT_FALSE(QMediaDevices::defaultAudioOutput().isNull());

    QProcess recorder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), pulse.server());
    recorder.setProcessEnvironment(env);
    // parec records the null sink's monitor in the format the check reads: 16-bit little-endian
    // mono at 22050 Hz.
    recorder.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("ks_null.monitor"),
                                            QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                            QStringLiteral("--rate=22050"), QStringLiteral("--channels=1")});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    // Gives the recorder time to start before the tone plays.
    QTest::qWait(300);

    TimerTone tone;
    ASSERT_TRUE(tone.play());
    // Waits until the tone has been handed to the device and the output reports that all of it was
    // played.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tone.handedOver() && tone.output()->heardAll(); }, 5000));
    QTest::qWait(300);
    recorder.terminate();
    recorder.waitForFinished(3000);
    const QByteArray pcm = recorder.readAllStandardOutput();
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    int peak = 0;
    qsizetype loud = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i) {
        peak = std::max(peak, std::abs(int(s[i])));
        // Counts the samples louder than 4000.
        loud += std::abs(int(s[i])) > 4000;
    }
    EXPECT_GT(peak, 10000) << "recorded " << pcm.size() << " bytes";
    // well over a quarter second of the three beeps came through
    EXPECT_GT(loud, 22050 / 4);
}

} // namespace
