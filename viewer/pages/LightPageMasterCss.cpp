/*
 * Hands litehtml one fixed default style sheet as a raw string literal. Nothing is built at run
 * time, so every call returns the same characters.
 */
#include "LightPageMasterCss.h"

// The pointer refers to a string literal with static storage, so callers may keep it for the
// program's whole life and must not free it. These rules rank below any page sheet or style
// attribute: a page's body margin of 0 replaces the 8px below.
const char *LightPageMasterCss()
{
    // head, script, style and their kin get display: none, so their text never shows in a view.
    // Links get cursor: pointer, the cursor a page reports over a link. Nested lists drop their
    // vertical margins, and their markers go from disc to circle, then to square three lists deep.
    return R"css(
html, address, blockquote, body, center, dd, dir, div, dl, dt, fieldset,
figure, figcaption, footer, form, h1, h2, h3, h4, h5, h6, header, hr, main,
menu, nav, ol, p, pre, section, article, aside, ul, details, summary, legend {
    display: block;
}
head, script, style, title, meta, link, base, noscript, template, area, param {
    display: none;
}
html { color: black; }
body { margin: 8px; }
p, dl, blockquote, figure, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
center { text-align: center; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
br { display: block; }
a:link, a { color: #0000EE; text-decoration: underline; cursor: pointer; }
hr {
    margin: 0.5em auto;
    border-style: inset;
    border-width: 1px;
    color: gray;
}
ul, ol, menu, dir { margin: 1em 0; padding-left: 40px; }
ul ul, ol ul, ul ol, ol ol { margin-top: 0; margin-bottom: 0; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; }
ul ul ul { list-style-type: square; }
li { display: list-item; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, select, button, textarea { display: inline-block; }
)css";
}
