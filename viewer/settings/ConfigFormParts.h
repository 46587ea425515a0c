#pragma once

// Pieces the settings window's pages are built from.

#include <QString>
#include <QStringList>

#include <cstddef>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QWidget;

namespace ConfigFormParts {

// The band at the top of a page: its caption and a comment below it.
QWidget *headerBand(const QString &caption, const QString &comment);
// A panel in the option panels' light blue.
QWidget *optionPanel();
QComboBox *dropDown(const QString &objectName, const QStringList &items);
QStringList listOf(const char *const *items, std::size_t count);
// Selects `text`, or nothing when the list does not hold it.
void selectText(QComboBox *box, const QString &text);
// "确定", "取消", "应用", left to right, at the right end of a row.
QHBoxLayout *buttonRow(QWidget *owner, QAbstractButton **ok, QAbstractButton **cancel, QAbstractButton **apply);
// The system's font names, symbol fonts left out.
QStringList textFontFamilies();

} // namespace ConfigFormParts
