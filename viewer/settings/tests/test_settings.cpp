// The settings window on the real main window and a temporary library.
#include "testfiles.h"
#include "ColorSwatch.h"
#include "ConfigForm.h"
#include "ControlLook.h"
#include "CssEdit.h"
#include "ShowFrame.h"
#include "SideGroups.h"
#include "viewerfixture.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontInfo>
#include <QScreen>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QStackedWidget>

namespace {

// Turns this file's UTF-8 literals into QStrings.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// A sheet with CRLF line ends, tab indents, and body and h1 rules but no b rule, so the b item
// shows its defaults. Its h1 size, 15pt, is not in the size list.
const char *const PlainSheet =
    "body {\r\n\tfont-family: Noto Sans CJK SC;\r\n\tfont-size: 12pt;\r\n\tline-height: 20pt;\r\n\tcolor: #333333;\r\n}\r\n"
    "h1 {\r\n\tfont-size: 15pt;\r\n\tcolor: #2E7D32;\r\n}\r\n";

// Builds a temporary library with one recipe, three styles and their files, and opens the main
// window on it. The settings window's error and colour dialogs are then replaced by recorders, so
// no dialog blocks a test.
struct SettingsWindow : ViewerWindow
{
    std::unique_ptr<TConfigWin> win;
    QStringList fileErrors;
    QColor nextPick;   // what the colour dialog answers; invalid: cancelled
    // Counts how many times the colour dialog is called.
    int picks = 0;

    explicit SettingsWindow(const QByteArray &sheet = PlainSheet, bool writeSheet = true)
        : ViewerWindow([&](TempLibrary &l) {
            l.add(u8("宫保鸡丁"), u8("川菜"), u8("麻辣"), u8("鸡胸肉 300克"), u8("鸡肉切丁，爆炒。"), u8("炒"));
            EXPECT_TRUE(l.store->appendStyle({u8("朴素"), u8("plain.css"), u8("#FFFFFF")}));
            EXPECT_TRUE(l.store->appendStyle({u8("清新绿"), u8("softgreen.css"), u8("#F0F8F0")}));
            // The file for 不存在 is never written, so choosing that style finds no sheet.
            EXPECT_TRUE(l.store->appendStyle({u8("不存在"), u8("missing.css"), u8("#FFFFFF")}));
            // With writeSheet false, plain.css does not exist at all.
            if (writeSheet)
                writeFile(l.appDir() + u8("style/plain.css"), sheet);
            writeFile(l.appDir() + u8("style/softgreen.css"), "h1 {\r\n\tcolor: #00AA00;\r\n}\r\n");
            // The main page starts on this front page, so a test can tell whether the page was
            // redrawn.
            writeFile(l.appDir() + u8("front/front.htm"), "<html><body><p id='front'>welcome</p></body></html>");
        })
    {
        // The main window's current sheet is set before the settings window exists, so every
        // showing loads plain.css.
        form->CurrentCssFile = sheetPath();
        win = std::make_unique<TConfigWin>(form.get(), store.get());
        win->showError = [this](const QString &e) { fileErrors << e; };
        win->pickColor = [this](const QColor &start) {
            ++picks;
            // An invalid nextPick answers the start colour, as a cancelled dialog does.
            return nextPick.isValid() ? nextPick : start;
        };
    }
    // The settings window is destroyed first, while the main window and the store it points at
    // still exist.
    ~SettingsWindow() { win.reset(); }

    QString sheetPath() const { return lib.appDir() + u8("style/plain.css"); }
    // The sheet file is read back as GBK text.
    QString sheet() const { return Gbk::decode(readFile(sheetPath())); }

    void open() { win->show(); }
    void close() { win->hide(); }

