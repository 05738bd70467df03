/*
 * Compares the lines of a stock transfer with what its packages hold, numbers new packages, draws
 * SSCCs and writes package and content rows. Both packing statements join the kEmbalado subquery,
 * so they agree on what counts as packed. Package and content rows are written through Anadir
 * inside RunInTransaction, so a refused row reaches the transaction as an exception. For a pallet
 * import, LineasPaletTraspaso supplies the document lines, and ImportarPaletsTraspaso takes
 * readings that already carry the line they matched.
 */
#include "stock/pcEmbalajesTraspasos.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/puGenerarEAN.h"
#include "stock/dmTraspasos.h"
#include "stock/stockLectores.h"

#include <QDate>
#include <memory>

namespace stock {

const QString kSubstituirSSCC = QStringLiteral("¿Desea substituir el número actual?");
const QString kAsignacionIncompleta =
    QStringLiteral("La asignación del contenido no se ha completado correctamente. ¿Desea Continuar?");

namespace {

// The containers packed per line of the transfer.
const char* const kEmbalado = "(SELECT Linea, SUM(Cantidad) AS Embalado FROM TraspasosProductosEmbalajesContenido"
                              " WHERE Empresa = :PEMPRESA2 AND Numero = :PNUMERO2 GROUP BY Linea) E";

// The unique_ptr destroys the component when the calling scope ends, on an exception too. The
// connection is borrowed and has to outlive it.
template <typename T>
std::unique_ptr<T> Componente(TkxConnection* connection)
{
    return std::unique_ptr<T>(CreateDataComponent<T>(nullptr, connection));
}

// Posts the current record of a component; a refusal cancels it and goes on.
template <typename Fill>
void Anadir(TkxDataComponent& dc, Fill fill)
{
    // AppendRecord is inside the try as well, so a failure there, in the field assignments or in
    // Post ends the same way. GetActive keeps Cancel from running on a component that is not
    // active, and the rethrow lets RunInTransaction see the failure.
    try {
        dc.AppendRecord();
        fill();
        dc.Post();
    } catch (...) {
        if (dc.GetActive()) dc.Cancel();
        throw;
    }
}

void AnadirContenido(TdcTraspasosProductosEmbalajesContenido& contenido, const QString& numero, int pos, int linea, Money cantidad)
{
    Anadir(contenido, [&] {
        contenido.FieldByName(QStringLiteral("Numero"))->SetAsString(numero);
        contenido.FieldByName(QStringLiteral("Pos"))->SetAsInteger(pos);
        contenido.FieldByName(QStringLiteral("Linea"))->SetAsInteger(linea);
        contenido.FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(cantidad);
    });
}

// Returns the first column of the first row as text, or an empty string when there is no row. The
// callers convert it with toInt, which gives 0 for text that is not a number. A pos of 0 means
// that the SQL has no PPOS parameter to bind.
QString UnaCifra(TkxConnection* connection, const QString& sql, int empresa, const QString& numero, int pos = 0)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    if (pos) q.ParamByName(QStringLiteral("PPOS")).SetAsInteger(pos);
    q.Open();
    const QString r = q.IsEmpty() ? QString() : q.Fields().value(0)->AsString();
    q.Close();
    return r;
}

} // namespace

// The LEFT JOIN keeps lines with nothing packed, and COALESCE turns their missing sum into 0. With
// Envases 10 and 4 packed the pending value is 6; with 12 packed it is -2 and the line is still
// listed, because the test is <> 0 and not > 0.
TSQLEmbalaje SQLLineasPdtesEmbalar(int empresa, const QString& numero)
{
    return {QStringLiteral("SELECT L.*, COALESCE(E.Embalado, 0) AS CALEnvasesAsignados,\n"
                           " COALESCE(L.Envases, 0) - COALESCE(E.Embalado, 0) AS CALEnvasesPendientes\n"
                           "FROM TraspasosProductosLin L LEFT JOIN %1 ON E.Linea = L.Linea\n"
                           "WHERE L.Empresa = :PEMPRESA AND L.Numero = :PNUMERO\n"
                           " AND COALESCE(L.Envases, 0) - COALESCE(E.Embalado, 0) <> 0\n"
                           " AND L.Producto IS NOT NULL AND L.Producto <> ''\n"
                           "ORDER BY L.CantPorEnvase DESC, L.Envases DESC")
                .arg(QLatin1String(kEmbalado)),
            empresa, numero};
}

