// The stock check of a movement on a real database, once per backend: each
// refusal and warning with its message and in its order, which refusals end
// the checks, the question a warning asks and what each answer does, the
// line as it was before the edit given back to the stock, the protected
// period read from the company record, and the cost a movement carries.
#include "stock/qzStock.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

const QDateTime kHoy(QDate(2026, 3, 10), QTime(0, 0));
const QDateTime kCad(QDate(2026, 12, 31), QTime(0, 0));
QDateTime Dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class StockCheck : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.AvisaStockNegativo = true;
        r.PermiteSalidaStockNegativo = false;
        r.FmtStocks.clear();
        savedOpen = TkxLookUpList::OpenModuleHook();
        TkxLookUpList::OpenModuleHook() = [this](const QString& className, const std::optional<Variant>& link) {
            opened << className + u':' + (link ? link->ToString() : QString());
        };
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'NORTE', 1), (1, 'VIEJO', 0)"));
        // AvisaFaltaStock is on unless said.
        Exec(QStringLiteral(
            "INSERT INTO Productos (Empresa, Codigo, Nombre, Bloqueado, Trazabilidad, AvisaFaltaStock, UltimoCoste, "
            "TCCosteEstandard, TCDto1, TCDto2, TCRecargo1, TCRecargo2) VALUES "
            "(1, 'P', 'Producto P', 0, 0, 1, 0, 0, 0, 0, 0, 0), (1, 'M', 'Con Minimo', 0, 0, 1, 0, 0, 0, 0, 0, 0), "
            "(1, 'Q', 'Editado', 0, 0, 1, 0, 0, 0, 0, 0, 0), (1, 'N', 'No Avisa', 0, 0, 0, 0, 0, 0, 0, 0, 0), "
            "(1, 'V', 'Variantes', 0, 0, 1, 0, 0, 0, 0, 0, 0), (1, 'B', 'Bloqueado', 1, 0, 1, 0, 0, 0, 0, 0, 0), "
            "(1, 'T', 'Con Lotes', 0, 1, 1, 0, 0, 0, 0, 0, 0), (1, 'H', 'Humedo', 0, 1, 1, 0, 0, 0, 0, 0, 0), "
            "(1, 'C', 'Caduca', 0, 1, 1, 0, 0, 0, 0, 0, 0), (1, 'U', 'Ultimo', 0, 0, 1, -2.4, 0, 0, 0, 0, 0), "
            "(1, 'E', 'Estandar', 0, 0, 1, 0, 100, 10, 10, 1, 2), (1, 'R', 'En Negativo', 0, 0, 1, 0, 0, 0, 0, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Motivo) VALUES "
                            "(1, 'T', 'L1', %1, 0, NULL), (1, 'H', 'L1', %1, 1, 'Humedad'), (1, 'C', 'L1', %2, 0, NULL)")
                 .arg(Fecha(kCad), Fecha(kHoy)));
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo, CosteMedio) VALUES "
                            "(1, 'P', 'ALM', 0, 3.5), (1, 'M', 'ALM', 5, 0), (1, 'T', 'ALM', 7, 0), (1, 'U', 'ALM', 0, 0)"));
        // Ten of P, M and N in ALM; twelve in and ten out of Q (the line
        // being edited); ten below 0 of R; six red and four blue V; eight
        // of batch L1 of T bought at 2 and 4, seven of L2 in NORTE; five of
        // the blocked batch of H and of C's batch expiring today.
        for (const char* p : {"P", "M", "N"}) Move(p, "ALM", 0, "10");
        Move("Q", "ALM", 0, "12");
        Move("Q", "ALM", 1, "10");
        Move("R", "ALM", 1, "10");
        Move("V", "ALM", 0, "6", {}, {}, "1", "ROJO");
        Move("V", "ALM", 0, "4", {}, {}, "1", "AZUL");
        Move("T", "ALM", 0, "5", "L1", kCad, "2");
        Move("T", "ALM", 0, "3", "L1", kCad, "4");
        Move("T", "NORTE", 0, "7", "L2", kCad, "9");
        Move("H", "ALM", 0, "5", "L1", kCad);
        Move("C", "ALM", 0, "5", "L1", kHoy);
    }
    void TearDown() override
    {
        TkxLookUpList::OpenModuleHook() = savedOpen;
        StockDatabase::TearDown();
    }
    QString Fecha(const QDateTime& d) const { return conn->Dialect().DateTimeLiteral(d); }
    void Move(const char* producto, const char* almacen, int tipo, const char* unidades, const char* lote = nullptr,
              const QDateTime& caducidad = {}, const char* precio = "1", const char* atributo1 = nullptr)
    {
        const auto texto = [](const char* t) { return t ? QStringLiteral("'%1'").arg(QLatin1String(t)) : QStringLiteral("NULL"); };
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, NumeroSerie, "
                            "FechaCaducidad, PrecioNeto, Atributo1, Origen, Recalcular) VALUES (1, '%1', '%2', %3, %4, %4, %5, %6, "
                            "%7, %8, 0, 1)")
                 .arg(QLatin1String(producto), QLatin1String(almacen))
                 .arg(tipo)
                 .arg(QLatin1String(unidades), texto(lote), caducidad.isValid() ? Fecha(caducidad) : QStringLiteral("NULL"),
                      QLatin1String(precio), texto(atributo1)));
    }
    void SetPeriodo(const QDate& d) { KxPeriodoProtegido(*conn, 1, d); }
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
    // A line before the edit.
    static TStrucStockPartida Partida(const char* producto, const char* almacen, const char* unidades, const char* lote = "",
                                      const QDateTime& caducidad = {})
    {
        TStrucStockPartida p;
        p.Producto = QLatin1String(producto);
        p.Almacen = QLatin1String(almacen);
        p.Lote = QLatin1String(lote);
        p.FechaCaducidad = caducidad;
        p.Unidades = M(unidades);
        return p;
    }
    static QString Lineas(const char* producto, const char* nombre, const char* almacen = "ALM")
    {
        return QStringLiteral("\r\n\r\nProducto: %1 - %2\r\nAlmacen: %3")
            .arg(QLatin1String(producto), QString::fromUtf8(nombre), QLatin1String(almacen));
    }

    TkxLookUpList::TOpenModuleHook savedOpen;
    QStringList opened;
};

