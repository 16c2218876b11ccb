/*
 * Checks that the registry reports the union of what a card source and an editor source say is
 * open, and that openIDsChanged is emitted only when refresh() finds a different set. The tests
 * keep their own shared pointers to the fakes, change the plain sets inside them, then call
 * refresh() to make the registry read them again.
 */
#include "History/LiveCardSource.h"
#include "History/OpenCapturesRegistry.h"
#include "History/OpenEditorSource.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct FakeCards : LiveCardSource {
    QSet<QUuid> ids;
    QSet<QUuid> liveCardIDs() const override { return ids; }
};

struct FakeEditors : OpenEditorSource {
    QSet<QUuid> keys;
    QSet<QUuid> openEditorKeys() const override { return keys; }
};

TEST(OpenCapturesRegistry, ListsCardsAndEditorsAndPublishesOnlyChanges)
{
    auto cards = std::make_shared<FakeCards>();
    auto editors = std::make_shared<FakeEditors>();
    OpenCapturesRegistry registry;
    registry.setSources(cards, editors);
    // Attached after setSources(), so the counts below cover only what the refreshes emit.
    QSignalSpy published(&registry, &OpenCapturesRegistry::openIDsChanged);
    EXPECT_TRUE(registry.openIDs().isEmpty());

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    cards->ids = {a, b};
    editors->keys = {a};
    registry.refresh();
    // a is reported by both sources but appears once: {a, b} joined with {a} gives {a, b}.
    EXPECT_EQ(registry.openIDs(), (QSet<QUuid>{a, b}));
    EXPECT_EQ(published.count(), 1);

    registry.refresh();
    EXPECT_EQ(published.count(), 1);

    cards->ids.clear(); // every card dismissed; a is still in an editor
    registry.refresh();
    EXPECT_EQ(registry.openIDs(), QSet<QUuid>{a});
    EXPECT_TRUE(registry.isOpen(a));
    EXPECT_FALSE(registry.isOpen(b));
    EXPECT_EQ(published.count(), 2);

    editors->keys.clear();
    registry.refresh();
    EXPECT_TRUE(registry.openIDs().isEmpty());
    EXPECT_EQ(published.count(), 3);
}

TEST(OpenCapturesRegistry, MissingSourcesCountAsNothingOpen)
{
    auto editors = std::make_shared<FakeEditors>();
    const QUuid a = QUuid::createUuid();
    editors->keys = {a};
    OpenCapturesRegistry registry;
    QSignalSpy published(&registry, &OpenCapturesRegistry::openIDsChanged);
    // No sources are set yet: refresh() must cope with that, and empty to empty is no change, so
    // nothing is emitted.
    registry.refresh();
    EXPECT_EQ(published.count(), 0);
    registry.setSources(nullptr, editors);
    registry.refresh();
    EXPECT_EQ(registry.openIDs(), QSet<QUuid>{a});
}

} // namespace
