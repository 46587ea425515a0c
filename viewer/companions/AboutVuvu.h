#pragma once

class QSplashScreen;

// The picture shown while the viewer starts.
QSplashScreen *ShowSplash();
