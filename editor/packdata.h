#pragma once

#include "recipetable.h"
#include "tpackageinfo.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The recipe table of the open package with a current row and the edit
// states of a data set: browse, edit (the current row has pending values)
// and insert (a pending new row at the end). Committed rows live in a
// RecipeTable; the pending row lives here until it is committed.
//
// It is also the model the grid shows (one column per field, the pending
// row included), so the grid and the recipe card always see the same
// values.
class TRecipeDataSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit TRecipeDataSet(QObject *parent = nullptr);

    // Runs when a row is appended, before anyone else sees it; what it sets
    // does not count as a change of the row.
    std::function<void()> onNewRecord;
    // Runs after every commit of a row.
    std::function<void()> afterPost;

    // Replaces the content and opens the table in browse state on its
    // first row.
    void open(const RecipeTable &table);
    // Discards a pending row and drops all rows; the columns stay.
    void close();
    bool isActive() const { return m_state != Inactive; }
    State state() const { return m_state; }

    // The committed rows, as a package file stores them.
    const RecipeTable &table() const { return m_table; }
    const QList<FieldDef> &fields() const { return m_table.fields(); }
    int fieldIndex(QStringView name) const { return m_table.fieldIndex(name); }

    // Rows as the user sees them: the pending new row counts.
    int recordCount() const;
    // Row of the current record in the same numbering; -1 when none.
    int currentIndex() const;

    // The current record's value, pending or committed.
    QString fieldValue(QStringView name) const;
    // Sets a field of the current record, entering edit state first (on an
    // empty table that appends a row). String values are cut to the field's
    // width on a character boundary. False for an unknown field or a closed
    // table.
    bool setFieldValue(QStringView name, const QString &text);

    // The pending row was changed after the new-row hook: moving away
    // commits it rather than discarding it.
    bool isModified() const { return m_modified; }
    // The pending row holds something the user typed or copied in, as
    // opposed to values the program put there itself.
    bool hasUserChanges() const { return m_state >= Edit && m_touched; }
    // Declares the pending row's current values the program's own.
    void markUntouched() { m_touched = false; }

    // Appends a pending row (after settling a pending one) and runs the
    // new-row hook.
    void append();
    // Puts the current row into edit state; nothing when already editing
    // or inserting; appends instead on an empty table.
    void edit();
    // Stores the pending row and runs afterPost.
    void post();
    // Drops the pending row's values; a pending new row disappears.
    void cancel();
    // Commits a changed pending row, discards an unchanged one.
    void checkBrowseMode();
    // Makes `index` the current row, settling a pending row first.
    void moveTo(int index);
    // Deletes the current row; in insert state drops the pending row
    // instead. True when a stored row was removed.
    bool deleteCurrent();

    // --- model -----------------------------------------------------------
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The label the editor shows for a field ("菜名" for name ...).
    static QString fieldLabel(const QString &fieldName);

signals:
    // The current record moved, was reloaded or one of its values changed.
    void recordChanged();
    // A value typed into the grid was refused (too long for its field);
    // `message` says why, as the card says it.
    void valueRefused(const QString &message);
    // The table was opened or closed.
    void activeChanged(bool active);

private:
    void setState(State state);
    void emitRowChanged(int row);

    RecipeTable m_table;
    State m_state = Inactive;
    QStringList m_buffer; // pending values in edit and insert state
    int m_rowBeforeInsert = -1;
    bool m_modified = false;
    bool m_touched = false;
    bool m_inNewRecord = false;
    // Set while rows come or go: views move their current row then, and
    // that must not settle the very row being added or removed.
    bool m_reshaping = false;
};

// Why a text is refused for a field: "“菜名”太长：最多可以有60个字节（30个
// 汉字），现在有70个字节。"
QString tooLongText(const QString &label, int widthBytes, qsizetype bytes);

// The six selection lists of the category boxes, read from data/*.txt in
// the program folder (GBK, one value a line). A missing file gives an
// empty list.
struct SelectionLists
{
    QStringList season, time, style, stype, ctype, taste;

    static SelectionLists load(const QString &programDir);
    // One list file: each line an entry, an empty line an empty entry.
    static QStringList loadFile(const QString &path);
};

// A header value that does not fit its place: which one and why, for the
// package settings window.
struct HeaderValueProblem
{
    QString field; // the TPackageInfo member's name, e.g. "Title"
    QString message;
};

// The editor's document: the open package (recipe table plus header
// values), the blank template for new packages, open and save through the
// package file functions, default file names, the defaults of new recipes
// and the question before a modified package is dropped.
//
// It shows no window itself: questions, file choice, error messages and the
// settings window reach the user through the hooks below, which the main
// window fills in (and tests answer directly).
class TPackageDataModule : public QObject
{
    Q_OBJECT

public:
    explicit TPackageDataModule(const QString &programDir, QObject *parent = nullptr);
    ~TPackageDataModule() override;