    // Chooses an entry as the user does.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        // An entry that is not in the list fails the test and reports the entry's text.
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which is the signal the window listens to, so
        // it is emitted by hand as a user's choice would be.
        emit box->activated(i);
    }
    void chooseRadio(QButtonGroup *group, int id)
    {
        // setChecked emits no idClicked, so the signal is sent by hand as a click would send it.
        group->button(id)->setChecked(true);
        emit group->idClicked(id);
    }
    void showRecipe()
    {
        // Opens 宫保鸡丁 on the main page, as a click in the index tree does.
        form->BrwTreeViewChange(form->BrwTreeView, indexNode(u8("宫保鸡丁")));
    }
    static QString h1Style(TWebFrame *frame, const char *property)
    {
        // Asks the page for h1's computed style. Colours come back as "rgb(r, g, b)" and sizes in
        // px.
        return RunScript(frame, QStringLiteral("getComputedStyle(document.querySelector('h1')).%1").arg(QLatin1String(property)))
            .toString();
    }
};

TEST(SettingsWindow, OpensOnTheCurrentSheetWithItsValues)
{
    SettingsWindow s;
    s.open();
    EXPECT_EQ(s.win->windowTitle(), u8("设置"));
    EXPECT_EQ(s.win->styleList->currentText(), u8("朴素"));
    // Opening edits the 菜谱标题 item first, which is the h1 rule.
    EXPECT_EQ(s.win->PatternList->currentText(), u8("菜谱标题"));
    // 15pt is not one of the list's sizes: nothing is selected.
    EXPECT_EQ(s.win->FontSizeList->currentIndex(), -1);
    EXPECT_EQ(s.win->LineHeightList->currentText(), u8("22"));
    EXPECT_EQ(s.win->CssColorPanel->color(), QColor(0x2E, 0x7D, 0x32));
    // No recipe on the main page yet: the preview shows a sample dish.
    EXPECT_EQ(SettingsWindow::h1Style(s.win->WebFrame1, "color"), u8("rgb(46, 125, 50)"));

    // Choosing 菜谱内容 switches the edited rule to body and reads its values from PlainSheet.
    SettingsWindow::choose(s.win->PatternList, u8("菜谱内容"));
    EXPECT_EQ(s.win->CurSelector, u8("body"));
    EXPECT_EQ(s.win->FontSizeList->currentText(), u8("12"));
    EXPECT_EQ(s.win->LineHeightList->currentText(), u8("20"));
    EXPECT_EQ(s.win->FontNameList->currentIndex(), s.win->FontNameList->findText(u8("Noto Sans CJK SC")));

    // The tree on the left turns the pages.
    s.win->ConfigTreeView->setCurrentItem(s.win->ConfigTreeView->topLevelItem(2));
    EXPECT_EQ(s.win->ConfigPages->currentIndex(), 2);
}

TEST(SettingsWindow, ItemWithoutARuleShowsDefaultsAndAChangeAddsTheRule)
{
    SettingsWindow s;
    s.open();
    // 项目提示 edits the b rule, which PlainSheet lacks, so the fields show defaults.
    SettingsWindow::choose(s.win->PatternList, u8("项目提示"));
    EXPECT_EQ(s.win->FontNameList->currentIndex(), s.win->FontNameList->findText(u8("宋体")));
    EXPECT_EQ(s.win->FontSizeList->currentText(), u8("16"));
    EXPECT_EQ(s.win->LineHeightList->currentText(), u8("18"));
    EXPECT_EQ(s.win->CssColorPanel->color(), QColor(Qt::black));

    SettingsWindow::choose(s.win->FontSizeList, u8("24"));
    // The new rule is appended after a blank line, with CRLF line ends and no line end after the
    // closing brace.
    EXPECT_TRUE(s.win->CssText.endsWith(u8("\r\n\r\nb {\r\n\tfont-size: 24pt;\r\n}"))) << s.win->CssText.toStdString();
    // The preview got the working sheet at once; the sheet file did not.
    EXPECT_EQ(Gbk::decode(readFile(s.win->TempCssPath)), s.win->CssText + u8("\r\n"));
    EXPECT_EQ(s.sheet(), u8(PlainSheet));
    EXPECT_EQ(RunScript(s.win->WebFrame1, u8("getComputedStyle(document.querySelector('b')).fontSize")).toString(),
              u8("32px"));
}

