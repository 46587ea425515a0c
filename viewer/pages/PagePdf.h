#pragma once

#include <QByteArray>
#include <QString>

class TWebFrame;

// The page on show as the printer would get it (A4, portrait), as the bytes
// of a PDF document. False with a reason when the view is gone or the
// browser could not lay the page out.
bool PageToPdf(TWebFrame *view, QByteArray *pdf, QString *error = nullptr);
