// The windows of receiving purchase orders, once per backend: the receipt's
// dialog "Crear Albarán de Compras" needs both its rows; "Pendientes de
// Recibir" lists the other open order lines of a product that received
// less than is pending.
#include "purchases/ui/qzPV202C.h"
#include "purchases/ui/qzPV302P.h"

#include "framework/data/kxDBQuery.h"
#include "framework/windows/kxDSheet.h"
#include "purchasesWindowsFixture.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>

using namespace purchases;

namespace {

using RecibirVentanas = PurchasesWindows;

TEST_F(RecibirVentanas, TheReceiptsDialogNeedsTheNoteNumberAndDate)
{
    // CreateModule finds the window by its class name, so the cast also proves that the name
    // yields this type; a null stops the test before any use of w.
    auto* w = dynamic_cast<TqzPV202C*>(CreateModule(QStringLiteral("TqzPV202C"), main.get()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Crear Albarán de Compras"));
    // The cases cover the four combinations of empty and filled rows. The complete one has to stay
    // last, because the checks after the loop read the values that the last pass leaves in the
    // dialog.
    const struct {
        const char* Numero;
        QDate Fecha;
        bool Ok;
    } casos[] = {{"", QDate(), false}, {"F-1", QDate(), false}, {"", QDate(2026, 3, 2), false}, {"F-1", QDate(2026, 3, 2), true}};
    for (const auto& c : casos) {
        w->OptionSheet->NodeByName(QStringLiteral("NumeroAlbaran"))->SetValue(QString::fromLatin1(c.Numero));
        // An invalid QDate in the table stands for a row left empty and is passed as an empty
        // Variant; a valid one goes in as midnight of that day.
        w->OptionSheet->NodeByName(QStringLiteral("FechaAlbaran"))
            ->SetValue(c.Fecha.isValid() ? Variant(QDateTime(c.Fecha, QTime(0, 0))) : Variant());
        // Cleared on each pass, so that the mrOk expected below can only come from this Execute.
        w->SetModalResult(0);
        if (c.Ok) {
            w->Execute();
            EXPECT_EQ(w->ModalResult(), mrOk);
        } else {
            // A refusal arrives as an exception. ADD_FAILURE records the case in which Execute
            // returns normally, which would otherwise pass unnoticed.
            try {
                w->Execute();
                ADD_FAILURE() << c.Numero << " accepted";
            } catch (const std::exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Debe rellenar todos los campos"));
            }
        }
    }
    EXPECT_EQ(w->GetNumeroAlbaran(), QStringLiteral("F-1"));
    EXPECT_EQ(w->GetFechaAlbaran(), QDate(2026, 3, 2));
    w->ShowModule();
    // The pending show and paint events run before the window is captured.
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("VURaru_crear_albaran_compras_PV202C.png")),
                                  {QString::fromUtf8("Nº Albarán Proveedor"), QStringLiteral("F-1")}));
}

TEST_F(RecibirVentanas, PendingReceiptsListTheOtherLinesStillToReceive)
{
    const int e = Session().CurrentCompany;
    // Each product is inserted only where the company lacks it, so rows already there cause no
    // duplicates.
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) SELECT %1, c.Codigo, c.Codigo FROM (SELECT 'P1' AS Codigo UNION ALL "
                        "SELECT 'P2') c WHERE NOT EXISTS (SELECT 1 FROM Productos p WHERE p.Empresa = %1 AND p.Codigo = c.Codigo)")
             .arg(e));
    // PC1 and PC2 are orders in state 0. PC3, in state 2, and PR1, of TipoDoc 1, are there to be
    // left out.
    Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Numero, Estado) VALUES (%1, 2, 'PC1', 0), "
                        "(%1, 2, 'PC2', 0), (%1, 2, 'PC3', 2), (%1, 1, 'PR1', 0)")
             .arg(e));
    // PC1/10000 is the caller's line; PC1/20000 received 4 of 10; PC2
    // received 6 of what its Cantidad 5 still lacks; PC3 is in history.
    Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Cantidad, TotCantRecibida) VALUES "
                        "(%1, 2, 'PC1', 10000, 'P1', 10, 0), (%1, 2, 'PC1', 20000, 'P1', 10, 4), (%1, 2, 'PC2', 10000, 'P1', 5, 6), "
                        "(%1, 2, 'PC3', 10000, 'P1', 10, 0), (%1, 1, 'PR1', 10000, 'P1', 10, 0), (%1, 2, 'PC2', 20000, 'P2', 10, 0)")
             .arg(e));
    auto* w = dynamic_cast<TqzPV202X*>(CreateModule(QStringLiteral("TqzPV202X"), main.get()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Pendientes de Recibir"));
    // The caller's product, order and line are set before OpenData, since the list depends on
    // them.
    w->SetLinea(QStringLiteral("P1"), QStringLiteral("PC1"), 10000);
    w->OpenData();
    QStringList filas;
    for (w->Query()->First(); !w->Query()->Eof(); w->Query()->Next())
        filas << w->Query()->FieldByName(QStringLiteral("Numero"))->AsString() + u'/' + w->Query()->FieldByName(QStringLiteral("Linea"))->AsString();
    // Of the six lines one remains: PC1/10000 is the caller's own, PC2/10000 has 6 received
    // against 5, PC3 is in state 2, PR1 is no order and PC2/20000 is of P2. PC1/20000 stays with 4
    // against 10.
    EXPECT_EQ(filas, QStringList{"PC1/20000"});
}

} // namespace
