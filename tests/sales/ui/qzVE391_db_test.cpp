// "Facturar Albaranes" (VE391) and "Facturas Generadas" (VE391A) on both
// backends, offscreen: the selection offers only approved notes in
// edition or printed, with the sums of their lines and the running total of
// the ticked ones; finishing hands the process one invoice per key
// (customer 1's two notes together, customer 2's apart), the date and the
// remarks, and lists what it made (the chosen format over the customer's);
// a run that fails shows no list; another date needs the restricted-area
// permission and is asked in days, and No leaves everything as it was.
// Pictures: the selection page, the options page, "Facturas Generadas".
#include "sales/ui/qzVE391.h"
#include "sales/ui/qzVE391A.h"
#include "salesWindowsStage.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/puFacturar.h"
#include "sales/salesLibrary.h"
#include "sales/salesOptions.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace sales;

namespace {

// Saves the window's picture under the build folder's screenshots.
void Foto(QWidget* w, const char* nombre)
{
    // Pending layout and paint events run first, so the picture shows the window's current state.
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QString::fromLatin1(nombre)))) << nombre;
}

// The invoicing as the wizard drives it, without writing: each step
// records its notes and makes invoice "F" + step of customer "Cliente" +
// first note, unless told to fail.
class FacturarDePrueba : public TpuFacturar {
public:
    using TpuFacturar::TpuFacturar;
    // One entry per call of ProcessStep, holding the notes of that step; its size also numbers the
    // invoices.
    QList<QStringList> pasos;
    QDate fecha;
    QString observaciones;
    bool fallar = false;

protected:
    // Takes the notes, date and remarks the caller has put in the inherited members, and answers
    // through the other members (number, name, format and so on), as a step that really invoices
    // would.
    void ProcessStep() override
    {
        pasos << Albaranes;
        fecha = FechaFactura;
        observaciones = Observaciones;
        // A failing step leaves by the incidence alone: no invoice number is set and DoProgress is
        // not reached. The notes are already recorded by then.
        if (fallar) {
            Incidences().Add(QStringLiteral("Todos los albaranes a facturar deben ser del mismo cliente"), 1);
            return;
        }
        // The step's notes were appended above, so the size is already this step's number: the
        // first call gives F1, the second F2.
        NumFactura = QStringLiteral("F%1").arg(pasos.size());
        Nombre = QStringLiteral("Cliente ") + Albaranes.value(0);
        // The first invoice has no type and later ones have PDF, so the list is checked with both
        // an empty and a filled value.
        TipoEFactura = pasos.size() == 1 ? QString() : QStringLiteral("PDF");
        EMail = QStringLiteral("c@x.es");
        Idioma = QStringLiteral("ES");
        // Differs from the "Propio" a test chooses in the options, which makes it visible which of
        // the two formats reaches the list.
        Formato = QStringLiteral("Cliente");
        DoProgress();
    }
};

