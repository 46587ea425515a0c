#include "packdata.h"

#include "PackageErrorText.h"

#include "TextImport.h"
#include "datapacket.h"
#include "gbktext.h"
#include "packdatafile.h"

#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Widths of the header fields a package stores (bytes of GBK).
constexpr int TitleWidth = 40;
constexpr int AuthorWidth = 40;
constexpr int IntroWidth = 600;
constexpr int DefaultWidth = 40;
// A default category value ends up in a recipe's 8-byte field.
constexpr int CategoryWidth = 8;

const QString NewRecipeName = QStringLiteral("新菜谱");

QString withSlash(const QString &path)
{
    QString p = QDir::fromNativeSeparators(path);
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// Every line break as CR LF, the form the header stores and counts.
QString toCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// What fitting an opened payload to the recipe columns did, for the user.
struct ColumnChanges
{
    QStringList unknown; // kept and written back as read
    QStringList missing; // recipe columns the file lacks, added empty
    QStringList cut;     // recipe columns holding values longer than their width
};

// A column as the card labels it; a column without a label by its name.
QString columnLabel(const QString &name)
{
    return name.compare(QLatin1String("tip"), Qt::CaseInsensitive) == 0 ? QStringLiteral("提示")
                                                                          : TRecipeDataSet::fieldLabel(name);
}

// A column as the messages about a file's columns name it: the label and
// the name stored in the file.
QString columnTitle(const QString &name)
{
    const QString label = columnLabel(name);
    return label == name ? QStringLiteral("“%1”").arg(name) : QStringLiteral("“%1”（%2）").arg(label, name);
}

QString columnList(const QStringList &names)
{
    QStringList titles;
    for (const QString &name : names)
        titles << columnTitle(name);
    return titles.join(QStringLiteral("、"));
}

// A payload written by another program (or damaged) may carry other
// columns or widths. The editor works on the eleven recipe columns, in
// their order and widths; any other column follows them with its own
// description and values, so a save writes it back as it was read.
bool toRecipeColumns(const RecipeTable &loaded, RecipeTable *out, ColumnChanges *changes)
{
    const QList<FieldDef> recipeFields = RecipeTable::recipeFields();
    if (loaded.fields() == recipeFields) {
        *out = loaded;
        return true;
    }
    if (!loaded.hasField(u"name"))
        return false;
    QList<FieldDef> fields = recipeFields;
    QList<int> source;
    for (const FieldDef &f : recipeFields) {
        source.append(loaded.fieldIndex(f.name));
        if (source.last() < 0)
            changes->missing << f.name;
    }
    for (int c = 0; c < loaded.fieldCount(); ++c) {
        if (!source.contains(c)) {
            fields.append(loaded.field(c));
            source.append(c);
            changes->unknown << loaded.field(c).name;
        }
    }
    QList<QStringList> rows;
    rows.reserve(loaded.rowCount());
    for (int r = 0; r < loaded.rowCount(); ++r) {
        QStringList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            const int s = source[i];
            row.append(s >= 0 ? loaded.value(r, s) : QString());
            const bool cut = s >= 0 && RecipeTable::fitted(fields[i], row.last()) != row.last();
            if (cut && !changes->cut.contains(fields[i].name))
                changes->cut << fields[i].name;
        }
        rows.append(row);
    }
    out->assign(fields, rows);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TRecipeDataSet

TRecipeDataSet::TRecipeDataSet(QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(RecipeTable::recipeFields())
{
}

void TRecipeDataSet::open(const RecipeTable &table)
{
    m_reshaping = true;
    beginResetModel();
    m_table = table;
    m_table.open();
    m_table.first();
    m_buffer.clear();
    m_state = Browse;
    m_modified = m_touched = false;
    endResetModel();
    m_reshaping = false;
    emit activeChanged(true);
    emit recordChanged();
}

void TRecipeDataSet::close()
{
    m_reshaping = true;
    beginResetModel();
    m_table.close();
    m_buffer.clear();
    m_state = Inactive;
    m_modified = m_touched = false;
    endResetModel();
    m_reshaping = false;
    emit activeChanged(false);
    emit recordChanged();
}

int TRecipeDataSet::recordCount() const
{
    return m_table.rowCount() + (m_state == Insert ? 1 : 0);
}

int TRecipeDataSet::currentIndex() const
{
    switch (m_state) {
    case Inactive:
        return -1;
    case Insert:
        return m_table.rowCount(); // the pending row is shown after the stored ones
    default:
        return m_table.currentRow();
    }
}

QString TRecipeDataSet::fieldValue(QStringView name) const
{
    const int f = m_table.fieldIndex(name);
    if (f < 0 || m_state == Inactive)
        return {};
    if (m_state == Edit || m_state == Insert)
        return m_buffer.at(f);
    return m_table.value(name);
}

bool TRecipeDataSet::setFieldValue(QStringView name, const QString &text)
{
    const int f = m_table.fieldIndex(name);
    if (f < 0 || m_state == Inactive)
        return false;
    if (m_state == Browse)
        edit();
    // Setting a field marks the row changed even when the value stays the
    // same: the document relies on that to keep a row of default values.
    m_buffer[f] = RecipeTable::fitted(m_table.field(f), text);
    m_modified = true;
    if (!m_inNewRecord)
        m_touched = true;
    const QModelIndex cell = index(currentIndex(), f);
    emit dataChanged(cell, cell);
    emit recordChanged();
    return true;
}

void TRecipeDataSet::append()
{
    if (m_state == Inactive)
        return;
    checkBrowseMode();
    const int row = m_table.rowCount();
    m_rowBeforeInsert = m_table.currentRow();
    m_reshaping = true;
    beginInsertRows({}, row, row);
    m_buffer = QStringList(m_table.fieldCount(), QString());
    m_state = Insert;
    endInsertRows();
    m_reshaping = false;
    if (onNewRecord) {
        m_inNewRecord = true;
        onNewRecord();
        m_inNewRecord = false;
    }
    m_modified = m_touched = false;
    emit recordChanged();
}

void TRecipeDataSet::edit()
{
    if (m_state != Browse)
        return;
    if (m_table.isEmpty()) {
        append();
        return;
    }
    m_buffer = m_table.row(m_table.currentRow());
    m_state = Edit;
    m_modified = m_touched = false;
}

void TRecipeDataSet::post()
{
    if (m_state != Edit && m_state != Insert)
        return;
    if (m_state == Insert)
        m_table.appendRow(m_buffer);
    else
        m_table.setRow(m_table.currentRow(), m_buffer);
    m_buffer.clear();
    m_state = Browse;
    m_modified = m_touched = false;
    emitRowChanged(m_table.currentRow());
    if (afterPost)
        afterPost();
    emit recordChanged();
}

void TRecipeDataSet::cancel()
{
    if (m_state == Insert) {
        const int row = m_table.rowCount();
        m_reshaping = true;
        beginRemoveRows({}, row, row);
        m_buffer.clear();
        m_state = Browse;
        m_table.setCurrentRow(m_rowBeforeInsert);
        endRemoveRows();
        m_reshaping = false;
    } else if (m_state == Edit) {
        m_buffer.clear();
        m_state = Browse;
        emitRowChanged(m_table.currentRow());
    } else {
        return;
    }
    m_modified = m_touched = false;
    emit recordChanged();
}

void TRecipeDataSet::checkBrowseMode()
{
    if (m_state != Edit && m_state != Insert)
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void TRecipeDataSet::moveTo(int index)
{
    if (m_reshaping || m_state == Inactive || index == currentIndex())
        return;
    checkBrowseMode();
    if (index == m_table.currentRow())
        return;
    m_table.setCurrentRow(index);
    emit recordChanged();
}

bool TRecipeDataSet::deleteCurrent()
{
    if (m_state == Inactive)
        return false;
    if (m_state == Insert) {
        cancel();
        return false;
    }
    if (m_table.isEmpty())
        return false;
    m_buffer.clear();
    m_state = Browse;
    m_modified = m_touched = false;
    const int row = m_table.currentRow();
    m_reshaping = true;
    beginRemoveRows({}, row, row);
    m_table.removeRow(row);
    endRemoveRows();
    m_reshaping = false;
    emit recordChanged();
    return true;
}

void TRecipeDataSet::emitRowChanged(int row)
{
    if (row < 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TRecipeDataSet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordCount();
}

int TRecipeDataSet::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.fieldCount();
}

QVariant TRecipeDataSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int row = index.row();
    if (row < 0 || row >= recordCount())
        return {};
    if ((m_state == Edit || m_state == Insert) && row == currentIndex())
        return m_buffer.at(index.column());
    return m_table.value(row, index.column());
}

bool TRecipeDataSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_state == Inactive || m_reshaping)
        return false;
    if (index.row() != currentIndex())
        moveTo(index.row());
    if (index.row() != currentIndex())
        return false;
    // A value longer than its field is refused, as the card refuses it,
    // rather than cut without a word.
    const FieldDef &field = m_table.field(index.column());
    const QString text = value.toString();
    if (field.type == FieldType::String) {
        const qsizetype bytes = Gbk::byteLength(text);
        if (bytes > field.size) {
            emit valueRefused(tooLongText(fieldLabel(field.name), field.size, bytes));
            return false;
        }
    }
    return setFieldValue(field.name, text);
}

