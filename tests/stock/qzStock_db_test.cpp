// The stock check of a movement on a real database, once per backend: each
// refusal and warning with its message, the question a warning asks, the
// line as it was before the edit given back to the stock, the protected
// period and the cost a movement carries.
#include "stock/qzStock.h"
#include "stockDatabase.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

const QDate kHoy(2026, 3, 10);

class StockCheck : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        savedPeriod = ProtectedPeriodDate();
        SetProtectedPeriodDate(QDate());
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.AvisaStockNegativo = true;
        r.PermiteSalidaStockNegativo = false;
        r.FmtStocks.clear();
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'NORTE', 1), (1, 'VIEJO', 0)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Bloqueado, Trazabilidad, UltimoCoste, TCCosteEstandard, "
                            "TCDto1) VALUES (1, 'P', 'Producto P', 0, 0, 0, 0, 0), (1, 'B', 'Bloqueado', 1, 0, 0, 0, 0), "
                            "(1, 'T', 'Con Lotes', 0, 1, 0, 0, 0), (1, 'U', 'Ultimo', 0, 0, -2.4, 0, 0), "
                            "(1, 'E', 'Estandar', 0, 0, 0, 10, 10)"));
        const QString caducidad = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        Exec(QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado) VALUES "
                            "(1, 'T', 'L1', %1, 0), (1, 'T', 'LB', %1, 1)")
                 .arg(caducidad));
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo, CosteMedio) VALUES "
                            "(1, 'P', 'ALM', 4, 3.5), (1, 'U', 'ALM', 0, 0)"));
        // Ten of P in ALM; eight of batch L1 of T, bought at 2 and 4.
        Move("P", "ALM", 0, "10", nullptr, "1");
        Move("T", "ALM", 0, "5", "L1", "2", caducidad);
        Move("T", "ALM", 0, "3", "L1", "4", caducidad);
        Move("T", "NORTE", 0, "7", "L2", "9", caducidad);
    }
    void TearDown() override
    {
        SetProtectedPeriodDate(savedPeriod);
        TqzStock::VerStocksHook() = nullptr;
        StockDatabase::TearDown();
    }
    void Move(const char* producto, const char* almacen, int tipo, const char* unidades, const char* lote, const char* precio,
              const QString& caducidad = QStringLiteral("NULL"))
    {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, NumeroSerie, FechaCaducidad, "
                            "PrecioNeto, Origen, Recalcular) VALUES (1, '%1', '%2', %3, %4, %5, %6, %7, 0, 1)")
                 .arg(QLatin1String(producto), QLatin1String(almacen))
                 .arg(tipo)
                 .arg(QLatin1String(unidades), lote ? QStringLiteral("'%1'").arg(QLatin1String(lote)) : QStringLiteral("NULL"),
                      caducidad, QLatin1String(precio)));
    }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

    QDate savedPeriod;
};

const QString kP = QStringLiteral("\r\n\r\nProducto: P - Producto P\r\nAlmacen: ALM");

