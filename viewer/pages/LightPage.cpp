/*
 * Renders HTML pages through litehtml and paints them with Qt. LightPageContainer answers
 * litehtml's document_container callbacks: it hands out PageFont objects as opaque font handles,
 * measures and draws text, borders, backgrounds and list markers with a QPainter, and reads
 * pictures and style sheets through PageResourceLoader, caching them for the current page.
 * LightPage owns the container and the document. setHtml parses the page and resets the per-page
 * caches, layout sets the viewport and media type and renders to a width, and draw paints one area
 * while recording the text and picture runs it drew. Mouse calls are passed on to the document,
 * and title, cursor, runs and element paths read what the container collected.
 */
#include "LightPage.h"

#include "LightPageMasterCss.h"
#include "LightPageNesting.h"
#include "PageResourceLoader.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <litehtml/litehtml.h>

#include <cmath>

namespace {

// The families a generic CSS name stands for: the CJK faces cover Latin
// too, so Chinese and Latin text share one face and one line height.
QString familyFor(QString name)
{
    // A name starting with a quote loses its first and last characters, so "\"SimSun\"" becomes
    // SimSun.
    name = name.trimmed();
    if (name.size() >= 2 && (name.startsWith(u'"') || name.startsWith(u'\'')))
        name = name.mid(1, name.size() - 2).trimmed();
    // Generic names compare without regard to case; any other name is returned as written, without
    // its quotes.
    const QString lower = name.toLower();
    if (lower == u"serif")
        return QStringLiteral("Noto Serif CJK SC");
    if (lower == u"sans-serif" || lower == u"system-ui")
        return QStringLiteral("Noto Sans CJK SC");
    if (lower == u"monospace")
        return QStringLiteral("Noto Sans Mono CJK SC");
    return name;
}

// litehtml's channels, alpha included, map straight onto QColor's.
QColor toQColor(const litehtml::web_color &c)
{
    return QColor(c.red, c.green, c.blue, c.alpha);
}

QRect toQRect(const litehtml::position &p)
{
    return QRect(p.x, p.y, p.width, p.height);
}

// A null pointer becomes an empty string, so callers need no check of their own.
QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text ? text : "");
}

// One per create_font call; litehtml holds it as a uint_ptr handle until delete_font frees it.
struct PageFont
{
    explicit PageFont(const QFont &f)
        : font(f)
        , metrics(f)
    {
    }
    QFont font;
    QFontMetricsF metrics; // made once: text widths are asked for every word
    // Rounded up and used as the baseline offset, since draw_text receives the top of the text
    // box.
    int ascent = 0;
    // Chinese text is measured a character at a time, and a page repeats
    // most of its characters: each is shaped once.
    QHash<QString, int> widths;
};

// Deeper elements are written as their content (LightPageNesting.h); no
// page the program writes comes near it.
constexpr int MostNesting = 500;

// @import chains end here; a sheet importing itself ends at once.
constexpr int MostImportedSheets = 32;

} // namespace

// Owned by LightPage, which reads and sets the public members directly; the container keeps
// whatever litehtml reports between calls.
class LightPageContainer : public litehtml::document_container
{
public:
    LightPageContainer(const QString &appDir, const QStringList &ownFolders)
        : m_loader(appDir, ownFolders)
    {
    }

    // --- what LightPage works with ---------------------------------------
    PageResourceLoader m_loader;
    // Its fonts are freed through this container's delete_font, so it must go before the container
    // does.
    litehtml::document::ptr m_document;
    // Used as the base of any address litehtml passes without a base of its own.
    QString m_pageBase;
    // Set only for the length of LightPage::draw; set_clip and del_clip do nothing without it.
    QPainter *m_painter = nullptr;
    // Text is drawn only when its top lies in these rows (all when empty).
    int m_textTop = 0;
    // When m_textEnd is not above m_textTop the row filter is off.
    int m_textEnd = 0;
    // Counts painter saves made by set_clip that are not yet restored, so draw can unwind the
    // rest.
    int m_clipDepth = 0;
    QSize m_viewport;
    bool m_forPrint = false;
    QString m_title;
    QString m_cursor;
    // Keyed by base and source; a failed read is stored too, as a null image, and is not retried
    // within the page.
    QHash<QString, QImage> m_images;
    // Absolute paths of the sheets read for the current page; both the duplicate check and the cap
    // use it.
    QSet<QString> m_importedSheets;
    QList<LightPage::TextRun> m_textRuns;
    QList<LightPage::PictureRun> m_pictureRuns;
    // Points at the owning LightPage's linkClicked, set in its constructor.
    std::function<void(const QString &)> *m_linkClicked = nullptr;

