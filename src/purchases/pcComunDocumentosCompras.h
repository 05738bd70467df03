// The supplier price and discount search that every purchase document
// prices its lines from (TComunDocumentosCompras): what a supplier charges
// for a product (and variant) at a quantity, what a saved line changes in
// the product's purchasing data, the supplier's tariff and the sale price,
// and which product a supplier's reference names. Its questions go through
// kxMessages (AskOptions, ShowMessageDlgEx): no widget here.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TkxConnection;

namespace products {
class TdcProductos;
class TdcProductosProveedores;
class TdcProductosUnidadesMed;
class TdcProductosVariantesPrecios;
} // namespace products

namespace purchases {

// The price a search gives.
struct TTarifaCompra {
    Variant Clave;          // key (Producto, Proveedor) of the tariff row that applied; empty: none
    Money CantMinima;       // the row's minimum when the tariff has exactly one row
    Money Precio;
    Money Dto1;
    Money Dto2;             // chained after the first
    QString Referencia;     // the supplier's reference of the product
    QString UnidadMedida;   // purchase unit of the tariff; empty: not given
    Money CantPorUnidadMedida; // base units per unit of measure
    bool VariosTramos = false; // the tariff has more than one row
    bool PrecioVariante = false; // the price came from the variant's prices
    QString CodEAN;
};

// One row of a supplier's tariff as the walk reads it.
struct TTramoTarifaCompra {
    Variant Clave;
    double CantMinima = 0;
    Money Precio, Dto1, Dto2;
    QString Referencia;
    QString UnidadMedida;
};

// The walk of a supplier's tariff rows (ordered by ascending minimum) over
// the result: one row gives CantMinima, several VariosTramos; the first row
// always applies and each later one while the quantity reaches its minimum,
// so the highest break reached wins, its price replacing the card's without
// unit conversion. A row's reference replaces the product's unless the
// variant gave it; a row's unit sets the unit and its quantity of base
// units (cantPorUnidad; 0 when the product has no such unit).
void AplicarTramosTarifaCompra(TTarifaCompra& tarifa, const QList<TTramoTarifaCompra>& tramos, Money cantidad,
                               bool referenciaDeVariante, const std::function<Money(const QString& unidad)>& cantPorUnidad);

// A purchase line as saved, for ActualizarDatosCompra.
struct TLineaCompraGuardada {
    QString Producto;
    QString Atributo1, Atributo2, Atributo3;
    QString UnidadMedida;
    QString Referencia;
    Money UltimoCosteAnterior; // the product's UltimoCoste just before the line was saved
    Money PrecioNeto;          // the line's net unit price in the company currency (PrecioNetoDL)
    Money IPV;
    Money Dto1, Dto2;
    Money Precio;
    QDate Fecha;               // the document's
    Money CantPorUnidadMedida;
    Money Cantidad;
    int Proveedor = 0;
};

class TComunDocumentosCompras : public QObject {
public:
    // No connection: the program's.
    TComunDocumentosCompras(QObject* owner, TkxConnection* connection);
    ~TComunDocumentosCompras() override;

    // Quotes and orders: no sale-price proposal for products priced on their
    // last cost.
    bool OmitirBaseUltimoCoste = false;
    // The installation's rule of the card price (off by default): the card's
    // standard cost and discounts for every supplier when it has one, else
    // its last cost, in place of the usual supplier's rule.
    bool CosteFichaParaTodos = false;

    // The supplier's tariff rows of a product by ascending minimum; unset:
    // the rows of ProductosProveedores (which keeps one row a product and
    // supplier). A caller holding breaks of its own gives them here.
    std::function<QList<TTramoTarifaCompra>(const QString& producto, int proveedor)> TramosTarifa;

    // What the supplier charges for the product (and the variant of the
    // attributes) at the quantity; quantity per unit of measure as the line
    // has it. An empty or unknown product gives the cleared record.
    TTarifaCompra BuscarTarifaCompra(const QString& producto, const QString& atributo1, const QString& atributo2,
                                     const QString& atributo3, Money cantPorUnidadMedida, Money cantidad, int proveedor);
    // After a line was saved: the product's last and usual supplier and its
    // reference, the supplier's tariff, the sale price's review.
    void ActualizarDatosCompra(const TLineaCompraGuardada& linea);
    // The supplier's tariff row from the price paid per base unit (only with
    // ComprasActualizarTarifasProveedores and a price): a new row when none
    // applied and the price is not the variant's; an applied row that
    // differs and is not dated after the document after a question.
    void ActualizarTarifaProveedor(const TTarifaCompra& tarifa, const TLineaCompraGuardada& linea, Money precioBase);
    // The new sale price of the loaded product from its new cost, offered
    // "Manualmente" (the product card), "Automaticamente" or "No".
    void ProponerPrecioVenta(Money ipv, Money precioNeto, Money dto2, Money dto1, Money precioBase);
    // "¿Revisar Precio Venta?": yes opens the product card.
    void RevisarPrecioVenta(Money precioNeto);
    // "El Margen de Venta es inferior al Permitido" when the margin of the
    // product's sale tariff over the net price is below the company's minimum.
    void AvisarMargenMinimo(Money precioNeto);
    // " (con IVA: <amount>)" when sales documents include VAT, else empty.
    QString FormatoConIVA(Money importe) const;
    // The product of a supplier's reference: first his tariff rows, then the
    // products whose usual supplier he is; empty when none.
    QString BuscarProductoPorReferencia(int proveedor, const QString& referencia);

    products::TdcProductos* GetProductos();
    products::TdcProductosProveedores* GetProductosProveedores();
    products::TdcProductosUnidadesMed* GetProductosUnidadesMed();

private:
    QList<TTramoTarifaCompra> LeerTramosTarifa(const QString& producto, int proveedor);
    void GuardarCosteProducto(Money precioBase, Money dto1, Money dto2, Money ipv);
    void AbrirFichaProducto();

    TkxConnection* m_connection = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TdcProductosProveedores* m_tarifas = nullptr;
    products::TdcProductosUnidadesMed* m_unidades = nullptr;
    products::TdcProductosVariantesPrecios* m_variantes = nullptr;
};

} // namespace purchases