TEST(SettingsWindow, CancellingTheColourDialogStillWritesTheSwatchColour)
{
    // An unreadable colour shows black and stops nothing.
    SettingsWindow s("h1 {\r\n\tcolor: #zzzzzz;\r\n}\r\n");
    s.open();
    EXPECT_EQ(s.win->CssColorPanel->color(), QColor(Qt::black));
    EXPECT_EQ(s.win->FontSizeList->currentText(), u8("20"));

    // nextPick is still invalid, so the dialog counts as cancelled and answers black, and black is
    // still written into the rule.
    s.win->CssColorPanelClick();
    EXPECT_EQ(s.picks, 1);
    EXPECT_EQ(GetCssColor(s.win->CssText, u8("h1")), u8("#000000"));

    s.nextPick = QColor(0x12, 0x34, 0x56);
    s.win->CssColorPanelClick();
    EXPECT_EQ(GetCssColor(s.win->CssText, u8("h1")), u8("#123456"));
    // 0x12, 0x34 and 0x56 are 18, 52 and 86.
    EXPECT_EQ(SettingsWindow::h1Style(s.win->WebFrame1, "color"), u8("rgb(18, 52, 86)"));
}

TEST(SettingsWindow, OkSavesTheSheetAndRedrawsTheMainPageOnlyWhenOneIsShown)
{
    SettingsWindow s;
    // No page read yet: the sheet is saved, the main page stays as it is.
    s.open();
    s.nextPick = QColor(0xAA, 0x00, 0x11);
    s.win->CssColorPanelClick();
    s.win->SpeedButton1->click();
    EXPECT_FALSE(s.win->isVisible());
    EXPECT_TRUE(s.sheet().contains(u8("\tcolor: #AA0011;\r\n"))) << s.sheet().toStdString();
    EXPECT_EQ(RunScript(s.form->WebFrame, u8("document.getElementById('front').textContent")).toString(), u8("welcome"));

    s.showRecipe();
    // Once a recipe is shown, the main page uses the saved colour: 0xAA is 170 and 0x11 is 17.
    EXPECT_EQ(SettingsWindow::h1Style(s.form->WebFrame, "color"), u8("rgb(170, 0, 17)"));
    s.open();
    SettingsWindow::choose(s.win->FontSizeList, u8("26"));
    s.nextPick = QColor(0x00, 0x55, 0xFF);
    s.win->CssColorPanelClick();
    s.win->SpeedButton1->click();
    // The main page and the preview show the same page for the same sheet.
    for (TWebFrame *frame : {s.form->WebFrame, s.win->WebFrame1}) {
        EXPECT_EQ(SettingsWindow::h1Style(frame, "color"), u8("rgb(0, 85, 255)"));
        // 26pt times 96/72 is 34.6667px.
        EXPECT_EQ(SettingsWindow::h1Style(frame, "fontSize"), u8("34.6667px"));
        EXPECT_EQ(RunScript(frame, u8("document.querySelector('h1').textContent")).toString(), u8("宫保鸡丁"));
    }
}

TEST(SettingsWindow, CancelDropsEditsButNotAStyleSwitch)
{
    // Sheet edits are dropped by 取消. A style chosen in styleList, however, changes the main
    // window's sheet at once and stays after 取消.
    SettingsWindow s;
    s.open();
    SettingsWindow::choose(s.win->FontSizeList, u8("8"));
    s.win->SpeedButton3->click();
    EXPECT_EQ(s.sheet(), u8(PlainSheet));
    s.open();
    // Reopening reloads the sheet from disk, so the edit to 8pt is gone.
    EXPECT_EQ(s.win->CssText, u8(PlainSheet));

    // A style whose sheet is missing keeps the current one but reloads it,
    // dropping unsaved edits.
    SettingsWindow::choose(s.win->FontSizeList, u8("8"));
    SettingsWindow::choose(s.win->styleList, u8("不存在"));
    EXPECT_EQ(s.form->CurrentCssFile, s.sheetPath());
    EXPECT_EQ(s.win->CssText, u8(PlainSheet));

    SettingsWindow::choose(s.win->styleList, u8("清新绿"));
    EXPECT_EQ(s.form->CurrentCssFile, s.lib.appDir() + u8("style/softgreen.css"));
    EXPECT_EQ(s.win->CssColorPanel->color(), QColor(0x00, 0xAA, 0x00));
    s.win->SpeedButton3->click();
    EXPECT_EQ(s.form->CurrentCssFile, s.lib.appDir() + u8("style/softgreen.css"));
    s.open();
    EXPECT_EQ(s.win->styleList->currentText(), u8("清新绿"));
}

