/*
 * Lists cash movements as a line report and opens the movement behind a line. The report's
 * constructor declares its source, columns and order and names Numero as the drill-down field, so
 * DrillDown takes its key as a movement number. DrillDown looks up what else is needed to choose a
 * window and leaves the choice to AbrirMovimientoCaja.
 */
#include "treasury/ui/qzCX020.h"

#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxSession.h"
#include "portfolio/dmCajas.h"
#include "treasury/ui/qzCX015.h"

namespace treasury {

namespace {
const QString kTablaListado = QStringLiteral("CajasMovimientos");
} // namespace

TqrMovimientosCaja::TqrMovimientosCaja(QObject* owner, TkxConnection* connection)
    : TkxQueryLineReport(owner), m_connection(connection)
{
    dcMovimientos = CreateDataComponent<portfolio::TdcCajasMovimientos>(this, connection);
    GetSources().Add(dcMovimientos);
    GetResultFields().Add(kTablaListado, QStringLiteral("Numero"));
    DrillDownFields.Add(kTablaListado, QStringLiteral("Numero"));
    for (const auto& [campo, ancho] : {std::pair{"Numero", 90}, std::pair{"Fecha", 80}, std::pair{"Caja", 80},
                                       std::pair{"TipoMovimiento", 110}, std::pair{"Estado", 90},
                                       std::pair{"CuentaContrapartida", 90}, std::pair{"DescripcionOperacion", 200},
                                       std::pair{"Documento", 120}})
        DesignColumns.Add(QString::fromLatin1(campo), kTablaListado)->Width = ancho;
    GetOrder().Add(kTablaListado, QStringLiteral("Numero"));
}

void TqrMovimientosCaja::DrillDown(const QString& key)
{
    // The key does not tell the movement's kind, so it is read here, within the current company,
    // together with the count that some kinds open instead.
    const QList<VariantList> filas = KxPreparedRows(
        *m_connection, QStringLiteral("SELECT TipoMovimiento, NumeroCierre FROM CajasMovimientos WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), Variant(key)}});
    // A movement deleted since the list was made gives no row, and nothing opens.
    if (filas.isEmpty()) return;
    // The indexes follow the order of the SELECT: 0 is TipoMovimiento, 1 is NumeroCierre.
    AbrirMovimientoCaja(filas.first().value(0).ToInt(), Variant(key), filas.first().value(1));
}

void TqzCX020::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Movimientos"));
    report = new TqrMovimientosCaja(this, Connection());
    SetReport(report);
}

} // namespace treasury
