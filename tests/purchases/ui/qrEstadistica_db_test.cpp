// The purchase statistics by period ("Estadística Compras Productos",
// PV505, and "Estadística por Proveedor", PV506) on both backends, run to
// the screen and read from the engine's lines as they show. The notes:
// P1 10 units in January 2023, 5 in February 2023 and 4 in January 2022;
// P2 7 in March 2023 only; an April 2023 note of P1 (3) and a 2021 note
// (9) that no range here reads. By hand: 2023 against 2022 by month gives
// P1 15 against 4 (a deviation of (15 - 4) x 100 / 4 = 275), P2 7 against
// nothing (100), and the report 22 against 4 (450). "Trimestre 1" is the
// first quarter of the clock's year. Daily statistics over 170 days show
// the first 159 and say so in the title. A line's drill-down takes the
// clicked column's dates. A picture of the table is saved.
#include "purchases/ui/qzPV505.h"

#include "framework/data/kxClock.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "listadosComprasFixture.h"
#include "purchases/ui/qrEstadistica.h"
#include "support/ui/kxTestShots.h"

using namespace purchases;

namespace {

std::string J(const QStringList& l) { return l.join(u'\n').toStdString(); }

class EstadisticaComprasPorPeriodo : public ListadosCompras {
protected:
    void SetUp() override
    {
        ListadosCompras::SetUp();
        SetCurrentDateTime(QDateTime(QDate(2023, 6, 15), QTime(10, 0)));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Harinas del Norte'), (1, 8, 'Sacos Sur')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Trigo'), (1, 'P2', 'O''Brien Sacos')"));
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                                              "(1, 'A1', '2023-01-10 00:00:00', 7, 1), (1, 'A2', '2023-02-20 00:00:00', 7, 1), "
                                              "(1, 'A3', '2022-01-05 00:00:00', 8, 1), (1, 'A4', '2023-03-01 00:00:00', 8, 1), "
                                              "(1, 'A5', '2023-04-03 00:00:00', 7, 1), (1, 'A6', '2021-01-05 00:00:00', 7, 1)"));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Unidades, Cantidad, Importe) VALUES "
                            "(1, 'A1', 1, 'P1', 10, 10, 100), (1, 'A2', 1, 'P1', 5, 5, 50), (1, 'A3', 1, 'P1', 4, 4, 40), "
                            "(1, 'A4', 1, 'P2', 7, 7, 70), (1, 'A5', 1, 'P1', 3, 3, 30), (1, 'A6', 1, 'P1', 9, 9, 90)"));
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        ListadosCompras::TearDown();
    }
    static void Opcion(TkxModuleLinesReport* w, const char* nombre, const Variant& valor)
    {
        w->Report()->Options.FindByName(QString::fromLatin1(nombre))->SetValue(valor);
    }
};

