#include "HtmlFunc_short.h"

#include "gbktext.h"

namespace {

// The labels use the full-width colon U+FF1A and ideographic spaces U+3000,
// written as escapes so that they cannot be mistaken for their ASCII
// look-alikes. The last line ends in one ASCII space.
// The heading's handler starts from `this`: any other name it looked up
// (document, document.all, getElementById) could be shadowed by an element
// a recipe names so, through the handler's scope or the document's named
// properties.
const char16_t TemplateSource[] =
    u"<HTML>\r\n"
    u"<HEAD><TITLE>Main</TITLE>\r\n"
    u"<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">\r\n"
    u"<link href=\"<!#css>\" type=text/css rel=Stylesheet>\r\n"
    u"</HEAD>\r\n"
    u"<BODY>\r\n"
    u"<H1 onclick=\"var d=this.parentNode.querySelector('#detail');d.style.display=(d.style.display =='none')?'':'none'\"><!#name></H1>\r\n"
    u"<div id='detail' style=\"display:none\">\r\n"
    u"<!#img>\r\n"
    u"<b>烹调类别\uFF1A\u3000</b><!#ctype><br>\r\n"
    u"<b>烹调时间\uFF1A\u3000</b><!#time><br>\r\n"
    u"<b>食材类别\uFF1A\u3000</b><!#stype><br>\r\n"
    u"<b>味道\uFF1A\u3000\u3000\u3000</b><!#taste><br>\r\n"
    u"<b>适宜季节\uFF1A\u3000</b><!#season><br>\r\n"
    u"<b>菜系\uFF1A\u3000\u3000\u3000</b><!#style><hr></div>\r\n"
    u"\r\n"
    u"<b>材料\uFF1A\u3000\u3000\u3000\u3000\u3000</b>\r\n"
    u"<br><!#source>\r\n"
    u"<hr>\r\n"
    u"<b>做法\uFF1A</b>\r\n"
    u"<p><!#cooking> ";

} // namespace

const QString &TemplateText()
{
    static const QString text = QString::fromUtf16(TemplateSource);
    return text;
}

QByteArray TemplateResource()
{
    static const QByteArray bytes = Gbk::encode(TemplateText());
    return bytes;
}

QString ReplaceAll(const QString &text, const QString &key, const QString &value)
{
    if (key.isEmpty())
        return text;
    qsizetype hit = text.indexOf(key);
    if (hit < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (hit >= 0) {
        out += QStringView(text).mid(from, hit - from);
        out += value;
        from = hit + key.size();
        hit = text.indexOf(key, from);
    }
    out += QStringView(text).mid(from);
    return out;
}

QString EndLinesWithCrLf(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
            continue;
        }
        out += c;
        ++i;
    }
    if (!out.isEmpty() && !out.endsWith(u"\r\n"))
        out += u"\r\n";
    return out;
}

QString FillPageTemplate(const PlaceholderPairs &pairs)
{
    // The template is read back from its shipped byte form, so a character
    // that the resource could not hold would show here as it would on disk.
    QString text = Gbk::decode(TemplateResource());
    for (const PlaceholderPair &pair : pairs)
        text = ReplaceAll(text, pair.key, pair.value);
    return EndLinesWithCrLf(text);
}
