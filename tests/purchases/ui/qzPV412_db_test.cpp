// "Retroceso de Facturas Compras" (PV412) on both backends, offscreen,
// over the program's own reversal. Invoices FC000001 .. FC000005 of
// supplier 7, each with its delivery note (invoiced) and one payable bill:
// FC000001 reversed (0), FC000002 invoiced (1), FC000003 edited (2),
// FC000004 posted without an entry (3), FC000005 invoiced with its bill
// remitted. Every invoice not yet reversed is offered, the posted one
// too; three ticked invoices of which one has a remitted bill leave
// everything as it was and the incidences name it; ticked invoices without
// remitted bills are all reversed, a printed bill only warned of; a user
// without the delete right or the restricted-area permission is refused
// with its message before anything runs. Picture: the grid page.
#include "purchases/ui/qzPV412.h"

#include "purchasesWindowsFixture.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtilsCompany.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>

using namespace purchases;

namespace {

// Each test seeds its invoices by plain inserts, opens the wizard on its grid page, ticks rows
// through the result set, clicks Finish and then compares table rows with what was expected or
// with a snapshot taken earlier. Messages arrive by two routes: incidences are gathered in
// `incidencias` by the presenter installed in SetUp, while dialog texts are read from `asked`.
// Both lists grow, so a test clears them just before the click it wants to judge. Seeding must
// come before the wizard is opened, because Next fills the list from the tables.
class RetrocesoFacturasCompras : public PurchasesWindows {
protected:
    // googletest constructs the fixture before it calls SetUp, so the size is already in place
    // when the base SetUp runs.
    RetrocesoFacturasCompras() { MainWindowSize = QSize(1200, 700); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        // Granted here so that the reversal tests get past the permission check; the last test
        // takes it away again. The login "ana" reappears in the text of the refusal.
        Session().UserRestrictedAreaAccess = true;
        Session().CurrentUserLogin = QStringLiteral("ana");
        // This date lives outside the fixture, so it is read before being replaced by a null date,
        // and TearDown puts it back.
        savedProtegido = ProtectedPeriodDate();
        SetProtectedPeriodDate(QDate());
        // The lambda captures `this`, so it must not outlive the fixture; TearDown removes it.
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i) incidencias << list.GetItem(i).Text;
        };
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, CuentaContable) VALUES (1, 7, 'Hierros del Sur', "
                            "'40000007')"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        // Indexed by n - 1, so FC000004 gets 3. FC000005 has the same state as FC000002 and
        // differs from it only through its bill.
        const int estados[] = {0, 1, 2, 3, 1};
        for (int n = 1; n <= 5; ++n) Factura(n, estados[n - 1]);
        // Has to follow the loop, which inserts bill 5 with Estado 0 and no Remesa.
        Exec(QStringLiteral("UPDATE Efectos SET Remesa = 'R1', Estado = 2 WHERE Numero = 5"));
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        SetProtectedPeriodDate(savedProtegido);
        PurchasesWindows::TearDown();
    }
    // Pads to six digits with zeros: 2 gives "FC000002".
    static QString Numero(int n) { return QStringLiteral("FC%1").arg(n, 6, 10, QLatin1Char('0')); }
    // Invoice FC00000n of 2026-03-0n, its note An and its bill n, pending.
    void Factura(int n, int estado)
    {
        const QString numero = Numero(n);
        // Qt turns the empty time into midnight when the date is valid. The dialect writes the
        // literal, so one INSERT serves both backends. As n is also the day of March, it must stay
        // within 1 to 31.
        const QString fecha = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, n), QTime()));
        // The two-argument arg fills %1 and both %2 in one pass; the later calls take the lowest
        // marker left, %3 and then %4. For n = 2 that gives 'FC000002', 2 March twice, state 1 and
        // 'F-2'. The total, 100 + 21 = 121, equals the bill's pending amount below.
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, Serie, FechaFra, FechaRegistro, Estado, FraProveedor, "
                            "Proveedor, Nombre, FormaPago, ImporteNeto, ImporteIVA, TotalFactura) VALUES (1, '%1', 1, %2, %2, %3, "
                            "'F-%4', 7, 'Hierros del Sur', 'CON', 100, 21, 121)")
                 .arg(numero, fecha)
                 .arg(estado)
                 .arg(n));
        Exec(QStringLiteral("INSERT INTO FacturasComprasAlba (Empresa, Numero, NumAlbaran) VALUES (1, '%1', 'A%2')").arg(numero).arg(n));
        // The note of a reversed invoice is stored with state 0 and a blank NumFactura, any other
        // with state 2 and its invoice number. A1 therefore already looks the way A2 to A4 must
        // look after their reversal.
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, NumFactura, ComProveedor, "
                            "FrarProveedor) VALUES (1, 'A%1', 1, %2, %3, '%4', 7, 7)")
                 .arg(n)
                 .arg(fecha)
                 .arg(estado == 0 ? 0 : 2)
                 .arg(estado == 0 ? QString() : numero));
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Factura, Situacion, Estado, Cancelado, "
                            "ClienteProveedor, Cuenta, ImportePdte) VALUES (1, %1, 1, 'F-%1', '%2', 0, 0, 0, 7, '40000007', 121)")
                 .arg(n)
                 .arg(numero));
    }
    // Returns null when the window does not open, and callers check it with ASSERT_NE, which
    // googletest allows only in functions returning void. Pending events are run after Next so
    // that the grid page is settled before it is read.
    TqzPV412* Asistente()
    {
        auto* w = Open<TqzPV412>(QStringLiteral("TqzPV412"));
        if (!w) return nullptr;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        w->btnNext->click();
        QApplication::processEvents();
        return w;
    }
    // Leaves the result set at its end. Without a result set the list is empty, so a comparison
    // fails instead of crashing.
    static QStringList Listados(TqzPV412* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        return l;
    }
    // ToggleCurrentRow acts on the row the result set stands on, so each number is searched from
    // the first row and may be given in any order. A number not in the list is skipped without a
    // failure. There must be a result set.
    static void Marcar(TqzPV412* w, const QList<int>& numeros)
    {
        TDataSet* ds = w->ResultDataSet();
        for (int n : numeros)
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(QStringLiteral("Numero"))->AsString() == Numero(n)) {
                    w->ToggleCurrentRow();
                    break;
                }
    }
    // What the reversal touches, to compare before and after.
    QStringList Todo()
    {
        // The rows of the four queries are joined into one flat list, and each ORDER BY keeps the
        // order fixed, so two snapshots can be compared with a single equality.
        QStringList todo;
        for (const char* sql : {"SELECT Numero, Estado FROM FacturasCompras ORDER BY Numero",
                                "SELECT Numero, NumAlbaran FROM FacturasComprasAlba ORDER BY Numero",
                                "SELECT Numero, Estado, NumFactura FROM AlbaranesComprasCab ORDER BY Numero",
                                "SELECT Numero, Factura FROM Efectos ORDER BY Numero"})
            todo << Rows(QString::fromLatin1(sql));
        return todo;
    }

    QDate savedProtegido;
    QStringList incidencias;
};

