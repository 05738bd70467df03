// What the sales document windows (delivery notes, quotes, orders) answer
// alike for their editing components: the windows opened by class name
// with a start value, the pickers of ship-to addresses and of a price from
// the history, the keys a find window gives back, the text editor and the
// shop's order page.
#pragma once

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TField;
class TkxModuleForm;
class TDataSet;

namespace sales {

struct TPrecioElegido;
struct TVarianteElegida;

// documents' (documentsVentana.h) under sales' names.
using TLiberarModuloVentas = documents::TLiberarModuloDocumento;
inline QString TextoClaveVentas(const Variant& v) { return documents::TextoClaveDocumento(v); }
inline QStringList CodigosElegidosVentas(const TkxModuleForm& w) { return documents::CodigosElegidosDocumento(w); }
// The products of a lines dataset, in order (the current row kept).
QStringList ProductosDeLineasVentas(TDataSet* lineas);

inline void AbrirModuloVentas(QObject* caller, const QString& clase, const Variant& valor, bool modal,
                              const std::function<void(TkxModuleForm*)>& preparar = {})
{
    documents::AbrirModuloDocumento(caller, clase, valor, modal, preparar);
}
// The customer's ship-to addresses (TqzVE004B): true and the code chosen.
bool ElegirDireccionEnvioVentas(QObject* caller, int cliente, QString& codigo);
// A price from the customer and product price history (TqzVE302K) on the
// date: true and the price chosen.
bool ElegirPrecioHistoricoVentas(QObject* caller, int cliente, const QString& producto, const QDate& fecha, TPrecioElegido& precio);
// The variant picker (TqzPR002VU) of a product, preset with a line's
// attributes and quantity: true and the rows given a quantity.
bool ElegirVariantesVentas(QObject* caller, const QString& producto, const TVarianteElegida& linea,
                           QList<TVarianteElegida>& variantes);
// The batch picker "Stocks por Lotes" (TqzPR002F) of a product, placed on
// the warehouse: true and the batch picked with its expiry date.
bool ElegirLoteVentas(QObject* caller, const QString& producto, const QString& almacen, QString& lote, QDate& caducidad);
inline bool EditarTextoVentas(QWidget* parent, const QString& titulo, QString& texto)
{
    return documents::EditarTextoDocumento(parent, titulo, texto);
}
inline bool PedirCodigoIrAVentas(QObject* caller, const QString& actual, QString& codigo)
{
    return documents::PedirCodigoIrADocumento(caller, actual, codigo);
}
// The shop's back-office page of the order whose id the field holds,
// through the link opener; the address (with its token) is written
// nowhere. A field without an id: "Pedido no vinculado con PrestaShop".
void AbrirPedidoTiendaVentas(const TField* eCommerceId);

} // namespace sales
