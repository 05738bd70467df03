// A drop-down list of the portfolio's tables as a window opens it, on the
// test's connection, and the values it offers.
#pragma once

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxFields.h"

#include <gtest/gtest.h>

#include <memory>

// The list of the registered class, prepared and read on the connection;
// nullptr (with a test failure) when no such class reads through a data
// component.
inline std::unique_ptr<TkxLookUpList> KxPortfolioLookup(TkxConnection& connection, const char* className)
{
    std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, LookUpListClassByName(QString::fromLatin1(className))));
    auto* dcList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
    EXPECT_NE(dcList, nullptr) << className;
    if (!dcList) return nullptr;
    dcList->SetConnection(&connection);
    list->InitList();
    list->RefreshList();
    return list;
}

// The codes the list offers, in its order.
inline QStringList KxLookupCodes(TkxLookUpList& list)
{
    QStringList codes;
    TDataSet* ds = list.GetListDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    return codes;
}
