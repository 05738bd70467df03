/*
 * Supplies the purchase side of the Intrastat declaration by handing a fixed query to the shared
 * tax reader. RegisterIntrastatCompras hooks the function in as the reader for arrivals, and the
 * declaration can reach these lines only after that call. The flag picks which date the period is
 * tested against; the selected columns, the joins and the order stay the same.
 */
#include "purchases/pcIntrastatCompras.h"

namespace purchases {

// A note of 30 March invoiced on 2 April belongs to March with porFechaAlbaran and to April
// without it.
QList<tax::TLineaIntrastat> LineasIntrastatCompras(TkxConnection& connection, const QString& periodo, bool porFechaAlbaran)
{
    // The WHERE clause tests columns of FacturasCompras, so a note without an invoice drops out in
    // spite of the LEFT JOIN. A note without lines does stay, as one row whose line columns are
    // null. The company is tested on the invoice alone, and the joins carry it to the note and its
    // lines.
    return tax::LeerLineasIntrastat(
        connection,
        QStringLiteral(
            "SELECT AlbaranesComprasCab.Numero, AlbaranesComprasCab.Estado, AlbaranesComprasCab.IntrastatDeclarar, "
            "AlbaranesComprasCab.ComPais, AlbaranesComprasCab.IncotermsCodigo, AlbaranesComprasCab.IntrastatNaturaleza, "
            "AlbaranesComprasCab.IntrastatModoTransporte, AlbaranesComprasCab.IntrastatPuerto, "
            "AlbaranesComprasLin.IntrastatCodigoNC, AlbaranesComprasLin.IntrastatPaisOrigen, AlbaranesComprasLin.Descripcion, "
            "AlbaranesComprasLin.IntrastatRegimenEstadistico, AlbaranesComprasLin.IntrastatMasaNeta, "
            "AlbaranesComprasLin.IntrastatUnidadSuplementaria, AlbaranesComprasLin.IntrastatImporteFacturado, "
            "AlbaranesComprasLin.IntrastatValorEstadistico "
            "FROM AlbaranesComprasCab LEFT JOIN AlbaranesComprasLin ON AlbaranesComprasLin.Empresa = AlbaranesComprasCab.Empresa "
            "AND AlbaranesComprasLin.Numero = AlbaranesComprasCab.Numero "
            "LEFT JOIN FacturasCompras ON FacturasCompras.Empresa = AlbaranesComprasCab.Empresa "
            "AND FacturasCompras.Numero = AlbaranesComprasCab.NumFactura "
            "WHERE FacturasCompras.Empresa = :PARAM_EMPRESA AND FacturasCompras.RegimenIVA = 4"),
        periodo, porFechaAlbaran ? QStringLiteral("AlbaranesComprasCab") : QStringLiteral("FacturasCompras"),
        porFechaAlbaran ? QStringLiteral("Fecha") : QStringLiteral("FechaFra"),
        // The declaration's key, so that every line of one key makes one
        // row; then the notes and their lines in their order.
        QStringLiteral("AlbaranesComprasCab.ComPais, AlbaranesComprasCab.IncotermsCodigo, "
                       "AlbaranesComprasCab.IntrastatDeclarar, AlbaranesComprasCab.IntrastatNaturaleza, "
                       "AlbaranesComprasCab.IntrastatModoTransporte, AlbaranesComprasCab.IntrastatPuerto, "
                       "AlbaranesComprasLin.IntrastatCodigoNC, AlbaranesComprasLin.IntrastatPaisOrigen, "
                       "AlbaranesComprasLin.IntrastatRegimenEstadistico, AlbaranesComprasCab.Fecha, "
                       "AlbaranesComprasCab.Numero, AlbaranesComprasLin.Linea"));
}

void RegisterIntrastatCompras()
{
    tax::RegisterLectorIntrastat(tax::TFlujoIntrastat::Introduccion, &LineasIntrastatCompras);
}

} // namespace purchases
