// The documents a purchase delivery note passes its goods on to, as a new
// user makes them, through the menus, keys and clicks only, on a new
// database whose first company the program made: "Compras > Albaranes >
// Entrar" opens the note (Ctrl+End in its number), and its menu's "Crear
// Traspaso..." to the warehouse NORTE opens the new transfer's window;
// "Crear Albarán de Venta..." refuses no customer, asks first (the note is
// linked to the transfer), warns about the prices and opens the sales
// note; "Crear Entrada en Empresa..." with "Empresa Destino" left at 0
// makes the "Entrada Directa" of this company; the transfer's dialog
// proposes the last destination again, and "Cancelar" or a No to the
// question makes nothing. Each dialog's picture is checked and saved.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxExceptions.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302T.h"
#include "sales/ui/qzPV302AV.h"
#include "sales/ui/qzVE302.h"
#include "stock/ui/qzPR335.h"
#include "support/ui/kxTestShots.h"

#include <ostream>

using namespace app;
using namespace kxpaseo;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class PurchaseNoteDocumentsMenu : public KxDatedMenuWalk {
protected:
    PurchaseNoteDocumentsMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    // Customer 1, supplier 7, the warehouse NORTE beside the centre's, and
    // note AC-1 of series 1 in the centre's warehouse: 10 "Folios A4" at a
    // net 2 and a "Portes" text line at 12.50.
    void Datos()
    {
        Productos({{"P1", "Folios A4", "Normal", "9"}});
        ClienteContado("Cliente Uno", 0);
        almacen = Rows(QStringLiteral("SELECT Almacen FROM Centros WHERE Empresa = %1").arg(e)).value(0);
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion, Activo) VALUES (%1, 'NORTE', 'Norte', 1)").arg(e));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago, FacturarA) VALUES (%1, 7, 'Papeles', 'Contado', 7)")
                 .arg(e));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Serie, Numero, Fecha, Estado, Centro, ComProveedor, FrarProveedor, "
                            "FormaPago, GrupoContable, Almacen, Cotizacion, MonedaDecimales) VALUES (%1, 1, 'AC-1', %2, 0, '%3', 7, 7, "
                            "'Contado', 'General', '%4', 1, 2)")
                 .arg(e)
                 .arg(Fecha(QDate(2026, 3, 9)), Session().CurrentCentre, almacen));
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, Cantidad, "
                            "CantAFacturar, CantPorEnvase, PrecioCompra, PrecioNetoDL, Importe, GrupoContable, TipoIVA) VALUES "
                            "(%1, 'AC-1', 10000, 'P1', 'Folios recibidos', '%2', 10, 10, 10, 1, 2, 2, 20, 'General', 'Normal'), "
                            "(%1, 'AC-1', 20000, NULL, 'Portes', '%2', 1, 1, 1, 1, 12.5, 12.5, 12.5, NULL, NULL)")
                 .arg(e)
                 .arg(almacen));
    }
    // "Compras > Albaranes > Entrar" on the last note, AC-1 (Ctrl+End in
    // its number).
    purchases::TqzPV302* Nota()
    {
        auto* w = dynamic_cast<purchases::TqzPV302*>(
            Menu(form.get(), QStringLiteral("Compras"), QStringLiteral("Albaranes"), QStringLiteral("Entrar")));
        if (!w) return nullptr;
        TkxMaskDBEdit* numero = Campo(w, QStringLiteral("Numero"));
        if (!numero) return nullptr;
        Clic(numero->Editor());
        Tecla(Qt::Key_End, Qt::ControlModifier);
        Esperar([&] { return w->Numero() == QStringLiteral("AC-1"); });
        return w;
    }
    // The row of the dialog typed.
    static void Fila(QWidget* d, const char* caption, const char* texto)
    {
        TkxDataSheet* hoja = nullptr;
        TkxDataSheetNode* n = FilaTitulada(d, QString::fromUtf8(caption), &hoja);
        ASSERT_NE(n, nullptr) << caption;
        EscribirFila(hoja, n, QString::fromUtf8(texto));
    }
    QString Vinculo()
    {
        return Rows(QStringLiteral("SELECT DestinoEmpresa, DestinoTipoDoc, DestinoNumDoc FROM AlbaranesComprasCab WHERE Empresa = %1").arg(e))
            .value(0);
    }

    QString almacen;
};