const QString kCero = QStringLiteral("El stock sera cero después de este movimiento");
const QString kMinimo = QStringLiteral("El Stock esta por debajo del Mínimo");
const QString kPeriodo = QStringLiteral(
    "Periodo Bloqueado: No se Permite Modificar o Realizar nuevos movimientos de Almacen con fecha inferior al 01-03-2026");

// One check: the movement, what the company allows, the line before the
// edit, the verdict, the whole text and whether it asked (the answer being
// "&Continuar con la salida").
struct TCaso {
    const char* Nombre;
    TMovimientoStock Movimiento;
    bool Admitido;
    QString Mensajes;
    bool Pregunta = false;
    bool Permite = false;           // PermiteSalidaStockNegativo
    TStrucStockPartida Anterior{};  // no line before the edit
    QDate Periodo{};                // no protected date
};

TEST_F(StockCheck, EachCheckGivesItsVerdictAndText)
{
    const auto salida = [](const char* producto, const char* unidades, const char* almacen = "ALM") {
        return TMovimientoStock{.Producto = QLatin1String(producto),
                                .Almacen = QLatin1String(almacen),
                                .Unidades = M(unidades),
                                .Fecha = kHoy,
                                .Informar = true,
                                .ComprobarStock = true};
    };
    const auto lote = [](const char* producto, const char* unidades, const char* numero, const QDateTime& caducidad) {
        return TMovimientoStock{.Producto = QLatin1String(producto),
                                .Almacen = QStringLiteral("ALM"),
                                .Lote = numero ? QLatin1String(numero) : QString(),
                                .FechaCaducidad = caducidad,
                                .Unidades = M(unidades),
                                .Fecha = kHoy,
                                .Informar = true,
                                .ComprobarStock = true};
    };
    const auto variante = [](const char* atributo, const char* unidades) {
        return TMovimientoStock{.Producto = QStringLiteral("V"),
                                .Almacen = QStringLiteral("ALM"),
                                .Atributo1 = QLatin1String(atributo),
                                .Unidades = M(unidades),
                                .Fecha = kHoy,
                                .DimVariantes = 1,
                                .Informar = true,
                                .ComprobarStock = true};
    };
    const auto sinComprobar = [&](TMovimientoStock m) {
        m.ComprobarStock = false;
        return m;
    };
    const auto conFecha = [&](TMovimientoStock m, const QDateTime& fecha) {
        m.Fecha = fecha;
        return m;
    };
    const QString p = Lineas("P", "Producto P"), t = Lineas("T", "Con Lotes");
    const QString insuficiente = QStringLiteral("Stock Insuficiente (Stock Actual:  10)") + p;
    const TCaso casos[] = {
        // The movement-check table.
        {"stock 10, exit 10", salida("P", "10"), true, kCero + p, true},
        {"stock 10, exit 12", salida("P", "12"), false, insuficiente},
        {"exit 12 allowed below 0", salida("P", "12"), true, insuficiente, true, true},
        {"stock 10, minimum 5, exit 6", salida("M", "6"), true, kMinimo + Lineas("M", "Con Minimo"), true},
        {"minimum 5, exit 5", salida("M", "5"), true, QString()},
        {"edited exit 10 -> 12, 2 left", salida("Q", "12"), true, kCero + Lineas("Q", "Editado"), true, false,
         Partida("q", "ALM", "10")},
        {"edited line of another warehouse", salida("Q", "12"), false,
         QStringLiteral("Stock Insuficiente (Stock Actual:  2)") + Lineas("Q", "Editado"), false, false,
         Partida("Q", "NORTE", "10")},
        {"entry of 100 in a blocked warehouse", salida("P", "-100", "VIEJO"), false,
         QStringLiteral("Almacén Inactivo. No se permiten movimientos para este Almacén") + Lineas("P", "Producto P", "VIEJO")},
        {"traced, no batch", lote("T", "1", nullptr, kCad), false,
         QStringLiteral("El campo \"Lote\" no puede quedarse sin rellenar") + t},
        // Refused before the product is read: no name in its line.
        {"blocked batch", lote("H", "1", "L1", kCad), false,
         QStringLiteral("LOTE BLOQUEADO. Motivo: Humedad\r\nLote: L1 Fecha Caducidad: 31-12-2026\r\n\r\nProducto: H -\r\nAlmacen: ALM")},
        {"batch expiring on the movement date", lote("C", "1", "L1", kHoy), true,
         QStringLiteral("El Lote L1 esta caducado") + Lineas("C", "Caduca"), true},
        {"before the protected date, the later checks run", conFecha(salida("P", "10"), Dia(2026, 2, 28)), false, kPeriodo + QStringLiteral("\r\n") + kCero + p,
         false, false, {}, QDate(2026, 3, 1)},
        {"on the protected date", salida("P", "10"), true, kCero + p, true, false, {}, kHoy.date()},
        // What ends the checks.
        {"no product", salida("", "1"), false, QString()},
        {"no warehouse", conFecha(salida("B", "1", " "), Dia(2026, 1, 1)), false,
         QStringLiteral("El Cód. Almacen Esta sin rellenar") + QStringLiteral("\r\n\r\nProducto: B -\r\nAlmacen:"), false, false, {},
         QDate(2026, 3, 1)},
        {"blocked product", salida("B", "1"), false,
         QStringLiteral("Producto Bloqueado. No se permiten movimientos para este Producto") + Lineas("B", "Bloqueado")},
        {"traced, no expiry date", lote("T", "1", "L1", {}), false,
         QStringLiteral("El campo \"Fecha Caducidad\" no puede quedarse sin rellenar") + t},
        // Batches: entries never short, the batch's stock, the minimum.
        {"traced entry", lote("T", "-50", "L9", kCad), true, QString()},
        {"traced entry without expiry", lote("T", "-50", "L9", {}), false,
         QStringLiteral("El campo \"Fecha Caducidad\" no puede quedarse sin rellenar") + t},
        {"traced, nothing moves, no batch", lote("T", "0", nullptr, {}), true, QString()},
        {"batch of 8, exit 1: 7 left of T, at the minimum", lote("T", "1", "L1", kCad), true, QString()},
        {"batch of 8, exit 8: below T's minimum", lote("T", "8", "L1", kCad), true, kMinimo + t, true},
        {"batch of 8, exit 8.0001", lote("T", "8.0001", "L1", kCad), false, QStringLiteral("No hay Stock Suficiente del Lote L1") + t},
        {"batch in another warehouse", lote("T", "1", "L2", kCad), false, QStringLiteral("No hay Stock Suficiente del Lote L2") + t},
        {"batch of 8, edited line of 2 -> 10", lote("T", "10", "L1", kCad), true, kMinimo + t, true, false,
         Partida("T", "ALM", "2", "l1", kCad)},
        {"edited line of another expiry date", lote("T", "10", "L1", kCad), false,
         QStringLiteral("No hay Stock Suficiente del Lote L1") + t, false, false,
         Partida("T", "ALM", "2", "L1", kHoy)},
        // Products without batches: only exits, only with ComprobarStock,
        // only when the product warns.
        {"entry", salida("P", "-5"), true, QString()},
        {"entry while the stock is below 0", salida("R", "-5"), true, QString()},
        {"without ComprobarStock", sinComprobar(salida("P", "12")), true, QString()},
        {"the product does not warn", salida("N", "12"), true, QString()},
        // A variant's own stock: six red, four blue.
        {"red variant, exit 6", variante("ROJO", "6"), true, kCero + Lineas("V", "Variantes ROJO"), true},
        {"blue variant, exit 6", variante("AZUL", "6"), false,
         QStringLiteral("Stock Insuficiente (Stock Actual:  4)") + Lineas("V", "Variantes AZUL")},
    };
    for (const TCaso& c : casos) {
        masters::RegistroEmpresaActiva().PermiteSalidaStockNegativo = c.Permite;
        SetPeriodo(c.Periodo);
        TkxScriptedQuestions questions;
        questions.Answers = {2};
        TqzStock check(nullptr, conn.get());
        check.SetLineaAnterior(c.Anterior);
        // With Informar off the verdict comes back and nothing is shown.
        TMovimientoStock callado = c.Movimiento;
        callado.Informar = false;
        EXPECT_EQ(check.CheckMovimiento(callado), c.Admitido) << c.Nombre;
        EXPECT_EQ(check.Mensajes().toStdString(), c.Mensajes.toStdString()) << c.Nombre;
        EXPECT_EQ(check.Rechazado(), !c.Admitido) << c.Nombre;
        EXPECT_TRUE(questions.Asked.isEmpty()) << c.Nombre;
        // With Informar on a refusal raises its text and a warning asks.
        QString raised;
        bool admitido = false;
        try {
            admitido = check.CheckMovimiento(c.Movimiento);
        } catch (const EStop& e) {
            raised = e.Message();
        }
        if (c.Admitido) {
            EXPECT_TRUE(admitido || c.Movimiento.Producto.isEmpty()) << c.Nombre;
            EXPECT_TRUE(raised.isEmpty()) << c.Nombre;
        } else {
            EXPECT_EQ(raised.toStdString(), c.Mensajes.toStdString()) << c.Nombre;
        }
        EXPECT_EQ(questions.Asked.size(), c.Pregunta ? 1 : 0) << c.Nombre;
        if (c.Pregunta && !questions.Asked.isEmpty()) EXPECT_EQ(questions.Asked[0].Message, c.Mensajes) << c.Nombre;
    }
}

