/*
 * Builds the frame of every phone page and its Content-Security-Policy. page() fills the style
 * sheet with the chosen colours, wraps the caller's body with an escaped title and appends the
 * script. It then sets a policy that allows that style and that script only by their SHA-256
 * hashes. The hashes are taken from the very text inserted, so edits to PageStyle or Script stay
 * allowed, but the style is hashed only after its colours are filled in. markupToText() and
 * escaped() turn recipe fields into text fit for the body.
 */
#include "PhoneHtml.h"

#include "CssEdit.h"
#include "PageSanitizer.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace PhoneHtml {

namespace {

// Large type for a phone at arm's length on the worktop; nothing may be
// wider than the screen, long unbroken words included.
const char PageStyle[] = R"(
html{-webkit-text-size-adjust:100%}
body{margin:0;padding:12px;font:20px/1.6 "Noto Sans CJK SC","Noto Sans SC",sans-serif;color:%2;background:%1;overflow-wrap:anywhere;word-break:break-word}
h1{font-size:30px;line-height:1.3;margin:4px 0 12px}
h2{font-size:24px;margin:20px 0 8px}
a{color:#0b57a4}
nav{display:flex;flex-wrap:wrap;gap:8px 16px;margin-bottom:12px;font-size:18px}
ul{padding-left:0;list-style:none;margin:0}
li{padding:10px 0;border-bottom:1px solid #ddd}
form{display:flex;flex-wrap:wrap;gap:8px;margin:8px 0}
input,select,button{font-size:20px;padding:6px 10px;max-width:100%;box-sizing:border-box}
input[type=search]{flex:1 1 10em;min-width:0}
img{max-width:100%;height:auto;display:block;margin:8px 0}
.meta{color:#555;font-size:17px}
.lines li{border:0;padding:4px 0}
p{margin:8px 0}
.step p{font-size:28px;line-height:1.6}
.ticks li{padding:0}
.ticks button{width:100%;text-align:left;border:0;background:none;padding:12px 0;font-size:22px;color:inherit}
.done button{text-decoration:line-through;color:#777}
.steplinks{display:flex;justify-content:space-between;gap:12px;margin:20px 0;font-size:24px}
button[data-seconds]{font-size:22px;margin:4px 8px 4px 0}
output{font-size:28px;font-weight:bold;margin-right:12px}
)";

// The one script of the pages, for what plain pages cannot do; each page
// reads the same without it. A servings choice takes effect as soon as it
// is made (without script: the form's button). The cooking view shows one
// step at a time (without script: all steps one below the other), keeps
// the screen on where the browser can, and counts the step's timers down
// (without script: the times stay as text).
const char Script[] = R"(for(const s of document.querySelectorAll('select[data-go]')){s.addEventListener('change',()=>s.form.submit());const b=s.form.querySelector('button');if(b)b.hidden=true;}
const steps=[...document.querySelectorAll('.step')];
if(steps.length){const show=()=>{const on=steps.find(s=>'#'+s.id===location.hash)||steps[0];for(const s of steps)s.hidden=s!==on;scrollTo(0,0);};addEventListener('hashchange',show);show();
const wake=()=>{if(navigator.wakeLock&&document.visibilityState==='visible')navigator.wakeLock.request('screen').catch(()=>{});};wake();document.addEventListener('visibilitychange',wake);}
for(const b of document.querySelectorAll('button[data-seconds]')){const out=b.nextElementSibling;b.hidden=false;b.addEventListener('click',()=>{if(b.timer){clearInterval(b.timer);b.timer=0;out.textContent='';return;}
const end=Date.now()+b.dataset.seconds*1000;const tick=()=>{const left=Math.max(0,Math.ceil((end-Date.now())/1000));out.textContent=Math.floor(left/60)+':'+String(left%60).padStart(2,'0');
if(!left){clearInterval(b.timer);b.timer=0;out.textContent='时间到！';if(navigator.vibrate)navigator.vibrate([400,200,400]);}};tick();b.timer=setInterval(tick,1000);});}
const list=document.querySelector('[data-ticks]');
if(list){const forms=[...list.querySelectorAll('form')];const mark=(f,on)=>{f.elements.ticked.value=on?'0':'1';f.classList.toggle('done',on);f.querySelector('button').textContent=(on?'\u2611 ':'\u2610 ')+f.dataset.label;};
for(const f of forms)f.addEventListener('submit',e=>{e.preventDefault();const on=f.elements.ticked.value==='1';fetch(f.action,{method:'POST',body:new URLSearchParams(new FormData(f)),redirect:'manual'}).then(()=>mark(f,on)).catch(()=>{});});
setInterval(()=>fetch(list.dataset.ticks).then(r=>r.ok?r.text():Promise.reject()).then(t=>{const on=new Set(t.split('\n'));for(const f of forms)mark(f,on.has(f.elements.namedItem('item').value));}).catch(()=>{}),2000);})";

// A CSP hash source is the base64 SHA-256 of the UTF-8 text in single quotes. It must match, byte
// for byte, what lands between the tags.
QByteArray hashSource(const QString &text)
{
    return "'sha256-" + QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toBase64() + '\'';
}

// `name` is the text between '&' and ';', without either of them.
QString readReference(QStringView name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(u"#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                      : name.mid(1).toUInt(&ok, 10);
        // A number that does not parse, zero, anything past U+10FFFF and any surrogate half all
        // become U+FFFD; "&#xZZ;" gives U+FFFD, for example.
        if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return QStringLiteral("\ufffd");
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    // Only these six names are known, looked up in lower case, so "&AMP;" reads as '&'. Any other
    // name comes back as typed, with its '&' and ';'.
    static const QHash<QString, QString> named = {
        {QStringLiteral("lt"), QStringLiteral("<")},  {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("amp"), QStringLiteral("&")}, {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")},
    };
    return named.value(name.toString().toLower(), QStringLiteral("&") + name.toString() + u';');
}

} // namespace

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // A numeric reference for the single quote, so the result also fits in single-quoted
        // attribute values.
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString markupToText(QStringView markup)
{
    // After the cleaner a '<' in the text only ever opens a tag it wrote
    // itself, complete up to its '>'; attribute values are quoted and any
    // '>' in them is a reference.
    const QString clean = PageSanitizer::CleanMarkup(markup);
    // Block tags turn into line breaks before all the other tags are removed, so
    // "<p>a</p><p>b</p>" becomes "\na\n\nb\n". The \b keeps "<pre>" and "<param>" from matching
    // "p".
    static const QRegularExpression blockTag(
        QStringLiteral("<\\s*(br|/?p|/?div|/?tr|/?li|/?h[1-6]|/?table)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(QStringLiteral("<[^>]*>"));
    QString text = clean;
    text.replace(blockTag, QStringLiteral("\n"));
    text.remove(anyTag);

    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        // A reference is read only when its ';' is at most 10 characters after the '&'. "salt &
        // pepper;" does reach readReference(" pepper"), which fails the lookup and returns "&
        // pepper;" unchanged.
        const qsizetype end = text.indexOf(u';', i);
        if (end < 0 || end - i > 10) {
            out += text[i];
            continue;
        }
        out += readReference(QStringView(text).mid(i + 1, end - i - 1));
        // Moves on to the ';', and the loop's ++i then steps past it.
        i = end;
    }
    // CR LF first and then any lone CR, so that callers split on '\n' alone.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

const QString &pageScript()
{
    // One static string, so the text embedded by page() and the text hashed by scriptSource() are
    // the same.
    static const QString script = QString::fromUtf8(Script);
    return script;
}

QByteArray scriptSource()
{
    static const QByteArray source = hashSource(pageScript());
    return source;
}

Colours coloursOfStyleSheet(const QString &css)
{
    // The value must be just "#rrggbb" with an optional ';'. Values such as "red", "#fff" and
    // "rgb(…)" give an empty colour, and so the default.
    static const QRegularExpression hex(QStringLiteral(":\\s*(#[0-9a-fA-F]{6})\\s*;?\\s*$"));
    const auto valueOf = [&css](const QString &property) {
        const QRegularExpressionMatch match =
            hex.match(GetCssPropertyLine(css, QStringLiteral("body"), property).trimmed());
        return match.hasMatch() ? match.captured(1) : QString();
    };
    return {valueOf(QStringLiteral("background-color")), valueOf(QStringLiteral("color"))};
}

HttpAnswer page(const QString &title, const QString &bodyHtml, const Colours &colours)
{
    // Checked again here, so only a six-digit colour ever enters the style, whatever the caller
    // passes. Anything else falls back to #fff on #222.
    static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    const auto chosen = [](const QString &value, const char *fallback) {
        return colour.match(value).hasMatch() ? value : QString::fromLatin1(fallback);
    };
    // In PageStyle, %1 is the background and %2 the text colour.
    const QString style = QString::fromLatin1(PageStyle)
                              .arg(chosen(colours.background, "#fff"), chosen(colours.text, "#222"));
    QString html = QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                  "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                                  "<title>%1</title><style>%2</style></head><body>")
                       .arg(escaped(title), style);
    html += bodyHtml;
    // An inline script with no 'unsafe-inline' in the policy: it runs only because its hash is
    // listed.
    html += QStringLiteral("<script>") + pageScript() + QStringLiteral("</script></body></html>");

    HttpAnswer answer;
    answer.contentType = "text/html; charset=utf-8";
    answer.body = html.toUtf8();
    // 'self' covers the pictures, the script's tick fetches and the search, servings and tick
    // forms; anything not named falls back to default-src 'none'.
    answer.securityPolicy = "default-src 'none'; img-src 'self'; connect-src 'self'; form-action 'self'; base-uri 'none'; "
                            "frame-ancestors 'none'; style-src "
        + hashSource(style) + "; script-src " + scriptSource();
    return answer;
}

} // namespace PhoneHtml
