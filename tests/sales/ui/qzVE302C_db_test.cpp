// "Facturar" (VE302C) and "Imprimir Factura" (VE402C) on both backends,
// offscreen: the rows and the customer's format; "Pasar por Caja" follows
// the payment method; another date needs the permission and the question;
// a typed number goes into the note even when the invoicing fails, "Auto"
// in any case leaves it; the printer dialog gets the company's copies plus
// the customer's; a printer choice cancelled after invoicing offers to
// cancel the invoice only to users with both rights, and only the last of
// its series is reversed. Picture: "Facturar".
#include "sales/ui/qzVE302C.h"
#include "sales/ui/qzVE402C.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmFacturasVentas.h"
#include "sales/puFacturar.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/ui/kxSalidaFacturasVentas.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"
#include "support/kxTestMessage.h"

#include <QPrinter>
#include <QPushButton>
#include <QTimer>

using namespace sales;

namespace {

// One invoicing step as the window asks it, without writing: invoice
// A000007 unless told to fail.
class FacturarDePrueba : public TpuFacturar {
public:
    using TpuFacturar::TpuFacturar;
    // Copies of the inputs the window set, taken when the step runs; until then they keep their
    // defaults, so a test reads them after Facturar().
    QStringList albaranes;
    bool autoContabilizar = false;
    QString observaciones;
    // Chosen before the step runs: true makes it end with an incidence and no invoice number.
    bool fallar = false;

protected:
    // Records the inputs first, so they can be checked on the failing path too. A failure adds an
    // incidence and returns with NumFactura untouched and no progress reported; success sets the
    // number and then calls DoProgress().
    void ProcessStep() override
    {
        albaranes = Albaranes;
        autoContabilizar = AutoContabilizar;
        observaciones = Observaciones;
        if (fallar) {
            Incidences().Add(QStringLiteral("No se han suministrado albaranes para facturar"), 1);
            return;
        }
        // This number must match a row that SetUp puts in FacturasVentas, since the step itself
        // writes nothing.
        NumFactura = QStringLiteral("A000007");
        DoProgress();
    }
};

class FacturarAlbaran : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // Taken before the options below are changed, because SalesOptions() is shared and
        // TearDown puts this copy back.
        savedOpciones = SalesOptions();
        // Both rights are granted here; a test that needs one missing takes it away itself.
        Session().UserRestrictedAreaAccess = true;
        Session().UserCanDelete = true;
        // One company copy plus the customer's CopiasFra of 2 gives the 3 copies the printing
        // tests expect.
        SalesOptions().CopiasFacturasVentas = 1;
        masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
        // CON is the cash method and R30 is not; together with the cash link switched on below,
        // this decides "Pasar por Caja".
        SalesOptions().FormaPagoContado = QStringLiteral("CON");
        SalesOptions().EnlazarVentasConModuloCaja = true;
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'R30', 'Recibo 30')"));
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF, FormatoDocumentos, "
                            "CopiasFra, Email1, Idioma) VALUES (1, 1, 'Ferretería Sol', 1, 'R30', 0, 'Propio', 2, 'sol@x.es', 'ES')"));
        // The date goes through the connection's dialect because the same statement runs on both
        // backends.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, VenCliente, "
                            "FraCliente, FormaPago) VALUES (1, 'A9', 1, %1, 0, 1, 1, 1, 'R30')")
                 .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate::currentDate(), QTime()))));
        // A000006 is the stored invoice whose date and reprint are tested; A000007 is the number
        // the fake step returns. A000007 stays the last of series 1 until a test inserts A000008.
        for (const char* f : {"A000006", "A000007"})
            Exec(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Serie, NumeroOrden, Fecha, Cliente) VALUES "
                                "(1, '%1', 1, '%2', %3, 1)")
                     .arg(QString::fromLatin1(f), OrdenNumero(QString::fromLatin1(f)),
                          conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 10), QTime()))));
        // Stands in for the real output and records it as kind|number|copies|format: printing
        // A000007 gives "1|A000007|3|Propio", where 1 is proPrinter.
        SalidaFacturaVentasHook() = [this](TSalidaFacturaVentas& s) {
            salidas << QStringLiteral("%1|%2|%3|%4").arg(int(s.Salida)).arg(s.NumFactura).arg(s.Copias).arg(s.Formato);
        };
    }
    void TearDown() override
    {
        // The hook outlives the fixture and its lambda holds this, so it has to be cleared before
        // the object is destroyed.
        SalidaFacturaVentasHook() = nullptr;
        SalesOptions() = savedOpciones;
        MastersWindows::TearDown();
    }
    static QString OrdenNumero(const QString& n);
    // Builds the "Facturar" window on note A9 with its outside effects replaced. The replacements
    // read fallar and imprimir when they are called, not here, so a test can change either flag
    // between two runs of the same window.
    TqzVE302C* Ventana()
    {
        auto* w = dynamic_cast<TqzVE302C*>(CreateModule(QStringLiteral("TqzVE302C")));
        if (!w) return nullptr;
        w->CrearProceso = [this](QObject* owner) {
            proceso = new FacturarDePrueba(owner);
            proceso->fallar = fallar;
            return proceso;
        };
        // Notes the number and reports success without touching the database, so the invoice row
        // is still there for a later run.
        w->RetrocederFactura = [this](const QString& n) {
            retrocedidas << n;
            return true;
        };
        w->RunPrintDialog = [this](QPrinter& p) {
            copias = p.copyCount();
            return imprimir;
        };
        w->Inicializar(1, 1, QStringLiteral("A9"));
        w->SetFormaPago(QStringLiteral("R30"));
        w->SetTotal(Money::FromDouble(121));
        ventanas << w;
        return w;
    }
    QString Valor(TqzVE302C* w, const char* fila) { return w->OptionSheet->NodeByName(QString::fromLatin1(fila))->GetValue().ToString(); }
    // A NULL, an empty number and a missing row all compare equal to QString() here.
    QString NumFacturaNota() { return Rows(QStringLiteral("SELECT NumFactura FROM AlbaranesVentasCab WHERE Numero = 'A9'")).value(0); }
    TSalesOptions savedOpciones;
    // Points to the step created last; it is created with the owner the window passes and is not
    // deleted here.
    FacturarDePrueba* proceso = nullptr;
    bool fallar = false;
    bool imprimir = true;
    int copias = 0;
    QStringList salidas;
    QStringList retrocedidas;
    QList<TkxModuleForm*> ventanas;
};

