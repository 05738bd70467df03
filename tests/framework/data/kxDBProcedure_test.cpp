#include "framework/data/kxDBProcedure.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DataSetCollection, FindsADataSetByNameIgnoringCase)
{
    TDataSet clientes, articulos;
    clientes.SetName(QStringLiteral("dcClientes"));
    articulos.setObjectName(QStringLiteral("dcArticulos")); // no dataset name: the object name counts
    QObject notADataSet;
    notADataSet.setObjectName(QStringLiteral("dcOtro"));

    TkxDataSetCollection c;
    c.Add(nullptr); // items without a component are skipped
    c.Add(&clientes);
    c.Add(&articulos);
    c.Add(&notADataSet);

    EXPECT_EQ(c.FindDataSet(QStringLiteral("DCCLIENTES")), &clientes);
    EXPECT_EQ(c.FindDataSet(QStringLiteral("dcarticulos")), &articulos);
    EXPECT_EQ(c.FindDataSet(QStringLiteral("dcOtro")), nullptr);
    EXPECT_EQ(c.FindDataSet(QStringLiteral("dcNada")), nullptr);
}

TEST(DataSetCollection, ItemsByIndexAndRangeError)
{
    TDataSet a;
    TkxDataSetCollection c;
    TkxDataSetItem* item = c.Add(&a);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.GetItem(0), item);
    EXPECT_EQ(item->Collection(), &c);
    for (int bad : {-1, 1}) EXPECT_THROW(c.GetItem(bad), EkxBase) << bad;
}

TEST(DataSetCollection, FreeingNeitherSideFreesTheOther)
{
    auto kept = std::make_unique<TDataSet>();
    kept->SetName(QStringLiteral("dcKept"));
    auto freed = std::make_unique<TDataSet>();
    freed->SetName(QStringLiteral("dcFreed"));
    {
        TkxDataSetCollection c;
        c.Add(freed.get());
        c.Add(kept.get());
        freed.reset(); // the item forgets it and is skipped
        EXPECT_EQ(c.GetItem(0)->Component(), nullptr);
        EXPECT_EQ(c.FindDataSet(QStringLiteral("dcKept")), kept.get());
    }
    // The collection is gone; the dataset it referred to is still usable.
    kept->Open();
    EXPECT_TRUE(kept->Active());
}

TEST(DataSetCollection, AssignCopiesTheReference)
{
    TDataSet a, b;
    TkxDataSetCollection c;
    TkxDataSetItem* first = c.Add(&a);
    TkxDataSetItem* second = c.Add(&b);
    second->Assign(*first);
    EXPECT_EQ(second->Component(), &a);
    EXPECT_EQ(c.UpdateCount(), 0); // the update bracket is closed again

    TkxDataSetItem loose; // an item outside any collection
    loose.Assign(*first);
    EXPECT_EQ(loose.Component(), &a);
}
