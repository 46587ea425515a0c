#pragma once

// Moving a library file from the version it was written by to the one this
// build writes; internal to the recipe store.

#include <QSqlDatabase>
#include <QString>

namespace SchemaSteps {

// The version a new file starts at, before any step: the tables as first
// shipped.
constexpr int FirstVersion = 1;

// Applies every step after `fromVersion` up to
// TMainDataModule::SchemaVersion (a step per version after the first), each in its own transaction that
// also records its version, so a file is always at one whole version.
// Files of an unknown version (0, or newer than this build) are left alone.
bool upgrade(QSqlDatabase &database, int fromVersion, QString *error);

} // namespace SchemaSteps