// Fixture with two customers and five notes that differ in state, approval and customer. Tests
// either open the wizard through Asistente, which puts the recording process in it, or open it
// directly to use the program's own invoicing.
class FacturarAlbaranes : public MastersWindows {
protected:
    FacturarAlbaranes() { MainWindowSize = QSize(1200, 700); }
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // SalesOptions() is shared by the whole process; TearDown puts this copy back, so a change
        // does not reach the next test.
        savedOpciones = SalesOptions();
        // Granted by default; the test about the date takes it away and gives it back around its
        // own runs.
        Session().UserRestrictedAreaAccess = true;
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 1, 'Ferretería Sol', 1, 'CON', 0)"));
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 2, 'Bar Luna', 2, 'CON', 0)"));
        // A1 and A2 of customer 1, A5 of customer 2 can be invoiced; A3 is
        // invoiced, A4 not approved.
        Nota("A1", 0, 1, 1);
        Nota("A2", 1, 1, 1);
        Nota("A3", 2, 1, 1);
        Nota("A4", 0, 0, 1);
        Nota("A5", 0, 1, 2);
        // Two lines on A1 make its sum 150 and prove that lines are added up. The amounts of A3
        // and A4 differ from the rest, so either one slipping into the selection would change the
        // total.
        Linea("A1", 10000, "100", "0");
        Linea("A1", 20000, "50", "0");
        Linea("A2", 10000, "20", "5");
        Linea("A3", 10000, "70", "0");
        Linea("A4", 10000, "80", "0");
        Linea("A5", 10000, "30", "0");
    }
    void TearDown() override
    {
        // Tests install presenters that capture their own local variables by reference. Clearing
        // it here also covers a test that stops early at a failed ASSERT and never reaches its own
        // reset.
        IncidencesPresenter() = nullptr;
        SalesOptions() = savedOpciones;
        MastersWindows::TearDown();
    }
    void Nota(const char* numero, int estado, int conforme, int cliente)
    {
        // The two-string arg() fills %1 and %2 in one go; each later call fills the lowest marker
        // left, so the order must stay state, approval, customer. %5 occurs three times, which
        // makes the selling and the invoiced customer the same. The date goes through the dialect
        // because the literal differs between backends.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, VenCliente, "
                            "VenNombre, FraCliente, FormaPago, CtaPago, Moneda, GrupoContable, AgrupaAlbaranes, RegimenIVA) "
                            "VALUES (1, '%1', 1, %2, %3, %4, %5, 'Cliente %5', %5, 'CON', '', 'EUR', 'NAC', 0, 0)")
                 .arg(QString::fromLatin1(numero), conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 10), QTime())))
                 .arg(estado)
                 .arg(conforme)
                 .arg(cliente));
    }
    void Linea(const char* numero, int linea, const char* importe, const char* suplidos)
    {
        // Quantity is 1, so %3 serves as both price and amount. The calls must keep the order of
        // the markers, as each one fills the lowest still open.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Descripcion, Unidades, Cantidad, "
                            "PrecioVenta, Importe, ImporteSuplidos) VALUES (1, '%1', %2, 'x', 1, 1, %3, %3, %4)")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromLatin1(importe), QString::fromLatin1(suplidos)));
    }
    // The wizard on its grid page with every listed note ticked, and the
    // invoicing of the test in it.
    TqzVE391* Asistente()
    {
        auto* w = Open<TqzVE391>(QStringLiteral("TqzVE391"));
        if (!w) return nullptr;
        // Must be set before RunSelection, which is when the wizard asks for its process. The
        // fixture keeps a plain pointer only to inspect the process, which is handed the owner it
        // was asked for. The failure flag is copied at that moment, so a test sets it beforehand.
        w->CrearProceso = [this](QObject* owner) {
            proceso = new FacturarDePrueba(owner);
            proceso->fallar = fallar;
            return proceso;
        };
        // Leaves the filters page for the grid; the events are processed before ticking so that
        // the listed rows are there to tick.
        w->btnNext->click();
        QApplication::processEvents();
        w->chkAll->click();
        QApplication::processEvents();
        return w;
    }
    // Gives one "number=amount+supplements" text per row, in the order of the grid, and an empty
    // list when there is no result set. It leaves the cursor past the last row, so a test that
    // needs a certain row must move there afterwards.
    static QStringList Listados(TqzVE391* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next())
            l << ds->FieldByName(QStringLiteral("Numero"))->AsString() + u'=' +
                     ds->FieldByName(QStringLiteral("Importe"))->AsCurrency().ToSqlText() + u'+' +
                     ds->FieldByName(QStringLiteral("ImporteSuplidos"))->AsCurrency().ToSqlText();
        return l;
    }
    static QString Texto(TDataSet* ds)
    {
        QStringList filas;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList c;
            for (const char* f : {"NumFactura", "NombreCliente", "TipoEFactura", "eMail", "Estado", "Idioma", "Formato"})
                c << ds->FieldByName(QString::fromLatin1(f))->AsString();
            filas << c.join(u'|');
        }
        return filas.join(u'\n');
    }
    TSalesOptions savedOpciones;
    // Stays null until the wizard creates its process, so a null after RunSelection proves that
    // the run stopped before invoicing.
    FacturarDePrueba* proceso = nullptr;
    bool fallar = false;
};

TEST_F(FacturarAlbaranes, OffersOnlyApprovedNotesNotInvoicedWithTheirTotals)
{
    TqzVE391* w = Asistente();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Facturar Albaranes"));
    // A3 is missing because its state is 2, and A4 because it is not approved although its state
    // is 0.
    EXPECT_EQ(Listados(w), (QStringList{"A1=150+0", "A2=20+5", "A5=30+0"})) << asked.join(u'|').toStdString();
    EXPECT_EQ(w->Selection().GetCount(), 3);
    // The running total includes the supplements: 150 + 20 + 5 + 30 = 205.
    EXPECT_EQ(w->SelectionTotal, Money::FromDouble(205));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    Foto(w, "qzVE391_seleccion.png");

    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(w->FechaFacturas(), QDate::currentDate());
    EXPECT_EQ(w->Observaciones(), QString());
    EXPECT_EQ(w->FormatoFacturas(), QString());
    Foto(w, "qzVE391_opciones.png");
}

