/*
 * Packs the lines of a delivery note into packages and builds the queries that tell which lines
 * still need packing. A new package gets its position and SSCC, is posted, and then receives one
 * content row per line, all inside one transaction; adding to an existing package runs the same
 * content routine in a transaction of its own. Both queries compare a line's Envases with the sum
 * of its content rows, so they follow what these writes leave stored. The EDI check is separate:
 * nothing here calls it, so callers run it before they change a package.
 */
#include "sales/pcEmbalajesAlbaran.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/salesSSCC.h"

#include <memory>

namespace sales {

const QString kEnviadoEDI = QStringLiteral("El Albarán ha sido enviado con el sistema EDI. ¿Desea modificarlo?");
const QString kDebeSeleccionarLinea = QStringLiteral("Debe Seleccionar como mínimo una línea");

namespace {

// The containers packed per line of the note.
const char* const kEmbalado = "(SELECT Linea, SUM(Cantidad) AS Embalado FROM AlbaranesVentasEmbalajesContenido"
                              " WHERE Empresa = :PEMPRESA2 AND Numero = :PNUMERO2 GROUP BY Linea) E";

// Opens no transaction itself: both callers wrap it in RunInTransaction, so rows posted before a
// failing one are undone with it.
void AnadirContenido(TkxConnection* connection, const QString& numero, int pos, const QList<TLineaEmbalaje>& lineas)
{
    const std::unique_ptr<TdcAlbaranesVentasEmbalajesContenido> contenido(
        CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(nullptr, connection));
    try {
        for (const TLineaEmbalaje& l : lineas) {
            contenido->AppendRecord();
            contenido->FieldByName(QStringLiteral("Numero"))->SetAsString(numero);
            contenido->FieldByName(QStringLiteral("Pos"))->SetAsInteger(pos);
            contenido->FieldByName(QStringLiteral("Linea"))->SetAsInteger(l.Linea);
            contenido->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(l.Cantidad);
            contenido->Post();
        }
    } catch (...) {
        // The failure may come before the dataset is open, so the pending row is cancelled only
        // when it is active; the rethrow makes the surrounding transaction fail.
        if (contenido->GetActive()) contenido->Cancel();
        throw;
    }
}

} // namespace

bool CheckEnvioEDI(TkxDataComponent& cabecera, const std::function<bool(const QString&)>& confirmar)
{
    if (cabecera.FieldByName(QStringLiteral("EDINumExpedicion"))->AsInteger() == 0) return true;
    // Asked before the header is touched, so a No leaves the record and its state as they were.
    if (!confirmar(kEnviadoEDI)) return false;
    // A header already being edited or inserted keeps its state, and the Post below then stores
    // its other pending changes too.
    if (cabecera.GetState() == TDataSetState::Browse) cabecera.Edit();
    cabecera.FieldByName(QStringLiteral("EDINumExpedicion"))->Clear();
    cabecera.FieldByName(QStringLiteral("EDIFechaExpedicion"))->Clear();
    cabecera.Post();
    return true;
}

// Zero quantities are not filtered out here, unlike in CrearEmbalaje; an empty list adds nothing.
void AgregarLineasEmbalaje(TkxConnection* connection, const QString& numero, int pos,
                          const QList<TLineaEmbalaje>& lineas)
{
    RunInTransaction(*connection, [&] { AnadirContenido(connection, numero, pos, lineas); });
}

int CrearEmbalaje(TkxConnection* connection, masters::TdcContadores* contadores, const QString& numero,
                  const QList<TLineaEmbalaje>& lineas)
{
    QList<TLineaEmbalaje> conCantidad;
    // Only exact zeros are dropped; a negative quantity stays and is written as a content row.
    for (const TLineaEmbalaje& l : lineas)
        if (l.Cantidad != Money()) conCantidad << l;
    // Leaves before the transaction, so no position is looked up and no SSCC is drawn from the
    // counter.
    if (conCantidad.isEmpty()) return 0;
    int pos = 0;
    RunInTransaction(*connection, [&] {
        pos = SiguientePosEmbalaje(connection, CurrentCompany(), numero);
        const std::unique_ptr<TdcAlbaranesVentasEmbalajes> embalaje(
            CreateDataComponent<TdcAlbaranesVentasEmbalajes>(nullptr, connection));
        try {
            embalaje->AppendRecord();
            embalaje->FieldByName(QStringLiteral("Numero"))->SetAsString(numero);
            embalaje->FieldByName(QStringLiteral("Pos"))->SetAsInteger(pos);
            embalaje->FieldByName(QStringLiteral("TipoEmbalaje"))->SetAsInteger(0);
            embalaje->FieldByName(QStringLiteral("EAN"))->SetAsString(NuevoSSCC(connection, contadores));
            // The package is stored before its contents, whose rows point to it by the same Numero
            // and Pos.
            embalaje->Post();
        } catch (...) {
            if (embalaje->GetActive()) embalaje->Cancel();
            throw;
        }
        AnadirContenido(connection, numero, pos, conCantidad);
    });
    return pos;
}

TSQLLineasEmbalaje BuildSQLLineasPdtesEmbalar(int empresa, const QString& numero)
{
    TSQLLineasEmbalaje r;
    r.Empresa = empresa;
    r.Numero = numero;
    // With 10 Envases and 4 packed the pending value is 6; with 12 packed it is -2 and the line is
    // still listed, because the filter is <> 0. COALESCE counts a line without content rows as 0
    // packed.
    r.SQL = QStringLiteral("SELECT L.*, COALESCE(E.Embalado, 0) AS CALEnvasesAsignados,\n"
                           " COALESCE(L.Envases, 0) - COALESCE(E.Embalado, 0) AS CALEnvasesPendientes\n"
                           "FROM AlbaranesVentasLin L LEFT JOIN %1 ON E.Linea = L.Linea\n"
                           "WHERE L.Empresa = :PEMPRESA AND L.Numero = :PNUMERO\n"
                           " AND COALESCE(L.Envases, 0) - COALESCE(E.Embalado, 0) <> 0\n"
                           " AND L.Producto IS NOT NULL AND L.Producto <> ''\n"
                           "ORDER BY L.CantPorEnvase DESC, L.Envases DESC")
                .arg(QLatin1String(kEmbalado));
    return r;
}

TSQLLineasEmbalaje BuildSQLLineasNoEmbaladas(int empresa, const QString& numero)
{
    TSQLLineasEmbalaje r;
    r.Empresa = empresa;
    r.Numero = numero;
    // The inner query collects the fully packed lines. A null on either side never compares equal,
    // so a line with 0 Envases and no content rows is listed here, though the pending query leaves
    // it out (0 - 0).
    r.SQL = QStringLiteral("SELECT L.* FROM AlbaranesVentasLin L\n"
                           "WHERE L.Empresa = :PEMPRESA AND L.Numero = :PNUMERO\n"
                           " AND L.Producto IS NOT NULL AND L.Producto <> ''\n"
                           " AND L.Linea NOT IN (SELECT L2.Linea FROM AlbaranesVentasLin L2 LEFT JOIN %1\n"
                           "  ON E.Linea = L2.Linea WHERE L2.Empresa = :PEMPRESA3 AND L2.Numero = :PNUMERO3\n"
                           "  AND L2.Envases = E.Embalado)\n"
                           "ORDER BY L.Linea")
                .arg(QLatin1String(kEmbalado));
    return r;
}

int SiguientePosEmbalaje(TkxConnection* connection, int empresa, const QString& numero)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT MAX(Pos) AS Ultima FROM AlbaranesVentasEmbalajes"
                                " WHERE Empresa = :PEMPRESA AND Numero = :PNUMERO"));
    q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    q.Open();
    // MAX without GROUP BY gives one row even for a note without packages; its null reads as 0,
    // which makes the first position 10000. After 20000 comes 30000.
    const int ultima = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("Ultima"))->AsInteger();
    q.Close();
    return ultima + 10000;
}

} // namespace sales
