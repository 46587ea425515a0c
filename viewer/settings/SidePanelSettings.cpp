// The pages "控制栏字体" and "控制栏式样" of the settings window: the look
// of the side panel's trees and of the menu bar, and the side bar's style.
// They change the main window's controls directly and write no file.
#include "ConfigForm.h"

#include "ColorSwatch.h"
#include "ConfigFormParts.h"
#include "ControlLook.h"
#include "MainWin.h"
#include "SideGroups.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ConfigFormParts;

namespace {

// The point sizes offered for the side panel. A look whose rounded size is not among them, such as
// 11, leaves the size list with no selection.
const char *const TreeSizes[] = {"8", "9", "10", "12", "14", "16", "18", "20"};

} // namespace

// Builds the 控制栏字体 page: the sample tree on the left, the five radio items in the middle, the font
// and colour fields on the right and the three buttons below. Every edit goes to the sample tree
// only, and SaveCtrlPnlSettings later copies the sample's look to the chosen controls.
QWidget *TConfigWin::buildControlFontPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerBand(QStringLiteral("控制栏字体"), QStringLiteral("设置控制栏的字体。")));

    QWidget *panel = optionPanel();
    auto *row = new QHBoxLayout(panel);
    PreviewTree = new QTreeWidget;
    PreviewTree->setObjectName(QStringLiteral("PreviewTree"));
    PreviewTree->setHeaderHidden(true);
    PreviewTree->setRootIsDecorated(false);
    // Three fixed sample rows. Only their look ever changes.
    for (const char *name : {"咖喱牛肉", "杏仁豆腐羹", "太极木耳"})
        PreviewTree->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromUtf8(name))));
    row->addWidget(PreviewTree, 1);

    auto *options = new QGroupBox(QStringLiteral("选项"));
    auto *optionLayout = new QVBoxLayout(options);
    ControlSelectionsRadioGroup = new QButtonGroup(this);
    int id = 0;
    for (const char *item : {"菜谱索引", "查询结果", "今日菜谱", "主题菜谱", "菜单字体"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(item));
        // The ids run from 0 to 4 in this order, and chosenControls maps them to the main window's
        // controls in the same order.
        ControlSelectionsRadioGroup->addButton(radio, id++);
        optionLayout->addWidget(radio);
    }
    optionLayout->addStretch(1);
    row->addWidget(options);

    auto *fields = new QGridLayout;
    // The font list starts empty here.
    FontNameList2 = dropDown(QStringLiteral("FontNameList2"), {});
    FontSizeList2 = dropDown(QStringLiteral("FontSizeList2"), listOf(TreeSizes, std::size(TreeSizes)));
    TreeBackColorPanel = new ColorSwatch;
    TreeBackColorPanel->setObjectName(QStringLiteral("TreeBackColorPanel"));
    TreeFontColorPanel = new ColorSwatch;
    TreeFontColorPanel->setObjectName(QStringLiteral("TreeFontColorPanel"));
    fields->addWidget(new QLabel(QStringLiteral("字体")), 0, 0);
    fields->addWidget(FontNameList2, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("大小")), 1, 0);
    fields->addWidget(FontSizeList2, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("pt")), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("背景颜色")), 2, 0);
    fields->addWidget(TreeBackColorPanel, 2, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(QStringLiteral("文字颜色")), 3, 0);
    fields->addWidget(TreeFontColorPanel, 3, 1, Qt::AlignLeft);
    fields->setRowStretch(4, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    row->addLayout(right, 1);
    layout->addWidget(panel, 1);

    QHBoxLayout *buttons = buttonRow(page, &SpeedButton4, &SpeedButton6, &SpeedButton5);
    buttons->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(buttons);

    // idClicked comes only from a click, not from setChecked, so checking a radio in code does not
    // reload the sample.
    connect(ControlSelectionsRadioGroup, &QButtonGroup::idClicked, this,
            &TConfigWin::ControlSelectionsRadioGroupClick);
    // activated fires only on a user's choice, so the selectText calls in SetControlSelections
    // fill the lists without feeding back into the sample.
    connect(FontNameList2, &QComboBox::activated, this, &TConfigWin::FontNameList2Change);
    connect(FontSizeList2, &QComboBox::activated, this, &TConfigWin::FontSizeList2Change);
    connect(TreeBackColorPanel, &QPushButton::clicked, this, &TConfigWin::TreeBackColorPanelClick);
    connect(TreeFontColorPanel, &QPushButton::clicked, this, &TConfigWin::TreeFontColorPanelClick);
    connect(SpeedButton4, &QAbstractButton::clicked, this, &TConfigWin::SpeedButton4Click);
    connect(SpeedButton5, &QAbstractButton::clicked, this, &TConfigWin::SpeedButton5Click);
    // 取消 rejects without touching any main-window control, so edits made in the sample go nowhere.
    connect(SpeedButton6, &QAbstractButton::clicked, this, &QDialog::reject);
    return page;
}

