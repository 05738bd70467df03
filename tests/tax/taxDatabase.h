// The company the tax tests work on, once per backend: company 1 with two
// money decimals, the clock on 20-05-2026, the fiscal years 2026 (open;
// 7 received and 3 issued register numbers drawn so far) and 2025
// (closed), and three ledger accounts: a Spanish supplier, a French
// customer and a French supplier under the intra-community regime.
#pragma once

#include "accounting/accountingOptions.h"
#include "accounting/accountingSchema.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Builds a fresh company for each test and puts the process-wide state back afterwards. SetUp
// copies the session, the active company record and the accounting options, resets or overwrites
// them, creates the tables through the connection callback and then inserts the seed rows. Tests
// derived from it write with Sql, read with Rows and check refusals with Refused, all over the
// same connection. TearDown restores the three copies, so changes a test makes to them do not
// reach the next one.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TaxDatabase : public ::testing::Test, protected TkxMoreTestTables {
protected:
    void SetUp() override
    {
        // The copies come before anything is changed; taken later, they would hold this fixture's
        // own values and TearDown would restore those.
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        savedOpciones = accounting::AccountingOptions();
        // Default options, so that a test does not depend on what ran before it in the process.
        accounting::AccountingOptions() = accounting::TAccountingOptions();
        conn = KxConnectTestDatabase(db, QStringLiteral("TaxDatabase ") + MoreTablesName(), [this](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, accounting::AccountingTables());
            // The derived test's own tables come last, when the framework, masters, portfolio and
            // accounting tables already exist.
            MoreTables(c);
        });
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 3;
        Session().AuditDataChanges = false;
        masters::RegistroEmpresaActiva().Decimales = 2;
        masters::RegistroEmpresaActiva().RegimenCriterioIVACaja = false;
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345678"));
        SetCurrentDateTime(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
        Sql("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, ContadorAsientos, "
            "ContadorFrasCompra, ContadorFrasVenta) VALUES (1, 2026, 0, '2026-01-01', '2026-12-31', 20, 7, 3), "
            "(1, 2025, 1, '2025-01-01', '2025-12-31', 30, 12, 9)");
        Sql("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, NIF, TipoNIF, Pais, RegimenIVA, FormaPago) VALUES "
            "(1, '40000007', 'Suministros Norte SL', 'B95000001', 1, 'ES', 0, NULL), "
            "(1, '43000002', 'Client Paris SARL', 'FR40303265045', 2, 'FR', 4, NULL), "
            "(1, '40000009', 'Fournisseur Lyon SA', 'FR11222333444', 2, 'FR', 4, NULL)");
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        // Cleared before conn is destroyed, so that the main connection cannot be left pointing at
        // a freed object.
        SetMainConnection(nullptr);
        conn.reset();
        masters::RegistroEmpresaActiva() = savedRegistro;
        accounting::AccountingOptions() = savedOpciones;
        Session() = saved;
    }
    void Sql(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }
    QStringList Rows(const char* sql) { return KxQueryRows(*conn, QString::fromUtf8(sql), true); }
    // The message of what `work` raises; empty when it raises nothing.
    QString Refused(const std::function<void()>& work)
    {
        // Only EkxBase is caught: another exception escapes and fails the test instead of passing
        // for a refusal.
        try {
            work();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    accounting::TAccountingOptions savedOpciones;
    TkxTestDatabase db;
    // Declared after db, so that it is destroyed first even when TearDown has not reset it.
    std::unique_ptr<TkxConnection> conn;
};
