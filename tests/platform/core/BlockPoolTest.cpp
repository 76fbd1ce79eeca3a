/*
 * Tests the pool that supplies fixed-size memory blocks for components, first on its own and then
 * through the runtime's type registry. A pool serves one block size and sends other requests to
 * plain allocation. A component shares its block with the control block of its shared pointer, so
 * the memory returns when the last weak handle goes, not when the component is destroyed. For the
 * same reason a pool can outlive the runtime that created it.
 */
#include "platform/core/BlockPool.h"
#include "platform/core/TypeBuilder.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <array>

using namespace rc;
using namespace rc::test;

namespace {

class Counted : public Component {
  public:
    explicit Counted(int v = 0) : value(v) {}
    int value;
    static void describe(TypeBuilder<Counted>& t) { t.field("value", &Counted::value); }
};

// Returns a weak pointer, so that looking at the pool does not keep it alive and its end can be
// observed.
std::weak_ptr<BlockPool> poolOfCounted(Runtime& rt) {
    return rt.types().pools().poolOf(std::type_index(typeid(Counted)));
}

} // namespace

TEST(BlockPool, FreedBlocksComeBackLowestAddressFirstAndAllFreeStartsOver) {
    if (!BlockPool::kReusesFreedBlocks) GTEST_SKIP() << "freed blocks stay poisoned under AddressSanitizer";
    BlockPool pool;
    constexpr size_t kSize = 40;
    std::array<void*, 40> p{}; // more than the first slab holds
    for (auto& b : p)
        b = pool.allocate(kSize, 8);
    // Blocks within a slab are adjacent and handed out in rising order. Index 16 is left out
    // because a new slab may lie anywhere in memory.
    for (size_t i = 1; i < p.size(); ++i)
        if (i != 16) { // the second slab starts there
            EXPECT_EQ(static_cast<char*>(p[i]), static_cast<char*>(p[i - 1]) + pool.blockSize()) << i;
        }
    // Freed in the order 30, 3, 20 but expected back as 3, 20, 30: a plain last-in, first-out list
    // would return 20 first.
    pool.deallocate(p[30], kSize, 8);
    pool.deallocate(p[3], kSize, 8);
    pool.deallocate(p[20], kSize, 8);
    EXPECT_EQ(pool.liveBlocks(), p.size() - 3);
    EXPECT_EQ(pool.allocate(kSize, 8), p[3]);
    EXPECT_EQ(pool.allocate(kSize, 8), p[20]);
    EXPECT_EQ(pool.allocate(kSize, 8), p[30]);
    for (auto* b : p)
        pool.deallocate(b, kSize, 8);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_EQ(pool.allocate(kSize, 8), p[0]); // all were free: fresh blocks from the first slab again
}

TEST(BlockPool, OtherSizesAndStricterAlignmentsGoToPlainAllocation) {
    BlockPool pool;
    // The first request sets the pool's block size to 48 bytes.
    void* block = pool.allocate(48, 8);
    struct Case {
        size_t bytes, alignment;
    };
    // A smaller size, a larger size, and the right size with too strict an alignment. None may
    // take a pool block, so the live count stays at 1.
    for (const Case c : {Case{40, 8}, Case{56, 8}, Case{48, 64}}) {
        void* other = pool.allocate(c.bytes, c.alignment);
        EXPECT_FALSE(pool.owns(other)) << c.bytes << " " << c.alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(other) % c.alignment, 0u);
        EXPECT_EQ(pool.liveBlocks(), 1u);
        // Size and alignment must match the allocation, as they tell the pool which way the memory
        // was obtained.
        pool.deallocate(other, c.bytes, c.alignment);
    }
    EXPECT_TRUE(pool.owns(block));
    pool.deallocate(block, 48, 8);
    EXPECT_EQ(pool.liveBlocks(), 0u);
}

TEST(BlockPool, ComponentsOfATypeShareItsPoolAndFreeTheirBlockWithTheLastWeakHandle) {
    RuntimeTestContext ctx;
    ctx.runtime().types().add<Counted>("Counted");
    Object& o = ctx.scene().createObject("O");
    Counted* a = o.addComponent<Counted>(1);
    // A component made by the registry belongs to no object, yet comes from the same pool as the
    // one added to an object.
    std::shared_ptr<Component> made = ctx.runtime().types().find("Counted")->make();
    auto pool = poolOfCounted(ctx.runtime()).lock();
    ASSERT_TRUE(pool);
    EXPECT_TRUE(pool->owns(a));
    EXPECT_TRUE(pool->owns(made.get()));
    EXPECT_EQ(pool->liveBlocks(), 2u);
    made.reset();
    EXPECT_EQ(pool->liveBlocks(), 1u);

    Handle<Counted> handle = a->handleAs<Counted>();
    ctx.scene().destroy(o);
    // The component is gone after this frame, so the handle reads as empty although its block is
    // still in use.
    ctx.stepFrame();
    EXPECT_TRUE(handle.empty());
    EXPECT_EQ(pool->liveBlocks(), 1u); // the control block stays while a weak handle sees it
    handle.reset();
    EXPECT_EQ(pool->liveBlocks(), 0u);
}

TEST(BlockPool, WeakHandlesOutlivingTheRuntimeKeepThePoolUntilTheyGo) {
    Handle<Counted> handle;
    std::weak_ptr<BlockPool> pool;
    {
        RuntimeTestContext ctx;
        Object& o = ctx.scene().createObject("O");
        // The type is not registered here, so adding a component is enough to create its pool.
        handle = o.addComponent<Counted>(7)->handleAs<Counted>();
        pool = poolOfCounted(ctx.runtime());
        ASSERT_EQ(handle->value, 7);
    }
    EXPECT_TRUE(handle.empty());
    ASSERT_FALSE(pool.expired()); // its control block is still in the pool
    EXPECT_EQ(pool.lock()->liveBlocks(), 1u);
    // Releasing the handle returns a block after the runtime has gone, which works because the
    // block's own control data keeps the pool alive until then.
    handle.reset();
    EXPECT_TRUE(pool.expired()); // the last block went back and with it the last owner
}
