// The price and discounts of a sales line: TqzVentasBuscarPrecioYDtos runs
// the chain of pricing sources (promotion, project price, customer special
// price, tariff, group discounts, quantity discount), the first source that
// applies winning, and returns everything in one TqzPrecioYDtos. The four
// lookups it composes are used on their own too: the tariff price
// (TqzVentasBuscarPrecios), the group tariff and discounts
// (TqzVentasBuscarClienteDtos), the quantity discount
// (TqzVentasBuscarDtoCant) and whether a product has quantity prices
// (TqzVentasTieneTarifasEscalares). Each prepares its statements once, at
// creation, and runs them again for every line; a missing row leaves values
// at 0 or empty, never an error. A run over many lines of one customer (a
// copy of orders) reads their rows for all its products at once first
// (TqzVentasBuscarPrecioYDtos::LeerDeUnaVez).
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TkxConnection;
class TkxQuery;
class TkxDataComponent;

namespace sales {

class TqzPromocionesVentas;
class TqzVentasBuscarPrecioYDtos;
// What LeerDeUnaVez read (qmVentasBuscarPrecio.cpp).
struct TLecturaPrecios;

// What the price search gives a line.
struct TqzPrecioYDtos {
    // False when the line carries the promotion that applies and still
    // qualifies for it: nothing on the line is to change.
    bool Aplicar = true;
    Money PrecioVenta; // net unit price (times the quantity per unit of measure where stated)
    Money Dto1, Dto2, Dto3;
    Money DtoCantidad;
    QString ReferenciaCliente;
    Money PrecioVentaConIVA; // the VAT-inclusive price it came from (VAT-inclusive companies)
    QString CodPromocion;
    Money Cantidad, CantAFacturar, Unidades; // set by a promotion
    QString CodEAN; // the variant's barcode, when it has one
};

// The group tariff and discounts of a customer for a product.
struct TqzDescuentosGrupo {
    QString Tarifa;
    Money Dto1, Dto2, Dto3;
};

// The question of a promotion's units ("Promoción"; the promotion's
// description, a line break and "Unidades:"), proposing a quantity. The
// answer is the text typed, nullopt when cancelled.
struct TPreguntaUnidadesPromocion {
    QString Caption;
    QString Prompt;
    QString Propuesta;
};
using TPreguntaUnidadesPresenter = std::function<std::optional<QString>(const TPreguntaUnidadesPromocion&)>;
// Installs who asks (the windows library installs an input box; tests a
// script) and returns the previous one. Without one the proposal is taken,
// as pressing Enter would.
TPreguntaUnidadesPresenter SetPreguntaUnidadesPresenter(TPreguntaUnidadesPresenter presenter);

// The tariff price and discount of a product for a tariff name: the rows of
// ProductosTarifas that pass (read in Contador order: the last one wins),
// else the product's own tariff with its variant's price, discount and
// barcode. A price found is, in a VAT-inclusive company, converted to the
// net price (VAT only, never the surcharge).
class TqzVentasBuscarPrecios : public QObject {
public:
    explicit TqzVentasBuscarPrecios(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzVentasBuscarPrecios() override;

    void Execute(const QString& producto, const QString& atributo1, const QString& atributo2, const QString& atributo3,
                 const QString& tarifa, const QDateTime& fecha, const QString& unidadMedida, Money factor,
                 const QString& moneda, Money iva, Money& precio, Money& dto, Money& precioConIVA, QString& codEAN);

private:
    friend class TqzVentasBuscarPrecioYDtos;
    TkxQuery* m_producto;
    TkxQuery* m_tarifas;
    TkxQuery* m_variante;
    const TLecturaPrecios* m_lectura = nullptr; // the chain's, when it made this lookup
};

// The group tariff and three discounts: customer category × product
// category (CategoriasDtos), then customer × product category
// (ClientesDtos), each climbing the product category while nothing is found;
// the first row found ends the climb, and counts only when valid on the date.
class TqzVentasBuscarClienteDtos : public QObject {
public:
    explicit TqzVentasBuscarClienteDtos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzVentasBuscarClienteDtos() override;

