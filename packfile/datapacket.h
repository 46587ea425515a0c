#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "packageerror.h"

class RecipeTable;

// The binary form of a RecipeTable ("data packet"): column descriptions,
// then the rows, GBK text throughout. It is self-describing, so any column
// list can be stored, and it needs no length in front: it ends where the
// data ends. The byte layout is in docs/package-format.md.
namespace DataPacket {

// Bounds a reader enforces before it allocates anything, so a damaged or
// hostile packet is refused in bounded memory.
constexpr int MaxFields = 1024;
constexpr qsizetype MaxValues = 4 * 1024 * 1024; // rows x fields

// Appends the packet of `table` to `out`. Fails only when the table is
// beyond the bounds above, leaving `out` as it was.
bool save(const RecipeTable &table, QByteArray *out, PackageError *error = nullptr);

// Replaces the columns and rows of `table` with those of `bytes` (which must
// hold exactly one packet) and opens it. On failure `table` is unchanged.
bool load(QByteArrayView bytes, RecipeTable *table, PackageError *error = nullptr);

} // namespace DataPacket
