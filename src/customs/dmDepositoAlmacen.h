// The records of the customs deposit: a deposit's header
// (DepositoAlmacenCab: the customer, its customs document's goods kept
// under one number, open or closed) and its lines (DepositoAlmacenLin:
// entries and exits of batches, "Partida"), and the three readings of a
// batch the editing rules and the invoicing ask for. The deposit keeps its
// own stock: a batch holds the sum of its lines' units (exits negative),
// never the general stock movements.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TkxConnection;

namespace customs {

// Estado of a deposit.
inline constexpr int kDepositoAbierto = 0;
inline constexpr int kDepositoCerrado = 1;
// TipoMov of a line.
inline constexpr int kEntrada = 0;
inline constexpr int kSalida = 1;
// Situacion of an entry that passed its inspection.
inline constexpr int kRevisado = 3;
// The counter of deposit numbers.
inline constexpr int kContadorDepositos = 26;

// The texts of the line's inspection state, by its value.
QStringList SituacionOptions();

// A new deposit is of series 1, dated today, at rate 1 with the company's
// currency decimals; every post stamps FechaActualizado and Operador, and
// FechaCreado once. Navigation runs by Numero.
class TdcDepositoAlmacenCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override;
};

// A line. A new line is an entry dated today. Before a post (unless
// NoValidar) the price may not be negative, the units must be those the
// quantity stands for, a price needs a quantity, an entry needs its
// inspection state and an exit has none.
class TdcDepositoAlmacenLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    bool NoValidar = false;

    // The units Cantidad stands for: 0 without a quantity; with a unit of
    // measure Cantidad x CantPorUnidadMedida (the units as they are when
    // the factor is 0); without one, Cantidad.
    Money CalcUnidades() const;
    // Importe := CantidadDUA x Precio to the currency decimals given (the
    // deposit's MonedaDecimales): the customs quantity prices the line.
    void CalcImporte(int decimales);
    // 0 a product line, 2 a line with a quantity and no product, 1 a text,
    // 3 an empty line.
    int TipoLinea() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
};

// The stock of a customer's batch of a product in one warehouse: the sum of
// the units of its lines (exits hold negative units); 0 for a blank product
// or no line.
class TqzGetStockPartidaAlmacen : public QObject {
public:
    explicit TqzGetStockPartidaAlmacen(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money Execute(int empresa, int cliente, const QString& partida, const QString& almacen, const QString& producto);

private:
    TkxConnection* m_connection;
};

// The same stock over every warehouse.
class TqzGetStockPartida : public QObject {
public:
    explicit TqzGetStockPartida(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    Money Execute(int empresa, int cliente, const QString& partida, const QString& producto);

private:
    TkxConnection* m_connection;
};

// The first entry of a customer's batch of a product (by date).
struct TPrimeraEntrada {
    QDateTime Fecha;
    Money Cantidad;
    QString Albaran;
    QString Numero;
    int Linea = 0;
};
class TqzGetPrimeraEntradaPartida : public QObject {
public:
    explicit TqzGetPrimeraEntradaPartida(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    // False for a blank product or when the batch has no entry.
    bool Execute(int empresa, int cliente, const QString& producto, const QString& partida, TPrimeraEntrada& entrada);

private:
    TkxConnection* m_connection;
};

// Registers the components of this unit by name.
void RegisterDepositoAlmacen();

} // namespace customs
