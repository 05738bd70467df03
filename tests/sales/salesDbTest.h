// The stage of a sales test on a real database, once per backend: the
// tables of the framework, masters, products and sales, company 1 current,
// user 7, the audit off, the sales and products options at their defaults;
// everything given back afterwards. Insert() writes a row with bound values.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <utility>

class SalesDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedSales = sales::SalesOptions();
        savedProducts = products::ProductsOptions();
        RegisterLibraries({&sales::Library()});
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        sales::SalesOptions() = sales::TSalesOptions();
        products::ProductsOptions() = products::TProductsOptions();
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, products::ProductsTables());
        CreateTables(*conn, sales::SalesTables());
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
        sales::SalesOptions() = savedSales;
        products::ProductsOptions() = savedProducts;
    }
    // One row of the current company, its values bound.
    void Insert(const QString& table, std::initializer_list<std::pair<const char*, Variant>> values)
    {
        QStringList names{QStringLiteral("Empresa")}, params{QStringLiteral(":PEMPRESA")};
        int n = 0;
        for (const auto& v : values) {
            names << QString::fromLatin1(v.first);
            params << QStringLiteral(":P%1").arg(n++);
        }
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), params.join(u','))});
        q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(1);
        n = 0;
        for (const auto& v : values) q.ParamByName(QStringLiteral("P%1").arg(n++)).SetValue(v.second);
        q.ExecSQL();
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    template <class DC>
    DC* Make()
    {
        return CreateDataComponent<DC>(&owner, conn.get());
    }

    TkxSession saved;
    sales::TSalesOptions savedSales;
    products::TProductsOptions savedProducts;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
};