TEST_F(EstadisticaComprasPorPeriodo, TwoYearsByMonthWithThePreviousYearBesideEachMonth)
{
    auto* w = Ventana<TqzPV505>("TqzPV505");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Estadística Compras Productos"));
    Opcion(w, "PeriodoActual", Variant(QStringLiteral("01-01-2023..31-03-2023")));
    TLineReport* e = Correr(w);
    ASSERT_NE(e, nullptr) << J(asked);
    EXPECT_EQ(Columnas(e), (QStringList{"AlbaranesComprasLin_Producto", "Productos_Nombre", "_TotalUnidades", "_TotalUnidades_B",
                                        "_TotalDesv", "2023/ 1", "2022/ 1", "2023/ 2", "2022/ 2", "2023/ 3", "2022/ 3"}));
    // The captions: the year, a line break and the month; the previous
    // year's in teal, the deviation in navy.
    EXPECT_EQ(Columna(e, QStringLiteral("2023/ 1"))->Title().Caption(), QStringLiteral("2023\nene"));
    EXPECT_EQ(Columna(e, QStringLiteral("2022/ 1"))->Title().Caption(), QStringLiteral("2022\nene"));
    EXPECT_EQ(Columna(e, QStringLiteral("_TotalUnidades_B"))->Title().Caption(), QStringLiteral("(Ant)\nTotal"));
    EXPECT_EQ(Columna(e, QStringLiteral("_TotalDesv"))->Title().Caption(), QStringLiteral("% Desvio"));
    for (const char* anterior : {"2022/ 1", "2022/ 2", "2022/ 3", "_TotalUnidades_B"})
        EXPECT_EQ(Columna(e, QString::fromLatin1(anterior))->Font().Color, 0x008080u) << anterior;
    EXPECT_EQ(Columna(e, QStringLiteral("2023/ 1"))->Font().Color, 0x000000u);
    EXPECT_EQ(Columna(e, QStringLiteral("_TotalDesv"))->Font().Color, 0x000080u);
    CerrarVista(w);
    const QStringList lineas = Ver(w);
    EXPECT_EQ(lineas, (QStringList{"D|P1|Trigo|15,00|4,00|275,00|10,00|4,00|5,00|0,00|0,00|0,00",
                                   "D|P2|O'Brien Sacos|7,00|0,00|100,00|0,00|0,00|0,00|0,00|7,00|0,00",
                                   "T|||22,00|4,00|450,00|10,00|4,00|5,00|0,00|7,00|0,00"}))
        << J(lineas) << J(asked);
    auto* preview = qobject_cast<QWidget*>(w->Report()->Preview());
    ASSERT_NE(preview, nullptr);
    QWidget* marco = preview->parentWidget() ? preview->parentWidget() : preview;
    marco->resize(1180, 360);
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(marco, KxScreenshotPath(QStringLiteral("pv505_estadistica_") + Backend() + QStringLiteral(".png"))));
    CerrarVista(w);

    // "Solo Totales": the report's total alone.
    Opcion(w, "SoloTotales", Variant(true));
    EXPECT_EQ(Ver(w), (QStringList{"T|||22,00|4,00|450,00|10,00|4,00|5,00|0,00|7,00|0,00"})) << J(asked);
    CerrarVista(w);
    Opcion(w, "SoloTotales", Variant(false));

    // Without comparing: the current months only, no previous columns.
    Opcion(w, "Comparativo", Variant(0));
    e = Correr(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Columnas(e).mid(2), (QStringList{"_TotalUnidades", "2023/ 1", "2023/ 2", "2023/ 3"}));
    CerrarVista(w);
    FreeModule(w);
}

// "Trimestre 1" is 1 January to 31 March of the clock's year, and a year
// back; a filter text with an apostrophe finds its product (bound, never
// written into the statement); the supplier window has a line per
// supplier.
TEST_F(EstadisticaComprasPorPeriodo, ANamedPeriodAndTheUsersFiltersBySupplierAndProduct)
{
    auto* w = Ventana<TqzPV505>("TqzPV505");
    ASSERT_NE(w, nullptr);
    Opcion(w, "PeriodoActual", Variant(QStringLiteral("Trimestre 1")));
    w->report->Filters.Add(QStringLiteral("Productos"), QStringLiteral("Nombre"))->Expression = QStringLiteral("O'Brien*");
    const QStringList lineas = Ver(w);
    EXPECT_EQ(w->report->Desde(), QDate(2023, 1, 1));
    EXPECT_EQ(w->report->Hasta(), QDate(2023, 3, 31));
    EXPECT_EQ(w->report->DesdeAnterior(), QDate(2022, 1, 1));
    EXPECT_EQ(w->report->HastaAnterior(), QDate(2022, 3, 31));
    EXPECT_EQ(lineas, (QStringList{"D|P2|O'Brien Sacos|7,00|0,00|100,00|7,00|0,00", "T|||7,00|0,00|100,00|7,00|0,00"})) << J(lineas) << J(asked);
    CerrarVista(w);
    FreeModule(w);

    auto* p = Ventana<TqzPV506>("TqzPV506");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Title(), QStringLiteral("Estadística por Proveedor"));
    Opcion(p, "PeriodoActual", Variant(QStringLiteral("01-01-2023..31-12-2023")));
    Opcion(p, "IntervaloPeriodos", Variant(4));
    // Supplier 7: 10 + 5 + 3 in 2023, nothing in 2022; supplier 8: 7 in
    // 2023 against 4 in 2022.
    const QStringList proveedores = Ver(p);
    EXPECT_EQ(proveedores, (QStringList{"D|7|Harinas del Norte|18,00|0,00|100,00|18,00|0,00",
                                        "D|8|Sacos Sur|7,00|4,00|75,00|7,00|4,00", "T|||25,00|4,00|525,00|25,00|4,00"}))
        << J(proveedores) << J(asked);
    TLineReport* e = p->Report()->Engine();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Columnas(e).mid(5), (QStringList{"2023/", "2022/"}));
    CerrarVista(p);
    FreeModule(p);
}

