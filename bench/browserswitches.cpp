// Prints the switches the viewer starts Qt WebEngine with in this
// environment (the user's QTWEBENGINE_CHROMIUM_FLAGS included), so that the
// start script starts its bare page view with the very same ones. A program
// of its own: the floor program stays free of the viewer's libraries.

#include "ViewerLaunch.h"

#include <QtGlobal>

#include <cstdio>
#include <optional>

#include <unistd.h>

int main()
{
    const std::optional<QByteArray> given = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")
        ? std::optional<QByteArray>(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        : std::nullopt;
    const QByteArray switches = ViewerLaunch::browserSwitches(given, geteuid() == 0);
    std::printf("%s\n", switches.constData());
    return 0;
}
