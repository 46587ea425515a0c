#pragma once

// The one-time copy of a local library file into an empty library on a
// server: every recipe, theme, package record, ingredient name, page
// style and dated menu, with the search keys, under their own ids so that
// themes, history and trees find the same recipes. All or nothing.

#include <QString>

#include <functional>

namespace LibraryCopy {

enum class Outcome { Copied, ServerNotEmpty, Cancelled, Failed };

// Rows copied so far of all rows; answering false cancels the copy.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Copies the library of the program folder `appDir` (taken to the
// current version first) into the server library `server` (made if the
// database is new). A server library holding anything is left alone.
// `error` gets the reason of a failure, in Chinese.
Outcome copyToServer(const QString &appDir, const QString &server, const Progress &progress, QString *error);

} // namespace LibraryCopy