TEST(SettingsWindow, BadSheetsStillOpenPreviewAndSave)
{
    // Numbered p rules are added until the sheet reaches 1 MiB. PlainSheet comes last, so its h1
    // rule sits at the end of a very large file.
    QByteArray big;
    while (big.size() < 1024 * 1024)
        big += "p.note" + QByteArray::number(big.size()) + " {\r\n\tmargin: 0px;\r\n}\r\n";
    big += PlainSheet;
    // Each case is a sheet the window must still open, preview and save: no file, an empty file,
    // everything on one line, mixed single-byte and UTF-8 bytes, and a 1 MiB sheet.
    const struct { const char *name; QByteArray bytes; bool write; } sheets[] = {
        {"missing", {}, false},
        {"empty", {}, true},
        {"one line", "body{color:#333333} h1 { font-size: 20pt; color: #2E7D32 } b{font-weight:bold}", true},
        {"Windows-1252 and UTF-8 bytes", "/* caf\xE9 \xE5\xAE\x8B\xE4 */\r\nh1 {\r\n\tfont-family: Caf\xE9;\r\n}\r\n", true},
        {"1 MB", big, true},
    };
    for (const auto &sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        SettingsWindow s(sheet.bytes, sheet.write);
        s.showRecipe();
        s.open();
        EXPECT_EQ(RunScript(s.win->WebFrame1, u8("document.querySelector('h1').textContent")).toString(), u8("宫保鸡丁"));
        s.nextPick = QColor(0x80, 0x00, 0x00);
        s.win->CssColorPanelClick();
        s.win->SpeedButton1->click();
        // None of these sheets produces a file error.
        EXPECT_TRUE(s.fileErrors.isEmpty());
        EXPECT_EQ(SettingsWindow::h1Style(s.form->WebFrame, "color"), u8("rgb(128, 0, 0)"));
        if (sheet.write && !sheet.bytes.isEmpty()) {
            // The first 40 bytes of the old sheet are still at the start of the file after saving.
            EXPECT_TRUE(readFile(s.sheetPath()).startsWith(sheet.bytes.left(40)));
        }
    }
}

TEST(SettingsWindow, ASheetThatCannotBeWrittenKeepsTheWindowOpen)
{
    SettingsWindow s;
    // The folder does not exist, so the sheet cannot be written.
    s.form->CurrentCssFile = s.lib.appDir() + u8("no such folder/x.css");
    s.open();
    s.win->SpeedButton1->click();
    // Exactly one error is reported, and it names the file.
    ASSERT_EQ(s.fileErrors.size(), 1);
    EXPECT_TRUE(s.fileErrors[0].contains(u8("x.css")));
    // A failed save keeps the window open.
    EXPECT_TRUE(s.win->isVisible());
}

// --- the side panel's look and style ------------------------------------

QColor backgroundShown(QWidget *tree)
{
    // A scroll area draws its items on the viewport, so the viewport is grabbed.
    QWidget *surface = tree;
    if (auto *view = qobject_cast<QAbstractScrollArea *>(tree))
        surface = view->viewport();
    // The surface is resized to 200×200, and the pixel 5px in from its bottom-right corner is
    // taken as the background.
    surface->resize(200, 200);
    const QImage image = surface->grab().toImage();
    return image.pixelColor(image.width() - 5, image.height() - 5);
}