// Builds the 控制栏式样 page: two radio items with ids 0 and 1, which SaveCtrlPanelStyle reads through
// checkedId. No item is checked here, so checkedId stays -1 until one is.
QWidget *TConfigWin::buildControlStylePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The header's comment is a single space.
    layout->addWidget(headerBand(QStringLiteral("控制栏式样"), QStringLiteral(" ")));

    QWidget *panel = optionPanel();
    auto *panelLayout = new QVBoxLayout(panel);
    auto *box = new QGroupBox(QStringLiteral("控制栏式样"));
    auto *boxLayout = new QVBoxLayout(box);
    SideStyleList = new QButtonGroup(this);
    int id = 0;
    for (const char *item : {"标准式样", "XP 式样"}) {
        auto *radio = new QRadioButton(QString::fromUtf8(item));
        SideStyleList->addButton(radio, id++);
        boxLayout->addWidget(radio);
    }
    panelLayout->addWidget(box);
    panelLayout->addStretch(1);
    layout->addWidget(panel, 1);

    QHBoxLayout *buttons = buttonRow(page, &glSpeedButton1, &glSpeedButton3, &glSpeedButton2);
    buttons->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(buttons);

    connect(glSpeedButton1, &QAbstractButton::clicked, this, &TConfigWin::glSpeedButton1Click);
    connect(glSpeedButton2, &QAbstractButton::clicked, this, &TConfigWin::glSpeedButton2Click);
    connect(glSpeedButton3, &QAbstractButton::clicked, this, &QDialog::reject);
    return page;
}

// --- 控制栏字体 -----------------------------------------------------------

QList<QWidget *> TConfigWin::chosenControls() const
{
    // Maps the checked radio id to controls. The first entry is the one the look is read from, and
    // every entry receives the look on saving. With no radio checked, id -1 gives an empty list.
    // Entries may be null, so callers test them.
    TMainForm *m = m_main;
    using Controls = QList<QWidget *>;
    switch (ControlSelectionsRadioGroup->checkedId()) {
    case 0: return Controls{m->BrwTreeView};
    case 1: return Controls{m->SearchNameTreeView, m->SearchSourceTreeView};
    case 2: return Controls{m->TodayMenuTree, m->TodaySourceList};
    case 3: return Controls{m->ThemeListTree, m->ThemeShowTree};
    case 4: return Controls{m->menuBar()};
    default: return {};
    }
}

void TConfigWin::IniTreePreview()
{
    // The sample shows the look of the item still chosen, so that "确定"
    // pressed without a change gives that item nothing but its own look.
    const QList<QWidget *> controls = chosenControls();
    // With no item chosen, or a null first control, the sample starts from the recipe index tree.
    QWidget *source = controls.isEmpty() || !controls.first() ? m_main->BrwTreeView : controls.first();
    // The sample is set before SetControlSelections because that method reads its field values
    // back from the sample.
    applyControlLook(PreviewTree, controlLookOf(source));
    SetControlSelections();
}

