// "Asiento Facturas Compras" (PV413) on both backends, offscreen: only the
// invoices "Facturada" (1) and "Editada" (2) are offered, never a posted
// (3) or reversed (0) one, also under a filter of the user's; the run takes
// the posting accounts stored for all users, the defaults "76530001",
// "66900001" and "40700001" when none are; "Parametros Asiento" changes
// them in "Asiento Compras Parametros" for a user with the restricted-area
// permission and refuses one without it.
// Picture: the grid page.
#include "purchases/ui/qzPV413.h"

#include "purchasesWindowsFixture.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/windows/kxDSheet.h"
#include "purchases/qzAsientoCompras.h"
#include "purchases/ui/qzPV402D.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace purchases;

namespace {

// The wizard's list, the accounts its run uses and the dialog that edits them are checked against
// five seeded invoices, of which only FC000002, FC000003 and FC000005 are in a state that can be
// offered. Accounts travel through TAsientoParametros, saved and loaded under the key "TqzPV413",
// so a test can store them, let the wizard pick them up, or read back what the dialog wrote. Where
// a click may open a modal window, a timer started beforehand handles that window while the click
// is still waiting.
class AsientoFacturasCompras : public PurchasesWindows {
protected:
    AsientoFacturasCompras() { MainWindowSize = QSize(1200, 700); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        // Holds a pointer to the fixture, hence the reset at the start of TearDown.
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i) incidencias << list.GetItem(i).Text;
        };
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Hierros del Sur')"));
        const int estados[] = {0, 1, 2, 3, 1};
        // The number is built from five fixed zeros and n, so it has six digits only while n is
        // below 10: n = 3 gives 'FC000003' and 'F-3'. No notes or bills are seeded.
        for (int n = 1; n <= 5; ++n)
            Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, Serie, FechaFra, FechaRegistro, Estado, FraProveedor, "
                                "Proveedor, Nombre, TotalFactura) VALUES (1, 'FC00000%1', 1, %2, %2, %3, 'F-%1', 7, "
                                "'Hierros del Sur', 121)")
                     .arg(n)
                     .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, n), QTime())))
                     .arg(estados[n - 1]));
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        PurchasesWindows::TearDown();
    }
    // The wizard on its grid page, its first filter row (Numero) set first.
    TqzPV413* Asistente(const QString& filtroNumero = QString())
    {
        auto* w = Open<TqzPV413>(QStringLiteral("TqzPV413"));
        if (!w) return nullptr;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        TkxDataSheetNode* grupo = w->Sheet->FindNode(QStringLiteral("Filtros"));
        if (grupo && !filtroNumero.isEmpty()) grupo->Child(0)->SetValue(filtroNumero);
        w->btnNext->click();
        QApplication::processEvents();
        return w;
    }
    // An absent result set gives an empty list; otherwise the cursor is left at the end.
    static QStringList Listados(TqzPV413* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        return l;
    }
    QStringList incidencias;
};

TEST_F(AsientoFacturasCompras, OffersOnlyInvoicesNotYetPostedUnderTheUsersFilters)
{
    // In the second case the bar separates alternatives. FC000001 (state 0) and FC000004 (state 3)
    // match the filter but not the state, and FC000002 and FC000005 match the state but not the
    // filter, which leaves FC000003 alone.
    const struct {
        QString filtro;
        QStringList listadas;
    } casos[] = {
        {QString(), {"FC000002", "FC000003", "FC000005"}},
        // The user's own filter narrows the offer, never widens it.
        {QStringLiteral("FC000001|FC000003|FC000004"), {"FC000003"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtro.toStdString());
        TqzPV413* w = Asistente(c.filtro);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Asiento Facturas Compras"));
        EXPECT_EQ(Listados(w), c.listadas);
        // Only the unfiltered case is pictured, so the second pass does not overwrite the file.
        if (c.filtro.isEmpty()) {
            EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w,
                                          KxTestFilePath(QStringLiteral("qzPV413_seleccion.png"))));
        }
        w->close();
        FlushDeletes();
    }
}

