// What launched production orders will still do with a product in a
// warehouse: the units still to consume (needed less consumed) and still to
// produce (needed less produced and rejected), each 0 when negative, read
// from stock's views of launched orders, whose rows production gives
// (productionStock.h).
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace production {

class TqzGetStockProduccion : public QObject {
public:
    // On the connection given, or the program's when none.
    explicit TqzGetStockProduccion(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // Fills PdteSalida and PdteEntrada; both 0 for a blank product or
    // warehouse, without a read.
    void Execute(int empresa, const QString& producto, const QString& almacen);
    Money PdteSalida() const { return m_pdteSalida; }
    Money PdteEntrada() const { return m_pdteEntrada; }

private:
    TkxQuery* m_salida;
    TkxQuery* m_entrada;
    Money m_pdteSalida, m_pdteEntrada;
};

} // namespace production