TEST_F(FacturarAlbaranes, DetailInLookupModeReturnsTheRowsNote)
{
    TqzVE391* w = Asistente();
    ASSERT_NE(w, nullptr);
    // The mode decides what OpenRecord does with the row, so it is set before the call.
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    // The rows are A1, A2 and A5; one step from the first lands on A2, which tells the current row
    // apart from a default to the first.
    w->ResultDataSet()->First();
    w->ResultDataSet()->Next();
    w->OpenRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("A2"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

TEST_F(FacturarAlbaranes, FinishingInvoicesOneInvoicePerKeyAndListsThem)
{
    TqzVE391* w = Asistente();
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    w->FinishOptions().FindByName(QStringLiteral("Observaciones"))->SetValue(Variant(QStringLiteral("Marzo")));
    w->FinishOptions().FindByName(QStringLiteral("FormatoFacturas"))->SetValue(Variant(QStringLiteral("Propio")));

    // Filled while the list window is open and checked after RunSelection returns. They stay empty
    // if another window, or none, was blocking, and the checks then fail.
    QString titulo, filas;
    QStringList menu;
    // RunSelection blocks while the list is shown, so the timer is queued before it and fires
    // inside the list's own event loop, where the window can be read and closed.
    QTimer::singleShot(0, [&] {
        auto* l = dynamic_cast<TqzVE391A*>(w->BlockingWindow());
        if (!l) return;
        titulo = l->Title();
        filas = Texto(l->ListaFacturas());
        // Separators are kept as "-" so that the grouping of the actions is checked as well as
        // their order.
        for (QAction* a : l->maAcciones->actions()) menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (auto* sub = qobject_cast<QMdiSubWindow*>(l->parentWidget())) sub->showMaximized();
        Foto(l, "qzVE391A_facturas.png");
        // Put ready before the window closes, since RunSelection goes on from there and any
        // question it asks takes its answer from here.
        answers = {mrYes, mrYes};
        l->SetModalResult(mrOk);
    });
    w->RunSelection();
    ASSERT_NE(proceso, nullptr);
    // Two steps for three notes: A1 and A2 share customer 1 and go together, A5 of customer 2 goes
    // alone.
    EXPECT_EQ(proceso->pasos, (QList<QStringList>{{"A1", "A2"}, {"A5"}}));
    EXPECT_EQ(proceso->fecha, QDate::currentDate());
    EXPECT_EQ(proceso->observaciones, QStringLiteral("Marzo"));
    EXPECT_EQ(titulo, QStringLiteral("Facturas Generadas"));
    EXPECT_EQ(menu, (QStringList{"Imprimir", "-", "Generar PDF", "Generar Factura-e", "-", "Contabilizar", "-", "Retroceder..."}));
    EXPECT_EQ(filas.toStdString(), "F1|Cliente A1||c@x.es||ES|Propio\n"
                                   "F2|Cliente A5|PDF|c@x.es||ES|Propio");
    EXPECT_EQ(w->Notebook->currentIndex(), 0); // back on the filters
}

// The program's own invoicing over the same selection: customer 1's two
// notes on one invoice, customer 2's on the next number of series A.
TEST_F(FacturarAlbaranes, TheInvoicingMakesTheInvoicesOfTheSelection)
{
    KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345678"));
    Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'G21', 21, 5.2)"));
    Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos) "
                        "VALUES (1, 'CON', 'Contado', 1, 0, 0)"));
    // The last used number is A000000, so the two invoices must come out as A000001 and A000002.
    // The start date lies well before any date used here.
    Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 10, 1, %1, 'A000000')")
             .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2000, 1, 1), QTime()))));
    // Each customer gets its own account by appending its code: 43000001 and 43000002. The cast
    // makes the number joinable as text.
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '4300000' || CAST(Codigo AS VARCHAR(2)), TipoNIF = 1, NIF = '12345678Z'"));
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NIF = '12345678Z', TipoNIF = 1, MonedaDecimales = 2, Cotizacion = 1"));
    // The quantity to invoice equals the line's whole quantity of 1, so the notes are invoiced
    // completely.
    Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET TipoIVA = 'G21', IVA = 21, RE = 0, CantAFacturar = 1"));
    QStringList incidencias;
    // Collects the texts instead of showing them, so a run that goes wrong prints its reasons in
    // the check below.
    IncidencesPresenter() = [&](const TkxIncidenceCollection& list, const QString&) {
        for (int i = 0; i < list.Count(); ++i) incidencias << list.GetItem(i).Text;
    };
    // Opened directly and not through Asistente, which would replace the program's own process
    // with the recording one.
    auto* w = Open<TqzVE391>(QStringLiteral("TqzVE391"));
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    w->chkAll->click();
    QApplication::processEvents();
    QString filas;
    QTimer::singleShot(0, [&] {
        auto* l = dynamic_cast<TqzVE391A*>(w->BlockingWindow());
        if (!l) return;
        filas = Texto(l->ListaFacturas());
        answers = {mrYes, mrYes};
        l->SetModalResult(mrOk);
    });
    w->RunSelection();
    EXPECT_TRUE(incidencias.isEmpty()) << incidencias.join(u'|').toStdString();
    // A1 and A2 carry the same invoice number. A3 already had state 2 without a number and A4 was
    // not approved, so both must come out as they went in.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, NumFactura FROM AlbaranesVentasCab ORDER BY Numero")),
              (QStringList{"A1|2|A000001", "A2|2|A000001", "A3|2|", "A4|0|", "A5|2|A000002"}));
    // The net amount of the first invoice is 100 + 50 + 20 = 170; the supplement of 5 on A2 is not
    // part of it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Cliente, ImporteNeto FROM FacturasVentas ORDER BY Numero")),
              (QStringList{"A000001|1|170", "A000002|2|30"}));
    EXPECT_TRUE(filas.startsWith(QStringLiteral("A000001|"))) << filas.toStdString();
    IncidencesPresenter() = nullptr;
}

