// The stage of the sales tests on a real database, once per backend: the
// customers' database (customersDatabase.h) with the sales library
// registered and the products' options at their defaults, given back
// afterwards; Insert() writes a row of company 1 with bound values,
// InsertEn() one of another company.
#pragma once

#include "customersDatabase.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "products/productsOptions.h"
#include "sales/salesLibrary.h"

#include <QList>
#include <utility>

class SalesDbTest : public CustomersDatabase {
protected:
    void SetUp() override
    {
        savedProducts = products::ProductsOptions();
        products::ProductsOptions() = products::TProductsOptions();
        RegisterLibraries({&sales::Library()});
        CustomersDatabase::SetUp();
    }
    void TearDown() override
    {
        CustomersDatabase::TearDown();
        products::ProductsOptions() = savedProducts;
    }
    void Insert(const QString& table, const QList<std::pair<const char*, Variant>>& values) { InsertEn(1, table, values); }
    // A row of another company, its values bound the same way.
    void InsertEn(int empresa, const QString& table, const QList<std::pair<const char*, Variant>>& values)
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
        q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(empresa);
        n = 0;
        for (const auto& v : values) q.ParamByName(QStringLiteral("P%1").arg(n++)).SetValue(v.second);
        q.ExecSQL();
    }

    products::TProductsOptions savedProducts;
    QObject owner;
};
