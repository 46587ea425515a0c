// The editor's windows offscreen: the main window over a real document,
// the package settings and system settings windows, and editor.ini. The
// user's answers are scripted.
#include "ScreenFit.h"
#include "EditorWidgets.h"
#include "testfiles.h"
#include "IniFileIO.h"
#include "PackConfigWin.h"
#include "SysSettingsForm.h"
#include "gbktext.h"
#include "helpmanual.h"
#include "packdata.h"
#include "packdatafile.h"
#include "packeditor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>

namespace {

// Returns the display text of every row of a combo box, in row order, so a whole list can be
// compared in one expectation; an empty box gives an empty list.
QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Long test texts are built by repeating this one character, so each copy counts two bytes against
// the byte limits of the fields: "a" plus 25 copies is 51 bytes, for example.
const QString Cai(1, QChar(0x83DC)); // 菜, two bytes in GBK

// Typing Chinese as an input method does: one key event carrying the text
// (QTest types ASCII only).
void typeText(QWidget *box, const QString &text)
{
    // The key code is 0, so the event carries only text: no navigation key or shortcut fires.
    // sendEvent hands it straight to `box`, whatever has focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
}

// Drops files as a file manager does: their URLs, and their paths as text,
// which a text box would otherwise paste. The drop reaches the first widget
// that takes drops, going up from `under`, the one under the cursor.
bool dropFiles(QWidget *under, const QStringList &paths)
{
    // The mime data carries both the URLs and the paths as newline-joined text. A target that
    // simply pasted text would show the paths instead of reading the files.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    data.setText(paths.join(QLatin1Char('\n')));
    // The climb stops at the first widget that accepts drops, or at the window itself. If even the
    // window refuses drops, the enter event below goes unaccepted and the function returns false.
    QWidget *target = under;
    while (!target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    // As in a real drag, the drop is sent only after the enter event was accepted. The point (5,
    // 5) is just somewhere inside the target.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // The result is whether the target accepted the drop, not whether it did anything with the
    // files.
    return drop.isAccepted();
}

// A recipe page in the given charset; its clip text as the clip box shows it.
QString recipePage(const char *charset)
{
    // The page mixes CRLF line ends, an entity, full-width leading spaces, a non-breaking space, a
    // link, a line break and a script. This lets one page check several conversions at once;
    // `charset` is substituted into the meta tag through %1.
    return QStringLiteral("<html><head>\r\n<meta charset=\"%1\">\r\n<title>红烧肉 &amp; 米饭</title></head>\r\n"
                          "<body>\r\n<h1>红烧肉</h1>\r\n"
                          "<p>　　五花肉 500克&nbsp;<a href=\"more.htm\">更多</a></p>\r\n"
                          "<p>冰糖 30克<br>生抽 2勺</p>\r\n<script>var x = 1;</script>\r\n"
                          "</body></html>\r\n")
        .arg(QLatin1String(charset));
}
// Each text block ends up on its own line ending in "\n", and "&amp;" is read as "&". Compared
// with recipePage, the link text, the script body and the leading full-width spaces do not appear.
const QString RecipePageClip = QStringLiteral("红烧肉 & 米饭\n红烧肉\n五花肉 500克\n冰糖 30克\n生抽 2勺\n");

// Each test gets its own temporary folder, which serves as the application folder for data/,
// packages/, editor.ini and the pages the test writes. Every dialog and message box is replaced by
// scripted answers and recorded lists.
class EditorWindow : public ::testing::Test
{
protected:
    // Both selection files are written in GBK with CRLF line ends before any window exists, so
    // start() finds them. Season and the other categories get no file, which makes their lists
    // empty. ASSERT here ends the test if the temporary folder could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeFile(appDir() + QStringLiteral("data/Taste.txt"), Gbk::encode(QStringLiteral("咸\r\n甜\r\n辣\r\n")));
        writeFile(appDir() + QStringLiteral("data/Style.txt"), Gbk::encode(QStringLiteral("川菜\r\n湘菜\r\n")));
    }

    // This is kept apart from SetUp so a test can first write editor.ini, HTMLtag.xml or a
    // package, or remove data/. The document is set on the main window before the settings windows
    // are built with both. Every hook is replaced before DataModuleCreate, so questions and errors
    // raised while the document is created already go to the recorded lists.
    void start()
    {
        desk = std::make_unique<TBinderDesk>(dir.path());
        doc = std::make_unique<TPackageDataModule>(dir.path());
        desk->setDocument(doc.get());
        packageSettings = std::make_unique<TpackConfigForm>(doc.get(), dir.path(), desk.get());
        systemSettings = std::make_unique<TSysSettingWin>(desk.get());
        desk->setSettingsWindows(packageSettings.get(), systemSettings.get());

        // Each question is recorded, then answered with the front of `answers`, which is consumed.
        // A question with no scripted answer fails the test and is answered false, so the code
        // under test still gets a reply.
        const auto answer = [this](const QString &q) {
            questions << q;
            EXPECT_FALSE(answers.empty()) << "unexpected question " << q.toStdString();
            if (answers.empty())
                return false;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
        // The main window and the document share one script, so `answers` is consumed in the order
        // the questions are asked, whichever object asks them.
        desk->askYesNo = answer;
        doc->askYesNo = answer;
        // The window's own three-way box stays at hand for the one test of
        // it; every other question goes through `answers`.
        windowAsksSaveChanges = std::exchange(doc->askSaveChanges, nullptr);
        // The open dialog is stood in for by `openChoice`. It is an empty string unless a test
        // sets a path.
        doc->chooseOpenFile = [this](const QString &) { return openChoice; };
        // A null `saveChoice` (the default) accepts the proposed name. A non-null empty string, as
        // QString("") is, is returned unchanged, and that is how a cancelled save dialog is
        // scripted.
        doc->chooseSaveFile = [this](const QString &proposed) { return saveChoice.isNull() ? proposed : saveChoice; };
        // Errors and notices are collected instead of shown, so tests can count them and match
        // their wording.
        doc->showError = [this](const QString &text) { errors << text; };
        doc->showNotice = [this](const QString &text) { messages << text; };
        desk->showError = [this](const QString &text) { errors << text; };
        // Each opening of the text-file dialog records the folder it starts in. An empty
        // `textChoice` plays a cancelled dialog.
        desk->chooseTextFiles = [this](const QString &folder) {
            textFolders << folder;
            return textChoice;
        };
        packageSettings->showMessage = [this](const QString &text) { messages << text; };
        systemSettings->showMessage = [this](const QString &text) { messages << text; };

        // Showing the window and running pending events lets work done on showing run before a
        // test inspects the window.
        doc->DataModuleCreate();
        desk->show();
        QCoreApplication::processEvents();
    }

    // Closing a window with unsaved changes would ask about saving. One scripted "no" lets that
    // close proceed without an unexpected-question failure; if nothing is asked, the answer is
    // simply left unused.
    void TearDown() override
    {
        if (desk && desk->isVisible()) {
            answers = {false};
            desk->close();
        }
    }

    // The trailing slash lets callers append relative paths directly.
    QString appDir() const { return dir.path() + QLatin1Char('/'); }

    // Writes a package file with one recipe per name; every other field of each row is the same
    // fixed value. It uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in
    // functions returning void.
    QString writePackage(const QString &title, const QStringList &names)
    {
        RecipeTable table(RecipeTable::recipeFields());
        table.open();
        for (const QString &name : names)
            table.appendRow({name, QStringLiteral("原料"), QStringLiteral("做法"), {}, QStringLiteral("1小时"),
                             QStringLiteral("煮"), QStringLiteral("猪肉"), QStringLiteral("清淡"), QStringLiteral("四季"),
                             QStringLiteral("粤菜"), {}});
        TPackageInfo info;
        info.Version = QStringLiteral("1.1");
        info.Title = title;
        // The title becomes the file name, so it must be usable as one; the packages folder is
        // created if it is missing.
        const QString path = appDir() + QStringLiteral("packages/%1.cpk").arg(title);
        QDir().mkpath(appDir() + QStringLiteral("packages"));
        PackageError error;
        // The version stored in the info and the version passed to the writer are the same "1.1".
        EXPECT_TRUE(WritePackageFile(info, path, table, info.Version, &error)) << error.detail.toStdString();
        return path;
    }

    // Selects the first occurrence of `text` in the clip box by placing the anchor, then moving
    // the position with KeepAnchor. If the text is missing, ASSERT returns only from this helper,
    // and the calling test goes on.
    void selectInClip(const QString &text)
    {
        const int at = desk->MemoClip->toPlainText().indexOf(text);
        ASSERT_GE(at, 0) << text.toStdString();
        QTextCursor c = desk->MemoClip->textCursor();
        c.setPosition(at);
        c.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
        desk->MemoClip->setTextCursor(c);
    }

    // Reads the field of the current record of the open package. Tests use it to check what the
    // card or grid actually stored.
    QString field(const char16_t *name) const { return doc->MainPackage->fieldValue(name); }

    // Available geometry excludes panels and docks, which is the area the placement rule keeps the
    // frame inside.
    QRect screenArea() const { return desk->screen()->availableGeometry(); }
    // Where the window's frame goes when `wanted` (window bounds) is asked for.
    QRect fittedFrame(const QRect &wanted) const
    {
        // The frame margins are the differences between the frame and the client geometry on each
        // side. With margins of 1, 30, 1 and 1, a wanted 800 by 600 becomes an 802 by 631 frame at
        // the same top-left, which is then fitted to the screen.
        const QMargins frame(desk->geometry().left() - desk->frameGeometry().left(),
                             desk->geometry().top() - desk->frameGeometry().top(),
                             desk->frameGeometry().right() - desk->geometry().right(),
                             desk->frameGeometry().bottom() - desk->geometry().bottom());
        return ScreenFit::fitInside(QRect(wanted.topLeft(), wanted.size().grownBy(frame)), screenArea());
    }

    // The temporary folder and everything written into it are removed when the fixture is
    // destroyed.
    QTemporaryDir dir;
    std::unique_ptr<TBinderDesk> desk;
    std::unique_ptr<TPackageDataModule> doc;
    std::unique_ptr<TpackConfigForm> packageSettings;
    std::unique_ptr<TSysSettingWin> systemSettings;
    // Yes/no answers, consumed front-first by the shared answer hook; each question takes one.
    std::deque<bool> answers;
    // The document's original save question, taken out in start() so that only the test that
    // exercises the real box uses it.
    std::function<TPackageDataModule::SaveAnswer(const QString &)> windowAsksSaveChanges;
    QString openChoice;
    QString saveChoice;
    QStringList textChoice;
    // Recorded question texts, error texts, notice texts and the start folders of file dialogs, in
    // the order they arrived.
    QStringList questions, errors, messages, textFolders;
};

} // namespace

// --- start-up and commands -----------------------------------------------------

TEST_F(EditorWindow, StartsOnThePendingRecipeWithDefaultSettings)
{
    // No editor.ini exists here, so the window starts from its defaults.
    start();
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("Vuvu美食菜谱包编辑器"));
    EXPECT_EQ(desk->DBEditName->text(), QStringLiteral("新菜谱"));
    EXPECT_EQ(desk->DBCombSeason->currentText(), QStringLiteral("无关"));
    EXPECT_EQ(desk->DBCombTime->currentText(), QStringLiteral("普通"));
    // The source box starts with two spaces as its placeholder, not as an empty text.
    EXPECT_EQ(desk->DBEditFrom->text(), QStringLiteral("  "));
    // The single row is the pending new recipe; nothing has been stored yet.
    EXPECT_EQ(desk->glDBGrid1->model()->rowCount(), 1);
    // The status bar waits for the first New, Open or Save.
    EXPECT_TRUE(desk->StatusTitle->text().isEmpty());
    EXPECT_TRUE(desk->StatusCount->text().isEmpty());