// Takes the order key from the sales code's own function, so the inserted NumeroOrden values
// follow its format.
QString FacturarAlbaran::OrdenNumero(const QString& n) { return OrdenNumeroFactura(n); }

TEST_F(FacturarAlbaran, RowsTakeTheCustomersFormatAndCashFollowsThePaymentMethod)
{
    TqzVE302C* w = Ventana();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Facturar"));
    EXPECT_EQ(Valor(w, "Formato"), QStringLiteral("Propio"));
    EXPECT_EQ(Valor(w, "NumeroFra"), QStringLiteral("Auto"));
    EXPECT_EQ(w->FechaFactura(), QDate::currentDate());
    EXPECT_EQ(w->EmailAddress, QStringLiteral("sol@x.es"));
    EXPECT_TRUE(w->btnXML->isVisibleTo(w));
    // The number the note carries shows its invoice's date.
    w->SetNumeroFactura(QStringLiteral("A000006"));
    EXPECT_EQ(w->FechaFactura(), QDate(2026, 3, 10));
    w->SetNumeroFactura(QStringLiteral("Auto"));
    EXPECT_FALSE(w->GetPasarPorCaja());
    // Lower case on purpose: "con" in the options must still match the payment method "CON".
    SalesOptions().FormaPagoContado = QStringLiteral("con");
    w->SetFormaPago(QStringLiteral("CON"));
    EXPECT_TRUE(w->GetPasarPorCaja());
    w->SetFormaPago(QStringLiteral("R30"));
    EXPECT_FALSE(w->GetPasarPorCaja());
    // With the cash link off, even the cash method must leave "Pasar por Caja" unset.
    SalesOptions().EnlazarVentasConModuloCaja = false;
    w->SetFormaPago(QStringLiteral("CON"));
    EXPECT_FALSE(w->GetPasarPorCaja());
    SalesOptions().EnlazarVentasConModuloCaja = true;
    // Goes through R30 and back to CON after the link is on again, so the picture shows the window
    // with the cash method.
    w->SetFormaPago(QStringLiteral("R30"));
    w->SetFormaPago(QStringLiteral("CON"));
    w->ShowModule();
    // Lets the pending show and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("qzVE302C_facturar.png"));
    EXPECT_TRUE(w->grab().save(file, "PNG"));
}

TEST_F(FacturarAlbaran, AnotherDateNeedsThePermissionAndTheQuestion)
{
    TqzVE302C* w = Ventana();
    // Counted from today so the date is in the future whenever the test runs; the 2 days reappear
    // in the question.
    w->OptionSheet->NodeByName(QStringLiteral("FechaFra"))->SetValue(Variant(QDate::currentDate().addDays(2)));
    Session().UserRestrictedAreaAccess = false;
    // The missing permission stops Execute with a message before the question about the date is
    // reached.
    EXPECT_EQ(KxMessageOf([&] { w->Execute(); }), QStringLiteral("No tiene permiso para poner una Fecha que no se la actual."));
    Session().UserRestrictedAreaAccess = true;
    answers = {mrNo};
    w->Execute();
    EXPECT_EQ(asked.last(), QStringLiteral("¿Confirma que la fecha de la factura sea futura (2 dias) ?"));
    // Answering no leaves the window open, with no modal result.
    EXPECT_EQ(w->ModalResult(), mrNone);
}

