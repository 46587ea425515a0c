#pragma once

// Reads what another client added to a server library, in a thread of its
// own on a connection of its own: however slow the network, the window's
// thread never waits for it. One statement a change, sized by the change
// (the recipes of one package, or a few recipes by id). Internal to the
// recipe store.

#include "CookbookRow.h"
#include "RecipeRanges.h"
#include "ServerDeadline.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

class LiveReader : public QThread
{
public:
    // What a read brought: the recipes without their texts, in id order;
    // `ok` false when the library could not be read.
    using Answer = std::function<void(bool ok, const QList<CookbookRow> &rows)>;

    explicit LiveReader(const QString &server, QObject *parent = nullptr);
    ~LiveReader() override;

    // Reads the recipes of `package` (when given) or those of `ids`, and
    // calls `answer` on the thread of `receiver`, which must end the reader
    // before it goes itself. With neither, reads nothing: `answer` then
    // comes after the answers of the reads asked before, in order.
    void read(const QString &package, const RecipeRanges &ids, QObject *receiver, Answer answer);

protected:
    void run() override;

private:
    QString m_server;
    // A stalled network fails a read instead of holding the next ones.
    ServerDeadline m_deadline;
    QObject *m_inbox; // lives in the reader's thread: requests are queued to it
};
