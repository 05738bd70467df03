// Two small services that let code outside the sales windows create sales
// documents line by line with the defaults a user would get:
// TpuAlbaranVenta delivery notes, TpuDocumentoVenta quotes and orders.
// They work on the caller's connection and open no transaction of their
// own: the caller posts the header and each line it receives, inside its
// own transaction (only TpuAlbaranVenta::AddTexto posts its line itself).
//
// Calling order: construct, set CalcularPrecios, NuevoAlbaran or
// NuevoDocumento, change header fields if wanted, post the header, then
// AddLinea (post each line returned) as many times as needed; the next
// NuevoAlbaran / NuevoDocumento starts the next document, whose lines are
// numbered 10000, 20000, ... again.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <cstdint>

class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcContadores;
class TdcTiposIVA;
} // namespace masters
namespace products {
class TdcProductos;
} // namespace products

namespace sales {

class TdcClientes;
class TdcLineaVentas;
class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TqzVentasBuscarPrecioYDtos;

// The arguments of one line (AddLinea); an empty text is an argument not
// given.
struct TLineaNueva {
    QString Producto, Atributo1, Atributo2, Atributo3, Descripcion, Almacen;
    Money Cantidad, CantAFacturar, Unidades, Precio, Dto1, Dto2, Coste;
    QString TipoIVA;
};

// What both services share: the customer's checks, the header's number,
// centre, group and warehouse, and a line's product, VAT, price and
// amounts. Not used on its own.
class TpuCrearVentaBase : public QObject {
public:
    // On: lines with a product take price and discounts from the price
    // search (a line without product then gets no price); off: from the
    // caller's arguments.
    bool CalcularPrecios = false;

protected:
    TpuCrearVentaBase(QObject* owner, TkxConnection* connection);
    ~TpuCrearVentaBase() override;

    // The customer, refused when missing, blocked or inactive; with
    // confirmarAvisos its warnings are asked (a declined one aborts).
    void ComprobarCliente(int cliente, bool confirmarAvisos);
    // The stamps, state, series, date and customer of a new header; the
    // line counter starts again.
    void IniciarCabecera(TkxDataComponent& cab, int serie, int cliente, const QDate& fecha);
    // The number of the counter kind, the user's centre, the accounting
    // group and the central warehouse.
    void CompletarCabecera(TkxDataComponent& cab, uint8_t claseContador);
    // Appends a line to `lin` under the header's number with the next line
    // number, its VAT type, warehouse and product.
    void IniciarLinea(TkxDataComponent& cab, TkxDataComponent& lin, const TLineaNueva& datos);
    // The product the line names (raises when missing).
    products::TdcProductos& LocalizarProducto(const QString& producto);
    // After the product's or the given VAT type: the attributes given
    // (product lines) or the text and cost (other lines), the searched price
    // of a product line (CalcularPrecios), the quantities, the given price
    // and discounts (unless CalcularPrecios), the accounting group.
    void CompletarLinea(TkxDataComponent& cab, TdcLineaVentas& lin, const TLineaNueva& datos);
    masters::TdcTiposIVA& TiposIVA() const { return *m_tiposIVA; }

    TkxConnection* m_connection;
    TdcClientes* m_clientes;
    masters::TdcContadores* m_contadores;
    products::TdcProductos* m_productos;
    masters::TdcTiposIVA* m_tiposIVA;
    TqzVentasBuscarPrecioYDtos* m_buscarPrecio;
    int m_linea = 0;
};

class TpuAlbaranVenta : public TpuCrearVentaBase {
public:
    TpuAlbaranVenta(QObject* owner, TkxConnection* connection);
    ~TpuAlbaranVenta() override;

    TdcAlbaranesVentasCab* Cab() const { return m_cab; }
    TdcAlbaranesVentasLin* Lin() const { return m_lin; }

    // A new, unposted delivery note of the customer. Raises EStop for a
    // date inside the protected stock period, a blocked or inactive
    // customer; the data component's error for a missing customer.
    TdcAlbaranesVentasCab* NuevoAlbaran(int serie, int cliente, bool confirmarAvisos, const QDate& fecha);
    // A new, unposted line of the last note; an empty text is an argument
    // not given.
    TdcAlbaranesVentasLin* AddLinea(const QString& producto, const QString& atributo1, const QString& atributo2,
                                    const QString& atributo3, const QString& descripcion, const QString& almacen,
                                    Money cantidad, Money cantAFacturar, Money unidades, Money precio, Money dto1,
                                    Money dto2, Money coste, const QString& tipoIVA);
    // Adds and posts a line that carries only the text.
    void AddTexto(const QString& texto);

private:
    TdcAlbaranesVentasLin* NuevaLinea(const TLineaNueva& datos);

    TdcAlbaranesVentasCab* m_cab;
    TdcAlbaranesVentasLin* m_lin;
};

class TpuDocumentoVenta : public TpuCrearVentaBase {
public:
    TpuDocumentoVenta(QObject* owner, TkxConnection* connection);
    ~TpuDocumentoVenta() override;

    TdcDocumentosVentasCab* Cab() const { return m_cab; }
    TdcDocumentosVentasLin* Lin() const { return m_lin; }

    // A new, unposted quote (tipoDoc 1) or order (2) of the customer.
    // Raises EStop for a blocked or inactive customer; the data
    // component's error for a missing customer.
    TdcDocumentosVentasCab* NuevoDocumento(int tipoDoc, int serie, bool confirmarAvisos, int cliente, const QDate& fecha);
    // A new, unposted line of the last document (the arguments of
    // TpuAlbaranVenta::AddLinea).
    TdcDocumentosVentasLin* AddLinea(const QString& producto, const QString& atributo1, const QString& atributo2,
                                     const QString& atributo3, const QString& descripcion, const QString& almacen,
                                     Money cantidad, Money cantAFacturar, Money unidades, Money precio, Money dto1,
                                     Money dto2, Money coste, const QString& tipoIVA);

private:
    TdcDocumentosVentasLin* NuevaLinea(const TLineaNueva& datos);

    TdcDocumentosVentasCab* m_cab;
    TdcDocumentosVentasLin* m_lin;
};

} // namespace sales