TEST_F(FacturarAlbaran, ATypedNumberGoesIntoTheNoteEvenWhenTheInvoicingFails)
{
    fallar = true;
    // The failing step adds an incidence; this empty presenter keeps it from being shown and is
    // removed at the end of the test.
    IncidencesPresenter() = [](const TkxIncidenceCollection&, const QString&) {};
    TqzVE302C* w = Ventana();
    w->OptionSheet->NodeByName(QStringLiteral("NumeroFra"))->SetValue(Variant(QStringLiteral("A000005")));
    w->OptionSheet->NodeByName(QStringLiteral("Observaciones"))->SetValue(Variant(QStringLiteral("Urgente")));
    EXPECT_FALSE(w->Facturar());
    // The number is in the note although no invoice was made, so it is stored independently of the
    // step's success.
    EXPECT_EQ(NumFacturaNota(), QStringLiteral("A000005"));
    EXPECT_EQ(proceso->albaranes, QStringList{QStringLiteral("A9")});
    EXPECT_TRUE(proceso->autoContabilizar);
    EXPECT_EQ(proceso->observaciones, QStringLiteral("Urgente"));
    EXPECT_TRUE(salidas.isEmpty());

    // Empties the number left by the first run; otherwise the check below could not tell whether
    // "AUTO" had been written.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NumFactura = '' WHERE Numero = 'A9'"));
    w->OptionSheet->NodeByName(QStringLiteral("NumeroFra"))->SetValue(Variant(QStringLiteral("AUTO")));
    w->Facturar();
    EXPECT_EQ(NumFacturaNota(), QString());
    IncidencesPresenter() = nullptr;
}

TEST_F(FacturarAlbaran, ACancelledPrinterOffersToCancelOnlyTheLastInvoiceToUsersWithBothRights)
{
    TqzVE302C* w = Ventana();
    w->RunKind = TkxPageReportOutput::proPrinter;
    EXPECT_TRUE(w->Facturar());
    EXPECT_EQ(copias, 3); // 1 + the customer's 2
    EXPECT_EQ(salidas, QStringList{QStringLiteral("1|A000007|3|Propio")});

    // From here the invoice is made but the printer dialog is refused. The same window is run
    // again each time, and the fake step returns A000007 on every run.
    imprimir = false;
    asked.clear();
    answers = {mrNo};
    w->Facturar();
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Desea anular la factura de este albarán?")});
    EXPECT_TRUE(retrocedidas.isEmpty());

    answers = {mrYes};
    w->Facturar();
    // Reversal is allowed because A000007 is still the highest number of its series.
    EXPECT_EQ(retrocedidas, QStringList{QStringLiteral("A000007")});

    // A later invoice of the series: only the message.
    Exec(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Serie, NumeroOrden, Fecha, Cliente) VALUES "
                        "(1, 'A000008', 1, '%1', %2, 1)")
             .arg(OrdenNumero(QStringLiteral("A000008")), conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 10), QTime()))));
    asked.clear();
    answers = {mrYes};
    w->Facturar();
    // Two entries are expected, the question and then the refusal, as messages are recorded in
    // asked too; the assert protects the index used next.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("Ya no es posible anular esta factura desde la \"Entrada de Albaranes\"")));
    // Still the single reversal from the previous run, despite the yes.
    EXPECT_EQ(retrocedidas.size(), 1);

    // Removing one of the two rights is enough: the cancelled printer then asks nothing.
    Session().UserCanDelete = false;
    asked.clear();
    w->Facturar();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(FacturarAlbaran, PrintOptionsOfAnInvoiceStayOpenWhenThePrinterIsCancelled)
{
    auto* w = dynamic_cast<TqzVE402C*>(CreateModule(QStringLiteral("TqzVE402C")));
    ASSERT_NE(w, nullptr);
    ventanas << w;
    EXPECT_EQ(w->Title(), QStringLiteral("Imprimir Factura"));
    // Here the third argument is an invoice number, where the "Facturar" window takes a note's
    // number.
    w->Inicializar(1, 1, QStringLiteral("A000006"));
    w->RunPrintDialog = [this](QPrinter& p) {
        copias = p.copyCount();
        return imprimir;
    };
    w->RunKind = TkxPageReportOutput::proPrinter;
    imprimir = false;
    w->Execute();
    // A refused dialog outputs nothing and sets no result, so the same window can be executed
    // again below.
    EXPECT_EQ(w->ModalResult(), mrNone);
    EXPECT_TRUE(salidas.isEmpty());
    imprimir = true;
    w->Execute();
    // Company copy 1 plus the customer's 2, as when invoicing; the format in the next check is the
    // customer's as well.
    EXPECT_EQ(copias, 3);
    EXPECT_EQ(salidas, QStringList{QStringLiteral("1|A000006|3|Propio")});
    EXPECT_EQ(w->ModalResult(), mrOk);
}

} // namespace
