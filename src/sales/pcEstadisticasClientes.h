// A customer's economic state at a glance: what its invoice-to customer
// has pending to invoice and to serve, its bills by situation and those
// discounted still in circulation, the credit left, and the customer's own
// sales month by month this year and the last.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QObject>

#include <array>

class TkxConnection;
class TkxQuery;

namespace sales {

class TdcClientes;
class TqzEstadoCarteraCliente;
class TqzVentasPdteFacturarConIVA;
class TqzVentasPdteServirConIVA;

struct TEstadoVentasCliente {
    Money PdteFacturar, PdteServir, PdteCobrar, PdteImpagados, Circulante, PdteAbonos, ACuenta, CreditoDisponible;
};

struct TVentasAnyoCliente {
    int Periodo = 0;
    std::array<Money, 12> Meses{};
    Money Total;
};

class TpcEstadisticasCliente : public QObject {
public:
    TpcEstadisticasCliente(QObject* owner, TkxConnection* connection);

    // The figures of the customer: the pending amounts, bills and credit of
    // the customer it is invoiced to (facturarA), its own monthly sales of
    // the year of `hoy` and of the year before.
    void Calcular(int cliente, int facturarA, const QDate& hoy);
    // The customer's sales of each month of the year: the delivery-note
    // lines' amount times their note's exchange rate, whatever the note's
    // state.
    TVentasAnyoCliente VentasDelAnyo(int cliente, int anyo);

    TEstadoVentasCliente Estado;
    TVentasAnyoCliente Actuales;
    TVentasAnyoCliente Anteriores;

private:
    TkxConnection* m_connection;
    TdcClientes* m_facturarA;
    TqzVentasPdteFacturarConIVA* m_pdteFacturar;
    TqzVentasPdteServirConIVA* m_pdteServir;
    TqzEstadoCarteraCliente* m_cartera;
    TkxQuery* m_ventas;
};

} // namespace sales
