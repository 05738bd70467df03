// The balance questions on a bank's movements, once per backend: debits
// less credits of the kept sums; the reconciled and unreconciled balances of
// a bank's movements and of its ledger account's entry lines, each movement
// or line counted once however many links name it, and only the links of
// the company asked about; the last movement's date; a blank code answers 0
// without a statement; the reconciliation links stamped when made.
#include "portfolio/dmBancosMovimientos.h"
#include "portfolio/qzSaldosBancos.h"

#include "accounting/dmZEVConciliacion.h"
#include "accounting/qzSaldosBancosConciliados.h"
#include "bancosMovimientosDb.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"

namespace {

using namespace portfolio;
using accounting::TqzSaldoBancoConciliado;
using accounting::TqzSaldoCuentaBancoConciliado;

class SaldosBancos : public BancosMovimientosDatabase {
protected:
    // A movement of a bank; its number.
    int Movimiento(int empresa, const char* banco, const char* fecha, const char* signo, const char* importe)
    {
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO BancosMovimientos (Empresa, Banco, FechaOperacion, SignoOperacion, "
                                              "ImporteOperacion) VALUES (%1, '%2', '%3 00:00:00', '%4', %5)")
                                   .arg(empresa)
                                   .arg(QLatin1String(banco), QLatin1String(fecha), QLatin1String(signo), QLatin1String(importe)));
        return KxPreparedRows(*conn, QStringLiteral("SELECT MAX(NumOperacion) FROM BancosMovimientos"), {}).first().first().ToInt();
    }
    void Linea(int empresa, int numero, int linea, const char* signo, const char* importe)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Signo, Importe) "
                                           "VALUES (%1, 2024, %2, %3, '57200001', '%4', %5)")
                                .arg(empresa)
                                .arg(numero)
                                .arg(linea)
                                .arg(QLatin1String(signo), QLatin1String(importe)));
    }
    void Enlace(int empresa, int operacion, int numero, int linea)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO BancosMovimientosConciliacion (Empresa, NumOperacion, AsientoEjercicio, "
                                           "AsientoNumero, AsientoLinea) VALUES (%1, %2, 2024, %3, %4)")
                                .arg(empresa)
                                .arg(operacion)
                                .arg(numero)
                                .arg(linea));
    }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
};

