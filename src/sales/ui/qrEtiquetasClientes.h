// What the customer labels (VE021) and letters (VE025) share: the
// customers as records to print (prospects never; a user limited to his
// own agent's customers only those), "Copias" from 1 to 100 (else 1), and,
// for each record, the customer and the memory data set "Direcciones" with
// its postal and fiscal address blocks; a customer gone is skipped.
#pragma once

#include "framework/reports/ui/kxModulPageLabels.h"
#include "framework/reports/ui/kxLabelReports.h"

namespace sales {

class TdcClientes;

// A label design of one text of a memory data set (its field) over the
// label, as the program ships them.
QString DisenoEtiquetaTexto(const char* name, const char* dataSet, const char* field);

// The copies asked: 1 to 100, anything else 1.
int CopiasEtiquetaCliente(int copias);

class TqrEtiquetasClientesBase : public TkxAddressLabelsReport {
    Q_OBJECT
public:
    TqrEtiquetasClientesBase(QObject* owner, TkxConnection* connection, const QString& caption, bool conPresentador);

    void DefineQuery(TkxQueryMaker* maker) override;

    TdcClientes* dcClientes = nullptr;
};

} // namespace sales
