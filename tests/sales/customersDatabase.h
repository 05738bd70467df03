// The database the customers' tests work on, once per backend: the tables
// of the framework, masters, products and sales, company 1 current, user 7,
// the audit off, a chart of 8-digit sub-accounts in 5 levels with the
// customer groups "43;44"; the session, the company's registry and the
// options are given back afterwards.
#pragma once

#include "accounting/accountingOptions.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsSchema.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>
#include <memory>

class CustomersDatabase : public ::testing::Test, protected TkxMoreTestTables {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        savedAccounting = accounting::AccountingOptions();
        savedSales = sales::SalesOptions();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.ContableSubcuentasLong = 8;
        r.ContableNivelesPC = 5;
        accounting::AccountingOptions() = accounting::TAccountingOptions();
        sales::SalesOptions() = sales::TSalesOptions();
        conn = KxConnectTestDatabase(db, QStringLiteral("CustomersDatabase ") + MoreTablesName(), [this](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, products::ProductsTables());
            CreateTables(c, sales::SalesTables());
            MoreTables(c);
        });
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
        accounting::AccountingOptions() = savedAccounting;
        sales::SalesOptions() = savedSales;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }
    // The message of the post, empty when it was accepted (a refused post is
    // cancelled).
    static QString PostMessage(TkxDataComponent& dc)
    {
        try {
            dc.Post();
            return QString();
        } catch (const EkxBase& e) {
            dc.Cancel();
            return e.Message();
        }
    }
    // The values of one field of a drop-down list's rows.
    QStringList Listed(TkxDataComponentLookUpList& list, const QString& field)
    {
        list.SetConnection(conn.get());
        list.InitList();
        list.RefreshList();
        QStringList values;
        TDataSet* ds = list.GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(field)->AsString();
        return values;
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    accounting::TAccountingOptions savedAccounting;
    sales::TSalesOptions savedSales;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};
