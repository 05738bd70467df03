// The stage of a products test on a real database: the products' database
// (company 1, no audit, the framework's, masters' and products' tables),
// user 7, two decimals in the company's registry, the products' options
// reset and the VAT type "General" at 21 %; all put back afterwards.
#pragma once

#include "productsDatabase.h"

#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"

class TProductsDbTest : public ProductsDatabase {
protected:
    void SetUp() override
    {
        savedRegistro = masters::RegistroEmpresaActiva();
        savedOptions = products::ProductsOptions();
        ProductsDatabase::SetUp();
        Session().CurrentUserNumber = 7;
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.Decimales = 2;
        r.TipoIVA = QStringLiteral("General");
        products::ProductsOptions() = products::TProductsOptions();
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
    }
    void TearDown() override
    {
        ProductsDatabase::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        products::ProductsOptions() = savedOptions;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }

    masters::TqzRegistroEmpresaActiva savedRegistro;
    products::TProductsOptions savedOptions;
};
