// The kit components of a delivery-note line, without a widget: what the
// window "Componentes Conjunto" (TqzVE302DC) binds. The components follow
// the caller's current line (never posted or cancelled on its own account,
// but posted again before every change of a component so that its own rules
// recompute it); a component's product fills its name, attributes, price,
// cost and weights and is priced for the note's customer as a line is; the
// amount follows quantity, price and discounts; the totals and margin of
// the components. Kits and components marked restricted stay hidden from a
// user without the restricted-area right.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TkxConnection;

namespace products {
class TdcProductos;
class TqzGetDatosConjunto;
} // namespace products

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcAlbaranesVentasLinComponentes;
class TqzVentasBuscarPrecioYDtos;
struct TPrecioHistorico;

// "Acceso Restringido a este Conjunto"
extern const QString kConjuntoRestringido;

// The sums of the components: sale and cost, and the margin by the
// company's method.
struct TTotalesComponentes {
    Money Venta;
    Money Coste;
    Money Margen;
};

class TpcComponentesAlbaran : public QObject {
public:
    // `lin` is the caller's lines component; the product and the note are
    // read on `connection`, and so are the components, in a component of
    // their own unless the caller gives its own (which gets its events back
    // empty when this object goes).
    TpcComponentesAlbaran(TdcAlbaranesVentasLin* lin, TkxConnection* connection, QObject* owner = nullptr,
                          TdcAlbaranesVentasLinComponentes* componentes = nullptr);
    ~TpcComponentesAlbaran() override;

    TdcAlbaranesVentasLin* Lin() const { return m_lin; }
    TdcAlbaranesVentasLinComponentes* Componentes() const { return m_componentes; }
    TdcAlbaranesVentasCab* Cab() const { return m_cab; }

    // The information bar of the window (an empty text hides it).
    std::function<void(const QString&)> MostrarInfo;

    // Selects the note of the current line (a missing one stops with the
    // record-not-found error) and loads the line's components.
    void Abrir();
    // Loads the current line's components in their order; a restricted kit
    // for a user without the right shows kConjuntoRestringido and loads
    // nothing (false).
    bool CargarComponentes();

    // The price of the current component for the note's customer, as a
    // line gets it: a price found replaces the product's, the three
    // discounts are always taken.
    void BuscarPrecio();
    // A row chosen in the price history: unit (when it has one), price and
    // discounts 1 to 3.
    void AplicarPrecioHistorico(const TPrecioHistorico& precio);

    TTotalesComponentes CalcularTotales();
    // "Total Líneas Importe Venta: ...", the cost and the margin in the
    // company's formats, as the "Totales" box shows them.
    QString TextoTotales();

private:
    void InstalarEventos();
    void AsignarProducto();
    void ValidarProducto(const QString& codigo);
    void RepostLinea();

    TdcAlbaranesVentasLin* m_lin;
    TkxConnection* m_connection;
    TdcAlbaranesVentasLinComponentes* m_componentes = nullptr;
    QPointer<QObject> m_guardaComponentes; // the caller's, while it lives
    TdcAlbaranesVentasCab* m_cab = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TqzGetDatosConjunto* m_datosConjunto = nullptr;
    TqzVentasBuscarPrecioYDtos* m_precios = nullptr;
    bool m_ajenos = false;
    bool m_reposting = false;
    bool m_asignando = false;
    int m_nuevaPosicion = 0;
};

} // namespace sales
