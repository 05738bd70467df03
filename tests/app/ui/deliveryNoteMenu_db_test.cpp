// A delivery note typed as a new user types it, through the menus, on a new
// database whose first company the program itself made: the user gives the
// VAT types their surcharge, sets the company's weight barcodes, makes a
// customer in regime 1 ("Con Recargo") with a special price, a product
// with variants, a kit and a product sold by weight; "Ventas > Albaranes >
// Entrar" opens "Albarán Venta", "Nuevo" starts a note, the customer is
// typed and the lines are typed into the window's lines (by code, the
// variants through the picker its quantity's button opens, the kit, the
// weight label in the product column), with the keys only. The totals
// panel shows the totals worked out by hand; a positive line in the
// credit-note series is refused; the stock after a stored, changed and
// deleted line is the stock reader's.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/dmAlbaranesVentas.h"
#include "products/ui/qzPR002VU.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE302.h"
#include "tax/ui/qzZEV590.h"
#include "stock/qmStock.h"

#include <QMdiSubWindow>

inline void PrintTo(const Money& m, std::ostream* os) { *os << m.ToSqlText().toStdString(); }

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class DeliveryNoteMenu : public KxDatedMenuWalk {
protected:
    DeliveryNoteMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void TearDown() override
    {
        sales::SalesOptions().SerieAbonos = savedSerieAbonos;
        KxDatedMenuWalk::TearDown();
    }

    // What the new user sets up after the program made the company: the
    // surcharges of the shipped VAT types, the company's weight labels
    // ("21", product 5 digits, weight 5 digits, decimals from the third),
    // the customer, the products and the counters of the notes.
    void Datos()
    {
        Exec(QStringLiteral("UPDATE TiposIVA SET RE = 5.2 WHERE Empresa = %1 AND Nombre = 'Normal'").arg(e));
        Exec(QStringLiteral("UPDATE TiposIVA SET RE = 1.4 WHERE Empresa = %1 AND Nombre = 'Reducido'").arg(e));
        const char* parametros[][2] = {{"EANPesoDigitosPrefijo", "21"}, {"EANPesoCodigoLong", "5"}, {"EANPesoPesoLong", "5"},
                                       {"EANPesoPesoPosDecimales", "3"}, {"AvisaStockNegativo", "0"}};
        for (const auto& p : parametros)
            masters::SetParametroEmpresa(form->Connection(), e, QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
        masters::LoadActiveCompanySettings(form->Connection());
        ClienteContado("Bar Recargo", 1);
        Productos({{"P1", "Tornillo", "Normal", "10"},
                   {"PV", "Camiseta", "Normal", "5"},
                   {"KIT", "Caja montaje", "Normal", "20"},
                   {"12345", "Queso al peso", "Reducido", "8"},
                   {"P10", "Aceite", "Reducido", "3"}});
        // The customer's special price of P1: 8.00 instead of 10.00.
        Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio) VALUES (%1, 1, 'P1', 8)").arg(e));
        // PV in sizes S, M and L.
        Exec(QStringLiteral("UPDATE Productos SET DimVariantes = 1 WHERE Empresa = %1 AND Codigo = 'PV'").arg(e));
        for (const char* talla : {"S", "M", "L"})
            Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (%1, 'PV', 1, '%2')")
                     .arg(e)
                     .arg(QLatin1String(talla)));
        // KIT: two P10 and one P1.
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (%1, 'KIT', 10000, 'P10', 2)").arg(e));
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (%1, 'KIT', 20000, 'P1', 1)").arg(e));
        // 12345 is sold by the kilo.
        Exec(QStringLiteral("UPDATE Productos SET UnidadMedidaBase = 'KG', UnidadMedidaVenta = 'KG' WHERE Empresa = %1 AND Codigo = '12345'").arg(e));
        for (int serie : {1, 2})
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 9, %2, %3, '%4')")
                     .arg(e)
                     .arg(serie)
                     .arg(Fecha(QDate(2000, 1, 1)), serie == 1 ? QStringLiteral("A0000") : QStringLiteral("B0000")));
    }
    // A line typed in the lines grid: the product, the quantity (when
    // given), Down stores it and starts the next.
    void Linea(const char* producto, const char* cantidad)
    {
        TabHasta(grid, QStringLiteral("Producto"));
        Teclear(QString::fromLatin1(producto));
        if (*cantidad) {
            TabHasta(grid, QStringLiteral("Cantidad"));
            Teclear(QString::fromLatin1(cantidad));
        }
        Tecla(Qt::Key_Down);
    }
    // What the totals panel shows.
    QString Total(const char* nombre) { return Muestra(w, QString::fromLatin1(nombre)); }
    Money Stock(const char* producto)
    {
        stock::TqzGetStock s(nullptr, form->Connection());
        return s.Execute(e, QString::fromLatin1(producto), almacen);
    }

    sales::TqzVE302* w = nullptr;
    TkxBaseDBGrid* grid = nullptr;
    QString almacen;
    int32_t savedSerieAbonos = sales::SalesOptions().SerieAbonos;
};