    // Both windows list the selection files; a missing file lists nothing.
    const QStringList tastes = {QStringLiteral("咸"), QStringLiteral("甜"), QStringLiteral("辣")};
    EXPECT_EQ(items(desk->DBCombTaste), tastes);
    EXPECT_EQ(items(packageSettings->DBLookupTaste), tastes);
    EXPECT_EQ(items(desk->DBCombStyle), (QStringList{QStringLiteral("川菜"), QStringLiteral("湘菜")}));
    // No season file was written, so the card's season list is empty, though the box still shows
    // its default value.
    EXPECT_EQ(desk->DBCombSeason->count(), 0);
    EXPECT_EQ(packageSettings->DBLookupCtype->count(), 0);

    // Without editor.ini: 30, 30, 800 by 600, kept wholly on the screen
    // (on an 800 by 600 screen it moves to the corner); the icon-title
    // font two points up.
    EXPECT_EQ(desk->frameGeometry(), fittedFrame(QRect(30, 30, 800, 600)));
    EXPECT_TRUE(screenArea().contains(desk->frameGeometry()));
    // Point sizes are compared after rounding, because the default font's size is fractional.
    EXPECT_EQ(desk->MemoClip->font().pointSize(), qRound(defaultIniFont().font.pointSizeF()));
}

TEST_F(EditorWindow, StartsWithoutADataFolder)
{
    // Without data/, the selection lists come out empty, but the package still opens and the taste
    // box keeps its default value.
    QDir(appDir() + QStringLiteral("data")).removeRecursively();
    start();
    EXPECT_TRUE(doc->isPackageOpen());
    EXPECT_EQ(desk->DBCombTaste->count(), 0);
    EXPECT_EQ(packageSettings->DBLookupStyle->count(), 0);
    EXPECT_EQ(desk->DBCombTaste->currentText(), QStringLiteral("其它"));
}

TEST_F(EditorWindow, HelpExplainsEveryMenuCommandAndButton)
{
    start();
    // The captions come from the menu bar and from the clip area's pop-up menu together, as the
    // checks below confirm.
    const QStringList captions = menuCaptions(desk.get());
    // The menu bar and the clip area's pop-up are both there.
    for (const char *expected : {"文件", "菜谱包设置", "新菜谱", "全部选中", "添加到提示"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(expected))) << expected;
    const QString manual = helpManualText();
    // An empty result means every caption appears somewhere in the manual text.
    EXPECT_EQ(captionsMissingFrom(manual, captions), QStringList());
    const QStringList buttons = toolBarCaptions(desk.get());
    EXPECT_TRUE(buttons.contains(QStringLiteral("系统设置")));
    EXPECT_EQ(captionsMissingFrom(manual, buttons), QStringList());
}

TEST_F(EditorWindow, RecipeCommandsNeedAnOpenPackage)
{
    start();
    // Recipe commands are grouped apart from file commands, which must stay usable even when no
    // package is open.
    const QList<QAction *> needPackage = {desk->NewRecords, desk->DelRecord, desk->ConfigPackage};
    const QList<QAction *> always = {desk->NewPackage, desk->OpenPackage, desk->SavePackage, desk->SavePackageAs,
                                     desk->SysConfig};
    for (QAction *a : needPackage + always)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // The file is not a valid package, so opening it fails, reports one error and leaves no
    // package open.
    writeFile(appDir() + QStringLiteral("packages/broken.cpk"), "not a package");
    openChoice = appDir() + QStringLiteral("packages/broken.cpk");
    desk->OpenPackage->trigger();
    ASSERT_EQ(errors.size(), 1);
    ASSERT_FALSE(doc->isPackageOpen());
    for (QAction *a : needPackage)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction *a : always)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // With no package open, the card's boxes are disabled and emptied, and the grid has no rows.
    EXPECT_FALSE(desk->DBEditName->isEnabled());
    EXPECT_TRUE(desk->DBEditName->text().isEmpty());
    EXPECT_TRUE(desk->DBCombSeason->currentText().isEmpty());
    EXPECT_EQ(desk->glDBGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(desk->StatusTitle->text().isEmpty());
    EXPECT_TRUE(desk->StatusCount->text().isEmpty());

    // A new package enables the recipe commands again and selects the pending name, so typing
    // replaces it.
    desk->NewPackage->trigger();
    for (QAction *a : needPackage)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(desk->DBEditName->isEnabled());
    EXPECT_EQ(desk->DBEditName->selectedText(), QStringLiteral("新菜谱"));
    EXPECT_EQ(desk->StatusTitle->text(), QStringLiteral("新菜谱包"));
    EXPECT_EQ(desk->StatusCount->text(), QStringLiteral("共1条菜谱"));
}

