// The periodic payments and collections of the financial plan ("Pagos /
// Cobros Periódicos"): an in-memory list, one row per item, kept per user
// as the window value "PagosPeriodicos" of "Planificación Financiera" in
// the data-set JSON form. An item's amount is the current balance of its
// account ("Saldo Cuenta") or typed ("Importe Fijo"); its date is typed or
// worked out from today: the next tax deadline of a quarterly or monthly
// return, or the end of the current month or quarter.
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QPointer>

class TkxConnection;

namespace treasury {

// Tipo
enum class TTipoPeriodico : int { SaldoCuenta = 0, ImporteFijo = 1 };
// PagoCobro
enum class TPagoCobro : int { Ninguno = 0, Pago = 1, Cobro = 2 };
// Liquidacion
enum class TLiquidacion : int { Manual = 0, ImpuestosTrimestral = 1, ImpuestosMensual = 2, FinMes = 3, FinTrimestre = 4 };

// The date of a `liquidacion` other than Manual, seen from `hoy`: quarterly
// taxes 30 January while in January up to the 30th, else the next of 20
// April, 20 July and 20 October (the day itself included), else 30
// January of the next year; monthly taxes 30 January while in January up
// to the 30th, else the 20th of this month up to the 20th, else the 20th of
// the next month (30 January of the next year from December); the last day
// of the month or of the quarter. Null for Manual.
QDate FechaLiquidacion(TLiquidacion liquidacion, const QDate& hoy);

class TdcPeriodicos : public TkxMemoryDataComponent {
    Q_OBJECT
public:
    // The balances are read on `connection` for the open company.
    TdcPeriodicos(QObject* owner, const QString& name, TkxConnection* connection);

    // The current row's amount: for a row that is no "Importe Fijo", the
    // debits minus the credits of the accounts matching Cuenta (as a
    // prefix; 0 for a blank account). The row must be in edit or insert.
    void CalcularImporte();
    // The current row's date by Liquidacion (left as typed for 0).
    void CalcularFecha();
    // Every row in order: edit, amount, date, post.
    void Recalcular();
    // Empties the list and appends the five default rows, of "Saldo
    // Cuenta" with their account's title: 4720, 4770 and 4751 at the
    // quarterly tax dates, 4650 and 4760 at the end of the month.
    void Restablecer();

    // The rows read from the stored value (appended); the default rows when
    // it holds none. A malformed value throws EkxException and leaves the
    // default rows.
    void Cargar(const QString& json);
    QString Guardar() const;

    // The editor's rules on the list: a new row of "Importe Fijo", dated by
    // hand, neither payment nor collection; the account's title and the
    // amount following the account, the amount following the kind, the
    // date cleared and worked out again when its rule changes; and the
    // checks of a post: a fixed amount is dated by hand and is a payment or
    // a collection, a balance is neither, and every row has its date.
    void ReglasEditor();
    // The checks of a post of the current row (EkxDCError on the field).
    void ComprobarFila() const;

    // The title of an account of the open company (empty when none).
    QString TituloCuenta(const QString& cuenta) const;

    // The date the dates are worked out from (null: today).
    QDate Hoy;

protected:
    void DefineFields() override;

private:
    QPointer<TkxConnection> m_connection;
};

} // namespace treasury
