// The database the stock tests work on, once per backend: the tables of the
// framework, masters, products and stock with the stock view, company 1
// current as user 7, the audit off, two decimals and the products options
// as they come; the session, the company record and the options are given
// back afterwards.
#pragma once

#include "stock/stockSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>
#include <memory>

class StockDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        savedOptions = products::ProductsOptions();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        masters::RegistroEmpresaActiva().Decimales = 2;
        products::ProductsOptions() = products::TProductsOptions();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, products::ProductsTables());
            CreateTables(c, stock::StockTables());
            CreateViews(c, stock::StockViews());
        });
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
        products::ProductsOptions() = savedOptions;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    products::TProductsOptions savedOptions;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};