// Each case: the movement, whether the company lets stock go below zero,
// the answer, the message and whether it asked (answering "Continuar con la
// salida").
TEST_F(StockCheck, EachCheckGivesItsMessage)
{
    struct TCase {
        const char* Producto;
        const char* Almacen;
        const char* Unidades;
        const char* Lote;
        QDate Caducidad;
        bool Permite;
        bool Admitido;
        QString Mensaje;
        bool Pregunta;
    };
    const QDate cad(2026, 12, 31);
    const QString tLines = QStringLiteral("\r\n\r\nProducto: T - Con Lotes\r\nAlmacen: ALM");
    const TCase cases[] = {
        // 10 - 2 = 8 and 10 - 6 = 4: not below the minimum of 4.
        {"P", "ALM", "2", nullptr, {}, false, true, QString(), false},
        {"P", "ALM", "6", nullptr, {}, false, true, QString(), false},
        // 10 - 7 = 3 below 4; 10 - 10 = 0.
        {"P", "ALM", "7", nullptr, {}, false, true, QStringLiteral("El Stock esta por debajo del Mínimo") + kP, true},
        {"P", "ALM", "10", nullptr, {}, false, true, QStringLiteral("El stock sera cero después de este movimiento") + kP, true},
        // 10 - 12 below 0: refused, or a warning where the company allows it.
        {"P", "ALM", "12", nullptr, {}, false, false, QStringLiteral("Stock Insuficiente (Stock Actual:  10)") + kP, false},
        {"P", "ALM", "12.5", nullptr, {}, true, true, QStringLiteral("Stock Insuficiente (Stock Actual:  10)") + kP, true},
        // Goods coming back are not counted.
        {"P", "ALM", "-5", nullptr, {}, false, true, QString(), false},
        {"B", "ALM", "1", nullptr, {}, true, false,
         QStringLiteral("Producto Bloqueado. No se permiten movimientos para este Producto\r\n\r\nProducto: B - Bloqueado\r\nAlmacen: ALM"),
         false},
        {"P", "VIEJO", "1", nullptr, {}, true, false,
         QStringLiteral("Almacén Inactivo. \r\n\r\nNo se permiten movimientos en el Almacén: VIEJO.\r\n\r\nProducto: P - Producto P\r\n"
                        "Almacen: VIEJO"),
         false},
        {"T", "ALM", "1", nullptr, cad, true, false, QStringLiteral("El campo \"Lote\" no puede quedarse sin rellenar") + tLines, false},
        {"T", "ALM", "1", "L1", {}, true, false, QStringLiteral("El campo \"Fecha Caducidad\" no puede quedarse sin rellenar") + tLines,
         false},
        {"T", "ALM", "1", "LB", cad, true, false,
         QStringLiteral("El Lote LB esta Bloqueado. No se permiten movimientos de este Lote") + tLines, false},
        // Eight of L1 in ALM (L2 lies in NORTE), and of T in ALM.
        {"T", "ALM", "8", "L1", cad, false, true, QStringLiteral("El stock sera cero después de este movimiento") + tLines, true},
        {"T", "ALM", "7", "L1", cad, false, true, QString(), false},
        {"T", "ALM", "9", "L1", cad, false, false, QStringLiteral("No hay Stock Suficiente del Lote L1 (Stock Actual:  8)") + tLines,
         false},
        {"T", "ALM", "1", "L2", cad, false, false, QStringLiteral("No hay Stock Suficiente del Lote L2 (Stock Actual:  0)") + tLines,
         false},
        {"T", "ALM", "1", "L1", QDate(2026, 3, 9), false, true, QStringLiteral("El Lote L1 esta caducado") + tLines, true},
    };
    for (const TCase& c : cases) {
        masters::RegistroEmpresaActiva().PermiteSalidaStockNegativo = c.Permite;
        TkxScriptedQuestions questions;
        questions.Answers = {2};
        TqzStock check(nullptr, conn.get());
        const bool admitido = check.CheckMovimiento(QLatin1String(c.Producto), QLatin1String(c.Almacen), true, false, kHoy,
                                                    M(c.Unidades), c.Caducidad, {}, {}, {},
                                                    c.Lote ? QLatin1String(c.Lote) : QString());
        const QString label = QLatin1String(c.Producto) + u' ' + QLatin1String(c.Unidades);
        EXPECT_EQ(admitido, c.Admitido) << label.toStdString();
        EXPECT_EQ(check.Mensaje().toStdString(), c.Mensaje.toStdString()) << label.toStdString();
        EXPECT_EQ(check.Rechazado(), !c.Admitido) << label.toStdString();
        ASSERT_EQ(questions.Asked.size(), c.Pregunta ? 1 : 0) << label.toStdString();
        if (c.Pregunta) {
            EXPECT_EQ(questions.Asked[0].OptionTexts,
                      (QStringList{"&Ver Stocks", "&Cancelar", "&Continuar con la salida"}));
            EXPECT_EQ(questions.Asked[0].Message, c.Mensaje);
        }
    }
}