TEST_F(EditorWindow, StatusPanelsFollowTheCommands)
{
    start();
    // NewRecords adds a second row and selects its name.
    desk->NewRecords->trigger();
    EXPECT_EQ(desk->StatusCount->text(), QStringLiteral("共2条菜谱"));
    EXPECT_EQ(desk->DBEditName->selectedText(), QStringLiteral("新菜谱"));

    // The single "no" declines the delete, so both rows stay.
    answers = {false};
    desk->DelRecord->trigger();
    EXPECT_EQ(questions, QStringList{QStringLiteral("真的要删除么?")});
    EXPECT_EQ(desk->StatusCount->text(), QStringLiteral("共2条菜谱"));
    EXPECT_EQ(doc->MainPackage->recordCount(), 2);

    // The pending row goes; then a stored one, which marks the package.
    answers = {true, true};
    desk->DelRecord->trigger();
    desk->DelRecord->trigger();
    EXPECT_EQ(desk->StatusCount->text(), QStringLiteral("共0条菜谱"));
    EXPECT_TRUE(doc->PackageModified);

    // The default null `saveChoice` accepts the proposed file name, so the save goes through and
    // clears the modified flag.
    desk->SavePackage->trigger();
    EXPECT_EQ(desk->StatusTitle->text(), QStringLiteral("新菜谱包"));
    EXPECT_FALSE(doc->PackageModified);

    // Opening another package refreshes both status panels and the card.
    openChoice = writePackage(QStringLiteral("广东汤品"), {QStringLiteral("老火汤"), QStringLiteral("白切鸡")});
    desk->OpenPackage->trigger();
    EXPECT_EQ(desk->StatusTitle->text(), QStringLiteral("广东汤品"));
    EXPECT_EQ(desk->StatusCount->text(), QStringLiteral("共2条菜谱"));
    EXPECT_EQ(desk->DBEditName->text(), QStringLiteral("老火汤"));

    // A title longer than its field ends in "…"; the whole is the tool tip.
    const QString longTitle = QString(20, QChar(0x6C64)); // 汤, the 40 bytes a title holds
    openChoice = writePackage(longTitle, {QStringLiteral("老火汤")});
    desk->OpenPackage->trigger();
    EXPECT_TRUE(desk->StatusTitle->text().endsWith(QChar(0x2026))) << desk->StatusTitle->text().toStdString();
    EXPECT_LT(desk->StatusTitle->text().size(), longTitle.size());
    EXPECT_EQ(desk->StatusTitle->toolTip(), EditorWidgets::plainToolTip(longTitle));
}

TEST_F(EditorWindow, CardAndGridShowAndEditTheCurrentRecipe)
{
    // The package is written before start(), so it already exists when the open command runs.
    openChoice = writePackage(QStringLiteral("汤"), {QStringLiteral("老火汤"), QStringLiteral("白切鸡")});
    start();
    desk->OpenPackage->trigger();
    QAbstractItemModel *grid = desk->glDBGrid1->model();
    // Column numbers come from the package's field indexes, so the grid and the stored table are
    // addressed the same way.
    const int nameCol = doc->MainPackage->fieldIndex(u"name");
    const int tasteCol = doc->MainPackage->fieldIndex(u"taste");

    // Choosing a grid row moves the card.
    desk->glDBGrid1->setCurrentIndex(grid->index(1, nameCol));
    EXPECT_EQ(desk->DBEditName->text(), QStringLiteral("白切鸡"));
    EXPECT_EQ(desk->DBMemoSource->toPlainText(), QStringLiteral("原料"));

    // Typing in the card edits the current row and shows in the grid.
    desk->DBEditName->selectAll();
    // Each typed key reaches the stored field at once, and the grid shows it in the same row.
    QTest::keyClicks(desk->DBEditName, QStringLiteral("Bai Qie Ji"));
    EXPECT_EQ(field(u"name"), QStringLiteral("Bai Qie Ji"));
    EXPECT_EQ(grid->index(1, nameCol).data().toString(), QStringLiteral("Bai Qie Ji"));
    desk->DBMemoCooking->setPlainText(QStringLiteral("煮十五分钟\n浸泡"));
    // A "\n" typed in a memo box is stored as "\r\n".
    EXPECT_EQ(field(u"cooking"), QStringLiteral("煮十五分钟\r\n浸泡"));
    // Index 1 is the second line of Taste.txt, in file order.
    desk->DBCombTaste->setCurrentIndex(1);
    EXPECT_EQ(field(u"taste"), QStringLiteral("甜"));

    // A box holds no more than its field: a longer text is refused as it
    // is typed, with the limit named, and the value before it stays.
    desk->DBEditFrom->setText(QString());
    // "a" plus 25 two-byte characters is 51 bytes, over the source field's 40. The whole insert is
    // refused, so the box stays empty.
    desk->DBEditFrom->insert(QStringLiteral("a") + QString(25, Cai[0]));
    EXPECT_EQ(desk->DBEditFrom->text(), QString());
    // "120分钟" is 7 bytes, inside the time field's 8. Appending the 4 bytes of "以上" would make 11,
    // so that insert is refused and the earlier value stays.
    desk->DBCombTime->setEditText(QStringLiteral("120分钟"));
    EXPECT_EQ(field(u"time"), QStringLiteral("120分钟"));
    desk->DBCombTime->lineEdit()->end(false);
    desk->DBCombTime->lineEdit()->insert(QStringLiteral("以上"));
    EXPECT_EQ(desk->DBCombTime->currentText(), QStringLiteral("120分钟"));
    EXPECT_EQ(field(u"time"), QStringLiteral("120分钟"));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("“来源”太长：最多可以有40个字节"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("“烹调时间”太长：最多可以有8个字节"))) << errors[1].toStdString();
    errors.clear();

    // An edit in the grid reaches the card; moving away commits it.
    grid->setData(grid->index(1, tasteCol), QStringLiteral("辣"));
    EXPECT_EQ(desk->DBCombTaste->currentText(), QStringLiteral("辣"));
    desk->glDBGrid1->setCurrentIndex(grid->index(0, nameCol));
    EXPECT_EQ(desk->DBEditName->text(), QStringLiteral("老火汤"));
    const RecipeTable &stored = doc->MainPackage->table();
    EXPECT_EQ(stored.value(1, nameCol), QStringLiteral("Bai Qie Ji"));
    EXPECT_EQ(stored.value(1, tasteCol), QStringLiteral("辣"));
    EXPECT_TRUE(doc->PackageModified);
}

// --- clip to card --------------------------------------------------------------

