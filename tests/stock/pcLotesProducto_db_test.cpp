// The rules under the windows over one product's batches, once per backend:
// "Entrada Coste Lotes" lists nothing without a product, the product's
// active costs with "Solo Activos" (on when it opens) and all of them
// without, by batch and then expiry date; a new row takes the product; a
// product that is not in the master is refused with the not-found message;
// a second cost of one batch and expiry date is refused by the database.
// "Bloqueo Lotes": a new batch starts blocked, stamped now, and is refused
// without a reason; unblocking stamps again and asks for a new reason; each
// save writes one history row with the user (and the stock check refuses
// the blocked batch with its reason), in the same transaction as
// the batch (a rollback of the caller's transaction leaves neither), also
// when the row is written without the window; a deleted batch keeps its
// history and writes one more row, the same way; "Solo Bloqueados" lists the
// blocked batches, latest expiry first and then by batch; the batch picker
// fills only an empty batch.
#include "stock/pcLotesProducto.h"
#include "stock/dmLotesCostes.h"
#include "stock/qmProductos.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxMemData.h"
#include "products/dmProductosDescriptivos.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

class LotesProducto : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        for (const char* p : {"P1", "P2"})
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', 'Producto %1')").arg(QLatin1String(p)));
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    // The rows the component holds: batch|expiry|active.
    static QStringList Lista(TkxDataComponent& dc)
    {
        QStringList out;
        for (dc.First(); !dc.Eof(); dc.Next())
            out << dc.FieldByName(QStringLiteral("Lote"))->AsString() + u'|' +
                       dc.FieldByName(QStringLiteral("FechaCaducidad"))->AsDateTime().date().toString(Qt::ISODate) + u'|' +
                       dc.FieldByName(QStringLiteral("Activo"))->AsString();
        return out;
    }
};

TEST_F(LotesProducto, TheManualCostsOfTheSelectedProduct)
{
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO ProductosLotesCostesManuales (Empresa, Producto, Lote, FechaCaducidad, "
                                          "Coste, Activo, FechaCreado, FechaModificado) VALUES "
                                          "(1, 'P1', 'L2', '2027-01-01 00:00:00', 3, 1, '2026-01-01 00:00:00', '2026-01-01 00:00:00'), "
                                          "(1, 'P1', 'L1', '2027-05-01 00:00:00', 2, 1, '2026-01-01 00:00:00', '2026-01-01 00:00:00'), "
                                          "(1, 'P1', 'L1', '2026-12-01 00:00:00', 1, 0, '2026-01-01 00:00:00', '2026-01-01 00:00:00'), "
                                          "(1, 'P2', 'L9', '2027-01-01 00:00:00', 9, 1, '2026-01-01 00:00:00', '2026-01-01 00:00:00')"));
    TpcCostesLotes costes(nullptr, conn.get());
    // Opened: no product, nothing listed; "Solo Activos" on.
    EXPECT_TRUE(costes.Seleccion().Marcado());
    EXPECT_TRUE(Lista(costes.Costes()).isEmpty());

    costes.Seleccion().SetProducto(QStringLiteral("P1"));
    EXPECT_EQ(Lista(costes.Costes()).join(u' '), QStringLiteral("L1|2027-05-01|1 L2|2027-01-01|1"));
    costes.Seleccion().SetMarca(false);
    EXPECT_EQ(Lista(costes.Costes()).join(u' '), QStringLiteral("L1|2026-12-01|0 L1|2027-05-01|1 L2|2027-01-01|1"));

    // A code not in the master: the not-found message, the selection kept.
    try {
        costes.Seleccion().SetProducto(QStringLiteral("NOPE"));
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("La clave \"NOPE\" no existe en la tabla")), -1) << e.what();
    }
    EXPECT_EQ(costes.Seleccion().Producto(), QStringLiteral("P1"));
    EXPECT_EQ(Lista(costes.Costes()).size(), 3);

    // A new row takes the product; batch, expiry and cost are typed.
    TkxDataComponent& dc = costes.Costes();
    dc.Append();
    EXPECT_EQ(dc.FieldByName(QStringLiteral("Producto"))->AsString(), QStringLiteral("P1"));
    dc.FieldByName(QStringLiteral("Lote"))->SetAsString(QStringLiteral("L3"));
    dc.FieldByName(QStringLiteral("FechaCaducidad"))->SetAsDateTime(QDateTime(QDate(2027, 2, 1), QTime()));
    dc.FieldByName(QStringLiteral("Coste"))->SetAsString(QStringLiteral("4.5"));
    dc.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Lote, Activo, CreadoPorUsuario FROM ProductosLotesCostesManuales "
                                  "WHERE Lote = 'L3'")),
              QStringList{QStringLiteral("P1|L3|1|7")});

    // The same batch and expiry again: refused, nothing more written.
    dc.Append();
    dc.FieldByName(QStringLiteral("Lote"))->SetAsString(QStringLiteral("L3"));
    dc.FieldByName(QStringLiteral("FechaCaducidad"))->SetAsDateTime(QDateTime(QDate(2027, 2, 1), QTime()));
    EXPECT_ANY_THROW(dc.Post());
    dc.Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosLotesCostesManuales WHERE Producto = 'P1'")), QStringList{"4"});

    // Refresh selects anew what another program wrote meanwhile.
    Exec(QStringLiteral("UPDATE ProductosLotesCostesManuales SET Activo = 0 WHERE Lote = 'L2'"));
    costes.Seleccion().SetMarca(true);
    costes.Seleccion().Refrescar();
    EXPECT_EQ(Lista(costes.Costes()).join(u' '), QStringLiteral("L1|2027-05-01|1 L3|2027-02-01|1"));
}

