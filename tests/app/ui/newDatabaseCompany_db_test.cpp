// What a new user finds after the program's first start on an empty
// database, once per backend: the start creates the database, its basic
// tables and the first company, answering every question as Enter would
// (the model chart "Sí"). The database holds the entry models and the two
// report models the program ships; the company holds the model chart and
// its cash desk "CENTRAL" with the four payment methods its desks take, as
// the libraries that own those tables seed them; no step warns.
#include "app/ui/mainFormTestSupport.h"

#include "framework/data/kxSession.h"

#include <gtest/gtest.h>

namespace {

class NewDatabaseCompany : public NewProgramMenu {};

TEST_F(NewDatabaseCompany, TheFirstStartLoadsTheModelsAndSeedsTheChartAndTheCashDesk)
{
    modelChart = true;
    app::TqzMainForm form;
    Start(form);
    ASSERT_TRUE(form.CompanyOpen()) << messages.join(u'|').toStdString();
    const int e = Session().CurrentCompany;
    TkxConnection& conn = *form.Connection();
    const auto rows = [&conn](const QString& sql) { return KxQueryRows(conn, sql, true); };

    EXPECT_TRUE(messages.contains(QStringLiteral("¿Desea Copiar el Plan Contable Modelo?"))) << messages.join(u'|').toStdString();
    for (const QString& m : messages)
        EXPECT_FALSE(m.startsWith(QStringLiteral("No ha sido posible"))) << m.toStdString();

    // The shipped entry models (five) and report models (two).
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ZEVModelosAsientoCab")), QStringList{"5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Codigo FROM ZEVInformesCab ORDER BY Codigo")),
              (QStringList{"PYMES-BAL", "PYMES-PYG"}));
    // The model chart: its groups and the cash account the desk posts to.
    EXPECT_EQ(rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = %1 AND Cuenta IN ('1', '430', '570') "
                                  "ORDER BY Cuenta")
                       .arg(e)),
              (QStringList{"1", "430", "570"}));
    // The cash desk and its payment methods.
    EXPECT_EQ(rows(QStringLiteral("SELECT Codigo, Descripcion, Centro, Contabilizar, CuentaCaja, CuentaDiferencias "
                                  "FROM Cajas WHERE Empresa = %1")
                       .arg(e)),
              QStringList{"CENTRAL|CAJA CENTRAL|Central|1|57000001|57000001"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Codigo, Descripcion, Cuenta, Tipo, Limite FROM CajasFormasPago WHERE Empresa = %1 "
                                  "ORDER BY Codigo")
                       .arg(e)),
              (QStringList{"CHEQUE|CHEQUE|57201003|2|0", "CREDITO|CREDITO|<null>|3|0",
                           "EFECTIVO|DINERO EN EFECTIVO|<null>|0|2500", "TARJETA|TARJETA CRÉDITO|57201001|1|0"}));
}

} // namespace
