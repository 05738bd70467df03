// The promotion that applies to a sales line: TqzPromocionesVentas, step one
// of the price search (qmVentasBuscarPrecio.h).
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace sales {

// Finds the active promotion of a product for a customer on a date: first
// among the promotions for selected customers that list the customer, then
// among those for every customer. Within each, rows whose variant
// attributes are all empty come first, then by attributes (compared without
// letter case) and last by the promotion's code, the same on every backend;
// a product without variant dimensions takes the first row, a variant the
// first row whose given attributes all equal its own. Both dates of a
// promotion are included. Statements prepared at creation; given no
// connection it uses the program's.
class TqzPromocionesVentas : public QObject {
public:
    explicit TqzPromocionesVentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzPromocionesVentas() override;

    bool Execute(int cliente, const QString& producto, const QDateTime& fecha, int dimVariantes,
                 const QString& atributo1, const QString& atributo2, const QString& atributo3);

    // The promotion found (cleared at each Execute; kind 2 when none).
    QString Codigo;
    QString Descripcion;
    int TipoPromocion = 2;
    Money Precio, Dto1, Dto2, Dto3;
    Money UnidadesCalculoSinCargo, UnidadesSinCargo, UnidadesPedidoMinimo;
    int TipoUnidadesRegalo = 0; // MostrarMensajeAviso

private:
    void Clear();
    bool Choose(TkxQuery& query, int dimVariantes, const QString& a1, const QString& a2, const QString& a3);
    TkxQuery* m_selected;
    TkxQuery* m_everyone;
};

} // namespace sales
