/*
 * Keeps a recipe index in a QTreeWidget in three levels: first-value groups, second-value key
 * nodes and recipe nodes carrying a row locator. LoadIndexTree reads only the keys and leaves a
 * hidden IndexSource child on the tree that holds the store and the two field names. A key's
 * recipes are read when it is expanded or passed to FillKeyNode, once, after which FilledRole is
 * set. DropEmptyKeys and AddRecipes bring a built index in step with later store changes without
 * rebuilding it, and every read leaves the tree as it was when the store's readFailures count
 * grew.
 */
#include "IndexTree.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

#include <algorithm>

namespace IndexTree {
namespace {

// Draws a 20 by 20 folder: a small tab on top and a body. The open form narrows the body by one
// pixel and lays a lighter slanted flap over it. Outlines are a shade darker than the fill.
QPixmap drawFolder(const QColor &color, bool open)
{
    QPixmap pix(20, 20);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color.darker(150));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 4, 8, 4), 1, 1);
    if (open) {
        p.drawRoundedRect(QRectF(2, 6, 15, 11), 1.5, 1.5);
        p.setBrush(color.lighter(130));
        QPainterPath lid;
        lid.moveTo(5, 9);
        lid.lineTo(19, 9);
        lid.lineTo(16, 17);
        lid.lineTo(2, 17);
        lid.closeSubpath();
        p.drawPath(lid);
    } else {
        p.drawRoundedRect(QRectF(2, 6, 16, 11), 1.5, 1.5);
    }
    return pix;
}

// Draws a plate: a white ellipse with a smaller filled one inside. It uses one rim colour while
// selected and another otherwise.
QPixmap drawDish(bool selected)
{
    QPixmap pix(20, 20);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor rim = selected ? QColor(0xD0, 0x60, 0x20) : QColor(0x60, 0x90, 0x60);
    p.setPen(rim.darker(140));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 5, 16, 11));
    p.setBrush(rim);
    p.drawEllipse(QRectF(6, 8, 8, 5));
    return pix;
}

// The order here is the index that treeImage serves: 0/1 and 2/3 are the closed/open folders of
// the two group levels in two colours, and 4 and 5 are the plate unselected and selected.
// nodeExpanded relies on each open picture sitting right after its closed one.
QList<QIcon> makeImages()
{
    const QColor first(0xE8, 0xB0, 0x40);
    const QColor second(0x80, 0xB0, 0xE0);
    return {QIcon(drawFolder(first, false)), QIcon(drawFolder(first, true)),
            QIcon(drawFolder(second, false)), QIcon(drawFolder(second, true)),
            QIcon(drawDish(false)), QIcon(drawDish(true))};
}

// isEmpty covers both a null and an empty string, so both show as the unknown text.
QString valueOrUnknown(const QString &value)
{
    return value.isEmpty() ? unknownText() : value;
}

} // namespace

QString unknownText()
{
    return QStringLiteral("不详");
}

QIcon treeImage(int index)
{
    // Built on first use and kept for the whole run. An index outside 0 to 5 gives a
    // default-constructed, null icon through value().
    static const QList<QIcon> images = makeImages();
    return images.value(index);
}

QStringList MakeIndexPath(const IndexRow &row)
{
    // Only the two grouping values are replaced when empty; an empty recipe name stays empty.
    return {valueOrUnknown(row.first), valueOrUnknown(row.second), row.name};
}

namespace {

QTreeWidgetItem *findChild(QTreeWidgetItem *parent, const QString &text)
{
    // Linear scan with an exact, case-sensitive comparison of column 0; among equal texts the
    // first child wins.
    for (int i = 0, n = parent->childCount(); i < n; ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (child->text(0) == text)
            return child;
    }
    return nullptr;
}

// Walks the path from root, reusing group nodes by text but always creating the last node, so two
// recipes of one name in one group get a node each. Groups get one picture for both states (0 or
// 2), while a recipe at level 2 gets 4 and 5. Returns the last node, or root for an empty path.
// Nodes made here carry no KeyValuesRole, so they are not key nodes.
QTreeWidgetItem *addPath(QTreeWidgetItem *root, const QStringList &path, RowLocator locator)
{
    QTreeWidgetItem *parent = root;
    for (int level = 0; level < path.size(); ++level) {
        const bool last = level == path.size() - 1;
        QTreeWidgetItem *node = last ? nullptr : findChild(parent, path[level]);
        if (!node) {
            node = new QTreeWidgetItem;
            node->setText(0, path[level]);
            if (last)
                setLocator(node, locator);
            setImages(node, level * 2, level < 2 ? level * 2 : level * 2 + 1);
            parent->addChild(node);
        }
        parent = node;
    }
    return parent;
}

} // namespace