// Without the stock check, or with the company's warning off, only the
// other checks run.
TEST_F(StockCheck, TheStockIsCheckedOnlyWhenAskedAndWarned)
{
    TkxScriptedQuestions questions;
    TqzStock check(nullptr, conn.get());
    EXPECT_TRUE(check.CheckMovimiento(QStringLiteral("P"), QStringLiteral("ALM"), false, true, kHoy, M("12")));
    EXPECT_TRUE(check.Mensaje().isEmpty());
    masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
    EXPECT_TRUE(check.CheckMovimiento(QStringLiteral("P"), QStringLiteral("ALM"), true, true, kHoy, M("12")));
    EXPECT_FALSE(check.CheckMovimiento(QStringLiteral("B"), QStringLiteral("ALM"), false, false, kHoy, M("1")));
    EXPECT_TRUE(questions.Asked.isEmpty());
}

// A refusal with the report flag, and any message inside a transaction,
// raise the text; "Cancelar" and "Ver Stocks" stop silently, the latter
// after opening the product's stocks.
TEST_F(StockCheck, RefusalsRaiseWhenReportedAndWarningsAsk)
{
    TqzStock check(nullptr, conn.get());
    const auto raised = [&](const char* unidades, bool report) -> QString {
        try {
            check.CheckMovimiento(QStringLiteral("P"), QStringLiteral("ALM"), true, report, kHoy, M(unidades));
        } catch (const EStop& e) {
            return e.Message();
        }
        return QStringLiteral("<none>");
    };
    {
        TkxScriptedQuestions questions;
        EXPECT_EQ(raised("12", true), QStringLiteral("Stock Insuficiente (Stock Actual:  10)") + kP);
        questions.Answers = {2};
        EXPECT_EQ(raised("10", true), QStringLiteral("<none>"));
        EXPECT_EQ(questions.Asked.size(), 1);
    }
    {
        TkxScriptedQuestions questions;
        QString inside;
        RunInTransaction(*conn, [&] { inside = raised("10", false); });
        EXPECT_EQ(inside, QStringLiteral("El stock sera cero después de este movimiento") + kP);
        EXPECT_TRUE(questions.Asked.isEmpty());
    }
    QStringList opened;
    TqzStock::VerStocksHook() = [&](const QString& producto) { opened << producto; };
    for (int answer : {1, 0, -1}) {
        TkxScriptedQuestions questions;
        questions.Answers = {answer};
        EXPECT_THROW(check.CheckMovimiento(QStringLiteral("P"), QStringLiteral("ALM"), true, true, kHoy, M("7")), EAbort) << answer;
    }
    EXPECT_EQ(opened, QStringList{"P"});
}

// The line as it was before the edit gives its units back to the same
// product in the same warehouse: 6 left after the stored line took 4.
TEST_F(StockCheck, TheLineBeforeTheEditCountsBack)
{
    Move("P", "ALM", 1, "4", nullptr, "0");
    const QString cero = QStringLiteral("El stock sera cero después de este movimiento") + kP;
    struct TCase {
        const char* Producto;
        const char* Almacen;
        const char* Unidades;
        const char* Pone;
        QString Mensaje;
    };
    const TCase cases[] = {
        {nullptr, nullptr, nullptr, "6", cero},
        // 6 + 4 - 6 = 4, the minimum.
        {"P", "ALM", "4", "6", QString()},
        {"p", "ALM", "4", "6", QString()},
        // 6 + 4 - 8 = 2.
        {"P", "ALM", "4", "8", QStringLiteral("El Stock esta por debajo del Mínimo") + kP},
        {"P", "ALM", "4", "11", QStringLiteral("Stock Insuficiente (Stock Actual:  10)") + kP},
        {"P", "NORTE", "4", "6", cero},
        {"T", "ALM", "4", "6", cero},
    };
    for (const TCase& c : cases) {
        TkxScriptedQuestions questions;
        questions.Answers = {2};
        TqzStock check(nullptr, conn.get());
        if (c.Producto) check.SetLineaAnterior(QLatin1String(c.Producto), QLatin1String(c.Almacen), M(c.Unidades));
        check.CheckMovimiento(QStringLiteral("P"), QStringLiteral("ALM"), true, false, kHoy, M(c.Pone));
        EXPECT_EQ(check.Mensaje().toStdString(), c.Mensaje.toStdString()) << (c.Producto ? c.Producto : "-") << ' ' << c.Pone;
    }
    // Forgotten, it counts no more.
    TkxScriptedQuestions questions;
    questions.Answers = {2};
    TqzStock check(nullptr, conn.get());
    check.SetLineaAnterior(QStringLiteral("P"), QStringLiteral("ALM"), M("4"));
    check.ClearLineaAnterior();
    check.CheckMovimiento(QStringLiteral("P"), QStringLiteral("ALM"), true, false, kHoy, M("6"));
    EXPECT_EQ(check.Mensaje().toStdString(), cero.toStdString());
}