// Any warning while the connection is inside a transaction is raised, never
// asked; a refusal too.
TEST_F(StockCheck, InsideATransactionNothingIsAsked)
{
    TqzStock check(nullptr, conn.get());
    for (const char* unidades : {"10", "6", "12"}) {
        TkxScriptedQuestions questions;
        QString raised;
        RunInTransaction(*conn, [&] {
            try {
                check.CheckMovimiento({.Producto = QStringLiteral("P"), .Almacen = QStringLiteral("ALM"), .Unidades = M(unidades),
                                       .Fecha = kHoy, .Informar = true, .ComprobarStock = true});
            } catch (const EStop& e) {
                raised = e.Message();
            }
        });
        EXPECT_TRUE(questions.Asked.isEmpty()) << unidades;
        EXPECT_EQ(raised, check.Mensajes()) << unidades;
        EXPECT_EQ(raised.isEmpty(), QLatin1String(unidades) == QLatin1String("6")) << unidades;
    }
}

// The question: a confirmation captioned with the product's name, the three
// choices with the first preselected; "&Continuar con la salida" accepts,
// "&Cancelar" and closing it stop silently, "&Ver Stocks" opens the stock
// window (the batch picker for a product traced by batches) on the product
// and stops silently.
TEST_F(StockCheck, TheWarningsQuestion)
{
    TqzStock check(nullptr, conn.get());
    const TMovimientoStock cero{.Producto = QStringLiteral("P"), .Almacen = QStringLiteral("ALM"), .Unidades = M("10"),
                                .Fecha = kHoy, .Informar = true, .ComprobarStock = true};
    const TMovimientoStock caducado{.Producto = QStringLiteral("C"), .Almacen = QStringLiteral("ALM"), .Lote = QStringLiteral("L1"),
                                    .FechaCaducidad = kHoy, .Unidades = M("1"), .Fecha = kHoy, .Informar = true};
    {
        TkxScriptedQuestions questions;
        questions.Answers = {2};
        EXPECT_TRUE(check.CheckMovimiento(cero));
        ASSERT_EQ(questions.Asked.size(), 1);
        const TkxScriptedQuestions::TAsked& a = questions.Asked[0];
        EXPECT_TRUE(a.Options);
        EXPECT_EQ(a.Kind, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(a.Caption, QStringLiteral("Producto P"));
        EXPECT_EQ(a.OptionTexts, (QStringList{"&Ver Stocks", "&Cancelar", "&Continuar con la salida"}));
        EXPECT_EQ(a.OptionIndex, 0);
    }
    for (int answer : {1, -1}) {
        TkxScriptedQuestions questions;
        questions.Answers = {answer};
        EXPECT_THROW(check.CheckMovimiento(cero), EAbort) << answer;
    }
    EXPECT_TRUE(opened.isEmpty());
    for (const TMovimientoStock& m : {cero, caducado}) {
        TkxScriptedQuestions questions;
        questions.Answers = {0};
        EXPECT_THROW(check.CheckMovimiento(m), EAbort) << m.Producto.toStdString();
    }
    EXPECT_EQ(opened, (QStringList{"TqzPR032:P", "TqzPR002F:C"}));
}

// The protected date is read from the company record once per reader and
// kept; a date equal to it passes, and so does any date without one.
TEST_F(StockCheck, TheProtectedPeriod)
{
    SetPeriodo(QDate(2026, 3, 1));
    TqzPeriodoProtegidoAlmacen2 periodo(nullptr, conn.get());
    EXPECT_EQ(periodo.GetFecha().date(), QDate(2026, 3, 1));
    try {
        periodo.CheckFecha(-1, Dia(2026, 2, 28));
        ADD_FAILURE() << "not refused";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message().toStdString(), kPeriodo.toStdString());
    }
    EXPECT_NO_THROW(periodo.CheckFecha(-1, Dia(2026, 3, 1)));
    EXPECT_NO_THROW(periodo.CheckFecha(-1, QDateTime()));
    // A later change is seen by readers made afterwards.
    SetPeriodo(QDate());
    EXPECT_THROW(periodo.CheckFecha(1, Dia(2026, 2, 28)), EStop);
    TqzPeriodoProtegidoAlmacen2 nuevo(nullptr, conn.get());
    EXPECT_NO_THROW(nuevo.CheckFecha(1, Dia(2000, 1, 1)));
    EXPECT_FALSE(nuevo.GetFecha().isValid());
}