    // The picture at `src`, read once through the loader.
    const QImage &image(const char *src, const char *baseUrl)
    {
        const QString source = fromUtf8(src);
        QString base = fromUtf8(baseUrl);
        if (base.isEmpty())
            base = m_pageBase;
        // The base is part of the key: one relative source under two bases can name two files. A
        // line break cannot occur in either part, so it separates them.
        const QString key = base + u'\n' + source;
        auto it = m_images.find(key);
        if (it == m_images.end())
            it = m_images.insert(key, m_loader.picture(source, base));
        return *it;
    }

    // --- document_container ----------------------------------------------
    litehtml::uint_ptr create_font(const litehtml::tchar_t *faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics *fm) override
    {
        // Each listed face is mapped on its own; the CJK face is appended last so that glyphs
        // missing from the named faces are still found.
        QStringList families;
        for (const QString &name : fromUtf8(faceName).split(u',', Qt::SkipEmptyParts))
            families << familyFor(name);
        families << QStringLiteral("Noto Sans CJK SC");
        QFont qfont;
        qfont.setFamilies(families);
        // At least 1 px; the weight is clamped to QFont's 1 to 1000 range.
        qfont.setPixelSize(qMax(1, size));
        qfont.setWeight(QFont::Weight(qBound(1, weight, 1000)));
        qfont.setItalic(italic == litehtml::fontStyleItalic);
        qfont.setUnderline(decoration & litehtml::font_decoration_underline);
        qfont.setStrikeOut(decoration & litehtml::font_decoration_linethrough);
        qfont.setOverline(decoration & litehtml::font_decoration_overline);
        // Unhinted, so that the widths measured here hold on any device:
        // screen, image, printer or PDF.
        qfont.setHintingPreference(QFont::PreferNoHinting);
        // Allocated here and owned through the returned handle until delete_font.
        auto *font = new PageFont(qfont);
        const QFontMetricsF &metrics = font->metrics;
        font->ascent = qCeil(metrics.ascent());
        if (fm) {
            fm->ascent = font->ascent;
            fm->descent = qCeil(metrics.descent());
            // Ascent and descent are each rounded up: 13.2 and 3.1 give a height of 14 + 4 = 18.
            fm->height = fm->ascent + fm->descent;
            fm->x_height = qRound(metrics.xHeight());
            // Spaces are passed on for drawing when the text is italic or decorated.
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }

    void delete_font(litehtml::uint_ptr hFont) override { delete reinterpret_cast<PageFont *>(hFont); }

    int text_width(const litehtml::tchar_t *text, litehtml::uint_ptr hFont) override
    {
        auto *font = reinterpret_cast<PageFont *>(hFont);
        const QString s = fromUtf8(text);
        // Each font remembers each string's width; widths are rounded up so a line's sum never
        // falls short of the drawn text.
        auto it = font->widths.constFind(s);
        if (it == font->widths.cend())
            it = font->widths.insert(s, qCeil(font->metrics.horizontalAdvance(s)));
        return *it;
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t *text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position &pos) override
    {
        auto *painter = reinterpret_cast<QPainter *>(hdc);
        const auto *font = reinterpret_cast<PageFont *>(hFont);
        // Filters on the top of the run's box: for a clip starting at 100 with height 50, a run at
        // 149 is drawn and one at 150 is not. A line cut by the clip's top edge is therefore drawn
        // only in the area where it starts.
        if (m_textEnd > m_textTop && (pos.y < m_textTop || pos.y >= m_textEnd))
            return;
        const QString s = fromUtf8(text);
        painter->setFont(font->font);
        painter->setPen(toQColor(color));
        // litehtml gives the box's top; adding the ascent puts the baseline where create_font
        // reported it.
        painter->drawText(QPointF(pos.x, pos.y + font->ascent), s);
        // Only runs actually drawn are recorded, with their box and pixel size.
        m_textRuns.append({s, toQRect(pos), font->font.pixelSize()});
    }

    // At 96 dpi: 12 pt is 16 px.
    int pt_to_px(int pt) const override { return qRound(pt * 96.0 / 72.0); }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t *get_default_font_name() const override { return "Noto Sans CJK SC"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker &marker) override
    {
        auto *painter = reinterpret_cast<QPainter *>(hdc);
        const QRect box = toQRect(marker.pos);
        // A marker picture is used when one loads; otherwise the marker is drawn from its type.
        if (!marker.image.empty()) {
            const QImage &picture = image(marker.image.c_str(), marker.baseurl);
            if (!picture.isNull()) {
                painter->drawImage(box, picture);
                return;
            }
        }
        // The save and restore keep the antialiasing, pen and brush set below from leaking into
        // later drawing.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor colour = toQColor(marker.color);
        switch (marker.marker_type) {
        case litehtml::list_style_type_none:
            break;
        case litehtml::list_style_type_circle:
            painter->setPen(QPen(colour, 1));
            painter->setBrush(Qt::NoBrush);
            // A half-pixel inset keeps the 1 px outline inside the marker box.
            painter->drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        case litehtml::list_style_type_square:
            painter->fillRect(box, colour);
            break;
        case litehtml::list_style_type_disc:
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour);
            painter->drawEllipse(box);
            break;
        default: {
            // Numbered lists: the number right before the item.
            const auto *font = reinterpret_cast<PageFont *>(marker.font);
            if (font) {
                const QString number = QString::number(marker.index) + u'.';
                painter->setFont(font->font);
                painter->setPen(colour);
                const qreal width = font->metrics.horizontalAdvance(number);
                // Right-aligned to the box's right edge, with its baseline on the box's bottom: a
                // width of 14 and a right edge at 40 start the text at 26.
                painter->drawText(QPointF(box.right() - width, box.bottom()), number);
            }
            break;
        }
        }
        painter->restore();
    }