// A date before the protected one is refused with that date; the date
// itself, later ones and no date pass.
TEST_F(StockCheck, TheProtectedPeriodRefusesEarlierDates)
{
    SetProtectedPeriodDate(QDate(2026, 3, 1));
    const QString refused = QStringLiteral(
        "Periodo Bloqueado: No se Permite Modificar o Realizar nuevos movimientos de Almacen con fecha inferior al 01-03-2026");
    try {
        TqzStock::CheckFecha(QDate(2026, 2, 28));
        ADD_FAILURE() << "not refused";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message().toStdString(), refused.toStdString());
    }
    EXPECT_NO_THROW(TqzStock::CheckFecha(QDate(2026, 3, 1)));
    EXPECT_NO_THROW(TqzStock::CheckFecha(QDate()));
    TqzStock check(nullptr, conn.get());
    EXPECT_THROW(check.CheckMovimiento(QStringLiteral("P"), QStringLiteral("ALM"), true, false, QDate(2026, 2, 1), M("1")), EStop);
}

TEST_F(StockCheck, AnInactiveWarehouseIsRaisedWhenAsked)
{
    TqzStock check(nullptr, conn.get());
    EXPECT_TRUE(check.CheckAlmacenActivo(QString(), true));
    EXPECT_TRUE(check.CheckAlmacenActivo(QStringLiteral("ALM"), true));
    EXPECT_FALSE(check.CheckAlmacenActivo(QStringLiteral("VIEJO"), false));
    EXPECT_EQ(check.Mensaje(), QStringLiteral("Almacén Inactivo. \r\n\r\nNo se permiten movimientos en el Almacén: VIEJO."));
    EXPECT_THROW(check.CheckAlmacenActivo(QStringLiteral("VIEJO"), true), EStop);
}

// The batch's cost: (5 × 2 + 3 × 4) / 8 = 2.75; else the average cost of
// the product in the warehouse; else its last cost, taken positive; else
// its net standard cost, 10 less 10 % = 9.
TEST_F(StockCheck, TheMovementsCost)
{
    TqzStock check(nullptr, conn.get());
    struct TCase {
        const char* Producto;
        const char* Almacen;
        const char* Lote;
        QDate Caducidad;
        const char* Coste;
    };
    const TCase cases[] = {
        {"T", "ALM", "L1", QDate(2026, 12, 31), "2.75"},
        {"T", "ALM", "L1", {}, "2.75"},
        {"T", "ALM", "L9", {}, "0"},
        {"P", "ALM", nullptr, {}, "3.5"},
        {"P", "NORTE", nullptr, {}, "0"},
        {"U", "ALM", nullptr, {}, "2.4"},
        {"E", "ALM", nullptr, {}, "9"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(check.GetCosteMovimiento(QLatin1String(c.Producto), QLatin1String(c.Almacen), c.Caducidad,
                                           c.Lote ? QLatin1String(c.Lote) : QString())
                      .ToSqlText()
                      .toStdString(),
                  M(c.Coste).ToSqlText().toStdString())
            << c.Producto << ' ' << c.Almacen;
    EXPECT_EQ(GetCosteVenta(conn.get(), 1, QStringLiteral("U"), QStringLiteral("ALM")).ToSqlText(), M("2.4").ToSqlText());
    EXPECT_EQ(GetCosteVenta(conn.get(), 1, QStringLiteral("U"), QStringLiteral("NORTE")).ToSqlText(), M("0").ToSqlText());
}

} // namespace