// A document's date checked by the checker goes through its reader of the
// stored date: the date the program holds in memory for the open company
// plays no part.
TEST_F(StockCheck, TheCheckersDateCheckReadsTheStoredDate)
{
    const QDate saved = ProtectedPeriodDate();
    SetProtectedPeriodDate(QDate());
    SetPeriodo(QDate(2026, 3, 1));
    TqzStock check(nullptr, conn.get());
    struct TFecha {
        QDateTime Fecha;
        bool Rechazada;
    };
    for (const TFecha& f : {TFecha{Dia(2026, 2, 28), true}, TFecha{QDateTime(QDate(2026, 2, 28), QTime(23, 59)), true},
                            TFecha{Dia(2026, 3, 1), false}, TFecha{Dia(2026, 3, 2), false}, TFecha{QDateTime(), false}}) {
        SCOPED_TRACE(f.Fecha.toString(Qt::ISODate).toStdString());
        try {
            check.CheckFecha(f.Fecha);
            EXPECT_FALSE(f.Rechazada);
        } catch (const EStop& e) {
            EXPECT_TRUE(f.Rechazada);
            EXPECT_EQ(e.Message().toStdString(), kPeriodo.toStdString());
        }
    }
    // No stored date: a date in memory refuses nothing.
    SetPeriodo(QDate());
    SetProtectedPeriodDate(QDate(2026, 12, 31));
    EXPECT_NO_THROW(TqzStock(nullptr, conn.get()).CheckFecha(Dia(2026, 3, 1)));
    SetProtectedPeriodDate(saved);
}

