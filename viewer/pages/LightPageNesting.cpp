/*
 * Caps how deeply a page's markup nests before litehtml sees it. CapNesting first counts likely
 * start tags as a cheap bound on depth, and parses with gumbo only when that bound could pass the
 * limit. If the tree measured there is too deep, serialize writes the tree back out as HTML
 * without the tags below the limit. Every walk keeps its own stack in a vector instead of
 * recursing, since deep trees are exactly the case being handled.
 */
#include "LightPageNesting.h"

#include <gumbo.h>

#include <cstring>
#include <vector>

namespace {

// Turns gumbo's decoded text back into markup. &, < and > always become entities, so a<b becomes
// a&lt;b. A double quote is escaped only inside attribute values, because those are always written
// in double quotes.
void escape(QByteArray &out, const char *text, bool inAttribute)
{
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        default:
            out += *p;
        }
    }
}

bool isVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BR: case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED: case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN: case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Elements whose text the parser took as it stands.
bool holdsRawText(GumboTag tag)
{
    return tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_XMP
        || tag == GUMBO_TAG_IFRAME || tag == GUMBO_TAG_NOEMBED || tag == GUMBO_TAG_NOFRAMES
        || tag == GUMBO_TAG_PLAINTEXT;
}

// An unknown tag's name is cut from the source text, and any character other than a letter, digit
// or '-' becomes '-', so a name such as x:y is written as x-y. An empty name falls back to span.
QByteArray tagName(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    QByteArray name(piece.data, int(piece.length));
    // Only what a tag name may hold.
    for (char &c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!plain)
            c = '-';
    }
    return name.isEmpty() ? QByteArray("span") : name;
}

const GumboVector *childrenOf(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    return nullptr;
}

// Root counts as depth 0, so a body under html under the document is depth 2.
int treeDepth(const GumboNode *root)
{
    int deepest = 0;
    std::vector<std::pair<const GumboNode *, int>> todo{{root, 0}};
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        if (const GumboVector *children = childrenOf(node)) {
            for (unsigned i = 0; i < children->length; ++i)
                todo.push_back({static_cast<const GumboNode *>(children->data[i]), depth + 1});
        }
    }
    return deepest;
}

// Children are pushed in reverse so they come off in document order. An element's close step is
// pushed before them, so its end tag follows all their output. Elements deeper than `most` write
// no tags but still push their children, so their text survives.
QByteArray serialize(const GumboNode *document, int most)
{
    QByteArray out;
    struct Step
    {
        const GumboNode *node;
        int depth;
        bool close; // write the end tag of `node`
        bool raw;   // text below is raw text
    };
    std::vector<Step> todo{{document, 0, false, false}};
    while (!todo.empty()) {
        const Step step = todo.back();
        todo.pop_back();
        const GumboNode *node = step.node;
        if (step.close) {
            out += "</" + tagName(node->v.element) + '>';
            continue;
        }
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            // Text under style, script and the like was kept as written by the parser, so escaping
            // it would change it; a > in a CSS selector must stay a >.
            if (step.raw)
                out += node->v.text.text;
            else
                escape(out, node->v.text.text, false);
            continue;
        // Comments are dropped. The document node falls through and writes no tag, only its
        // children.
        case GUMBO_NODE_COMMENT:
            continue;
        default:
            break;
        }
        bool raw = step.raw;
        const bool element = node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
        bool wroteTag = false;
        if (element && step.depth <= most) {
            const GumboElement &e = node->v.element;
            out += '<' + tagName(e);
            for (unsigned i = 0; i < e.attributes.length; ++i) {
                const auto *attribute = static_cast<const GumboAttribute *>(e.attributes.data[i]);
                out += ' ';
                out += attribute->name;
                out += "=\"";
                escape(out, attribute->value, true);
                out += '"';
            }
            out += '>';
            raw = holdsRawText(e.tag);
            // Void elements get no close step, so a <br> is never followed by </br>.
            wroteTag = !isVoid(e.tag);
        }
        if (wroteTag)
            todo.push_back({node, step.depth, true, false});
        if (const GumboVector *children = childrenOf(node)) {
            for (unsigned i = children->length; i-- > 0;)
                todo.push_back({static_cast<const GumboNode *>(children->data[i]), step.depth + 1, false, raw});
        }
    }
    return out;
}

} // namespace

QByteArray CapNesting(const QByteArray &utf8, int most)
{
    // Every element of the tree comes from a start tag, or is one of the
    // few the parser adds (html, head, body, tbody) or a formatting element
    // it opens again inside a later block, which needs a start tag of its
    // own: the depth is at most twice the start tags and a few. Pages that
    // cannot be too deep are not parsed twice.
    qsizetype startTags = 0;
    // Counts '<' followed directly by an ASCII letter: '<p' counts, '</p' and '<!--' do not. An
    // overcount only costs a parse that returns the page unchanged.
    for (qsizetype i = 0; i + 1 < utf8.size(); ++i) {
        const char next = utf8[i + 1];
        startTags += utf8[i] == '<' && ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
    }
    // With most = 1000, a page of up to 492 such tags returns untouched, since 2 * 492 + 16 =
    // 1000.
    if (2 * startTags + 16 <= most)
        return utf8;
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    if (!output)
        return utf8;
    QByteArray result = utf8;
    // A parsed tree within the limit is still returned byte for byte as given.
    if (treeDepth(output->document) > most)
        result = serialize(output->document, most);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return result;
}
