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
#include "framework/windows/kxGrids.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxQRPrinter.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "purchases/ui/qzPV015.h"
#include "purchases/ui/qzPV301.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302C.h"
#include "purchases/ui/qzPV391.h"
#include "purchases/ui/qzPV402.h"
#include "purchases/ui/qzPV402C.h"
#include "purchases/ui/qzPV403.h"
#include "purchases/ui/qzPV410.h"
#include "purchases/ui/qzPV405.h"
#include "purchases/ui/qzPV412.h"
#include "purchases/ui/qzPV413.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>

using namespace app;
using namespace kxpaseo;

namespace {

// Joins a list with "|" into a std::string, the form googletest can stream after "<<" and compare
// with a literal. It serves mostly to show the lists of messages and rows when a check fails.
std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// The fixture has three kinds of helper. Datos, Nota and Linea write the starting rows by SQL,
// SumasNotas and Factura read the database back, and Vista, Fila and VerFacturaCreada drive
// windows. All the SQL is limited to the company held in "e", so the test must set that before it
// calls any of them.
class PurchaseInvoicingMenu : public KxDatedMenuWalk {
protected:
    // The walk is dated 2 April 2026: after the March notes and the 31-03-2026 typed as invoice
    // date, and inside the fiscal year 2026 that Datos sets up.
    PurchaseInvoicingMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 4, 2), QTime(10, 0))) {}

    // Suppliers 7 and 8 paid at 30 days; the VAT types C21 and C10 with
    // their input accounts; the business group CMP whose goods CMPM are
    // bought on 60000001; the invoice counter of series 1; the fiscal year
    // and the accounts the posting names. Supplier 7's ten notes of March
    // (lines at 21 % and 10 %) and supplier 8's note N8.
    void Datos()
    {
        EjercicioNatural(2026);
        // The codes here must match the rows written below: 40000007 to 40000009 are the
        // suppliers' CuentaContable, 47200021 and 47200010 the CtaSoportado of C21 and C10, and
        // 60000001 the CtaCompras of the pair CMP and CMPM. A code changed in one place has to be
        // changed in the other.
        CuentasQueFalten({{"40000007", "Papeles del Norte"}, {"40000008", "Hierros del Sur"}, {"40000009", "Tintas Levante"},
                          {"47200021", "IVA soportado 21"},
                          {"47200010", "IVA soportado 10"}, {"60000001", "Compras de mercaderias"}, {"76530001", "Pronto pago"},
                          {"66900001", "Financiacion"}, {"40700001", "Suplidos"}});
        // Each statement uses %1 for the company, and QString::arg replaces every occurrence of it
        // at once, so a single arg fills all the rows of a multi-row insert. The closing DELETE
        // clears counter 6, so that the row inserted next is the only one it has.
        for (const QString& sql : {
                 QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, NIF, TipoNIF, CuentaContable, FormaPago, "
                                "FacturarA) VALUES (%1, 7, 'Papeles del Norte', 'Papeles del Norte SL', 'B12345674', 1, '40000007', '30D', 7), "
                                "(%1, 8, 'Hierros del Sur', 'Hierros del Sur SA', 'A58818501', 1, '40000008', '30D', 8), "
                                "(%1, 9, 'Tintas Levante', 'Tintas Levante SL', 'B12345674', 1, '40000009', '30D', 9)"),
                 QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, 'PAP', 'Papel'), (%1, 'TIN', 'Tinta')"),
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
        // The counter starts with FC0000 as last used, so the first invoice takes FC0001. The test
        // relies on the whole sequence: FC0001 for supplier 7, FC0002 for supplier 8, which is
        // reversed, and FC0003 for supplier 9.
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 6, 1, %2, 'FC0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 1, 1))));
        // Dates run over the even days from 2 to 20 March. Each note has a 21 % line of 40 + 7n +
        // 0.25, and those whose n is not a multiple of 3 also a 10 % line of 12 + n + 0.50: N01
        // has 47.25 and 13.50, N03 only 61.25. The bases add up to 787.50 and 124.50, a net of
        // 912.00, and that figure is written out in the last check of the test.
        for (int n = 1; n <= 10; ++n) {
            const QString numero = QStringLiteral("N%1").arg(n, 2, 10, QLatin1Char('0'));
            Nota(numero, 7, QDate(2026, 3, 2 * n));
            Linea(numero, 10000, "C21", 21, QStringLiteral("%1.25").arg(40 + 7 * n));
            if (n % 3 != 0) Linea(numero, 20000, "C10", 10, QStringLiteral("%1.50").arg(12 + n));
        }
        Nota(QStringLiteral("N8X"), 8, QDate(2026, 3, 30));
        Linea(QStringLiteral("N8X"), 10000, "C21", 21, QStringLiteral("300"));
        // Supplier 9's two notes add up to 200.00, whose VAT at 21 % is 42.00. They carry product
        // TIN while the other notes carry PAP, which gives the product statistics two products to
        // list.
        Nota(QStringLiteral("N9A"), 9, QDate(2026, 3, 11));
        Linea(QStringLiteral("N9A"), 10000, "C21", 21, QStringLiteral("120"), "TIN");
        Nota(QStringLiteral("N9B"), 9, QDate(2026, 3, 25));
        Linea(QStringLiteral("N9B"), 10000, "C21", 21, QStringLiteral("80"), "TIN");
    }
    // Writes a note's header with the same supplier as ComProveedor and FrarProveedor. Estado
    // starts at 0 and becomes 2 once the note is invoiced; the reversal is expected to bring it
    // back to 0. The marker for the date has no quotes around it, so Fecha must give a complete
    // SQL literal.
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
    // Writes a note's line of quantity 1, all of it to be invoiced, so the same figure serves as
    // PrecioCompra and Importe. The amount goes into the SQL unquoted and needs a decimal point,
    // not a comma.
    void Linea(const QString& numero, int linea, const char* tipo, int iva, const QString& importe, const char* producto = "PAP")
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, TipoIVA, IVA, RE, GrupoContable, "
                            "Unidades, Cantidad, CantAFacturar, PrecioCompra, Importe) VALUES (%1, '%2', %3, '%4', 'Material', '%5', %6, 0, "
                            "'CMPM', 1, 1, 1, %7, %7)")
                 .arg(e)
                 .arg(numero)
                 .arg(linea)
                 .arg(QLatin1String(producto), QLatin1String(tipo))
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
    // Returns the invoices that meet the condition as one text, columns parted by "|" and rows by
    // ";", and an empty text when there are none. The condition ends the statement, so a caller
    // can also add an ORDER BY to it.
    QString Factura(const char* columnas, const QString& condicion)
    {
        return Rows(QStringLiteral("SELECT %1 FROM FacturasCompras WHERE Empresa = %2 AND %3").arg(QLatin1String(columnas)).arg(e).arg(condicion))
            .join(u';');
    }
    // "Visualizar" of a list report window: the texts of its preview's
    // cells, trimmed; the preview's picture, then closed.
    QStringList Vista(TkxModuleForm* w, const char* foto)
    {
        Clic(Boton(w, QStringLiteral("Visualizar")));
        TkxModuleLReportPreview* preview = nullptr;
        Esperar([&] { return (preview = dynamic_cast<TkxModuleLReportPreview*>(Activa(form.get()))) && preview->Viewer(); }, 20000);
        QStringList textos;
        if (!preview || !preview->Viewer()) return textos;
        QAbstractItemModel* m = preview->Viewer()->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c) textos << m->index(r, c).data().toString().trimmed();
        KxSaveShot(preview, foto);
        CerrarVentana(form.get(), preview);
        return textos;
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
            // The handler for the bills window is registered before the menu option that opens it,
            // the same order as for the invoice window itself.
            KxWhenShown<purchases::TqzPV405>(f, [fotoEfectos, &efectos](purchases::TqzPV405* b) {
                EXPECT_TRUE(Esperar([b] { return DelanteConTeclado(b); }, 20000));
                TkxBaseDBGrid* g = Rejilla(b, QStringLiteral("Importe"));
                if (g) efectos = KxFilasRejilla(g, {QStringLiteral("Fecha Vencimiento"), QStringLiteral("Importe")});
                KxSaveShot(b, fotoEfectos);
                Tecla(Qt::Key_Escape);
                if (b->isVisible()) b->close();
            });
            MenuVentanaDe(f, QStringLiteral("Factura"), QStringLiteral("Efectos"));
            // Closing may destroy the window. A QPointer turns null when that happens, so the wait
            // and the test after it can ask for the window without touching a deleted object. The
            // direct close is for a window that Escape has left open after 5 seconds.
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
    // Must come before Datos and the sums, whose SQL takes the company from here.
    e = Session().CurrentCompany;
    Datos();
    // The expected sums are read from the notes before any menu is used, so they owe nothing to
    // what the invoicing writes.
    const QStringList sumas7 = SumasNotas(QStringLiteral("c.FrarProveedor = 7"));
    const QStringList sumas8 = SumasNotas(QStringLiteral("c.FrarProveedor = 8"));

    QStringList asked;
    // Every message the program shows is recorded in "asked" and answered at once, so no dialog
    // waits for a click. The question about posting gets No, which leaves supplier 7's and
    // supplier 8's invoices unposted when their windows close; the one about modifying gets Yes,
    // and others their default button. Texts are compared by their beginning only.
    const TkxMessagePresenter previous = SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked << r.message;
        if (r.message.startsWith(QStringLiteral("¿Desea Contabilizar"))) return int(mrNo);
        if (r.message.startsWith(QStringLiteral("¿Esta seguro que desea modificar"))) return int(mrYes);
        return DefaultAnswer(r.buttons, r.defaultButton);
    });
    // Puts the former presenter back however the test ends, including the early return of a failed
    // ASSERT. It is declared after "asked" and so destroyed before it: the presenter that refers
    // to that list is gone before the list is.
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
    // The grid is looked up again on each try and counts only when it has rows, since the page may
    // appear before its data. The pointer can still be null after a timeout, and the ASSERT that
    // follows stops the test in that case.
    EXPECT_TRUE(Esperar([&] { return (filas = Rejilla(w, QString::fromUtf8("Nº Albarán"))) && filas->model() && filas->model()->rowCount() > 0; }));
    ASSERT_NE(filas, nullptr);
    // Ten of the thirteen notes written: those of suppliers 8 and 9 must stay out of the filtered
    // list.
    EXPECT_EQ(KxFilasRejilla(filas, {QString::fromUtf8("Nº Albarán")}).size(), 10);
    Clic(Boton(w, QStringLiteral("Todo")));
    // The wizard's running total is compared with the first field of the sums, 912.00 for supplier
    // 7.
    EXPECT_EQ(w->SelectionTotal, Money::FromSqlText(sumas7.value(0).section(u'|', 0, 0)).value_or(Money())) << J(sumas7);
    KxSaveShot(form.get(), "VURaru_facturar_compras_PV391_seleccion.png");
    Clic(Boton(w, QStringLiteral("Siguiente >")));
    Fila(w, "Nº Factura Proveedor", QStringLiteral("PN-2026/03"));
    Fila(w, "Fecha Factura", QStringLiteral("31-03-2026"));
    KxSaveShot(form.get(), "VURaru_facturar_compras_PV391_opciones.png");

    QString titulo;
    QStringList efectos;
    // Registered before "Finalizar" is clicked, because that click is what brings up the invoice
    // window.
    VerFacturaCreada("VURaru_factura_compra_PV402.png", "VURaru_efectos_factura_compra_PV405.png", titulo, efectos);
    Clic(Boton(w, QStringLiteral("Finalizar")));
    EXPECT_TRUE(Esperar([&] { return !titulo.isEmpty(); }, 30000)) << J(asked) << J(messages);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Factura Compras"))) << titulo.toStdString();
    const QString neto7 = sumas7.value(0).section(u'|', 0, 0), iva7 = sumas7.value(0).section(u'|', 1, 1);
    // Amounts are compared as Money and not as text, so the number of decimals a column or a SUM
    // is written with does not matter. A text that cannot be read becomes a default Money.
    const auto dinero = [](const QString& texto) { return Money::FromSqlText(texto).value_or(Money()); };
    // Estado 1 is an invoice made but not posted, as the answer No leaves it. The posted ones
    // further down show 3.
    EXPECT_EQ(Factura("Numero, FraProveedor, Proveedor, Estado", QStringLiteral("Proveedor = 7")).toStdString(), "FC0001|PN-2026/03|7|1")
        << J(asked);
    // The three amounts come as one text, and the size is asserted before at() is used, which must
    // not be given an index out of range. With these notes they are 912.00, 177.83 and 1089.83.
    const QStringList importes = Factura("ImporteNeto, ImporteIVA, TotalFactura", QStringLiteral("Proveedor = 7")).split(u'|');
    ASSERT_EQ(importes.size(), 3);
    EXPECT_EQ(dinero(importes.at(0)), dinero(neto7)) << importes.join(u'|').toStdString() << " / " << J(sumas7);
    EXPECT_EQ(dinero(importes.at(1)), dinero(iva7)) << importes.join(u'|').toStdString() << " / " << J(sumas7);
    EXPECT_EQ(dinero(importes.at(2)), dinero(neto7) + dinero(iva7));
    // DISTINCT reduces the ten notes to one row only if they all have the same state and invoice
    // number, so this single row proves that none was left out.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT Estado, NumFactura FROM AlbaranesComprasCab WHERE Empresa = %1 AND FrarProveedor = 7").arg(e)),
              QStringList{QStringLiteral("2|FC0001")});
    // One bill, because payment method 30D was written with NumeroPlazos 1.
    EXPECT_EQ(efectos.size(), 1) << J(efectos);
    EXPECT_TRUE(asked.contains(QStringLiteral("¿Desea Contabilizar esta Factura?"))) << J(asked);
    // After the invoice window closes the wizard is expected back on its first page; the test
    // waits for that before closing it.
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
    // The double click is done when the window in front is a note window that already holds N8X,
    // not merely when some window has opened.
    EXPECT_TRUE(Esperar([&] { return (nota = dynamic_cast<purchases::TqzPV302*>(Activa(form.get()))) && nota->Numero() == QStringLiteral("N8X"); }))
        << J(messages);
    ASSERT_NE(nota, nullptr);
    // Two handlers are set before Ctrl+F: this one fills in and accepts the dialog that asks for
    // the number and date, and the next deals with the invoice window that follows. Each answers
    // only to its own window class.
    KxWhenShown<purchases::TqzPV302C>(form.get(), [&](purchases::TqzPV302C* c) {
        Fila(c, "Numero Factura", QStringLiteral("HS-118"));
        Fila(c, "Fecha Factura", QStringLiteral("31-03-2026"));
        Clic(Boton(c, QStringLiteral("Aceptar")));
    });
    QString titulo8;
    QStringList efectos8;
    VerFacturaCreada("VURaru_factura_compra_nota_PV402.png", "VURaru_efectos_factura_compra_nota_PV405.png", titulo8, efectos8);
    // The click puts the keyboard in the note's window, so that Ctrl+F reaches its "Facturar..."
    // and not another window's shortcut.
    Clic(Campo(nota, QStringLiteral("ComNombre"))->Editor());
    Tecla(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Esperar([&] { return !titulo8.isEmpty(); }, 30000)) << J(asked) << J(messages);
    const QStringList factura8 = Factura("Numero, FraProveedor, ImporteNeto", QStringLiteral("Proveedor = 8")).split(u'|');
    // mid and value accept a list that is too short, so an invoice that was not made shows up as
    // failed comparisons with the messages attached, not as a crash.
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
    // Emptied so that the wait below can only be met by a message of this reversal.
    asked.clear();
    Clic(Boton(r, QStringLiteral("Finalizar")));
    EXPECT_TRUE(Esperar([&] { return asked.contains(QStringLiteral("Retroceso Finalizado Correctamente")); }, 20000)) << J(asked);
    // The condition "1 = 1" takes all the company's invoices, so the check shows that FC0002's row
    // is gone and FC0001 is untouched.
    EXPECT_EQ(Factura("Numero", QStringLiteral("1 = 1")).toStdString(), "FC0001");
    // The note must be as it was before it was invoiced: Estado 0 and no invoice number, which
    // Rows writes as "<null>".
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, NumFactura FROM AlbaranesComprasCab WHERE Empresa = %1 AND Numero = 'N8X'").arg(e)),
              QStringList{QStringLiteral("0|<null>")});
    CerrarVentana(form.get(), r);

    // ---- Supplier 9's two notes invoiced in the wizard; in "Factura
    // Compras" the first VAT row's quota typed in "IVA", the invoice posted
    // with "Contabilizar" (Ctrl+F, "Asiento Factura Compras") and printed
    // ("Imprimir", "Visualizar", read back with pdftotext).
    const QStringList sumas9 = SumasNotas(QStringLiteral("c.FrarProveedor = 9"));
    auto* w9 = dynamic_cast<purchases::TqzPV391*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Facturar")));
    ASSERT_NE(w9, nullptr) << J(messages);
    Fila(w9, "Facturar a Proveedor", QStringLiteral("9"));
    Clic(Boton(w9, QStringLiteral("Siguiente >")));
    // Waits for exactly two rows, supplier 9's notes, and reuses the grid pointer of the first
    // run, which now points into this wizard.
    EXPECT_TRUE(Esperar([&] { return (filas = Rejilla(w9, QString::fromUtf8("Nº Albarán"))) && filas->model() && filas->model()->rowCount() == 2; }));
    Clic(Boton(w9, QStringLiteral("Todo")));
    Clic(Boton(w9, QStringLiteral("Siguiente >")));
    Fila(w9, "Nº Factura Proveedor", QStringLiteral("TL-0042"));
    Fila(w9, "Fecha Factura", QStringLiteral("31-03-2026"));
    // The handlers below fill these by reference while the wizard's "Finalizar" is being dealt
    // with, so they are declared outside them. The titles also tell which of the windows really
    // opened.
    QString iva, asiento, impresion, impreso;
    QStringList celdaIVA;
    // The whole life of supplier 9's invoice runs in this handler: its VAT is changed, it is
    // posted, printed and closed. The quota is typed while the invoice is still unposted, so that
    // the posting and the printed page have to follow it.
    KxWhenShown<purchases::TqzPV402>(form.get(), [&](purchases::TqzPV402* f) {
        EXPECT_TRUE(Esperar([f] { return DelanteConTeclado(f); }, 20000));
        KxWhenShown<purchases::TqzPV403>(f, [&](purchases::TqzPV403* v) {
            EXPECT_TRUE(Esperar([v] { return DelanteConTeclado(v); }, 20000));
            iva = v->Title();
            TkxBaseDBGrid* g = Rejilla(v, QStringLiteral("Cuota IVA"));
            ASSERT_NE(g, nullptr);
            ClicCelda(g, 0, QStringLiteral("Cuota IVA"));
            // One cent above the 42.00 that 21 % of 200.00 gives, so a typed quota can be told
            // from a calculated one. It is typed with a decimal comma, while the SQL text read
            // back has a point.
            Teclear(QStringLiteral("42,01"));
            // Off the cell and off the row: the row is saved.
            Tecla(Qt::Key_Tab);
            Tecla(Qt::Key_Up);
            // Gives the saved row up to 5 seconds to reach the invoice. The result is not checked
            // here; the amount is verified after the wizard ends.
            Esperar([&] { return Factura("ImporteIVA", QStringLiteral("Proveedor = 9")).startsWith(QStringLiteral("42.01")); }, 5000);
            celdaIVA = KxFilasRejilla(g, {QStringLiteral("Base"), QStringLiteral("Cuota IVA")});
            KxSaveShot(v, "VURaru_iva_factura_compra_PV403.png");
            Tecla(Qt::Key_Escape);
            if (v->isVisible()) v->close();
        });
        MenuVentanaDe(f, QStringLiteral("Factura"), QStringLiteral("IVA"));
        // Set before Ctrl+F, which opens the posting dialog; accepting it is what posts the
        // invoice.
        KxWhenShown<purchases::TqzPV402C>(f, [&](purchases::TqzPV402C* c) {
            asiento = c->Title();
            KxSaveShot(c, "VURaru_asiento_factura_compra_PV402C.png");
            Clic(Boton(c, QStringLiteral("Aceptar")));
        });
        Clic(Campo(f, QStringLiteral("Nombre"))->Editor());
        Tecla(Qt::Key_F, Qt::ControlModifier);
        // Waits for both the dialog's title and Estado 3 in the table, so that printing starts
        // from an invoice already posted.
        Esperar([&] { return !asiento.isEmpty() && Factura("Estado", QStringLiteral("Proveedor = 9")) == QStringLiteral("3"); }, 20000);
        KxWhenShown<purchases::TqzPV410>(f, [&](purchases::TqzPV410* d) {
            impresion = d->Title();
            Clic(Boton(d, QStringLiteral("Visualizar")));
            TkxModulePReportPreview* paginas = nullptr;
            Esperar([&] {
                // The page preview is looked for among all the application's widgets by its class
                // and visibility, where Vista takes the window in front.
                for (QWidget* v : QApplication::allWidgets())
                    if (auto* pp = dynamic_cast<TkxModulePReportPreview*>(v); pp && pp->isVisible()) paginas = pp;
                return paginas != nullptr;
            }, 20000);
            if (paginas && paginas->QRPrinter()) {
                const QString fichero = KxTestFilePath(QStringLiteral("VURaru_factura_compra_PV410.pdf"));
                // The pages are written to a PDF while the preview that supplies them is still
                // open, and only then is it closed. pdftotext's "-layout" keeps the arrangement of
                // the page and the final "-" sends the text to standard output, where KxRunTool
                // picks it up.
                ExportPagesToPDF(fichero, paginas->QRPrinter());
                impreso = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fichero, QStringLiteral("-")}).Output;
                CerrarVentana(form.get(), paginas);
            }
            if (d->isVisible()) d->close();
        });
        MenuVentanaDe(f, QString::fromUtf8("Acciones"), QStringLiteral("Imprimir"));
        Esperar([&] { return !impresion.isEmpty(); }, 20000);
        QPointer<purchases::TqzPV402> ventana = f;
        Tecla(Qt::Key_Escape);
        Esperar([ventana] { return !ventana || !ventana->isVisible(); }, 5000);
        if (ventana && ventana->isVisible()) ventana->close();
    });
    asked.clear();
    Clic(Boton(w9, QStringLiteral("Finalizar")));
    // The print window is the last of the three to set its title, so this wait covers the VAT and
    // posting steps too, hence the longer limit of 60 seconds.
    EXPECT_TRUE(Esperar([&] { return !impresion.isEmpty(); }, 60000)) << J(asked) << J(messages);
    EXPECT_EQ(iva, QStringLiteral("IVA"));
    EXPECT_EQ(asiento, QStringLiteral("Asiento Factura Compras"));
    EXPECT_EQ(impresion, QStringLiteral("Imprimir Factura de Compra"));
    // The typed quota is the invoice's VAT and its total follows; the
    // invoice is posted, its entry balanced.
    const QString neto9 = sumas9.value(0).section(u'|', 0, 0);
    const QStringList factura9 = Factura("Numero, Estado, ImporteIVA, TotalFactura", QStringLiteral("Proveedor = 9")).split(u'|');
    ASSERT_EQ(factura9.size(), 4) << J(factura9);
    // FC0003 and not FC0002: the number of the reversed invoice is not given out again.
    EXPECT_EQ(factura9.mid(0, 2), (QStringList{"FC0003", "3"})) << J(factura9) << J(asked);
    EXPECT_EQ(dinero(factura9.at(2)), dinero(QStringLiteral("42.01"))) << J(factura9) << J(sumas9) << J(celdaIVA);
    // The total follows the typed quota: 200.00 + 42.01 = 242.01, the figure looked for on the
    // printed page with a comma.
    EXPECT_EQ(dinero(factura9.at(3)), dinero(neto9) + dinero(QStringLiteral("42.01"))) << J(factura9);
    EXPECT_TRUE(impreso.contains(QStringLiteral("FC0003"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QStringLiteral("242,01"))) << impreso.toStdString();
    // An invoice already posted must close without the question that supplier 7's raised. The list
    // was emptied before "Finalizar", so an earlier question cannot make this fail.
    EXPECT_FALSE(asked.contains(QStringLiteral("¿Desea Contabilizar esta Factura?"))) << J(asked);
    CerrarVentana(form.get(), w9);

    // ---- "Compras > Facturas > Contabilizar": "Todo", "Finalizar", the
    // entries listed.
    auto* p = dynamic_cast<purchases::TqzPV413*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Facturas"), QStringLiteral("Contabilizar")));
    ASSERT_NE(p, nullptr) << J(messages);
    EXPECT_EQ(p->Title(), QStringLiteral("Asiento Facturas Compras"));
    Clic(Boton(p, QStringLiteral("Siguiente >")));
    EXPECT_TRUE(Esperar([&] { return (facturas = Rejilla(p, QString::fromUtf8("Número"))) && facturas->model() && facturas->model()->rowCount() > 0; }));
    // The invoice posted from its window is offered no more.
    EXPECT_EQ(KxFilasRejilla(facturas, {QString::fromUtf8("Número")}), QStringList{"FC0001"});
    Clic(Boton(p, QStringLiteral("Todo")));
    QString generados;
    QStringList asientos;
    // Registered before "Finalizar", which brings up the list of entries made. Its title, copied
    // out, is what the wait below looks for.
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
    // Takes every invoice that has an entry number: FC0001, posted by this wizard, and FC0003,
    // posted from its own window. The ORDER BY inside the condition fixes the order of the joined
    // text.
    EXPECT_EQ(Factura("Numero, Estado", QStringLiteral("AsientoNumero > 0 ORDER BY Numero")).toStdString(), "FC0001|3;FC0003|3") << J(asked);
    // The entry balances and credits the supplier with the invoice's total.
    const QStringList lineas =
        Rows(QStringLiteral("SELECT SUM(Debe) AS debe, SUM(Haber) AS haber, SUM(CASE WHEN Cuenta = '40000007' THEN Haber ELSE 0 END) AS proveedor FROM ZEVAsientosLin "
                            "WHERE Empresa = %1").arg(e)).value(0).split(u'|');
    ASSERT_EQ(lineas.size(), 3);
    // The sums run over all the company's entry lines, so debit and credit are compared for both
    // postings together.
    EXPECT_EQ(dinero(lineas.at(0)), dinero(lineas.at(1))) << J(lineas);
    // Only supplier 7's account is summed here, as supplier 9 has 40000009. Its credit must be
    // 912.00 + 177.83 = 1089.83.
    EXPECT_EQ(dinero(lineas.at(2)), dinero(neto7) + dinero(iva7)) << J(lineas);
    CerrarVentana(form.get(), p);

    // ---- The journals: "Compras > Facturas > Diario Facturación" and
    // "Diario IVA", each "Visualizar": both posted invoices listed.
    for (const char* diario : {"Diario Facturación", "Diario IVA"}) {
        // Adds the journal's name to any failure in this pass, as both run through the same
        // checks.
        SCOPED_TRACE(diario);
        TkxModuleForm* d = dynamic_cast<TkxModuleForm*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Facturas"), QString::fromUtf8(diario)));
        ASSERT_NE(d, nullptr) << J(messages);
        // The names are compared as QString, by content; comparing the two char pointers would not
        // do that.
        const QStringList textos = Vista(d, QString::fromUtf8(diario) == QString::fromUtf8("Diario IVA") ? "VURaru_diario_iva_compras_PV421.png"
                                                                                                             : "VURaru_diario_facturacion_compras_PV420.png");
        EXPECT_TRUE(textos.contains(QStringLiteral("FC0001"))) << J(textos);
        EXPECT_TRUE(textos.contains(QStringLiteral("FC0003"))) << J(textos);
        CerrarVentana(form.get(), d);
    }

    // ---- "Compras > Análisis > Estadís. por Productos" over March: the
    // two products bought.
    TkxModuleForm* est = dynamic_cast<TkxModuleForm*>(Menu(form.get(), QStringLiteral("Compras"), QString::fromUtf8("Análisis"),
                                                           QString::fromUtf8("Estadís. por Productos")));
    ASSERT_NE(est, nullptr) << J(messages);
    // The period covers all the March notes and the 31-03-2026 given to the invoices.
    Fila(est, "Periodo", QStringLiteral("01-03-2026..31-03-2026"));
    const QStringList productos = Vista(est, "VURaru_estadistica_productos_compras_PV505.png");
    // PAP comes from supplier 7's notes and TIN only from supplier 9's, so both invoices have to
    // be counted for the two codes to appear.
    EXPECT_TRUE(productos.contains(QStringLiteral("PAP"))) << J(productos);
    EXPECT_TRUE(productos.contains(QStringLiteral("TIN"))) << J(productos);
    CerrarVentana(form.get(), est);

    // ---- "Compras > Proveedores > Explorar": supplier 7 typed, "Explorar":
    // his posted invoice and its pending bill.
    auto* explorar = dynamic_cast<purchases::TqzPV015*>(
        Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Proveedores"), QStringLiteral("Explorar")));
    ASSERT_NE(explorar, nullptr) << J(messages);
    Fila(explorar, "Proveedor", QStringLiteral("7"));
    Clic(Boton(explorar, QStringLiteral("Explorar")));
    // The grid is read only once it is visible, as "Explorar" is what shows it; without it there
    // would be nothing to read, so the test stops here.
    ASSERT_TRUE(Esperar([explorar] { return explorar->gridQuery->isVisible(); })) << J(messages);
    const QStringList cifras = KxFilasRejilla(Rejilla(explorar, QStringLiteral("Tipo")),
                                              {QStringLiteral("Tipo"), QString::fromUtf8("Nº Registros"), QStringLiteral("Importe")});
    // One invoice with the net of supplier 7's ten notes, 787.50 + 124.50 = 912.00, as the screen
    // writes it, with a comma. A change to the amounts in Datos has to be carried over to this
    // text, which is not calculated.
    EXPECT_TRUE(cifras.contains(QStringLiteral("Facturas (Importe Neto)|1|912,00"))) << J(cifras);
    KxSaveShot(explorar, "VURaru_explorar_proveedor_compras_PV015.png");
}

} // namespace
