// The stage of a products test on a real database: company 1, user 7, no
// audit, two decimals in the company's registry, the products' options
// reset, the framework's, masters' and products' tables, and the VAT type
// "General" at 21 %; all put back afterwards.
#pragma once

#include "products/productsOptions.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

class TProductsDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        savedOptions = products::ProductsOptions();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.Decimales = 2;
        r.TipoIVA = QStringLiteral("General");
        products::ProductsOptions() = products::TProductsOptions();
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, products::ProductsTables());
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
        products::ProductsOptions() = savedOptions;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    products::TProductsOptions savedOptions;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};
