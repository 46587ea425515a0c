// The recipe table of the package document as the card and the grid edit
// it.
#include "packdata.h"

#include "gbktext.h"

// ---------------------------------------------------------------------------
// TRecipeDataSet

TRecipeDataSet::TRecipeDataSet(QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(RecipeTable::recipeFields())
{
}

void TRecipeDataSet::open(const RecipeTable &table)
{
    // m_reshaping makes moveTo and setData ignore calls made while views react to the reset. The
    // signals are sent only after the reset ends, so listeners see the new table.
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
    // Closing empties the model the same way, leaving state Inactive, where every field reads
    // empty and nothing can be set.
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
    // A pending new recipe counts as one extra row after the stored ones.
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
    // An unknown field or an inactive table gives an empty value. While editing or inserting, the
    // unsaved buffer is read instead of the stored row, so the card shows what was typed.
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
    // From browsing, edit copies the current row into the buffer; on an empty table it appends a
    // new row instead.
    if (m_state == Browse)
        edit();
    // Setting a field marks the row changed even when the value stays the
    // same: the document relies on that to keep a row of default values.
    m_buffer[f] = RecipeTable::fitted(m_table.field(f), text);
    m_modified = true;
    // Defaults filled in by onNewRecord set m_modified but not m_touched; only later writes count
    // as touched.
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
    // Any pending edit is settled first, and the current row is remembered so cancel can return to
    // it.
    checkBrowseMode();
    const int row = m_table.rowCount();
    m_rowBeforeInsert = m_table.currentRow();
    m_reshaping = true;
    beginInsertRows({}, row, row);
    // The pending row is an empty string per field until it is posted.
    m_buffer = QStringList(m_table.fieldCount(), QString());
    m_state = Insert;
    endInsertRows();
    m_reshaping = false;
    if (onNewRecord) {
        m_inNewRecord = true;
        onNewRecord();
        m_inNewRecord = false;
    }
    // Both marks are reset after the defaults are filled in, so checkBrowseMode cancels a new row
    // that no one sets a field in after this.
    m_modified = m_touched = false;
    emit recordChanged();
}

void TRecipeDataSet::edit()
{
    // Only a browsing table can start editing; calls made in any other state do nothing.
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
    // A pending new row is added at the end of the table; an edited row is written back over the
    // current one.
    if (m_state == Insert)
        m_table.appendRow(m_buffer);
    else
        m_table.setRow(m_table.currentRow(), m_buffer);
    m_buffer.clear();
    m_state = Browse;
    m_modified = m_touched = false;
    // The current row is repainted, then afterPost is called before recordChanged.
    emitRowChanged(m_table.currentRow());
    if (afterPost)
        afterPost();
    emit recordChanged();
}

void TRecipeDataSet::cancel()
{
    // Removing a pending row takes its model row away and goes back to the row that was current
    // before append.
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
        // Browsing or inactive tables have nothing to cancel, and no signal is sent.
        return;
    }
    m_modified = m_touched = false;
    emit recordChanged();
}

void TRecipeDataSet::checkBrowseMode()
{
    if (m_state != Edit && m_state != Insert)
        return;
    // A changed buffer is saved; an unchanged one is thrown away, so a new row left untouched
    // vanishes.
    if (m_modified)
        post();
    else
        cancel();
}

void TRecipeDataSet::moveTo(int index)
{
    // Calls made while the model is being reshaped, while inactive, or for the row already current
    // are ignored.
    if (m_reshaping || m_state == Inactive || index == currentIndex())
        return;
    // Settling the edit can itself move the current row, since cancelling an insert goes back to
    // the earlier row. So the target is checked again before moving.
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
    // A pending new row is only cancelled, and false is returned because no stored row was
    // removed.
    if (m_state == Insert) {
        cancel();
        return false;
    }
    if (m_table.isEmpty())
        return false;
    // An unsaved edit of the row is dropped, not posted, before the row is deleted.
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
    // The current row is served from the buffer while it is edited or pending, so the grid shows
    // unsaved values.
    if ((m_state == Edit || m_state == Insert) && row == currentIndex())
        return m_buffer.at(index.column());
    return m_table.value(row, index.column());
}

bool TRecipeDataSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_state == Inactive || m_reshaping)
        return false;
    // The grid may write into another row. Moving there first posts or cancels any edit in
    // progress, and if the move cannot land on that row the write is refused.
    if (index.row() != currentIndex())
        moveTo(index.row());
    if (index.row() != currentIndex())
        return false;
    // A value longer than its field is refused, as the card refuses it,
    // rather than cut without a word.
    const FieldDef &field = m_table.field(index.column());
    const QString text = value.toString();
    // Only string fields are measured, in GBK bytes against the field's size. A refusal is
    // reported through valueRefused, and the value is not stored.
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
    // Names match without regard to case; an unknown name is returned as its own label.
    for (const auto &[name, label] : labels) {
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return label;
    }
    return fieldName;
}

QString tooLongText(const QString &label, int widthBytes, qsizetype bytes)
{
    // The character count assumes two bytes per Chinese character. For example, "菜系" with width 8
    // and 10 bytes reads "最多可以有8个字节（4个汉字），现在有10个字节".
    return QStringLiteral("“%1”太长：最多可以有%2个字节（%3个汉字），现在有%4个字节。")
        .arg(label)
        .arg(widthBytes)
        .arg(widthBytes / 2)
        .arg(bytes);
}
