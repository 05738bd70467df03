// The memory blocks of the rows datasets read. A dataset keeps its values
// and the characters of its texts in blocks of one size (TRowStore,
// TkxTextStore); when its rows go, the blocks go back to a pool of the
// process instead of the allocator, and the next rows read (the same window
// opened again, another query) take them from there. Memory handed back to
// the system and taken again costs a page fault on the first store into
// every page: reading a million rows into fresh memory took several times
// what reading them into memory already touched takes.
//
// The pool keeps at most KeepLimit() bytes (512 MiB unless set) and never
// more than the blocks that were in use at once, so it makes the process no
// larger than its largest rows made it.
#pragma once

#include <cstddef>

namespace kxBlockPool {

// The size of a pooled block.
constexpr size_t kBlockBytes = 128 * 1024;

// A kept block, or a new one when none is kept.
void* Take();
// Keeps the block for the next Take, or frees it when the pool holds its limit.
void Give(void* block) noexcept;
// Blocks kept now.
size_t Kept();
size_t KeepLimit();
// Lowering the limit frees the kept blocks beyond it.
void SetKeepLimit(size_t bytes);

} // namespace kxBlockPool

// One block of a row or text store, freed or given back to the pool with
// the object. Blocks of kBlockBytes come from the pool; others (the small
// first blocks of a store) from the allocator.
class TkxBlock {
public:
    TkxBlock() = default;
    explicit TkxBlock(size_t bytes);
    TkxBlock(TkxBlock&& other) noexcept : m_data(other.m_data), m_bytes(other.m_bytes)
    {
        other.m_data = nullptr;
        other.m_bytes = 0;
    }
    TkxBlock& operator=(TkxBlock&& other) noexcept;
    TkxBlock(const TkxBlock&) = delete;
    TkxBlock& operator=(const TkxBlock&) = delete;
    ~TkxBlock() { Free(); }

    void* Data() const { return m_data; }
    size_t Bytes() const { return m_bytes; }

private:
    void Free() noexcept;

    void* m_data = nullptr;
    size_t m_bytes = 0;
};
