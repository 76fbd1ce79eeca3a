/*
 * Carves equal blocks out of growing slabs and prefers low addresses when handing them out. The
 * first non-empty request fixes the sizes; later matching requests take the lowest freed block,
 * else the next fresh one at `slab_` and `nextBlock_`, and the rest go to plain new. deallocate()
 * repeats the same size test to tell the two apart, so it must get the size and alignment that
 * allocate() got.
 */
#include "platform/core/BlockPool.h"

#include <algorithm>
#include <new>

#if defined(RC_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define RC_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RC_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RC_POOL_POISON(p, n) ((void)(p), (void)(n))
#define RC_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace rc {

namespace {
constexpr size_t kFirstSlabBlocks = 16;
constexpr size_t kMaxSlabBlocks = 1024; // slabs double up to this many blocks
} // namespace

BlockPool::~BlockPool() {
    for (const Slab& s : slabs_) {
        // The whole slab is made accessible again before it goes back to the system allocator.
        RC_POOL_UNPOISON(s.begin, s.blocks * blockSize_);
        ::operator delete(s.begin, std::align_val_t(alignment_));
    }
}

bool BlockPool::owns(const void* p) const {
    const auto* b = static_cast<const std::byte*>(p);
    return std::any_of(slabs_.begin(), slabs_.end(),
                       [&](const Slab& s) { return b >= s.begin && b < s.begin + s.blocks * blockSize_; });
}

void BlockPool::addSlab() {
    // Slabs hold 16, 32, 64 and so on up to 1024 blocks, then stay at 1024.
    const size_t blocks =
        slabs_.empty() ? kFirstSlabBlocks : std::min(kMaxSlabBlocks, slabs_.back().blocks * 2);
    auto* begin = static_cast<std::byte*>(::operator new(blocks* blockSize_, std::align_val_t(alignment_)));
    RC_POOL_POISON(begin, blocks * blockSize_);
    slabs_.push_back({begin, blocks});
}

void* BlockPool::allocate(size_t bytes, size_t alignment) {
    if (requestSize_ == 0 && bytes > 0) {
        requestSize_ = bytes;
        alignment_ = std::max(alignment, alignof(std::max_align_t));
        // Rounded up so that every block in a slab is aligned: 100 bytes at alignment 16 take 112.
        blockSize_ = (bytes + alignment_ - 1) / alignment_ * alignment_;
    }
    if (!fits(bytes, alignment))
        return ::operator new(bytes, std::align_val_t(std::max(alignment, alignof(void*))));
    std::byte* block = nullptr;
    if (!free_.empty()) {
        block = free_.top();
        free_.pop();
    } else {
        // After a restart from the first slab the later ones still exist, so they are walked again
        // before a new one is added.
        while (slab_ < slabs_.size() && nextBlock_ == slabs_[slab_].blocks) {
            ++slab_;
            nextBlock_ = 0;
        }
        if (slab_ == slabs_.size()) addSlab();
        block = slabs_[slab_].begin + nextBlock_ * blockSize_;
        ++nextBlock_;
    }
    RC_POOL_UNPOISON(block, blockSize_);
    ++live_;
    return block;
}

void BlockPool::deallocate(void* p, size_t bytes, size_t alignment) {
    if (!p) return;
    if (!fits(bytes, alignment)) {
        ::operator delete(p, std::align_val_t(std::max(alignment, alignof(void*))));
        return;
    }
    --live_;
    RC_POOL_POISON(p, blockSize_);
#if !defined(RC_POOL_ASAN)
    if (live_ == 0) { // all free: hand blocks out from the start again, in address order
        // The free list must be dropped along with the reset: the fresh-block position now covers
        // those blocks again, and keeping both would hand one block out twice.
        free_ = {};
        slab_ = 0;
        nextBlock_ = 0;
        return;
    }
    free_.push(static_cast<std::byte*>(p));
#endif
}

const std::shared_ptr<BlockPool>& ComponentPools::poolOf(const std::type_index& type) {
    auto& pool = pools_[type];
    if (!pool) pool = std::make_shared<BlockPool>();
    return pool;
}

} // namespace rc
