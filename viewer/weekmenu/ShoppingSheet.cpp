/*
 * Turns merged shopping entries into text lines under a dated title, starting a new section
 * heading each time the section changes from one entry to the next, and saves such lines as GBK
 * text.
 */
#include "ShoppingSheet.h"

#include "gbktext.h"
#include "savefile.h"


namespace ShoppingSheet {

QString title(QDate from, QDate to)
{
    const auto day = [](QDate d) { return QStringLiteral("%1月%2日").arg(d.month()).arg(d.day()); };
    if (from == to)
        return QStringLiteral("购物清单（%1）").arg(day(from));
    return QStringLiteral("购物清单（%1—%2）").arg(day(from), day(to));
}

QString entryText(const Amounts::ShoppingEntry &entry)
{
    return entry.amount.isEmpty() ? entry.name : entry.name + QLatin1Char(' ') + entry.amount;
}

QStringList lines(const QList<Amounts::ShoppingEntry> &entries, const QSet<QString> &ticked, QDate from, QDate to)
{
    QStringList out{title(from, to)};
    QString section;
    for (const Amounts::ShoppingEntry &entry : entries) {
        // The size check gives the first entry a heading even when its section is empty, which
        // would otherwise match the starting value and be skipped.
        if (entry.section != section || out.size() == 1) {
            section = entry.section;
            out << QString() << QStringLiteral("【%1】").arg(section);
        }
        // √ has a GBK form, so the saved file keeps it.
        out << (ticked.contains(entry.name) ? QStringLiteral("√ ") : QString()) + entryText(entry);
    }
    return out;
}

bool writeText(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Gbk::encode(line) + "\r\n";
    return SaveWholeFile(path, bytes, error);
}

} // namespace ShoppingSheet
