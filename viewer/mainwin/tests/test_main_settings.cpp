// The main window's settings file and its layout commands, through the
// window as the program starts and closes it.
#include "testfiles.h"
#include "ControlLook.h"
#include "MainSettings.h"
#include "MainWin.h"
#include "SideGroups.h"
#include "WindowLayout.h"
#include "gbktext.h"

#include <QAction>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// A program folder with a style sheet and, when a test writes one, a
// settings file; the window starts and closes on it like the program's.
struct SettingsWindow
{
    // dir is the program folder. The constructor writes style/softgreen.css into it so the default
    // sheet exists.
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    // Collects every message the window passes to showError.
    QStringList errors;

    SettingsWindow() { writeFile(appDir() + "style/softgreen.css", "body {\r\n}\r\n"); }
    // errors is declared last and so would be destroyed first. Destroying the form here, in the
    // body, keeps errors alive for anything the form reports while it is torn down.
    ~SettingsWindow() { form.reset(); }

    QString appDir() const { return dir.path() + '/'; }
    QString iniPath() const { return appDir() + "cookbook.ini"; }
    // The settings file is stored in GBK, so text goes through Gbk::encode.
    void writeIni(QStringView text) { writeFile(iniPath(), Gbk::encode(text)); }

    TMainForm &start()
    {
        // showError is hooked after construction, so only messages from show onward are collected.
        form = std::make_unique<TMainForm>(appDir());
        form->showError = [this](const QString &e) { errors << e; };
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Lets work queued by the show run before callers measure the window.
        QCoreApplication::processEvents();
        return *form;
    }
    void close()
    {
        // The settings file is written as the window closes; FirstStartWithoutAFile reads the file
        // only after close.
        form->close();
        form.reset();
    }
    TMainForm &restart()
    {
        close();
        return start();
    }

    QWidget *sideBar() const { return form->findChild<QWidget *>("LeftMenuPanel"); }
    QWidget *index() const { return form->findChild<QWidget *>("IndexPanel"); }
    QSplitter *leftSplitter() const { return form->findChild<QSplitter *>("LeftSplitter"); }
    QSplitter *rightSplitter() const { return form->findChild<QSplitter *>("RightSplitter"); }
    QToolBar *toolBar() const { return form->findChild<QToolBar *>("ActionToolBar1"); }
    QToolBar *naviBar() const { return form->findChild<QToolBar *>("NaviBar"); }
    QAction *toolButton(const QString &caption) const
    {
        for (QAction *a : toolBar()->actions()) {
            if (a->text() == caption)
                return a;
        }
        return nullptr;
    }
    // A vertical right splitter puts the index above the page; a horizontal one puts it beside the
    // page.
    bool indexAbove() const { return rightSplitter()->orientation() == Qt::Vertical; }
    // The section names of the written file, in order.
    QStringList sections() const
    {
        QStringList names;
        // Splits the decoded text on CRLF. A line starting with [ yields the text between its
        // first and last characters, taken as the section name.
        for (const QString &line : Gbk::decode(readFile(iniPath())).split("\r\n")) {
            if (line.startsWith('['))
                names << line.mid(1, line.size() - 2);
        }
        return names;
    }
};

// Drags the first handle of `splitter` so that the widget before it would
// be `size` pixels, with the mouse as a user moves it.
void dragSplitter(QSplitter *splitter, int size)
{
    // handle(1) lies between widget 0 and widget 1; in QSplitter, handle 0 is never shown.
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    const bool across = splitter->orientation() == Qt::Horizontal;
    // The target is in splitter coordinates: size plus the grip's offset along the drag axis, with
    // the other axis kept at the handle's centre. For a horizontal splitter, size 150 and a grip
    // at x 2, the pointer goes to x 152, so the widget before the handle would be 150 wide.
    const QPoint target = across ? QPoint(size + grip.x(), handle->geometry().center().y())
                                 : QPoint(handle->geometry().center().x(), size + grip.y());
    const QPoint global = splitter->mapToGlobal(target);
    // Press, move and release are sent straight to the handle, so the splitter applies its own
    // size limits as it would to a real drag.
    QMouseEvent press(QEvent::MouseButtonPress, grip, handle->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(global), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    QCoreApplication::processEvents();
}

void expectSameLook(const ControlLook &a, const ControlLook &b, const char *what)
{
    EXPECT_EQ(a.font.font.family(), b.font.font.family()) << what;
    EXPECT_EQ(a.font.font.pointSize(), b.font.font.pointSize()) << what;
    EXPECT_EQ(a.font.color, b.font.color) << what;
    EXPECT_EQ(a.color, b.color) << what;
}

ControlLook look(const char *family, int size, QColor text, QColor background)
{
    // Starting from defaultIniFont leaves only the family, size and the two colours differing.
    ControlLook l{defaultIniFont(), background};
    l.font.font.setFamily(QString::fromUtf8(family));
    l.font.font.setPointSize(size);
    l.font.color = text;
    return l;
}

} // namespace

