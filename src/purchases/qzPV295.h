// The purchase-order line adder: one call puts one product on a purchase
// order of a supplier, the given open order (after its last line) or a new
// one it makes (TipoDoc 2, numbered from counter kind 4 of its series and
// date), without the editing rules of the order window. The line takes its
// units, unit of measure, VAT and the supplier price and discounts of
// the purchases' one price search (TComunDocumentosCompras). All on the
// connection given; the caller runs the transaction when several calls
// must stand or fall together.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcContadores;
class TdcCentros;
class TdcTiposIVA;
} // namespace masters
namespace products {
class TdcProductos;
class TdcProductosUnidadesMed;
} // namespace products

namespace purchases {

class TComunDocumentosCompras;
class TdcDocumentosComprasCab;
class TdcDocumentosComprasLin;
class TdcProveedores;

// The line of a sales order the purchase line is made for: what it takes
// from it.
struct TLineaVentaCompra {
    QString Numero;
    int Linea = 0;
    QString Descripcion;
    QString Atributo1, Atributo2, Atributo3, Atributo4;
    QString CodEAN;
    QString UnidadMedida;
    Money Unidades;
    Money Cantidad;
    double Envases = 0;
    double CantPorEnvase = 0;
    Money CantPorUnidadMedida;
    QDateTime FechaEntrega;
    QString GrupoContable;
    QString TipoIVA;
    Money IVA;
    QString LibreClave1, LibreClave2, LibreTexto1;
    QDateTime LibreFecha1;
    std::optional<int> LibreEntero1;
    std::optional<Money> LibreNumerico1;
};

// A sales-order line's values as TqzPV295 takes them, read from a record
// that holds the line's columns under their names.
TLineaVentaCompra LineaVentaCompraDe(const TkxDataComponent& linea);


class TqzPV295 : public QObject {
public:
    TqzPV295(QObject* owner, TkxConnection* connection);
    ~TqzPV295() override;

    // The order `pedido` (empty: a new one for the supplier) gets a line of
    // the product: from the sales line when given, else `unidades` base
    // units rounded up to whole units of the product's purchase unit.
    // Returns the order's number. A missing order, supplier, unit of
    // measure or VAT type raises the look-up's missing-key error.
    QString AddLineaPedido(const QString& pedido, int proveedor, const QString& comentario, const QString& numeroOP,
                           Money unidades, const TLineaVentaCompra* lineaVenta, const QString& producto,
                           const QString& almacen, const QString& centro, const QString& proyecto,
                           const QDateTime& fechaEntrega, const QDate& fecha, int serie);

    TdcDocumentosComprasCab* Cab() const { return m_cab; }
    TdcDocumentosComprasLin* Lin() const { return m_lin; }

private:
    void NuevaCabecera(int proveedor, const QString& comentario, const QString& almacen, const QString& centro,
                       const QDateTime& fechaEntrega, const QDate& fecha, int serie);

    TkxConnection* m_connection = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TdcProductosUnidadesMed* m_unidades = nullptr;
    TComunDocumentosCompras* m_comun = nullptr;
    TdcDocumentosComprasCab* m_cab = nullptr;
    TdcDocumentosComprasLin* m_lin = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    masters::TdcTiposIVA* m_tiposIVA = nullptr;
    masters::TdcCentros* m_centros = nullptr;
    TdcProveedores* m_proveedores = nullptr;
};

} // namespace purchases
