// "Facturas Generadas" (VE391A) on both backends, offscreen, over a list
// of invoices and stand-ins for the print options (VE402I) and the PDF
// options (VE402F) windows: printing takes the rows of the kind chosen
// (empty: the invoices without e-invoice kind) with the company's copies;
// "Estado" stacks the newest mark first; PDFs by e-mail go in batches with
// the question between them; the close questions; the reversal asks the
// delete right and the restricted areas, goes from the last invoice and
// stops at the first refusal saying which; a posting that fails leaves the
// list not posted; the e-invoice options end in the factory's message.
#include "sales/ui/qzVE391A.h"
#include "sales/ui/qzVE391.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmFacturasVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/ui/kxSalidaFacturasVentas.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestDb.h"
#include "support/kxTestMessage.h"

#include <QPrinter>
#include <QTimer>

using namespace sales;

namespace {

// What the stand-in option windows show and answer.
struct TOpcionesPrueba {
    // The modal result both option windows close with; mrCancel plays a user who backs out.
    int resultado = mrOk;
    QString tipo;
    QString carpeta = QStringLiteral("/tmp/facturas");
    // With false the PDFs are generated in one run; with true they go by e-mail, `lotes` invoices
    // at a time.
    bool enviar = false;
    int lotes = 10;
    QStringList pdfs; // GenerarPDFFactura calls: number|e-mail|format|language
};
// The option windows are created deep inside the call under test, so a test cannot reach them to
// set values. This single shared instance carries the answers in and the recorded PDF calls out;
// SetUp resets it, or one test's values would leak into the next.
TOpcionesPrueba& Opciones()
{
    static TOpcionesPrueba o;
    return o;
}

// Offers the e-invoice kind as its one option and closes itself, so a modal call returns without a
// user.
class TqzVE402IPrueba : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override
    {
        TkxModuleOptionsForm::mfOnCreate();
        OptionSheet->Add(QStringLiteral("Tipo eFactura"), QStringLiteral("TipoeFactura"), ntString)
            ->SetValue(Variant(Opciones().tipo));
        // A zero timer fires once an event loop runs, so the window closes after its creation has
        // finished, not during it. Passing `this` as context drops the call if the window is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { SetModalResult(Opciones().resultado); });
    }
};

// Same self-closing scheme as TqzVE402IPrueba, with the folder, kind, e-mail and batch options,
// and a GenerarPDFFactura that writes no file and records its arguments.
class TqzVE402FPrueba : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override
    {
        TkxModuleOptionsForm::mfOnCreate();
        OptionSheet->Add(QStringLiteral("Carpeta Destino"), QStringLiteral("Carpeta"), ntString)
            ->SetValue(Variant(Opciones().carpeta));
        OptionSheet->Add(QStringLiteral("Tipo eFactura"), QStringLiteral("TipoeFactura"), ntString)
            ->SetValue(Variant(Opciones().tipo));
        OptionSheet->Add(QStringLiteral("Enviar"), QStringLiteral("EnviarPorEmail"), ntBoolean)
            ->SetValue(Variant(Opciones().enviar));
        OptionSheet->Add(QStringLiteral("Generar en Lotes de"), QStringLiteral("EmailLotes"), ntInteger)
            ->SetValue(Variant(Opciones().lotes));
        QTimer::singleShot(0, this, [this] { SetModalResult(Opciones().resultado); });
    }
    // Q_INVOKABLE puts the method in Qt's meta-object, so it can be called by name without knowing
    // this class. Such a call matches name and parameter types at run time: a changed signature
    // still compiles but is no longer found.
    Q_INVOKABLE void GenerarPDFFactura(const QString& numero, const QString& email, const QString& formato,
                                       const QString& idioma)
    {
        Opciones().pdfs << QStringList{numero, email, formato, idioma}.join(u'|');
    }
};