QTreeWidgetItem *FindChildByText(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text)
{
    return findChild(parent ? parent : tree->invisibleRootItem(), text);
}

QTreeWidgetItem *BuildGroupTree(QTreeWidget *tree, const QStringList &path, RowLocator locator)
{
    return addPath(tree->invisibleRootItem(), path, locator);
}

namespace {

// What a tree's index was built from, kept with the tree so that a key
// can be filled whenever it is expanded.
class IndexSource : public QObject
{
public:
    // Parented to the tree, so the object and its connection go when the tree does; the object
    // name is how of() finds it again. Expanding any node calls FillKeyNode, which ignores nodes
    // that are not keys.
    explicit IndexSource(QTreeWidget *tree)
        : QObject(tree)
    {
        setObjectName(QStringLiteral("IndexSource"));
        connect(tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) { FillKeyNode(item); });
    }

    // Looks only among the tree's direct children, by name and then by type. A null tree, or one
    // never loaded, gives null.
    static IndexSource *of(const QTreeWidget *tree)
    {
        return tree ? dynamic_cast<IndexSource *>(tree->findChild<QObject *>(QStringLiteral("IndexSource"),
                                                                             Qt::FindDirectChildrenOnly))
                    : nullptr;
    }

    const TMainDataModule *store = nullptr;
    QString firstField;
    QString secondField;
};

// A key travels in item data as a three-element list: first value, second value, first row.
// keyFromValue reverses it; missing elements give invalid values and a row of 0.
QVariant keyValue(const IndexKey &key)
{
    return QVariantList{key.first, key.second, key.firstRow};
}

IndexKey keyFromValue(const QVariant &value)
{
    const QVariantList parts = value.toList();
    return {parts.value(0), parts.value(1), parts.value(2).toLongLong()};
}

} // namespace

void LoadIndexTree(QTreeWidget *tree, const TMainDataModule &store,
                   const QString &firstField, const QString &secondField)
{
    // An index the library could not be read for keeps what it showed.
    const quint64 failures = store.readFailures();
    const QList<IndexKey> keys = store.indexKeys(firstField, secondField);
    // A failed indexKeys returns before clear(), so the old nodes stay, and so do the store and
    // fields the source held before.
    if (store.readFailures() != failures)
        return;
    // Repaints stay off through the clear and the rebuild and are turned back on at the end.
    tree->setUpdatesEnabled(false);
    tree->clear();
    IndexSource *source = IndexSource::of(tree);
    if (!source)
        source = new IndexSource(tree);
    source->store = &store;
    source->firstField = firstField;
    source->secondField = secondField;

    // Nodes are put together away from the tree and handed over at once:
    // a tree tells its view about every change of an attached node. Keys
    // come in the order of their first rows, so groups appear in the order
    // their first recipes do; stored values that read the same (an empty
    // value and the text for unknown) share one node.
    QTreeWidgetItem root;
    // Example: keys (null, A) and ("", A) both give the path unknown/A. The second key finds the
    // first one's nodes and appends its pair to that key node's list, so expanding the key reads
    // rows for both pairs.
    for (const IndexKey &key : keys) {
        const QStringList path = {valueOrUnknown(key.first.toString()), valueOrUnknown(key.second.toString())};
        QTreeWidgetItem *parent = &root;
        for (int level = 0; level < 2; ++level) {
            QTreeWidgetItem *node = findChild(parent, path[level]);
            if (!node) {
                node = new QTreeWidgetItem;
                node->setText(0, path[level]);
                // Both states start at the closed index (0 or 2); nodeExpanded moves the node to
                // the open one.
                setImages(node, level * 2, level * 2);
                parent->addChild(node);
            }
            parent = node;
        }
        QTreeWidgetItem *keyNode = parent;
        QVariantList values = keyNode->data(0, KeyValuesRole).toList();
        values.append(keyValue(key));
        keyNode->setData(0, KeyValuesRole, values);
        // Shows an expand arrow while the key has no children yet, so the user can open it and
        // trigger the fill.
        keyNode->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // takeChildren detaches the built groups from the stack root, so its destructor deletes
    // nothing that the tree now owns.
    tree->addTopLevelItems(root.takeChildren());
    tree->setUpdatesEnabled(true);
}

bool isKeyNode(const QTreeWidgetItem *item)
{
    // Only key nodes carry KeyValuesRole; groups, recipes and nodes from BuildGroupTree have none.
    return item && item->data(0, KeyValuesRole).isValid();
}

bool FillKeyNode(QTreeWidgetItem *item)
{
    if (!isKeyNode(item))
        return false;
    // A filled key answers true at once, so the call made on every expansion reads nothing more.
    if (item->data(0, FilledRole).toBool())
        return true;
    // A node outside any tree has no tree widget and so no source, which gives false.
    const IndexSource *source = IndexSource::of(item->treeWidget());
    if (!source || !source->store)
        return false;
    QList<IndexRow> rows;
    const QVariantList values = item->data(0, KeyValuesRole).toList();
    const quint64 failures = source->store->readFailures();
    for (const QVariant &value : values)
        rows += source->store->indexKeyRows(source->firstField, source->secondField, keyFromValue(value));
    // Left to be filled at the next try: the key is not empty.
    if (source->store->readFailures() != failures)
        return false;
    // Rows gathered for several pairs are merged in locator order; a single pair keeps the order
    // the store gave.
    if (values.size() > 1)
        std::sort(rows.begin(), rows.end(), [](const IndexRow &a, const IndexRow &b) { return a.locator < b.locator; });
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(rows.size());
    for (const IndexRow &row : rows) {
        auto *node = new QTreeWidgetItem;
        node->setText(0, row.name);
        setLocator(node, row.locator);
        setImages(node, 4, 5);
        nodes.append(node);
    }
    // Marked filled even when no rows came back. The new indicator policy then hides the arrow of
    // a key left empty.
    item->setData(0, FilledRole, true);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    item->addChildren(nodes);
    return true;
}

void FillAllKeys(QTreeWidget *tree)
{
    // Reads every unfilled key in one go. A key whose read fails stays unfilled and the loop goes
    // on.
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        for (int k = 0; k < group->childCount(); ++k)
            FillKeyNode(group->child(k));
    }
}