TEST_F(DeliveryNoteMenu, ANoteTypedByANewUserGivesTheTotalsWorkedOutByHand)
{
    TGestorVentanas gestor;
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();

    // F6 ("Nuevo"): the centre's series and warehouse; the customer typed.
    w = KxNuevoAlbaranVenta(form.get(), QStringLiteral("1"));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Albarán Venta"));
    EXPECT_EQ(Muestra(w, QStringLiteral("VenNombre")), QStringLiteral("Bar Recargo")) << J(messages);
    almacen = Muestra(w, QStringLiteral("Almacen"));
    EXPECT_EQ(almacen, QStringLiteral("Central"));
    // The NIF's button: the tax agency's check opens on the note's customer
    // (kind NIF, its identifier and name), Esc closes it.
    QString verificar;
    KxWhenShown<tax::TqzZEV590>(form.get(), [&verificar](tax::TqzZEV590* v) {
        for (const char* fila : {"Tipo ID", "NIF", "Nombre Fiscal"})
            verificar += FilaTitulada(v, QString::fromUtf8(fila))->GetDisplayText() + u'|';
        verificar += v->DisplayTitle();
        CerrarConEsc(v);
    });
    TkxMaskDBEdit* nif = Campo(w, QStringLiteral("NIF"));
    ASSERT_NE(nif, nullptr);
    Clic(nif, QPoint(nif->width() - 6, nif->height() / 2));
    QTest::qWait(30);
    EXPECT_EQ(verificar.toStdString(), "NIF|12345678Z|Bar Recargo|Vertificar NIF en en Agencia Triburaria") << J(messages);
    ActivarVentana(form.get(), w);
    messages.clear();
    grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));

    Linea("P1", "2");
    // PV: the size M typed, the button of the quantity opens the variant
    // picker, where the user types 2 of S, 1 of M and 3 of L and presses
    // F4 ("Guardar y Cerrar"); each size is a line.
    QStringList tallas;
    KxWhenShown<products::TqzPR002VU>(form.get(), [&](products::TqzPR002VU* v) {
        QTest::qWait(50);
        TkxBaseDBGrid* g = Rejilla(v, QStringLiteral("Unidades"));
        tallas = KxFilasRejilla(g, {QStringLiteral("Variante")});
        kxpaseo::ClicActual(g);
        Tecla(Qt::Key_Home, Qt::ControlModifier);
        const QMap<QString, QString> cantidades{{QStringLiteral("S"), QStringLiteral("2")},
                                                {QStringLiteral("M"), QStringLiteral("1")},
                                                {QStringLiteral("L"), QStringLiteral("3")}};
        for (const QString& talla : tallas) {
            Teclear(cantidades.value(talla));
            Tecla(Qt::Key_Down);
        }
        Tecla(Qt::Key_F4);
    });
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("PV"));
    TabHasta(grid, QStringLiteral("Atributo1"));
    Teclear(QStringLiteral("M"));
    KxBotonCelda(grid, QStringLiteral("Cantidad"));
    ASSERT_EQ(tallas.size(), 3) << J(tallas);
    Linea("KIT", "1");
    // The weight label in the product column: 1.234 kg of 12345, stored,
    // a new line started.
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("2112345012346"));
    Tecla(Qt::Key_Tab);
    Linea("P10", "4");
    Linea("P1", "1");
    Linea("P10", "2");
    Linea("P1", "3");
    Tecla(Qt::Key_Escape);

    const QString numero = Muestra(w, QStringLiteral("Numero"));
    // The sizes in the picker's order, each with its quantity.
    QString pv;
    for (const QString& talla : tallas) {
        const int n = talla == QLatin1String("S") ? 2 : talla == QLatin1String("M") ? 1 : 3;
        pv += QStringLiteral("PV|%1|%2|5|%3|21|5.2|").arg(talla).arg(n).arg(5 * n);
    }
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Producto, Atributo1, Cantidad, PrecioVenta, Importe, IVA, RE FROM AlbaranesVentasLin "
                                    "WHERE Empresa = %1 AND Numero = '%2' ORDER BY Linea")
                         .arg(e)
                         .arg(numero))),
              (QStringLiteral("P1|<null>|2|8|16|21|5.2|") + pv +
                  QStringLiteral("KIT|<null>|1|20|20|21|5.2|12345|<null>|1.234|8|9.87|10|1.4|P10|<null>|4|3|12|10|1.4|"
                                 "P1|<null>|1|8|8|21|5.2|P10|<null>|2|3|6|10|1.4|P1|<null>|3|8|24|21|5.2"))
                  .toStdString())
        << J(messages);
    // By hand, two decimals:
    //   21 %: P1 2 x 8.00 = 16.00; PV 2 x 5 = 10.00, 1 x 5 = 5.00,
    //         3 x 5 = 15.00; KIT 20.00; P1 1 x 8 = 8.00; P1 3 x 8 = 24.00;
    //         base 16 + 10 + 5 + 15 + 20 + 8 + 24 = 98.00
    //   10 %: 12345 1.234 x 8.00 = 9.872 -> 9.87; P10 4 x 3 = 12.00;
    //         P10 2 x 3 = 6.00; base 9.87 + 12 + 6 = 27.87
    //   Suma Importes 98.00 + 27.87 = 125.87
    //   VAT 21 % of 98.00 = 20.58, 10 % of 27.87 = 2.787 -> 2.79;
    //   RE 5.2 % of 98.00 = 5.096 -> 5.10, 1.4 % of 27.87 = 0.39018 -> 0.39;
    //   Importe IVA (VAT and RE quotas) 20.58 + 2.79 + 5.10 + 0.39 = 28.86
    //   Total Albarán Con IVA 125.87 + 28.86 = 154.73
    EXPECT_EQ(Total("SumaImportes"), QStringLiteral("125,87"));
    EXPECT_EQ(Total("ImporteIVA"), QStringLiteral("28,86"));
    EXPECT_EQ(Total("TotalAlbaranConIVA"), QStringLiteral("154,73"));
    // The note is stored in edition for the customer in regime 1, shown as
    // such.
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Numero, Estado, Serie, RegimenIVA FROM AlbaranesVentasCab WHERE Empresa = %1").arg(e))),
              J({numero + QStringLiteral("|0|1|1")}));
    EXPECT_EQ(Muestra(w, QStringLiteral("Estado")), QStringLiteral("Edición"));
    KxSaveShot(w, "delivery_walk_albaran.png");

    // A note in the credit-note series ("B", for the invoice F-1 of 1 March)
    // takes returns only: a positive line is refused, a negative one stored.
    sales::SalesOptions().SerieAbonos = 2;
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Serie"), QStringLiteral("B"));
    Escribir(w, QStringLiteral("VenCliente"), QStringLiteral("1"));
    Escribir(w, QStringLiteral("AbonoDeFactura"), QStringLiteral("F-1"));
    Escribir(w, QStringLiteral("AbonoFechaFra"), QStringLiteral("01/03/2026"));
    messages.clear();
    Clic(grid->viewport(), QPoint(30, 10));
    Linea("P1", "1");
    EXPECT_TRUE(messages.contains(QStringLiteral("En Esta serie solo se permiten Abonos"))) << J(messages);
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("-1"));
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Escape);
    const QString abono = Muestra(w, QStringLiteral("Numero"));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT c.Serie, l.Producto, l.Cantidad, l.Importe FROM AlbaranesVentasCab c JOIN AlbaranesVentasLin l "
                                    "ON l.Empresa = c.Empresa AND l.Numero = c.Numero WHERE c.Empresa = %1 AND c.Numero = '%2'")
                         .arg(e)
                         .arg(abono))),
              "2|P1|-1|-8")
        << J(messages);
}

