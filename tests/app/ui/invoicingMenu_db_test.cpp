// "Ventas > Albaranes > Facturar" on a new database whose first company the
// program itself made opens the invoicing wizard "Facturar Albaranes" on
// its filters page. A month of delivery notes then goes the whole way as a
// new user takes it, through the menus and the windows they open: every
// note ticked and invoiced, the invoices written as PDF, posted and
// reversed from "Facturas Generadas"; the notes, the bills, the mandates'
// uses, the journal and the counter end as they were.
#include "accounting/ui/qzZEV522.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDSheet.h"
#include "sales/dmFacturasVentas.h"
#include "sales/ui/qzVE391.h"
#include "sales/ui/qzVE391A.h"
#include "sales/ui/qzVE402F.h"
#include "support/kxSalesInvoicesFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QDir>
#include <QStackedWidget>

namespace {

class InvoicingMenu : public KxDatedMenuWalk {
protected:
    InvoicingMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
};

TEST_F(InvoicingMenu, SalesNotesInvoiceOpensTheInvoicingWizard)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    auto* w = dynamic_cast<sales::TqzVE391*>(
        RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Albaranes"), QStringLiteral("Facturar")));
    ASSERT_NE(w, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(w->Title(), QStringLiteral("Facturar Albaranes"));
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
}

class InvoicingMonthMenu : public KxDatedMenuWalk {
protected:
    InvoicingMonthMenu() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 31), QTime(18, 0))) {}
    // What the invoicing touches and the reversal must give back, one text
    // per table: the notes, the mandates' uses, the invoice counter and the
    // rows of invoices, bills and entries.
    QStringList Touched()
    {
        const QString de = QStringLiteral(" WHERE Empresa = %1").arg(e);
        QStringList out;
        for (const QString& sql :
             {QStringLiteral("SELECT Numero, Estado, NumFactura, ImporteCobrado FROM AlbaranesVentasCab%1 ORDER BY Numero"),
              QStringLiteral("SELECT Cliente, Codigo, ContadorUsada, Cancelada FROM ClientesCtaPago%1 ORDER BY Cliente, Codigo"),
              QStringLiteral("SELECT Codigo, Serie, UltimoUsado FROM Contadores%1 AND Codigo = 10 ORDER BY Serie"),
              QStringLiteral("SELECT COUNT(*) FROM FacturasVentas%1"), QStringLiteral("SELECT COUNT(*) FROM FacturasVentasIVA%1"),
              QStringLiteral("SELECT COUNT(*) FROM FacturasVentasAlba%1"), QStringLiteral("SELECT COUNT(*) FROM Efectos%1"),
              QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab%1")})
            out << Rows(sql.arg(de)).join(u';');
        return out;
    }
};

TEST_F(InvoicingMonthMenu, AMonthOfNotesIsInvoicedPrintedPostedAndReversedThroughTheMenus)
{
    Start(*form);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    e = Session().CurrentCompany;
    TSalesInvoicesOptions o;
    o.Empresa = e;
    o.Facturas = 60;
    o.Clientes = 20;
    o.Mes = QDate(2026, 3, 1);
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    o.SoloAlbaranes = true;
    o.TresEfectosCada = 3;
    o.MandatoCada = 2;
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(*form->Connection(), o);
    KxAddSalesPostingChart(*form->Connection(), o, fx);
    const QStringList before = Touched();
    // One invoice per customer and payment method (the notes' grouping key).
    const int facturas = Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT FraCliente, FormaPago, CtaPago "
                                             "FROM AlbaranesVentasCab WHERE Empresa = %1) k").arg(e)).value(0).toInt();
    ASSERT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Empresa = %1 AND Estado < 2").arg(e)),
              QStringList{QStringLiteral("60")});

    // The user answers yes to the reversal and does not open the PDF folder.
    QStringList asked;
    const TkxMessagePresenter previous = SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked << r.message;
        return r.message.startsWith(QStringLiteral("¿Confirma el Retroceso")) ? mrYes
               : r.message.contains(QStringLiteral("¿Desea ver su contenido?")) ? mrNo
                                                                                 : DefaultAnswer(r.buttons, r.defaultButton);
    });
    struct Restore {
        TkxMessagePresenter p;
        ~Restore() { SetMessagePresenter(p); }
    } restore{previous};

    auto* w = dynamic_cast<sales::TqzVE391*>(
        RunEntry(*form, QStringLiteral("Ventas"), QStringLiteral("Albaranes"), QStringLiteral("Facturar")));
    ASSERT_NE(w, nullptr) << messages.join(u'|').toStdString();
    // "Siguiente >" lists the notes, "Todo" ticks them, "Siguiente >".
    kxpaseo::Clic(kxpaseo::Boton(w, QStringLiteral("Siguiente >")));
    EXPECT_EQ(KxFilasRejilla(kxpaseo::Rejilla(w), {QStringLiteral("Nº Albarán")}).size(), 60);
    kxpaseo::Clic(kxpaseo::Boton(w, QStringLiteral("Todo")));
    KxSaveShot(form.get(), "VURaru_facturar_VE391_seleccion.png");
    kxpaseo::Clic(kxpaseo::Boton(w, QStringLiteral("Siguiente >")));
    KxSaveShot(form.get(), "VURaru_facturar_VE391_opciones.png");

    const QString carpeta = KxTestFilePath(QStringLiteral("facturas_marzo"));
    QDir(carpeta).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(carpeta));
    int listadas = -1, pdfs = -1, contabilizadas = -1, asientos = -1;
    QString titulo;
    KxWhenShown<sales::TqzVE391A>(form.get(), [&](sales::TqzVE391A* l) {
        titulo = l->Title();
        EXPECT_TRUE(kxpaseo::Esperar([l] { return kxpaseo::DelanteConTeclado(l); }, 20000));
        listadas = KxFilasRejilla(kxpaseo::Rejilla(l), {QStringLiteral("Nº Factura")}).size();
        KxSaveShot(l, "VURaru_facturar_facturas_generadas.png");

        // "Generar PDF" of the window's menu: the folder typed, every kind
        // of invoice (the row emptied), no e-mail ("No"); "Aceptar".
        KxWhenShown<sales::TqzVE402F>(l, [&](sales::TqzVE402F* f) {
            EXPECT_TRUE(kxpaseo::Esperar([f] { return kxpaseo::DelanteConTeclado(f); }, 20000));
            TkxDataSheet* hoja = f->OptionSheet;
            kxpaseo::EscribirFila(hoja, hoja->NodeByName(QStringLiteral("Carpeta")), carpeta);
            kxpaseo::EscribirFila(hoja, hoja->NodeByName(QStringLiteral("TipoeFactura")), QString());
            kxpaseo::EscribirFila(hoja, hoja->NodeByName(QStringLiteral("EnviarPorEmail")), QStringLiteral("No"));
            KxSaveShot(f, "VURaru_facturar_opciones_pdf.png");
            kxpaseo::Clic(kxpaseo::Boton(f, QStringLiteral("Aceptar")));
        });
        kxpaseo::MenuVentana(l, QStringLiteral("Generar PDF"));
        pdfs = QDir(carpeta).entryList({QStringLiteral("Factura *.pdf")}, QDir::Files).size();

        // "Contabilizar": the drafts' diagnosis that comes after, "Directo"
        // typed "Si", "Siguiente >" passes them to the journal, Esc.
        KxWhenShown<accounting::TqzZEV522>(l, [&](accounting::TqzZEV522* z) {
            EXPECT_TRUE(kxpaseo::Esperar([z] { return kxpaseo::DelanteConTeclado(z); }, 20000));
            TkxDataSheet* hoja = nullptr;
            TkxDataSheetNode* directo = kxpaseo::FilaTitulada(z, QStringLiteral("Directo"), &hoja);
            ASSERT_NE(directo, nullptr);
            kxpaseo::EscribirFila(hoja, directo, QStringLiteral("Si"));
            QPointer<accounting::TqzZEV522> asistente = z;
            kxpaseo::Clic(kxpaseo::Boton(z, QStringLiteral("Siguiente >")));
            // Esc once its next page has the keyboard, as a user waits; on
            // a busy machine a key that came before the page was ready is
            // lost, and the user presses it again.
            for (int vez = 0; vez < 5 && asistente && asistente->isVisible(); ++vez) {
                kxpaseo::Esperar([asistente] { return !asistente || kxpaseo::DelanteConTeclado(asistente); }, 20000);
                if (!asistente || !asistente->isVisible()) break;
                kxpaseo::Tecla(Qt::Key_Escape);
                kxpaseo::Esperar([asistente] { return !asistente || !asistente->isVisible(); }, 3000);
            }
            EXPECT_TRUE(!asistente || !asistente->isVisible()) << "the posting wizard stays open after Esc";
        });
        kxpaseo::MenuVentana(l, QStringLiteral("Contabilizar"));
        contabilizadas = Rows(QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Empresa = %1 AND Estado = 3 "
                                             "AND AsientoNumero > 0").arg(e)).value(0).toInt();
        asientos = Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Empresa = %1 AND Estado = 1").arg(e)).value(0).toInt();

        // "Retroceder...": every invoice, last first; then Esc.
        kxpaseo::MenuVentana(l, QStringLiteral("Retroceder..."));
        kxpaseo::ActivarVentana(form.get(), l);
        kxpaseo::Tecla(Qt::Key_Escape);
    });
    kxpaseo::Clic(kxpaseo::Boton(w, QStringLiteral("Finalizar")));
    QApplication::processEvents();

    EXPECT_EQ(titulo, QStringLiteral("Facturas Generadas")) << messages.join(u'|').toStdString();
    EXPECT_GT(facturas, 20);
    EXPECT_EQ(listadas, facturas);
    EXPECT_EQ(pdfs, facturas) << asked.join(u'|').toStdString();
    EXPECT_EQ(contabilizadas, facturas) << asked.join(u'|').toStdString();
    EXPECT_EQ(asientos, facturas);
    EXPECT_TRUE(asked.contains(QStringLiteral("¿Confirma el Retroceso de TODAS las Facturas?"))) << asked.join(u'|').toStdString();
    // The counter the first invoice made stands where it started.
    QStringList after = before;
    after[2] = QStringLiteral("10|1|A000000");
    EXPECT_EQ(Touched(), after) << asked.join(u'|').toStdString();
}

} // namespace