void DropEmptyKeys(QTreeWidget *tree)
{
    const IndexSource *source = IndexSource::of(tree);
    if (!source || !source->store)
        return;
    // The tree's signals stay blocked for the whole pass, so clearing the current item and
    // deleting nodes notify no listener.
    const QSignalBlocker quiet(tree);
    // Counts down at both levels, so deleting a node never shifts one not yet visited.
    for (int g = tree->topLevelItemCount() - 1; g >= 0; --g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        for (int k = group->childCount() - 1; k >= 0; --k) {
            QTreeWidgetItem *key = group->child(k);
            // Filled keys and non-key children are left alone. An unread key is asked pair by
            // pair, and the asking stops at the first pair that still has rows.
            if (!isKeyNode(key) || key->data(0, FilledRole).toBool())
                continue;
            const QVariantList values = key->data(0, KeyValuesRole).toList();
            const quint64 failures = source->store->readFailures();
            const bool holds = std::any_of(values.begin(), values.end(), [source](const QVariant &value) {
                return source->store->indexKeyHasRows(source->firstField, source->secondField, keyFromValue(value));
            });
            // A library that could not be read has lost nothing.
            if (source->store->readFailures() != failures)
                return;
            if (!holds) {
                if (tree->currentItem() == key)
                    tree->setCurrentItem(nullptr);
                // A failed read later in the pass returns with the nodes already deleted gone. The
                // current item is cleared before each delete, so the view does not make a
                // neighbour current.
                delete key;
            }
        }
        // A group whose keys have all gone is deleted by the same steps.
        if (group->childCount() == 0) {
            if (tree->currentItem() == group)
                tree->setCurrentItem(nullptr);
            delete group;
        }
    }
}