TEST(MainSettings, FirstStartWithoutAFile)
{
    SettingsWindow w;
    TMainForm &form = w.start();

    // 30, 30, 800 x 600, moved no more than needed to lie wholly on the
    // screen.
    const QRect screen = form.screen()->availableGeometry();
    const QRect bounds(form.pos(), form.size());
    // boundedTo shrinks the size only on a smaller screen. On 1024 x 768, for example, the size
    // stays 800 x 600 and x is qMin(30, 224) = 30.
    EXPECT_EQ(bounds.size(), QSize(800, 600).boundedTo(screen.size()));
    EXPECT_TRUE(screen.contains(bounds));
    EXPECT_EQ(bounds.x(), qMin(30, screen.right() + 1 - bounds.width()));
    EXPECT_EQ(bounds.y(), qMin(30, screen.bottom() + 1 - bounds.height()));
    // The side bar and the index start at WindowLayout's design sizes.
    EXPECT_EQ(w.sideBar()->width(), WindowLayout::sideBarDesignSize().width());
    EXPECT_TRUE(w.index()->isVisible());
    EXPECT_TRUE(w.indexAbove());
    EXPECT_EQ(w.index()->height(), WindowLayout::indexDesignSize().height());
    EXPECT_TRUE(w.toolBar()->isVisible());
    EXPECT_TRUE(w.naviBar()->isVisible());
    EXPECT_EQ(form.CurrentCssFile, w.appDir() + "style/softgreen.css");
    EXPECT_TRUE(form.AgentAtStart);
    EXPECT_FALSE(form.TipAtStart);

    EXPECT_EQ(form.ShowSideBar->text(), QStringLiteral("隐藏控制栏"));
    EXPECT_EQ(form.ShowIndex->text(), QStringLiteral("隐藏菜谱索引"));
    EXPECT_EQ(form.ShowToolBar->text(), QStringLiteral("隐藏工具条"));
    EXPECT_EQ(form.ShowNaviBar->text(), QStringLiteral("隐藏导航条"));
    EXPECT_TRUE(form.AlignH->isEnabled());
    EXPECT_FALSE(form.AlignV->isEnabled());

    const ControlLook index = controlLookOf(form.BrwTreeView);
    EXPECT_EQ(index.color, QColor(240, 248, 255));
    EXPECT_EQ(index.font.font.pointSize(), defaultIniFont().font.pointSize());

    // The first close creates the file, its sections in the order they are written.
    w.close();
    EXPECT_TRUE(w.errors.isEmpty());
    EXPECT_EQ(w.sections(), QStringList({"MainForm", "BrwTreeView", "TodayMenuTree", "SearchNameTreeView",
                                         "LeftMenuPanel", "IndexPanel", "Menu", "RightSplitter", "Css", "Agent",
                                         "Tip"}));
    // cssfile is stored relative to the program folder, with forward slashes.
    EXPECT_TRUE(readFile(w.iniPath()).contains("[Css]\r\ncssfile=style/softgreen.css\r\n"));
}

