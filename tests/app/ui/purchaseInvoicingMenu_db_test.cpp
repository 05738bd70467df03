// The purchase invoices of a month as a new user makes, reverses and posts
// them, through the menus, keys and clicks only, on a new database whose
// first company the program made, with two suppliers, their VAT types,
// payment method, accounting groups, the invoice counter, the ledger
// accounts the posting names and the month's delivery notes written
// beforehand: "Compras > Albaranes > Facturar" ("Facturar Albaranes
// Compra") lists the notes to invoice of supplier 7 typed in its filter,
// "Todo" ticks them with their running total, the options page takes the
// supplier's invoice number and date and "Finalizar" makes one invoice of
// them, which opens in "Factura Compras", whose "Efectos" shows its bill;
// closing it asks "¿Desea Contabilizar esta Factura?" (No). Supplier 8's
// note, found in "Compras > Albaranes > Buscar", is invoiced from its
// window's "Facturar..." (Ctrl+F). "Compras > Facturas > Retroceder" gives
// that invoice back to its note and "Compras > Facturas > Contabilizar"
// posts the other, the entry made listed in "Asientos Generados". The
// amounts expected are the notes' lines summed by plain SQL. Pictures of
// the wizard's pages, "Factura Compras" and "Efectos" are saved and
// checked.
#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/windows/kxDSheet.h"
#include "purchases/ui/qzPV301.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302C.h"
#include "purchases/ui/qzPV391.h"
#include "purchases/ui/qzPV402.h"
#include "purchases/ui/qzPV405.h"
#include "purchases/ui/qzPV412.h"
#include "purchases/ui/qzPV413.h"
#include "support/ui/kxTestShots.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PurchaseInvoicingMenu : public KxDatedMenuWalk {
protected:
    PurchaseInvoicingMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 4, 2), QTime(10, 0))) {}

    // Suppliers 7 and 8 paid at 30 days; the VAT types C21 and C10 with
    // their input accounts; the business group CMP whose goods CMPM are
    // bought on 60000001; the invoice counter of series 1; the fiscal year
    // and the accounts the posting names. Supplier 7's ten notes of March
    // (lines at 21 % and 10 %) and supplier 8's note N8.
    void Datos()
    {
        EjercicioNatural(2026);
        CuentasQueFalten({{"40000007", "Papeles del Norte"}, {"40000008", "Hierros del Sur"}, {"47200021", "IVA soportado 21"},
                          {"47200010", "IVA soportado 10"}, {"60000001", "Compras de mercaderias"}, {"76530001", "Pronto pago"},
                          {"66900001", "Financiacion"}, {"40700001", "Suplidos"}});
        for (const QString& sql : {
                 QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, NIF, TipoNIF, CuentaContable, FormaPago, "
                                "FacturarA) VALUES (%1, 7, 'Papeles del Norte', 'Papeles del Norte SL', 'B12345674', 1, '40000007', '30D', 7), "
                                "(%1, 8, 'Hierros del Sur', 'Hierros del Sur SA', 'A58818501', 1, '40000008', '30D', 8)"),
                 QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto) "
                                "VALUES (%1, '30D', 'A 30 dias', 1, 30, 0, 'Recibo')"),
                 QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE, CtaSoportado, CtaRepercutido) VALUES "
                                "(%1, 'C21', 21, 0, '47200021', '47700021'), (%1, 'C10', 10, 0, '47200010', '47700010')"),
                 QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (%1, 'CMP', 'Compras')"),
                 QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (%1, 'CMPM', 'Mercaderias')"),
                 QStringLiteral("INSERT INTO GruposContablesCtas (Empresa, GrupoContableNegocio, GrupoContableProducto, CtaCompras) VALUES "
                                "(%1, 'CMP', 'CMPM', '60000001')"),
                 QStringLiteral("DELETE FROM Contadores WHERE Empresa = %1 AND Codigo = 6")})
            Exec(sql.arg(e));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 6, 1, %2, 'FC0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 1, 1))));
        for (int n = 1; n <= 10; ++n) {
            const QString numero = QStringLiteral("N%1").arg(n, 2, 10, QLatin1Char('0'));
            Nota(numero, 7, QDate(2026, 3, 2 * n));
            Linea(numero, 10000, "C21", 21, QStringLiteral("%1.25").arg(40 + 7 * n));
            if (n % 3 != 0) Linea(numero, 20000, "C10", 10, QStringLiteral("%1.50").arg(12 + n));
        }
        Nota(QStringLiteral("N8X"), 8, QDate(2026, 3, 30));
        Linea(QStringLiteral("N8X"), 10000, "C21", 21, QStringLiteral("300"));
    }
    void Nota(const QString& numero, int proveedor, const QDate& fecha)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, ComProveedor, FrarProveedor, "
                            "ComNombre, NIF, TipoNIF, FormaPago, RegimenIVA, GrupoContable, MonedaDecimales, Cotizacion, Centro) VALUES "
                            "(%1, '%2', 1, %3, 0, 1, %4, %4, '%5', '%6', 1, '30D', 0, 'CMP', 2, 1, '%7')")
                 .arg(e)
                 .arg(numero, Fecha(fecha))
                 .arg(proveedor)
                 .arg(proveedor == 7 ? QStringLiteral("Papeles del Norte") : QStringLiteral("Hierros del Sur"),
                      proveedor == 7 ? QStringLiteral("B12345674") : QStringLiteral("A58818501"), Session().CurrentCentre));
    }
    void Linea(const QString& numero, int linea, const char* tipo, int iva, const QString& importe)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Descripcion, TipoIVA, IVA, RE, GrupoContable, "
                            "Unidades, Cantidad, CantAFacturar, PrecioCompra, Importe) VALUES (%1, '%2', %3, 'Material', '%4', %5, 0, "
                            "'CMPM', 1, 1, 1, %6, %6)")
                 .arg(e)
                 .arg(numero)
                 .arg(linea)
                 .arg(QLatin1String(tipo))
                 .arg(iva)
                 .arg(importe));
    }
    // The notes' sums by plain SQL: the net, and the VAT of each rate's
    // base rounded to cents.
    QStringList SumasNotas(const QString& condicion)
    {
        return Rows(QStringLiteral("SELECT SUM(b) AS neto, SUM(ROUND(b * iva / 100, 2)) AS cuotas FROM (SELECT l.IVA AS iva, SUM(l.Importe) AS b FROM "
                                   "AlbaranesComprasLin l JOIN AlbaranesComprasCab c ON c.Empresa = l.Empresa AND c.Numero = l.Numero "
                                   "WHERE c.Empresa = %1 AND %2 GROUP BY l.IVA) t")
                        .arg(e)
                        .arg(condicion));
    }
    QString Factura(const char* columnas, const QString& condicion)
    {
        return Rows(QStringLiteral("SELECT %1 FROM FacturasCompras WHERE Empresa = %2 AND %3").arg(QLatin1String(columnas)).arg(e).arg(condicion))
            .join(u';');
    }
    // A row of a window's sheet typed.
    void Fila(QWidget* ventana, const char* caption, const QString& texto)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* n = FilaTitulada(ventana, QString::fromUtf8(caption), &hoja);
        ASSERT_NE(n, nullptr) << caption;
        EscribirFila(hoja, n, texto);
    }
    // The invoice window that an invoicing opens: its picture, its bills
    // through "Efectos", then closed without posting.
    void VerFacturaCreada(const char* foto, const char* fotoEfectos, QString& titulo, QStringList& efectos)
    {
        KxWhenShown<purchases::TqzPV402>(form.get(), [foto, fotoEfectos, &titulo, &efectos](purchases::TqzPV402* f) {
            EXPECT_TRUE(Esperar([f] { return DelanteConTeclado(f); }, 20000));
            titulo = f->Title();
            KxSaveShot(f, foto);
            KxWhenShown<purchases::TqzPV405>(f, [fotoEfectos, &efectos](purchases::TqzPV405* b) {
                EXPECT_TRUE(Esperar([b] { return DelanteConTeclado(b); }, 20000));
                TkxBaseDBGrid* g = Rejilla(b, QStringLiteral("Importe"));
                if (g) efectos = KxFilasRejilla(g, {QStringLiteral("Fecha Vencimiento"), QStringLiteral("Importe")});
                KxSaveShot(b, fotoEfectos);
                Tecla(Qt::Key_Escape);
                if (b->isVisible()) b->close();
            });
            MenuVentanaDe(f, QStringLiteral("Factura"), QStringLiteral("Efectos"));
            QPointer<purchases::TqzPV402> ventana = f;
            Tecla(Qt::Key_Escape);
            Esperar([ventana] { return !ventana || !ventana->isVisible(); }, 5000);
            if (ventana && ventana->isVisible()) ventana->close();
        });
    }
};

