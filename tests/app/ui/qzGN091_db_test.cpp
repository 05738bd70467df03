// The recalculation window: its rows, what a run executes and in which
// order, the boxes it shows, and a failed run that leaves it open.
#include "app/ui/qzGN091.h"

#include "app/pcRecalculos.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxLibrary.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "app/ui/backupWindowsFixture.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QPointer>
#include <QPushButton>

using namespace app;

namespace {

// Names that SetUp gives a recorder and TearDown clears. A test can find an operation in its list
// of runs only if the name is here, so a new operation for a row needs its name added as well.
const QStringList kAllOperations{
    "RebuildVistaProductosStocks",          "RebuildVistaProductosPdtServir",
    "RebuildVistaProductosPdtRecibir",      "RebuildVistaMFSProductosStocks",
    "RebuildVistasOrdenesProduccion",       "RebuildVistaAlbaranesComprasTotales",
    "RebuildVistaAlbaranesComprasProveedores", "RebuildVistaDocumentosComprasTotales",
    "RebuildVistaDocumentosComprasProveedores", "RebuildVistaAlbaranesVentasTotales",
    "RebuildVistaAlbaranesVentasClientes",  "RebuildVistaDocumentosVentasTotales",
    "RebuildVistaDocumentosVentasClientes", "RebuildVistaOT_Clientes",
    "RebuildVistaALPresupuestosClientes",   "RebuildVistaALContratosClientes",
    "RebuildVistaProductosStocksAlquiler",  "RegenerarVistasSaldos",
    "RegenerarVistaSaldosBancos",           "RecalculateInvoiceTotals",
    "RecalculateVatInclusiveAmounts"};

// First box of every run, compared as whole text. It is expected even when no row is chosen and
// when an operation fails later.
const QString kWarning = QStringLiteral(
    "Por favor pida a todos los usuarios de VAVAZ que salgan antes de continuar con este Recalculo. Gracias");

// Replaces the operations behind the window with recorders, so a test ticks rows, clicks the start
// button and compares the recorded names with the expected order. Only the sales test lets real
// rebuilds take the place of some recorders.
class RecalculationWindow : public WindowsOnDatabase {
protected:
    void SetUp() override
    {
        WindowsOnDatabase::SetUp();
        RegisterModuleClass<TqzGN091>(QStringLiteral("TqzGN091"));
        // Each operation notes its name and connection.
        for (const QString& name : kAllOperations)
            RegisterRecalculation(name, [this, name](TkxConnection& c) {
                // The throw comes before the recording, so the failing operation never appears
                // among those run. Its text is what the error box is later expected to show.
                if (name == failing) throw EkxException(QStringLiteral("La vista no se puede crear"));
                ran << name;
                on << &c;
            });
    }
    void TearDown() override
    {
        // The recorders hold a pointer to this fixture, so they have to leave the registry before
        // the fixture is destroyed.
        for (const QString& name : kAllOperations) RegisterRecalculation(name, nullptr);
        // These two names have functions of their own, which SetUp replaced with recorders; they
        // are put back here. The other names stay cleared.
        RegisterRecalculation(QStringLiteral("RecalculateInvoiceTotals"), &RecalculateInvoiceTotals);
        RegisterRecalculation(QStringLiteral("RecalculateVatInclusiveAmounts"), &RecalculateVatInclusiveAmounts);
        WindowsOnDatabase::TearDown();
    }
    TqzGN091* Open()
    {
        // Gives null both for a module of another type and for one without a subwindow, so a
        // single check in the test covers both.
        auto* w = dynamic_cast<TqzGN091*>(OpenModule(QStringLiteral("TqzGN091")));
        return w && w->SubWindow() ? w : nullptr;
    }

