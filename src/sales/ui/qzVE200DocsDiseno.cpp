/*
 * Builds the default form text of the quote and order windows as three stacked panels: header
 * rows, lines grid and totals. The class name picks the variant for both the header's last row and
 * the grid's columns. DisenoDocumentosVentas puts the text together from the three data sets, and
 * AsegurarDisenoDocumentosVentas passes that builder on as a callback.
 */
#include "sales/ui/qzVE200DocsDiseno.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"

#include <QList>

namespace sales {

namespace {

namespace disenos = accounting::disenos;

using TCampoDoc = disenos::TCampoAncho;
using TFilasDoc = QList<QList<TCampoDoc>>;

// Case is ignored, and a class other than TqzVE202 gets the quote's layout without an error.
bool EsPedido(const QString& clase) { return clase.compare(QLatin1String("TqzVE202"), Qt::CaseInsensitive) == 0; }

// The header, four rows; the last one the quote's reference or the
// order's state in the shop.
TFilasDoc Cabecera(const QString& clase)
{
    TFilasDoc filas = {
        {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Estado", 90}, {"Centro", 80}, {"Almacen", 80}},
        {{"VenCliente", 70}, {"VenNombre", 230}, {"NIF", 100}, {"FormaPago", 90}, {"Tarifa", 60}},
        {{"EnvCodigo", 60}, {"EnvNombre", 200}, {"Vendedor", 60}, {"RegimenIVA", 110}, {"Proyecto", 80}},
        {{"PresupuestoOrigen", 90}},
    };
    // Index 3 is the row that so far holds just PresupuestoOrigen; a row inserted before it above
    // must move this index too.
    if (EsPedido(clase)) filas[3] << TCampoDoc{"WebEstatus", 150} << TCampoDoc{"ComentarioCliente", 300};
    else filas[3] << TCampoDoc{"SuReferencia", 300};
    return filas;
}

// The totals below the lines, two rows.
const TFilasDoc kTotales = {
    {{"SumaImportes", 100}, {"SumaSuplidos", 100}, {"ImporteIVA", 100}, {"TotalConIVA", 110}},
    {{"CosteTotal", 100}, {"MargenTotal", 100}, {"BeneficioTotal", 100}},
};

} // namespace

QString ColumnasLineasDocumentosVentas(const QString& clase)
{
    // The order adds CantAEnviar after Cantidad and FechaEntrega at the end. The other columns
    // stand in both texts, so a change to a shared one has to be made twice.
    return EsPedido(clase) ? QStringLiteral("Producto;Descripcion;Atributo1;Cantidad;CantAEnviar;Unidades;PrecioVenta;DtoLinea1;DtoLinea2;"
                                            "Importe;TipoIVA;Almacen;FechaEntrega")
                           : QStringLiteral("Producto;Descripcion;Atributo1;Cantidad;Unidades;PrecioVenta;DtoLinea1;DtoLinea2;Importe;"
                                            "TipoIVA;Almacen");
}

QString DisenoDocumentosVentas(const QString& clase, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(clase, 1000, 560);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 1000, 114, cabecera, disenos::FilasDeCampos(cabecera, Cabecera(clase)),
                        QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelTotales"), QStringLiteral("alBottom"), 1000, 62, variables, disenos::FilasDeCampos(variables, kTotales),
                        QStringLiteral("Var"), orden);
    // The grid starts at 114, right under the header, and gets the height the totals leave: 560 -
    // 114 - 62 = 384. A change to either panel's height must be carried over here.
    disenos::PanelRejilla(t, 114, 1000, 384, orden++, ColumnasLineasDocumentosVentas(clase), lineas);
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoDocumentosVentas(TkxConnection* connection, const QString& clase, TDataSet* cabecera, TDataSet* lineas,
                                    TDataSet* variables)
{
    // The lambda captures this call's parameters by reference, so it may run only before the call
    // returns.
    disenos::AsegurarDiseno(connection, clase, [&] { return DisenoDocumentosVentas(clase, cabecera, lineas, variables); });
}

} // namespace sales