TEST_F(EditorWindow, ClipSelectionGoesIntoTheCard)
{
    start();
    // "a" plus 35 two-byte characters is 71 bytes, over the name field's 60.
    const QString longName = QStringLiteral("a") + QString(35, Cai[0]);
    desk->MemoClip->setPlainText(longName + QStringLiteral("\n五花肉 500克\n冰糖 30克\n小火炖一小时"));
    const QList<QAction *> clipActions = {desk->CopyToName, desk->CopyToSource, desk->CopyToCooking, desk->CopyToTip,
                                          desk->AddToSource, desk->AddToCooking, desk->AddToTip};
    // With nothing selected in the clip box, every copy and add command is disabled.
    for (QAction *a : clipActions)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    // A name keeps 60 bytes, cut before a half character.
    selectInClip(longName);
    for (QAction *a : clipActions)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    desk->CopyToName->trigger();
    // "a" plus 29 characters is 59 bytes; a thirtieth character would make 61, past 60, so the cut
    // falls before it.
    const QString cut = QStringLiteral("a") + QString(29, Cai[0]);
    EXPECT_EQ(desk->DBEditName->text(), cut);
    EXPECT_EQ(field(u"name"), cut);

    // Each case names a clip command, the memo it fills, the field behind it, the memo's text
    // beforehand, and the memo's text expected after the command.
    struct Case
    {
        QAction *action;
        QPlainTextEdit *memo;
        const char16_t *field;
        QString before;
        QString expected;
    };
    const QString lines = QStringLiteral("五花肉 500克\n冰糖 30克");
    const Case cases[] = {
        {desk->CopyToSource, desk->DBMemoSource, u"source", QStringLiteral("旧的"), lines},
        {desk->CopyToCooking, desk->DBMemoCooking, u"cooking", QStringLiteral("旧的"), lines},
        {desk->CopyToTip, desk->DBMemoTip, u"tip", QStringLiteral("旧的"), lines},
        // Added right after the text, nothing in between.
        {desk->AddToSource, desk->DBMemoSource, u"source", QStringLiteral("猪肉"), QStringLiteral("猪肉") + lines},
        {desk->AddToCooking, desk->DBMemoCooking, u"cooking", QStringLiteral("猪肉"), QStringLiteral("猪肉") + lines},
        {desk->AddToTip, desk->DBMemoTip, u"tip", QStringLiteral("猪肉"), QStringLiteral("猪肉") + lines},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        // The memo is reset before each case, so the copy cases show replacement and the add cases
        // show appending.
        c.memo->setPlainText(c.before);
        // Each command runs on the same two-line selection.
        selectInClip(lines);
        c.action->trigger();
        EXPECT_EQ(c.memo->toPlainText(), c.expected);
        // The stored field has the memo's text with "\r\n" line ends.
        EXPECT_EQ(field(c.field), QString(c.expected).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    }

    // Moving the cursor drops the selection, which disables the clip commands again.
    desk->MemoClip->moveCursor(QTextCursor::End);
    for (QAction *a : clipActions)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

// --- sizing rules --------------------------------------------------------------

TEST_F(EditorWindow, WindowAndPanelsKeepTheirMinimumSizes)
{
    start();
    EXPECT_EQ(desk->PanelClip->width(), TBinderDesk::DesignClipWidth);
    EXPECT_EQ(desk->GridPanel->height(), TBinderDesk::DesignGridHeight);
    EXPECT_EQ(desk->minimumSize(), QSize(735, 487));
    // A resize below the minimum is held at the minimum size.
    desk->resize(600, 400);
    EXPECT_EQ(desk->size(), QSize(735, 487));
    desk->resize(1000, 700);
    // Pending events are processed so the 1000 by 700 layout is applied before the splitter is
    // dragged.
    QCoreApplication::processEvents();

    // Dragging the clip panel wider stops 420 pixels short of the window's
    // width, and the window's minimum grows with the panel.
    QSplitterHandle *handle = desk->ClipSplitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The drag goes 900 pixels toward the window's left edge, further than the panel is allowed to
    // grow, so the limit is what gets checked.
    QTest::mouseMove(handle, grip - QPoint(900, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(900, 0));
    // At a window width of 1000 the panel stops at 1000 - 420 = 580.
    EXPECT_EQ(desk->PanelClip->width(), 1000 - 420);
    EXPECT_EQ(desk->minimumWidth(), 1000);

    // The source and tip boxes share the card's left side by its height.
    for (const auto &[height, share] : {std::pair{400, 133}, std::pair{480, 130}}) {
        desk->LeftPanel->resize(desk->LeftPanel->width(), height);
        EXPECT_EQ(desk->SourcePanel->height(), share) << height;
        EXPECT_EQ(desk->TipPanel->height(), share) << height;
        EXPECT_GT(desk->CookingPanel->height(), 0);
    }
}

// --- closing -------------------------------------------------------------------

// Only 否 drops the package: Esc and the box's close button put the question
// away and keep the editor open with it.
TEST_F(EditorWindow, SaveQuestionPutAwayKeepsTheEditorAndThePackage)
{
    start();
    QTest::keyClicks(desk->DBEditName, QStringLiteral("x"));
    // From here on the document asks through the window's own three-way box instead of the
    // scripted answers.
    doc->askSaveChanges = windowAsksSaveChanges;
    // close() blocks inside the box's modal loop, so the answer is queued with a zero-delay timer,
    // which fires inside that loop. The ASSERT inside it returns only from the timer's lambda.
    const auto answerWith = [](std::function<void(QMessageBox *)> act) {
        QTimer::singleShot(0, [act] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(), QStringLiteral("是否保存当前菜谱包?"));
            act(box);
        });
    };
    const std::function<void(QMessageBox *)> putAway[] = {
        [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); },
        [](QMessageBox *box) { box->close(); },
    };
    for (const auto &act : putAway) {
        answerWith(act);
        // A put-away question makes close() return false, and the window, the package and the
        // typed "x" all stay.
        EXPECT_FALSE(desk->close());
        EXPECT_TRUE(desk->isVisible());
        EXPECT_TRUE(doc->isPackageOpen());
        EXPECT_EQ(field(u"name"), QStringLiteral("新菜谱x"));
    }
    // Only the No button lets the close go through, and the package is then dropped.
    answerWith([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    EXPECT_TRUE(desk->close());
    EXPECT_FALSE(doc->isPackageOpen());
}

TEST_F(EditorWindow, ClosingAsksAndACancelledSaveKeepsTheEditorOpen)
{
    start();
    // Typing one character marks the package as modified, so closing asks about saving.
    QTest::keyClicks(desk->DBEditName, QStringLiteral("x"));

    // Answering yes leads to a save whose file dialog is cancelled. The close is refused and
    // everything stays as it was.
    answers = {true};
    saveChoice = QString(""); // the save dialog is cancelled
    EXPECT_FALSE(desk->close());
    EXPECT_TRUE(desk->isVisible());
    EXPECT_TRUE(doc->isPackageOpen());
    EXPECT_TRUE(doc->PackageModified);
    EXPECT_TRUE(desk->NewRecords->isEnabled());

    // Answering no closes the window without saving. That makes two questions in all, and closing
    // writes editor.ini.
    answers = {false};
    EXPECT_TRUE(desk->close());
    EXPECT_FALSE(doc->isPackageOpen());
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(QFile::exists(appDir() + QStringLiteral("editor.ini")));
}

// --- package settings ----------------------------------------------------------

TEST_F(EditorWindow, PackageSettingsShowTakeAndRefuseValues)
{
    start();
    packageSettings->show();
    // Every box shows the default of a new package.
    EXPECT_EQ(packageSettings->EdtTitle->text(), QStringLiteral("新菜谱包"));
    const QStringList shown = {packageSettings->DBLookupStyle->currentText(), packageSettings->DBLookupTime->currentText(),
                               packageSettings->DBLookupStype->currentText(), packageSettings->DBLookupCtype->currentText(),
                               packageSettings->DBLookupSeason->currentText(), packageSettings->DBLookupTaste->currentText(),
                               packageSettings->edtFrom->text()};
    EXPECT_EQ(shown, (QStringList{QStringLiteral("其它"), QStringLiteral("普通"), QStringLiteral("其它"),
                                  QStringLiteral("其它"), QStringLiteral("无关"), QStringLiteral("其它"),
                                  QStringLiteral("  ")}));

    // 取消 changes nothing.
    packageSettings->EdtTitle->setText(QStringLiteral("不要了"));
    packageSettings->CancelButton->click();
    EXPECT_FALSE(packageSettings->isVisible());
    EXPECT_EQ(doc->PackageTitle, QStringLiteral("新菜谱包"));
    EXPECT_FALSE(doc->PackageModified);

    // A title over 40 bytes is refused, saying so, and the window stays.
    packageSettings->show();
    EXPECT_EQ(packageSettings->EdtTitle->text(), QStringLiteral("新菜谱包"));
    // 21 two-byte characters make 42 bytes, over the title's 40.
    packageSettings->EdtTitle->setText(QString(21, Cai[0]));
    // Another page is shown first, so the refusal can be seen returning to the page that holds the
    // title.
    packageSettings->glTreeView1->setCurrentItem(packageSettings->glTreeView1->topLevelItem(1));
    packageSettings->OkButton->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("40"))) << messages[0].toStdString();
    EXPECT_TRUE(packageSettings->isVisible());
    EXPECT_EQ(packageSettings->SettingPages->currentWidget(), packageSettings->TabSheet1);
    EXPECT_EQ(doc->PackageTitle, QStringLiteral("新菜谱包"));

    // 确定 takes the values; recipes added afterwards get the new default.
    packageSettings->EdtTitle->setText(QStringLiteral("湘味小炒"));
    // Index 1 is the second line of Style.txt.
    packageSettings->DBLookupStyle->setCurrentIndex(1);
    packageSettings->IntroMemo->setPlainText(QStringLiteral("一\n二"));
    packageSettings->OkButton->click();
    EXPECT_FALSE(packageSettings->isVisible());
    EXPECT_EQ(doc->PackageTitle, QStringLiteral("湘味小炒"));
    EXPECT_EQ(doc->DefStyle, QStringLiteral("湘菜"));
    // Line breaks typed into the introduction are stored as "\r\n".
    EXPECT_EQ(doc->PackageIntro, QStringLiteral("一\r\n二"));
    EXPECT_TRUE(doc->PackageModified);
    // The new default style applies only to recipes added after OK; row 0 keeps its earlier style.
    desk->NewRecords->trigger();
    EXPECT_EQ(field(u"style"), QStringLiteral("湘菜"));
    EXPECT_EQ(doc->MainPackage->table().value(0, doc->MainPackage->fieldIndex(u"style")), QStringLiteral("其它"));
}

