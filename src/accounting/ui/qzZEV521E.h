// The bills of one ledger account, as the journal-entry window shows them
// from a line: the account's bills by filter and due date, as the account
// card's bills window lists them (TqzZEV511R), with the bills' own menu
// "Efectos":
// - "Nuevo" (F6): a new bill of the account (to collect for a customer
//   account, else to pay) with its name, bank account, IBAN and BIC, and
//   the document, date and amount given by MostrarParaCuenta;
// - "Ficha": the bill in its window (TqzCA601 to collect, TqzCA401 to pay);
// - "Cancelar" (F9; "Descancelar" on a cancelled bill): a pending bill
//   cancelled now after "¿Cancelar Efecto?" (default No), a cancelled one
//   back to pending (treasury::DejarEfectoPendiente); the list then stands on
//   the bill that followed it.
#pragma once

#include "accounting/ui/qzZEV511R.h"
#include "framework/data/kxMoney.h"

#include <QDate>

#include <memory>

namespace accounting {

class TqzZEV521E : public TqzZEV511R {
    Q_OBJECT
public:
    explicit TqzZEV521E(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV521E() override;

    void mfOnCreate() override;
    void AppendGridRecord() override { Nuevo(); }
    void GridDblClick() override { OpenRecord(); }

    // The account as start value and the defaults of a new bill; then the
    // window shown modally (its modal result returned).
    int MostrarParaCuenta(const QString& cuenta, const QString& documento, Money importe, const QDate& fecha);
    // The defaults alone.
    void SetDatosNuevoEfecto(const QString& documento, Money importe, const QDate& fecha);

    void Nuevo();
    void Cancelar();

    QAction* actNuevo = nullptr;
    QAction* actFicha = nullptr;
    QAction* actCancelar = nullptr;

protected:
    QString ColumnasEfectos() const override;
    void CrearMenuEfectos() override;

private:
    void ActualizarCancelar();

    struct TEnlace;
    std::unique_ptr<TEnlace> m_enlace;
    QString m_documento;
    Money m_importe;
    QDate m_fecha;
};

} // namespace accounting
