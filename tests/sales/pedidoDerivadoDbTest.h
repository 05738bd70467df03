// The stage of the tests of what a sales order's lines make in other areas
// (production orders, purchase orders): the sales stage with the tables of
// production and purchases, the program's clock fixed at the given moment
// and given back afterwards, and the rows read with every number in one
// form (SQLite and PostgreSQL write decimals differently).
#pragma once

#include "salesDbTest.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxMoney.h"
#include "portfolio/portfolioSchema.h"
#include "production/productionSchema.h"
#include "purchases/purchasesSchema.h"

#include <QDateTime>

class PedidoDerivadoDbTest : public SalesDbTest {
protected:
    explicit PedidoDerivadoDbTest(QDateTime ahora) : m_ahora(std::move(ahora)) {}
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, production::ProductionTables());
        // The payment methods purchase documents name, then purchases.
        CreateTables(c, {portfolio::Table(QStringLiteral("FormasPago"))});
        CreateTables(c, purchases::PurchasesTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" PedidoDerivadoDbTest"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        SetCurrentDateTime(m_ahora);
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        SalesDbTest::TearDown();
    }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
    static QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // The rows of a query, every number in one form.
    QStringList Filas(const QString& sql)
    {
        QStringList filas;
        for (const QString& fila : Rows(sql)) filas << Normal(fila);
        return filas;
    }
    // A row's fields "|"-joined, every number in one form.
    static QString Normal(const QString& fila)
    {
        QStringList campos = fila.split(u'|');
        for (QString& c : campos)
            if (const std::optional<Money> m = Money::FromSqlText(c)) c = m->ToSqlText();
        return campos.join(u'|');
    }

private:
    QDateTime m_ahora;
};