    // Operations that finished, in order and with repeats kept: a rebuild that serves two chosen
    // rows shows up twice.
    QStringList ran;
    // Connection each recorder was given, parallel to the names, so a test can tell that the work
    // ran on the fixture's own connection.
    QList<TkxConnection*> on;
    // Name of the operation that shall throw. Recorders read it when they execute, not when they
    // are registered, so a test can set it after SetUp.
    QString failing;
};

TEST_F(RecalculationWindow, EightRowsAllOff)
{
    TqzGN091* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Recalcular"));
    // Pairs of caption and node name. They differ in three rows, for example "Contable" is the
    // node "Saldos"; the tests find rows by node name, while the info bar shows captions.
    const char* rows[][2] = {{"Stocks", "Stocks"},         {"Compras", "Compras"},
                             {"Ventas", "Ventas"},         {"Taller", "Taller"},
                             {"Alquiler", "Alquiler"},     {"Contable", "Saldos"},
                             {"Total Facturas", "TotalFacturas"}, {"Importes con IVA", "ImportesConIVA"}};
    for (const auto& r : rows) {
        TkxDataSheetNode* node = w->OptionSheet->NodeByName(QString::fromUtf8(r[1]));
        ASSERT_NE(node, nullptr) << r[1];
        EXPECT_EQ(node->Caption(), QString::fromUtf8(r[0]));
        EXPECT_FALSE(node->GetValue().ToBool()) << r[1];
    }
    EXPECT_TRUE(w->btnStart->isVisible());
}

// The rows that would change nothing in this program are named: those
// whose operations no library registered, and the stored columns of
// tables the program does not declare.
TEST_F(RecalculationWindow, TheWindowSaysWhichRowsHaveNothingToDo)
{
    {
        // Every view rebuild registered (the fixture), and the sales
        // documents' invoices and lines declared: every row has work.
        QPointer<TqzGN091> w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->GetInfoBarText().trimmed(), QString());
        // The first window is closed and flushed away before the registrations change, so the
        // second one works out its text from the reduced set.
        w->SubWindow()->close();
        Flush();
    }
    // The rental rebuilds and the balances are not registered; the rental
    // views the services area declares still give "Alquiler" work, as the
    // workshop's rebuild still serves "Ventas" and "Taller".
    for (const char* name : {"RebuildVistaALPresupuestosClientes", "RebuildVistaALContratosClientes",
                             "RebuildVistaProductosStocksAlquiler", "RegenerarVistasSaldos", "RegenerarVistaSaldosBancos"})
        RegisterRecalculation(QString::fromLatin1(name), nullptr);
    QPointer<TqzGN091> w = Open();
    ASSERT_TRUE(w);
    // "Contable" is named because both of its balance operations were cleared. "Alquiler" lost its
    // three rebuilds too but must not be named.
    EXPECT_EQ(w->GetInfoBarText().trimmed(),
              QStringLiteral("Nada que recalcular en este programa: Contable"));
}

