// The journal-entry tables: entry headers (ZEVAsientosCab), their lines
// (ZEVAsientosLin) and the journals (ZEVDiarios).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QMap>
#include <QStringList>

namespace accounting {

// The header of a journal entry, key Ejercicio;Numero. Estado 0 "Borrador"
// (draft), 1 "Diario"; Mes 99 (date outside the year) only on a draft.
// Navigate moves over every entry of the company in (Ejercicio, Numero)
// order, across years both ways.
class TdcZEVAsientosCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforePost() override;
    void OnNewRecord() override;
    bool DoNavigate(int direction) override;
};

// The lines of a journal entry, key Ejercicio;Numero;Linea. The program
// writes Importe and Signo ('D'/'H'); Debe and Haber are computed by the
// database and never written. CALDebe and CALHaber show the two sides while
// the switch is on (the default).
class TdcZEVAsientosLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    // Switches the computation of CALDebe and CALHaber.
    void SetCalcularDebeHaber(bool value) { m_calcularDebeHaber = value; }
    bool CalcularDebeHaber() const { return m_calcularDebeHaber; }
    // The VAT book of the linked invoice: FacturaLibro 1 gives 0 (received),
    // 2 gives 1 (issued), any other value -1.
    int GetLibroFactura() const;
    // The key of the linked VAT-book invoice in ZEVFacturasCab: unassigned
    // when FacturaNumero is null, else [Ejercicio, GetLibroFactura(), FacturaNumero].
    void GetClaveFactura(Variant& key) const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void Validate() override;
    void BeforePost() override;
    void OnCalcFields() override;

private:
    bool m_calcularDebeHaber = false;
};

// The journals an entry can be assigned to, key Codigo.
class TdcZEVDiarios : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The company's journals (Codigo;Descripcion) ordered by Codigo, on a
// read-only connection of its own; "Editar..." opens TqzZEV523.
class TluZEVDiarios : public TkxDataComponentLookUpList {
public:
    explicit TluZEVDiarios(QObject* owner = nullptr);
};

// The codes that lines of the company's entries of a year hold in
// CuentaError (an account missing from the chart when the entry was
// posted), by entry number, in line order, each once.
QMap<int, QStringList> CuentasErrorAsientos(TkxConnection& connection, int empresa, int ejercicio);

} // namespace accounting
