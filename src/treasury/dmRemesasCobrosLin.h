// What the collection-remittance window shows beside the remittance: its
// bills as the in-memory line set "RemesasCobrosLin" (one row per bill, by
// due date, the days to the due date, the mandate and payment kinds as
// their option texts, "Cancelado" as "Si"/"No") and the one-record set
// "Variables" with the running "Total Remesa" and the bank's name. The user edits neither: the
// window fills them from the remittance's process.
#pragma once

#include "framework/data/kxMemData.h"
#include "treasury/puRemesasCobros.h"

namespace treasury {

class TdmRemesasCobrosLin : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;
    // The lines replaced by these, the first one current.
    void Llenar(const QList<TLineaRemesaCobro>& lineas);

protected:
    void DefineFields() override;
};

class TdmVariablesRemesa : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;
    void SetTotal(Money total);
    // The name of the remittance's bank ("Nombre Banco / Gestor").
    void SetNombreBanco(const QString& nombre);

protected:
    void DefineFields() override;
};

} // namespace treasury