TEST(MainSettings, StartsWithTheLayoutTheFileHolds)
{
    struct Case
    {
        const char16_t *ini;
        bool indexAbove, indexShown, sideShown, alignH, alignV;
        const char *sideCaption, *indexCaption;
    };
    // AlignTop=0 puts the index beside the page, which enables AlignV and disables AlignH. With
    // the index hidden, both are disabled. visible=7 shows the side bar just as a missing key
    // does.
    const Case cases[] = {
        {u"[RightSplitter]\r\nAlignTop=0\r\n", false, true, true, false, true, "隐藏控制栏", "隐藏菜谱索引"},
        {u"[IndexPanel]\r\nvisible=0\r\n", true, false, true, false, false, "隐藏控制栏", "显示菜谱索引"},
        {u"[RightSplitter]\r\nAlignTop=0\r\n[IndexPanel]\r\nvisible=0\r\n", false, false, true, false, false,
         "隐藏控制栏", "显示菜谱索引"},
        {u"[LeftMenuPanel]\r\nvisible=0\r\n", true, true, false, true, false, "显示控制栏", "隐藏菜谱索引"},
        {u"[LeftMenuPanel]\r\nvisible=7\r\n", true, true, true, true, false, "隐藏控制栏", "隐藏菜谱索引"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.ini).toStdString());
        SettingsWindow w;
        w.writeIni(c.ini);
        TMainForm &form = w.start();
        EXPECT_EQ(w.indexAbove(), c.indexAbove);
        EXPECT_EQ(w.index()->isVisible(), c.indexShown);
        EXPECT_EQ(w.sideBar()->isVisible(), c.sideShown);
        EXPECT_EQ(form.AlignH->isEnabled(), c.alignH);
        EXPECT_EQ(form.AlignV->isEnabled(), c.alignV);
        EXPECT_EQ(form.ShowSideBar->text(), QString::fromUtf8(c.sideCaption));
        EXPECT_EQ(form.ShowIndex->text(), QString::fromUtf8(c.indexCaption));
    }
}

TEST(MainSettings, CommandsShowHideAndArrangeThePanels)
{
    SettingsWindow w;
    TMainForm &form = w.start();
    const int indexHeight = w.index()->height();
    const int sideWidth = w.sideBar()->width();

    form.ShowIndex->trigger();
    EXPECT_FALSE(w.index()->isVisible());
    EXPECT_EQ(form.ShowIndex->text(), QStringLiteral("显示菜谱索引"));
    EXPECT_FALSE(form.AlignH->isEnabled());
    EXPECT_FALSE(form.AlignV->isEnabled());
    form.AlignH->trigger(); // disabled: nothing happens
    EXPECT_TRUE(w.indexAbove());
    // The tool bar button captioned 索引 shows the index again at its earlier height.
    w.toolButton("索引")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.index()->isVisible());
    EXPECT_EQ(w.index()->height(), indexHeight);

    form.AlignH->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.indexAbove());
    // Beside the page, the index is narrower than the page widget.
    EXPECT_LT(w.index()->width(), w.rightSplitter()->widget(1)->width());
    EXPECT_FALSE(form.AlignH->isEnabled());
    EXPECT_TRUE(form.AlignV->isEnabled());
    form.AlignV->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.indexAbove());
    EXPECT_EQ(w.index()->height(), indexHeight);

    // The tool bar buttons keep their captions; the menu's follow the state.
    w.toolButton("控制栏")->trigger();
    EXPECT_FALSE(w.sideBar()->isVisible());
    EXPECT_EQ(form.ShowSideBar->text(), QStringLiteral("显示控制栏"));
    EXPECT_TRUE(w.toolButton("控制栏"));
    // Whatever shows the side bar again, the caption follows.
    form.SearchnameShow->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.sideBar()->isVisible());
    EXPECT_EQ(form.ShowSideBar->text(), QStringLiteral("隐藏控制栏"));
    EXPECT_EQ(w.sideBar()->width(), sideWidth);

    form.ShowToolBar->trigger();
    form.ShowNaviBar->trigger();
    EXPECT_FALSE(w.toolBar()->isVisible());
    EXPECT_FALSE(w.naviBar()->isVisible());
    EXPECT_EQ(form.ShowToolBar->text(), QStringLiteral("显示工具条"));
    EXPECT_EQ(form.ShowNaviBar->text(), QStringLiteral("显示导航条"));

    // The bars' visibility is not kept: a restart shows both again.
    TMainForm &again = w.restart();
    EXPECT_TRUE(w.toolBar()->isVisible());
    EXPECT_TRUE(w.naviBar()->isVisible());
    EXPECT_EQ(again.ShowToolBar->text(), QStringLiteral("隐藏工具条"));
}

