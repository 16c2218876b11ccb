/*
 * Checks a set of actions kept as bits in one integer: the value of each member, membership, set
 * algebra and equality. Bits without a meaning are carried along rather than masked off, which
 * affects both emptiness and equality.
 */
#include "Models/AfterCaptureActions.h"

#include <gtest/gtest.h>

namespace {
const AfterCaptureActions copy = AfterCaptureActions::copyToClipboard();
const AfterCaptureActions editor = AfterCaptureActions::openEditor();
const AfterCaptureActions save = AfterCaptureActions::saveToFolder();
} // namespace

TEST(AfterCaptureActions, MembersAreTheStoredBits)
{
    // One bit per member, so any combination is a plain sum: copy and save together are 1 + 4 = 5.
    EXPECT_EQ(copy.rawValue(), 1);
    EXPECT_EQ(editor.rawValue(), 2);
    EXPECT_EQ(save.rawValue(), 4);
}

TEST(AfterCaptureActions, ContainmentFromRawValue)
{
    const struct {
        std::int64_t raw;
        bool copies;
        bool edits;
        bool saves;
        bool empty;
    } cases[] = {
        {0, false, false, false, true},
        {1, true, false, false, false},
        {2, false, true, false, false},
        {5, true, false, true, false},
        {7, true, true, true, false},
        {8, false, false, false, false}, // a meaningless bit alone
        {9, true, false, false, false},
        {-1, true, true, true, false},
    };
    // Emptiness looks at the whole raw value: 8 contains none of the three members and yet is not
    // empty. −1 has every bit set, so it contains them all.
    for (const auto& c : cases) {
        const AfterCaptureActions actions(c.raw);
        EXPECT_EQ(actions.contains(copy), c.copies) << c.raw;
        EXPECT_EQ(actions.contains(editor), c.edits) << c.raw;
        EXPECT_EQ(actions.contains(save), c.saves) << c.raw;
        EXPECT_EQ(actions.isEmpty(), c.empty) << c.raw;
        EXPECT_EQ(actions.rawValue(), c.raw);
    }
}

TEST(AfterCaptureActions, SetOperations)
{
    // In bits 5 is 101 and 3 is 011: the union is 111, the intersection 001, the symmetric
    // difference 110, and 5 without 3 is 100.
    const AfterCaptureActions copyAndSave(5);
    const AfterCaptureActions copyAndEdit(3);
    EXPECT_EQ(copyAndSave.united(copyAndEdit).rawValue(), 7);
    EXPECT_EQ(copyAndSave.intersected(copyAndEdit).rawValue(), 1);
    EXPECT_EQ(copyAndSave.symmetricDifference(copyAndEdit).rawValue(), 6);
    EXPECT_EQ(copyAndSave.subtracting(copyAndEdit).rawValue(), 4);
    EXPECT_EQ(copyAndSave.subtracting(copyAndSave), AfterCaptureActions());

    EXPECT_TRUE(copy.isSubset(copyAndSave));
    EXPECT_FALSE(copyAndSave.isSubset(copy));
    EXPECT_TRUE(copyAndSave.isSuperset(save));
    EXPECT_FALSE(copyAndSave.isSuperset(copyAndEdit));
    EXPECT_TRUE(AfterCaptureActions().isSubset(copy));
    // contains asks for all bits of its argument, so the empty set is in every set, while sharing
    // only the copy bit with copyAndEdit is not enough below.
    EXPECT_TRUE(copyAndSave.contains(AfterCaptureActions()));
    EXPECT_TRUE(copyAndSave.contains(copyAndSave));
    EXPECT_FALSE(copyAndSave.contains(copyAndEdit));

    // insert and remove change the set in place, whereas the operations above return a new one.
    AfterCaptureActions actions;
    actions.insert(save);
    actions.insert(copy);
    EXPECT_EQ(actions, copyAndSave);
    actions.remove(copy);
    EXPECT_EQ(actions, save);
    actions.remove(editor); // not a member: nothing changes
    EXPECT_EQ(actions, save);
}

TEST(AfterCaptureActions, EqualityIsByRawValue)
{
    EXPECT_EQ(AfterCaptureActions(5), copy.united(save));
    EXPECT_NE(AfterCaptureActions(9), copy); // unknown bits are kept, so they count
    EXPECT_NE(AfterCaptureActions(0), copy);
}
