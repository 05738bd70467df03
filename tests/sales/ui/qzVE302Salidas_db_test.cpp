// The print, invoice and step-back actions of "Albarán Venta" (VE302) on
// both backends, offscreen: "Factura..." (F7) opens "Facturar" (VE302C)
// with the note's customer format, payment method and total, and the
// number the note carries; "Retroceder..." (Alt+F9) takes a printed note
// back to edition after "¿Confirma Retroceso?".
#include "sales/ui/qzVE302.h"
#include "sales/ui/qzVE302C.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcVisorTPV.h"
#include "sales/salesLibrary.h"
#include "sales/ui/kxSalidaFacturasVentas.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestEmpresa.h"

#include <QLabel>
#include <QPushButton>

#include <QAction>
#include <QTimer>

using namespace sales;

namespace {

// Each test starts from the same note '00007', in edition (Estado 0) and with one line, and uses
// UPDATE to bring it to the state it needs before the window opens. The expected texts and amounts
// in the tests come from the rows seeded here.
class AccionesAlbaran : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        // Kept as a copy because the registry is shared by the whole process and the next line
        // changes it in place.
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        Session().UserCanDelete = true;
        Session().UserRestrictedAreaAccess = true;
        savedCentre = Session().CurrentCentre;
        Session().CurrentCentre = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'G21', 21, 5.2)"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'TRF', 'Transferencia')"));
        // The customer invoices to itself. Its 'Propio' and 'TRF' are the format and payment
        // method the tests expect to find in the invoice dialog and on the printed ticket.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF, FormatoDocumentos) "
                            "VALUES (1, 1, 'Ferretería Sol', 1, 'TRF', 0, 'Propio')"));
        // The note already carries 'A000004' although it is not invoiced, so a test can tell that
        // the dialog offers the note's own number. The 20 collected gives the step-back something
        // to reset. The date goes through the dialect because each backend writes its literals
        // differently.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, VenCliente, VenNombre, "
                            "FraCliente, FormaPago, Almacen, Centro, Cotizacion, GrupoContable, MonedaDecimales, NumFactura, "
                            "ImporteCobrado) VALUES (1, '00007', 1, %1, 0, 1, 1, 'Ferretería Sol', 1, 'TRF', 'ALM', 'CEN', 1, "
                            "'NAC', 2, 'A000004', 20)")
                 .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 10), QTime()))));
        // 2 units at 50 make 100, and 21 % VAT brings the note to 121. RE is 0 on the line
        // although the VAT type has 5.2, so no surcharge enters that total.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Descripcion, Almacen, Unidades, Cantidad, "
                            "PrecioVenta, Importe, TipoIVA, IVA, RE) VALUES (1, '00007', 10000, 'Tornillo', 'ALM', 2, 2, 50, 100, "
                            "'G21', 21, 0)"));
    }
    void TearDown() override
    {
        MastersWindows::TearDown();
        // Without this and the next line, the two decimals and centre 'CEN' would carry over into
        // whatever test runs next in the same process.
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session().CurrentCentre = savedCentre;
    }
    // Opens the window on the seeded note by its key. The link must be filled before ShowModule.
    // Returns null when the factory gives no TqzVE302, which is why callers assert before using
    // it.
    TqzVE302* Albaran()
    {
        auto* w = dynamic_cast<TqzVE302*>(CreateModule(QStringLiteral("TqzVE302")));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(QStringLiteral("00007"));
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    masters::TqzRegistroEmpresaActiva savedRegistro;
    QString savedCentre;
};

TEST_F(AccionesAlbaran, InvoiceOpensFacturarWithTheNotesData)
{
    TqzVE302* w = Albaran();
    ASSERT_NE(w, nullptr);
    QString titulo, formato, forma, numero;
    Money total;
    // The action blocks while its dialog is open, so the timer is queued first and fires inside
    // the dialog's event loop. The values are copied to locals there, to be checked once the
    // dialog is gone. If another window or none is found they stay empty and the checks fail.
    QTimer::singleShot(0, [&] {
        auto* c = dynamic_cast<TqzVE302C*>(w->BlockingWindow());
        if (!c) return;
        titulo = c->Title();
        formato = c->Formato();
        forma = c->GetFormaPago();
        numero = c->NumeroFactura();
        total = c->OptionSheet->NodeByName(QStringLiteral("ImporteTotal"))->GetValue().ToMoney();
        // Cancelling ends the dialog without invoicing, and trigger() can return.
        c->SetModalResult(mrCancel);
    });
    w->actImprimirFactura->trigger();
    // If no dialog opened, the timer is still pending. It runs here, while the locals it captures
    // by reference exist.
    QApplication::processEvents();
    EXPECT_EQ(titulo, QStringLiteral("Facturar")) << asked.join(u'|').toStdString();
    EXPECT_EQ(formato, QStringLiteral("Propio"));
    EXPECT_EQ(forma, QStringLiteral("TRF"));
    EXPECT_EQ(numero, QStringLiteral("A000004"));
    // 100 plus 21 of VAT. The 20 already collected is not taken off.
    EXPECT_EQ(total, Money::FromInt(121));
}

