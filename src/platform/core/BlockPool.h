/// BlockPool: blocks of one size for the many small things of one kind the frame loop walks
/// (the components of one type, the tweens), handed out one after another from large slabs.
///
/// Why: a pass over thousands of components reads each in turn; allocated one by one among
/// objects, transforms and other state they sit far apart and every read misses the cache.
/// From a pool, the components of a type lie side by side in creation order, which is the order
/// the phase passes walk them, so a pass reads memory forward.
///
/// Ownership: a pool is shared. Whoever makes things from it holds one reference, and every
/// `PoolAllocator` copy holds another; `std::allocate_shared` keeps such a copy inside each
/// control block, so a weak handle that outlives its runtime still frees its control block into
/// a live pool. The pool's memory goes when the last reference does.
///
/// Blocks:
/// - The block size is fixed by the first allocation (in practice the control block with the
///   object in it); a request of any other size or a stricter alignment goes to plain `new`.
/// - Fresh blocks come in address order; freed ones are reused lowest address first, and when
///   every block is free the pool starts again from the start of its first slab, so things made
///   after a scene unload again lie in creation order.
/// - Under AddressSanitizer a freed block is poisoned and never reused: a read through a stale
///   pointer is reported as it would be with plain allocation.
///
/// Main thread only (as the whole frame loop).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <queue>
#include <typeindex>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RC_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RC_POOL_ASAN 1
#endif
#endif

namespace rc {

class BlockPool {
  public:
    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* allocate(size_t bytes, size_t alignment);
    void deallocate(void* p, size_t bytes, size_t alignment);

    /// Blocks handed out and not yet freed (plain-`new` fallbacks not counted).
    size_t liveBlocks() const { return live_; }
    /// Bytes of one block, 0 before the first allocation.
    size_t blockSize() const { return blockSize_; }
    /// Whether `p` lies in one of this pool's slabs.
    bool owns(const void* p) const;
#if defined(RC_POOL_ASAN)
    static constexpr bool kReusesFreedBlocks = false;
#else
    static constexpr bool kReusesFreedBlocks = true;
#endif

  private:
    bool fits(size_t bytes, size_t alignment) const {
        return bytes == requestSize_ && alignment <= alignment_;
    }
    void addSlab();

    struct Slab {
        std::byte* begin;
        size_t blocks;
    };
    size_t requestSize_ = 0; ///< the size asked for by the first allocation
    size_t blockSize_ = 0;   ///< `requestSize_` rounded up to the alignment
    size_t alignment_ = 0;
    std::vector<Slab> slabs_;
    size_t slab_ = 0;      ///< slab the next fresh block comes from
    size_t nextBlock_ = 0; ///< index of that block in it
    std::priority_queue<std::byte*, std::vector<std::byte*>, std::greater<>> free_;
    size_t live_ = 0;
};

/// The allocator `std::allocate_shared` uses to take its control block (with the object in it)
/// from a pool; each copy keeps the pool alive.
template <class T> class PoolAllocator {
  public:
    using value_type = T;

    explicit PoolAllocator(std::shared_ptr<BlockPool> pool) : pool_(std::move(pool)) {}
    template <class U> PoolAllocator(const PoolAllocator<U>& other) : pool_(other.pool()) {}

    T* allocate(size_t n) { return static_cast<T*>(pool_->allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) { pool_->deallocate(p, n * sizeof(T), alignof(T)); }

    const std::shared_ptr<BlockPool>& pool() const { return pool_; }
    template <class U> bool operator==(const PoolAllocator<U>& other) const { return pool_ == other.pool(); }

  private:
    std::shared_ptr<BlockPool> pool_;
};

/// A `T` (with its control block) made in `pool`.
template <class T, class... Args> std::shared_ptr<T> makePooled(std::shared_ptr<BlockPool> pool, Args&&... args) {
    return std::allocate_shared<T>(PoolAllocator<T>(std::move(pool)), std::forward<Args>(args)...);
}

/// One pool per component type (its C++ type), for one runtime; its type registry holds it.
class ComponentPools {
  public:
    ComponentPools() = default;
    ComponentPools(const ComponentPools&) = delete;
    ComponentPools& operator=(const ComponentPools&) = delete;

    const std::shared_ptr<BlockPool>& poolOf(const std::type_index& type);

    /// A `T` made from the pool of its type.
    template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
        return makePooled<T>(poolOf(std::type_index(typeid(T))), std::forward<Args>(args)...);
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<BlockPool>> pools_;
};

} // namespace rc
