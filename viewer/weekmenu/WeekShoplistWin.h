#pragma once

#include "MergedShoppingList.h"

#include <QDate>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMainDataModule;

// "购物清单" of the week's plan: every ingredient of the dishes planned
// over a range of days, added up and grouped by the section of the market,
// each entry ticked off as it is bought. The ticks are kept in the library
// for the plan as it is, so that another window or a phone sees them and
// they start again when the plan changes.
class WeekShoplistWin : public QWidget
{
    Q_OBJECT

public:
    explicit WeekShoplistWin(TMainDataModule *store, QWidget *parent = nullptr);

    QDateEdit *FromEdit = nullptr;
    QDateEdit *ToEdit = nullptr;
    QComboBox *UnitBox = nullptr; // 购物单位: 公制 / 市制
    QPushButton *StaplesButton = nullptr;
    QTreeWidget *List = nullptr;
    QPushButton *CopyButton = nullptr;
    QPushButton *PhoneButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *SaveButton = nullptr;

    // --- what the main window provides --------------------------------------
    // Shows text as QR codes for a phone.
    std::function<void(const QString &text)> showPhoneCodes;
    // Asks where to save the text file (start folder and proposed name);
    // the chosen path or empty.
    std::function<QString(const QString &folder, const QString &proposedName)> askFileName;
    std::function<void(const QString &message)> showError;
    // Asks for the staples list, one name a line; the edited list, or
    // nothing when cancelled. Made here by default.
    std::function<std::optional<QStringList>(const QStringList &current)> askStaples;
    // Called when the unit or the staples were changed, to keep them.
    std::function<void()> settingsChanged;
    QString outputFolder;

    // Shows the list for the days from `from` to `to`.
    void setRange(QDate from, QDate to);
    QDate from() const;
    QDate to() const;
    // Made again from the plan (after a change of it, of the range, of a
    // setting or of another client's ticks).
    void rebuild();

    Amounts::UnitSystem unitSystem() const;
    void setUnitSystem(Amounts::UnitSystem system);
    QStringList staples() const { return m_staples; }
    void setStaples(const QStringList &names);
    void editStaples();

    // The list as text: title, sections and entries, ticked ones marked.
    QStringList lines() const;
    QString planKey() const { return m_planKey; }
    // The names ticked off, as the window shows them.
    QSet<QString> ticked() const;
    // Ticks or unticks an entry by name, as a click on its box does.
    void setTicked(const QString &name, bool ticked);

    void copyList();
    void phoneCodes();
    void printList();
    void saveList();

private:
    void itemChanged(QTreeWidgetItem *item);
    // Shows `ticks` as the boxes' states without storing them again.
    void showTicks(const QSet<QString> &ticks);

    TMainDataModule *m_store;
    QStringList m_staples = Amounts::MergedShoppingList::defaultStaples();
    QList<Amounts::ShoppingEntry> m_entries;
    QString m_planKey;
    QLabel *m_summary = nullptr;
    bool m_filling = false;
};
