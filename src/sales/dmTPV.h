// The point-of-sale figures of one product on one day: what a customer
// bought and returned on its delivery notes, what came back into a
// warehouse (the exit movements with negative units that the notes' lines
// keep), and what the customer ordered specially ("Especial" or "Extra"
// orders) for delivery that day. Copying an order records them on every
// copied line. Each component prepares its one statement at creation and
// runs it again, with new values, for every line; the date is bound as a
// date. The customer's figures of a day also come for all of the day's
// products at once (PorProducto: one grouped statement, the product's units
// by its code, a product without rows absent), which a copy of many lines
// reads once. Each reads through the connection given, else through a
// read-only connection of its own (outside the caller's transaction).
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class TkxConnection;
class TkxQuery;
class Variant;

namespace sales {

// A figure's statement: the summed column, the product's column, and the
// FROM and WHERE (without the product) that find the rows.
struct TTPVSentencia {
    QString Suma;
    QString Producto;
    QStringList Resto;
};

// What the four share: the statement and its run. Execute sets the current
// company, the customer or warehouse, the date and the product, runs the
// statement again and gives its TOT_UNIDADES; 0 when no row was summed.
class TTPVConsultaUnidades : public QObject {
public:
    ~TTPVConsultaUnidades() override;

protected:
    TTPVConsultaUnidades(QObject* owner, TkxConnection* connection, const TTPVSentencia& sentencia,
                         const QString& parametroClave);
    Money Ejecutar(const Variant& clave, const QString& producto, const QDate& fecha);
    QHash<QString, Money> EjecutarPorProducto(const Variant& clave, const QDate& fecha);

private:
    void Parametros(TkxQuery& q, const Variant& clave, const QDate& fecha);

    std::unique_ptr<TkxConnection> m_own;
    TkxQuery* m_query = nullptr;
    TkxQuery* m_grupos = nullptr; // grouped by product
    QString m_parametroClave;
};

// Units of the product on the customer's delivery notes of the date,
// positive lines only.
class TTPVUnidadesVendidasCliente : public TTPVConsultaUnidades {
public:
    explicit TTPVUnidadesVendidasCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money Execute(int cliente, const QString& producto, const QDate& fecha);
    QHash<QString, Money> PorProducto(int cliente, const QDate& fecha);
};

// Units of the product on the customer's delivery notes of the date,
// negative lines only (a negative total).
class TTPVUnidadesDevueltasCliente : public TTPVConsultaUnidades {
public:
    explicit TTPVUnidadesDevueltasCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money Execute(int cliente, const QString& producto, const QDate& fecha);
    QHash<QString, Money> PorProducto(int cliente, const QDate& fecha);
};

// Units of the product's exit movements (Tipo 1) with negative units in
// the warehouse on the date: what came back into it.
class TTPVUnidadesDevueltasAlmacen : public TTPVConsultaUnidades {
public:
    explicit TTPVUnidadesDevueltasAlmacen(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money Execute(const QString& almacen, const QString& producto, const QDate& fecha);
};

// Units of the product on the customer's orders of periodicity "Especial"
// or "Extra" to deliver on the date.
class TTPVEncargosCliente : public TTPVConsultaUnidades {
public:
    explicit TTPVEncargosCliente(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money Execute(int cliente, const QString& producto, const QDate& fecha);
    QHash<QString, Money> PorProducto(int cliente, const QDate& fecha);
};

} // namespace sales