// More than 159 days: the first 159 columns, and the title says that the
// others were left out; the weeks of the same notes by the program's rule.
TEST_F(EstadisticaComprasPorPeriodo, PeriodsPastThe159thAreSaidInTheTitle)
{
    QStringList cab, lin;
    for (int i = 0; i < 170; ++i) {
        const QString numero = QStringLiteral("D%1").arg(i, 3, 10, QChar(u'0'));
        cab << QStringLiteral("(1, '%1', '%2 00:00:00', 7, 1)").arg(numero, QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate));
        lin << QStringLiteral("(1, '%1', 1, 'P1', 1, 1, 1)").arg(numero);
    }
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES ") +
                               cab.join(u','));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Unidades, Cantidad, Importe) VALUES ") +
         lin.join(u','));
    auto* w = Ventana<TqzPV505>("TqzPV505");
    ASSERT_NE(w, nullptr);
    Opcion(w, "PeriodoActual", Variant(QStringLiteral("01-01-2024..31-12-2024")));
    Opcion(w, "IntervaloPeriodos", Variant(0));
    Opcion(w, "Comparativo", Variant(0));
    TLineReport* e = Correr(w);
    ASSERT_NE(e, nullptr) << J(asked);
    const QStringList columnas = Columnas(e).mid(3);
    ASSERT_EQ(columnas.size(), 159);
    EXPECT_EQ(columnas.first(), QStringLiteral("2024/ 1/ 1"));
    // 1 January 2024 and 158 days later: 7 June.
    EXPECT_EQ(columnas.last(), QStringLiteral("2024/ 6/ 7"));
    EXPECT_EQ(Columna(e, QStringLiteral("2024/ 1/ 1"))->Title().Caption(), QStringLiteral("lunes\n01.01.24"));
    QStringList titulos;
    for (const auto& t : e->Titles()) titulos << t->Caption;
    EXPECT_TRUE(titulos.join(u'|').contains(QStringLiteral("Columnas omitidas"))) << J(titulos);
    EXPECT_TRUE(titulos.join(u'|').contains(QStringLiteral("11 periodos"))) << J(titulos);
    CerrarVista(w);

    // Weeks: 170 days from Monday 1 January are weeks 1 to 25 (the last,
    // from 17 June, holding 18 June).
    Opcion(w, "IntervaloPeriodos", Variant(1));
    e = Correr(w);
    ASSERT_NE(e, nullptr) << J(asked);
    const QStringList semanas = Columnas(e).mid(3);
    ASSERT_EQ(semanas.size(), 25) << J(semanas);
    EXPECT_EQ(semanas.first(), QStringLiteral("2024/ 1"));
    EXPECT_EQ(semanas.last(), QStringLiteral("2024/25"));
    EXPECT_EQ(Columna(e, QStringLiteral("2024/25"))->Title().Caption(), QStringLiteral("17.06.24 23.06.24"));
    titulos.clear();
    for (const auto& t : e->Titles()) titulos << t->Caption;
    EXPECT_FALSE(titulos.join(u'|').contains(QStringLiteral("Columnas omitidas"))) << J(titulos);
    CerrarVista(w);
    FreeModule(w);
}