TEST_F(RecalculationWindow, ARunExecutesTheChosenRowsInOrder)
{
    // Each case lists the rows to tick and the operations then expected. The third ticks
    // "ImportesConIVA" first, yet its operation comes last: the order is the window's, not that of
    // the ticks. In the second, "Ventas" gives five operations and "Taller" one, so the workshop
    // rebuild runs twice.
    const struct {
        QStringList Rows;
        QStringList Expected;
    } cases[] = {
        {{}, {}},
        {{"Ventas", "Taller"},
         {"RebuildVistaAlbaranesVentasTotales", "RebuildVistaAlbaranesVentasClientes",
          "RebuildVistaDocumentosVentasTotales", "RebuildVistaDocumentosVentasClientes", "RebuildVistaOT_Clientes",
          "RebuildVistaOT_Clientes"}},
        {{"ImportesConIVA", "Stocks", "Saldos"},
         {"RebuildVistaProductosStocks", "RebuildVistaProductosPdtServir", "RebuildVistaProductosPdtRecibir",
          "RebuildVistaMFSProductosStocks", "RebuildVistasOrdenesProduccion", "RegenerarVistasSaldos",
          "RegenerarVistaSaldosBancos", "RecalculateVatInclusiveAmounts"}},
        {{"Compras", "Alquiler", "TotalFacturas"},
         {"RebuildVistaAlbaranesComprasTotales", "RebuildVistaAlbaranesComprasProveedores",
          "RebuildVistaDocumentosComprasTotales", "RebuildVistaDocumentosComprasProveedores",
          "RebuildVistaALPresupuestosClientes", "RebuildVistaALContratosClientes", "RebuildVistaProductosStocksAlquiler",
          "RecalculateInvoiceTotals"}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so the records of the previous case must go, or its names
        // and boxes would be compared again.
        ran.clear();
        on.clear();
        messages.clear();
        QPointer<TqzGN091> w = Open();
        ASSERT_TRUE(w);
        for (const QString& row : c.Rows) w->OptionSheet->NodeByName(row)->SetValue(Variant(true));
        w->btnStart->click();
        EXPECT_EQ(ran, c.Expected) << c.Rows.join(u',').toStdString();
        // With no row chosen nothing was recorded and this loop checks nothing; the two boxes are
        // still expected.
        for (TkxConnection* used : on) EXPECT_EQ(used, conn.get());
        EXPECT_EQ(messages, (QStringList{kWarning, QStringLiteral("Recalculo Finalizado")}));
        EXPECT_EQ(requests.value(0).kind, TMsgDlgType::mtWarning);
        EXPECT_EQ(requests.value(1).kind, TMsgDlgType::mtInformation);
        requests.clear();
        Flush();
        // The QPointer turns null once the window is deleted, which may happen only when Flush
        // handles the pending events.
        EXPECT_FALSE(w) << "the window closes after a run";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(RecalculationWindow, AnErrorEndsTheRunAndTheWindowStaysOpen)
{
    // Second operation of "Ventas". The five of "Stocks" and the first of "Ventas" finish, which
    // makes the six names expected below; the rest of "Ventas" and all of "Taller" must not run.
    failing = QStringLiteral("RebuildVistaAlbaranesVentasClientes");
    QPointer<TqzGN091> w = Open();
    ASSERT_TRUE(w);
    for (const char* row : {"Stocks", "Ventas", "Taller"}) w->OptionSheet->NodeByName(QString::fromLatin1(row))->SetValue(Variant(true));
    // A known text is set first, so the empty status bar checked at the end is the work of the run
    // and not the state it started in.
    ModuleStatusBar().SetText(QStringLiteral("antes"));
    w->btnStart->click();
    // Flushed before the window is checked, so a pending deletion would have taken effect by then.
    Flush();
    EXPECT_EQ(ran, (QStringList{"RebuildVistaProductosStocks", "RebuildVistaProductosPdtServir",
                                "RebuildVistaProductosPdtRecibir", "RebuildVistaMFSProductosStocks",
                                "RebuildVistasOrdenesProduccion", "RebuildVistaAlbaranesVentasTotales"}));
    EXPECT_EQ(messages, (QStringList{kWarning, QStringLiteral("La vista no se puede crear")}));
    EXPECT_TRUE(w) << "the window stays open";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ModuleStatusBar().GetText(), QString());
}

// The sales views as the program declares them, rebuilt from their row:
// the notes' totals computed again from the lines, on the window's
// connection.
TEST_F(RecalculationWindow, TheSalesRowRebuildsTheSalesViews)
{
    // These recorders would only note a name and leave the view as it is, so they are cleared
    // before the sales library is registered.
    for (const char* name : {"RebuildVistaAlbaranesVentasTotales", "RebuildVistaAlbaranesVentasClientes",
                             "RebuildVistaDocumentosVentasTotales", "RebuildVistaDocumentosVentasClientes"})
        RegisterRecalculation(QString::fromLatin1(name), nullptr);
    RegisterLibraries({&sales::Library()});
    // Tables come before the views, which are built on them.
    CreateTables(*conn, sales::SalesTables());
    CreateViews(*conn, sales::SalesViews());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'A1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, IVA, RE, Importe) VALUES "
                                       "(1, 'A1', 1, 21, 0, 10), (1, 'A1', 2, 21, 0, 5)"));
    // The view's rows are stored and can be deleted. Emptied here, it can only get the note back
    // from the run: the lines of 10 and 5 give an amount of 15 and a count of 2.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM VistaAlbaranesVentasTotales"));
    QPointer<TqzGN091> w = Open();
    ASSERT_TRUE(w);
    w->OptionSheet->NodeByName(QStringLiteral("Ventas"))->SetValue(Variant(true));
    w->btnStart->click();
    Flush();
    EXPECT_EQ(messages, (QStringList{kWarning, QStringLiteral("Recalculo Finalizado")}));
    // The workshop rebuild is the one operation of "Ventas" that still has a recorder.
    EXPECT_EQ(ran, QStringList{"RebuildVistaOT_Clientes"});
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Numero, Importe, NumMovi FROM VistaAlbaranesVentasTotales")),
              QStringList{"A1|15|2"});
}

} // namespace
