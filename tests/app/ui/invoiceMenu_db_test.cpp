// An issued invoice as a new user takes it, through the menus and the
// windows they open: found with "Ventas > Facturas > Buscar" and looked at
// in "Factura Ventas", put in the buyer's name ("Modificar Datos
// Fiscales... "), rectified into a credit delivery note of the credit-note
// series, which is invoiced on the spot as a credit invoice, and both
// invoices reversed: the credit invoice from "Ventas > Facturas >
// Retroceder", the first one from its own window.
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxUMFInc.h"
#include "framework/windows/kxModulFind.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmFacturasVentas.h"
#include "sales/puFacturar.h"
#include "sales/salesOptions.h"
#include "sales/ui/kxSalidaFacturasVentas.h"
#include "sales/ui/qzVE302.h"
#include "sales/ui/qzVE302C.h"
#include "sales/ui/qzVE402.h"
#include "sales/ui/qzVE402DF.h"
#include "sales/ui/qzVE402S.h"
#include "sales/ui/qzVE412.h"
#include "support/kxSalesInvoicesFixture.h"

#include <QAction>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The visible window of type T, if any.
template <class T>
T* Visible()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

class InvoiceMenu : public KxDatedMenuWalk {
protected:
    InvoiceMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 31), QTime(18, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        savedOpciones = sales::SalesOptions();
        savedRegistro = masters::RegistroEmpresaActiva();
    }
    void TearDown() override
    {
        sales::SalidaFacturaVentasHook() = nullptr;
        sales::SalesOptions() = savedOpciones;
        masters::RegistroEmpresaActiva() = savedRegistro;
        KxDatedMenuWalk::TearDown();
    }
    // "VAT row: base|VAT" of an invoice, by type.
    QStringList Iva(const QString& factura)
    {
        return Rows(QStringLiteral("SELECT Tipo, Base, CuotaIVA FROM FacturasVentasIVA WHERE Empresa = %1 AND Numero = '%2' "
                                   "ORDER BY Tipo")
                        .arg(e)
                        .arg(factura));
    }
    sales::TSalesOptions savedOpciones;
    masters::TqzRegistroEmpresaActiva savedRegistro;
};

