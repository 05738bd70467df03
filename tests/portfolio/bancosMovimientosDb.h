// What the bank movements' tests share: a test database with the bank
// movements and their sums, and the accounting's tables the reconciled
// balances read (the reconciliation links and the journal's lines; the
// accounting library is not registered, so that the other tests of the
// program meet portfolio as it stands), and the check that the kept sums
// per bank, day and sign are the GROUP BY of the movements.
#pragma once

#include "accounting/accountingSchema.h"
#include "portfolio/dmBancosMovimientos.h"
#include "portfolio/portfolioLibrary.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include <memory>

class BancosMovimientosDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        RegisterLibraries({&portfolio::Library()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, portfolio::BancosMovimientosTables());
        });
        CreateTables(*conn, {accounting::Table(QStringLiteral("ZEVAsientosLin")),
                             accounting::Table(QStringLiteral("BancosMovimientosConciliacion"))});
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// Each group as "company|bank|date|sign" with "amount|movements": the kept
// rows or the GROUP BY of the movements (the sums read as amounts, so that
// the texts of the two sides' numbers compare).
inline std::map<std::string, std::string> BancosSumas(TkxConnection& c, bool guardadas)
{
    const QString sql = guardadas ? QStringLiteral("SELECT Empresa, Banco, FechaOperacion, SignoOperacion, ImporteOperacion, NumMovi "
                                                   "FROM VistaBancosSaldos")
                                  : QStringLiteral("SELECT Empresa, Banco, FechaOperacion, SignoOperacion, %1, COUNT(*) FROM "
                                                   "BancosMovimientos GROUP BY Empresa, Banco, FechaOperacion, SignoOperacion")
                                        .arg(c.Dialect().SumMoney(QStringLiteral("ImporteOperacion")));
    std::map<std::string, std::string> out;
    for (const VariantList& f : KxPreparedRows(c, sql, {})) {
        const QString clave = QStringLiteral("%1|%2|%3|%4")
                                  .arg(f[0].ToInt())
                                  .arg(f[1].ToString(), f[2].ToDateTime().toString(Qt::ISODate), f[3].ToString());
        out[clave.toStdString()] = (f[4].ToMoney().ToSqlText() + u'|' + QString::number(f[5].ToInt64())).toStdString();
    }
    return out;
}