TEST_F(FacturarAlbaranes, ARunThatFailsShowsItsIncidencesAndNoList)
{
    // Set before the run, because the process copies the flag when it is created.
    fallar = true;
    QStringList incidencias;
    IncidencesPresenter() = [&](const TkxIncidenceCollection& list, const QString&) {
        for (int i = 0; i < list.Count(); ++i) incidencias << list.GetItem(i).Text;
    };
    TqzVE391* w = Asistente();
    ASSERT_NE(w, nullptr);
    bool lista = false;
    QTimer::singleShot(0, [&] {
        if (dynamic_cast<TqzVE391A*>(w->BlockingWindow())) lista = true;
    });
    w->RunSelection();
    // If RunSelection returned without entering an event loop, the timer is still pending; it has
    // to run here, while the local variables it captures exist.
    QApplication::processEvents();
    EXPECT_FALSE(lista);
    EXPECT_TRUE(incidencias.contains(QStringLiteral("Todos los albaranes a facturar deben ser del mismo cliente")))
        << incidencias.join(u'|').toStdString();
    EXPECT_TRUE(w->ListaFacturas()->IsEmpty());
}

TEST_F(FacturarAlbaranes, AnotherDateNeedsThePermissionAndIsAskedInDays)
{
    TqzVE391* w = Asistente();
    ASSERT_NE(w, nullptr);
    // One day back gives the "1 dias" of the question expected below.
    w->FinishOptions().FindByName(QStringLiteral("FechaFras"))->SetValue(Variant(QDate::currentDate().addDays(-1)));

    Session().UserRestrictedAreaAccess = false;
    QString mensaje;
    // The refusal arrives as an exception. If nothing is thrown, the message stays empty and the
    // comparison fails.
    try {
        w->RunSelection();
    } catch (const std::exception& e) {
        mensaje = KxExceptionMessage(e);
    }
    EXPECT_EQ(mensaje, QStringLiteral("No tiene permiso para poner una Fecha que no se la actual."));
    EXPECT_EQ(proceso, nullptr);

    Session().UserRestrictedAreaAccess = true;
    // Drops questions from earlier steps, so the list compared below holds those of this run
    // alone.
    asked.clear();
    answers = {mrNo};
    w->RunSelection();
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Confirma que la fecha de la factura sea pasada (1 dias) ?")});
    EXPECT_EQ(proceso, nullptr);
    // After the No the three notes are still ticked, so the user can correct the date and finish
    // again.
    EXPECT_EQ(w->Selection().GetCount(), 3);
}

} // namespace
