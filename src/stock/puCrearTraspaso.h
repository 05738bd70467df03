// A small builder of warehouse transfers for code outside the transfer
// window: TpuTraspaso appends a header and its lines on the caller's
// connection, fills them as a new transfer of the user's centre would be,
// and leaves every record unposted: the caller sets what it wants, posts
// each record and surrounds the whole in its own transaction. The transfer
// lines get no stock check here; the transfer window's rules check a line
// when it is edited.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TkxConnection;

namespace masters {
class TdcContadores;
}
namespace products {
class TdcProductos;
}

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;
class TqzPeriodoProtegidoAlmacen2;

class TpuTraspaso : public QObject {
public:
    TpuTraspaso(QObject* owner, TkxConnection* connection);
    ~TpuTraspaso() override;

    TdcTraspasosProductosCab* Cab() const { return m_cab; }
    TdcTraspasosProductosLin* Lin() const { return m_lin; }

    // A new header of the series from one warehouse to the other on the
    // date: the date must be outside the current company's protected stock
    // period (EStop otherwise); numbered by counter 15 of the series at the
    // date, of the current user's centre, stamped now. The line counter
    // starts again.
    TdcTraspasosProductosCab* NuevoTraspaso(int serie, const QString& almacenOrigen, const QString& almacenDestino,
                                           const QDateTime& fecha);
    // A new line of the last header, 10000 after the one before. A line of a
    // product (which must exist) carries the product's name, attributes, base
    // unit and free fields whatever the description given; a line without
    // product carries the description.
    TdcTraspasosProductosLin* AddLinea(const QString& producto, const QString& descripcion, Money unidades, Money cantidad,
                                       const QString& almacenDestino, const QString& almacenOrigen);

private:
    TkxConnection* m_connection;
    TdcTraspasosProductosCab* m_cab;
    TdcTraspasosProductosLin* m_lin;
    masters::TdcContadores* m_contadores;
    products::TdcProductos* m_productos;
    TqzPeriodoProtegidoAlmacen2* m_periodo;
    int m_linea = 0;
};

} // namespace stock