// Works only on an index built by LoadIndexTree. It places just the rows it is given and reads
// nothing from the store.
void AddRecipes(QTreeWidget *tree, const QList<CookbookRow> &rows)
{
    const IndexSource *source = IndexSource::of(tree);
    if (!source || rows.isEmpty())
        return;
    const QSignalBlocker quiet(tree);
    tree->setUpdatesEnabled(false);
    // Recipe nodes go to their key in one piece: a tree tells its view
    // about every node attached one at a time.
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> added;
    QList<QTreeWidgetItem *> keyOrder;
    for (const CookbookRow &row : rows) {
        // The null-ness of each stored value is kept, so a null value and an empty one make
        // different pairs, although both are shown under the unknown text.
        const QString values[] = {row.field(source->firstField), row.field(source->secondField)};
        QTreeWidgetItem *parent = tree->invisibleRootItem();
        for (int level = 0; level < 2; ++level) {
            QTreeWidgetItem *node = findChild(parent, valueOrUnknown(values[level]));
            if (!node) {
                node = new QTreeWidgetItem;
                node->setText(0, valueOrUnknown(values[level]));
                setImages(node, level * 2, level * 2);
                parent->addChild(node);
            }
            parent = node;
        }
        QTreeWidgetItem *key = parent;
        // The stored pair joins the key's pairs unless it holds it: a key
        // filled later reads this pair's recipes too.
        const IndexKey pair{values[0].isNull() ? QVariant() : QVariant(values[0]),
                            values[1].isNull() ? QVariant() : QVariant(values[1]), row.locator};
        QVariantList pairs = key->data(0, KeyValuesRole).toList();
        // Pairs are compared by null-ness and text, never by first row. Example: the key holds
        // (null, A, 12); a row with an empty but non-null first value and A adds ("", A, its
        // locator), while another null/A row adds nothing.
        const bool known = std::any_of(pairs.cbegin(), pairs.cend(), [&pair](const QVariant &value) {
            const IndexKey k = keyFromValue(value);
            return k.first.isNull() == pair.first.isNull() && k.first.toString() == pair.first.toString()
                && k.second.isNull() == pair.second.isNull() && k.second.toString() == pair.second.toString();
        });
        if (!known) {
            pairs.append(keyValue(pair));
            key->setData(0, KeyValuesRole, pairs);
            // A new or unread key gets its arrow; a filled key keeps its policy.
            if (!key->data(0, FilledRole).toBool())
                key->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        // A key not filled yet reads its recipes when it is opened.
        if (!key->data(0, FilledRole).toBool())
            continue;
        // Only filled keys get a node now. added collects the nodes per key, and keyOrder keeps
        // the order in which keys were first met, because QHash iteration has no defined order.
        auto *node = new QTreeWidgetItem;
        node->setText(0, row.name);
        setLocator(node, row.locator);
        setImages(node, 4, 5);
        if (!added.contains(key))
            keyOrder << key;
        added[key] << node;
    }
    // Appended after each key's existing recipes, not sorted by locator.
    for (QTreeWidgetItem *key : keyOrder)
        key->addChildren(added.value(key));
    tree->setUpdatesEnabled(true);
}

RowLocator locatorOf(const QTreeWidgetItem *item)
{
    // A node without LocatorRole converts an invalid variant, which gives 0.
    return item ? item->data(0, LocatorRole).toLongLong() : NoLocator;
}

void setLocator(QTreeWidgetItem *item, RowLocator locator)
{
    item->setData(0, LocatorRole, locator);
}

void setImages(QTreeWidgetItem *item, int image, int selectedImage)
{
    // The indices are kept in item data so that nodeExpanded and nodeCollapsed can step them.
    item->setData(0, ImageIndexRole, image);
    item->setData(0, SelectedIndexRole, selectedImage);
    // Icons are shared: building one per node would cost more than the
    // rest of the index together.
    static QHash<int, QIcon> icons;
    // Packs both indices into one cache key, distinct while each index stays in 0 to 15. Example:
    // a recipe's (4, 5) gives 69; an open group's (1, 1) gives 17.
    const int key = image * 16 + selectedImage;
    auto it = icons.find(key);
    if (it == icons.end()) {
        QIcon icon;
        icon.addPixmap(treeImage(image).pixmap(QSize(20, 20)), QIcon::Normal);
        icon.addPixmap(treeImage(selectedImage).pixmap(QSize(20, 20)), QIcon::Selected);
        it = icons.insert(key, icon);
    }
    item->setIcon(0, *it);
}

void nodeExpanded(QTreeWidgetItem *item)
{
    // Adds one to both indices: a first-level group goes from (0, 0) to (1, 1), a key from (2, 2)
    // to (3, 3).
    setImages(item, item->data(0, ImageIndexRole).toInt() + 1, item->data(0, SelectedIndexRole).toInt() + 1);
}

void nodeCollapsed(QTreeWidgetItem *item)
{
    // Takes one back, reversing nodeExpanded. Calls must alternate with it for the indices to stay
    // on a closed/open pair.
    setImages(item, item->data(0, ImageIndexRole).toInt() - 1, item->data(0, SelectedIndexRole).toInt() - 1);
}

} // namespace IndexTree