TEST_F(RetrocesoFacturasCompras, OffersEveryInvoiceNotYetReversedThePostedOneToo)
{
    TqzPV412* w = Asistente();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Retroceso de Facturas Compras"));
    EXPECT_EQ(Listados(w), (QStringList{"FC000002", "FC000003", "FC000004", "FC000005"}));
    // These ticks serve the picture only; nothing is finished in this test.
    Marcar(w, {2, 4});
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w,
                                  KxTestFilePath(QStringLiteral("qzPV412_seleccion.png"))));
}

TEST_F(RetrocesoFacturasCompras, ARemittedBillRollsBackEveryTickedInvoice)
{
    // Taken before the wizard opens, so the comparison covers opening and ticking as well as the
    // run.
    const QStringList antes = Todo();
    TqzPV412* w = Asistente();
    ASSERT_NE(w, nullptr);
    // Only FC000005 has a remitted bill. FC000002 and FC000003 could be reversed without it, as
    // the next test shows, so finding them unchanged proves that the whole batch was undone.
    Marcar(w, {2, 5, 3});
    asked.clear();
    w->btnFinish->click();
    QApplication::processEvents();
    EXPECT_EQ(Todo(), antes);
    EXPECT_TRUE(incidencias.contains(QStringLiteral("FC000005 Factura con Efectos Remesados."))) << incidencias.join(u'|').toStdString();
    EXPECT_TRUE(incidencias.contains(QStringLiteral("Proceso Abortado!"))) << incidencias.join(u'|').toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("Retroceso Finalizado Correctamente")));
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
}

TEST_F(RetrocesoFacturasCompras, TickedInvoicesAreReversedAPrintedBillOnlyWarned)
{
    // Bill 3 must be marked as printed before the run; the other ticked bills keep Estado 0.
    Exec(QStringLiteral("UPDATE Efectos SET Estado = 1 WHERE Numero = 3"));
    TqzPV412* w = Asistente();
    ASSERT_NE(w, nullptr);
    Marcar(w, {2, 3, 4});
    asked.clear();
    w->btnFinish->click();
    QApplication::processEvents();
    // A reversal removes the invoice row instead of setting its state to 0: FC000001 is here only
    // because it was seeded that way, and FC000005 because it was not ticked.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM FacturasCompras ORDER BY Numero")),
              (QStringList{"FC000001|0", "FC000005|1"}))
        << incidencias.join(u'|').toStdString();
    // The notes survive their invoices: A2 to A4 fall back to state 0 with an empty last column,
    // while A5 keeps its link.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, NumFactura FROM AlbaranesComprasCab ORDER BY Numero")),
              (QStringList{"A1|0|", "A2|0|", "A3|0|", "A4|0|", "A5|2|FC000005"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM Efectos ORDER BY Numero")), (QStringList{"1", "5"}));
    EXPECT_TRUE(incidencias.contains(QStringLiteral("FC000003 Efectos Impresos."))) << incidencias.join(u'|').toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Retroceso Finalizado Correctamente"))) << asked.join(u'|').toStdString();
}

TEST_F(RetrocesoFacturasCompras, AUserWithoutTheDeleteRightOrTheRestrictedAreaIsRefused)
{
    // Each case withholds one right and grants the other, so the message tells which check
    // refused.
    const struct {
        bool borrar;
        bool restringidas;
        const char* mensaje;
    } casos[] = {
        {false, true, "No tiene permiso para realizar esta acción"},
        {true, false, "El usuario ana no tiene activado el permiso para acceder en areas restringidas"},
    };
    // One snapshot serves both cases, since neither may change a row.
    const QStringList antes = Todo();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        Session().UserCanDelete = c.borrar;
        Session().UserRestrictedAreaAccess = c.restringidas;
        TqzPV412* w = Asistente();
        ASSERT_NE(w, nullptr);
        Marcar(w, {2});
        asked.clear();
        incidencias.clear();
        w->btnFinish->click();
        QApplication::processEvents();
        // Equality, not contains: the refusal must be the only message, with no question or
        // success notice beside it. The text is decoded as UTF-8 because of its accented letter.
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_TRUE(incidencias.isEmpty()) << incidencias.join(u'|').toStdString();
        EXPECT_EQ(Todo(), antes);
        // Both cases share one fixture, so this wizard is closed and pending deletions are flushed
        // before the next one opens.
        w->close();
        FlushDeletes();
    }
}

} // namespace