    // --- the user, as the main window provides it ----------------------
    // A Yes/No question; true for Yes.
    std::function<bool(const QString &question)> askYesNo;
    // The question before dropping changes, when the window can tell a
    // "否" from a question put away unanswered (Esc, the close box), which
    // must keep the package. Without it askYesNo asks.
    enum class SaveAnswer { Save, Discard, Cancel };
    std::function<SaveAnswer(const QString &question)> askSaveChanges;
    // The open dialog, starting in `folder`; the chosen path or empty.
    std::function<QString(const QString &folder)> chooseOpenFile;
    // The save dialog proposing `proposedPath`; the chosen path or empty.
    std::function<QString(const QString &proposedPath)> chooseSaveFile;
    std::function<void(const QString &text)> showError;
    // Something the user should know that is not a failure (an opened
    // package whose columns differ from the editor's).
    std::function<void(const QString &text)> showNotice;
    // The package settings window, shown modally.
    std::function<void()> showSettings;

    // --- state -------------------------------------------------------------
    TRecipeDataSet *const MainPackage;
    const QString ProgramDir; // ends with '/'

    QString PackageTitle;
    QString PackageAuthor;
    QString PackageIntro; // lines end in CR LF
    QString PackageLanguage;
    QString DefStyle;
    QString DefTime;
    QString DefStype;
    QString DefCtype;
    QString DefSeason;
    QString DefTaste;
    QString DefFrom;
    QString PackageFileName;
    QString DefPackageFileName;
    bool PackageModified = false;

    bool isPackageOpen() const { return MainPackage->isActive(); }
    // True while a save compresses and writes on its own thread; the
    // window takes no input meanwhile.
    bool isSaving() const { return m_saving; }
    QString packagesFolder() const { return ProgramDir + QStringLiteral("packages/"); }

    // --- operations -------------------------------------------------------
    // Start-up: a new package with one pending recipe.
    void DataModuleCreate();
    // Offers to save a modified package, then closes it. False when the
    // package stays open (the save did not complete).
    bool closePackage();
    bool actNewPackage();
    // False when no package is open afterwards.
    bool actOpenPackage();
    // Opens the package at `path` (a command line, a drop), asking first
    // about unsaved changes as actOpenPackage does.
    bool openPackageFile(const QString &path);
    // False when nothing was written.
    bool actSavePackage();
    bool SavePackageAs();
    // The first free packages/菜谱包N.cpk; also kept in DefPackageFileName.
    QString CreateDefPackageName();
    void actNewRecord();
    void actRecordSetToDef();
    // False when no stored recipe was removed.
    bool actDelRecord();
    void EditConfig();

    // Title, author, language, introduction and the seven defaults of the
    // open package (Version is left empty).
    TPackageInfo headerValues() const;
    // Takes them over; a change of anything a save writes marks the
    // package modified.
    void setHeaderValues(const TPackageInfo &values);
    // The first value that would not fit its place in a package, or an
    // empty field name when all fit.
    static HeaderValueProblem checkHeaderValues(const TPackageInfo &values);

    // The template every new package starts from.
    static RecipeTable blankPackage();

signals:
    // A package was created, opened, saved or closed.
    void packageChanged();
    // A save started (true) or ended (false).
    void savingChanged(bool saving);

private:
    // Reads `path` as the open package; reports a file it cannot use.
    bool readPackageFile(const QString &path);
    // The header a save writes, each value cut to its width.
    TPackageInfo headerToWrite(const QString &language) const;
    // Names the characters of the recipes and of `header` that a package
    // cannot hold and asks whether to save anyway; true when there are
    // none or the user agrees.
    bool confirmLostCharacters(const TPackageInfo &header);
    bool writePackage(const QString &path, const TPackageInfo &header);
    // Writes to `path`, or to a file the user chooses when it is empty;
    // the package counts as saved only when no change came after
    // `changesSaved`.
    bool saveTo(QString path, const TPackageInfo &header, quint64 changesSaved);
    // Sets PackageModified and counts the change.
    void markModified();
    void tellColumnChanges(const QString &path, const QStringList &unknown, const QStringList &missing,
                           const QStringList &cut);
    // Asks before a save cuts values an opened package held beyond the
    // editor's widths; true when there are none or the user agrees.
    bool confirmCutColumns();

    bool m_saving = false;
    quint64 m_changes = 0; // changes stored since the document was made
    QStringList m_cutColumns;
    void commitForSave();
    void reportError(const QString &text);
};