    // Only fills the cache, so the later size query and painting read the same image.
    void load_image(const litehtml::tchar_t *src, const litehtml::tchar_t *baseurl, bool) override
    {
        image(src, baseurl);
    }

    void get_image_size(const litehtml::tchar_t *src, const litehtml::tchar_t *baseurl,
                        litehtml::size &sz) override
    {
        const QImage &picture = image(src, baseurl);
        // A picture that failed to load measures 0 by 0.
        sz.width = picture.width();
        sz.height = picture.height();
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint &bg) override
    {
        auto *painter = reinterpret_cast<QPainter *>(hdc);
        const QRect clip = toQRect(bg.clip_box);
        painter->save();
        const litehtml::border_radiuses &r = bg.border_radius;
        // Only the horizontal radii are read, and the largest one rounds all four corners.
        if (r.top_left_x || r.top_right_x || r.bottom_left_x || r.bottom_right_x) {
            QPainterPath path;
            const int radius = qMax(qMax(r.top_left_x, r.top_right_x), qMax(r.bottom_left_x, r.bottom_right_x));
            path.addRoundedRect(toQRect(bg.border_box), radius, radius);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setClipPath(path, Qt::IntersectClip);
        }
        // Both clips are intersected inside one save, so the single restore removes them together.
        painter->setClipRect(clip, Qt::IntersectClip);
        if (bg.image.empty()) {
            // A fully transparent colour is not filled at all.
            if (bg.color.alpha)
                painter->fillRect(clip, toQColor(bg.color));
            painter->restore();
            return;
        }
        const QImage &picture = image(bg.image.c_str(), bg.baseurl.c_str());
        if (picture.isNull()) {
            painter->restore();
            return;
        }
        const QRect target(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
        // A single picture is recorded with only its visible part, the target intersected with the
        // clip.
        if (bg.repeat == litehtml::background_repeat_no_repeat) {
            painter->drawImage(target, picture);
            m_pictureRuns.append({fromUtf8(bg.image.c_str()), target.intersected(clip)});
        } else if (!target.isEmpty()) {
            // The picture is scaled once to the tile size and used as a brush; the brush origin at
            // the target's top-left lines the tile grid up with the background position.
            const QImage tile = target.size() == picture.size()
                ? picture
                : picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QRect area = clip;
            // repeat-x fills only the target's row band across the clip, repeat-y only its column
            // band; any other repeat fills the whole clip.
            if (bg.repeat == litehtml::background_repeat_repeat_x)
                area = QRect(clip.left(), target.top(), clip.width(), target.height()).intersected(clip);
            else if (bg.repeat == litehtml::background_repeat_repeat_y)
                area = QRect(target.left(), clip.top(), target.width(), clip.height()).intersected(clip);
            painter->setBrushOrigin(target.topLeft());
            painter->fillRect(area, QBrush(tile));
        }
        painter->restore();
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders &borders, const litehtml::position &draw_pos,
                      bool) override
    {
        auto *painter = reinterpret_cast<QPainter *>(hdc);
        const QRect box = toQRect(draw_pos);
        const litehtml::border_radiuses &r = borders.radius;
        // The largest horizontal radius stands for all four corners, as in draw_background.
        const int radius = qMax(qMax(r.top_left_x, r.top_right_x), qMax(r.bottom_left_x, r.bottom_right_x));
        // The rounded outline is used only when the top side is shown; otherwise the sides are
        // drawn as square strips even with a radius.
        if (radius > 0 && shown(borders.top)) {
            // Rounded boxes: one outline in the top side's colour and width.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            const qreal w = borders.top.width;
            painter->setPen(QPen(toQColor(borders.top.color), w));
            painter->setBrush(Qt::NoBrush);
            // Inset by half the pen width so the stroke stays within the box: a width of 2 insets
            // it 1 px on every side.
            painter->drawRoundedRect(QRectF(box).adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
            painter->restore();
            return;
        }
        // Each side is a strip along its edge, as thick as its own width; where two strips meet at
        // a corner they overlap.
        drawSide(painter, borders.top, QRect(box.left(), box.top(), box.width(), borders.top.width), true);
        // QRect's bottom() is the last row inside, hence the + 1: a box at y 0 with height 10 and
        // a 2 px bottom border fills rows 8 and 9.
        drawSide(painter, borders.bottom,
                 QRect(box.left(), box.bottom() + 1 - borders.bottom.width, box.width(), borders.bottom.width), true);
        drawSide(painter, borders.left, QRect(box.left(), box.top(), borders.left.width, box.height()), false);
        drawSide(painter, borders.right,
                 QRect(box.right() + 1 - borders.right.width, box.top(), borders.right.width, box.height()), false);
    }

    void set_caption(const litehtml::tchar_t *caption) override { m_title = fromUtf8(caption); }
    // The page's addresses are read against the page itself; whatever a
    // <base> says, the loader decides what is read.
    void set_base_url(const litehtml::tchar_t *) override {}
    // litehtml reads a <link> itself only when its rel is written in
    // lower case; pages written by hand say "Stylesheet" as often.
    void link(const std::shared_ptr<litehtml::document> &doc, const litehtml::element::ptr &el) override
    {
        const char *rel = el->get_attr("rel");
        const char *href = el->get_attr("href");
        // The rel is compared after trimming and without regard to case, so "Stylesheet" and "
        // STYLESHEET " both load.
        if (!rel || !href || QString::fromUtf8(rel).trimmed().compare(u"stylesheet", Qt::CaseInsensitive) != 0)
            return;
        litehtml::tstring css;
        litehtml::tstring base;
        // Going through import_css counts the sheet against the duplicate check and the cap, and
        // gives it the sheet's own base.
        import_css(css, href, base);
        if (!css.empty())
            doc->add_stylesheet(css.c_str(), base.c_str(), el->get_attr("media"));
    }

    void on_anchor_click(const litehtml::tchar_t *url, const litehtml::element::ptr &) override
    {
        // Called only when the pointer is set and the function it points to is not empty.
        if (m_linkClicked && *m_linkClicked)
            (*m_linkClicked)(fromUtf8(url));
    }

    void set_cursor(const litehtml::tchar_t *cursor) override { m_cursor = fromUtf8(cursor); }

    void transform_text(litehtml::tstring &text, litehtml::text_transform tt) override
    {
        // litehtml's strings are UTF-8, which fromStdString and toStdString read and write.
        QString s = QString::fromStdString(text);
        switch (tt) {
        case litehtml::text_transform_uppercase:
            s = s.toUpper();
            break;
        case litehtml::text_transform_lowercase:
            s = s.toLower();
            break;
        case litehtml::text_transform_capitalize:
            // Only the first character of the whole text is raised, not that of each word.
            if (!s.isEmpty())
                s[0] = s[0].toUpper();
            break;
        default:
            break;
        }
        text = s.toStdString();
    }

    void import_css(litehtml::tstring &text, const litehtml::tstring &url, litehtml::tstring &baseurl) override
    {
        // Cleared first, so each early return leaves litehtml an empty sheet.
        text.clear();
        QString path;
        const QString base = baseurl.empty() ? m_pageBase : QString::fromStdString(baseurl);
        const QString css = m_loader.styleSheet(QString::fromStdString(url), base, &path);
        // An empty path means the loader found no sheet. A path already read returns nothing,
        // which ends a sheet importing itself or a cycle; after 32 sheets no more are read for the
        // page.
        if (path.isEmpty() || m_importedSheets.contains(path) || m_importedSheets.size() >= MostImportedSheets)
            return;
        m_importedSheets.insert(path);
        text = css.toStdString();
        // The sheet's own addresses (background pictures, @import) are
        // relative to the sheet.
        baseurl = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
    }

    void set_clip(const litehtml::position &pos, const litehtml::border_radiuses &, bool valid_x, bool valid_y) override
    {
        if (!m_painter)
            return;
        QRect clip = toQRect(pos);
        // An axis marked invalid is widened to plus or minus 2^24, so only the valid axis clips.
        constexpr int Far = 1 << 24;
        if (!valid_x)
            clip.setLeft(-Far), clip.setRight(Far);
        if (!valid_y)
            clip.setTop(-Far), clip.setBottom(Far);
        // Each set_clip saves once, and del_clip restores exactly one level.
        m_painter->save();
        m_painter->setClipRect(clip, Qt::IntersectClip);
        ++m_clipDepth;
    }

    void del_clip() override
    {
        // A del_clip without a matching set_clip does nothing.
        if (!m_painter || m_clipDepth == 0)
            return;
        m_painter->restore();
        --m_clipDepth;
    }

    void get_client_rect(litehtml::position &client) const override
    {
        // The viewport size from the last layout, with its origin at 0, 0.
        client = litehtml::position(0, 0, m_viewport.width(), m_viewport.height());
    }

    // Elements are litehtml's own; none does anything beyond laying out.
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t *, const litehtml::string_map &,
                                                      const std::shared_ptr<litehtml::document> &) override
    {
        return nullptr;
    }

    void get_media_features(litehtml::media_features &media) const override
    {
        // Print or screen selects the @media rules; layout calls media_changed whenever this
        // flips.
        media.type = m_forPrint ? litehtml::media_type_print : litehtml::media_type_screen;
        media.width = media.device_width = m_viewport.width();
        media.height = media.device_height = m_viewport.height();
        // Fixed device values: 8 bits per colour, no monochrome, a 256-colour index, 96 dpi.
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring &language, litehtml::tstring &culture) const override
    {
        language = "zh";
        culture = "zh-CN";
    }

    // Chinese is written without spaces: a line may break between any two
    // characters where the Unicode line-breaking rules allow it (not
    // before a closing mark, say), so each such piece is a word of its own.
    void split_text(const char *text, const std::function<void(const litehtml::tchar_t *)> &on_word,
                    const std::function<void(const litehtml::tchar_t *)> &on_space) override
    {
        const QString s = fromUtf8(text);
        // The Line finder reports every place the Unicode line-breaking rules allow a break.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, s);
        qsizetype start = 0;
        auto emitPiece = [&](qsizetype from, qsizetype to) {
            // The piece's trailing blanks are spaces of their own.
            qsizetype wordEnd = to;
            // Blanks at the end of a piece are split off and each is passed to on_space as one
            // character: "hello world" gives the word "hello", a space, then "world".
            while (wordEnd > from && isBlank(s[wordEnd - 1]))
                --wordEnd;
            if (wordEnd > from)
                on_word(s.mid(from, wordEnd - from).toStdString().c_str());
            for (qsizetype i = wordEnd; i < to; ++i)
                on_space(QString(s[i]).toStdString().c_str());
        };
        while (finder.toNextBoundary() != -1) {
            const qsizetype end = finder.position();
            if (end > start)
                emitPiece(start, end);
            start = end;
        }
        // Text after the last reported boundary is still passed on as a piece.
        if (start < s.size())
            emitPiece(start, s.size());
    }

private:
    // Only ASCII white space counts; an ideographic space U+3000 stays inside its word.
    static bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

    static bool shown(const litehtml::border &b)
    {
        // A side is drawn only with a positive width and a style other than none or hidden.
        return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    }

    static void drawSide(QPainter *painter, const litehtml::border &side, const QRect &strip, bool horizontal)
    {
        if (!shown(side) || strip.isEmpty())
            return;
        const QColor colour = toQColor(side.color);
        switch (side.style) {
        case litehtml::border_style_dotted:
        case litehtml::border_style_dashed: {
            painter->save();
            // Flat caps keep the dashes from running past the strip's ends; the line runs along
            // the strip's centre with the side's width as pen width.
            QPen pen(colour, side.width, side.style == litehtml::border_style_dotted ? Qt::DotLine : Qt::DashLine,
                     Qt::FlatCap);
            painter->setPen(pen);
            const QPointF c = QRectF(strip).center();
            if (horizontal)
                painter->drawLine(QPointF(strip.left(), c.y()), QPointF(strip.right() + 1, c.y()));
            else
                painter->drawLine(QPointF(c.x(), strip.top()), QPointF(c.x(), strip.bottom() + 1));
            painter->restore();
            break;
        }
        case litehtml::border_style_double:
            // Two bands of a third of the width each, at the strip's outer edges: a width of 7
            // gives 2 px bands with a 3 px gap. Narrower than 3, the side is filled solid.
            if (side.width >= 3) {
                const int line = side.width / 3;
                if (horizontal) {
                    painter->fillRect(QRect(strip.left(), strip.top(), strip.width(), line), colour);
                    painter->fillRect(QRect(strip.left(), strip.bottom() + 1 - line, strip.width(), line), colour);
                } else {
                    painter->fillRect(QRect(strip.left(), strip.top(), line, strip.height()), colour);
                    painter->fillRect(QRect(strip.right() + 1 - line, strip.top(), line, strip.height()), colour);
                }
                break;
            }
            painter->fillRect(strip, colour);
            break;
        // Every other style, solid included, is filled as one flat strip.
        default:
            painter->fillRect(strip, colour);
            break;
        }
    }
};

namespace {

// One context serves every page; the lambda loads the master sheet on the first call only.
litehtml::context &sharedContext()
{
    static litehtml::context context;
    static const bool loaded = [] {
        context.load_master_stylesheet(LightPageMasterCss());
        return true;
    }();
    // The flag exists only to run the lambda once.
    Q_UNUSED(loaded);
    return context;
}

} // namespace

LightPage::LightPage(const QString &appDir, const QStringList &ownFolders)
    : m_container(std::make_unique<LightPageContainer>(appDir, ownFolders))
{
    // The container calls this page's own linkClicked through the pointer; the container is owned
    // by the page and does not outlive it.
    m_container->m_linkClicked = &linkClicked;
}

LightPage::~LightPage()
{
    // The document's fonts are freed through the container.
    m_container->m_document.reset();
}

void LightPage::setHtml(const QString &html, const QString &baseUrl)
{
    LightPageContainer &c = *m_container;
    // The old document goes first, then the caches, so no picture or imported sheet of the
    // previous page carries over; the cursor is left as it was.
    c.m_document.reset();
    c.m_pageBase = baseUrl;
    c.m_images.clear();
    c.m_importedSheets.clear();
    c.m_title.clear();
    c.m_textRuns.clear();
    c.m_pictureRuns.clear();
    c.m_document =
        litehtml::document::createFromUTF8(CapNesting(html.toUtf8(), MostNesting).constData(), &c, &sharedContext());
}

bool LightPage::isEmpty() const
{
    return !m_container->m_document;
}

void LightPage::layout(int width, int viewportHeight, bool forPrint)
{
    LightPageContainer &c = *m_container;
    if (!c.m_document)
        return;
    // media_changed runs only when the print flag or viewport size differs from the last layout;
    // the document is rendered every time.
    const bool mediaChanged = forPrint != c.m_forPrint || width != c.m_viewport.width()
        || viewportHeight != c.m_viewport.height();
    // Neither side drops below 1 px.
    c.m_viewport = QSize(qMax(1, width), qMax(1, viewportHeight));
    c.m_forPrint = forPrint;
    if (mediaChanged)
        c.m_document->media_changed();
    c.m_document->render(c.m_viewport.width());
}

int LightPage::width() const
{
    return m_container->m_document ? m_container->m_document->width() : 0;
}

int LightPage::height() const
{
    return m_container->m_document ? m_container->m_document->height() : 0;
}

void LightPage::draw(QPainter *painter, const QRect &clip, bool textStartingInClip)
{
    LightPageContainer &c = *m_container;
    // Cleared on each call, so the runs describe only the last draw, an empty one when nothing is
    // drawn.
    c.m_textRuns.clear();
    c.m_pictureRuns.clear();
    if (!c.m_document || !painter)
        return;
    c.m_painter = painter;
    c.m_clipDepth = 0;
    // With textStartingInClip false both are 0, which turns the row filter off and draws all text.
    c.m_textTop = textStartingInClip ? clip.top() : 0;
    c.m_textEnd = textStartingInClip ? clip.top() + clip.height() : 0;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const litehtml::position area(clip.x(), clip.y(), clip.width(), clip.height());
    // The painter travels to the callbacks as the hdc handle.
    c.m_document->draw(reinterpret_cast<litehtml::uint_ptr>(painter), 0, 0, &area);
    // Clips litehtml left open are restored here, so the painter's save stack is balanced before
    // the outer restore.
    while (c.m_clipDepth > 0)
        c.del_clip();
    painter->restore();
    c.m_painter = nullptr;
}

QColor LightPage::backgroundColor() const
{
    const auto &doc = m_container->m_document;
    if (doc && doc->root()) {
        // The root is checked first, then body; the first colour with nonzero alpha wins, and
        // white is used when neither has one.
        for (const litehtml::element::ptr &el : {doc->root(), doc->root()->select_one("body")}) {
            const litehtml::background *bg = el ? el->get_background(true) : nullptr;
            if (bg && bg->m_color.alpha)
                return toQColor(bg->m_color);
        }
    }
    return Qt::white;
}

QString LightPage::title() const
{
    return m_container->m_title;
}

void LightPage::mouseMove(const QPoint &pos)
{
    // The returned redraw areas are not used; callers repaint on their own.
    litehtml::position::vector redraw;
    if (m_container->m_document)
        m_container->m_document->on_mouse_over(pos.x(), pos.y(), pos.x(), pos.y(), redraw);
}

void LightPage::mousePress(const QPoint &pos)
{
    litehtml::position::vector redraw;
    if (m_container->m_document)
        m_container->m_document->on_lbutton_down(pos.x(), pos.y(), pos.x(), pos.y(), redraw);
}

void LightPage::mouseRelease(const QPoint &pos)
{
    litehtml::position::vector redraw;
    if (m_container->m_document)
        m_container->m_document->on_lbutton_up(pos.x(), pos.y(), pos.x(), pos.y(), redraw);
}

void LightPage::mouseLeave()
{
    litehtml::position::vector redraw;
    if (m_container->m_document)
        m_container->m_document->on_mouse_leave(redraw);
    // Cleared here so a cursor from inside the page does not linger once the mouse is outside.
    m_container->m_cursor.clear();
}

QStringList LightPage::elementPathAt(const QPoint &pos) const
{
    QStringList path;
    const auto &doc = m_container->m_document;
    if (!doc || !doc->root())
        return path;
    // From the innermost element at the point up to the root, tags in lower case; elements with no
    // tag name are skipped, giving for instance b, p, body, html.
    for (litehtml::element::ptr el = doc->root()->get_element_by_point(pos.x(), pos.y(), pos.x(), pos.y()); el;
         el = el->parent()) {
        const char *tag = el->get_tagName();
        if (tag && *tag)
            path << QString::fromUtf8(tag).toLower();
    }
    return path;
}

QString LightPage::cursor() const
{
    return m_container->m_cursor;
}

QList<LightPage::TextRun> LightPage::textRuns() const
{
    return m_container->m_textRuns;
}

QList<LightPage::PictureRun> LightPage::pictureRuns() const
{
    return m_container->m_pictureRuns;
}

QString LightPage::documentText() const
{
    const auto &doc = m_container->m_document;
    if (!doc || !doc->root())
        return {};
    const litehtml::element::ptr body = doc->root()->select_one("body");
    litehtml::tstring text;
    (body ? body : doc->root())->get_text(text);
    return QString::fromStdString(text);
}

bool LightPageLinkOpensOutside(const QString &href)
{
    // Only http, https and mailto count, in any case; relative, file and other addresses return
    // false.
    const QString scheme = QUrl(href.trimmed()).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}
