#include "sales/pcIntrastatVentas.h"

namespace sales {

QList<tax::TLineaIntrastat> LineasIntrastatVentas(TkxConnection& connection, const QString& periodo, bool porFechaAlbaran)
{
    return tax::LeerLineasIntrastat(
        connection,
        QStringLiteral(
            "SELECT AlbaranesVentasCab.Numero, AlbaranesVentasCab.Estado, AlbaranesVentasCab.IntrastatDeclarar, "
            "AlbaranesVentasCab.VenPais, AlbaranesVentasCab.IncotermsCodigo, AlbaranesVentasCab.IntrastatNaturaleza, "
            "AlbaranesVentasCab.IntrastatModoTransporte, AlbaranesVentasCab.IntrastatPuerto, "
            "AlbaranesVentasLin.IntrastatCodigoNC, AlbaranesVentasLin.IntrastatPaisOrigen, AlbaranesVentasLin.Descripcion, "
            "AlbaranesVentasLin.IntrastatRegimenEstadistico, AlbaranesVentasLin.IntrastatMasaNeta, "
            "AlbaranesVentasLin.IntrastatUnidadSuplementaria, AlbaranesVentasLin.IntrastatImporteFacturado, "
            "AlbaranesVentasLin.IntrastatValorEstadistico "
            "FROM AlbaranesVentasCab LEFT JOIN AlbaranesVentasLin ON AlbaranesVentasLin.Empresa = AlbaranesVentasCab.Empresa "
            "AND AlbaranesVentasLin.Numero = AlbaranesVentasCab.Numero "
            "LEFT JOIN FacturasVentas ON FacturasVentas.Empresa = AlbaranesVentasCab.Empresa "
            "AND FacturasVentas.Numero = AlbaranesVentasCab.NumFactura "
            "WHERE AlbaranesVentasCab.Empresa = :PARAM_EMPRESA AND AlbaranesVentasCab.RegimenIVA = 4"),
        periodo, porFechaAlbaran ? QStringLiteral("AlbaranesVentasCab") : QStringLiteral("FacturasVentas"),
        QStringLiteral("Fecha"),
        QStringLiteral("AlbaranesVentasCab.Fecha, AlbaranesVentasCab.Numero, AlbaranesVentasLin.Linea"));
}

void RegisterIntrastatVentas()
{
    tax::RegisterLectorIntrastat(tax::TFlujoIntrastat::Expedicion, &LineasIntrastatVentas);
}

} // namespace sales