// --- system settings and editor.ini --------------------------------------------

TEST_F(EditorWindow, ClipFontRoundTripsThroughEditorIni)
{
    // The stored width of 700 is below the window's minimum; the font settings in the file are
    // meant to be used as they stand.
    writeFile(appDir() + QStringLiteral("editor.ini"),
              Gbk::encode(QStringLiteral("[BinderDesk]\r\nLeft=50\r\nTop=60\r\nWidth=700\r\nHeight=900\r\n"
                                         "[MemoClip]\r\nFontName=宋体\r\nFontSize=13\r\n")));
    start();
    // 700 is below the minimum width: the window keeps its design size,
    // as far as the screen has room for it.
    EXPECT_EQ(desk->frameGeometry(), fittedFrame(QRect(50, 60, TBinderDesk::DesignWidth, TBinderDesk::DesignHeight)));
    // The geometry is recorded here, before the font changes, to be compared with what closing
    // writes to editor.ini.
    const QRect closedAt = desk->geometry();
    EXPECT_EQ(desk->MemoClip->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(desk->MemoClip->font().pointSize(), 13);

    // Size 13 is not in the list, so none is selected.
    systemSettings->show();
    // Index -1: no list entry matches the stored size 13.
    EXPECT_EQ(systemSettings->FontSizeList->currentIndex(), -1);
    EXPECT_EQ(systemSettings->FontPreviewMemo->font().pointSize(), 13);
    // 取消 after changing the preview leaves the clip font alone.
    systemSettings->FontSizeList->setCurrentIndex(systemSettings->FontSizeList->findText(QStringLiteral("20")));
    EXPECT_EQ(systemSettings->FontPreviewMemo->font().pointSize(), 20);
    systemSettings->CancelButton->click();
    EXPECT_EQ(desk->MemoClip->font().pointSize(), 13);

    systemSettings->show();
    EXPECT_EQ(systemSettings->FontSizeList->currentIndex(), -1);
    // Text that is not a number leaves the preview at its size.
    systemSettings->FontSizeList->setEditText(QStringLiteral("abc")); // not a number: no change
    EXPECT_EQ(systemSettings->FontPreviewMemo->font().pointSize(), 13);
    systemSettings->FontSizeList->setCurrentIndex(systemSettings->FontSizeList->findText(QStringLiteral("14")));
    // OK applies the size and keeps the stored family.
    systemSettings->OkButton->click();
    EXPECT_EQ(desk->MemoClip->font().pointSize(), 14);
    EXPECT_EQ(desk->MemoClip->font().family(), QStringLiteral("宋体"));

    // Closing writes the font and the window geometry to editor.ini, which is then read back with
    // defaults that could not pass by chance.
    desk->close();
    const IniFile ini(appDir() + QStringLiteral("editor.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("MemoClip"), QStringLiteral("FontName")), QStringLiteral("宋体"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("MemoClip"), QStringLiteral("FontSize"), 0), 14);
    EXPECT_EQ(ini.readInteger(QStringLiteral("BinderDesk"), QStringLiteral("Left"), -1), desk->pos().x());
    EXPECT_EQ(ini.readInteger(QStringLiteral("BinderDesk"), QStringLiteral("Width"), 0), closedAt.width());
}

// --- clip files ----------------------------------------------------------------

TEST_F(EditorWindow, DroppedFilesAreListedAndSteppedThrough)
{
    start();
    const QString txt = appDir() + QStringLiteral("clip/配料.txt");
    const QString jpg = appDir() + QStringLiteral("clip/photo.jpg");
    const QString htm = appDir() + QStringLiteral("clip/红烧肉.HTM");
    const QString word = appDir() + QStringLiteral("clip/notes.doc");
    const QString html = appDir() + QStringLiteral("clip/soup.html");
    writeFile(txt, Gbk::encode(QStringLiteral("第一行\r\n第二行")));
    // These bytes only give the file some content; it is dropped to show that unlisted kinds of
    // file are passed over.
    writeFile(jpg, "\xFF\xD8\xFF");
    writeFile(htm, Gbk::encode(recipePage("gb2312")));
    writeFile(word, "x");
    writeFile(html, "<title>Soup</title><body><p>water</p></body>");

    // Of the five files, only the .txt, .HTM and .html ones are listed, in drop order; the
    // extension test ignores letter case.
    ASSERT_TRUE(dropFiles(desk.get(), {txt, jpg, htm, word, html}));
    EXPECT_EQ(items(desk->ComboFileList), (QStringList{"配料.txt", "红烧肉.HTM", "soup.html"}));
    const auto pathTip = [](const QString &path) { return EditorWidgets::plainToolTip(QDir::toNativeSeparators(path)); };
    // Each entry's tool tip holds its full path in native separators, and the box's own tool tip
    // follows the current entry.
    EXPECT_EQ(desk->ComboFileList->itemData(1, Qt::ToolTipRole).toString(), pathTip(htm));
    EXPECT_EQ(desk->ComboFileList->toolTip(), pathTip(txt));
    EXPECT_EQ(desk->ComboFileList->currentIndex(), 0);
    EXPECT_EQ(desk->MemoClip->toPlainText(), QStringLiteral("第一行\n第二行"));

    const QString soup = QStringLiteral("Soup\nwater\n");
    const QString first = QStringLiteral("第一行\n第二行");
    // Each step is a user action, followed by the index it should leave current, whether the back
    // and forward buttons should be enabled, and the clip text it should show.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        int index;
        bool back, forward; // lastFile and nextFile enabled
        QString clip;
    };
    // Back is disabled on the first entry and forward on the last, whatever way the entry was
    // reached.
    const Step steps[] = {
        {"start", [] {}, 0, false, true, first},
        {"next", [this] { desk->nextFile->click(); }, 1, true, true, RecipePageClip},
        {"next", [this] { desk->nextFile->click(); }, 2, true, false, soup},
        {"last", [this] { desk->lastFile->click(); }, 1, true, true, RecipePageClip},
        {"list: first entry", [this] { QTest::keyClick(desk->ComboFileList, Qt::Key_Home); }, 0, false, true, first},
        {"list: last entry", [this] { QTest::keyClick(desk->ComboFileList, Qt::Key_End); }, 2, true, false, soup},
        // Choosing the entry shown reads it again, over what was typed.
        {"list: same entry",
         [this] {
             desk->MemoClip->setPlainText(QStringLiteral("typed"));
             // The signal is emitted directly because choosing the entry already current causes no
             // index change, which is the case checked here.
             emit desk->ComboFileList->activated(2);
         },
         2, true, false, soup},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        EXPECT_EQ(desk->ComboFileList->currentIndex(), st.index);
        EXPECT_EQ(desk->lastFile->isEnabled(), st.back);
        EXPECT_EQ(desk->nextFile->isEnabled(), st.forward);
        EXPECT_EQ(desk->MemoClip->toPlainText(), st.clip);
    }

    // Dropped on the clip box, the files are read, not their paths pasted.
    ASSERT_TRUE(dropFiles(desk->MemoClip->viewport(), {html, txt}));
    EXPECT_EQ(desk->ComboFileList->count(), 2);
    EXPECT_EQ(desk->MemoClip->toPlainText(), soup);

    // A drop of other files only empties the list and keeps the text.
    ASSERT_TRUE(dropFiles(desk.get(), {jpg, word}));
    EXPECT_EQ(desk->ComboFileList->count(), 0);
    EXPECT_FALSE(desk->ComboFileList->isEnabled());
    EXPECT_FALSE(desk->lastFile->isEnabled());
    EXPECT_FALSE(desk->nextFile->isEnabled());
    EXPECT_EQ(desk->MemoClip->toPlainText(), soup);
    EXPECT_TRUE(errors.isEmpty());
}

// Opened pages show the same text whether stored in GBK or UTF-8; what GBK
// cannot hold stays in the clip and the card, and a save asks about it.
TEST_F(EditorWindow, OpenedPagesFeedTheCardWhateverTheirEncoding)
{
    start();
    const QString gbk = appDir() + QStringLiteral("pages/gbk.htm");
    const QString utf8 = appDir() + QStringLiteral("pages/utf8.html");
    const QString emoji = appDir() + QStringLiteral("pages/emoji.txt");
    writeFile(gbk, Gbk::encode(recipePage("gb2312")));
    writeFile(utf8, recipePage("utf-8").toUtf8());
    // The emoji cannot be stored in GBK, which is what the save question below reports.
    writeFile(emoji, QStringLiteral("小米辣😀 3个\n").toUtf8());

    // A cancelled dialog changes nothing.
    desk->MemoClip->setPlainText(QStringLiteral("before"));
    // An empty `textChoice` plays the cancelled dialog.
    desk->SelFile->click();
    EXPECT_EQ(desk->ComboFileList->count(), 0);
    EXPECT_EQ(desk->MemoClip->toPlainText(), QStringLiteral("before"));

    textChoice = {gbk, utf8, emoji};
    // The GBK page and the UTF-8 page must give the same clip text, as the next step checks.
    desk->SelFile->click();
    EXPECT_EQ(items(desk->ComboFileList).size(), 3);
    EXPECT_EQ(desk->MemoClip->toPlainText(), RecipePageClip);
    desk->nextFile->click();
    EXPECT_EQ(desk->MemoClip->toPlainText(), RecipePageClip);

    selectInClip(QStringLiteral("红烧肉 & 米饭"));
    desk->CopyToName->trigger();
    EXPECT_EQ(field(u"name"), QStringLiteral("红烧肉 & 米饭"));

    // The third file is the UTF-8 text with the emoji; it stays in the clip text and goes into the
    // source field as it is.
    desk->nextFile->click();
    selectInClip(QStringLiteral("小米辣😀 3个"));
    desk->CopyToSource->trigger();
    EXPECT_EQ(field(u"source"), QStringLiteral("小米辣😀 3个"));

    // The next dialog starts where the last files came from.
    textChoice.clear();
    desk->SelFile->click();
    ASSERT_EQ(textFolders.size(), 3);
    EXPECT_EQ(textFolders[0], QDir::homePath());
    EXPECT_EQ(textFolders[2], appDir() + QStringLiteral("pages"));

    // Declining the question leaves the package modified and writes no package file.
    answers = {false};
    desk->SavePackage->trigger();
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("以下字符无法保存到菜谱包中，将被替换为“?”：😀(U+1F600)\n"
                                         "它们在：第1个菜谱“红烧肉 & 米饭”的“原料”\n是否继续保存？")});
    EXPECT_TRUE(doc->PackageModified);
    EXPECT_FALSE(QDir(appDir() + QStringLiteral("packages")).exists(QStringLiteral("菜谱包1.cpk")));
}

