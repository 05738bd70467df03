// The kit components of a sales document line, without a widget: what the
// windows "Componentes Conjunto" bind. TpcComponentesConjunto holds the
// rules that the components of a delivery-note line (TpcComponentesAlbaran,
// below, for TqzVE302DC) and of a quote or order line
// (TpcComponentesDocumento, pcComponentesDocumento.h, for TqzVE202D) share:
// the components follow the caller's current line (never posted or
// cancelled on their own account, but posted again before every change of a
// component so that its own rules recompute it); a component's product
// fills its name, attributes, price, cost and weights and is priced for the
// document's customer as a line is; the amount follows quantity, price and
// discounts; the totals and margin of the components. Kits and components
// marked restricted stay hidden from a user without the restricted-area
// right.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class TkxConnection;
class TkxDataComponent;

namespace products {
class TdcProductos;
class TqzGetDatosConjunto;
} // namespace products

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcAlbaranesVentasLinComponentes;
class TdcComponenteVentas;
class TdcLineaVentas;
class TqzVentasBuscarPrecioYDtos;
struct TPrecioHistorico;

// "Acceso Restringido a este Conjunto"
extern const QString kConjuntoRestringido;

// The sums of the components: sale and cost (Cantidad × PrecioCoste), the
// margin by the company's method, the weights and volume (Cantidad × each
// component's own) and how many there are.
struct TTotalesComponentes {
    Money Venta;
    Money Coste;
    Money Margen;
    double PesoBruto = 0;
    double PesoNeto = 0;
    double Volumen = 0;
    int Componentes = 0;
};

class TpcComponentesConjunto : public QObject {
public:
    ~TpcComponentesConjunto() override;

    TdcLineaVentas* LineaVentas() const { return m_lin; }
    TdcComponenteVentas* ComponentesVentas() const { return m_componentes; }
    TkxDataComponent* Cabecera() const { return m_cab; }

    // The information bar of the window (an empty text hides it).
    std::function<void(const QString&)> MostrarInfo;

    // Selects the document of the current line (a missing one stops with
    // the record-not-found error) and loads the line's components.
    virtual void Abrir();
    // Loads the current line's components in their order; a restricted kit
    // for a user without the right shows kConjuntoRestringido and loads
    // nothing (false).
    bool CargarComponentes();

    // The price of the current component for the document's customer, as a
    // line gets it: a price found replaces the product's, the three
    // discounts are always taken.
    void BuscarPrecio();
    // A row chosen in the price history: unit (when it has one), price and
    // discounts 1 to 3.
    void AplicarPrecioHistorico(const TPrecioHistorico& precio);

    // Over the components shown, from the first.
    TTotalesComponentes CalcularTotales();
    // "Total Líneas Importe Venta: ...", the cost and the margin in the
    // company's formats, as the "Totales" box shows them.
    QString TextoTotales();

protected:
    // `claveLinea` names the line's key fields, of which all but the last
    // make the document's key. The product and the document are read on
    // `connection`.
    TpcComponentesConjunto(TdcLineaVentas* lin, TkxConnection* connection, QObject* owner, const QStringList& claveLinea);
    // The components (the caller's when `ajenos`: they get their events back
    // empty when this object goes) and the document's header, from the
    // kind's constructor.
    void Iniciar(TdcComponenteVentas* componentes, bool ajenos, TkxDataComponent* cab);
    // What a kind checks before a component is inserted, edited or deleted,
    // once the line is posted again; it raises to stop the change.
    virtual void AntesDeCambiar() {}
    // Selects the document of the current line (a missing one stops with
    // the record-not-found error).
    void LeerCabecera();
    // Selects the current line's components in their order.
    void LeerComponentes();

    TkxConnection* m_connection;
    products::TdcProductos* m_productos = nullptr;
    bool m_asignando = false;

private:
    void InstalarEventos();
    void AsignarProducto();
    void ValidarProducto(const QString& codigo);
    void RepostLinea();

    TdcLineaVentas* m_lin;
    QStringList m_claveLinea;
    TdcComponenteVentas* m_componentes = nullptr;
    QPointer<QObject> m_guardaComponentes; // the caller's, while it lives
    TkxDataComponent* m_cab = nullptr;
    products::TqzGetDatosConjunto* m_datosConjunto = nullptr;
    TqzVentasBuscarPrecioYDtos* m_precios = nullptr;
    bool m_ajenos = false;
    bool m_reposting = false;
    int m_nuevaPosicion = 0;
};

// The components of a delivery-note line (AlbaranesVentasLinComponentes,
// by Numero and Linea).
class TpcComponentesAlbaran : public TpcComponentesConjunto {
public:
    // `lin` is the caller's lines component; the product and the note are
    // read on `connection`, and so are the components, in a component of
    // their own unless the caller gives its own.
    TpcComponentesAlbaran(TdcAlbaranesVentasLin* lin, TkxConnection* connection, QObject* owner = nullptr,
                          TdcAlbaranesVentasLinComponentes* componentes = nullptr);

    TdcAlbaranesVentasLin* Lin() const;
    TdcAlbaranesVentasLinComponentes* Componentes() const;
    TdcAlbaranesVentasCab* Cab() const;
};

} // namespace sales
