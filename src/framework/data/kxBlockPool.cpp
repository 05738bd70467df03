/*
 * Recycles memory blocks of one size through a single list guarded by a mutex, and implements the
 * owner type TkxBlock on top of it. The byte count of a TkxBlock decides both where its memory
 * comes from and where it goes back to: exactly kBlockBytes means Take and Give, another size the
 * allocator. Blocks are allocated and freed outside the lock.
 */
#include "framework/data/kxBlockPool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct TPool {
    std::mutex Mutex;
    std::vector<void*> Kept;
    size_t Limit = 512u * 1024 * 1024;
};

// Never destroyed: datasets of other static objects may give their blocks
// back while the program ends.
TPool& Pool()
{
    static TPool* pool = new TPool;
    return *pool;
}

void FreeBlock(void* block) noexcept { ::operator delete(block); }

} // namespace

namespace kxBlockPool {

void* Take()
{
    TPool& pool = Pool();
    {
        const std::lock_guard<std::mutex> lock(pool.Mutex);
        if (!pool.Kept.empty()) {
            void* block = pool.Kept.back();
            pool.Kept.pop_back();
            return block;
        }
    }
    return ::operator new(kBlockBytes);
}

void Give(void* block) noexcept
{
    if (!block) return;
    TPool& pool = Pool();
    {
        const std::lock_guard<std::mutex> lock(pool.Mutex);
        // The one added counts the block being given. With the initial limit, 512 MiB / 128 KiB =
        // 4096 blocks are kept and the next one is freed.
        if ((pool.Kept.size() + 1) * kBlockBytes <= pool.Limit) {
            // Growing the list may itself run out of memory, and Give is noexcept, so the block is
            // then freed instead.
            try {
                pool.Kept.push_back(block);
                return;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    FreeBlock(block);
}

size_t Kept()
{
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> lock(pool.Mutex);
    return pool.Kept.size();
}

size_t KeepLimit()
{
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> lock(pool.Mutex);
    return pool.Limit;
}

void SetKeepLimit(size_t bytes)
{
    TPool& pool = Pool();
    std::vector<void*> freed;
    {
        const std::lock_guard<std::mutex> lock(pool.Mutex);
        pool.Limit = bytes;
        // Rounds down: a limit of 300 KiB keeps 2 blocks.
        const size_t keep = bytes / kBlockBytes;
        if (pool.Kept.size() > keep) {
            freed.assign(pool.Kept.begin() + static_cast<std::ptrdiff_t>(keep), pool.Kept.end());
            pool.Kept.resize(keep);
        }
    }
    std::for_each(freed.begin(), freed.end(), FreeBlock);
}

} // namespace kxBlockPool

TkxBlock::TkxBlock(size_t bytes)
    : m_data(bytes == kxBlockPool::kBlockBytes ? kxBlockPool::Take() : ::operator new(bytes)), m_bytes(bytes)
{
}

TkxBlock& TkxBlock::operator=(TkxBlock&& other) noexcept
{
    // Without this test, moving a block onto itself would free it and lose the pointer.
    if (this != &other) {
        Free();
        m_data = other.m_data;
        m_bytes = other.m_bytes;
        other.m_data = nullptr;
        other.m_bytes = 0;
    }
    return *this;
}

void TkxBlock::Free() noexcept
{
    if (!m_data) return;
    if (m_bytes == kxBlockPool::kBlockBytes) kxBlockPool::Give(m_data);
    else FreeBlock(m_data);
    m_data = nullptr;
    m_bytes = 0;
}
