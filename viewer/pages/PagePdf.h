#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>

class QPrinter;
class TWebFrame;

// The page on show as the printer would get it (A4, portrait), as the bytes
// of a PDF document. False with a reason when the view is gone or the
// browser could not lay the page out.
bool PageToPdf(TWebFrame *view, QByteArray *pdf, QString *error = nullptr);

// The same laid out on the given paper.
bool PageToPdf(TWebFrame *view, const QPageLayout &layout, QByteArray *pdf, QString *error = nullptr);

// Draws PDF pages onto a printer, one page at a time, each as a picture at
// the printer's resolution up to `mostDpi`, filling the printer's paper.
// A page at a time keeps memory to one page's picture, whatever the
// document's length. False with a reason when the document is unreadable.
bool PrintPdfPages(const QByteArray &pdf, QPrinter *printer, int mostDpi, QString *error = nullptr);