TEST_F(EditorWindow, UnreadableFileIsReportedAndTheClipTextKept)
{
    // Reading the process's own memory file from its start fails.
    if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
        GTEST_SKIP() << "needs /proc/self/mem";
    // The link has a readable file's name but points at the process memory file, so reading
    // through it fails.
    start();
    const QString good = appDir() + QStringLiteral("good.txt");
    const QString bad = appDir() + QStringLiteral("bad.txt");
    writeFile(good, "readable");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), bad));

    ASSERT_TRUE(dropFiles(desk.get(), {good, bad}));
    EXPECT_EQ(desk->MemoClip->toPlainText(), QStringLiteral("readable"));
    // Moving to the unreadable file reports one error naming its native path. The clip text stays,
    // but the list's current index still moves to it.
    desk->nextFile->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("无法读取文件"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(bad))) << errors[0].toStdString();
    EXPECT_EQ(desk->MemoClip->toPlainText(), QStringLiteral("readable"));
    EXPECT_EQ(desk->ComboFileList->currentIndex(), 1);
}

TEST_F(EditorWindow, DamagedTagTableIsReportedOnceAndBuiltInRowsServe)
{
    // The file parses as XML but holds no rows, so it is reported as damaged.
    writeFile(appDir() + QStringLiteral("HTMLtag.xml"), "<?xml version=\"1.0\"?><DATAPACKET/>");
    start();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("HTMLtag.xml"))) << errors[0].toStdString();
    // Hiding and showing the window again must not report the file a second time.
    desk->hide();
    desk->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.size(), 1);

    const QString page = appDir() + QStringLiteral("page.htm");
    writeFile(page, "<body><p>a<br>b&amp;c<img src=x.png><a href=y>link</a></body>");
    ASSERT_TRUE(dropFiles(desk.get(), {page}));
    // With the built-in tag rows, the page reads as a leading blank line, then "a", then "b&c"
    // after the line break, ending in a newline. The image and the link text leave nothing in it.
    EXPECT_EQ(desk->MemoClip->toPlainText(), QStringLiteral("\na\nb&c\n"));
}

// --- walked as a new user would ---------------------------------------------------