QVariant TRecipeDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_table.fieldCount())
        return fieldLabel(m_table.field(section).name);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TRecipeDataSet::flags(const QModelIndex &index) const
{
    if (!index.isValid() || m_state == Inactive)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QString TRecipeDataSet::fieldLabel(const QString &fieldName)
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("name"), QStringLiteral("菜名")},
        {QStringLiteral("source"), QStringLiteral("原料")},
        {QStringLiteral("cooking"), QStringLiteral("做法")},
        {QStringLiteral("time"), QStringLiteral("烹调时间")},
        {QStringLiteral("ctype"), QStringLiteral("烹调类型")},
        {QStringLiteral("stype"), QStringLiteral("原料类型")},
        {QStringLiteral("taste"), QStringLiteral("味道")},
        {QStringLiteral("season"), QStringLiteral("季节")},
        {QStringLiteral("style"), QStringLiteral("菜系")},
        {QStringLiteral("from"), QStringLiteral("来源")},
    };
    for (const auto &[name, label] : labels) {
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return label;
    }
    return fieldName;
}

QString tooLongText(const QString &label, int widthBytes, qsizetype bytes)
{
    return QStringLiteral("“%1”太长：最多可以有%2个字节（%3个汉字），现在有%4个字节。")
        .arg(label)
        .arg(widthBytes)
        .arg(widthBytes / 2)
        .arg(bytes);
}