// At the first start's 800 x 600, with every group open, each group's
// header can still be brought into the side bar's view.
TEST(MainSettings, EverySideGroupHeaderIsReachableAtTheFirstStartSize)
{
    SettingsWindow w;
    TMainForm &form = w.start();
    // Forces the first start's 800 x 600, whatever size placement gave the window.
    form.resize(800, 600);
    const QList<SideGroup *> groups = form.LeftSideGroups->findChildren<SideGroup *>();
    ASSERT_EQ(groups.size(), 5);
    for (SideGroup *group : groups)
        group->setOpen(true);
    QCoreApplication::processEvents();
    auto *scroll = form.LeftSideGroups->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    for (SideGroup *group : groups) {
        SCOPED_TRACE(group->caption().toStdString());
        auto *header = group->findChild<QToolButton *>();
        ASSERT_TRUE(header);
        scroll->ensureWidgetVisible(header);
        QCoreApplication::processEvents();
        // The header's rectangle in viewport coordinates must lie wholly inside the viewport after
        // ensureWidgetVisible.
        const QRect shown(header->mapTo(scroll->viewport(), QPoint()), header->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in "
            << scroll->viewport()->width() << "x" << scroll->viewport()->height();
    }
}

TEST(MainSettings, SplitterDragsKeepToTheirLimitsButFileSizesApplyAsTheyAre)
{
    SettingsWindow w;
    // Sizes of 100 and 90 from the file lie below the drag limits, yet they are applied as
    // written.
    w.writeIni(u"[LeftMenuPanel]\r\nWidth=100\r\n[IndexPanel]\r\nHeight=90\r\n");
    w.start();
    EXPECT_EQ(w.sideBar()->width(), 100);
    EXPECT_EQ(w.index()->height(), 90);

    struct Case { const char *splitter; int size; bool accepted; };
    // Of the side bar widths, 120, 150 and 220 are taken and 110 and 230 refused. Of the index
    // heights, 100 and 300 are taken and 99 refused. A refused drag leaves the size where it was.
    const Case cases[] = {
        {"LeftSplitter", 110, false}, {"LeftSplitter", 120, true}, {"LeftSplitter", 220, true},
        {"LeftSplitter", 230, false}, {"LeftSplitter", 150, true},
        {"RightSplitter", 99, false}, {"RightSplitter", 100, true}, {"RightSplitter", 300, true},
    };
    for (const Case &c : cases) {
        QSplitter *splitter = w.form->findChild<QSplitter *>(c.splitter);
        QWidget *panel = splitter->widget(0);
        const auto size = [&] { return splitter->orientation() == Qt::Horizontal ? panel->width() : panel->height(); };
        const int before = size();
        dragSplitter(splitter, c.size);
        EXPECT_EQ(size(), c.accepted ? c.size : before) << c.splitter << " " << c.size;
    }

    // What was dragged is what the next start shows.
    w.restart();
    // 150 is the last accepted side bar drag and 300 the last index drag.
    EXPECT_EQ(w.sideBar()->width(), 150);
    EXPECT_EQ(w.index()->height(), 300);
}

TEST(MainSettings, LooksPlacesAndChoicesSurviveARestart)
{
    SettingsWindow w;
    // An IfShowTip key already in the file survives the rewrite, followed by the ifstart value the
    // window writes from TipAtStart.
    w.writeIni(u"[Tip]\r\nIfShowTip=1\r\n");
    TMainForm &form = w.start();
    // As the settings window sets them during the run.
    applyControlLook(form.BrwTreeView, look("宋体", 15, QColor(1, 2, 3), QColor(250, 250, 240)));
    applyControlLook(form.TodayMenuTree, look("黑体", 10, QColor(90, 0, 0), QColor(255, 240, 240)));
    applyControlLook(form.SearchNameTreeView, look("楷体", 13, QColor(10, 20, 30), QColor(200, 210, 220)));
    applyControlLook(form.menuBar(), look("仿宋", 12, QColor(0, 0, 128), QColor(230, 230, 250)));
    form.move(40, 50);
    form.resize(700, 500);
    form.AlignH->trigger();
    form.CurrentCssFile = w.appDir() + "style/oceanblue.css";
    form.AgentAtStart = false;
    form.TipAtStart = true;
    QCoreApplication::processEvents();
    const ControlLook index = controlLookOf(form.BrwTreeView);
    const ControlLook today = controlLookOf(form.TodayMenuTree);
    const ControlLook search = controlLookOf(form.SearchNameTreeView);
    const ControlLook menu = controlLookOf(form.menuBar());
    const int indexWidth = w.index()->width();

    TMainForm &again = w.restart();
    const QByteArray bytes = readFile(w.iniPath());
    EXPECT_TRUE(bytes.contains("[Tip]\r\nIfShowTip=1\r\nifstart=1\r\n"));
    // The check is made on the GBK bytes of the search view's font name.
    EXPECT_TRUE(bytes.contains(Gbk::encode(u"FontName=楷体\r\n")));
    EXPECT_TRUE(bytes.contains("cssfile=style/oceanblue.css\r\n"));

    EXPECT_EQ(QRect(again.pos(), again.size()), QRect(40, 50, 700, 500));
    expectSameLook(controlLookOf(again.BrwTreeView), index, "index");
    expectSameLook(controlLookOf(again.TodayMenuTree), today, "today");
    // TodaySourceList is expected to take TodayMenuTree's look, and SearchSourceTreeView
    // SearchNameTreeView's. The file has sections for only the first of each pair.
    expectSameLook(controlLookOf(again.TodaySourceList), today, "basket");
    expectSameLook(controlLookOf(again.SearchNameTreeView), search, "name results");
    expectSameLook(controlLookOf(again.SearchSourceTreeView), search, "ingredient results");
    expectSameLook(controlLookOf(again.menuBar()), menu, "menu");
    EXPECT_FALSE(w.indexAbove());
    EXPECT_EQ(w.index()->width(), indexWidth);
    EXPECT_EQ(again.CurrentCssFile, w.appDir() + "style/oceanblue.css");
    EXPECT_FALSE(again.AgentAtStart);
    EXPECT_TRUE(again.TipAtStart);
}

TEST(MainSettings, DamagedFilesStartOnScreenAndAreRewrittenWhole)
{
    // The inputs are an empty file, a short run of control and high bytes followed by 4000
    // repeated bytes, a section header missing its closing bracket with out-of-range numbers, and
    // well-formed sections holding unusable values.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\x00\xff\xfe\x81\x30\r\n[\r\n=\r\n\x01\x02\x03", 16) + QByteArray(4000, '\xa1'),
        "[MainForm\r\nLeft=-30000\r\nTop=99999\r\nWidth=-5\r\nHeight=abc\r\n",
        "[MainForm]\r\nLeft=5000\r\nTop=-4000\r\nWidth=20000\r\nHeight=0\r\nno equals sign\r\n"
        "[LeftMenuPanel]\r\nWidth=-40\r\nvisible=x\r\n[IndexPanel]\r\nHeight=0\r\n"
        "[BrwTreeView]\r\nFontSize=-3\r\nFontName=\r\ncolor=zz\r\n[RightSplitter]\r\nAlignTop=yes\r\n",
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        SettingsWindow w;
        writeFile(w.iniPath(), bytes);
        TMainForm &form = w.start();
        const QRect placed(form.pos(), form.size());
        // For each input, the top-left lands on the primary screen, the width is between 200 and
        // the screen width, both panels are at least 50, and the index keeps its default font size
        // and colour.
        EXPECT_TRUE(screen.contains(placed.topLeft())) << placed.x() << "," << placed.y();
        EXPECT_GE(placed.width(), 200);
        EXPECT_LE(placed.width(), screen.width());
        EXPECT_GE(w.sideBar()->width(), 50);
        EXPECT_GE(w.index()->height(), 50);
        EXPECT_TRUE(w.indexAbove());
        EXPECT_GT(form.BrwTreeView->font().pointSize(), 0);
        EXPECT_EQ(controlLookOf(form.BrwTreeView).color, QColor(240, 248, 255));

        // The restart reads the file that the first close rewrote, so the same bounds return, no
        // error is collected, and the file begins with [MainForm] and Left.
        TMainForm &again = w.restart();
        EXPECT_TRUE(w.errors.isEmpty());
        EXPECT_EQ(QRect(again.pos(), again.size()), placed);
        EXPECT_TRUE(readFile(w.iniPath()).startsWith("[MainForm]\r\nLeft="));
    }
}

