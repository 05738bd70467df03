// Purchase invoices as a new user takes them, through the menus, keys and
// clicks only, on a new database whose first company the program made,
// with a supplier, a chart for his postings and two invoices of his written
// beforehand (each from one delivery note): "Compras > Facturas > Buscar"
// ("Buscar Facturas Compras") finds the first by its number and its row
// opens "Factura Compras"; "IVA" shows its VAT row, whose quota typed down
// from 21 to 20 (after "¿Esta seguro que desea modificar esta Factura?")
// takes the invoice's VAT and total down with it; "Contabilizar" (Ctrl+F)
// asks the entry's date in "Asiento Factura Compras" and posts it, the entry
// opening in its window; "Imprimir" prints it to PDF (read back with
// pdftotext); "Asiento" opens the entry again; the second invoice, found
// and opened the same way, is reversed with "Retroceder Factura" (Alt+F9):
// the invoice goes, its note is open again and the window closes; an
// invoice of the VAT-exempt series, posted in the company of that series,
// tells the entry's number and company instead of opening it. The
// pictures of "Factura Compras", "IVA" and "Asiento Factura Compras" are
// saved and checked.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/pdfWalkSupport.h"
#include "accounting/ui/qzZEV521.h"
#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxPDFOptions.h"
#include "framework/windows/kxModulFind.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/ui/qzPV402.h"
#include "purchases/ui/qzPV402C.h"
#include "purchases/ui/qzPV403.h"
#include "purchases/ui/qzPV410.h"
#include "support/kxPostingChart.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxTestShots.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

// The visible window of type T, if any.
template <class T>
T* Visible()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

class PurchaseInvoiceWindowMenu : public KxPdfMenuWalk {
protected:
    PurchaseInvoiceWindowMenu() : KxPdfMenuWalk(QDateTime(QDate(2026, 3, 20), QTime(10, 0)), "factura.pdf") {}