// ---------------------------------------------------------------------------
// SelectionLists

QStringList SelectionLists::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = Gbk::decode(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

SelectionLists SelectionLists::load(const QString &programDir)
{
    const QString data = withSlash(programDir) + QStringLiteral("data/");
    SelectionLists lists;
    lists.season = loadFile(data + QStringLiteral("Season.txt"));
    lists.time = loadFile(data + QStringLiteral("Time.txt"));
    lists.style = loadFile(data + QStringLiteral("Style.txt"));
    lists.stype = loadFile(data + QStringLiteral("Stype.txt"));
    lists.ctype = loadFile(data + QStringLiteral("Ctype.txt"));
    lists.taste = loadFile(data + QStringLiteral("Taste.txt"));
    return lists;
}

// ---------------------------------------------------------------------------
// TPackageDataModule

TPackageDataModule::TPackageDataModule(const QString &programDir, QObject *parent)
    : QObject(parent)
    , MainPackage(new TRecipeDataSet(this))
    , ProgramDir(withSlash(programDir))
    , PackageTitle(QStringLiteral("新菜谱包"))
    , PackageAuthor(QStringLiteral(" "))
    , DefStyle(QStringLiteral("其它"))
    , DefTime(QStringLiteral("普通"))
    , DefStype(QStringLiteral("其它"))
    , DefCtype(QStringLiteral("其它"))
    , DefSeason(QStringLiteral("无关"))
    , DefTaste(QStringLiteral("其它"))
    , DefFrom(QStringLiteral("  "))
{
    MainPackage->onNewRecord = [this] { actRecordSetToDef(); };
    MainPackage->afterPost = [this] { markModified(); };
}

TPackageDataModule::~TPackageDataModule()
{
    // The question before dropping changes belongs to closing the window;
    // by now there is nobody left to answer it.
    MainPackage->onNewRecord = nullptr;
    MainPackage->afterPost = nullptr;
}

RecipeTable TPackageDataModule::blankPackage()
{
    RecipeTable table;
    QFile f(QStringLiteral(":/BLANKPACKAGE"));
    PackageError error;
    if (!f.open(QIODevice::ReadOnly) || !DataPacket::load(f.readAll(), &table, &error)) {
        qWarning("blank package template unusable (%s); using the recipe columns",
                 qPrintable(error.detail.isEmpty() ? f.errorString() : error.detail));
        table = RecipeTable(RecipeTable::recipeFields());
        table.open();
    }
    return table;
}

void TPackageDataModule::DataModuleCreate()
{
    PackageModified = false;
    actNewPackage();
}

void TPackageDataModule::markModified()
{
    PackageModified = true;
    ++m_changes;
}

void TPackageDataModule::reportError(const QString &text)
{
    if (showError)
        showError(text);
    else
        qWarning("%s", qPrintable(text));
}

bool TPackageDataModule::closePackage()
{
    if (!isPackageOpen())
        return true;
    // A recipe the user is still typing counts as a change too, so that
    // closing never drops it without asking.
    if (PackageModified || MainPackage->hasUserChanges()) {
        const QString question = QStringLiteral("是否保存当前菜谱包?");
        SaveAnswer answer = SaveAnswer::Save;
        if (askSaveChanges)
            answer = askSaveChanges(question);
        else if (askYesNo)
            answer = askYesNo(question) ? SaveAnswer::Save : SaveAnswer::Discard;
        if (answer == SaveAnswer::Cancel)
            return false;
        if (answer == SaveAnswer::Save) {
            if (!actSavePackage())
                return false;
        } else {
            PackageModified = false;
        }
    }
    MainPackage->close();
    emit packageChanged();
    return true;
}

bool TPackageDataModule::actNewPackage()
{
    if (!closePackage())
        return false;
    PackageFileName.clear();
    MainPackage->open(blankPackage());
    MainPackage->append();
    // Once more, so the row counts as changed and is kept when the user
    // moves on without touching it.
    actRecordSetToDef();
    MainPackage->markUntouched();
    PackageTitle = QStringLiteral("新菜谱包");
    PackageAuthor = QStringLiteral(" ");
    PackageIntro.clear();
    PackageModified = false;
    m_cutColumns.clear();
    emit packageChanged();
    return true;
}

bool TPackageDataModule::actOpenPackage()
{
    if (!closePackage())
        return false;
    const QString path = chooseOpenFile ? chooseOpenFile(packagesFolder()) : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return readPackageFile(path);
}

bool TPackageDataModule::openPackageFile(const QString &path)
{
    if (!closePackage())
        return false;
    return readPackageFile(path);
}

bool TPackageDataModule::readPackageFile(const QString &path)
{
    // Read into scratch objects first, so a file that cannot be used leaves
    // no half-read package behind.
    RecipeTable loaded;
    TPackageInfo info;
    PackageError error;
    if (!ReadPackageFile(path, &loaded, &info, &error)) {
        reportError(packageErrorMessage(error));
        return false;
    }
    if (info.Version.isEmpty()) {
        QString version;
        ReadPackageVersion(path, &version);
        reportError(QStringLiteral("无法打开菜谱包“%1”：\n不认识它的版本“%2”，只能打开1.0版和1.1版的菜谱包。")
                        .arg(QDir::toNativeSeparators(path), version.trimmed()));
        return false;
    }
    RecipeTable recipes;
    ColumnChanges changes;
    if (!toRecipeColumns(loaded, &recipes, &changes)) {
        reportError(QStringLiteral("无法打开菜谱包“%1”：\n文件中没有菜谱。").arg(QDir::toNativeSeparators(path)));
        return false;
    }

    PackageFileName = path;
    PackageTitle = info.Title;
    PackageAuthor = info.Author;
    PackageIntro = info.Intro;
    PackageLanguage = info.Language;
    DefStyle = info.DefStyle;
    DefTime = info.DefTime;
    DefStype = info.DefStype;
    DefCtype = info.DefCtype;
    DefSeason = info.DefSeason;
    DefTaste = info.DefTaste;
    DefFrom = info.DefFrom;
    MainPackage->open(recipes);
    PackageModified = false;
    m_cutColumns = changes.cut;
    emit packageChanged();
    tellColumnChanges(path, changes.unknown, changes.missing, changes.cut);
    return true;
}

void TPackageDataModule::tellColumnChanges(const QString &path, const QStringList &unknown,
                                           const QStringList &missing, const QStringList &cut)
{
    QStringList lines;
    if (!unknown.isEmpty())
        lines << QStringLiteral("其中有编辑器不认识的栏目%1：编辑器不显示它们，但原样保留，保存时照原样写回。")
                     .arg(columnList(unknown));
    if (!missing.isEmpty())
        lines << QStringLiteral("其中缺少栏目%1：这些框现在是空的，保存时会加上这些栏目。").arg(columnList(missing));
    if (!cut.isEmpty())
        lines << QStringLiteral("栏目%1里有的内容比编辑器里的框能放下的长：保存前会先问您。").arg(columnList(cut));
    if (lines.isEmpty())
        return;
    const QString text =
        QStringLiteral("菜谱包“%1”的栏目与编辑器的不同。\n").arg(QDir::toNativeSeparators(path)) + lines.join(u'\n');
    if (showNotice)
        showNotice(text);
    else
        reportError(text);
}

bool TPackageDataModule::confirmCutColumns()
{
    if (m_cutColumns.isEmpty())
        return true;
    const QString question =
        QStringLiteral("栏目%1里有的内容比编辑器里的框能放下的长，保存时放不下的部分会被剪掉。\n是否继续保存？").arg(columnList(m_cutColumns));
    // Without anyone to ask, nothing is cut unseen.
    return askYesNo && askYesNo(question);
}

void TPackageDataModule::commitForSave()
{
    // On an empty table this adds one recipe with the default values, so a
    // package is never written without a recipe.
    MainPackage->edit();
    MainPackage->post();
}

TPackageInfo TPackageDataModule::headerToWrite(const QString &language) const
{
    // The writer cuts long values on a byte; cut them here on a character
    // instead, so no half character reaches the file.
    TPackageInfo info;
    info.Version = QStringLiteral("1.1");
    info.Language = language;
    info.Title = Gbk::truncatedText(PackageTitle, TitleWidth);
    info.Author = Gbk::truncatedText(PackageAuthor, AuthorWidth);
    info.Intro = Gbk::truncatedText(toCrLf(PackageIntro), IntroWidth);
    info.DefStyle = Gbk::truncatedText(DefStyle, DefaultWidth);
    info.DefTime = Gbk::truncatedText(DefTime, DefaultWidth);
    info.DefStype = Gbk::truncatedText(DefStype, DefaultWidth);
    info.DefCtype = Gbk::truncatedText(DefCtype, DefaultWidth);
    info.DefSeason = Gbk::truncatedText(DefSeason, DefaultWidth);
    info.DefTaste = Gbk::truncatedText(DefTaste, DefaultWidth);
    info.DefFrom = Gbk::truncatedText(DefFrom, DefaultWidth);
    return info;
}

bool TPackageDataModule::confirmLostCharacters(const TPackageInfo &header)
{
    // Text copied from UTF-8 pages keeps characters GBK lacks (emoji, rare
    // ideographs); the file would hold '?' for them, and the user should
    // learn that before, not when the viewer shows the package.
    const std::pair<QString, const QString *> headerFields[] = {
        {QStringLiteral("菜谱包标题"), &header.Title}, {QStringLiteral("作者"), &header.Author},
        {QStringLiteral("简介"), &header.Intro},       {QStringLiteral("菜系"), &header.DefStyle},
        {QStringLiteral("烹调时间"), &header.DefTime}, {QStringLiteral("食材类型"), &header.DefStype},
        {QStringLiteral("烹调类型"), &header.DefCtype}, {QStringLiteral("适宜季节"), &header.DefSeason},
        {QStringLiteral("味道"), &header.DefTaste},    {QStringLiteral("来源"), &header.DefFrom},
    };
    QString all;
    for (const auto &[label, text] : headerFields) {
        all += *text;
        all += QLatin1Char('\n');
    }
    const RecipeTable &recipes = MainPackage->table();
    for (int r = 0; r < recipes.rowCount(); ++r) {
        for (int f = 0; f < recipes.fieldCount(); ++f) {
            all += recipes.value(r, f);
            all += QLatin1Char('\n');
        }
    }
    const QString missing = TextImport::charsWithoutGbkForm(all);
    if (missing.isEmpty())
        return true;

    // Where they are, so the user can find and mend them: the settings
    // field, or the recipe by name and its fields.
    QStringList missingChars;
    for (qsizetype i = 0; i < missing.size();) {
        const qsizetype length = missing[i].isHighSurrogate() && i + 1 < missing.size() ? 2 : 1;
        missingChars << missing.mid(i, length);
        i += length;
    }
    const auto holdsMissing = [&missingChars](const QString &text) {
        return std::any_of(missingChars.cbegin(), missingChars.cend(),
                           [&text](const QString &ch) { return text.contains(ch); });
    };
    QStringList places;
    QStringList settingsFields;
    for (const auto &[label, text] : headerFields) {
        if (holdsMissing(*text))
            settingsFields << QStringLiteral("“%1”").arg(label);
    }
    if (!settingsFields.isEmpty())
        places << QStringLiteral("菜谱包设置的") + settingsFields.join(QStringLiteral("、"));
    const int nameField = recipes.fieldIndex(u"name");
    for (int r = 0; r < recipes.rowCount(); ++r) {
        QStringList fields;
        for (int f = 0; f < recipes.fieldCount(); ++f) {
            if (holdsMissing(recipes.value(r, f)))
                fields << QStringLiteral("“%1”").arg(columnLabel(recipes.field(f).name));
        }
        if (!fields.isEmpty()) {
            const QString name = nameField >= 0 ? recipes.value(r, nameField) : QString();
            places << QStringLiteral("第%1个菜谱“%2”的").arg(r + 1).arg(name) + fields.join(QStringLiteral("、"));
        }
    }
    constexpr int MaxPlaces = 10;
    QString where = places.mid(0, MaxPlaces).join(QStringLiteral("；"));
    if (places.size() > MaxPlaces)
        where += QStringLiteral(" 等%1处").arg(places.size());

    // A page in another script can bring hundreds; the first few say enough.
    // Each comes with its code, since the font may well lack it too.
    constexpr int MaxNamed = 20;
    QStringList named;
    int count = 0;
    for (qsizetype i = 0; i < missing.size(); ++count) {
        const bool pair = missing[i].isHighSurrogate() && i + 1 < missing.size();
        const char32_t code = pair ? QChar::surrogateToUcs4(missing[i], missing[i + 1]) : missing[i].unicode();
        if (count < MaxNamed) {
            const QString hex = QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0'));
            named.append(QStringLiteral("%1(U+%2)").arg(missing.mid(i, pair ? 2 : 1), hex));
        }
        i += pair ? 2 : 1;
    }
    QString list = named.join(QLatin1Char(' '));
    if (count > MaxNamed)
        list += QStringLiteral(" 等%1个字符").arg(count);
    const QString question =
        QStringLiteral("以下字符无法保存到菜谱包中，将被替换为“?”：%1\n它们在：%2\n是否继续保存？").arg(list, where);
    // Without anyone to ask, nothing is replaced unseen.
    return askYesNo && askYesNo(question);
}

bool TPackageDataModule::writePackage(const QString &path, const TPackageInfo &header)
{
    if (m_saving)
        return false;
    // Compressing and writing a large package takes a while: it runs on a
    // thread of its own while the window goes on drawing. The table is
    // handed over as a copy (it shares its values until one side changes);
    // no key or click reaches the window meanwhile, and a change made from
    // elsewhere keeps the package modified (see saveTo).
    PackageError error;
    bool written = false;
    const RecipeTable table = MainPackage->table();
    QEventLoop wait;
    QThread *writer = QThread::create([&] {
        written = WritePackageFile(header, path, table, header.Version, &error);
    });
    connect(writer, &QThread::finished, &wait, &QEventLoop::quit);
    m_saving = true;
    emit savingChanged(true);
    writer->start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    writer->wait();
    delete writer;
    m_saving = false;
    emit savingChanged(false);
    if (!written) {
        reportError(packageErrorMessage(error));
        return false;
    }
    return true;
}

bool TPackageDataModule::actSavePackage()
{
    if (!isPackageOpen())
        return false;
    commitForSave();
    const quint64 changesSaved = m_changes;
    const TPackageInfo header = headerToWrite(QStringLiteral("中文1.1"));
    // Asked before the file dialog: a No means no save at all.
    if (!confirmCutColumns() || !confirmLostCharacters(header))
        return false;
    // The name is kept only once the file is written, so a failed first
    // save asks for a name again next time.
    return saveTo(PackageFileName, header, changesSaved);
}

bool TPackageDataModule::SavePackageAs()
{
    if (!isPackageOpen())
        return false;
    commitForSave();
    const quint64 changesSaved = m_changes;
    const TPackageInfo header = headerToWrite(QString());
    if (!confirmCutColumns() || !confirmLostCharacters(header))
        return false;
    return saveTo(QString(), header, changesSaved);
}

bool TPackageDataModule::saveTo(QString path, const TPackageInfo &header, quint64 changesSaved)
{
    if (path.isEmpty()) {
        CreateDefPackageName();
        QDir().mkpath(packagesFolder());
        path = chooseSaveFile ? chooseSaveFile(DefPackageFileName) : QString();
        if (path.isEmpty())
            return false;
    }
    if (!writePackage(path, header))
        return false;
    PackageFileName = path;
    m_cutColumns.clear();
    // A change stored while the dialog was open or the file was being
    // written may be missing from the file: the package stays modified.
    if (m_changes == changesSaved)
        PackageModified = false;
    emit packageChanged();
    return true;
}

QString TPackageDataModule::CreateDefPackageName()
{
    for (int n = 1;; ++n) {
        const QString candidate = packagesFolder() + QStringLiteral("菜谱包%1.cpk").arg(n);
        if (!QFileInfo::exists(candidate)) {
            DefPackageFileName = candidate;
            return candidate;
        }
    }
}

void TPackageDataModule::actNewRecord()
{
    if (!isPackageOpen())
        return;
    MainPackage->append();
    actRecordSetToDef();
    MainPackage->markUntouched();
}

void TPackageDataModule::actRecordSetToDef()
{
    if (!isPackageOpen())
        return;
    MainPackage->edit();
    MainPackage->setFieldValue(u"style", DefStyle);
    MainPackage->setFieldValue(u"time", DefTime);
    MainPackage->setFieldValue(u"stype", DefStype);
    MainPackage->setFieldValue(u"ctype", DefCtype);
    MainPackage->setFieldValue(u"season", DefSeason);
    MainPackage->setFieldValue(u"taste", DefTaste);
    MainPackage->setFieldValue(u"from", DefFrom);
    MainPackage->setFieldValue(u"name", NewRecipeName);
}

bool TPackageDataModule::actDelRecord()
{
    if (!MainPackage->deleteCurrent())
        return false;
    markModified();
    return true;
}

void TPackageDataModule::EditConfig()
{
    if (isPackageOpen() && showSettings)
        showSettings();
}

TPackageInfo TPackageDataModule::headerValues() const
{
    TPackageInfo v;
    v.Title = PackageTitle;
    v.Author = PackageAuthor;
    v.Language = PackageLanguage;
    v.Intro = PackageIntro;
    v.DefStyle = DefStyle;
    v.DefTime = DefTime;
    v.DefStype = DefStype;
    v.DefCtype = DefCtype;
    v.DefSeason = DefSeason;
    v.DefTaste = DefTaste;
    v.DefFrom = DefFrom;
    return v;
}

void TPackageDataModule::setHeaderValues(const TPackageInfo &values)
{
    TPackageInfo next = values;
    next.Intro = toCrLf(values.Intro);
    next.Version.clear();
    // The language box is kept but never written: saving uses fixed texts.
    TPackageInfo before = headerValues();
    before.Language = next.Language;
    if (next != before)
        markModified();
    PackageTitle = next.Title;
    PackageAuthor = next.Author;
    PackageLanguage = next.Language;
    PackageIntro = next.Intro;
    DefStyle = next.DefStyle;
    DefTime = next.DefTime;
    DefStype = next.DefStype;
    DefCtype = next.DefCtype;
    DefSeason = next.DefSeason;
    DefTaste = next.DefTaste;
    DefFrom = next.DefFrom;
}

HeaderValueProblem TPackageDataModule::checkHeaderValues(const TPackageInfo &values)
{
    struct Limit
    {
        const char *field;
        QString label;
        QString text;
        int width;
    };
    const Limit limits[] = {
        {"Title", QStringLiteral("菜谱包标题"), values.Title, TitleWidth},
        {"Author", QStringLiteral("作者"), values.Author, AuthorWidth},
        {"Intro", QStringLiteral("简介"), toCrLf(values.Intro), IntroWidth},
        {"DefStyle", QStringLiteral("菜系"), values.DefStyle, CategoryWidth},
        {"DefCtype", QStringLiteral("烹调类型"), values.DefCtype, CategoryWidth},
        {"DefStype", QStringLiteral("食材类型"), values.DefStype, CategoryWidth},
        {"DefSeason", QStringLiteral("适宜季节"), values.DefSeason, CategoryWidth},
        {"DefTaste", QStringLiteral("味道"), values.DefTaste, CategoryWidth},
        {"DefTime", QStringLiteral("烹调时间"), values.DefTime, CategoryWidth},
        {"DefFrom", QStringLiteral("来源"), values.DefFrom, DefaultWidth},
    };
    for (const Limit &l : limits) {
        const qsizetype bytes = Gbk::byteLength(l.text);
        if (bytes > l.width) {
            QString message = tooLongText(l.label, l.width, bytes);
            if (QLatin1String(l.field) == QLatin1String("Intro"))
                message += QStringLiteral("每个换行占2个字节。");
            return {QString::fromLatin1(l.field), message};
        }
    }
    return {};
}
