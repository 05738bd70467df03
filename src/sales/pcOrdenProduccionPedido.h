// A production order made from one line of a sales order whose product is
// a kit: its header from the order and the line (quantities taken
// crosswise: the order's Cantidad is the line's Unidades and its Unidades
// the line's Cantidad), the line's kit components copied as they stand, a
// number from counter kind 20 of the order's series on the production
// order's date, and that number kept on the line (NumeroOP). A kit line
// without components gives a header only; a line without product, already
// in a production order or without units gives nothing.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class TkxConnection;

namespace masters {
class TdcContadores;
}
namespace products {
class TdcProductos;
}
namespace production {
class TdcOrdenesProduccionCab;
class TdcOrdenesProduccionCabComponentes;
} // namespace production

namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TdcDocumentosVentasLinComponentes;

// What the options window says when nothing was made.
extern const QString kSinConjuntosPendientesOP; // "No hay Conjuntos Pendientes de Producir para esta OP"

class TpcOrdenProduccionPedido : public QObject {
public:
    TpcOrdenProduccionPedido(QObject* owner, TkxConnection* connection);
    ~TpcOrdenProduccionPedido() override;

    QString NumeroPedido; // in: the sales order
    int Linea = 0;        // in: its line
    QDate FechaOP;        // in: the production order's date; today at construction
    QString Almacen;      // in: the production warehouse

    // The whole creation inside the caller's transaction: the number of the
    // production order made, empty when none was.
    QString CrearOrdenProduccion();
    // The same in one transaction of its own on the connection, rolled back
    // when anything raises (the exception goes on).
    QString Ejecutar();

private:
    void CrearComponentesOP(QString& numero);
    void CrearCabeceraOP(QString& numero);

    TkxConnection* m_connection = nullptr;
    TdcDocumentosVentasCab* m_cab = nullptr;
    TdcDocumentosVentasLin* m_lin = nullptr;
    TdcDocumentosVentasLinComponentes* m_componentes = nullptr;
    products::TdcProductos* m_productos = nullptr;
    production::TdcOrdenesProduccionCab* m_op = nullptr;
    production::TdcOrdenesProduccionCabComponentes* m_opComponentes = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
};

} // namespace sales