// "Valor en": a May 2025 note at the rate 1.5 with two lines of P1, 3 and
// 1 units, quantities 4 and 2, 3 and 2 to invoice, amounts 100 and 50,
// carriage 10 on the first. By hand: 150 x 1.5 = 225 in the local
// currency, less 10 x 1.5 of carriage 210; 225 over the 5 to invoice 45,
// over the quantity of 6 37.5.
TEST_F(EstadisticaComprasPorPeriodo, WhatIsSummedByValorEn)
{
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                                          "(1, 'M1', '2025-05-05 00:00:00', 7, 1.5)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Unidades, Cantidad, CantAFacturar, Importe, "
                        "CostePortes) VALUES (1, 'M1', 1, 'P1', 3, 4, 3, 100, 10), (1, 'M1', 2, 'P1', 1, 2, 2, 50, 0)"));
    auto* w = Ventana<TqzPV505>("TqzPV505");
    ASSERT_NE(w, nullptr);
    Opcion(w, "PeriodoActual", Variant(QStringLiteral("01-05-2025..31-05-2025")));
    Opcion(w, "Comparativo", Variant(0));
    const char* valores[] = {"4,00", "6,00", "225,00", "210,00", "5,00", "1,00", "45,00", "37,50"};
    for (int magnitud = 0; magnitud < 8; ++magnitud) {
        SCOPED_TRACE(magnitud);
        Opcion(w, "Magnitud", Variant(magnitud));
        const QString v = QString::fromLatin1(valores[magnitud]);
        EXPECT_EQ(Ver(w), (QStringList{QStringLiteral("D|P1|Trigo|") + v + u'|' + v, QStringLiteral("T|||") + v + u'|' + v})) << J(asked);
        CerrarVista(w);
    }
    FreeModule(w);
}

// The drill-down: a month's column its month, "(Ant) Total" the range a
// year back, any other column the current range; the user's filters go
// along except those on the key and the date.
TEST_F(EstadisticaComprasPorPeriodo, TheDrillDownTakesTheClickedColumnsDates)
{
    auto* w = Ventana<TqzPV505>("TqzPV505");
    ASSERT_NE(w, nullptr);
    Opcion(w, "PeriodoActual", Variant(QStringLiteral("01-01-2023..31-03-2023")));
    w->report->Filters.Add(QStringLiteral("Productos"), QStringLiteral("Nombre"))->Expression = QStringLiteral("T*");
    w->report->Filters.Add(QStringLiteral("AlbaranesComprasLin"), QStringLiteral("Producto"))->Expression = QStringLiteral("P*");
    ASSERT_NE(Correr(w), nullptr);
    CerrarVista(w);
    QList<TqrEstadistica::TDetalle> abiertos;
    w->report->AbrirDetalle = [&](const TqrEstadistica::TDetalle& d) { abiertos << d; };
    const auto texto = [](const TqrEstadistica::TDetalle& d) {
        QStringList l{d.Ventana, d.Clave.ToString()};
        for (const auto& f : d.Filtros) l << f.Tabla + u'.' + f.Campo + u'=' + f.Texto;
        return l.join(u'|');
    };
    const struct {
        const char *columna, *esperado;
    } casos[] = {
        {"2023/ 2", "TqzPR002HC|P1|Productos.Nombre=T*|AlbaranesComprasLin.Producto=P1|AlbaranesComprasCab.Fecha=01-02-2023..28-02-2023"},
        {"2022/ 1", "TqzPR002HC|P1|Productos.Nombre=T*|AlbaranesComprasLin.Producto=P1|AlbaranesComprasCab.Fecha=01-01-2022..31-01-2022"},
        {"_TotalUnidades_B",
         "TqzPR002HC|P1|Productos.Nombre=T*|AlbaranesComprasLin.Producto=P1|AlbaranesComprasCab.Fecha=01-01-2022..31-03-2022"},
        {"_TotalUnidades", "TqzPR002HC|P1|Productos.Nombre=T*|AlbaranesComprasLin.Producto=P1|AlbaranesComprasCab.Fecha=01-01-2023..31-03-2023"},
    };
    for (const auto& c : casos) EXPECT_EQ(texto(w->report->Detalle(QStringLiteral("P1"), QString::fromLatin1(c.columna))), QString::fromLatin1(c.esperado));
    w->report->DrillDown(QStringLiteral("P1"));
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_EQ(abiertos[0].Ventana, QStringLiteral("TqzPR002HC"));
    FreeModule(w);

    auto* p = Ventana<TqzPV506>("TqzPV506");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(texto(p->report->Detalle(QStringLiteral("7"), QString())), QStringLiteral("TqzPV002H|7|AlbaranesComprasCab.ComProveedor=7"));
    EXPECT_EQ(texto(p->report->Detalle(QStringLiteral("x"), QString())), QStringLiteral("TqzPV002H|0|AlbaranesComprasCab.ComProveedor=0"));
    FreeModule(p);
}

} // namespace
