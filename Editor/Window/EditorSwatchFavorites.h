#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {
class DefaultsStore;
}

// The favourite colours: one list for the whole application in "savedSwatches", oldest
// first, at most ten after an addition. Every test compares the strings exactly. An operation
// that changes nothing writes nothing and gives nothing back; otherwise the whole new list is
// written and given back.
class EditorSwatchFavorites {
public:
    EditorSwatchFavorites() = delete;

    static constexpr int limit = 10;

    // The stored list; absent or anything but a list of strings reads as none.
    static QStringList stored(const Platform::DefaultsStore& store);
    static void write(Platform::DefaultsStore& store, const QStringList& list);

    static std::optional<QStringList> add(Platform::DefaultsStore& store, const QString& hex);
    // Written back also when the colour was no favourite.
    static QStringList remove(Platform::DefaultsStore& store, const QString& hex);
    // Swaps the first `hex` of `shown` with its neighbour `by` places on.
    static std::optional<QStringList> move(Platform::DefaultsStore& store, const QStringList& shown, const QString& hex, int by);
    // A dragged favourite passing over another takes that one's place; not written.
    static std::optional<QStringList> reordered(const QStringList& items, const QString& dragging, const QString& over);
};