TEST_F(StockCheck, AnInactiveWarehouseIsRaisedWhenAsked)
{
    TqzStock check(nullptr, conn.get());
    EXPECT_TRUE(check.CheckAlmacenActivo(QString(), true));
    EXPECT_TRUE(check.CheckAlmacenActivo(QStringLiteral("ALM"), true));
    EXPECT_TRUE(check.CheckAlmacenActivo(QStringLiteral("NINGUNO"), true));
    EXPECT_FALSE(check.CheckAlmacenActivo(QStringLiteral("VIEJO"), false));
    EXPECT_EQ(check.Mensajes(), QStringLiteral("Almacén Inactivo. \r\n\r\nNo se permiten movimientos en el Almacén: VIEJO."));
    EXPECT_THROW(check.CheckAlmacenActivo(QStringLiteral("VIEJO"), true), EStop);
}

// What the check reads of a product: an unknown product and an unknown
// warehouse pass; the net cost is the standard cost less each discount as a
// percentage of it (not one after the other) plus the surcharges:
// 100 - 10 - 10 + 1 + 2 = 83.
TEST_F(StockCheck, TheProductItReads)
{
    TqzStock check(nullptr, conn.get());
    const TStockProducto e = check.LeerProducto(QStringLiteral("E"), QStringLiteral("VIEJO"));
    EXPECT_EQ(e.Nombre, QStringLiteral("Estandar"));
    EXPECT_EQ(e.CosteNeto.ToSqlText(), M("83").ToSqlText());
    EXPECT_FALSE(e.AlmacenActivo);
    EXPECT_TRUE(e.AvisaFaltaStock);
    const TStockProducto t = check.LeerProducto(QStringLiteral("T"), QStringLiteral("NINGUNO"));
    EXPECT_TRUE(t.Trazabilidad);
    EXPECT_TRUE(t.AlmacenActivo);
    EXPECT_TRUE(check.LeerProducto(QStringLiteral("B"), QStringLiteral("ALM")).Bloqueado);
    const TStockProducto x = check.LeerProducto(QStringLiteral("X"), QStringLiteral("VIEJO"));
    EXPECT_FALSE(x.Trazabilidad || x.AvisaFaltaStock || x.Bloqueado);
    EXPECT_TRUE(x.AlmacenActivo);
    EXPECT_TRUE(x.Nombre.isEmpty());
    EXPECT_EQ(check.GetStock(QStringLiteral("Q"), QStringLiteral("ALM")).ToSqlText(), M("2").ToSqlText());
    EXPECT_EQ(check.GetStock(QStringLiteral("T"), QStringLiteral("ALM")).ToSqlText(), M("8").ToSqlText());
}

