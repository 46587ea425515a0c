// The HTML cleaner must take time in proportion to the page: a 4 MB page
// no more than 4.5 times a 1 MB one, and within 20 times a memchr pass that
// counts the page's '<' characters. The pages are generated web pages of
// 1, 2 and 4 MB (UTF-8 bytes) with the usual mix of markup.
#include "HtmlTagCleaner.h"
#include "TextImport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>

namespace {

const QStringList Dishes = {"鱼香肉丝", "宫保鸡丁", "红烧排骨", "麻婆豆腐", "清炒西兰花", "糖醋里脊",
                            "蒜蓉虾仁", "回锅肉", "水煮鱼片", "番茄炒蛋", "干煸四季豆", "葱油拌面"};
const QStringList Sentences = {
    "五花肉切成两厘米见方的块，冷水下锅焯去血水。",
    "锅中放少许油，下冰糖小火炒出糖色，颜色呈枣红即可。",
    "倒入肉块翻炒上色，加生抽、老抽、料酒和没过肉的开水。",
    "大火烧开后转小火，加盖焖煮四十分钟，中途翻动一两次。",
    "最后开大火收汁，汤汁浓稠、裹满肉块时出锅。",
    "Tip: keep the heat low &amp; stir often so the sugar does not burn.",
    "　　葱姜蒜切末备用，干辣椒剪段去籽。",
};
const QStringList Units = {"克", "个", "根", "勺", "片", "瓣", "小把", "毫升"};

QString pick(std::mt19937 &rng, const QStringList &list)
{
    return list[int(rng() % quint32(list.size()))];
}

// One block of a typical recipe site page.
QString block(std::mt19937 &rng)
{
    QString b;
    switch (rng() % 8) {
    case 0:
    case 1:
        b += QStringLiteral("<div class=\"step\"><p>");
        for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i)
            b += pick(rng, Sentences) + QStringLiteral("&nbsp;");
        b += QStringLiteral("<strong>%1</strong>&quot;注意火候&quot;</p></div>\r\n").arg(pick(rng, Dishes));
        break;
    case 2:
        b += QStringLiteral("<ul class=\"nav\">\r\n");
        for (int i = 0, n = 3 + int(rng() % 6); i < n; ++i)
            b += QStringLiteral("  <li><a href=\"/recipe/%1.html\" title=\"%2\" target=\"_blank\">%2</a></li>\r\n")
                     .arg(rng() % 100000).arg(pick(rng, Dishes));
        b += QStringLiteral("</ul>\r\n");
        break;
    case 3:
        b += QStringLiteral("<table class=\"ingredients\" border=\"0\" cellpadding=\"2\">\r\n<tbody>\r\n");
        for (int i = 0, n = 3 + int(rng() % 8); i < n; ++i)
            b += QStringLiteral("<tr><td width=\"60%\">%1</td><td>%2%3</td></tr>\r\n")
                     .arg(pick(rng, Dishes).left(2)).arg(1 + rng() % 500).arg(pick(rng, Units));
        b += QStringLiteral("</tbody>\r\n</table>\r\n");
        break;
    case 4:
        b += QStringLiteral("<script type=\"text/javascript\">\r\nvar slot = %1;\r\n"
                            "if (slot < 3 && window.innerWidth > 800) {\r\n"
                            "  document.write('<div class=\"ad\">' + slot + '</div>');\r\n}\r\n</script>\r\n")
                 .arg(rng() % 10);
        break;
    case 5:
        b += QStringLiteral("<h2>%1</h2>\r\n<img src=\"/img/%2.jpg\" alt=\"%1\" width=\"300\" height=\"200\">"
                            "<br>\r\n")
                 .arg(pick(rng, Dishes)).arg(rng() % 100000);
        break;
    case 6:
        b += QStringLiteral("<!-- ad slot %1 -->\r\n<div class=\"share\"><span style=\"color:#c00\">分享到：</span>"
                            "<a href=\"#\" onclick=\"share(%1)\">微博</a> | <a href=\"#\">微信</a></div>\r\n")
                 .arg(rng() % 100);
        break;
    default:
        b += QStringLiteral("<p>%1 &lt;%2&gt; &amp; %3 &#169; &copy; 2008</p>\r\n")
                 .arg(pick(rng, Sentences), pick(rng, Dishes), pick(rng, Dishes));
        break;
    }
    return b;
}

// A page of about `megabytes` MB in UTF-8.
const QString &page(int megabytes)
{
    static std::map<int, QString> pages;
    QString &p = pages[megabytes];
    if (!p.isEmpty())
        return p;
    std::mt19937 rng(42);
    const qsizetype target = qsizetype(megabytes) << 20;
    p = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                       "<title>家常菜谱大全 &amp; 做法</title>\r\n"
                       "<link rel=\"stylesheet\" href=\"/css/site.css\">\r\n"
                       "<style>body { font-size: 14px; } .ad { display: none; }</style>\r\n"
                       "</head>\r\n<body>\r\n");
    qsizetype bytes = p.toUtf8().size();
    while (bytes < target) {
        const QString b = block(rng);
        bytes += b.toUtf8().size();
        p += b;
    }
    p += QStringLiteral("</body>\r\n</html>\r\n");
    // Today's pages mostly end their lines with LF alone, which also makes
    // the reader convert every line break.
    p.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return p;
}

const QByteArray &pageBytes(int megabytes)
{
    static std::map<int, QByteArray> bytes;
    QByteArray &b = bytes[megabytes];
    if (b.isEmpty())
        b = page(megabytes).toUtf8();
    return b;
}

// Markup that makes a naive cleaner search to the end of the text at every
// tag: elements that are never closed, '<' and '&' without '>' or ';'.
const QString &hostilePage(int megabytes)
{
    static std::map<int, QString> pages;
    QString &p = pages[megabytes];
    if (p.isEmpty()) {
        const QString unit = QStringLiteral("<a href=x>菜<img src=1.jpg>谱<script>x 1 &amp 2 ");
        while (p.size() * 2 < (qsizetype(megabytes) << 20))
            p += unit;
        p += QStringLiteral("a < b & c");
    }
    return p;
}

void BM_CleanHtmlTags(benchmark::State &state)
{
    const QString &html = page(int(state.range(0)));
    const HtmlTagCleaner::CleanerTables tables;
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlTagCleaner::CleanHtmlTags(tables, html));
    state.SetBytesProcessed(state.iterations() * pageBytes(int(state.range(0))).size());
}

void BM_CleanHtmlTagsHostile(benchmark::State &state)
{
    const QString &html = hostilePage(int(state.range(0)));
    const HtmlTagCleaner::CleanerTables tables;
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlTagCleaner::CleanHtmlTags(tables, html));
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}

// Everything the clip area does with a page's bytes: decode, title, body.
void BM_ClipTextOfPage(benchmark::State &state)
{
    const QByteArray &bytes = pageBytes(int(state.range(0)));
    const HtmlTagCleaner::CleanerTables tables;
    for (auto _ : state)
        benchmark::DoNotOptimize(TextImport::cleanHtmlPage(TextImport::decodeFileText(bytes), tables));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The floor: one memchr pass over the same bytes, counting '<'.
void BM_MemchrCountLt(benchmark::State &state)
{
    const QByteArray &bytes = pageBytes(int(state.range(0)));
    for (auto _ : state) {
        const char *p = bytes.constData();
        const char *const end = p + bytes.size();
        qsizetype count = 0;
        while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))))) {
            ++count;
            ++p;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_CleanHtmlTags)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipTextOfPage)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanHtmlTagsHostile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrCountLt)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