TEST_F(AsientoFacturasCompras, TheRunTakesTheAccountsStoredForAllUsersOrTheDefaults)
{
    // The order of the cases matters: both use the same database, so the defaults must be tried
    // before anything is stored.
    const struct {
        const char* caso;
        bool guardar;
        QStringList cuentas;
    } casos[] = {
        {"por defecto", false, {"76530001", "66900001", "40700001"}},
        {"guardadas", true, {"76500009", "66200009", "55500009"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.guardar) {
            // Stored by another user through the posting parameters.
            TAsientoParametros p;
            p.CuentaPPago = c.cuentas.at(0);
            p.CuentaFinan = c.cuentas.at(1);
            p.CuentaSuplidos = c.cuentas.at(2);
            // Saved before the wizard opens, and under the same key that the last test loads from.
            p.Guardar(conn.get(), QStringLiteral("TqzPV413"));
        }
        TqzPV413* w = Asistente();
        ASSERT_NE(w, nullptr);
        // One invoice ticked and finished; whatever the run makes of it, the
        // list of entries it may show is closed.
        TDataSet* ds = w->ResultDataSet();
        ASSERT_NE(ds, nullptr);
        // Puts the cursor on a known row, FC000002, because the toggle works on the current one.
        ds->First();
        w->ToggleCurrentRow();
        // A modal window keeps click() from returning, so the code after it could not close that
        // window. The timer fires inside the window's own event loop and answers mrOk every 20 ms;
        // it keeps running until the click returns, in case more than one window appears.
        QTimer vigia;
        vigia.setInterval(20);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (TkxModuleForm* l = w->BlockingWindow()) l->SetModalResult(mrOk);
        });
        vigia.start();
        w->btnFinish->click();
        vigia.stop();
        QApplication::processEvents();
        // A null process means that the run never got going, so the dialog texts are printed to
        // show why.
        ASSERT_NE(w->Proceso(), nullptr) << asked.join(u'|').toStdString();
        // A reference into the wizard's process, so it is compared before the wizard is closed.
        const TAsientoParametros& usados = w->Proceso()->Parametros;
        EXPECT_EQ((QStringList{usados.CuentaPPago, usados.CuentaFinan, usados.CuentaSuplidos}), c.cuentas);
        w->close();
        FlushDeletes();
    }
}

TEST_F(AsientoFacturasCompras, TheAccountsAreChangedForAllUsersOnlyWithTheRestrictedArea)
{
    Session().CurrentUserLogin = QStringLiteral("ana");
    // The refused case comes first: it must leave the defaults in force, and these are what the
    // dialog has to show in the second case.
    const struct {
        bool restringidas;
        QStringList avisos;
        QString ventana;
        QStringList guardadas;
    } casos[] = {
        {false, {QStringLiteral("El usuario ana no tiene activado el permiso para acceder en areas restringidas")}, QString(),
         {"76530001", "66900001", "40700001"}},
        {true, {}, QStringLiteral("Asiento Compras Parametros"), {"76500009", "66200009", "55500009"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.restringidas);
        Session().UserRestrictedAreaAccess = c.restringidas;
        // The button of the filters page.
        auto* w = Open<TqzPV413>(QStringLiteral("TqzPV413"));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->btnUser, nullptr);
        EXPECT_TRUE(w->btnUser->isVisible());
        EXPECT_EQ(w->btnUser->text(), QStringLiteral("Parametros Asiento"));
        QString ventana;
        QStringList mostradas;
        QTimer vigia;
        vigia.setInterval(20);
        // Does nothing until the blocking window is the parameters dialog; the cast also gives
        // null when there is no window at all.
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<TqzPV402D*>(w->BlockingWindow());
            if (!d) return;
            // Stopped before the dialog is touched, so that a further tick cannot enter this block
            // again and add the values to `mostradas` twice.
            vigia.stop();
            ventana = d->Title();
            const char* nombres[] = {"CuentaPPago", "CuentaFinan", "CuentaSuplidos"};
            // Each value is read before it is replaced: for i = 0, "76530001" is recorded and
            // "76500009" is set. The new values share the index with the names, so both lists must
            // keep the same order.
            for (int i = 0; i < 3; ++i) {
                TkxDataSheetNode* n = d->OptionSheet->NodeByName(QString::fromLatin1(nombres[i]));
                mostradas << n->GetValue().ToString();
                n->SetValue(Variant(QStringList{"76500009", "66200009", "55500009"}.at(i)));
            }
            // Called once all three values are in, because it ends the dialog and lets the waiting
            // click return.
            d->Execute();
        });
        vigia.start();
        asked.clear();
        w->btnUser->click();
        vigia.stop();
        QApplication::processEvents();
        // In the refused case no dialog appears, so the title stays empty and the message is the
        // only trace; in the permitted case there must be no message.
        EXPECT_EQ(asked, c.avisos);
        EXPECT_EQ(ventana, c.ventana);
        // The shown values are compared only if a dialog came up; a dialog missing from the
        // permitted case is already caught by the title.
        if (!ventana.isEmpty()) EXPECT_EQ(mostradas, (QStringList{"76530001", "66900001", "40700001"}));
        // What the next user's run reads.
        TAsientoParametros leidas;
        // A fresh object loaded from the database, so the check covers what was really stored and
        // not what the dialog held. After the refusal it yields the defaults.
        leidas.Cargar(conn.get(), QStringLiteral("TqzPV413"));
        EXPECT_EQ((QStringList{leidas.CuentaPPago, leidas.CuentaFinan, leidas.CuentaSuplidos}), c.guardadas);
        w->close();
        FlushDeletes();
    }
}

} // namespace