TEST(MainSettings, AFailedWriteIsReported)
{
    SettingsWindow w;
    // A folder at the file's path makes the write fail, and exactly one error is reported, naming
    // the file.
    QDir().mkpath(w.iniPath()); // a folder where the file should go
    w.start();
    w.close();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.first().contains("cookbook.ini")) << w.errors.first().toStdString();
    EXPECT_TRUE(w.errors.first().contains(QStringLiteral("无法保存设置文件")));
}

TEST(MainSettings, OpenGroupsGrowIntoTheHeightClosedOnesLeave)
{
    SettingsWindow w;
    TMainForm &form = w.start();
    auto *indexGroup = form.LeftSideGroups->findChild<SideGroup *>("IndexGroup");
    QWidget *results = form.LeftSideGroups->findChild<SideGroup *>("SearchGroup")->content();
    const int before = results->height();
    // qWaitFor polls for up to two seconds, since the results list may grow only after later
    // layout passes.
    indexGroup->setOpen(false);
    // The closed group leaves its height to the open lists.
    EXPECT_TRUE(QTest::qWaitFor([&] { return results->height() > before + 80; }, 2000)) << results->height();

    // The command rows keep their open height; SetGroups changes it.
    form.SetGroups();
    indexGroup->setOpen(true);
    // 230 is the open height expected once SetGroups has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return indexGroup->content()->height() == 230; }, 2000))
        << indexGroup->content()->height();
}

