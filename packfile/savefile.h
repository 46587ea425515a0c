#pragma once

// Writing a whole file so that a failure never costs the old one.

#include <QByteArray>
#include <QString>

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path` only once every byte was written and flushed. On failure the
// temporary file is removed, the old file keeps its bytes, and `reason`
// (if given) holds the system's own text.
//
// Qt's QSaveFile alone is not enough: a short write is not reported as an
// error, and commit() can answer true after its own flush has failed.
bool SaveWholeFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr);
