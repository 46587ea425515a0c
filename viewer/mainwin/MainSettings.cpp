// cookbook.ini: read once when the window is created, written once when it
// closes. Fonts and colours travel through the controls themselves, so what
// the settings window changes during the run is what gets written.
#include "MainWin.h"

#include "ControlLook.h"
#include "LimitedSplitter.h"
#include "MainSettings.h"
#include "ScreenFit.h"
#include "ProgramDir.h"
#include "ShowCookBook.h"
#include "WindowLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QTreeWidget>

namespace MainSettings {
namespace {

// A saved size below either minimum is replaced as a whole by the default size.
constexpr int MinWidth = 200;
constexpr int MinHeight = 150;
constexpr int DefaultWidth = 800;
constexpr int DefaultHeight = 600;
constexpr int GripHeight = 20; // of the top edge that must lie on a screen
constexpr int GripWidth = 100;

} // namespace

// Steps: fix a too-small size, then cap width and height at the largest of any screen, which may
// come from different screens. The window moves to 30, 30 on the first screen when no screen shows
// enough of its top strip. A window touching exactly one screen is then fitted inside it. Example:
// 900 x 700 at x 5000 with one 1920 x 1040 screen: the strip misses the screen, so the window goes
// to 30, 30 and is fitted.
QRect placeOnScreen(const QRect &wanted, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return wanted;
    QSize size = wanted.size();
    if (size.width() < MinWidth || size.height() < MinHeight)
        size = QSize(DefaultWidth, DefaultHeight);
    QSize largest;
    for (const QRect &screen : screens)
        largest = largest.expandedTo(screen.size());
    size = size.boundedTo(largest);

    QRect placed(wanted.topLeft(), size);
    const QRect grip(placed.topLeft(), QSize(size.width(), GripHeight));
    bool gripShown = false;
    for (const QRect &screen : screens) {
        const QRect onScreen = grip.intersected(screen);
        // The strip counts as shown when one screen holds its full 20 rows and at least 100 of its
        // columns, or its whole width for a narrower window.
        gripShown = gripShown || (onScreen.height() >= GripHeight && onScreen.width() >= qMin(GripWidth, size.width()));
    }
    if (!gripShown)
        placed.moveTopLeft(screens.first().topLeft() + QPoint(30, 30));

    // A window on one screen only is kept wholly on it (the first start's
    // 30, 30, 800 x 600 on a screen of 800 x 600 would hide its bottom);
    // one the user spread over several screens stays as it was.
    const QRect *only = nullptr;
    int touched = 0;
    for (const QRect &screen : screens) {
        if (screen.intersects(placed)) {
            only = &screen;
            ++touched;
        }
    }
    if (touched == 1)
        placed = ScreenFit::fitInside(placed, *only);
    return placed;
}

// An empty setting gives the default style. A path with a drive letter keeps only its file name
// under style/, so D:/themes/blue.css becomes style/blue.css before ResolveStylePath resolves it
// against appDir.
QString cssFileFromSetting(const QString &appDir, const QString &setting)
{
    QString path = setting.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        path = QStringLiteral("Style/softgreen.css");
    const bool windowsDrive = path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
    if (windowsDrive)
        path = QStringLiteral("style/") + QFileInfo(path).fileName();
    return ResolveStylePath(appDir, path);
}

// A file inside appDir is saved relative to it, for example appDir/style/a.css as style/a.css; any
// other file is saved as a cleaned absolute path. The prefix comparison is case-sensitive. An
// empty name is saved empty and is read back as the default.
QString cssFileToSetting(const QString &appDir, const QString &cssFile)
{
    if (cssFile.isEmpty())
        return cssFile;
    QString path = cssFile;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = QDir::cleanPath(path);
    const QString root = QDir::cleanPath(appDir) + QLatin1Char('/');
    if (path.startsWith(root))
        return path.mid(root.size());
    return path;
}

} // namespace MainSettings

// The trees whose looks the file keeps; the other result lists copy theirs.
QList<QWidget *> TMainForm::savedTrees() const
{
    // Each tree's objectName names its entries in the file, for reading and writing alike.
    return {BrwTreeView, TodayMenuTree, SearchNameTreeView};
}

