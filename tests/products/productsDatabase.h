// The database the products' tests work on, once per backend: the tables of
// the framework, masters and products, company 1 current and the audit off;
// the session is given back afterwards.
#pragma once

#include "products/productsSchema.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>
#include <memory>

class ProductsDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, products::ProductsTables());
        });
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }
    // The values of one field of a drop-down list's rows, once it is filled.
    static QStringList Listed(TkxLookUpList& list, const QString& field)
    {
        list.InitList();
        list.RefreshList();
        QStringList values;
        TDataSet* ds = list.GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(field)->AsString();
        return values;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};
