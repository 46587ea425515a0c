#pragma once

#include <QStringList>

class QMimeData;

// Package files (*.cpk) among the local files of a drag; empty when the
// drag carries none.
QStringList droppedPackages(const QMimeData *data);
