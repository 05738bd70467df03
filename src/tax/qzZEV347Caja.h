// The amounts collected in cash in a year, per tax identifier, that the
// yearly declaration of operations with third parties (form 347) adds to
// its sales rows: the registered collections (TipoMovimiento 0, Estado 1)
// of the cash desks paid by a cash payment method (CajasFormasPago.Tipo 0),
// positive for money in (TipoOperacion 0) and negative for money out.
//
// TMovimientosEfectivoCajaPorCuenta takes the movements' documents that
// name no document, through the account of the document line;
// TMovimientosEfectivoCajaPorFraVentas those that name a sales invoice,
// through the identifier of that invoice. The sales invoices lie in a
// library above this one, which describes them when it registers
// (RegisterFacturasVentasCaja347); until then the second reader finds
// nothing.
//
// Each payment line is taken once per identifier by its own key (movement
// and payment method), so two equal payments of one movement both count.
// The year and the company travel bound.
#pragma once

#include "accounting/nurSaldos.h"
#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>

#include <vector>

class TkxConnection;
class TkxSQLParamList;

namespace tax {

// Where the sales invoices that cash movements name are kept: the table,
// its invoice-number column (the movement document's Documento) and its
// tax-identifier column; the table is keyed by company (Empresa) first.
struct TFacturasVentasCaja347 {
    QString Tabla;
    QString Numero;
    QString NIF;
};
void RegisterFacturasVentasCaja347(const TFacturasVentasCaja347& facturas);
// Empty table name when nothing was registered.
const TFacturasVentasCaja347& FacturasVentasCaja347();

// The current company and the year's first instant and the next year's,
// bound in params; their placeholders.
struct TParametrosAnyo347 {
    QString Empresa, Desde, Hasta;
};
TParametrosAnyo347 ParametrosAnyo347(TkxSQLParamList& params, int ejercicio);

// One row of a reader: an identifier as written on the account or the
// invoice, and the cash amount of the year.
struct TImporteEfectivo {
    QString NIF;
    Money Importe;
};

class TMovimientosEfectivoCaja : public QObject {
public:
    // No connection: one of its own.
    TMovimientosEfectivoCaja(QObject* owner, TkxConnection* connection);
    ~TMovimientosEfectivoCaja() override;

    // Reads the year's rows for the current company, in identifier order;
    // year 0 raises EkxException "Ejercicio no puede ser 0".
    void Abrir(int ejercicio);
    const std::vector<TImporteEfectivo>& Filas() const { return m_filas; }
    TkxConnection& Connection() { return m_conexion.Connection(); }

protected:
    // The join that gives each document line its identifier column ("NIF"
    // of the joined table) and the condition on the document; empty join
    // when the reader has nothing to read.
    virtual QString Union(QString& identificador, QString& condicion) const = 0;

private:
    accounting::TNURSaldosConexion m_conexion;
    std::vector<TImporteEfectivo> m_filas;
};

class TMovimientosEfectivoCajaPorCuenta : public TMovimientosEfectivoCaja {
public:
    using TMovimientosEfectivoCaja::TMovimientosEfectivoCaja;

protected:
    QString Union(QString& identificador, QString& condicion) const override;
};

class TMovimientosEfectivoCajaPorFraVentas : public TMovimientosEfectivoCaja {
public:
    using TMovimientosEfectivoCaja::TMovimientosEfectivoCaja;

protected:
    QString Union(QString& identificador, QString& condicion) const override;
};

} // namespace tax
