#include "PackageIdentity.h"

#include "recipetable.h"
#include "tpackageinfo.h"

#include <QCryptographicHash>

#include <algorithm>
#include <vector>

namespace PackageIdentity {
namespace {

// Every text enters with its length first, so no choice of texts can make
// two different packages feed the digest the same bytes.
void addText(QCryptographicHash &hash, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const quint64 size = quint64(bytes.size());
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
    hash.addData(bytes);
}

} // namespace

QString of(const TPackageInfo &info, const RecipeTable &recipes)
{
    // The fields an import stores, looked up by name as the import does.
    static const char *const fieldNames[] = {"name",  "source", "cooking", "style", "ctype",
                                             "time",  "taste",  "stype",   "season"};
    int column[std::size(fieldNames)];
    for (size_t f = 0; f < std::size(fieldNames); ++f)
        column[f] = recipes.fieldIndex(QString::fromLatin1(fieldNames[f]));

    std::vector<QByteArray> rows;
    rows.reserve(size_t(recipes.rowCount()));
    for (int row = 0; row < recipes.rowCount(); ++row) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const int c : column)
            addText(hash, c < 0 ? QString() : recipes.value(row, c));
        rows.push_back(hash.result());
    }
    std::sort(rows.begin(), rows.end());

    QCryptographicHash whole(QCryptographicHash::Sha256);
    addText(whole, info.Title);
    for (const QByteArray &row : rows)
        whole.addData(row);
    return QString::fromLatin1(whole.result().toHex());
}

} // namespace PackageIdentity