    // Supplier 7 with his ledger account; the VAT type "Normal" at 21 %
    // with its input account; the purchases account of the business and
    // product group "General"; the fiscal year and the accounts posted to;
    // invoices FC0001 and FC0002 (state 1, paid at 30 days, from notes AC-1 and AC-2 of 100
    // and 50 at 21 %, dated 10 and 12 March) with their VAT rows.
    void Datos()
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("GrupoContableNego"), QStringLiteral("General"));
        masters::LoadActiveCompanySettings(form->Connection());
        // His invoices are paid at 30 days, not in cash.
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (%1, '30D', 'A 30 dias')").arg(e));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, NIF, CuentaContable, RegimenIVA, FormaPago, "
                            "FacturarA) VALUES (%1, 7, 'Papeles del Norte', 'Papeles del Norte SL', 'B12345674', '40000007', 0, "
                            "'30D', 7)")
                 .arg(e));
        Exec(QStringLiteral("UPDATE TiposIVA SET IVA = 21, CtaSoportado = '47200021', CtaRepercutido = '47700021' "
                            "WHERE Empresa = %1 AND Nombre = 'Normal'")
                 .arg(e));
        if (Rows(QStringLiteral("SELECT COUNT(*) FROM GruposContablesCtas WHERE Empresa = %1 AND GrupoContableNegocio = 'General' "
                                "AND GrupoContableProducto = 'General'")
                     .arg(e)) == QStringList{QStringLiteral("0")})
            Exec(QStringLiteral("INSERT INTO GruposContablesCtas (Empresa, GrupoContableNegocio, GrupoContableProducto, CtaCompras) "
                                "VALUES (%1, 'General', 'General', '60000000')")
                     .arg(e));
        else
            Exec(QStringLiteral("UPDATE GruposContablesCtas SET CtaCompras = '60000000' WHERE Empresa = %1 AND "
                                "GrupoContableNegocio = 'General' AND GrupoContableProducto = 'General'")
                     .arg(e));
        KxAddPostingChart(*form->Connection(), e, 2026,
                          {QStringLiteral("40000007"), QStringLiteral("47200021"), QStringLiteral("47700021"), QStringLiteral("60000000"),
                           QStringLiteral("76530001"), QStringLiteral("66900001"), QStringLiteral("40700001"),
                           QStringLiteral("57000000")});
        // The VAT-exempt series B posts in company e2, with the same chart.
        e2 = e + 1;
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (%1, 'Exenta SL')").arg(e2));
        KxAddPostingChart(*form->Connection(), e2, 2026,
                          {QStringLiteral("40000007"), QStringLiteral("47200021"), QStringLiteral("60000000")});
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("SerieIVAExento"), QStringLiteral("2"));
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("EmpresaIVAExento"), QString::number(e2));
        const struct {
            const char *Factura, *Albaran, *Fra;
            int Serie, Dia;
            const char *Neto, *IVA, *Total;
        } facturas[] = {{"FC0001", "AC-1", "P-101", 1, 10, "100", "21", "121"},
                        {"FC0002", "AC-2", "P-102", 1, 12, "50", "10.5", "60.5"},
                        {"FC0003", "AC-3", "P-103", 2, 13, "10", "2.1", "12.1"}};
        for (const auto& f : facturas) {
            const QString fecha = Fecha(QDate(2026, 3, f.Dia));
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, ComProveedor, "
                                "FrarProveedor, ComNombre, Almacen, FormaPago, Centro, GrupoContable, NumFactura) VALUES "
                                "(%1, '%2', %6, %3, 2, 1, 7, 7, 'Papeles del Norte', 'Central', 'Contado', '%4', 'General', '%5')")
                     .arg(e)
                     .arg(QLatin1String(f.Albaran), fecha, Session().CurrentCentre, QLatin1String(f.Factura))
                     .arg(f.Serie));
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, Cantidad, "
                                "CantAFacturar, PrecioCompra, DtoLinea1, DtoLinea2, DtoCantidad, Importe, TipoIVA, GrupoContable) VALUES "
                                "(%1, '%2', 10000, NULL, 'Papel', 'Central', 1, 1, 1, %3, 0, 0, 0, %3, 'Normal', 'General')")
                     .arg(e)
                     .arg(QLatin1String(f.Albaran), QLatin1String(f.Neto)));
            Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, Serie, FechaFra, FechaRegistro, Estado, FraProveedor, "
                                "Proveedor, Nombre, NombreFiscal, NIF, TipoNIF, FormaPago, RegimenIVA, GrupoContable, Cotizacion, "
                                "ImporteNeto, ImporteIVA, ImporteIRPF, ImporteFinan, ImporteSuplidos, TotalFactura, AsientoEjercicio, "
                                "AsientoNumero) VALUES (%1, '%2', %8, %3, %3, 1, '%4', 7, 'Papeles del Norte', 'Papeles del Norte SL', "
                                "'B12345674', 1, '30D', 0, 'General', 1, %5, %6, 0, 0, 0, %7, 0, 0)")
                     .arg(e)
                     .arg(QLatin1String(f.Factura), fecha, QLatin1String(f.Fra), QLatin1String(f.Neto), QLatin1String(f.IVA),
                          QLatin1String(f.Total))
                     .arg(f.Serie));
            Exec(QStringLiteral("INSERT INTO FacturasComprasAlba (Empresa, Numero, NumAlbaran) VALUES (%1, '%2', '%3')")
                     .arg(e)
                     .arg(QLatin1String(f.Factura), QLatin1String(f.Albaran)));
            Exec(QStringLiteral("INSERT INTO FacturasComprasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE) VALUES "
                                "(%1, '%2', 'Normal', %3, 21, %4, 0, 0)")
                     .arg(e)
                     .arg(QLatin1String(f.Factura), QLatin1String(f.Neto), QLatin1String(f.IVA)));
        }
    }
    QString Factura(const char* numero, const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM FacturasCompras WHERE Empresa = %2 AND Numero = '%3'")
                        .arg(QLatin1String(campos))
                        .arg(e)
                        .arg(QLatin1String(numero)))
            .value(0);
    }
    // "Compras > Facturas > Buscar", the number typed in the simple search,
    // Enter, and the one row found opened with a double click.
    purchases::TqzPV402* Abrir(const QString& numero)
    {
        auto* buscar = dynamic_cast<TkxModuleFind*>(Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Facturas"),
                                                         QStringLiteral("Buscar")));
        EXPECT_NE(buscar, nullptr) << J(messages);
        if (!buscar) return nullptr;
        EXPECT_EQ(buscar->Title(), QStringLiteral("Buscar Facturas Compras"));
        if (buscar->btnViewAvanced->isVisible()) Clic(buscar->btnViewAvanced);
        Clic(buscar->edtTexto);
        Teclear(numero);
        Tecla(Qt::Key_Return);
        QTest::qWait(100);
        TkxBaseDBGrid* hallada = Rejilla(buscar);
        EXPECT_NE(hallada, nullptr);
        if (!hallada) return nullptr;
        EXPECT_EQ(hallada->model()->rowCount(), 1) << numero.toStdString();
        QTest::mouseDClick(hallada->viewport(), Qt::LeftButton, Qt::NoModifier,
                           hallada->visualRect(hallada->model()->index(0, 1)).center());
        QApplication::processEvents();
        purchases::TqzPV402* ventana = nullptr;
        Esperar([&] { return (ventana = Visible<purchases::TqzPV402>()) && ventana->Numero() == numero; });
        CerrarVentana(form.get(), buscar);
        return ventana;
    }
    int e2 = 0;
    static void Foto(QWidget* w, const char* nombre, const QStringList& textos)
    {
        QApplication::processEvents();
        EXPECT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QString::fromLatin1(nombre)), textos)) << nombre;
    }
};