// The stock of P1 in the note's warehouse, read by the stock reader, after
// a line typed into the window is stored (2 units out), changed (5 units
// out) and deleted (none): by hand 0 - 2 = -2, 0 - 5 = -5, 0. The totals
// panel follows: 2 x 8.00 = 16.00, 5 x 8.00 = 40.00, nothing.
TEST_F(DeliveryNoteMenu, TheStockFollowsALineStoredChangedAndDeleted)
{
    TGestorVentanas gestor;
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    w = KxNuevoAlbaranVenta(form.get(), QStringLiteral("1"));
    ASSERT_NE(w, nullptr) << J(messages);
    almacen = Muestra(w, QStringLiteral("Almacen"));
    ASSERT_FALSE(almacen.isEmpty());
    EXPECT_EQ(Stock("P1"), Money());
    grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    Clic(grid->viewport(), QPoint(30, 10));

    Linea("P1", "2");
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(Stock("P1"), M("-2")) << J(messages);
    EXPECT_EQ(Total("SumaImportes"), QStringLiteral("16,00"));

    // The line's quantity typed over: 5; Down stores it.
    ASSERT_EQ(ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P1")), 0);
    TabHasta(grid, QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("5"));
    Tecla(Qt::Key_Down);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(Stock("P1"), M("-5")) << J(messages);
    EXPECT_EQ(Total("SumaImportes"), QStringLiteral("40,00"));

    // Ctrl+Delete on the line; "¿Borrar Línea?" answered Yes.
    SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        if (r.message == QString::fromUtf8("¿Borrar Línea?")) return int(mrYes);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });
    ASSERT_EQ(ClicFila(grid, QStringLiteral("Producto"), QStringLiteral("P1")), 0);
    Tecla(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Stock("P1"), Money()) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin WHERE Empresa = %1").arg(e)), QStringList{QStringLiteral("0")});
    // No amount: the money format leaves the total blank.
    EXPECT_EQ(Total("SumaImportes"), QString());
}

} // namespace