TEST(EditorPlacement, WindowIsKeptWhollyOnItsScreen)
{
    // ScreenFit is checked on its own here, without a window. Each case gives the wanted frame,
    // the available screen area and the frame expected.
    struct Case
    {
        const char *what;
        QRect wanted, screen, placed;
    };
    // On the second screen, the right edge is 1024 + 1280 = 2304 and 2304 - 857 = 1447; the bottom
    // is 1024 and 1024 - 619 = 405. Frames larger than the screen take the whole screen.
    const Case cases[] = {
        {"first start on an 800 x 600 screen", {30, 30, 800, 600}, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"stored on a larger screen", {100, 50, 1200, 900}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {"fits as it is", {30, 30, 857, 619}, {0, 0, 1024, 768}, {30, 30, 857, 619}},
        {"off the top left", {-50, -20, 857, 619}, {0, 0, 1024, 768}, {0, 0, 857, 619}},
        {"second screen, over its far edges", {2000, 900, 857, 619}, {1024, 0, 1280, 1024}, {1447, 405, 857, 619}},
        {"under a panel at the top", {30, 10, 857, 619}, {0, 24, 1024, 744}, {30, 24, 857, 619}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScreenFit::fitInside(c.wanted, c.screen), c.placed) << c.what;
}

// Tab walks the whole card (no tab typed into 原料), Ctrl+Tab types one;
// the menus open from the keyboard and 打开 has Ctrl+O.
TEST_F(EditorWindow, KeyboardReachesEveryBoxAndTheMenus)
{
    start();
    // Offscreen, the window must be made active explicitly before focus changes and key events
    // behave as they do for a user.
    QApplication::setActiveWindow(desk.get());
    desk->DBEditName->setFocus();
    const QList<QWidget *> order = {desk->DBMemoSource, desk->DBMemoCooking, desk->DBMemoTip,
                                    desk->DBCombStyle,  desk->DBCombCtype,   desk->DBCombStype,
                                    desk->DBCombTaste,  desk->DBCombSeason,  desk->DBCombTime,
                                    desk->DBEditFrom};
    for (QWidget *next : order) {
        // Focus can land on a child of the expected box, such as a combo box's line edit, so
        // either counts as a match.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == next || next->isAncestorOf(focus))
            << next->objectName().toStdString() << " expected, focus on "
            << (focus ? focus->objectName().toStdString() : "nothing");
    }
    // Plain Tab only moved the focus, so the memo boxes it passed through stayed empty.
    EXPECT_EQ(field(u"source"), QString());
    EXPECT_EQ(field(u"cooking"), QString());

    desk->DBMemoCooking->setFocus();
    QTest::keyClicks(desk->DBMemoCooking, QStringLiteral("a"));
    QTest::keyClick(desk->DBMemoCooking, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(desk->DBMemoCooking, QStringLiteral("b"));
    // Ctrl+Tab types a tab into the memo and leaves focus there.
    EXPECT_EQ(field(u"cooking"), QStringLiteral("a\tb"));
    EXPECT_EQ(QApplication::focusWidget(), desk->DBMemoCooking);

    EXPECT_EQ(desk->OpenPackage->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(desk->OpenPackage->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    const QList<QAction *> menus = desk->menuBar()->actions();
    // The menu bar has exactly two menus; `menu` in each key case indexes them.
    ASSERT_EQ(menus.size(), 2);
    struct Key
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers modifiers;
        int menu;
    };
    const Key keys[] = {{"Alt+F", Qt::Key_F, Qt::AltModifier, 0},
                        {"Alt+R", Qt::Key_R, Qt::AltModifier, 1},
                        {"F10", Qt::Key_F10, Qt::NoModifier, 0}};
    for (const Key &k : keys) {
        // After each key, the open pop-up is closed and the active menu cleared, so the next key
        // starts with no menu open.
        QTest::keyClick(desk.get(), Qt::Key(k.key), k.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(desk->menuBar()->activeAction(), menus[k.menu]) << k.what;
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        desk->menuBar()->setActiveAction(nullptr);
        QCoreApplication::processEvents();
    }
}

// The grid refuses an over-long value with the card's own message instead
// of cutting it.
TEST_F(EditorWindow, GridRefusesWhatTheCardRefuses)
{
    start();
    // setData returns false for a refused value. The error text must match the card's message
    // exactly.
    QAbstractItemModel *grid = desk->glDBGrid1->model();
    struct Case
    {
        const char16_t *field;
        QString typed;
        QString message; // empty: taken
    };
    // "a非常非常" is 1 + 8 = 9 bytes, over taste's 8. Thirty-five two-byte characters are 70 bytes,
    // over name's 60. "非常辣" is 6 bytes and is taken.
    const Case cases[] = {
        {u"taste", QStringLiteral("a非常非常"), QStringLiteral("“味道”太长：最多可以有8个字节（4个汉字），现在有9个字节。")},
        {u"name", QString(35, QChar(0x957F)), // 长
         QStringLiteral("“菜名”太长：最多可以有60个字节（30个汉字），现在有70个字节。")},
        {u"taste", QStringLiteral("非常辣"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.field).toStdString());
        errors.clear();
        const QString before = field(c.field);
        const QModelIndex cell = grid->index(0, doc->MainPackage->fieldIndex(c.field));
        const bool taken = grid->setData(cell, c.typed);
        // Pending events are processed before checking, so anything queued by setData has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(taken, c.message.isEmpty());
        EXPECT_EQ(field(c.field), taken ? c.typed : before);
        EXPECT_EQ(errors, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// Hints of commands under the mouse go to a place of their own; the title
// and count panels stay readable.
TEST_F(EditorWindow, HintsLeaveTheStatusPanelsReadable)
{
    start();
    desk->NewPackage->trigger();
    // The mouse resting on 打开 in the tool bar.
    QWidget *button = desk->ActionToolBar1->widgetForAction(desk->OpenPackage);
    ASSERT_TRUE(button);
    // The status-tip event is sent as a hovering mouse would send it. The hint goes to its own
    // label, while the status bar's temporary message stays empty and cannot cover the title.
    QStatusTipEvent tip(button->statusTip());
    QApplication::sendEvent(button, &tip);
    EXPECT_EQ(desk->StatusHint->text(), QStringLiteral("打开其它菜谱包文件"));
    EXPECT_TRUE(desk->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(desk->StatusTitle->isVisible());
    EXPECT_EQ(desk->StatusTitle->text(), QStringLiteral("新菜谱包"));
    EXPECT_FALSE(desk->StatusTitle->geometry().intersects(desk->StatusHint->geometry()));
}

// Opened, a category list shows the box's value, in the card and in the
// package settings; a value not in the list highlights nothing.
TEST_F(EditorWindow, CategoryListsOpenOnTheirValue)
{
    start();
    struct Case
    {
        const char *what;
        // Each box is fetched through a function, so the settings case can set the default taste
        // and show its window before its box is taken.
        std::function<QComboBox *()> box;
        QString value;
        int row;
    };
    const Case cases[] = {
        {"card, typed", [this] { return desk->DBCombTaste; }, QStringLiteral("辣"), 2},
        {"card, not listed", [this] { return desk->DBCombTaste; }, QStringLiteral("酸"), -1},
        {"settings", [this] {
             doc->DefTaste = QStringLiteral("甜");
             packageSettings->show();
             return packageSettings->DBLookupTaste;
         }, QStringLiteral("甜"), 1},
    };
    for (const Case &c : cases) {
        QComboBox *box = c.box();
        // Only the card's box is given a typed value. The settings box shows the document's
        // default taste.
        if (box == desk->DBCombTaste)
            box->setEditText(c.value);
        ASSERT_EQ(box->currentText(), c.value) << c.what;
        box->showPopup();
        // The list's current row is the value's position in Taste.txt, or -1 for a value that is
        // not listed.
        EXPECT_EQ(box->view()->currentIndex().row(), c.row) << c.what;
        box->hidePopup();
        EXPECT_EQ(box->currentText(), c.value) << c.what;
    }
    // The card's taste holds the last value typed into it, even though that value is not in the
    // list.
    EXPECT_EQ(field(u"taste"), QStringLiteral("酸"));
    packageSettings->CancelButton->click();
}

// Author " " and source "  " stay for an untouched package; entering the
// box selects them, so typing replaces them. The language box only shows.
TEST_F(EditorWindow, BlankPlaceholdersAreReplacedByTyping)
{
    start();
    QApplication::setActiveWindow(desk.get());
    // Clicking into the box selects its placeholder, so the text typed next replaces it.
    QTest::mouseClick(desk->DBEditFrom, Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    typeText(desk->DBEditFrom, QStringLiteral("小厨娘"));
    EXPECT_EQ(field(u"from"), QStringLiteral("小厨娘"));

    packageSettings->show();
    QApplication::setActiveWindow(packageSettings.get());
    EXPECT_TRUE(packageSettings->EdtLang->isReadOnly());
    for (QLineEdit *box : {packageSettings->EdtArthor, packageSettings->edtFrom}) {
        // The tree item at a page's index shows that page, so each box is made visible before it
        // is clicked. This relies on each box's parent being the page itself.
        packageSettings->glTreeView1->setCurrentItem(
            packageSettings->glTreeView1->topLevelItem(packageSettings->SettingPages->indexOf(box->parentWidget())));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, 3));
        QCoreApplication::processEvents();
        typeText(box, QStringLiteral("小厨娘"));
        EXPECT_EQ(box->text(), QStringLiteral("小厨娘")) << box->objectName().toStdString();
    }
    packageSettings->OkButton->click();
    EXPECT_EQ(doc->PackageAuthor, QStringLiteral("小厨娘"));
    EXPECT_EQ(doc->DefFrom, QStringLiteral("小厨娘"));
}

// The clip font size stays within what the clip box can show: the window
// refuses others with the range, and a stored one is brought into range.
TEST_F(EditorWindow, ClipFontSizeStaysInItsRange)
{
    writeFile(appDir() + QStringLiteral("editor.ini"),
              Gbk::encode(QStringLiteral("[MemoClip]\r\nFontName=宋体\r\nFontSize=100\r\n")));
    start();
    // The stored size of 100 is brought down to the largest size allowed.
    EXPECT_EQ(desk->MemoClip->font().pointSize(), TBinderDesk::MaxClipFontSize);
    struct Case
    {
        QString typed;
        int clipSize; // 0: refused
    };
    // A clip size of 0 marks a refused entry; 16 is taken as it is.
    const Case cases[] = {{QStringLiteral("9999"), 0}, {QStringLiteral("0"), 0}, {QStringLiteral("abc"), 0},
                          {QStringLiteral("16"), 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        messages.clear();
        systemSettings->show();
        const int before = desk->MemoClip->font().pointSize();
        systemSettings->FontSizeList->setEditText(c.typed);
        // The OK handler is called directly. It returns whether the value was taken, and a refusal
        // keeps the window open with a message that quotes the typed text.
        EXPECT_EQ(systemSettings->RzDialogButtons1ClickOk(), c.clipSize != 0);
        if (c.clipSize == 0) {
            EXPECT_TRUE(systemSettings->isVisible());
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0], QStringLiteral("剪贴区字体大小“%1”不能用：请选择或输入6到72之间的整数。").arg(c.typed));
            EXPECT_EQ(desk->MemoClip->font().pointSize(), before);
            // Cancel closes the window after each refusal, so the next case starts by showing it
            // again.
            systemSettings->CancelButton->click();
        } else {
            EXPECT_FALSE(systemSettings->isVisible());
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(desk->MemoClip->font().pointSize(), c.clipSize);
        }
    }
}

// A package dropped on the window opens as "打开" would open it, asking
// first about unsaved changes; the text files beside it go to the clip area.
TEST_F(EditorWindow, ADroppedPackageOpensAfterTheQuestionAboutChanges)
{
    start();
    const QString package = writePackage(QStringLiteral("广东汤品"), {QStringLiteral("老火汤")});
    const QString txt = appDir() + QStringLiteral("clip/配料.txt");
    writeFile(txt, Gbk::encode(QStringLiteral("第一行")));
    desk->DBEditName->selectAll();
    QTest::keyClicks(desk->DBEditName, QStringLiteral("Gai Guo"));

    // Kept: the question answered by putting it away keeps the package.
    doc->askSaveChanges = [this](const QString &q) {
        questions << q;
        return TPackageDataModule::SaveAnswer::Cancel;
    };
    ASSERT_TRUE(dropFiles(desk.get(), {package, txt}));
    // Pending events are processed before checking, so anything queued by the drop has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(desk->DBEditName->text(), QStringLiteral("Gai Guo"));
    EXPECT_EQ(items(desk->ComboFileList), QStringList{"配料.txt"});

    // Answering Discard lets the dropped package open in place of the edited one, without any
    // error.
    doc->askSaveChanges = [](const QString &) { return TPackageDataModule::SaveAnswer::Discard; };
    ASSERT_TRUE(dropFiles(desk.get(), {package}));
    QCoreApplication::processEvents();
    EXPECT_EQ(desk->StatusTitle->text(), QStringLiteral("广东汤品"));
    EXPECT_EQ(desk->DBEditName->text(), QStringLiteral("老火汤"));
    EXPECT_EQ(errors, QStringList());
}

TEST_F(EditorWindow, DroppedPagesWithRecipeDataBecomeCards)
{
    start();
    // KS_SOURCE_DIR gives the source tree, where the sample pages are kept. They are copied into
    // the temporary folder with their picture folder, so the pages' relative links still resolve.
    const QString pages = QStringLiteral(KS_SOURCE_DIR "/editor/tests/webpages/");
    const QString folder = appDir() + QStringLiteral("saved/");
    QDir().mkpath(folder + QStringLiteral("graph_files"));
    for (const char *name : {"graph.html", "several.html", "plain.html", "graph_files/dish.png"})
        ASSERT_TRUE(QFile::copy(pages + QString::fromLatin1(name), folder + QString::fromLatin1(name))) << name;

    // The pages are dropped in this order; the last card read becomes the current one.
    ASSERT_TRUE(dropFiles(desk.get(), {folder + "plain.html", folder + "graph.html", folder + "several.html"}));
    // Three cards, the last one current; the untouched new card is gone.
    EXPECT_EQ(doc->MainPackage->recordCount(), 3);
    EXPECT_EQ(field(u"name"), QStringLiteral("一道名字特别特别特别特别特别特别特别特别特别特别特别特别长的"));
    EXPECT_TRUE(doc->PackageModified);
    // Record 0 holds the first card read from the pages.
    doc->MainPackage->moveTo(0);
    EXPECT_EQ(field(u"name"), QStringLiteral("番茄炒蛋 & 葱花"));
    EXPECT_EQ(field(u"time"), QStringLiteral("90分钟"));
    EXPECT_EQ(field(u"season"), QStringLiteral("无关"));
    EXPECT_TRUE(field(u"cooking").startsWith(QStringLiteral("准备")));

    // Told once in a notice, not an error box, with each page's problems;
    // the cut name and the picture wait at the top of the clip text, above
    // the first page as it reads.
    EXPECT_EQ(errors, QStringList());
    // The one notice counts the cards read and names each page with a problem, instead of raising
    // an error box.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("读出了3个菜谱"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("“several.html”：网页里第1段菜谱数据格式有误")));
    const QString clip = desk->MemoClip->toPlainText();
    EXPECT_TRUE(clip.startsWith(QStringLiteral("【番茄炒蛋 & 葱花】网页里的图片："))) << clip.toStdString();
    EXPECT_TRUE(clip.contains(QStringLiteral("放不下的内容：\n菜名：凉拌菜")));
    EXPECT_TRUE(clip.contains(QStringLiteral("今天做了一道汤")));
}
