// The database the accounting's tests work on, once per backend: the
// tables of the framework, masters, portfolio and accounting, company 1
// current, user 7, the audit off, a chart of 5 levels and 8-digit
// sub-accounts; the session and the company's registry are given back
// afterwards.
#pragma once

#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>
#include <memory>

class JournalDatabase : public ::testing::Test, protected TkxMoreTestTables {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().ContableNivelesPC = 5;
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        RegisterLibraries({&accounting::Library()});
        conn = KxConnectTestDatabase(db, QStringLiteral("JournalDatabase ") + MoreTablesName(), [this](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, accounting::AccountingTables());
            MoreTables(c);
        });
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    // One money value a statement reads.
    Money MoneyOf(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.SetColumnTypes({TFieldType::BCD});
        q.Open();
        return q.Fields()[0]->AsCurrency();
    }
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }
    // The message of the post, empty when it was accepted (a refused post
    // leaves the record in edit state).
    static QString PostMessage(TkxDataComponent& dc)
    {
        try {
            dc.Post();
            return QString();
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};