TEST(SettingsWindow, ControlLooksGoToEveryControlOfTheChosenItem)
{
    SettingsWindow s;
    s.open();
    // The first showing has 菜谱索引, id 0, checked.
    EXPECT_EQ(s.win->ControlSelectionsRadioGroup->checkedId(), 0);
    // Turns to the 控制栏字体 page.
    s.win->ConfigTreeView->setCurrentItem(s.win->ConfigTreeView->topLevelItem(1));

    // 查询结果 stands for both search result trees.
    s.chooseRadio(s.win->ControlSelectionsRadioGroup, 1); // 查询结果
    SettingsWindow::choose(s.win->FontSizeList2, u8("18"));
    s.nextPick = QColor(0x10, 0x20, 0x30);
    s.win->TreeBackColorPanelClick();
    s.nextPick = QColor(0xF0, 0xE0, 0xD0);
    s.win->TreeFontColorPanelClick();
    // 应用 applies without closing.
    s.win->SpeedButton5->click();
    for (QWidget *tree : {static_cast<QWidget *>(s.form->SearchNameTreeView), static_cast<QWidget *>(s.form->SearchSourceTreeView)}) {
        const ControlLook look = controlLookOf(tree);
        EXPECT_EQ(look.font.font.pointSize(), 18);
        EXPECT_EQ(look.color, QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(look.font.color, QColor(0xF0, 0xE0, 0xD0));
        // The background colour is drawn on screen, not only stored.
        EXPECT_EQ(backgroundShown(tree), QColor(0x10, 0x20, 0x30));
    }
    // The index tree belongs to another item and keeps its own background.
    EXPECT_NE(controlLookOf(s.form->BrwTreeView).color, QColor(0x10, 0x20, 0x30));

    // A size the list does not hold selects nothing.
    ControlLook odd = controlLookOf(s.form->TodayMenuTree);
    odd.font.font.setPointSize(11);
    applyControlLook(s.form->TodayMenuTree, odd);
    // Choosing 今日菜谱 reads from TodayMenuTree, which is now at 11pt.
    s.chooseRadio(s.win->ControlSelectionsRadioGroup, 2);
    EXPECT_EQ(s.win->FontSizeList2->currentIndex(), -1);

    // The menu bar takes the font and the menu colour.
    s.chooseRadio(s.win->ControlSelectionsRadioGroup, 4);
    SettingsWindow::choose(s.win->FontSizeList2, u8("14"));
    s.nextPick = QColor(0xFF, 0xEE, 0xDD);
    s.win->TreeBackColorPanelClick();
    s.win->SpeedButton4->click();
    // 确定 applies the look and closes the window.
    EXPECT_FALSE(s.win->isVisible());
    EXPECT_EQ(controlLookOf(s.form->menuBar()).font.font.pointSize(), 14);
    EXPECT_EQ(controlLookOf(s.form->menuBar()).color, QColor(0xFF, 0xEE, 0xDD));
}

// Every showing starts the sample from the look of the item still chosen:
// "确定" without a change gives that item back its own look.
TEST(SettingsWindow, ReopeningShowsTheLookOfTheChosenItem)
{
    SettingsWindow s;
    // Gives 菜谱索引, 主题菜谱 and the menu bar distinct sizes before the window opens.
    ControlLook index = controlLookOf(s.form->BrwTreeView);
    index.font.font.setPointSize(16);
    index.color = QColor(0xFA, 0xF0, 0xE6);
    applyControlLook(s.form->BrwTreeView, index);
    ControlLook themes = controlLookOf(s.form->ThemeListTree);
    themes.font.font.setPointSize(9);
    themes.color = QColor(0x20, 0x30, 0x40);
    applyControlLook(s.form->ThemeListTree, themes);
    applyControlLook(s.form->ThemeShowTree, themes);
    ControlLook menu = controlLookOf(s.form->menuBar());
    menu.font.font.setPointSize(14);
    applyControlLook(s.form->menuBar(), menu);

    // 取消 comes between choosing and reopening, so the sample must reload from the item that is
    // still chosen rather than keep what it showed.
    const struct
    {
        int item;
        QList<QWidget *> controls;
        int size;
    } cases[] = {
        {3, {s.form->ThemeListTree, s.form->ThemeShowTree}, 9}, // 主题菜谱
        {4, {s.form->menuBar()}, 14},                             // 菜单字体
        {0, {s.form->BrwTreeView}, 16},                           // 菜谱索引
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        s.open();
        s.chooseRadio(s.win->ControlSelectionsRadioGroup, c.item);
        // 取消 on 控制栏字体 closes without applying anything.
        s.win->SpeedButton6->click();
        s.open();
        EXPECT_EQ(s.win->ControlSelectionsRadioGroup->checkedId(), c.item);
        EXPECT_EQ(s.win->FontSizeList2->currentText(), QString::number(c.size));
        s.win->SpeedButton4->click();
        for (QWidget *control : c.controls)
            EXPECT_EQ(controlLookOf(control).font.font.pointSize(), c.size);
    }
    // After 确定 with the unchanged sample, ThemeShowTree still has the background it was given.
    EXPECT_EQ(controlLookOf(s.form->ThemeShowTree).color, QColor(0x20, 0x30, 0x40));
}

TEST(SettingsWindow, FontNotInstalledShowsTheFontInUse)
{
    SettingsWindow s;
    ControlLook index = controlLookOf(s.form->BrwTreeView);
    // A font family taken to be absent from this system.
    index.font.font = QFont(u8("DejaVu LGC Sans"), 10);
    applyControlLook(s.form->BrwTreeView, index);
    s.open();
    // Guards the premise: if the font is installed, the rest of the test proves nothing.
    ASSERT_EQ(s.win->FontNameList2->findText(u8("DejaVu LGC Sans")), -1) << "the font is installed here";
    EXPECT_GE(s.win->FontNameList2->currentIndex(), 0);
    // The list shows the family that QFontInfo reports as drawn in its place.
    EXPECT_EQ(s.win->FontNameList2->currentText(), QFontInfo(index.font.font).family());
}

// Edits of "菜谱字体" are not lost without a word: closing the window any
// other way than by that page's buttons asks once.
TEST(SettingsWindow, UnsavedSheetEditsAreAskedAboutOnClosing)
{
    // Besides the close box, the 确定 and 取消 buttons of the other two pages count as closing another
    // way.
    const struct
    {
        const char *how;
        std::function<void(TConfigWin &)> close;
        bool asks;
    } ways[] = {
        {"确定 on 控制栏字体", [](TConfigWin &w) { w.SpeedButton4->click(); }, true},
        {"取消 on 控制栏字体", [](TConfigWin &w) { w.SpeedButton6->click(); }, true},
        {"确定 on 控制栏式样", [](TConfigWin &w) { w.glSpeedButton1->click(); }, true},
        {"the window's close box", [](TConfigWin &w) { w.close(); }, true},
        {"取消 on 菜谱字体", [](TConfigWin &w) { w.SpeedButton3->click(); }, false},
        {"确定 on 菜谱字体", [](TConfigWin &w) { w.SpeedButton1->click(); }, false},
    };
    bool yes = false;
    for (const auto &way : ways) {
        {
            // The first way gets yes and the answers alternate from there, so both answers are
            // seen across the ways that ask.
            yes = !yes; // the answers take turns
            SCOPED_TRACE(std::string(way.how) + (yes ? " / yes" : " / no"));
            SettingsWindow s;
            QStringList questions;
            s.win->askSave = [&](const QString &q) {
                questions << q;
                return yes;
            };
            s.open();
            // Leaves one unsaved sheet edit before closing.
            SettingsWindow::choose(s.win->FontSizeList, u8("26"));
            way.close(*s.win);
            EXPECT_FALSE(s.win->isVisible());
            EXPECT_EQ(questions, way.asks ? QStringList{u8("菜谱字体的修改还没有保存，要保存吗？")} : QStringList());
            // The new size in the file shows whether the edit was saved.
            const bool saved = s.sheet().contains(u8("font-size: 26pt;"));
            if (way.asks) {
                // A yes saves the edit, and a no drops it.
                EXPECT_EQ(saved, yes);
            }
            // Nothing left to ask about when it opens again and closes.
            questions.clear();
            // The sheet is reloaded on showing, so the edit is either in the file or gone.
            s.open();
            s.win->SpeedButton6->click();
            EXPECT_TRUE(questions.isEmpty());
        }
    }
}

TEST(SettingsWindow, OpensCentredOnTheMainWindowAndOnTheScreen)
{
    SettingsWindow s;
    const QRect screen = s.form->screen()->availableGeometry();
    // Three main window placements: well inside the screen, in its top-left corner, and against
    // its bottom-right corner.
    for (const QRect &main : {QRect(screen.topLeft() + QPoint(100, 80), QSize(700, 500)),
                              QRect(screen.topLeft(), QSize(300, 200)),
                              QRect(screen.bottomRight() - QPoint(300, 200), QSize(300, 200))}) {
        s.form->setGeometry(main);
        s.open();
        const QRect shown = s.win->frameGeometry();
        // In every case the window lies wholly within the screen's available area.
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                             << shown.height();
        // Where there is room, on the main window's centre.
        if (main.width() > shown.width()) {
            // Centring may be off by up to 2px through rounding.
            EXPECT_LE((shown.center() - s.form->frameGeometry().center()).manhattanLength(), 2);
        }
        s.close();
    }
}

TEST(SettingsWindow, SideBarStyles)
{
    SettingsWindow s;
    // Finds a side group by its object name.
    auto group = [&](const char *name) { return s.form->LeftSideGroups->findChild<SideGroup *>(QLatin1String(name)); };
    // Open heights before any style is applied, to check that none of them changes.
    const QList<int> heightsBefore = {group("IndexGroup")->openHeight(), group("HelpGroup")->openHeight()};

    // Nothing chosen: "确定" changes nothing.
    s.open();
    // With no radio checked, SaveCtrlPanelStyle falls to its default case.
    s.win->glSpeedButton1->click();
    EXPECT_FALSE(s.win->isVisible());
    EXPECT_FALSE(s.form->LeftSideGroups->oneOpenAtATime());
    EXPECT_EQ(QList<int>({group("IndexGroup")->openHeight(), group("HelpGroup")->openHeight()}), heightsBefore);
    EXPECT_TRUE(group("IndexGroup")->isOpen());
    EXPECT_TRUE(group("SearchGroup")->isOpen());

    s.open();
    // The radio is checked without a click; 应用 reads checkedId only when it is pressed.
    s.win->SideStyleList->button(0)->setChecked(true); // 标准式样
    s.win->glSpeedButton2->click();
    EXPECT_TRUE(group("IndexGroup")->isOpen());
    // 标准式样 keeps the first group open and closes the others.
    EXPECT_FALSE(group("SearchGroup")->isOpen());
    group("ThemeGroup")->setOpen(true);
    // Opening one group now closes the one that was open.
    EXPECT_FALSE(group("IndexGroup")->isOpen());

    s.win->SideStyleList->button(1)->setChecked(true); // XP 式样
    s.win->glSpeedButton2->click();
    // In XP 式样, several groups can be open at once.
    group("IndexGroup")->setOpen(true);
    EXPECT_TRUE(group("ThemeGroup")->isOpen());
    // The open heights each group has after SetGroups.
    const struct { const char *name; int height; } heights[] = {
        {"IndexGroup", 230}, {"TodayGroup", 200}, {"ThemeGroup", 200}, {"SearchGroup", 200}, {"HelpGroup", 110}};
    for (const auto &h : heights)
        EXPECT_EQ(group(h.name)->openHeight(), h.height) << h.name;
}

} // namespace
