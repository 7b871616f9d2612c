/*
 * Checks an owning list and an owning dictionary: when they free an item, in which order, and what
 * they report or refuse. The items write their id into a vector as they are destroyed, so each
 * test compares that vector with the expected ids after every step. The list's events write into
 * two further vectors, which shows whether an event came and whether its order matches the
 * freeing.
 */
#include "uAutoFreeList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Counts its own destruction, so a test sees exactly which items were freed.
struct Tracked
{
    // The vector is held by reference and written in the destructor, so it has to outlive every
    // item.
    Tracked(int id, std::vector<int> &freed) : id(id), freed(freed) {}
    ~Tracked() { freed.push_back(id); }
    int id;
    std::vector<int> &freed;
};

class AutoFreeListTest : public ::testing::Test
{
protected:
    std::unique_ptr<Tracked> make(int id) { return std::make_unique<Tracked>(id, freed); }

    // The ids in list order. Iterating gives plain pointers, and the list keeps its ownership.
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (Tracked *t : list)
            result.push_back(t->id);
        return result;
    }

    std::vector<int> freed; // declared first: the list frees into it
    TAutoFreeList<Tracked> list;
    std::vector<int> added;
    std::vector<int> removing;
    // Called by a test when it wants events recorded; items added before the call leave no trace
    // in added.
    void watchEvents()
    {
        list.OnAdded = [this](Tracked *t) { added.push_back(t->id); };
        list.OnRemoving = [this](Tracked *t) { removing.push_back(t->id); };
    }
};

} // namespace

TEST_F(AutoFreeListTest, AddInsertAndMoveKeepOrder)
{
    list.add(make(1));
    list.add(make(3));
    // The list takes the item over, and the returned pointer only refers to it.
    Tracked *two = list.insert(1, make(2));
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.indexOf(two), 1);
    EXPECT_EQ(list[1], two);

    // The second index is the place the item has afterwards: 1 goes from the front to index 2 and
    // the others move up.
    list.move(0, 2);
    EXPECT_EQ(ids(), (std::vector<int>{2, 3, 1}));
    list.move(2, 0);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(freed.empty());
}

TEST_F(AutoFreeListTest, DeleteRemoveAndClearFreeItemsAndReportThem)
{
    watchEvents();
    for (int id = 1; id <= 4; ++id)
        list.add(make(id));
    EXPECT_EQ(added, (std::vector<int>{1, 2, 3, 4}));

    list.Delete(1);
    // After Delete(1) the list holds 1, 3 and 4, so at(2) is item 4; remove returns the index it
    // had.
    EXPECT_EQ(list.remove(list.at(2)), 2);
    EXPECT_EQ(freed, (std::vector<int>{2, 4}));

    list.clear();
    EXPECT_EQ(list.count(), 0);
    // clear works from front to back: 1, then 3.
    EXPECT_EQ(freed, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(removing, freed) << "each item is reported before it is freed";
}

TEST_F(AutoFreeListTest, ExtractHandsOverWithoutFreeingOrEvents)
{
    list.add(make(1));
    Tracked *two = list.add(make(2));
    watchEvents();

    // From here the test owns the item, so the pointer stays valid for the two lookups below,
    // which find nothing.
    std::unique_ptr<Tracked> taken = list.extract(two);
    ASSERT_EQ(taken.get(), two);
    EXPECT_EQ(ids(), (std::vector<int>{1}));
    EXPECT_TRUE(freed.empty());
    EXPECT_TRUE(removing.empty());
    EXPECT_EQ(list.extract(two), nullptr) << "not in the list any more";
    EXPECT_EQ(list.remove(two), -1);
    EXPECT_TRUE(freed.empty());
}

TEST_F(AutoFreeListTest, ThrowingEventsAreSwallowedAndItemsStillFreed)
{
    // Two unrelated exception types, so that swallowing does not depend on the library's own one.
    list.OnAdded = [](Tracked *) { throw std::runtime_error("added"); };
    list.OnRemoving = [](Tracked *) { throw QvError(QStringLiteral("removing")); };
    list.add(make(1));
    list.add(make(2));
    EXPECT_EQ(list.count(), 2);

    EXPECT_NO_THROW(list.Delete(0));
    EXPECT_NO_THROW(list.clear());
    EXPECT_EQ(freed, (std::vector<int>{1, 2}));
}

TEST_F(AutoFreeListTest, DestructionFreesEveryItemWithoutEvents)
{
    {
        TAutoFreeList<Tracked> local;
        // Set so that the silence of the destructor is tested; without a handler the empty vector
        // would prove nothing.
        local.OnRemoving = [this](Tracked *t) { removing.push_back(t->id); };
        local.add(make(1));
        local.add(make(2));
    }
    EXPECT_EQ(freed, (std::vector<int>{1, 2}));
    EXPECT_TRUE(removing.empty());
}

TEST_F(AutoFreeListTest, BadIndexesRaiseAndChangeNothing)
{
    list.add(make(1));
    EXPECT_THROW(list.at(1), QvError);
    EXPECT_THROW(list.at(-1), QvError);
    EXPECT_THROW(list.Delete(1), QvError);
    // The item is already handed over when the index is refused, so the list has to free it.
    EXPECT_THROW(list.insert(2, make(9)), QvError);
    EXPECT_THROW(list.move(0, 1), QvError);
    EXPECT_EQ(ids(), (std::vector<int>{1}));
    EXPECT_EQ(freed, (std::vector<int>{9})) << "the refused item is not leaked";
}

TEST(AutoFreeValueDictionary, OwnsItsValues)
{
    std::vector<int> freed;
    {
        TAutoFreeValueDictionary<int, Tracked> dictionary;
        dictionary.add(1, std::make_unique<Tracked>(10, freed));
        dictionary.add(2, std::make_unique<Tracked>(20, freed));
        // A duplicate key frees the new value and keeps the old one; addOrSetValue below does the
        // opposite.
        EXPECT_THROW(dictionary.add(1, std::make_unique<Tracked>(11, freed)), QvError);
        EXPECT_EQ(freed, (std::vector<int>{11}));
        EXPECT_EQ(dictionary.value(1)->id, 10);
        EXPECT_EQ(dictionary.value(3), nullptr);

        dictionary.addOrSetValue(1, std::make_unique<Tracked>(12, freed));
        EXPECT_EQ(freed, (std::vector<int>{11, 10}));
        EXPECT_TRUE(dictionary.remove(2));
        EXPECT_FALSE(dictionary.remove(2));
        EXPECT_EQ(freed, (std::vector<int>{11, 10, 20}));
        EXPECT_EQ(dictionary.count(), 1);
    }
    // The end of the scope frees 12, the one value still held.
    EXPECT_EQ(freed, (std::vector<int>{11, 10, 20, 12}));
}
