/*
 * Builds the small pieces the settings pages are made of: a filtered list of font families, a
 * white header band, a light-blue option panel, combo boxes, string lists from C arrays,
 * exact-text selection and a right-aligned row of three buttons. The functions share no state and
 * can be called in any order. Only buttonRow's buttons get a parent when created; the caller gives
 * every other returned widget its owner by placing it in a layout.
 */
#include "ConfigFormParts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ConfigFormParts {

QStringList textFontFamilies()
{
    QStringList families;
    // Private families are left out, and so is any family whose writing systems include Symbol;
    // the rest keep the order QFontDatabase gives.
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        families << family;
    }
    return families;
}

QWidget *headerBand(const QString &caption, const QString &comment)
{
    auto *band = new QWidget;
    band->setAutoFillBackground(true);
    QPalette p = band->palette();
    p.setColor(QPalette::Window, Qt::white);
    band->setPalette(p);
    auto *layout = new QVBoxLayout(band);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    auto *title = new QLabel(caption);
    QFont f = title->font();
    f.setBold(true);
    // The caption is two points larger than the label's default font, so 9pt becomes 11pt.
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    layout->addWidget(title);
    auto *note = new QLabel(comment);
    note->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(note);
    return band;
}

QWidget *optionPanel()
{
    auto *panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(240, 248, 255));
    panel->setPalette(p);
    return panel;
}

QComboBox *dropDown(const QString &objectName, const QStringList &items)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(items);
    box->setMaxVisibleItems(16);
    return box;
}

QStringList listOf(const char *const *items, std::size_t count)
{
    QStringList list;
    for (std::size_t i = 0; i < count; ++i)
        list << QString::fromLatin1(items[i]);
    return list;
}

void selectText(QComboBox *box, const QString &text)
{
    // With no exact, case-sensitive match, findText answers -1, and setCurrentIndex(-1) clears the
    // selection. For example, "15" on a list without it selects nothing.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

QHBoxLayout *buttonRow(QWidget *owner, QAbstractButton **ok, QAbstractButton **cancel, QAbstractButton **apply)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The array's order sets both the left-to-right order of the buttons and which out-pointer
    // receives which button.
    const struct { QAbstractButton **button; const char *caption; } buttons[] = {
        {ok, "确定"}, {cancel, "取消"}, {apply, "应用"}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), owner);
        // Without auto-default, a focused button in a dialog does not become the one that Enter
        // presses.
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
        *b.button = button;
        row->addWidget(button);
    }
    return row;
}

} // namespace ConfigFormParts