TEST_F(InvoiceMenu, AnInvoiceIsLookedAtPutInTheBuyersNameRectifiedReinvoicedAndReversedThroughTheMenus)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    e = Session().CurrentCompany;
    // Three notes of the cash customer (customer 1), invoiced together at the
    // month's end; credit notes go to series B.
    TSalesInvoicesOptions o;
    o.Empresa = e;
    o.Facturas = 3;
    o.Clientes = 1;
    o.Mes = QDate(2026, 3, 1);
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    o.SoloAlbaranes = true;
    o.RetencionCada = 0;
    o.DosEfectosCada = 0;
    o.RecargoCada = 0;
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(*form->Connection(), o);
    KxAddSalesPostingChart(*form->Connection(), o, fx);
    // What every note the program writes has, where the fixture leaves it out.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Centro = 'CEN', FraCliente = VenCliente, Almacen = 'ALM', Cotizacion = 1 "
                        "WHERE Empresa = %1").arg(e));
    masters::RegistroEmpresaActiva().TPVClienteContado = 1;
    sales::SalesOptions().SerieAbonos = 2;
    QString factura;
    {
        sales::TpuFacturar pu(nullptr, form->Connection());
        pu.ShowIncidencesAtEnd = false;
        pu.Albaranes = fx.Albaranes;
        pu.FechaFactura = QDate(2026, 3, 31);
        ASSERT_TRUE(pu.Execute(true));
        factura = pu.NumFactura;
    }
    ASSERT_EQ(factura, QStringLiteral("A000001"));
    const QStringList ivaOriginal = Iva(factura);
    ASSERT_FALSE(ivaOriginal.isEmpty());

    // The user answers yes to every question but the PDF folder's.
    QStringList asked;
    const TkxMessagePresenter previous = SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked << r.message;
        return r.buttons.testFlag(TMsgDlgBtn::mbYes) ? mrYes : DefaultAnswer(r.buttons, r.defaultButton);
    });
    struct Restore {
        TkxMessagePresenter p;
        ~Restore() { SetMessagePresenter(p); }
    } restore{previous};
    QStringList salidas;
    sales::SalidaFacturaVentasHook() = [&](sales::TSalidaFacturaVentas& s) { salidas << s.NumFactura; };

    // Ventas > Facturas > Buscar: the invoice found and opened.
    auto* buscar = dynamic_cast<TkxModuleFind*>(RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Facturas"),
                                                        QStringLiteral("Buscar")));
    ASSERT_NE(buscar, nullptr) << messages.join(u'|').toStdString();
    // The simple search ("-" when the advanced one shows): the number typed,
    // Enter, the one row found opened with a double click.
    if (buscar->btnViewAvanced->isVisible()) kxpaseo::Clic(buscar->btnViewAvanced);
    kxpaseo::Clic(buscar->edtTexto);
    kxpaseo::Teclear(factura);
    kxpaseo::Tecla(Qt::Key_Return);
    QTest::qWait(100);
    TkxBaseDBGrid* hallada = kxpaseo::Rejilla(buscar);
    ASSERT_NE(hallada, nullptr);
    ASSERT_EQ(hallada->model()->rowCount(), 1);
    QTest::mouseDClick(hallada->viewport(), Qt::LeftButton, Qt::NoModifier, hallada->visualRect(hallada->model()->index(0, 1)).center());
    QApplication::processEvents();
    auto* ventana = Visible<sales::TqzVE402>();
    ASSERT_NE(ventana, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(ventana->Numero(), factura);
    EXPECT_EQ(ventana->qcLineas->GetQuery()->RecordCount(), 15); // three notes of five lines
    KxSaveShot(form.get(), "VURaru_factura_VE402.png");

    // "Modificar Datos Fiscales... ": the buyer's name and tax number.
    KxWhenShown<sales::TqzVE402DF>(ventana, [&](sales::TqzVE402DF* df) {
        const struct {
            const char *nombre, *valor;
        } filas[] = {{"NombreFiscal", "Talleres Ruiz S.L."}, {"Direccion", "Calle Mayor 5"}, {"CPostal", "46001"},
                     {"Poblacion", "Valencia"},           {"Pais", "ES"},               {"NIF", "b-1234567.4"}};
        TkxDataSheet* hoja = df->OptionSheet;
        for (const auto& f : filas) kxpaseo::EscribirFila(hoja, hoja->NodeByName(QString::fromLatin1(f.nombre)), QString::fromUtf8(f.valor));
        kxpaseo::EscribirFila(hoja, hoja->NodeByName(QStringLiteral("TipoNIF")), QStringLiteral("NIF"));
        KxSaveShot(df, "VURaru_factura_VE402DF.png");
        kxpaseo::Clic(kxpaseo::Boton(df, QStringLiteral("Aceptar")));
    });
    kxpaseo::MenuVentana(ventana, QStringLiteral("Modificar Datos Fiscales..."));
    QApplication::processEvents();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, NombreFiscal, NIF FROM FacturasVentas WHERE Empresa = %1 AND Numero = '%2'")
                       .arg(e)
                       .arg(factura)),
              QStringList{QStringLiteral("Talleres Ruiz S.L.||B12345674")})
        << asked.join(u'|').toStdString() << messages.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT Nombre FROM Efectos WHERE Empresa = %1 AND Factura = '%2'").arg(e).arg(factura)),
              QStringList{QStringLiteral("Talleres Ruiz S.L.")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT VenNombre, NIF FROM AlbaranesVentasCab WHERE Empresa = %1 AND NumFactura = '%2'")
                       .arg(e)
                       .arg(factura)),
              QStringList{QStringLiteral("Talleres Ruiz S.L.|B12345674")});

    // "Crear Factura Rectificativa o Abono... ": series B offered, the
    // credit note opens in its window and is invoiced there on the spot.
    int serieOfrecida = -1;
    KxWhenShown<sales::TqzVE402S>(ventana, [&](sales::TqzVE402S* s) {
        serieOfrecida = s->Serie();
        KxSaveShot(s, "VURaru_factura_VE402S.png");
        kxpaseo::Clic(kxpaseo::Boton(s, QStringLiteral("Aceptar")));
    });
    kxpaseo::MenuVentana(ventana, QStringLiteral("Crear Factura Rectificativa o Abono..."));
    QApplication::processEvents();
    EXPECT_EQ(serieOfrecida, 2);
    const QStringList abonos = Rows(QStringLiteral("SELECT Numero FROM AlbaranesVentasCab WHERE Empresa = %1 AND AbonoDeFactura = '%2'")
                                        .arg(e)
                                        .arg(factura));
    ASSERT_EQ(abonos.size(), 1) << messages.join(u'|').toStdString();
    auto* nota = Visible<sales::TqzVE302>();
    ASSERT_NE(nota, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), SUM(Importe) FROM AlbaranesVentasLin WHERE Empresa = %1 AND Numero = '%2' "
                                  "AND Cantidad < 0")
                       .arg(e)
                       .arg(abonos.first()))
                  .value(0)
                  .section(u'|', 0, 0),
              QStringLiteral("15"));
    // The note's "Imprimir > Factura...": the print options, "Visualizar".
    KxWhenShown<sales::TqzVE302C>(nota, [&](sales::TqzVE302C* c) { kxpaseo::Clic(kxpaseo::Boton(c, QStringLiteral("Visualizar"))); });
    kxpaseo::MenuVentana(nota, QStringLiteral("Factura..."));
    QApplication::processEvents();
    const QString abono = Rows(QStringLiteral("SELECT NumFactura FROM AlbaranesVentasCab WHERE Empresa = %1 AND Numero = '%2'")
                                   .arg(e)
                                   .arg(abonos.first()))
                              .value(0);
    ASSERT_EQ(abono, QStringLiteral("B000001")) << asked.join(u'|').toStdString() << messages.join(u'|').toStdString();
    QStringList ivaOpuesto;
    for (const QString& fila : ivaOriginal) {
        QStringList c = fila.split(u'|');
        for (int i = 1; i < c.size(); ++i) c[i] = c[i].startsWith(u'-') ? c[i].mid(1) : u'-' + c[i];
        ivaOpuesto << c.join(u'|');
    }
    EXPECT_EQ(Iva(abono), ivaOpuesto);

    // Ventas > Facturas > Retroceder: the credit invoice, the last of its
    // series, goes and gives its number back.
    auto* retroceso = dynamic_cast<sales::TqzVE412*>(
        RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Facturas"), QStringLiteral("Retroceder")));
    ASSERT_NE(retroceso, nullptr) << messages.join(u'|').toStdString();
    // "Siguiente >", the credit invoice's row clicked and ticked with Space.
    kxpaseo::Clic(kxpaseo::Boton(retroceso, QStringLiteral("Siguiente >")));
    ASSERT_GE(kxpaseo::ClicFila(kxpaseo::Rejilla(retroceso, QStringLiteral("Numero")), QStringLiteral("Numero"), abono), 0);
    kxpaseo::Tecla(Qt::Key_Space);
    KxSaveShot(form.get(), "VURaru_factura_VE412.png");
    // The run's incidences, then its end.
    QStringList incidencias;
    KxWhenShown<TkxIncidencesForm>(retroceso, [&](TkxIncidencesForm* f) {
        for (int i = 0; f->Incidences() && i < f->Incidences()->Count(); ++i) incidencias << f->Incidences()->GetItem(i).Text;
        EXPECT_TRUE(kxpaseo::Esperar([f] { return kxpaseo::Delante(f); }));
        kxpaseo::Tecla(Qt::Key_Escape);
    });
    kxpaseo::Clic(kxpaseo::Boton(retroceso, QStringLiteral("Finalizar")));
    QApplication::processEvents();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = %1 AND Numero = '%2'").arg(e).arg(abono)),
              QStringList{QStringLiteral("0")})
        << asked.join(u'|').toStdString();
    EXPECT_TRUE(incidencias.contains(abono + QStringLiteral(" La Factura ha sido Borrada."))) << incidencias.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, NumFactura FROM AlbaranesVentasCab WHERE Empresa = %1 AND Numero = '%2'")
                       .arg(e)
                       .arg(abonos.first())),
              QStringList{QStringLiteral("1|<null>")});

    // "Retroceder... " of the first invoice's window: the last of series A,
    // deleted; the window then finds no invoice.
    kxpaseo::ActivarVentana(form.get(), ventana);
    kxpaseo::MenuVentana(ventana, QStringLiteral("Retroceder..."));
    QApplication::processEvents();
    EXPECT_TRUE(asked.contains(QStringLiteral("¿Seguro que desea retroceder la factura?"))) << asked.join(u'|').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = %1").arg(e)), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(ventana->HayFactura());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Serie, UltimoUsado FROM Contadores WHERE Empresa = %1 AND Codigo = 10 ORDER BY Serie")
                       .arg(e)),
              (QStringList{QStringLiteral("10|1|A000000"), QStringLiteral("10|2|B000000")}));
}

} // namespace