TEST_F(PurchaseInvoiceWindowMenu, AnInvoiceIsFoundItsVatEditedPostedPrintedItsEntryOpenedAndAnotherReversed)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    // The user answers "Sí" to the questions of the invoice's windows.
    const TkxMessagePresenter previo = SetMessagePresenter([&](const TkxMessageRequest& r) {
        messages << r.message;
        return r.buttons.testFlag(TMsgDlgBtn::mbYes) ? int(mrYes) : DefaultAnswer(r.buttons, r.defaultButton);
    });
    struct Reponer {
        TkxMessagePresenter p;
        ~Reponer() { SetMessagePresenter(p); }
    } reponer{previo};

    // Found and opened: its number, supplier's number and name in the title,
    // the note's line below.
    purchases::TqzPV402* ventana = Abrir(QStringLiteral("FC0001"));
    ASSERT_NE(ventana, nullptr) << J(messages);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Factura Compras - FC0001 - P-101 - Papeles del Norte"));
    EXPECT_EQ(KxFilasRejilla(Rejilla(ventana), {QStringLiteral("NumAlbaran")}), QStringList{QStringLiteral("AC-1")});
    Foto(ventana->SubWindow(), "VURaru_factura_compras_PV402.png", {QStringLiteral("FC0001"), QStringLiteral("Papeles del Norte")});

    // "IVA": the quota typed over, 21 to 20; the modify question answered
    // "Sí" (the walk's presenter answers yes); Esc leaves the grid.
    KxWhenShown<purchases::TqzPV403>(ventana, [&](purchases::TqzPV403* iva) {
        EXPECT_EQ(iva->Title(), QStringLiteral("IVA"));
        TkxBaseDBGrid* g = Rejilla(iva, QStringLiteral("CuotaIVA"));
        ASSERT_NE(g, nullptr);
        ClicCelda(g, 0, QStringLiteral("CuotaIVA"));
        Tecla(Qt::Key_F2);
        Tecla(Qt::Key_A, Qt::ControlModifier);
        Teclear(QStringLiteral("20"));
        Tecla(Qt::Key_Return);
        Tecla(Qt::Key_Up);
        QApplication::processEvents();
        Foto(iva, "VURaru_factura_compras_PV403.png", {QStringLiteral("20,00")});
        CerrarConEsc(iva);
    });
    MenuVentana(ventana, QStringLiteral("IVA"));
    QApplication::processEvents();
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Esta seguro que desea modificar esta Factura?"))) << J(messages);
    // 21 → 20: the VAT one less, the total with it (100 + 20).
    EXPECT_EQ(Factura("FC0001", "ImporteIVA, TotalFactura"), QStringLiteral("20|120")) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT CuotaIVA FROM FacturasComprasIVA WHERE Empresa = %1 AND Numero = 'FC0001'").arg(e)),
              QStringList{QStringLiteral("20")});

    // "Contabilizar" (Ctrl+F): the entry's date preset with the invoice's,
    // "Aceptar"; the entry opens in its window.
    QString fechaAsiento;
    KxWhenShown<purchases::TqzPV402C>(ventana, [&](purchases::TqzPV402C* c) {
        EXPECT_EQ(c->Title(), QStringLiteral("Asiento Factura Compras"));
        fechaAsiento = c->FechaAsiento().toString(Qt::ISODate);
        Foto(c, "VURaru_factura_compras_PV402C.png", {QStringLiteral("Fecha Asiento"), QStringLiteral("10-03-2026")});
        Clic(Boton(c, QStringLiteral("Aceptar")));
    });
    ActivarVentana(form.get(), ventana);
    Tecla(Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(fechaAsiento, QStringLiteral("2026-03-10"));
    accounting::TqzZEV521* asiento = nullptr;
    Esperar([&] { return (asiento = Visible<accounting::TqzZEV521>()) != nullptr || !messages.isEmpty(); });
    ASSERT_NE(asiento, nullptr) << J(messages);
    const QString entrada = Factura("FC0001", "Estado, AsientoEjercicio, AsientoNumero");
    EXPECT_TRUE(entrada.startsWith(QStringLiteral("3|2026|"))) << entrada.toStdString() << J(messages);
    const QString numeroAsiento = entrada.section(u'|', 2);
    EXPECT_NE(numeroAsiento, QStringLiteral("0"));
    // The entry: the supplier credited with the total, VAT and purchases debited.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Signo, Importe FROM ZEVAsientosLin WHERE Empresa = %1 AND Ejercicio = 2026 AND "
                                  "Numero = %2 ORDER BY Cuenta")
                       .arg(e)
                       .arg(numeroAsiento)),
              (QStringList{QStringLiteral("40000007|H|120"), QStringLiteral("47200021|D|20"), QStringLiteral("60000000|D|100")}))
        << J(messages);
    CerrarVentana(form.get(), asiento);

    // "Imprimir": "Imprimir Factura de Compra" on the invoice, printed to
    // PDF ("Imprimir", "PDF"; the offer to send it closed with Esc).
    KxWhenShown<purchases::TqzPV410>(ventana, [&](purchases::TqzPV410* impresion) {
        EXPECT_EQ(impresion->Title(), QStringLiteral("Imprimir Factura de Compra"));
        KxWhenShown<TkxPDFOptionsEmailReport>(impresion, [](TkxPDFOptionsEmailReport* d) {
            Esperar([d] { return DelanteConTeclado(d); });
            Tecla(Qt::Key_Escape);
        });
        Pulsar(impresion, QStringLiteral("Imprimir"), QStringLiteral("PDF"));
        Esperar([this] { return QFileInfo::exists(pdf); }, 20000);
        QTest::qWait(50);
        CerrarConEsc(impresion);
    });
    ActivarVentana(form.get(), ventana);
    MenuVentana(ventana, QStringLiteral("Imprimir"));
    QApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(pdf)) << J(messages);
    const QString impreso = KxRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    for (const char* texto : {"FC0001", "Papeles del Norte", "120,00"})
        EXPECT_TRUE(impreso.contains(QString::fromLatin1(texto))) << texto << "\n" << impreso.toStdString() << J(messages);

    // "Asiento": the entry again.
    ActivarVentana(form.get(), ventana);
    MenuVentana(ventana, QStringLiteral("Asiento"));
    asiento = nullptr;
    Esperar([&] { return (asiento = Visible<accounting::TqzZEV521>()) != nullptr || !messages.isEmpty(); });
    ASSERT_NE(asiento, nullptr) << J(messages);
    CerrarVentana(form.get(), asiento);
    CerrarVentana(form.get(), ventana);

    // The second invoice reversed from its window (Alt+F9): the question
    // answered yes, the invoice gone, its note open again, the window closed.
    QPointer<purchases::TqzPV402> otra = Abrir(QStringLiteral("FC0002"));
    ASSERT_FALSE(otra.isNull()) << J(messages);
    messages.clear();
    ActivarVentana(form.get(), otra);
    Tecla(Qt::Key_F9, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(messages.contains(QStringLiteral("¿Seguro que desea retroceder la factura?"))) << J(messages);
    EXPECT_TRUE(messages.contains(QStringLiteral("Retroceso Finalizado Correctamente"))) << J(messages);
    Esperar([&] { return otra.isNull() || !otra->isVisible(); });
    EXPECT_TRUE(otra.isNull() || !otra->isVisible());
    EXPECT_EQ(Factura("FC0002", "COUNT(*)"), QStringLiteral("0")) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, NumFactura FROM AlbaranesComprasCab WHERE Empresa = %1 AND Numero = 'AC-2'").arg(e)),
              QStringList{QStringLiteral("0|<null>")});
    // The posted one stays.
    EXPECT_EQ(Factura("FC0001", "Estado"), QStringLiteral("3"));

    // The invoice of the VAT-exempt series posted ("Contabilizar" of the
    // menu): its entry, made in the other company, is told, not opened.
    purchases::TqzPV402* exenta = Abrir(QStringLiteral("FC0003"));
    ASSERT_NE(exenta, nullptr) << J(messages);
    KxWhenShown<purchases::TqzPV402C>(exenta, [&](purchases::TqzPV402C* c) { Clic(Boton(c, QStringLiteral("Aceptar"))); });
    messages.clear();
    MenuVentana(exenta, QStringLiteral("Contabilizar"));
    QApplication::processEvents();
    const QStringList enOtra = Rows(QStringLiteral("SELECT Numero FROM ZEVAsientosCab WHERE Empresa = %1 AND Ejercicio = 2026").arg(e2));
    ASSERT_EQ(enOtra.size(), 1) << J(messages);
    EXPECT_TRUE(messages.contains(QStringLiteral("Asiento: ") + enOtra.first() + QStringLiteral(". Para Visualizarlo debe ir a la Empresa: ") +
                                  QString::number(e2)))
        << J(messages);
    EXPECT_EQ(Visible<accounting::TqzZEV521>(), nullptr);
    EXPECT_EQ(Factura("FC0003", "Estado"), QStringLiteral("3"));
    // Its "Asiento" refuses to show an entry of another company.
    messages.clear();
    MenuVentana(exenta, QStringLiteral("Asiento"));
    QApplication::processEvents();
    EXPECT_TRUE(messages.contains(QStringLiteral("Este Asiento pertenece a otra Empresa. Para Visualizarlo debe cambiar de Empresa")))
        << J(messages);
}

} // namespace
