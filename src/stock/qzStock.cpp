#include "stock/qzStock.h"

namespace stock {

const QString kStockProductoBloqueado = QStringLiteral("Producto Bloqueado. No se permiten movimientos para este Producto");
const QString kStockLoteObligatorio = QStringLiteral("El campo \"Lote\" no puede quedarse sin rellenar");
const QString kStockCaducidadObligatoria = QStringLiteral("El campo \"Fecha Caducidad\" no puede quedarse sin rellenar");
const QString kStockLoteInsuficiente = QStringLiteral("No hay Stock Suficiente del Lote ");
const QString kStockInsuficiente = QStringLiteral("Stock Insuficiente");
const QString kStockCero = QStringLiteral("El stock sera cero después de este movimiento");
const QString kStockBajoMinimo = QStringLiteral("El Stock esta por debajo del Mínimo");
const QString kStockPeriodoBloqueado = QStringLiteral(
    "Periodo Bloqueado: No se Permite Modificar o Realizar nuevos movimientos de Almacen con fecha inferior al ");

TqzStock::TqzStock(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection) {}

TqzStock::~TqzStock() = default;

bool TqzStock::CheckMovimiento(const QString&, const QString&, bool, bool, const QDate&, const Money&, const QDate&,
                               const QString&, const QString&, const QString&, const QString&)
{
    m_mensaje.clear();
    m_rechazado = false;
    return true;
}

void TqzStock::CheckFecha(const QDate&) {}

bool TqzStock::CheckAlmacenActivo(const QString&, bool) { return true; }

Money TqzStock::GetCosteMovimiento(const QString&, const QString&, const QDate&, const QString&) { return {}; }

void TqzStock::SetLineaAnterior(const QString& producto, const QString& almacen, const Money& unidades,
                                const QDate& fechaCaducidad, const QString& atributo1, const QString& atributo2,
                                const QString& atributo3, const QString& lote)
{
    m_anterior = {producto, almacen, unidades, fechaCaducidad, atributo1, atributo2, atributo3, lote};
    m_hayAnterior = true;
}

void TqzStock::ClearLineaAnterior()
{
    m_anterior = {};
    m_hayAnterior = false;
}

TqzStock::TVerStocksHook& TqzStock::VerStocksHook()
{
    static TVerStocksHook hook;
    return hook;
}

Money GetCosteVenta(TkxConnection*, int, const QString&, const QString&) { return {}; }

} // namespace stock
