/*
 * Works on the favourite colours as a whole list of strings, read from the store or passed in, and
 * keeps no copy between calls. Adding and removing start from the stored list, while moving and
 * reordering start from the list the caller shows. Strings are compared exactly, so the same
 * colour in another letter case is a separate entry.
 */
#include "Editor/Window/EditorSwatchFavorites.h"

#include "Platform/DefaultsStore.h"
#include "Settings/PreferenceKeys.h"

QStringList EditorSwatchFavorites::stored(const Platform::DefaultsStore& store)
{
    const auto list = store.list(PreferenceKeys::savedSwatches);
    if (!list)
        return {};
    QStringList hexes;
    for (const QVariant& v : *list) {
        // One element of another type discards the whole list, not just that element.
        if (v.typeId() != QMetaType::QString)
            return {};
        hexes.append(v.toString());
    }
    return hexes;
}

void EditorSwatchFavorites::write(Platform::DefaultsStore& store, const QStringList& list)
{
    store.set(PreferenceKeys::savedSwatches, QVariant(list));
}

std::optional<QStringList> EditorSwatchFavorites::add(Platform::DefaultsStore& store, const QString& hex)
{
    QStringList list = stored(store);
    if (list.contains(hex))
        return std::nullopt;
    list.append(hex);
    // A loop, because the stored list may already be over the limit: 12 stored and one added make
    // 13, and the three oldest go.
    while (list.size() > limit)
        list.removeFirst();
    write(store, list);
    return list;
}

QStringList EditorSwatchFavorites::remove(Platform::DefaultsStore& store, const QString& hex)
{
    QStringList list = stored(store);
    list.removeAll(hex);
    write(store, list);
    return list;
}

std::optional<QStringList> EditorSwatchFavorites::move(Platform::DefaultsStore& store, const QStringList& shown,
                                                       const QString& hex, int by)
{
    const qsizetype i = shown.indexOf(hex);
    if (i < 0)
        return std::nullopt;
    // A negative step goes towards the front. A step past either end, such as index 2 plus 1 in a
    // list of three, changes nothing.
    const qsizetype j = i + by;
    if (j < 0 || j >= shown.size())
        return std::nullopt;
    QStringList list = shown;
    list.swapItemsAt(i, j);
    // What is stored becomes the shown list with the swap, whatever the store held before.
    write(store, list);
    return list;
}

std::optional<QStringList> EditorSwatchFavorites::reordered(const QStringList& items, const QString& dragging, const QString& over)
{
    if (dragging == over)
        return std::nullopt;
    const qsizetype from = items.indexOf(dragging);
    const qsizetype to = items.indexOf(over);
    if (from < 0 || to < 0)
        return std::nullopt;
    QStringList list = items;
    // In A B C D, dragging A over C gives B C A D, and dragging D over B gives A D B C.
    list.move(from, to); // the dragged one ends where the other was; those between shift back
    return list;
}