// "Factura..." with "Visualizar": the program's invoicing makes the note's
// invoice, the preview shows it and the information bar names it.
TEST_F(AccionesAlbaran, InvoicingOnTheSpotInvoicesTheNoteAndNamesTheInvoice)
{
    KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345678"));
    Exec(QStringLiteral("UPDATE FormasPago SET NumeroPlazos = 1, PrimerPlazo = 0, RestoPlazos = 0"));
    // The last number used is 'A000000', so the invoice made below must be 'A000001'.
    Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 10, 1, %1, 'A000000')")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2000, 1, 1), QTime()))));
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '43000001', TipoNIF = 1, NIF = '12345678Z'"));
    // NumFactura is emptied so that the number read afterwards can only come from the invoicing,
    // not from the seeded 'A000004'.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NIF = '12345678Z', TipoNIF = 1, NumFactura = NULL, ImporteCobrado = 0"));
    QStringList salidas;
    SalidaFacturaVentasHook() = [&](TSalidaFacturaVentas& s) { salidas << QStringLiteral("%1|%2").arg(int(s.Salida)).arg(s.NumFactura); };
    TqzVE302* w = Albaran();
    ASSERT_NE(w, nullptr);
    QTimer::singleShot(0, [&] {
        auto* c = dynamic_cast<TqzVE302C*>(w->BlockingWindow());
        if (c) c->RunButton(c->btnView);
    });
    w->actImprimirFactura->trigger();
    QApplication::processEvents();
    // The hook is global and its lambda refers to the local list, so it must not outlive this
    // test.
    SalidaFacturaVentasHook() = nullptr;
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, NumFactura FROM AlbaranesVentasCab WHERE Numero = '00007'")),
              QStringList{QStringLiteral("2|A000001")})
        << asked.join(u'|').toStdString();
    // Comparing the whole list also proves that the invoice went out just once.
    EXPECT_EQ(salidas, QStringList{QStringLiteral("0|A000001")});
    QString info;
    for (QLabel* l : w->InfoBar()->findChildren<QLabel*>()) info += l->text();
    EXPECT_EQ(info.trimmed(), QStringLiteral("FACTURADO con el Nº: A000001   [Si lo desea puede anular la factura pulsando Alt+F9]"));
}

// The checkout of an invoiced note prints its simplified invoice on the
// user's ticket printer, in the customer's format; with "ConfirmarImpresion"
// on it asks first and a "No" prints nothing.
TEST_F(AccionesAlbaran, CheckoutOfAnInvoicedNotePrintsTheSimplifiedInvoiceOnTheTicketPrinter)
{
    // State 2 with the seeded 'A000004' makes the note point to the invoice inserted next.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 2 WHERE Numero = '00007'"));
    Exec(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Serie, Fecha, Estado, Cliente, Nombre, FormaPago) "
                        "VALUES (1, 'A000004', 1, %1, 1, 1, 'Ferretería Sol', 'TRF')")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 10), QTime()))));
    TdcFormsUser variables(conn.get());
    variables.Select(kClaseOpcionesTPV, CurrentUserNumber());
    // The spaces around the name are deliberate: the expected printer is 'TICKETS', so the stored
    // value has to be trimmed on the way.
    variables.WriteString(QStringLiteral("ImpresoraTickets"), QStringLiteral(" TICKETS "), false);
    QStringList salidas;
    SalidaFacturaVentasHook() = [&](TSalidaFacturaVentas& s) {
        salidas << QStringLiteral("%1|%2|%3|%4|%5").arg(int(s.Salida)).arg(s.NumFactura, s.Impresora, s.Formato).arg(s.Simplificada);
    };
    TqzVE302* w = Albaran();
    ASSERT_NE(w, nullptr);
    const QString impreso = QStringLiteral("%1|A000004|TICKETS|Propio|1").arg(int(TkxPageReportOutput::proPrinter));
    // In the first case the reply is "No" but the option is off, so the ticket must print without
    // any question. The other two differ only in the reply.
    const struct {
        bool confirmar;
        int respuesta;
        QStringList preguntas, impresos;
    } casos[] = {
        {false, mrNo, {}, {impreso}},
        {true, mrNo, {QStringLiteral("¿Imprimir Factura Simplificada?")}, {}},
        {true, mrYes, {QStringLiteral("¿Imprimir Factura Simplificada?")}, {impreso}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.confirmar * 10 + k.respuesta);
        // One window serves all the cases, so the option must be read again at each checkout, not
        // just when the window opens.
        variables.WriteBool(QStringLiteral("ConfirmarImpresion"), k.confirmar);
        answer = k.respuesta;
        asked.clear();
        salidas.clear();
        w->Edicion->PasarPorCaja();
        EXPECT_EQ(asked, k.preguntas);
        EXPECT_EQ(salidas, k.impresos);
    }
    SalidaFacturaVentasHook() = nullptr;
}

TEST_F(AccionesAlbaran, StepBackTakesAPrintedNoteToEdition)
{
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 1 WHERE Numero = '00007'"));
    TqzVE302* w = Albaran();
    ASSERT_NE(w, nullptr);
    // Drops anything asked while opening, so that the first entry below is the step-back's own
    // question.
    asked.clear();
    answers = {mrYes};
    w->actRetroceder->trigger();
    QApplication::processEvents();
    EXPECT_EQ(asked.value(0), QStringLiteral("¿Confirma Retroceso?"));
    // Three characters are enough: state 0, the separator and the first digit of the amount,
    // whatever decimals a backend adds. An untouched 20 would read "0|2". A missing row gives an
    // empty text and fails, too.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, ImporteCobrado FROM AlbaranesVentasCab WHERE Numero = '00007'")).value(0).left(3),
              QStringLiteral("0|0"));

}

} // namespace
