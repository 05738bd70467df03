// What the headers and lines of quotes, orders and delivery notes share:
// the defaults and stamps of a header, the card number kept short, a line's
// prices and amounts through documents' kxLineasDocumentos, its kind and conversions, the
// checks every line makes, its measure fields, and the kit components.
#pragma once

#include "documents/kxLineasDocumentos.h"
#include "framework/data/kxDBComponent.h"

namespace sales {

using documents::TImportesLinea;
using documents::TLineaImportes;
using documents::TMonedaDocumento;

} // namespace sales

namespace sales::docs {

Money Cur(const TkxDataComponent& dc, const char* name);
void SetCur(const TkxDataComponent& dc, const char* name, Money value);
QString Str(const TkxDataComponent& dc, const char* name);

// The money of the header's current record.
TMonedaDocumento MonedaDe(const TkxDataComponent& cab);

// The defaults every new header takes: series 1, today, the stamps, rate 1
// with the company's decimals, VAT-inclusive prices from the company.
void NuevaCabecera(const TkxDataComponent& cab);
// FechaActualizado now and Operador the current user.
void Estampar(const TkxDataComponent& dc);
// Only the last four digits of a card number ("" when it has none).
QString UltimosCuatroDigitos(const QString& numero);
// PagoTarjetaNumero reduced to its last four digits.
void RecortarTarjeta(const TkxDataComponent& cab);

// The line operations (see TdcAlbaranesVentasLin).
void SetPrecioVenta(const TkxDataComponent& lin, const TkxDataComponent& cab, Money precio);
void CalcPrecioVentaConIVA(const TkxDataComponent& lin);
void CalcPrecioVentaFromConIVA(const TkxDataComponent& lin);
int TipoLinea(const TkxDataComponent& lin);
// Whether the line has a unit of measure with a factor that is not 0.
bool ConUnidadMedida(const TkxDataComponent& lin);
// The units that the quantity field implies (units field as the default).
Money UnidadesDeCantidad(const TkxDataComponent& lin, const char* unidades, const char* cantidad);
// The quantity that the units imply.
Money CantidadDeUnidades(const TkxDataComponent& lin);
// The line's values for CalcImportesLinea; the net price divides by the
// named units and quantity.
TLineaImportes LeerLinea(const TkxDataComponent& lin, const char* unidadesNeto, const char* cantidadNeto);
void EscribirImportes(const TkxDataComponent& lin, const TImportesLinea& importes);

// The checks of a line in their order: no negative prices or costs, a
// manual cost only without product, units matching the quantity (unless
// billed by a measure). The first that fails raises on its field.
void CheckPreciosYUnidades(const TkxDataComponent& lin, const char* unidades, const char* cantidad);
void CheckUnidades(const TkxDataComponent& lin, const char* unidades, const char* cantidad);

// CALMLineales and CALM2Superficie (billed by a measure) and CALImporteBruto.
void CalcMedidasEImporteBruto(const TkxDataComponent& lin);
// Adds the calculated fields of CalcMedidasEImporteBruto.
void AddCamposMedidas(TkxDataComponent& lin);

// A new kit component and its amount at the company's decimals.
void NuevoComponente(const TkxDataComponent& dc);
void CalcularImporteComponente(const TkxDataComponent& dc);

} // namespace sales::docs
