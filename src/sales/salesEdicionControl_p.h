// What the editing components of delivery notes, quotes and orders do alike
// with their lines, beside what documents' editing frame gives them: the
// minimum-margin and variant checks of a post, the associated or
// alternative product offered after a new line, the kit components of a
// line, adding many products, the credit check that reads the customer once
// per document, and the totals record.
#pragma once

#include "documents/kxEdicionLineas.h"

#include "documents/pcEdicionDocumentos.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QObject;
class TkxConnection;
class TkxDataComponent;

namespace products {
class TqzExisteVariante;
}

namespace documents {
class TTotalesFra;
}
namespace sales {

class TcCreditoDisponibleCliente;
using documents::TTotalesFra;

// The numbering and order of the lines: documents' SiguienteNumeroLinea,
// IrALineaDesde and MoverLineaDocumento.
using documents::IrALineaDesde;
using documents::MoverLineaDocumento;
using documents::SiguienteNumeroLinea;

// The first step of a line's post: a customer discount on a line with
// neither quantity nor price goes.
void QuitarDtoClienteSinImporte(TkxDataComponent& lin);

// A field the line must have ("No puede quedarse sin rellenar.", with its
// product).
void ExigirCampoLinea(TkxDataComponent& lin, const char* campo);
// The VAT type of a priced line, except under the regimes without VAT
// (2 exempt, 4 intra-community, 5 export, 6 reverse charge).
void ExigirTipoIVALinea(TkxDataComponent& lin, int regimen);

// What the line adds to the document's VAT-inclusive value: the whole of a
// new line, else its growth over the stored amount.
Money CrecimientoImporteLinea(TkxDataComponent& lin);

// The minimum-margin check of a priced line, when the company warns about
// it: the cost must not be 0 without the right to sell at cost 0 (the
// product's cost on a product line, the typed cost otherwise, unless
// `costeManualLibre`); a margin below the minimum stops, or asks (No by
// default) when allowed.
void ComprobarMargenMinimo(TkxDataComponent& lin, bool lineaProducto, Money margen, bool costeManualLibre);

// The variant of a product line with dimensions: some attribute filled, and
// the combination one of the product's. The checker is made on first use.
void ComprobarVarianteLinea(TkxDataComponent& lin, products::TqzExisteVariante*& existe, QObject* owner,
                            TkxConnection* connection);

// Whether the installation offers a product's alternative after a new line
// (OfrecerProductoAlternativo, off by default).
bool OfrecerProductoAlternativo();

// The date of the product's last delivery note to the customer in the
// current company; null when never sold.
QDate FechaUltimaVentaProductoCliente(TkxConnection* connection, const QString& producto, int cliente);

// The product offered after a new line in place of the associated one: the
// current product row's alternative, when the product was never sold to the
// customer or its LibreFecha2 is later than the last sale; empty otherwise.
QString ProductoAlternativoOfrecido(TkxDataComponent& productos, TkxConnection* connection, int cliente);

// The product pending after a new line offered on the line just begun
// (asked by its name): on "same quantities" each quantity field takes its
// value, on "one unit" 1; then the pending product is cleared, the line
// stored and another begun. "No" leaves the pending product.
void OfrecerProductoAsociado(TkxDataComponent& lin, TkxConnection* connection, QString& pendiente,
                             const QList<std::pair<const char*, double>>& cantidades);

// The product of the current line loaded into `productos` (kept when it is
// already there); false for a line without product or an unknown one.
bool CargarProductoLinea(TkxDataComponent& lin, TkxDataComponent& productos);

// Whether the current product line has kit components in `componentes`
// (keys: the line's fields of those names). A failure to read sets
// `sinComponentes` and answers false from then on.
bool LineaTieneComponentes(TkxDataComponent& lin, const std::function<TkxDataComponent*()>& componentes,
                           const QStringList& claves, bool& sinComponentes);

// The question before deleting a line with components; No aborts.
void ConfirmarBorradoConComponentes();

// documents' (documents/kxEdicionLineas.h).
using documents::edicion::AnadirProductosALineas;

// The customer's credit against the growth of a document. Once a check has
// passed, the credit left is kept and each further amount only takes from
// it; an amount it does not cover, a check with 0 or the first one after
// `conocido` is cleared runs the whole check with its questions. The
// caller keeps `conocido`, the customer checked and the credit left.
void AcumularCredito(TcCreditoDisponibleCliente& credito, bool& conocido, int& clienteConocido, Money& libre,
                     int cliente, Money importe);

// The totals record of a stored document.
// Clears the totals, takes the header's decimals, rate and VAT-inclusive
// switch, lets `desglosar` add the stored VAT groups (only when the header
// has a number) and sums; margin and profit in the company's currency. Each
// total goes to `asignar` by its name in the totals record (the VAT-inclusive
// total by `nombreTotal`).
void CalcularTotalesDocumento(TkxDataComponent& cab, TTotalesFra& totales,
                              const std::function<void(const QString& numero)>& desglosar, const QString& nombreTotal,
                              const std::function<void(const QString& nombre, Money valor)>& asignar);

} // namespace sales