TEST_F(PurchaseInvoicingMenu, AMonthOfNotesIsInvoicedReversedAndPostedThroughTheMenus)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    const QStringList sumas7 = SumasNotas(QStringLiteral("c.FrarProveedor = 7"));
    const QStringList sumas8 = SumasNotas(QStringLiteral("c.FrarProveedor = 8"));

    QStringList asked;
    const TkxMessagePresenter previous = SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked << r.message;
        return r.message.startsWith(QStringLiteral("¿Desea Contabilizar")) ? mrNo : DefaultAnswer(r.buttons, r.defaultButton);
    });
    struct Restore {
        TkxMessagePresenter p;
        ~Restore() { SetMessagePresenter(p); }
    } restore{previous};

    // ---- "Compras > Albaranes > Facturar": supplier 7 typed in the
    // filter, "Siguiente >", "Todo", "Siguiente >".
    auto* w = dynamic_cast<purchases::TqzPV391*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Facturar")));
    ASSERT_NE(w, nullptr) << J(messages);
    EXPECT_EQ(w->Title(), QStringLiteral("Facturar Albaranes Compra"));
    Fila(w, "Facturar a Proveedor", QStringLiteral("7"));
    Clic(Boton(w, QStringLiteral("Siguiente >")));
    TkxBaseDBGrid* filas = nullptr;
    EXPECT_TRUE(Esperar([&] { return (filas = Rejilla(w, QString::fromUtf8("Nº Albarán"))) && filas->model() && filas->model()->rowCount() > 0; }));
    ASSERT_NE(filas, nullptr);
    EXPECT_EQ(KxFilasRejilla(filas, {QString::fromUtf8("Nº Albarán")}).size(), 10);
    Clic(Boton(w, QStringLiteral("Todo")));
    EXPECT_EQ(w->SelectionTotal, Money::FromSqlText(sumas7.value(0).section(u'|', 0, 0)).value_or(Money())) << J(sumas7);
    KxSaveShot(form.get(), "VURaru_facturar_compras_PV391_seleccion.png");
    Clic(Boton(w, QStringLiteral("Siguiente >")));
    Fila(w, "Nº Factura Proveedor", QStringLiteral("PN-2026/03"));
    Fila(w, "Fecha Factura", QStringLiteral("31-03-2026"));
    KxSaveShot(form.get(), "VURaru_facturar_compras_PV391_opciones.png");

    QString titulo;
    QStringList efectos;
    VerFacturaCreada("VURaru_factura_compra_PV402.png", "VURaru_efectos_factura_compra_PV405.png", titulo, efectos);
    Clic(Boton(w, QStringLiteral("Finalizar")));
    EXPECT_TRUE(Esperar([&] { return !titulo.isEmpty(); }, 30000)) << J(asked) << J(messages);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Factura Compras"))) << titulo.toStdString();
    const QString neto7 = sumas7.value(0).section(u'|', 0, 0), iva7 = sumas7.value(0).section(u'|', 1, 1);
    const auto dinero = [](const QString& texto) { return Money::FromSqlText(texto).value_or(Money()); };
    EXPECT_EQ(Factura("Numero, FraProveedor, Proveedor, Estado", QStringLiteral("Proveedor = 7")).toStdString(), "FC0001|PN-2026/03|7|1")
        << J(asked);
    const QStringList importes = Factura("ImporteNeto, ImporteIVA, TotalFactura", QStringLiteral("Proveedor = 7")).split(u'|');
    ASSERT_EQ(importes.size(), 3);
    EXPECT_EQ(dinero(importes.at(0)), dinero(neto7)) << importes.join(u'|').toStdString() << " / " << J(sumas7);
    EXPECT_EQ(dinero(importes.at(1)), dinero(iva7)) << importes.join(u'|').toStdString() << " / " << J(sumas7);
    EXPECT_EQ(dinero(importes.at(2)), dinero(neto7) + dinero(iva7));
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT Estado, NumFactura FROM AlbaranesComprasCab WHERE Empresa = %1 AND FrarProveedor = 7").arg(e)),
              QStringList{QStringLiteral("2|FC0001")});
    EXPECT_EQ(efectos.size(), 1) << J(efectos);
    EXPECT_TRUE(asked.contains(QStringLiteral("¿Desea Contabilizar esta Factura?"))) << J(asked);
    EXPECT_TRUE(Esperar([&] { return w->Notebook->currentIndex() == 0; })) << J(asked);
    CerrarVentana(form.get(), w);

    // ---- Supplier 8's note found in "Compras > Albaranes > Buscar",
    // opened, "Facturar..." (Ctrl+F).
    auto* buscar = dynamic_cast<purchases::TqzPV301*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Buscar")));
    ASSERT_NE(buscar, nullptr) << J(messages);
    Clic(buscar->edtTexto);
    Teclear(QStringLiteral("hierros"));
    Tecla(Qt::Key_Return);
    TkxBaseDBGrid* hallados = nullptr;
    EXPECT_TRUE(Esperar([&] { return (hallados = Rejilla(buscar, QString::fromUtf8("Nº Albarán"))) && hallados->model() &&
                                     hallados->model()->rowCount() > 0; }));
    ASSERT_NE(hallados, nullptr);
    DobleClicFila(hallados, QString::fromUtf8("Nº Albarán"), QStringLiteral("N8X"));
    purchases::TqzPV302* nota = nullptr;
    EXPECT_TRUE(Esperar([&] { return (nota = dynamic_cast<purchases::TqzPV302*>(Activa(form.get()))) && nota->Numero() == QStringLiteral("N8X"); }))
        << J(messages);
    ASSERT_NE(nota, nullptr);
    KxWhenShown<purchases::TqzPV302C>(form.get(), [&](purchases::TqzPV302C* c) {
        Fila(c, "Numero Factura", QStringLiteral("HS-118"));
        Fila(c, "Fecha Factura", QStringLiteral("31-03-2026"));
        Clic(Boton(c, QStringLiteral("Aceptar")));
    });
    QString titulo8;
    QStringList efectos8;
    VerFacturaCreada("VURaru_factura_compra_nota_PV402.png", "VURaru_efectos_factura_compra_nota_PV405.png", titulo8, efectos8);
    Clic(Campo(nota, QStringLiteral("ComNombre"))->Editor());
    Tecla(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Esperar([&] { return !titulo8.isEmpty(); }, 30000)) << J(asked) << J(messages);
    const QStringList factura8 = Factura("Numero, FraProveedor, ImporteNeto", QStringLiteral("Proveedor = 8")).split(u'|');
    EXPECT_EQ(factura8.mid(0, 2), (QStringList{"FC0002", "HS-118"})) << J(asked) << J(messages);
    EXPECT_EQ(dinero(factura8.value(2)), dinero(sumas8.value(0).section(u'|', 0, 0))) << J(factura8);
    CerrarVentana(form.get(), nota);
    CerrarVentana(form.get(), buscar);

    // ---- "Compras > Facturas > Retroceder": FC0002's row clicked and
    // ticked with the space bar, "Finalizar".
    auto* r = dynamic_cast<purchases::TqzPV412*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Facturas"), QStringLiteral("Retroceder")));
    ASSERT_NE(r, nullptr) << J(messages);
    EXPECT_EQ(r->Title(), QStringLiteral("Retroceso de Facturas Compras"));
    Clic(Boton(r, QStringLiteral("Siguiente >")));
    TkxBaseDBGrid* facturas = nullptr;
    EXPECT_TRUE(Esperar([&] { return (facturas = Rejilla(r, QString::fromUtf8("Número"))) && facturas->model() && facturas->model()->rowCount() > 0; }));
    ASSERT_NE(facturas, nullptr);
    EXPECT_EQ(KxFilasRejilla(facturas, {QString::fromUtf8("Número")}), (QStringList{"FC0001", "FC0002"}));
    ClicFila(facturas, QString::fromUtf8("Número"), QStringLiteral("FC0002"));
    Tecla(Qt::Key_Space);
    asked.clear();
    Clic(Boton(r, QStringLiteral("Finalizar")));
    EXPECT_TRUE(Esperar([&] { return asked.contains(QStringLiteral("Retroceso Finalizado Correctamente")); }, 20000)) << J(asked);
    EXPECT_EQ(Factura("Numero", QStringLiteral("1 = 1")).toStdString(), "FC0001");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, NumFactura FROM AlbaranesComprasCab WHERE Empresa = %1 AND Numero = 'N8X'").arg(e)),
              QStringList{QStringLiteral("0|<null>")});
    CerrarVentana(form.get(), r);

    // ---- "Compras > Facturas > Contabilizar": "Todo", "Finalizar", the
    // entries listed.
    auto* p = dynamic_cast<purchases::TqzPV413*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Facturas"), QStringLiteral("Contabilizar")));
    ASSERT_NE(p, nullptr) << J(messages);
    EXPECT_EQ(p->Title(), QStringLiteral("Asiento Facturas Compras"));
    Clic(Boton(p, QStringLiteral("Siguiente >")));
    EXPECT_TRUE(Esperar([&] { return (facturas = Rejilla(p, QString::fromUtf8("Número"))) && facturas->model() && facturas->model()->rowCount() > 0; }));
    Clic(Boton(p, QStringLiteral("Todo")));
    QString generados;
    QStringList asientos;
    KxWhenShown<accounting::TqzZEVResultadoAsientos>(form.get(), [&](accounting::TqzZEVResultadoAsientos* l) {
        EXPECT_TRUE(Esperar([l] { return DelanteConTeclado(l); }, 20000));
        generados = l->Title();
        if (TkxBaseDBGrid* g = Rejilla(l)) asientos = KxFilasRejilla(g, {QStringLiteral("Titulo Asiento")});
        KxSaveShot(l, "VURaru_asientos_facturas_compras_PV413.png");
        Tecla(Qt::Key_Escape);
        if (l->isVisible()) l->close();
    });
    asked.clear();
    Clic(Boton(p, QStringLiteral("Finalizar")));
    EXPECT_TRUE(Esperar([&] { return !generados.isEmpty(); }, 30000)) << J(asked);
    EXPECT_EQ(generados, QStringLiteral("Asientos Generados"));
    EXPECT_EQ(asientos.size(), 1) << J(asientos);
    EXPECT_EQ(Factura("Numero, Estado", QStringLiteral("AsientoNumero > 0")).toStdString(), "FC0001|3") << J(asked);
    // The entry balances and credits the supplier with the invoice's total.
    const QStringList lineas =
        Rows(QStringLiteral("SELECT SUM(Debe) AS debe, SUM(Haber) AS haber, SUM(CASE WHEN Cuenta = '40000007' THEN Haber ELSE 0 END) AS proveedor FROM ZEVAsientosLin "
                            "WHERE Empresa = %1").arg(e)).value(0).split(u'|');
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(dinero(lineas.at(0)), dinero(lineas.at(1))) << J(lineas);
    EXPECT_EQ(dinero(lineas.at(2)), dinero(neto7) + dinero(iva7)) << J(lineas);
}

} // namespace
