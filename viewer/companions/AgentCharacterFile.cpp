/*
 * Reads, checks and writes the assistant's character file, and strips each SVG drawing down to
 * what it holds itself. parse accepts a JSON object only when the format tag, version, frame size,
 * drawing count and sizes, still drawing and every animation step are in bounds. It writes the
 * output only after all checks pass. Animation names are stored lower-cased for lookup, with the
 * written form kept beside them so toBytes writes them back as they came. The renderer passes
 * every drawing through selfContained before drawing it.
 */
#include "AgentCharacterFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr const char *FormatTag = "KitchenShelf character";
constexpr int FormatVersion = 1;
// Upper bound on frame width and height, in pixels.
constexpr int MaxSide = 1024;
// Longest time one animation step may show its drawing, in milliseconds.
constexpr int MaxStepMs = 60000;

// A reference that stays inside the drawing: a fragment of it, or data
// written into the reference itself.
bool isInside(QStringView reference)
{
    // Whitespace is trimmed first. An empty reference stays, as do "#part" and any "data:"
    // reference whatever its case. A file name or a web address is outside.
    const QStringView r = reference.trimmed();
    return r.isEmpty() || r.startsWith(u'#') || r.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

bool pointsOutside(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView name = a.qualifiedName();
        // Matched on the qualified name because namespace processing is off. Both "href" and any
        // prefixed form such as "xlink:href" are caught.
        const bool href = name == QLatin1String("href") || name.endsWith(QLatin1String(":href"));
        if (href && !isInside(a.value()))
            return true;
    }
    return false;
}

} // namespace

QByteArray AgentCharacterFile::selfContained(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    // Names are written back as they were, prefixes included.
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // Example: for <g><image href="x.png"><title/></image></g>, skipping becomes 1 at image, 2 at
    // title, back to 1 at title's end and 0 at image's end. The whole image subtree, end tag
    // included, is dropped while g is written.
    int skipping = 0; // depth inside a left-out element
    while (!reader.atEnd()) {
        reader.readNext();
        if (skipping > 0) {
            if (reader.isStartElement())
                ++skipping;
            else if (reader.isEndElement())
                --skipping;
            continue;
        }
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (pointsOutside(reader.attributes())) {
                skipping = 1;
                continue;
            }
            writer.writeCurrentToken(reader);
            break;
        // No document type: its entities and outside subsets stay unread.
        case QXmlStreamReader::DTD:
        // Processing instructions and entity references are dropped as well.
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            break;
        // A read error shows up here as Invalid; it ends the loop and is caught below.
        case QXmlStreamReader::Invalid:
            break;
        default:
            writer.writeCurrentToken(reader);
        }
    }
    // Text that is not well-formed, or ends early, yields nothing at all rather than a partial
    // drawing.
    if (reader.hasError())
        return {};
    return out;
}

bool AgentCharacterFile::parse(const QByteArray &bytes, AgentCharacterFile *out, QString *error)
{
    // Always returns false, and sets the message only when a place for it was given. *out is left
    // untouched on every failure.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &jsonError);
    // An array, a bare value or broken JSON all fail here. Empty input gets its own message.
    if (!doc.isObject())
        return fail(bytes.isEmpty() ? QStringLiteral("empty file") : jsonError.errorString());
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(FormatTag))
        return fail(QStringLiteral("not a character file"));
    if (root.value(QLatin1String("version")).toInt() != FormatVersion)
        return fail(QStringLiteral("unknown version %1").arg(root.value(QLatin1String("version")).toInt()));

    AgentCharacterFile c;
    c.name = root.value(QLatin1String("name")).toString();
    // A missing width or height reads as 0 and is rejected by the range check below.
    c.size = QSize(root.value(QLatin1String("width")).toInt(), root.value(QLatin1String("height")).toInt());
    if (c.size.width() <= 0 || c.size.height() <= 0 || c.size.width() > MaxSide || c.size.height() > MaxSide)
        return fail(QStringLiteral("frame size out of range"));
    c.rest = root.value(QLatin1String("rest")).toString();

    const QJsonObject frames = root.value(QLatin1String("frames")).toObject();
    // At most 512 drawings, each at most 1 MiB as UTF-8 bytes.
    if (frames.size() > MaxFrames)
        return fail(QStringLiteral("%1 drawings, more than %2").arg(frames.size()).arg(MaxFrames));
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        QByteArray svg = it.value().toString().toUtf8();
        if (svg.size() > MaxFrameBytes)
            return fail(QStringLiteral("drawing \"%1\" is larger than %2 bytes").arg(it.key()).arg(MaxFrameBytes));
        c.frames.insert(it.key(), std::move(svg));
    }
    // The still drawing must exist: the player falls back to it for every missing or unreadable
    // drawing.
    if (!c.frames.contains(c.rest))
        return fail(QStringLiteral("no still drawing \"%1\"").arg(c.rest));

    const QJsonObject animations = root.value(QLatin1String("animations")).toObject();
    for (auto it = animations.begin(); it != animations.end(); ++it) {
        QList<Step> steps;
        for (const QJsonValue &v : it.value().toArray()) {
            const QJsonArray pair = v.toArray();
            const int ms = pair.at(1).toInt();
            // Each step must be a pair [drawing, ms] with 0 < ms ≤ 60000. For example, ["blink",
            // 120] passes, while ["blink", 0] or ["blink"] fail. A step that is not an array reads
            // as empty and fails the size check.
            if (pair.size() != 2 || !pair.at(0).isString() || ms <= 0 || ms > MaxStepMs)
                return fail(QStringLiteral("animation \"%1\" has a broken step").arg(it.key()));
            steps.append({pair.at(0).toString(), ms});
        }
        if (steps.isEmpty())
            return fail(QStringLiteral("animation \"%1\" has no steps").arg(it.key()));
        // Two names that differ only in case share one key, and the one iterated later replaces
        // the earlier.
        c.animations.insert(it.key().toLower(), steps);
        c.animationNames.insert(it.key().toLower(), it.key());
    }
    if (c.animations.isEmpty())
        return fail(QStringLiteral("no animations"));
    *out = c;
    return true;
}

// Writes the same keys that parse reads, so the result parses back. Each animation is written
// under its original name, or the lower-case key when none was recorded.
QByteArray AgentCharacterFile::toBytes() const
{
    QJsonObject root;
    root.insert(QLatin1String("format"), QLatin1String(FormatTag));
    root.insert(QLatin1String("version"), FormatVersion);
    root.insert(QLatin1String("name"), name);
    root.insert(QLatin1String("width"), size.width());
    root.insert(QLatin1String("height"), size.height());
    root.insert(QLatin1String("rest"), rest);
    QJsonObject frameObject;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        frameObject.insert(it.key(), QString::fromUtf8(it.value()));
    root.insert(QLatin1String("frames"), frameObject);
    QJsonObject animationObject;
    for (auto it = animations.cbegin(); it != animations.cend(); ++it) {
        QJsonArray steps;
        for (const Step &s : it.value())
            steps.append(QJsonArray{s.frame, s.ms});
        animationObject.insert(animationNames.value(it.key(), it.key()), steps);
    }
    root.insert(QLatin1String("animations"), animationObject);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QList<AgentCharacterFile::Step> AgentCharacterFile::animation(const QString &animationName) const
{
    // Lower-cases the asked name, so "Greet" and "greet" find the same steps. An unknown name
    // gives an empty list.
    return animations.value(animationName.toLower());
}