// Differs from SQLLineasPdtesEmbalar for a line without containers: with Envases 0 and 3 packed,
// that statement lists it with -3 pending and this one drops it. The IS NULL test is needed
// because comparing Envases with a NULL sum yields unknown, which would leave out lines that have
// no content rows.
TSQLEmbalaje SQLLineasNoEmbaladas(int empresa, const QString& numero)
{
    return {QStringLiteral("SELECT L.* FROM TraspasosProductosLin L LEFT JOIN %1 ON E.Linea = L.Linea\n"
                           "WHERE L.Empresa = :PEMPRESA AND L.Numero = :PNUMERO\n"
                           " AND L.Producto IS NOT NULL AND L.Producto <> ''\n"
                           " AND COALESCE(L.Envases, 0) <> 0\n"
                           " AND (E.Embalado IS NULL OR L.Envases <> E.Embalado)\n"
                           "ORDER BY L.Linea")
                .arg(QLatin1String(kEmbalado)),
            empresa, numero};
}

// Complete means that SQLLineasNoEmbaladas finds no row, so a transfer without product lines is
// complete too. An overpacked line makes it incomplete just as a short one does.
bool EmbalajeCompleto(TkxConnection* connection, int empresa, const QString& numero)
{
    TkxQuery q;
    q.SetConnection(connection);
    SQLLineasNoEmbaladas(empresa, numero).Aplicar(q);
    q.Open();
    const bool completo = q.IsEmpty();
    q.Close();
    return completo;
}

// MAX over no packages is NULL, which ends as 0 and so gives 10000; a last position of 30000 gives
// 40000. Nothing is reserved here: two calls with no package inserted between them return the same
// position.
int SiguientePosEmbalaje(TkxConnection* connection, int empresa, const QString& numero)
{
    return UnaCifra(connection,
                    QStringLiteral("SELECT MAX(Pos) FROM TraspasosProductosEmbalajes WHERE Empresa = :PEMPRESA AND Numero = :PNUMERO"),
                    empresa, numero)
               .toInt() +
           10000;
}

QString NuevoSSCC(TkxConnection* connection)
{
    const QString prefijo = masters::GetParametroEmpresa(connection, CurrentCompany(), products::kParametroEANFabricante);
    // A wrong prefix stops before a number is drawn.
    GenerarSSCC(prefijo, 0);
    const std::unique_ptr<masters::TdcContadores> contadores(Componente<masters::TdcContadores>(connection));
    const QString numero = contadores->GetNextNumber(kContadorSSCC, 0, QDate::currentDate());
    bool ok = false;
    // The counter delivers text that must convert as a whole once trimmed: " 125 " gives 125,
    // while "A125" throws.
    const qint64 serie = numero.trimmed().toLongLong(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(numero));
    return GenerarSSCC(prefijo, serie);
}

void AgregarLineasEmbalajeTraspaso(TkxConnection* connection, const QString& numero, int pos, const QList<TLineaEmbalaje>& lineas)
{
    // One component serves the whole list. The first refused line leaves the loop by its
    // exception, so the lines after it are not tried.
    RunInTransaction(*connection, [&] {
        const auto contenido = Componente<TdcTraspasosProductosEmbalajesContenido>(connection);
        for (const TLineaEmbalaje& l : lineas) AnadirContenido(*contenido, numero, pos, l.Linea, l.Cantidad);
    });
}

// Reads for CurrentCompany(), with no empresa argument. Product and lot are trimmed so that
// padding does not travel into the matching.
QList<TLineaDocumentoPalet> LineasPaletTraspaso(TkxConnection* connection, const QString& numero)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT Linea, Producto, NumeroSerie, FechaCaducidad, Envases, Unidades FROM TraspasosProductosLin"
                                " WHERE Empresa = :PEMPRESA AND Numero = :PNUMERO AND Producto IS NOT NULL AND Producto <> ''"
                                " ORDER BY Linea"));
    q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    q.Open();
    QList<TLineaDocumentoPalet> lineas;
    for (; !q.Eof(); q.Next()) {
        TLineaDocumentoPalet l;
        l.Linia = q.FieldByName(QStringLiteral("Linea"))->AsInteger();
        l.Producto = q.FieldByName(QStringLiteral("Producto"))->AsString().trimmed();
        l.Lote = q.FieldByName(QStringLiteral("NumeroSerie"))->AsString().trimmed();
        TField* caducidad = q.FieldByName(QStringLiteral("FechaCaducidad"));
        // A NULL expiry leaves the member at its default value instead of passing on a date made
        // from NULL.
        if (!caducidad->IsNull()) l.FechaCaducidad = caducidad->AsDateTime();
        l.Envases = Money::FromDouble(q.FieldByName(QStringLiteral("Envases"))->AsFloat());
        l.Unidades = q.FieldByName(QStringLiteral("Unidades"))->AsCurrency();
        lineas << l;
    }
    q.Close();
    return lineas;
}