TEST_F(SaldosBancos, DebitsLessCreditsWithEachLinkedMovementAndLineCountedOnce)
{
    // Bank B1 of company 1: D 100 on the 1st, linked to two entry lines; H
    // 30 on the 2nd, linked to none of company 1 (the link of company 2 to
    // its number is another company's). Bank B2 and company 2 beside them.
    const int d100 = Movimiento(1, "B1", "2024-03-01", "D", "100.00");
    const int h30 = Movimiento(1, "B1", "2024-03-02", "H", "30.00");
    const int b2 = Movimiento(1, "B2", "2024-03-01", "D", "999.00");
    Movimiento(2, "B1", "2024-03-01", "D", "500.00");
    // Account 57200001 of company 1: line 1/10000 D 100 linked to two
    // movements, 1/20000 H 40 linked to one, 2/10000 D 7 linked by company
    // 2's link only; company 2's own line of the same account.
    Linea(1, 1, 10000, "D", "100.00");
    Linea(1, 1, 20000, "H", "40.00");
    Linea(1, 2, 10000, "D", "7.00");
    Linea(2, 2, 10000, "D", "55.00");
    Enlace(1, d100, 1, 10000);
    Enlace(1, d100, 1, 20000);
    Enlace(1, b2, 1, 10000);
    Enlace(2, h30, 2, 10000);

    TqzSaldoActualBanco actual(nullptr, conn.get());
    TqzSaldoBancoConciliado banco(nullptr, conn.get());
    TqzSaldoCuentaBancoConciliado cuenta(nullptr, conn.get());
    EXPECT_EQ(actual.Saldo(1, QStringLiteral("B1")), M("70"));
    EXPECT_EQ(banco.SaldoConciliado(1, QStringLiteral("B1")), M("100"));
    EXPECT_EQ(banco.SaldoNoConciliado(1, QStringLiteral("B1")), M("-30"));
    EXPECT_EQ(banco.SaldoConciliado(1, QStringLiteral("B1")) + banco.SaldoNoConciliado(1, QStringLiteral("B1")),
              actual.Saldo(1, QStringLiteral("B1")));
    // The code is compared trimmed; the other bank and company apart.
    EXPECT_EQ(actual.Saldo(1, QStringLiteral(" B1 ")), M("70"));
    EXPECT_EQ(actual.Saldo(1, QStringLiteral("B2")), M("999"));
    EXPECT_EQ(actual.Saldo(2, QStringLiteral("B1")), M("500"));
    EXPECT_EQ(banco.SaldoConciliado(2, QStringLiteral("B1")), Money());
    EXPECT_EQ(cuenta.SaldoConciliado(1, QStringLiteral("57200001")), M("60"));
    EXPECT_EQ(cuenta.SaldoNoConciliado(1, QStringLiteral("57200001")), M("7"));
    EXPECT_EQ(cuenta.SaldoConciliado(2, QStringLiteral("57200001")), M("55"));
    EXPECT_EQ(cuenta.SaldoNoConciliado(2, QStringLiteral("57200001")), Money());

    TqzBancoTieneMovimientos ultima(nullptr, conn.get());
    EXPECT_EQ(ultima.UltimaFecha(1, QStringLiteral("B1")), QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
    // A bank without movements: no date, every balance 0.
    EXPECT_TRUE(ultima.UltimaFecha(1, QStringLiteral("B9")).isNull());
    EXPECT_EQ(actual.Saldo(1, QStringLiteral("B9")), Money());
    EXPECT_EQ(banco.SaldoConciliado(1, QStringLiteral("B9")), Money());
    EXPECT_EQ(banco.SaldoNoConciliado(1, QStringLiteral("B9")), Money());
}

TEST_F(SaldosBancos, ABlankCodeAnswersZeroWithoutAStatement)
{
    // The tables gone: a statement would fail, and does for a real code.
    for (const char* tabla : {"VistaBancosSaldos", "BancosMovimientos", "BancosMovimientosConciliacion", "ZEVAsientosLin"})
        conn->ExecuteDirect(QStringLiteral("DROP TABLE %1").arg(QLatin1String(tabla)));
    TqzBancoTieneMovimientos ultima(nullptr, conn.get());
    TqzSaldoActualBanco actual(nullptr, conn.get());
    TqzSaldoBancoConciliado banco(nullptr, conn.get());
    TqzSaldoCuentaBancoConciliado cuenta(nullptr, conn.get());
    for (const QString& blanco : {QString(), QStringLiteral("   ")}) {
        EXPECT_TRUE(ultima.UltimaFecha(1, blanco).isNull());
        EXPECT_EQ(actual.Saldo(1, blanco), Money());
        EXPECT_EQ(banco.SaldoConciliado(1, blanco), Money());
        EXPECT_EQ(banco.SaldoNoConciliado(1, blanco), Money());
        EXPECT_EQ(cuenta.SaldoConciliado(1, blanco), Money());
        EXPECT_EQ(cuenta.SaldoNoConciliado(1, blanco), Money());
    }
    EXPECT_ANY_THROW(actual.Saldo(1, QStringLiteral("B1")));
    EXPECT_ANY_THROW(banco.SaldoConciliado(1, QStringLiteral("B1")));
}

TEST_F(SaldosBancos, WithoutAConnectionItReadsThroughAReadOnlyOneOfItsOwn)
{
    Movimiento(1, "B1", "2024-03-01", "D", "100.00");
    Movimiento(1, "B1", "2024-03-04", "H", "30.00");
    KxPointSettingsAtTestDatabase(db);
    TqzSaldoActualBanco actual;
    EXPECT_EQ(actual.Saldo(1, QStringLiteral("B1")), M("70"));
    TqzBancoTieneMovimientos ultima;
    EXPECT_EQ(ultima.UltimaFecha(1, QStringLiteral("B1")), QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
    ASSERT_NE(actual.Query()->Connection(), conn.get());
    EXPECT_EQ(actual.Query()->Connection()->Mode(), 1);
}

TEST_F(SaldosBancos, TheCompanyIsBoundNotWrittenIntoTheStatement)
{
    TqzSaldoBancoConciliado banco(nullptr, conn.get());
    TqzSaldoCuentaBancoConciliado cuenta(nullptr, conn.get());
    banco.SaldoConciliado(7, QStringLiteral("B1"));
    EXPECT_FALSE(banco.Query()->SQLText().contains(u'7'));
    cuenta.SaldoNoConciliado(7, QStringLiteral("57200001"));
    EXPECT_FALSE(cuenta.Query()->SQLText().contains(u'7'));
    EXPECT_TRUE(cuenta.Query()->SQLText().contains(QStringLiteral(":PARAM_EMPRESA")));
}

TEST_F(SaldosBancos, AReconciliationLinkIsStampedWhenMade)
{
    std::unique_ptr<accounting::TdcBancosMovimientosConciliacion> enlaces(
        CreateDataComponent<accounting::TdcBancosMovimientosConciliacion>(nullptr, conn.get()));
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    enlaces->AppendRecord();
    for (const auto& [name, value] : {std::pair{"NumOperacion", 31}, {"AsientoEjercicio", 2024}, {"AsientoNumero", 1}, {"AsientoLinea", 20000}})
        enlaces->FieldByName(QString::fromLatin1(name))->SetAsInteger(value);
    enlaces->Post();
    const VariantList fila =
        KxPreparedRows(*conn, QStringLiteral("SELECT FechaCreado, Operador FROM BancosMovimientosConciliacion WHERE NumOperacion = 31"), {})
            .first();
    EXPECT_GE(fila[0].ToDateTime(), antes);
    EXPECT_LE(fila[0].ToDateTime(), QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(fila[1].ToInt(), 5);
}

} // namespace
