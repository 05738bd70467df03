/*
 * Holds the callbacks that production registers and runs the pallet and batch location requests
 * through them, adding the current company to each. The callbacks live in two function-local
 * statics, and a request made before registration gets no pallet, a stop or an empty query.
 */
#include "stock/stockPaletsProduccion.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/qmAudit.h"

namespace stock {

namespace {

TPaletsProduccion& Registrados()
{
    // Built on the first call, so registering works even during the start-up of another source
    // file.
    static TPaletsProduccion palets;
    return palets;
}

TConsultaUbicacionesLote& ConsultaUbicaciones()
{
    static TConsultaUbicacionesLote consulta;
    return consulta;
}

} // namespace

const QString kPaletNoEncontrado = QStringLiteral(": No encontrado");

void RegistrarPaletsProduccion(TPaletsProduccion palets) { Registrados() = std::move(palets); }

const TPaletsProduccion& PaletsProduccion() { return Registrados(); }

std::optional<TPaletEtiqueta> BuscarPaletEtiqueta(TkxConnection* connection, const QString& sscc)
{
    const QString codigo = sscc.trimmed();
    if (codigo.isEmpty() || !Registrados().Buscar) return std::nullopt;
    return Registrados().Buscar(connection, CurrentCompany(), codigo);
}

bool PuedeEditarPalets()
{
    const TkxSession& s = Session();
    return !s.UserLoggedIn || s.UserProductsRight == 0;
}

void CambiarCajasPalet(TkxConnection* connection, const TPaletEtiqueta& palet, int cajas)
{
    // The right is checked before the counts are compared, so a user without it is stopped even
    // when nothing would change. A missing callback stops with the same message.
    if (!PuedeEditarPalets() || !Registrados().CambiarCajas) RaiseStop(kxNoPermissionMessage);
    if (cajas == palet.CantPorPalet) return;
    const int empresa = CurrentCompany();
    RunInTransaction(*connection, [&] {
        Registrados().CambiarCajas(connection, empresa, palet, cajas);
        if (TAuditComponent* auditoria = AuditWriter())
            auditoria->LogDataChange(empresa, CurrentUserNumber(), true,
                                     QStringLiteral("CantPorPalet: %1 -> %2").arg(palet.CantPorPalet).arg(cajas),
                                     QStringLiteral("%1;%2;%3").arg(palet.Numero).arg(palet.Linea).arg(palet.NumeroOrden),
                                     QStringLiteral("OrdenesProduccionPalets"), 1);
    });
}

void RegistrarUbicacionesLote(TConsultaUbicacionesLote consulta) { ConsultaUbicaciones() = std::move(consulta); }

void PrepararUbicacionesLote(TkxQuery& query, const TLoteUbicacion& lote)
{
    if (ConsultaUbicaciones()) {
        ConsultaUbicaciones()(query, CurrentCompany(), lote);
        return;
    }
    // Keeps the Ubicacion column, so a reader can open the query and find the field even with no
    // rows.
    query.SetSQLText(QStringLiteral("SELECT CAST(NULL AS VARCHAR(30)) AS Ubicacion WHERE 1 = 0"));
}

} // namespace stock