TEST_F(PurchaseNoteDocumentsMenu, ATransferASalesNoteAndAnEntryAreMadeFromANote)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();
    messages.clear();
    purchases::TqzPV302* w = Nota();
    ASSERT_NE(w, nullptr) << J(messages);
    ASSERT_EQ(w->Numero(), QStringLiteral("AC-1"));

    // "Crear Traspaso": the destination typed, "Aceptar"; the transfer's
    // window opens on the new transfer and is left with Esc.
    QString titulo, abierto;
    KxWhenShown<purchases::TqzPV302T>(form.get(), [&](purchases::TqzPV302T* d) {
        titulo = d->Title();
        Fila(d, "Almacen Destino", "NORTE");
        EXPECT_TRUE(KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("VURaru_crear_traspaso_PV302T.png")), {QStringLiteral("NORTE")}));
        Clic(Boton(d, QStringLiteral("Aceptar")));
    });
    KxWhenShown<stock::TqzPR335>(form.get(), [&](stock::TqzPR335* t) {
        Esperar([t] { return !t->Numero().isEmpty(); });
        abierto = t->Numero();
        EXPECT_TRUE(CerrarConEsc(t));
    });
    MenuVentana(w, QStringLiteral("Crear Traspaso..."));
    EXPECT_EQ(titulo, QStringLiteral("Crear Traspaso"));
    const QStringList traspaso =
        Rows(QStringLiteral("SELECT Numero, AlmacenOrigen, AlmacenDestino, DocumentoExterno, OrigenTipoDoc FROM TraspasosProductosCab "
                            "WHERE Empresa = %1")
                 .arg(e));
    ASSERT_EQ(traspaso.size(), 1) << J(messages);
    const QString numero = traspaso[0].section(u'|', 0, 0);
    EXPECT_EQ(traspaso[0], numero + u'|' + almacen + QStringLiteral("|NORTE|AC-1|4"));
    EXPECT_EQ(abierto, numero);
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Linea, Producto, Descripcion, Cantidad, Precio FROM TraspasosProductosLin WHERE Empresa = %1 "
                                    "ORDER BY Linea")
                         .arg(e))),
              "10000|P1|Folios A4|10|2|20000|<null>|Portes|1|12.5");
    EXPECT_EQ(Vinculo(), QStringLiteral("%1|2|%2").arg(e).arg(numero));

    // "Crear Albarán de Venta": asked first (linked to the transfer, Enter
    // answers Yes); "Aceptar" without a customer is refused by name; the
    // customer typed, "Aceptar": the prices warning and the sales note.
    messages.clear();
    titulo.clear();
    QString venta;
    KxWhenShown<sales::TqzPV302AV>(form.get(), [&](sales::TqzPV302AV* d) {
        titulo = d->Title();
        Clic(Boton(d, QStringLiteral("Aceptar")));
        Esperar([&] { return messages.contains(QStringLiteral("Debe llenar el campo Cliente")); });
        Fila(d, "Cliente", "1");
        EXPECT_TRUE(KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("VURaru_crear_albaran_venta_PV302AV.png")),
                                      {QStringLiteral("Cliente"), QStringLiteral("Almacen")}));
        Clic(Boton(d, QStringLiteral("Aceptar")));
    });
    KxWhenShown<sales::TqzVE302>(form.get(), [&](sales::TqzVE302* v) {
        venta = v->ClassName();
        EXPECT_TRUE(CerrarConEsc(v));
    });
    MenuVentana(w, QString::fromUtf8("Crear Albarán de Venta..."));
    EXPECT_EQ(titulo, QString::fromUtf8("Crear Albarán de Venta"));
    EXPECT_EQ(venta, QStringLiteral("TqzVE302"));
    EXPECT_EQ(messages.value(0),
              QString::fromUtf8("Este albarán de compra ya esta vinculado con el Documento: ") + numero + QString::fromUtf8(". ¿Desea continuar?"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Debe llenar el campo Cliente"))) << J(messages);
    EXPECT_TRUE(messages.contains(sales::kRevisarPreciosAlbaranVenta)) << J(messages);
    const QStringList albaran = Rows(QStringLiteral("SELECT Numero, VenCliente, LibreClave2, LibreTexto2 FROM AlbaranesVentasCab WHERE Empresa = %1").arg(e));
    ASSERT_EQ(albaran.size(), 1) << J(messages);
    const QString numeroVenta = albaran[0].section(u'|', 0, 0);
    EXPECT_EQ(albaran[0], numeroVenta + QStringLiteral("|1|#AC#|AC-1"));
    EXPECT_EQ(J(Rows(QStringLiteral("SELECT Linea, Producto, Cantidad, PrecioVenta FROM AlbaranesVentasLin WHERE Empresa = %1 ORDER BY Linea")
                         .arg(e))),
              "10000|P1|10|9|20000|<null>|1|12.5");
    EXPECT_EQ(Vinculo(), QStringLiteral("%1|5|%2").arg(e).arg(numeroVenta));

    // "Crear Entrada en Empresa...": asked first by the note window (the
    // note is linked to the sales note), "Empresa Destino" left at 0: this
    // company's entry.
    messages.clear();
    titulo.clear();
    KxWhenShown<purchases::TqzPV302ED>(form.get(), [&](purchases::TqzPV302ED* d) {
        titulo = d->Title();
        EXPECT_TRUE(KxSaveCheckedShot(d, KxTestFilePath(QStringLiteral("VURaru_exportar_empresa_PV302ED.png")), {QStringLiteral("Empresa Destino")}));
        Clic(Boton(d, QStringLiteral("Aceptar")));
    });
    MenuVentana(w, QStringLiteral("Crear Entrada en Empresa..."));
    EXPECT_EQ(titulo, QStringLiteral("Exportar a otra Empresa"));
    const QString diario = Rows(QStringLiteral("SELECT Numero FROM DiarioMovProductosCab WHERE Empresa = %1").arg(e)).value(0);
    ASSERT_FALSE(diario.isEmpty()) << J(messages);
    EXPECT_EQ(J(messages), (QString::fromUtf8("Este albarán ya se vinculado con el documento: ") + numeroVenta +
                            QString::fromUtf8(". ¿Desea continuar?|Se ha creado la Entrada Directa: ") + diario + " en la empresa " +
                            QString::number(e))
                               .toStdString());
    EXPECT_EQ(Vinculo(), QStringLiteral("%1|0|%2").arg(e).arg(diario));

    // "Crear Traspaso" again (Yes to the question): the user's last
    // destination and company are proposed; "Cancelar" makes nothing.
    QString propuesto;
    KxWhenShown<purchases::TqzPV302T>(form.get(), [&](purchases::TqzPV302T* d) {
        if (TkxDataSheetNode* n = FilaTitulada(d, QStringLiteral("Almacen Destino"))) propuesto = n->GetDisplayText();
        Clic(Boton(d, QStringLiteral("Cancelar")));
    });
    MenuVentana(w, QStringLiteral("Crear Traspaso..."));
    EXPECT_EQ(propuesto, QStringLiteral("NORTE"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab WHERE Empresa = %1").arg(e)), QStringList{"1"});

    // No to the question: no dialog, nothing made.
    SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        return int(mrNo);
    });
    bool mostrado = false;
    KxWhenShown<purchases::TqzPV302T>(form.get(), [&](purchases::TqzPV302T* d) {
        mostrado = true;
        d->close();
    });
    messages.clear();
    MenuVentana(w, QStringLiteral("Crear Traspaso..."));
    QTest::qWait(100);
    EXPECT_FALSE(mostrado);
    // The question alone, nothing else told.
    EXPECT_EQ(messages.size(), 1) << J(messages);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab WHERE Empresa = %1").arg(e)), QStringList{"1"});
}

} // namespace
