// A purchase order made again as a sales order in a company of the same
// database (inter-company trade): the sales order of the chosen company,
// customer, date, series and warehouse with the order's centre, delivery
// date, currency, comment and its number as the customer's reference, one
// line per line of the order, and the purchase order linked to it through
// NReferencia. Purchases stands below sales, so sales brings the writing of
// its order (RegisterCreadorPedidoVenta, from its library's registration);
// purchases keeps the run: the user's right on the company, the company
// switch and the one transaction.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QObject;
class TkxConnection;

namespace purchases {

// What the sales order takes of the purchase order and of the options.
struct TPedidoVentaDesdeCompra {
    // The options: customer, date, series (0 none, 1 "A" ... 26 "Z"), warehouse.
    int Cliente = 0;
    QDate Fecha;
    int Serie = 0;
    QString Almacen;
    // The purchase order's header.
    QString Centro;
    QDateTime FechaEntrega;
    QString Moneda;
    double Cotizacion = 1;
    int MonedaDecimales = 2;
    QString Comentario;
    QString SuReferencia; // the purchase order's number
    struct Linea {
        QString Producto, Atributo1, Atributo2, Atributo3, Descripcion;
        Money Unidades, CantAFacturar, Cantidad, PrecioCompra;
        QDateTime FechaEntrega;
    };
    QList<Linea> Lineas; // in Linea order
};

// What sales contributes: the writing of the sales order into the current
// company on the connection (inside the caller's transaction), which
// returns its number, and the class name of its order window.
struct TCreadorPedidoVenta {
    std::function<QString(QObject* owner, TkxConnection& connection, const TPedidoVentaDesdeCompra& datos)> Crear;
    QString VentanaPedido;
};
void RegisterCreadorPedidoVenta(TCreadorPedidoVenta creador);
// The one registered; empty (no Crear) without sales.
const TCreadorPedidoVenta& CreadorPedidoVenta();

// "No tiene permiso para acceder a la empresa: " + number + " " + name.
QString PedidoVentaEmpresaSinPermiso(int empresa, const QString& nombre);

// The options of one run.
struct TOpcionesPedidoVentaEmpresa {
    int EmpresaDestino = 0; // 0: the current company
    int Cliente = 0;
    QDate Fecha;
    int Serie = 0;
    QString Almacen;
};

// Creates the sales order of the purchase order `pedido` (kind 2) of the
// current company and returns its number. The target company must exist
// (the missing-key message otherwise) and the user's group may work in it
// (EkxException PedidoVentaEmpresaSinPermiso otherwise, nothing written);
// without sales' contribution it raises EStop. Everything runs in one
// transaction on the connection with the current company switched to the
// target: any failure rolls back the sales order, its lines and the link,
// and the current company is given back in every case.
QString CrearPedidoVentaEmpresa(TkxConnection& connection, const QString& pedido, const TOpcionesPedidoVentaEmpresa& opciones);

} // namespace purchases