void TMainForm::Readini()
{
    const IniFile ini(ProgramDir::cookbookIni(AppDir));

    QList<QRect> screens;
    // The primary screen goes first, so that placeOnScreen's fallback corner lies on it.
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    }
    const QRect bounds = MainSettings::placeOnScreen(ReadFormBounds(ini, objectName()), screens);
    move(bounds.topLeft());
    resize(bounds.size());

    // The tree's current colour is the fallback when the file has none.
    for (QWidget *tree : savedTrees())
        applyControlLook(tree, ReadTreeLook(ini, tree->objectName(), controlLookOf(tree).color));

    applySideBarState(ReadPanelState(ini, sideBarPanel()->objectName(), QSize(m_sideBar.width, m_sideBar.height)));
    setIndexAlignTop(ReadSplitterAlign(ini, m_rightSplitter->objectName()));
    applyIndexState(ReadPanelState(ini, m_indexPanel->objectName(), QSize(m_index.width, m_index.height)));

    QMenuBar *menu = menuBar();
    ControlLook menuLook = controlLookOf(menu);
    menuLook.font = ReadIniFont(ini, QStringLiteral("Menu"));

    // Each result list shows in the look of its tab's first tree.
    applyControlLook(SearchSourceTreeView, controlLookOf(SearchNameTreeView));
    // This comes after the tree looks were applied, so both lists copy the looks just read from
    // the file.
    applyControlLook(TodaySourceList, controlLookOf(TodayMenuTree));

    // The fallback is the menu bar's current colour, encoded as on save, so a missing entry
    // changes nothing.
    const QColor menuDesign = menu->palette().color(QPalette::Window);
    menuLook.color = colorFromIniValue(
        ini.readInteger(QStringLiteral("Menu"), QStringLiteral("color"), colorToIniValue(menuDesign, SystemColor::Menu)),
        menuDesign);
    applyControlLook(menu, menuLook);

    CurrentCssFile = MainSettings::cssFileFromSetting(
        AppDir, ini.readString(QStringLiteral("Css"), QStringLiteral("cssfile")));
    // Without entries, the agent starts and the tip does not.
    AgentAtStart = ini.readBool(QStringLiteral("Agent"), QStringLiteral("ifstart"), true);
    TipAtStart = ini.readBool(QStringLiteral("Tip"), QStringLiteral("ifstart"), false);
    LayoutActionsUpdate();
}

void TMainForm::SaveIni()
{
    const QString path = ProgramDir::cookbookIni(AppDir);
    IniFile ini(path);
    // In these states pos and size describe the system's placement, so the normal geometry is
    // saved instead.
    const bool placedByTheSystem = isMaximized() || isMinimized() || isFullScreen();
    WriteFormBounds(ini, objectName(), placedByTheSystem ? normalGeometry() : QRect(pos(), size()));
    for (const QWidget *tree : savedTrees())
        WriteTreeLook(ini, tree->objectName(), controlLookOf(tree));
    WritePanelState(ini, sideBarPanel()->objectName(), sideBarState());
    WritePanelState(ini, m_indexPanel->objectName(), indexState());
    const ControlLook menuLook = controlLookOf(menuBar());
    WriteIniFont(ini, QStringLiteral("Menu"), menuLook.font);
    WriteSplitterAlign(ini, m_rightSplitter->objectName(), indexAlignTop());
    ini.writeInteger(QStringLiteral("Menu"), QStringLiteral("color"), colorToIniValue(menuLook.color, SystemColor::Menu));
    ini.writeString(QStringLiteral("Css"), QStringLiteral("cssfile"), MainSettings::cssFileToSetting(AppDir, CurrentCssFile));
    ini.writeBool(QStringLiteral("Agent"), QStringLiteral("ifstart"), AgentAtStart);
    ini.writeBool(QStringLiteral("Tip"), QStringLiteral("ifstart"), TipAtStart);

    // All values are set in memory first and written by this one save. When showError is set, a
    // failed save is reported with the file's native path and the reason.
    QString reason;
    if (!ini.save(&reason) && showError)
        showError(QStringLiteral("无法保存设置文件“%1”（%2）。本次对窗口和字体的更改没有保存，请检查磁盘空间和该文件夹的写入权限。")
                      .arg(QDir::toNativeSeparators(path), reason));
}