// The batch's cost: (5 × 2 + 3 × 4) / 8 = 2.75, its entries weighed by
// their quantity, in any warehouse; a batch whose entries add up to 0 costs
// 0; else the average cost of the product in the warehouse; else its last
// cost, taken positive; else its net standard cost.
TEST_F(StockCheck, TheMovementsCost)
{
    Move("T", "ALM", 0, "4", "L0", kCad, "5");
    Move("T", "ALM", 0, "-4", "L0", kCad, "6");
    TqzStock check(nullptr, conn.get());
    struct TCase {
        const char* Producto;
        const char* Almacen;
        const char* Lote;
        QDateTime Caducidad;
        const char* Coste;
    };
    const TCase cases[] = {
        {"T", "ALM", "L1", kCad, "2.75"}, {"T", "NORTE", "L1", kCad, "2.75"}, {"T", "ALM", "L1", kHoy, "0"},
        {"T", "ALM", "L0", kCad, "0"},    {"P", "ALM", nullptr, {}, "3.5"},    {"P", "NORTE", nullptr, {}, "0"},
        {"U", "ALM", nullptr, {}, "2.4"}, {"E", "ALM", nullptr, {}, "83"},    {"", "ALM", nullptr, {}, "0"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(check.GetCosteMovimiento(QLatin1String(c.Producto), QLatin1String(c.Almacen), c.Lote ? QLatin1String(c.Lote) : QString(),
                                           c.Caducidad)
                      .ToSqlText()
                      .toStdString(),
                  M(c.Coste).ToSqlText().toStdString())
            << c.Producto << ' ' << c.Almacen << ' ' << (c.Lote ? c.Lote : "");
    EXPECT_EQ(GetCosteVenta(conn.get(), 1, QStringLiteral("U"), QStringLiteral("ALM")).ToSqlText(), M("2.4").ToSqlText());
    EXPECT_EQ(GetCosteVenta(conn.get(), 1, QStringLiteral("U"), QStringLiteral("NORTE")).ToSqlText(), M("2.4").ToSqlText());
    EXPECT_EQ(GetCosteVenta(conn.get(), 1, QStringLiteral("X"), QStringLiteral("ALM")).ToSqlText(), M("0").ToSqlText());
}

} // namespace