class FacturasGeneradas : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // SalesOptions() is global and the tests write to it, so a copy is kept here and put back
        // in TearDown.
        savedOpciones = SalesOptions();
        Opciones() = TOpcionesPrueba();
        // Both rights are granted by default; the reversal test takes them away one at a time.
        Session().UserRestrictedAreaAccess = true;
        Session().UserCanDelete = true;
        // Records each output as kind|invoice|copies|format, with the kind as its enum number: in
        // these tests 1 comes from printing and 0 from the preview.
        SalidaFacturaVentasHook() = [this](TSalidaFacturaVentas& s) {
            salidas << QStringLiteral("%1|%2|%3|%4").arg(int(s.Salida)).arg(s.NumFactura).arg(s.Copias).arg(s.Formato);
        };
    }
    void TearDown() override
    {
        // The hook is global and its lambda holds this fixture's `this`, so it must be cleared
        // before the fixture is destroyed.
        SalidaFacturaVentasHook() = nullptr;
        SalesOptions() = savedOpciones;
        MastersWindows::TearDown();
    }
    // The list window over invoices F1 .. Fn; `tipos` gives the e-invoice
    // kind of each (missing: none).
    TqzVE391A* Lista(int n, const QStringList& tipos = {})
    {
        lista = CreateListaFacturasDataSet(main.get());
        for (int i = 1; i <= n; ++i) {
            lista->Append();
            lista->FieldByName(QStringLiteral("NumFactura"))->SetAsString(QStringLiteral("F%1").arg(i));
            lista->FieldByName(QStringLiteral("NombreCliente"))->SetAsString(QStringLiteral("Cliente %1").arg(i));
            // QStringList::value gives an empty string past the end, so a short or missing `tipos`
            // leaves the remaining invoices without a kind.
            lista->FieldByName(QStringLiteral("TipoEFactura"))->SetAsString(tipos.value(i - 1));
            lista->FieldByName(QStringLiteral("eMail"))->SetAsString(QStringLiteral("c%1@x.es").arg(i));
            lista->FieldByName(QStringLiteral("Idioma"))->SetAsString(QStringLiteral("ES"));
            lista->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("Estandard"));
            lista->Post();
        }
        auto* w = new TqzVE391A(main.get());
        // The window is built with new and not through CreateModule, so its class name and
        // AfterConstruction are supplied by hand, before the list is attached and the window
        // shown.
        w->SetClassName(QStringLiteral("TqzVE391A"));
        w->AfterConstruction();
        w->SetListaFacturas(lista);
        // The stand-ins in place of the option windows; any other by its name.
        w->CrearVentana = [w](const QString& clase) -> TkxModuleForm* {
            TkxModuleForm* v = nullptr;
            if (clase == QStringLiteral("TqzVE402I")) v = new TqzVE402IPrueba(w);
            else if (clase == QStringLiteral("TqzVE402F")) v = new TqzVE402FPrueba(w);
            else return CreateModule(clase, w);
            v->SetClassName(clase);
            v->AfterConstruction();
            return v;
        };
        // Accepts at once in place of the system print dialog, and keeps the number of copies the
        // printer already carried when the dialog was due.
        w->RunPrintDialog = [this](QPrinter& p) {
            copiasDialogo = p.copyCount();
            return true;
        };
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Walks the list itself, so the cursor ends on the last row; a test that needs a certain row
    // must move there afterwards.
    QStringList Estados() const
    {
        QStringList out;
        for (lista->First(); !lista->Eof(); lista->Next())
            out << lista->FieldByName(QStringLiteral("NumFactura"))->AsString() + u'=' +
                       lista->FieldByName(QStringLiteral("Estado"))->AsString();
        return out;
    }
    TSalesOptions savedOpciones;
    TDataSet* lista = nullptr;
    QStringList salidas;
    int copiasDialogo = 0;
};

TEST_F(FacturasGeneradas, PrintTakesTheKindChosenAndMarksStackNewestFirst)
{
    SalesOptions().CopiasFacturasVentas = 2;
    // F2 has a kind and the option is left empty, so printing must pick F1 and F3 and skip F2.
    TqzVE391A* w = Lista(3, {QString(), QStringLiteral("PDF"), QString()});
    w->Imprimir();
    EXPECT_EQ(copiasDialogo, 2);
    EXPECT_EQ(salidas, (QStringList{"1|F1|2|Estandard", "1|F3|2|Estandard"}));
    EXPECT_EQ(Estados(), (QStringList{"F1=Impresa", "F2=", "F3=Impresa"}));

    // Answers the offer to view the folder, which comes after the PDFs are made.
    answers = {mrNo};
    w->GenerarPDF();
    // Unlike printing, an empty kind does not filter here: F2 gets its PDF too.
    EXPECT_EQ(Opciones().pdfs, (QStringList{"F1|c1@x.es|Estandard|ES", "F2|c2@x.es|Estandard|ES", "F3|c3@x.es|Estandard|ES"}));
    EXPECT_EQ(Estados(), (QStringList{"F1=Generada Factura PDF; Impresa", "F2=Generada Factura PDF",
                                      "F3=Generada Factura PDF; Impresa"}));
    EXPECT_EQ(asked.last(), QStringLiteral("Las Facturas PDF se han generado en /tmp/facturas\r\n¿Desea ver su contenido?"));

    // A double click previews the row's invoice in its format.
    salidas.clear();
    lista->First();
    w->OpenRecord();
    // The preview asks for one copy although the company's setting is still 2.
    EXPECT_EQ(salidas, QStringList{QStringLiteral("0|F1|1|Estandard")});

    // Options cancelled: nothing printed.
    Opciones().resultado = mrCancel;
    salidas.clear();
    w->Imprimir();
    EXPECT_TRUE(salidas.isEmpty());
}

