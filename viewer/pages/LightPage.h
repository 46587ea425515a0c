#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class LightPageContainer;

// A page laid out by litehtml and drawn with QPainter: no script, no
// network, and every file it names goes through PageResourceLoader. It has
// no widget of its own, so the view, printing and tests all draw it the
// same way. Coordinates are the page's CSS pixels.
class LightPage
{
public:
    // A piece of text as it was drawn, in drawing order.
    struct TextRun
    {
        QString text;
        QRect box;
        int pixelSize = 0;
    };
    // A picture as it was drawn: the address the page gave and where.
    struct PictureRun
    {
        QString source;
        QRect box;
    };

    // `appDir`, `ownFolders`: what the page may read (PageResourceLoader).
    explicit LightPage(const QString &appDir, const QStringList &ownFolders = {});
    ~LightPage();
    LightPage(const LightPage &) = delete;
    LightPage &operator=(const LightPage &) = delete;

    // Parses the page; it is laid out by the next layout(). Relative
    // addresses are taken from `baseUrl` (a file: address or path of the
    // page's file or folder), or from the program folder.
    void setHtml(const QString &html, const QString &baseUrl = {});
    bool isEmpty() const;

    // Lays the page out `width` pixels wide for a view `viewportHeight`
    // high; `forPrint` applies the sheets' print rules instead of the
    // screen's.
    void layout(int width, int viewportHeight, bool forPrint = false);
    int width() const;
    int height() const;

    // Draws the part of the page inside `clip` (page coordinates); the
    // painter's transform places the page on its device. With
    // `textStartingInClip`, text is drawn only where its top lies inside
    // the clip: a sheet of paper then carries each line once, although
    // text cut off by the clip would still be in a PDF's text.
    void draw(QPainter *painter, const QRect &clip, bool textStartingInClip = false);

    // The colour the page's background is (of body or html), for the
    // area below the page's end.
    QColor backgroundColor() const;
    QString title() const;

    // Mouse input in page coordinates. A click on a link calls
    // `linkClicked` with the link's address as the page wrote it.
    void mouseMove(const QPoint &pos);
    void mousePress(const QPoint &pos);
    void mouseRelease(const QPoint &pos);
    void mouseLeave();
    // The tag names (lower case) of the element at `pos` and of each box
    // it lies in, innermost first; empty outside the page.
    QStringList elementPathAt(const QPoint &pos) const;
    // The cursor the page asks for where the mouse last was ("pointer"
    // over a link).
    QString cursor() const;
    std::function<void(const QString &)> linkClicked;

    // What the last draw() put on the page.
    QList<TextRun> textRuns() const;
    QList<PictureRun> pictureRuns() const;
    // The document's text (without what is hidden from every page view
    // anyway: head, script, style).
    QString documentText() const;

private:
    std::unique_ptr<LightPageContainer> m_container;
};

// Addresses a click on a page link hands to the system's browser or mail
// program (the same rule as the WebEngine view); every other click goes
// nowhere: the page never navigates.
bool LightPageLinkOpensOutside(const QString &href);