    void Execute(int cliente, const QString& producto, const QDateTime& fecha, TqzDescuentosGrupo& result);

private:
    friend class TqzVentasBuscarPrecioYDtos;
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_producto;
    TkxQuery* m_cliente;
    TkxQuery* m_categorias;
    TkxQuery* m_clientesDtos;
    const TLecturaPrecios* m_lectura = nullptr;
};

// The quantity discount and quantity price of a product: the row of
// ProductosDtosVenta (of its CodDtoCantVent, else its own code) with the
// highest CantMinima the quantity's magnitude reaches. False for a quantity
// of 0, a missing product or one without rows.
class TqzVentasBuscarDtoCant : public QObject {
public:
    explicit TqzVentasBuscarDtoCant(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzVentasBuscarDtoCant() override;

    bool Execute(const QString& producto, Money& dto, Money cantidad, Money& precio);

private:
    friend class TqzVentasBuscarPrecioYDtos;
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_producto;
    TkxQuery* m_dtos;
    const TLecturaPrecios* m_lectura = nullptr;
};

// Whether a product has quantity prices at all.
class TqzVentasTieneTarifasEscalares : public QObject {
public:
    explicit TqzVentasTieneTarifasEscalares(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzVentasTieneTarifasEscalares() override;

    bool Execute(const QString& producto);

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_producto;
    TkxQuery* m_dtos;
};

// What a line passes to the price search.
struct TBuscarPrecioLinea {
    int Cliente = 0;
    QString Producto;
    QString Atributo1, Atributo2, Atributo3;
    QString Tarifa;
    QDateTime Fecha;
    QString UnidadMedida;
    Money CantidadPorUnidad; // quantity per unit of measure (the factor)
    QString Moneda;
    Money IVA;
    Money Cantidad;
    int PermiteDtoCant = 0; // non-zero: quantity discounts allowed
    QString Proyecto;
    bool PermitePromociones = false;
    int DimVariantes = 0;
    QString PromocionLinea; // the line's current promotion code
};

class TqzVentasBuscarPrecioYDtos : public QObject {
public:
    explicit TqzVentasBuscarPrecioYDtos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzVentasBuscarPrecioYDtos() override;

    TqzPrecioYDtos Execute(const TBuscarPrecioLinea& linea);

    // Reads at once, a few statements for all the products given, what
    // Execute reads for each line of that customer and those products: the
    // customer's special prices and category, the products' tariff rows,
    // own tariff, category and quantity prices. Until the next call (or
    // OlvidarLectura), Execute takes them from what was read for the lines
    // of that customer, company and products, and reads the rest as ever.
    // For a run that writes none of those rows meanwhile (a copy of orders).
    void LeerDeUnaVez(int cliente, const QStringList& productos);
    void OlvidarLectura();

    // The customer's own reference for a product (ClientesPrecios).
    void SetReferenciaCliente(int cliente, const QString& producto, const QString& referencia);
    QString GetProductoDeReferencia(int cliente, const QString& referencia);
    QString GetReferenciaCliente(int cliente, const QString& producto);
    bool TieneTarifasEscalares(const QString& producto);

private:
    // Step 1; true when it ends the search.
    bool Promocion(const TBuscarPrecioLinea& l, Money factor, TqzPrecioYDtos& r);
    // Steps 2 and 3; true when they end the search.
    bool PrecioProyecto(const TBuscarPrecioLinea& l, Money factor, TqzPrecioYDtos& r);
    bool PrecioEspecial(const TBuscarPrecioLinea& l, Money factor, TqzPrecioYDtos& r);
    void Tarifa(const TBuscarPrecioLinea& l, const QString& tarifa, Money factor, TqzPrecioYDtos& r);
    Money CosteEstandar(const QString& producto, Money factor);
    std::optional<Money> CosteNeto(const QString& producto);

    TkxConnection* m_connection;
    TqzVentasBuscarPrecios* m_precios;
    TqzVentasBuscarClienteDtos* m_clienteDtos;
    TqzVentasBuscarDtoCant* m_dtoCant;
    TqzVentasTieneTarifasEscalares* m_escalares;
    TkxQuery* m_clientesPrecios;
    TkxQuery* m_proyecto;
    // Made on first need.
    TqzPromocionesVentas* m_promociones = nullptr;
    TkxQuery* m_coste = nullptr;
    TkxDataComponent* m_referencias = nullptr; // the customers' special prices
    std::unique_ptr<TLecturaPrecios> m_lectura;
    // The statements of LeerDeUnaVez, made on its first call.
    TkxQuery* m_leerCliente = nullptr;
    TkxQuery* m_leerPrecios = nullptr;
    TkxQuery* m_leerProductos = nullptr;
    TkxQuery* m_leerTarifas = nullptr;
    TkxQuery* m_leerDtos = nullptr;
};

} // namespace sales