// With 25 invoices in batches of 10, the question comes after F10 (Yes) and after F20 (No), so 20
// PDFs are made and F21 to F25 stay unmarked.
TEST_F(FacturasGeneradas, EmailsGoInBatchesWithTheQuestionBetween)
{
    Opciones().enviar = true;
    Opciones().lotes = 10;
    TqzVE391A* w = Lista(25);
    asked.clear();
    answers = {mrYes, mrNo};
    w->GenerarPDF();
    EXPECT_EQ(Opciones().pdfs.size(), 20);
    const QString lote = QStringLiteral("¿Generar el siguiente lote de \"e-mails\"?");
    // The closing notice lands in `asked` as well, after the two batch questions, even though the
    // run was cut short.
    EXPECT_EQ(asked, (QStringList{lote, lote, QStringLiteral("Proceso envío \"e-mails\" Finalizado")}));
    EXPECT_TRUE(Estados().contains(QStringLiteral("F20=Generada Factura PDF")));
    EXPECT_TRUE(Estados().contains(QStringLiteral("F21=")));
}

TEST_F(FacturasGeneradas, ClosingRemindsOfPostingAndPrinting)
{
    TqzVE391A* w = Lista(2);
    SalesOptions().AutoContabilizarFacturasVentas = true;
    asked.clear();
    // With automatic posting on, the question offers to post now; No keeps the window open and the
    // printing question is not reached.
    answers = {mrNo};
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_EQ(asked, QStringList{QStringLiteral("No se han Contabilizado las facturas. ¿Contabilizar Ahora?")});

    SalesOptions().AutoContabilizarFacturasVentas = false;
    asked.clear();
    // With automatic posting off, Yes to leaving unposted leads on to the printing reminder, and
    // No there still keeps the window open.
    answers = {mrYes, mrNo};
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("No se han Contabilizado las facturas. ¿Confirma que desea Salir?"),
                                  QStringLiteral("No ha efectuado ninguna acción de impresión con las facturas. ¿Confirma que desea Salir?")}));

    // One mark on the list is enough to silence the printing reminder, so just the posting
    // question remains.
    w->MarcarEstado(kEstadoImpresa);
    asked.clear();
    answers = {mrYes};
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(FacturasGeneradas, ReversalNeedsTheRightsAndStopsAtTheFirstRefusal)
{
    TqzVE391A* w = Lista(4);
    QStringList intentos;
    // Replaces the real reversal: it logs each number tried and refuses F2, so no stored invoice
    // is needed.
    w->RetrocederFactura = [&](const QString& numero) {
        intentos << numero;
        return numero != QStringLiteral("F2");
    };
    Session().UserCanDelete = false;
    EXPECT_EQ(KxMessageOf([&] { w->Retroceder(); }), kSinPermisoAccion);
    Session().UserCanDelete = true;
    Session().UserRestrictedAreaAccess = false;
    EXPECT_ANY_THROW(w->Retroceder());
    // Both refusals come before the first invoice is touched.
    EXPECT_TRUE(intentos.isEmpty());

    Session().UserRestrictedAreaAccess = true;
    asked.clear();
    answers = {mrYes};
    const QString mensaje = KxMessageOf([&] { w->Retroceder(); });
    EXPECT_EQ(asked.value(0), QStringLiteral("¿Confirma el Retroceso de TODAS las Facturas?"));
    // F4 and F3 succeed, F2 refuses and F1 is not tried. The reversed rows leave the list, so F1
    // and F2 remain and the message counts 2 later invoices.
    EXPECT_EQ(intentos, (QStringList{"F4", "F3", "F2"}));
    EXPECT_EQ(Estados(), (QStringList{"F1=", "F2="}));
    EXPECT_TRUE(mensaje.contains(QStringLiteral("F2"))) << mensaje.toStdString();
    EXPECT_TRUE(mensaje.contains(QStringLiteral("Las 2 facturas posteriores a ella sí se han retrocedido"))) << mensaje.toStdString();
}

TEST_F(FacturasGeneradas, EInvoicesEndInTheFactoryMessageUntilTheirWindowExists)
{
    TqzVE391A* w = Lista(1, {QStringLiteral("Factura-e 3.2")});
    EXPECT_EQ(KxMessageOf([&] { w->GenerarFacturasE(); }), QStringLiteral("No se encontró la Clase TqzVE415O"));
}

TEST_F(FacturasGeneradas, APostingThatFailsLeavesTheListNotPosted)
{
    TSalesInvoicesOptions o;
    o.Facturas = 2;
    o.Clientes = 2;
    o.NumeroOrden = &OrdenNumeroFactura;
    // Real invoices are stored here, since the posting works on the database; the list window
    // starts empty and then receives their numbers.
    const QStringList facturas = KxBuildSalesInvoices(*conn, o).Facturas;
    TqzVE391A* w = Lista(0);
    for (const QString& f : facturas) {
        lista->Append();
        lista->FieldByName(QStringLiteral("NumFactura"))->SetAsString(f);
        lista->Post();
    }
    // No fiscal year nor chart: the posting refuses.
    EXPECT_FALSE(KxMessageOf([&] { w->Contabilizar(); }).isEmpty());
    EXPECT_FALSE(w->Contabilizada());
    // DISTINCT giving the single value 1 shows that neither of the two invoices changed state.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT Estado FROM FacturasVentas")), QStringList{"1"});
    // A transaction left open by the failed posting would hold its partial work on the connection.
    EXPECT_FALSE(conn->InTransaction());
}

} // namespace

#include "qzVE391A_db_test.moc"
