// The withholding (IRPF) totals of a period of the current company: the
// received book's withholdings per withholding kind and supplier account
// (TNURTotalesFacturaIRPF, row set "CalculoIRPFCompra") and the debit and
// credit of the withholding ledger accounts (TNURTotalesCuentasIRPF, row
// set "CalculoICuentasIRPFCompra"), each a memory row set that grids and
// reports show as it is.
#pragma once

#include "tax/qzZEVTotalesFacturas.h"

#include <QObject>
#include <QString>

class TField;
class TkxConnection;
class TkxMemoryDataComponent;
class TkxMemoryDataSet;

namespace tax {

// The names of the withholding kinds 0 to 7 (a supplier's kind is the
// integer LibreEntero1 of its ledger account); empty outside them.
QString NombreTipoIRPF(int tipo);

// Withholdings of the received book per kind, account and NIF.
class TNURTotalesFacturaIRPF : public QObject {
public:
    // Without a connection the component opens one of its own.
    TNURTotalesFacturaIRPF(QObject* owner, TkxConnection* connection);
    ~TNURTotalesFacturaIRPF() override;

    // Recomputes the rows for the period text (blank: every date; "NULO":
    // nothing) and leaves the set on its first row. For each kind 0 to 7
    // the accounts of the kind with their count, base, withholding and
    // total (base + withholding), the NIF through StripToAlphanumeric;
    // accounts without a kind, or with one outside 0 to 7, are not listed.
    // With totals, after each kind that has rows: an empty row, "TOTAL "
    // + the kind's name with its sums, and another empty row.
    void Calcular(const QString& periodo, bool totales);

    TkxMemoryDataSet* DataSet() const;
    TField* Tipo = nullptr;
    TField* TipoNombre = nullptr;
    TField* Cuenta = nullptr;
    TField* Nombre = nullptr;
    TField* NIF = nullptr;
    TField* Base = nullptr;
    TField* ImporteIRPF = nullptr;
    TField* Total = nullptr;
    TField* Contador = nullptr;

protected:
    // The book summed: 0, the received one.
    virtual int Libro() const { return 0; }

private:
    TkxConnection* m_connection;
    TkxMemoryDataComponent* m_tabla;
};

class TNURTotalesFacturaIRPFCompra : public TNURTotalesFacturaIRPF {
public:
    using TNURTotalesFacturaIRPF::TNURTotalesFacturaIRPF;
};

// Debit, credit and balance of the withholding ledger accounts (the
// company parameter ContableGruposIRPF, default "4751") over the entries in
// the journal state of the period, on the rows the VAT accounts' totals
// share (TNURTotalesCuentas).
class TNURTotalesCuentasIRPF : public TNURTotalesCuentas {
public:
    explicit TNURTotalesCuentasIRPF(QObject* owner = nullptr, TkxConnection* connection = nullptr);

    // One row per account (Saldo = Debe − Haber); with totals, after all of
    // them (also when none moved), an empty row and "T O T A L E S".
    void Calcular(const QString& periodo, bool totales) override;
};

class TNURTotalesCuentasIRPFCompra : public TNURTotalesCuentasIRPF {
public:
    using TNURTotalesCuentasIRPF::TNURTotalesCuentasIRPF;
};

} // namespace tax