// The batches the component holds: batch|expiry|blocked.
QStringList Bloqueos(TkxDataComponent& dc)
{
    QStringList out;
    for (dc.First(); !dc.Eof(); dc.Next())
        out << dc.FieldByName(QStringLiteral("Lote"))->AsString() + u'|' +
                   dc.FieldByName(QStringLiteral("FechaCaducidad"))->AsDateTime().date().toString(Qt::ISODate) + u'|' +
                   dc.FieldByName(QStringLiteral("Bloqueado"))->AsString();
    return out;
}

TEST_F(LotesProducto, BlockingABatchKeepsItsHistory)
{
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    TpcBloqueoLotes bloqueo(nullptr, conn.get());
    EXPECT_FALSE(bloqueo.Seleccion().Marcado());
    bloqueo.Seleccion().SetProducto(QStringLiteral("P1"));
    TkxDataComponent& lotes = bloqueo.Lotes();
    const auto campo = [&lotes](const char* n) { return lotes.FieldByName(QString::fromLatin1(n)); };
    const QString historial = QStringLiteral("SELECT Lote, Bloqueado, Motivo, Usuario FROM ProductosLotesMotivosBloqueo ORDER BY Fecha");

    // A new batch: the product, blocked, stamped now, no reason yet.
    lotes.Append();
    EXPECT_EQ(campo("Producto")->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(campo("Bloqueado")->AsInteger(), 1);
    EXPECT_EQ(campo("Fecha")->AsDateTime(), QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
    campo("Lote")->SetAsString(QStringLiteral("L1"));
    campo("FechaCaducidad")->SetAsDateTime(QDateTime(QDate(2027, 1, 1), QTime()));
    EXPECT_ANY_THROW(lotes.Post());
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Lote FROM ProductosLotes")).isEmpty());
    campo("Motivo")->SetAsString(QStringLiteral("Cuarentena"));
    lotes.Post();
    EXPECT_EQ(Rows(historial), QStringList{QStringLiteral("L1|1|Cuarentena|7")});
    // The stock check now refuses the batch, with its reason.
    TqpLotesBloqueado comprobar(nullptr, conn.get());
    QString mensaje;
    EXPECT_TRUE(comprobar.Check(QStringLiteral("P1"), QStringLiteral("L1"), QDateTime(QDate(2027, 1, 1), QTime()), mensaje));
    EXPECT_TRUE(mensaje.startsWith(QStringLiteral("LOTE BLOQUEADO. Motivo: Cuarentena"))) << mensaje.toStdString();
    // The reason is typed only right after a change of the block.
    lotes.Edit();
    EXPECT_ANY_THROW(campo("Motivo")->SetAsString(QStringLiteral("Otro")));
    // Saved again unchanged: no second row.
    lotes.Post();
    EXPECT_EQ(Rows(historial).size(), 1);

    // Unblocked later: stamped again, a new reason required.
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    lotes.Edit();
    campo("Bloqueado")->SetAsInteger(0);
    EXPECT_EQ(campo("Fecha")->AsDateTime(), QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
    EXPECT_TRUE(campo("Motivo")->AsString().isEmpty());
    EXPECT_ANY_THROW(lotes.Post());
    campo("Motivo")->SetAsString(QStringLiteral("Analizado"));
    lotes.Post();
    EXPECT_EQ(Rows(historial), (QStringList{QStringLiteral("L1|1|Cuarentena|7"), QStringLiteral("L1|0|Analizado|7")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Bloqueado, Motivo FROM ProductosLotes WHERE Lote = 'L1'")), QStringList{"0|Analizado"});
    EXPECT_FALSE(comprobar.Check(QStringLiteral("P1"), QStringLiteral("L1"), QDateTime(QDate(2027, 1, 1), QTime()), mensaje));

    // The history of the batch, the newest last.
    bloqueo.SeleccionarHistorial();
    TkxDataComponent& h = bloqueo.Historial();
    EXPECT_EQ(h.FieldByName(QStringLiteral("Motivo"))->AsString(), QStringLiteral("Analizado"));
    h.First();
    EXPECT_EQ(h.FieldByName(QStringLiteral("Motivo"))->AsString(), QStringLiteral("Cuarentena"));

    // Inside the caller's transaction the history goes with the batch.
    conn->BeginTrans();
    lotes.Edit();
    campo("Bloqueado")->SetAsInteger(1);
    campo("Motivo")->SetAsString(QStringLiteral("Reclamación"));
    lotes.Post();
    conn->RollbackTrans();
    EXPECT_EQ(Rows(historial).size(), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Bloqueado FROM ProductosLotes WHERE Lote = 'L1'")), QStringList{"0"});

    // "Solo Bloqueados": the blocked batches, latest expiry first, then by batch.
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Fecha, Motivo) "
                                          "VALUES (1, 'P1', 'L3', '2027-06-01 00:00:00', 1, '2026-01-01 00:00:00', 'x'), "
                                          "(1, 'P1', 'L2', '2027-06-01 00:00:00', 1, '2026-01-01 00:00:00', 'x'), "
                                          "(1, 'P1', 'L4', '2026-01-01 00:00:00', 0, '2026-01-01 00:00:00', 'x'), "
                                          "(1, 'P2', 'L9', '2027-01-01 00:00:00', 1, '2026-01-01 00:00:00', 'x')"));
    bloqueo.Seleccion().Refrescar();
    EXPECT_EQ(Bloqueos(lotes).join(u' '), QStringLiteral("L2|2027-06-01|1 L3|2027-06-01|1 L1|2027-01-01|0 L4|2026-01-01|0"));
    bloqueo.Seleccion().SetMarca(true);
    EXPECT_EQ(Bloqueos(lotes).join(u' '), QStringLiteral("L2|2027-06-01|1 L3|2027-06-01|1"));

    // The picker fills only an empty batch.
    lotes.First();
    EXPECT_FALSE(bloqueo.LoteElegido(QStringLiteral("LX"), QDateTime(QDate(2028, 1, 1), QTime())));
    EXPECT_EQ(campo("Lote")->AsString(), QStringLiteral("L2"));
    lotes.Append();
    EXPECT_TRUE(bloqueo.LoteElegido(QStringLiteral("LX"), QDateTime(QDate(2028, 1, 1), QTime())));
    EXPECT_EQ(campo("Lote")->AsString(), QStringLiteral("LX"));
    EXPECT_EQ(campo("FechaCaducidad")->AsDateTime().date(), QDate(2028, 1, 1));
    lotes.Cancel();

    // A batch written by another component (not the window) has its history too.
    products::TdcProductosLotes* otro = CreateDataComponent<products::TdcProductosLotes>(nullptr, conn.get());
    otro->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Lote")}, 0, QString(),
                      Variant(VariantList{Variant(QStringLiteral("P2")), Variant(QStringLiteral("L9"))}),
                      Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    otro->Edit();
    otro->FieldByName(QStringLiteral("Bloqueado"))->SetAsInteger(0);
    otro->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 3, 12), QTime(7, 0)));
    otro->FieldByName(QStringLiteral("Motivo"))->SetAsString(QStringLiteral("Liberado"));
    otro->Post();
    delete otro;
    EXPECT_EQ(Rows(QStringLiteral("SELECT Bloqueado, Motivo FROM ProductosLotesMotivosBloqueo WHERE Lote = 'L9'")), QStringList{"0|Liberado"});

    // A deleted batch, blocked: its history stays, and the deletion is one
    // more row, stamped then with the user who deleted it, in the deletion's
    // transaction (rolled back with the caller's, neither is gone).
    const QString deL2 = QStringLiteral("SELECT Bloqueado, Motivo, Usuario FROM ProductosLotesMotivosBloqueo WHERE Lote = 'L2' "
                                        "ORDER BY Fecha");
    Exec(QStringLiteral("INSERT INTO ProductosLotesMotivosBloqueo (Empresa, Producto, Lote, FechaCaducidad, Fecha, Bloqueado, Motivo, "
                        "Usuario) SELECT Empresa, Producto, Lote, FechaCaducidad, Fecha, Bloqueado, 'Humedad', 3 FROM ProductosLotes "
                        "WHERE Lote = 'L2'"));
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 13), QTime(12, 0)));
    bloqueo.Seleccion().Refrescar();
    lotes.First();
    ASSERT_EQ(campo("Lote")->AsString(), QStringLiteral("L2"));
    conn->BeginTrans();
    lotes.Delete();
    conn->RollbackTrans();
    EXPECT_EQ(Rows(deL2), QStringList{QStringLiteral("1|Humedad|3")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosLotes WHERE Lote = 'L2'")), QStringList{"1"});
    bloqueo.Seleccion().Refrescar();
    lotes.First();
    ASSERT_EQ(campo("Lote")->AsString(), QStringLiteral("L2"));
    lotes.Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosLotes WHERE Lote = 'L2'")), QStringList{"0"});
    EXPECT_EQ(Rows(deL2), (QStringList{QStringLiteral("1|Humedad|3"), QStringLiteral("0|Lote eliminado|7")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Fecha FROM ProductosLotesMotivosBloqueo WHERE Motivo = 'Lote eliminado'")).value(0).left(16),
              QStringLiteral("13-03-2026 12:00"));
    SetCurrentDateTime(QDateTime());
}

} // namespace
