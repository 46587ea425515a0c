#include "packdata.h"

#include "PackDataCommon.h"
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

const QString NewRecipeName = QStringLiteral("新菜谱");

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

using namespace PackData;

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
