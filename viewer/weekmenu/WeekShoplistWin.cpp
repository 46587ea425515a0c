/*
 * Builds a shopping list from the store's planned dishes over a date range and shows it in a
 * two-level tree, with section headings above entries that can be ticked. rebuild() reads the date
 * edits, unit box and staples, merges the dishes into m_entries and fills the tree. m_filling is
 * set while widgets are changed from code, so the date edits and itemChanged() do not react to
 * those changes. A tick by hand goes to the store under m_planKey, and store signals come back as
 * either a full rebuild() or only showTicks(). Copy, phone codes, print and save all go through
 * lines(), which pairs m_entries with the ticks the tree shows, and every host-supplied callback
 * is checked before use.
 */
#include "WeekShoplistWin.h"

#include "DataAccess.h"
#include "PlannedShopping.h"
#include "ShoppingSheet.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each entry row keeps the entry's bare name here, apart from its display text, which also carries
// the amount; ticks stored, read and set by setTicked() all match on this name.
constexpr int NameRole = Qt::UserRole + 1;

// The staples, one name a line, in a small editor.
std::optional<QStringList> askStaplesInDialog(QWidget *parent, const QStringList &current)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("家里常备"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *hint = new QLabel(QStringLiteral("家里总有的东西，每行写一样。它们不进购物清单，而是列在最后的“家里应该有”里，"
                                           "出门前看一眼够不够。"),
                            &dialog);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *edit = new QPlainTextEdit(current.join(QLatin1Char('\n')), &dialog);
    edit->setObjectName(QStringLiteral("StaplesEdit"));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Lines are trimmed, blanks dropped and repeats kept once in first order, so " 盐\n\n盐\n大米"
    // gives {盐, 大米}.
    QStringList names;
    for (const QString &line : edit->toPlainText().split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace

WeekShoplistWin::WeekShoplistWin(TMainDataModule *store, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_store(store)
{
    setObjectName(QStringLiteral("WeekShoplistWin"));
    setWindowTitle(QStringLiteral("一周购物清单"));
    // The default editor, which a host or test may replace by assigning its own function.
    askStaples = [this](const QStringList &current) { return askStaplesInDialog(this, current); };

    auto *layout = new QVBoxLayout(this);
    auto *range = new QHBoxLayout;
    FromEdit = new QDateEdit(this);
    ToEdit = new QDateEdit(this);
    for (QDateEdit *edit : {FromEdit, ToEdit}) {
        edit->setDisplayFormat(QStringLiteral("M月d日 ddd"));
        edit->setCalendarPopup(true);
    }
    range->addWidget(new QLabel(QStringLiteral("从"), this));
    range->addWidget(FromEdit);
    range->addWidget(new QLabel(QStringLiteral("到"), this));
    range->addWidget(ToEdit);
    range->addSpacing(12);
    range->addWidget(new QLabel(QStringLiteral("购物单位"), this));
    UnitBox = new QComboBox(this);
    UnitBox->addItem(QStringLiteral("公制"), int(Amounts::UnitSystem::Metric));
    UnitBox->addItem(QStringLiteral("市制"), int(Amounts::UnitSystem::Market));
    UnitBox->setToolTip(QStringLiteral("公制写“1.65公斤”，市制写“3斤3两”"));
    range->addWidget(UnitBox);
    StaplesButton = new QPushButton(QStringLiteral("家里常备…"), this);
    range->addWidget(StaplesButton);
    range->addStretch(1);
    layout->addLayout(range);

    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("WeekShopList"));
    List->setColumnCount(2);
    List->setHeaderLabels({QStringLiteral("食材"), QStringLiteral("哪些菜要")});
    List->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    List->setRootIsDecorated(false);
    layout->addWidget(List, 1);
    m_summary = new QLabel(this);
    layout->addWidget(m_summary);

    auto *buttons = new QHBoxLayout;
    CopyButton = new QPushButton(QStringLiteral("复制清单"), this);
    PhoneButton = new QPushButton(QStringLiteral("手机扫码"), this);
    PhoneButton->setToolTip(QStringLiteral("把清单变成二维码，用手机扫一扫带去菜市场"));
    PrintButton = new QPushButton(QStringLiteral("打印"), this);
    SaveButton = new QPushButton(QStringLiteral("保存为文本"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch(1);
    for (QPushButton *b : {CopyButton, PhoneButton, PrintButton, SaveButton, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // setRange() sets both dates under m_filling, so one rebuild follows rather than a first one
    // built from the new start and the old end.
    connect(FromEdit, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            rebuild();
    });
    connect(ToEdit, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            rebuild();
    });
    // Not guarded by m_filling, so setUnitSystem() from code also rebuilds and reports a settings
    // change.
    connect(UnitBox, &QComboBox::currentIndexChanged, this, [this] {
        rebuild();
        if (settingsChanged)
            settingsChanged();
    });
    connect(StaplesButton, &QPushButton::clicked, this, &WeekShoplistWin::editStaples);
    connect(List, &QTreeWidget::itemChanged, this, &WeekShoplistWin::itemChanged);
    connect(CopyButton, &QPushButton::clicked, this, &WeekShoplistWin::copyList);
    connect(PhoneButton, &QPushButton::clicked, this, &WeekShoplistWin::phoneCodes);
    connect(PrintButton, &QPushButton::clicked, this, &WeekShoplistWin::printList);
    connect(SaveButton, &QPushButton::clicked, this, &WeekShoplistWin::saveList);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    if (m_store) {
        // Ticks from another window or a phone, and plan changes.
        connect(m_store, &TMainDataModule::changedElsewhere, this, [this](int changes) {
            // A hidden window ignores these changes and shows stale entries until rebuild() is
            // called again.
            if (isVisible() && (changes & (TMainDataModule::PlanChanged | TMainDataModule::RecipesChanged)))
                rebuild();
        });
        // A phone this viewer serves ticks through the same store.
        connect(m_store, &TMainDataModule::shoppingTicksChanged, this, [this](const QString &planKey) {
            // Only the boxes are updated, not the entries; showTicks() sets m_filling, so these
            // states are not written back to the store.
            if (planKey == m_planKey)
                showTicks(m_store->shoppingTicks(m_planKey));
        });
    }
    resize(560, 640);
}

void WeekShoplistWin::setRange(QDate from, QDate to)
{
    m_filling = true;
    FromEdit->setDate(from);
    ToEdit->setDate(to);
    m_filling = false;
    rebuild();
}

QDate WeekShoplistWin::from() const
{
    return FromEdit->date();
}

QDate WeekShoplistWin::to() const
{
    return ToEdit->date();
}

Amounts::UnitSystem WeekShoplistWin::unitSystem() const
{
    return Amounts::UnitSystem(UnitBox->currentData().toInt());
}

void WeekShoplistWin::setUnitSystem(Amounts::UnitSystem system)
{
    UnitBox->setCurrentIndex(UnitBox->findData(int(system)));
}

void WeekShoplistWin::setStaples(const QStringList &names)
{
    m_staples = names;
    rebuild();
}

void WeekShoplistWin::editStaples()
{
    if (!askStaples)
        return;
    const std::optional<QStringList> edited = askStaples(m_staples);
    if (!edited || *edited == m_staples)
        return;
    setStaples(*edited);
    if (settingsChanged)
        settingsChanged();
}

void WeekShoplistWin::rebuild()
{
    const QDate first = from();
    const QDate last = to();
    Amounts::MergedShoppingList merged;
    merged.setUnitSystem(unitSystem());
    merged.setStaples(m_staples);
    // The returned count of dishes feeds the summary; with no store it is 0 and the list stays
    // empty.
    const int dishes = m_store ? AddPlannedDishes(*m_store, first, last, merged) : 0;
    m_entries = merged.entries();
    // Ticks are read and written under the key for this range, so a range or plan with another key
    // starts with its own, possibly empty, set.
    m_planKey = m_store ? m_store->planKey(first, last) : QString();
    const QSet<QString> ticks = m_store ? m_store->shoppingTicks(m_planKey) : QSet<QString>();

    // Keeps itemChanged() from writing every restored check state back to the store during the
    // fill.
    m_filling = true;
    List->clear();
    QTreeWidgetItem *section = nullptr;
    const bool writable = m_store && m_store->isWritable();
    for (const Amounts::ShoppingEntry &entry : std::as_const(m_entries)) {
        // A new heading starts whenever the section differs from the previous entry's, so entries
        // must arrive grouped by section: 蔬菜, 蔬菜, 肉禽蛋 gives two headings.
        if (!section || section->text(0) != entry.section) {
            section = new QTreeWidgetItem(List, {entry.section});
            QFont bold = section->font(0);
            bold.setBold(true);
            section->setFont(0, bold);
            // Headings are not checkable, and itemChanged() skips items without a parent, so only
            // entry rows carry ticks.
            section->setFlags(Qt::ItemIsEnabled);
            section->setFirstColumnSpanned(true);
        }
        auto *item = new QTreeWidgetItem(section, {ShoppingSheet::entryText(entry), entry.dishes.join(QStringLiteral("、"))});
        item->setData(0, NameRole, entry.name);
        // With a read-only or missing store, stored ticks are still shown, but the user cannot
        // change them.
        item->setFlags(Qt::ItemIsEnabled | (writable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        item->setCheckState(0, ticks.contains(entry.name) ? Qt::Checked : Qt::Unchecked);
    }
    List->expandAll();
    m_filling = false;
    m_summary->setText(dishes == 0 ? QStringLiteral("这几天的一周菜单里还没有菜。")
                                   : QStringLiteral("%1道菜，共%2样食材").arg(dishes).arg(m_entries.size()));
    // With no entries there is nothing to export, so all four export buttons are disabled
    // together.
    for (QPushButton *b : {CopyButton, PhoneButton, PrintButton, SaveButton})
        b->setEnabled(!m_entries.isEmpty());
}

void WeekShoplistWin::itemChanged(QTreeWidgetItem *item)
{
    // Skips changes made while filling, changes when there is no store, and heading rows.
    if (m_filling || !m_store || !item->parent())
        return;
    QString error;
    if (!m_store->setShoppingTick(m_planKey, item->data(0, NameRole).toString(), item->checkState(0) == Qt::Checked,
                                  &error)
        && showError)
        showError(error);
}

// Reads the states the tree shows, heading by heading and then their entries, rather than asking
// the store.
QSet<QString> WeekShoplistWin::ticked() const
{
    QSet<QString> names;
    for (int s = 0; s < List->topLevelItemCount(); ++s) {
        const QTreeWidgetItem *section = List->topLevelItem(s);
        for (int i = 0; i < section->childCount(); ++i) {
            if (section->child(i)->checkState(0) == Qt::Checked)
                names.insert(section->child(i)->data(0, NameRole).toString());
        }
    }
    return names;
}

void WeekShoplistWin::showTicks(const QSet<QString> &ticks)
{
    m_filling = true;
    for (int s = 0; s < List->topLevelItemCount(); ++s) {
        QTreeWidgetItem *section = List->topLevelItem(s);
        for (int i = 0; i < section->childCount(); ++i) {
            QTreeWidgetItem *item = section->child(i);
            item->setCheckState(0, ticks.contains(item->data(0, NameRole).toString()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
}

// No m_filling here, so each change fires itemChanged() and is stored, just as a click would be.
void WeekShoplistWin::setTicked(const QString &name, bool tick)
{
    for (int s = 0; s < List->topLevelItemCount(); ++s) {
        QTreeWidgetItem *section = List->topLevelItem(s);
        for (int i = 0; i < section->childCount(); ++i) {
            if (section->child(i)->data(0, NameRole).toString() == name)
                section->child(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
        }
    }
}

QStringList WeekShoplistWin::lines() const
{
    // Built from the current date edits and the tree's ticks, so it matches what the window shows.
    return ShoppingSheet::lines(m_entries, ticked(), from(), to());
}

void WeekShoplistWin::copyList()
{
    // The joined lines get a final newline.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(lines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void WeekShoplistWin::phoneCodes()
{
    if (showPhoneCodes && !m_entries.isEmpty())
        showPhoneCodes(lines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void WeekShoplistWin::printList()
{
    QPrinter printer(QPrinter::HighResolution);
    // A printer without a native output format or a printer name is taken to mean that no default
    // printer was found.
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) {
        if (showError)
            showError(QStringLiteral("无法打印购物清单：找不到默认打印机。请先在系统里安装并选好默认打印机；"
                                     "也可以用“保存为文本”把清单存成文件，再到别处打印。"));
        return;
    }
    QTextDocument document;
    document.setPlainText(lines().join(QLatin1Char('\n')));
    document.print(&printer);
}

void WeekShoplistWin::saveList()
{
    if (!askFileName)
        return;
    // Made when missing, as the shopping list of today's table does.
    QDir().mkpath(outputFolder);
    const QString path = askFileName(outputFolder, QStringLiteral("一周购物清单.txt"));
    // An empty path means the user cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    QString error;
    // The writer's reason and the path, with native separators, go into the message; nothing is
    // shown when no showError is set.
    if (!ShoppingSheet::writeText(path, lines(), &error) && showError)
        showError(QStringLiteral("无法把购物清单保存到“%1”：%2。请换一个文件夹或文件名再试。")
                      .arg(QDir::toNativeSeparators(path), error));
}