int ImportarPaletsTraspaso(TkxConnection* connection, const QString& numero, const QList<TLecturaPalet>& lecturas)
{
    int hechos = 0;
    RunInTransaction(*connection, [&] {
        // Steps back to the last used position, because the loop adds 10000 before each package.
        // With 20000 as the last one, the call returns 30000, pos starts at 20000 and the first
        // two packages get 30000 and 40000.
        int pos = SiguientePosEmbalaje(connection, CurrentCompany(), numero) - 10000;
        const auto embalaje = Componente<TdcTraspasosProductosEmbalajes>(connection);
        const auto contenido = Componente<TdcTraspasosProductosEmbalajesContenido>(connection);
        // Has to be set before the first content row is added, since one refused row would end the
        // whole import.
        contenido->NoValidar = true;
        for (const TLecturaPalet& l : lecturas) {
            // A LiniaDocumento of -1 marks a reading without a line. The skip comes before the
            // increment, so it leaves no gap in the positions.
            if (l.LiniaDocumento == -1 || l.Duplicado) continue;
            pos += 10000;
            // The package is posted before its content row, which refers to it by Numero and Pos.
            Anadir(*embalaje, [&] {
                embalaje->FieldByName(QStringLiteral("Numero"))->SetAsString(numero);
                embalaje->FieldByName(QStringLiteral("Pos"))->SetAsInteger(pos);
                embalaje->FieldByName(QStringLiteral("EAN"))->SetAsString(l.SSCC);
            });
            AnadirContenido(*contenido, numero, pos, l.LiniaDocumento, l.CantPorPalet);
            ++hechos;
        }
    });
    return hechos;
}

// An EAN made of spaces counts as missing. MIN over no matching package is NULL and ends as 0,
// which cannot be confused with a position from SiguientePosEmbalaje, as those start at 10000.
int PrimerEmbalajeSinSSCC(TkxConnection* connection, int empresa, const QString& numero)
{
    return UnaCifra(connection,
                    QStringLiteral("SELECT MIN(Pos) FROM TraspasosProductosEmbalajes WHERE Empresa = :PEMPRESA AND Numero = :PNUMERO"
                                   " AND (EAN IS NULL OR TRIM(EAN) = '')"),
                    empresa, numero)
        .toInt();
}

QString TextoSSCCEnBlanco(const QString& etiqueta)
{
    return QStringLiteral("El Campo: ") + etiqueta + QStringLiteral(" no puede quedar en blanco");
}

// The LEFT JOIN keeps a content row whose transfer line is not found, so its containers still
// reach AddTotalEmbalaje, without a unit from the line.
TTotalesEmbalaje TotalesContenido(TkxConnection* connection, int empresa, const QString& numero, int pos)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQLText(QStringLiteral("SELECT L.UnidadMedida, C.Cantidad FROM TraspasosProductosEmbalajesContenido C"
                                " LEFT JOIN TraspasosProductosLin L ON L.Empresa = C.Empresa AND L.Numero = C.Numero AND L.Linea = C.Linea"
                                " WHERE C.Empresa = :PEMPRESA AND C.Numero = :PNUMERO AND C.Pos = :PPOS ORDER BY C.Linea"));
    q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    q.ParamByName(QStringLiteral("PPOS")).SetAsInteger(pos);
    q.Open();
    TTotalesEmbalaje totales;
    for (; !q.Eof(); q.Next())
        AddTotalEmbalaje(q.Fields().value(0)->AsString().trimmed(), q.Fields().value(1)->AsCurrency(), totales);
    q.Close();
    return totales;
}

} // namespace stock
