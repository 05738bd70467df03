#include "framework/data/kxBlockPool.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxVariant.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pool's limit for one test, put back afterwards.
class BlockPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_limit = kxBlockPool::KeepLimit();
        kxBlockPool::SetKeepLimit(0); // empty
        kxBlockPool::SetKeepLimit(m_limit);
    }
    void TearDown() override { kxBlockPool::SetKeepLimit(m_limit); }

private:
    size_t m_limit = 0;
};

} // namespace

TEST_F(BlockPool, AGivenBlockIsTakenAgainUpToTheLimit)
{
    void* first = kxBlockPool::Take();
    kxBlockPool::Give(first);
    EXPECT_EQ(kxBlockPool::Kept(), 1u);
    EXPECT_EQ(kxBlockPool::Take(), first);
    EXPECT_EQ(kxBlockPool::Kept(), 0u);

    kxBlockPool::SetKeepLimit(2 * kxBlockPool::kBlockBytes);
    std::vector<void*> blocks{first, kxBlockPool::Take(), kxBlockPool::Take()};
    for (void* b : blocks) kxBlockPool::Give(b);
    EXPECT_EQ(kxBlockPool::Kept(), 2u); // the third went back to the allocator
    kxBlockPool::SetKeepLimit(kxBlockPool::kBlockBytes);
    EXPECT_EQ(kxBlockPool::Kept(), 1u);
}

TEST_F(BlockPool, RowsAndTextsReadAgainReuseTheBlocksOfTheLastRows)
{
    // Enough rows and texts for several full blocks of each store.
    constexpr int kRows = 20000;
    TRowStore rows;
    TkxTextStore texts;
    const QByteArray text(40, 'x');
    auto read = [&] {
        std::vector<TRowValues> kept;
        for (int i = 0; i < kRows; ++i) {
            kept.push_back(rows.Row(10));
            kept.back()[0] = texts.Text(text.constData(), text.size());
        }
        EXPECT_EQ(kept.back()[0].StringView().size(), 40);
        kept.clear();
        texts.Clear();
        rows.Clear();
    };
    read();
    const size_t kept = kxBlockPool::Kept();
    EXPECT_GE(kept, size_t(kRows) * 10 * sizeof(Variant) / kxBlockPool::kBlockBytes - 1);
    read(); // takes the same blocks and gives them back again
    EXPECT_EQ(kxBlockPool::Kept(), kept);
    EXPECT_LE(kxBlockPool::Kept(), kxBlockPool::KeepLimit() / kxBlockPool::kBlockBytes);
}
