// The stage of the purchase documents' tests on a real database, once per
// backend: the tables of the framework, masters, products, the payment
// methods and purchases,
// company 1 current, user 7, the audit off, amounts to 2 decimals, the
// business group "NAC" and the program's clock on 8 April 2026 at 11:00;
// everything given back afterwards.
#pragma once

#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestRows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>

class ComprasDbTest : public ::testing::Test, protected TkxMoreTestTables {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        masters::RegistroEmpresaActiva().Decimales = 2;
        masters::RegistroEmpresaActiva().GrupoContableNego = QStringLiteral("NAC");
        SetCurrentDateTime(QDateTime(QDate(2026, 4, 8), QTime(11, 0)));
        RegisterLibraries({&purchases::Library()});
        conn = KxConnectTestDatabase(db, QStringLiteral("ComprasDbTest ") + MoreTablesName(), [this](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, products::ProductsTables());
            CreateTables(c, {portfolio::Table(QStringLiteral("FormasPago"))});
            CreateTables(c, purchases::PurchasesTables());
            MoreTables(c);
        });
    }
    void TearDown() override
    {
        conn.reset();
        SetCurrentDateTime(QDateTime());
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session() = saved;
    }
    // The rows of the lists a saved purchase document names: the centre
    // "CEN" with the warehouse "A1" (and "A2"), the business group "NAC",
    // and the payment method "CONT".
    void Listas()
    {
        Exec("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Central'), (1, 'A2', 'Norte')");
        Exec("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'A1', 1)");
        Exec("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')");
        Exec("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CONT', 'Contado')");
    }
    // Products of these codes, named after them, that document lines name.
    void Productos(std::initializer_list<const char*> codigos)
    {
        for (const char* codigo : codigos)
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', '%1')").arg(QString::fromLatin1(codigo)));
    }
    // A data component on the test's connection, and a field of one.
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }
    static TField* F(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
    void Exec(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); }
    // The rows with every number in one form (the backends write decimals
    // differently).
    QStringList Filas(const char* sql) { return KxNumbersInOneForm(Rows(sql)); }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};