void TConfigWin::SetControlSelections()
{
    // The fields are always read from the sample tree, never from the main window's controls
    // directly.
    const ControlLook look = controlLookOf(PreviewTree);
    selectText(FontNameList2, look.font.font.family());
    // A stored font that is not installed shows the one drawn in its place.
    if (FontNameList2->currentIndex() < 0)
        selectText(FontNameList2, QFontInfo(look.font.font).family());
    // The size is rounded to whole points. For example, 10.5pt gives "11", which TreeSizes lacks,
    // so no size is selected.
    const int size = qRound(look.font.font.pointSizeF());
    selectText(FontSizeList2, QString::number(size));
    TreeBackColorPanel->setColor(look.color);
    TreeFontColorPanel->setColor(look.font.color);
}

void TConfigWin::ControlSelectionsRadioGroupClick()
{
    const QList<QWidget *> controls = chosenControls();
    // With no control to read from, the sample and the fields keep their current look.
    if (controls.isEmpty() || !controls.first())
        return;
    applyControlLook(PreviewTree, controlLookOf(controls.first()));
    SetControlSelections();
}

void TConfigWin::FontNameList2Change()
{
    // -1 means no entry is selected, and then nothing is changed.
    if (FontNameList2->currentIndex() < 0)
        return;
    ControlLook look = controlLookOf(PreviewTree);
    // Only the family changes; the size and both colours stay as they are in the sample.
    look.font.font.setFamily(FontNameList2->currentText());
    applyControlLook(PreviewTree, look);
}

void TConfigWin::FontSizeList2Change()
{
    if (FontSizeList2->currentIndex() < 0)
        return;
    ControlLook look = controlLookOf(PreviewTree);
    // The list holds only whole numbers, so toInt reads each entry fully.
    look.font.font.setPointSize(FontSizeList2->currentText().toInt());
    applyControlLook(PreviewTree, look);
}

void TConfigWin::TreeBackColorPanelClick()
{
    // pickColor answers the start colour on cancel. The swatch then keeps its colour, and the
    // sample is rewritten with the same value.
    TreeBackColorPanel->setColor(pickColor(TreeBackColorPanel->color()));
    ControlLook look = controlLookOf(PreviewTree);
    look.color = TreeBackColorPanel->color();
    applyControlLook(PreviewTree, look);
}

void TConfigWin::TreeFontColorPanelClick()
{
    TreeFontColorPanel->setColor(pickColor(TreeFontColorPanel->color()));
    ControlLook look = controlLookOf(PreviewTree);
    look.font.color = TreeFontColorPanel->color();
    applyControlLook(PreviewTree, look);
}

void TConfigWin::SaveCtrlPnlSettings()
{
    // The sample's whole look, its font and both colours, goes to each control of the chosen item.
    // The controls of other items and every file stay untouched.
    const ControlLook look = controlLookOf(PreviewTree);
    for (QWidget *control : chosenControls()) {
        if (control)
            applyControlLook(control, look);
    }
}

void TConfigWin::SpeedButton4Click()
{
    // The look is applied first. accept then closes through done, which may still ask about
    // unsaved sheet edits.
    SaveCtrlPnlSettings();
    accept();
}

void TConfigWin::SpeedButton5Click()
{
    // 应用 applies the look and leaves the window open.
    SaveCtrlPnlSettings();
}

// --- 控制栏式样 -----------------------------------------------------------

void TConfigWin::SaveCtrlPanelStyle()
{
    // Id 0 lets only one group be open at a time. Id 1 allows several and then calls SetGroups on
    // the main window. With neither checked, -1 changes nothing.
    switch (SideStyleList->checkedId()) {
    case 0:
        m_main->LeftSideGroups->setOneOpenAtATime(true);
        break;
    case 1:
        m_main->LeftSideGroups->setOneOpenAtATime(false);
        m_main->SetGroups();
        break;
    default:
        break;
    }
}

void TConfigWin::glSpeedButton1Click()
{
    // The style is applied before the window closes through done.
    SaveCtrlPanelStyle();
    accept();
}

void TConfigWin::glSpeedButton2Click()
{
    SaveCtrlPanelStyle();
}
