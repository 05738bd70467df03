// The sales-invoice posting window and its companions, once per backend:
// "Asiento Facturas Ventas" lists only the invoices "Facturada" or
// "Impresa" (whatever the user filters); "Parametros Asiento" shows
// "Asiento Ventas Parametros" and keeps what is accepted for all users (a
// cancelled form keeps nothing); a run whose third invoice fails leaves
// every invoice as it was; "Asientos Generados" lists a run's entries,
// opens one of the company in the journal-entry window and refuses one of
// another company. Pictures of the three windows are saved under the build
// folder.
#include "sales/ui/qzVE413.h"

#include "accounting/accountingSchema.h"
#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

using namespace sales;

namespace {

// Seeds five sales invoices in different states before each test, then drives the posting wizard,
// its parameters form and the list of generated entries and checks what they show and what the
// database holds. The forms that block their caller are answered from a zero-delay timer armed
// just before the blocking call, which records what it sees in locals of the test and then closes
// the form. The assertions run after the call returns. Stored results are read back through the
// connection and not from the widgets.
class AsientoFacturasVentasWindow : public MastersWindows {
protected:
    // Set in the constructor because googletest runs it before SetUp, so the size is already in
    // place when the base SetUp runs.
    AsientoFacturasVentasWindow() { MainWindowSize = QSize(1200, 700); }
    void MoreTables(TkxConnection& c) const override
    {
        // The base tables come first, then this fixture adds the portfolio, accounting and sales
        // ones. The name returned below is extended in the same way, so it differs from the base
        // fixture's.
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
        CreateTables(c, SalesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" AsientoFacturasVentasWindow"); }
    void SetUp() override
    {
        // Must run before the rest, which works on the connection through conn and Exec.
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        TSalesInvoicesOptions o;
        o.Facturas = 5;
        o.Clientes = 3;
        o.NumeroOrden = &OrdenNumeroFactura;
        facturas = KxBuildSalesInvoices(*conn, o).Facturas;
        // F2 printed, F4 already posted, F5 undone.
        Exec(QStringLiteral("UPDATE FacturasVentas SET Estado = 2 WHERE Numero = 'F0000002'"));
        // With F0000001 and F0000003 left at state 1, the five invoices end up as 1, 2, 1, 3 and
        // 0, so states on both sides of the accepted range 1 to 2 are present.
        Exec(QStringLiteral("UPDATE FacturasVentas SET Estado = 3 WHERE Numero = 'F0000004'"));
        Exec(QStringLiteral("UPDATE FacturasVentas SET Estado = 0 WHERE Numero = 'F0000005'"));
    }
    // Returns the numbers in the order of the dataset, so comparisons with it also check the
    // order. An absent dataset gives an empty list. The walk leaves the cursor at the end of the
    // data.
    static QStringList Listed(TqzVE413* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        return l;
    }
    QStringList facturas;
};

TEST_F(AsientoFacturasVentasWindow, ListsOnlyInvoicesNotYetPosted)
{
    auto* w = Open<TqzVE413>(QStringLiteral("TqzVE413"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Asiento Facturas Ventas"));
    w->btnNext->click();
    QApplication::processEvents();
    // F0000004 (state 3) and F0000005 (state 0) drop out, while the printed F0000002 (state 2)
    // stays between the two invoices of state 1.
    EXPECT_EQ(Listed(w), (QStringList{"F0000001", "F0000002", "F0000003"})) << asked.join(u'|').toStdString();
    w->chkAll->click();
    QApplication::processEvents();
    const QString file = KxTestFilePath(QStringLiteral("qzVE413_seleccion.png"));
    ASSERT_TRUE(KxSaveCheckedShot(w, file));
}

TEST_F(AsientoFacturasVentasWindow, ParametersFormKeepsWhatIsAcceptedForAllUsers)
{
    auto* w = Open<TqzVE413>(QStringLiteral("TqzVE413"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->btnUser->isVisible() || !w->btnUser->text().isEmpty());
    EXPECT_EQ(w->btnUser->text(), QStringLiteral("Parametros Asiento"));
    QStringList captions;
    QString title;
    // Read by reference when the timer fires, not when it is armed, so changing it between the two
    // calls is enough to switch the answer from cancelling to accepting.
    bool cancel = true;
    // Has to be called before each EditarParametros, since the form can only be answered while
    // that call is waiting on it. One call arms one answer.
    const auto answerForm = [&] {
        QTimer::singleShot(0, [&] {
            auto* b = dynamic_cast<TqzVE413B*>(w->BlockingWindow());
            if (!b) return;
            title = b->Title();
            // The values are collected before either branch edits the form, so the captions show
            // what it was opened with.
            for (const char* name : {"CuentaPPago", "CuentaFinan", "CuentaIRPF", "CuentaSuplidos",
                                     "CuentaImpuestoEspecial", "ContabilizarExistencias"})
                captions << b->OptionSheet->NodeByName(QString::fromLatin1(name))->Caption() +
                                QStringLiteral("=") +
                                b->OptionSheet->NodeByName(QString::fromLatin1(name))->GetValue().ToString();
            if (!cancel) {
                ASSERT_TRUE(KxSaveCheckedShot(b, KxTestFilePath(QStringLiteral("qzVE413B_parametros.png"))));
                b->OptionSheet->NodeByName(QStringLiteral("CuentaPPago"))->SetValue(Variant(QStringLiteral("66500009")));
                b->OptionSheet->NodeByName(QStringLiteral("ContabilizarExistencias"))->SetValue(Variant(true));
                b->Execute();
            } else {
                // An edit is made before cancelling so that there is something to discard: had it
                // been kept, the check after the call would read 1 instead of 66530001.
                b->OptionSheet->NodeByName(QStringLiteral("CuentaPPago"))->SetValue(Variant(QStringLiteral("1")));
                b->SetModalResult(mrCancel);
            }
        });
    };
    answerForm();
    w->EditarParametros();
    EXPECT_EQ(title, QStringLiteral("Asiento Ventas Parametros"));
    // Each item is caption=value, in the order of the names above. An account without a value
    // leaves nothing after the equals sign, and the boolean reads as False.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Cuenta P.Pago=66530001"), QStringLiteral("Cuenta Financiación=76900001"),
                                     QStringLiteral("Cuenta IRPF (obsoleto)=47300002"),
                                     QStringLiteral("Cuenta Suplidos=43800001"),
                                     QStringLiteral("Cuenta Impuesto/Recargo Especial="),
                                     QStringLiteral("Contabilizar Existencias=False")}));
    // Loaded from the connection, so it shows what was stored and not what the form held.
    TAsientoParametros p;
    p.Cargar(conn.get());
    EXPECT_EQ(p.CuentaPPago, QStringLiteral("66530001")); // cancelled: nothing kept

    cancel = false;
    // The second answer appends its captions again, so those of the cancelled form are removed
    // first.
    captions.clear();
    answerForm();
    w->EditarParametros();
    p.Cargar(conn.get());
    EXPECT_EQ(p.CuentaPPago, QStringLiteral("66500009")) << asked.join(u'|').toStdString() << Rows("SELECT Usr, ID, VarName, V_String FROM _ModulesUser").join(u' ').toStdString();
    EXPECT_TRUE(p.ContabilizarExistencias);
    // An account that was not edited keeps its value when the form is accepted.
    EXPECT_EQ(p.CuentaFinan, QStringLiteral("76900001"));
}

TEST_F(AsientoFacturasVentasWindow, RunWhoseThirdInvoiceFailsLeavesEveryInvoiceAsItWas)
{
    // The third listed invoice's delivery note belongs to a group pair without accounts.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET GrupoContable = 'EXP' WHERE Numero = "
                        "(SELECT NumAlbaran FROM FacturasVentasAlba WHERE Numero = 'F0000003')"));
    auto* w = Open<TqzVE413>(QStringLiteral("TqzVE413"));
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    w->chkAll->click();
    QApplication::processEvents();
    QString message;
    // The failure reaches the caller as an exception. Its text is kept so that the checks below
    // still run, and an empty text means that nothing was thrown.
    try {
        w->RunSelection();
    } catch (const std::exception& e) {
        message = KxExceptionMessage(e);
    }
    EXPECT_FALSE(message.isEmpty());
    // The two invoices listed ahead of the failing one must also come back unchanged: F0000002 is
    // still 2, and no invoice has an entry number.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, AsientoNumero FROM FacturasVentas ORDER BY Numero")),
              (QStringList{"F0000001|1|", "F0000002|2|", "F0000003|1|", "F0000004|3|", "F0000005|0|"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")), QStringList{"0"});
    // The failed run must not leave its transaction open on the wizard's connection, nor entries
    // in the list of generated ones.
    EXPECT_FALSE(w->WizardConnection()->InTransaction());
    EXPECT_TRUE(w->ListaAsientos()->IsEmpty());
}

TEST_F(AsientoFacturasVentasWindow, GeneratedEntriesAreListedAndOpenOnlyInTheirCompany)
{
    QObject owner;
    TDataSet* lista = accounting::CreateListaAsientosDataSet(&owner);
    ASSERT_TRUE(lista->Active());
    EXPECT_EQ(lista->FieldByName(QStringLiteral("Titulo"))->DisplayLabel(), QStringLiteral("Titulo Asiento"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("Numero"))->DisplayLabel(), QStringLiteral("Número Asiento"));
    // Three rows, one for each outcome: an entry of company 1, one of company 2, and one whose
    // last argument is 0.
    accounting::AddListaAsientos(lista, 1, 2026, QStringLiteral("Bar Pepe"), QDateTime(QDate(2026, 3, 15), QTime()), 2);
    accounting::AddListaAsientos(lista, 2, 2026, QStringLiteral("Otra Empresa"), QDateTime(QDate(2026, 3, 16), QTime()), 7);
    accounting::AddListaAsientos(lista, 1, 2026, QStringLiteral("Exportado"), QDateTime(QDate(2026, 3, 17), QTime()), 0);
    ASSERT_EQ(lista->RecordCount(), 3);

    QString title, otherCompany, exported, first;
    // Armed before ShowResultadoAsientos, which returns once this callback has set the modal
    // result.
    QTimer::singleShot(0, [&] {
        auto* r = dynamic_cast<accounting::TqzZEVResultadoAsientos*>(QApplication::activeModalWidget());
        if (!r) {
            // When the active modal widget is not the list itself, it is looked for among the
            // descendants of every top-level widget.
            for (QWidget* top : QApplication::topLevelWidgets())
                for (auto* c : top->findChildren<accounting::TqzZEVResultadoAsientos*>()) r = c;
        }
        if (!r) return;
        title = r->Title();
        KxSaveCheckedShot(r, KxTestFilePath(QStringLiteral("qzZEVResultadoAsientos.png")));
        TDataSet* ds = r->GetGridDataSet();
        // Goes to the row by its zero-based position, counted from the first record, and returns
        // the text of the exception or an empty string when opening raised none.
        const auto open = [&](int row) {
            ds->First();
            for (int i = 0; i < row; ++i) ds->Next();
            try {
                r->OpenRecord();
            } catch (const std::exception& e) {
                return KxExceptionMessage(e);
            }
            return QString();
        };
        otherCompany = open(1);
        exported = open(2);
        first = open(0);
        r->SetModalResult(mrOk);
    });
    accounting::ShowResultadoAsientos(lista);
    EXPECT_EQ(title, QStringLiteral("Asientos Generados"));
    EXPECT_EQ(otherCompany,
              QStringLiteral("Este Asiento pertenece a otra Empresa. Para Visualizarlo debe cambiar de Empresa"));
    // The row with 0 raises no error. An empty text would also be the result if the callback had
    // not run, which the title check above rules out.
    EXPECT_EQ(exported, QString());
    // The entry of this company opens in the journal-entry window.
    EXPECT_EQ(first, QString());
    int ventanas = 0;
    // Counts by class name over all widgets, at any depth. Three rows were opened but one window
    // is expected, so neither the refused row nor the one with 0 may add another.
    for (QWidget* w : QApplication::allWidgets())
        if (QLatin1String(w->metaObject()->className()) == QLatin1String("accounting::TqzZEV521")) ++ventanas;
    EXPECT_EQ(ventanas, 1);
}

} // namespace