TEST(MainSettings, StyleSheetSettingForms)
{
    QTemporaryDir dir;
    const QString app = dir.path() + '/';
    writeFile(app + "style/softgreen.css", "body {\r\n}\r\n");
    const QString sheet = app + "style/softgreen.css";
    // A relative setting with backslashes, or a Windows path whose case differs, resolves to the
    // existing style/softgreen.css under app. An empty setting gives that default sheet. A path
    // outside app stays as written.
    const struct { QString setting, path; } reads[] = {
        {"Style\\softgreen.css", sheet},
        {"", sheet},
        {"C:\\Program Files\\Cookbook\\Style\\SoftGreen.css", sheet}, // written on Windows
        {app + "Style\\softgreen.css", sheet},
        {"/elsewhere/own.css", "/elsewhere/own.css"},
    };
    for (const auto &c : reads)
        EXPECT_EQ(MainSettings::cssFileFromSetting(app, c.setting), c.path) << c.setting.toStdString();

    // Paths inside app become relative after .. is resolved. Others stay absolute, including a
    // sibling folder whose path merely starts with the app folder's text.
    const struct { QString path, setting; } writes[] = {
        {sheet, "style/softgreen.css"},
        {app + "style/../style/a.css", "style/a.css"},
        {"/elsewhere/own.css", "/elsewhere/own.css"},
        {dir.path() + "-other/a.css", dir.path() + "-other/a.css"}, // only a name alike
    };
    for (const auto &c : writes)
        EXPECT_EQ(MainSettings::cssFileToSetting(app, c.path), c.setting) << c.path.toStdString();
}

TEST(MainSettings, WindowPlacementOnScreens)
{
    // Two screens side by side: 1280 x 1024 at the origin and 1920 x 1080 to its right.
    const QList<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    // Windows lying on the second screen or across both stay where they are. Windows off every
    // screen, or with the title bar above or below the first screen, go back to 30,30. A 150-wide
    // window widens to 800. One larger than every screen becomes 1920 x 1080 at 0,0. 300,500
    // overruns the first screen's bottom by 500 + 600 - 1024 = 76, so y becomes 424. A window as
    // large as its screen moves to that screen's origin.
    const struct { QRect wanted, placed; } cases[] = {
        {QRect(30, 30, 800, 600), QRect(30, 30, 800, 600)},
        {QRect(1500, 100, 800, 600), QRect(1500, 100, 800, 600)},     // on the second screen
        {QRect(1270, 100, 800, 600), QRect(1270, 100, 800, 600)},     // across both
        {QRect(-5000, -5000, 800, 600), QRect(30, 30, 800, 600)},     // on none
        {QRect(100, 1010, 800, 600), QRect(30, 30, 800, 600)},        // title bar below the first
        {QRect(100, -10, 800, 600), QRect(30, 30, 800, 600)},         // title bar above
        {QRect(100, 100, 150, 600), QRect(100, 100, 800, 600)},       // too narrow to use
        {QRect(0, 0, 5000, 5000), QRect(0, 0, 1920, 1080)},           // larger than any screen
        {QRect(300, 500, 800, 600), QRect(300, 424, 800, 600)},       // on one screen, past its edge
        {QRect(1900, 600, 1920, 1080), QRect(1280, 0, 1920, 1080)},   // as large as its screen
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainSettings::placeOnScreen(c.wanted, screens), c.placed)
            << c.wanted.x() << "," << c.wanted.y() << " " << c.wanted.width() << "x" << c.wanted.height();

    // The first start's bounds on a screen of 800 x 600: wholly on it.
    EXPECT_EQ(MainSettings::placeOnScreen(QRect(30, 30, 800, 600), {QRect(0, 0, 800, 600)}), QRect(0, 0, 800, 600));
}
