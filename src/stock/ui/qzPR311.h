// "Buscar Entradas/Salidas" (PR311): the user's query over the journal
// headers, always kept to the journals of entries and exits (CodDiario 0).
// Opened to pick ("LOOKUP") a row gives back its key [CodDiario, Numero]
// and closes with OK; otherwise the row opens "Diario de Entradas/Salidas"
// (TqzPR310). TqzBuscarDiarios is what both journal find windows share
// (the regularisations' is TqzPR321).
#pragma once

#include "framework/windows/kxModulQry.h"

namespace stock {

class TdcDiarioMovProductosCab;

class TqzBuscarDiarios : public TkxModuleQuery {
    Q_OBJECT
public:
    using TkxModuleQuery::TkxModuleQuery;
    void BuildQuery() override;
    void OpenRecord() override;

    TdcDiarioMovProductosCab* dcCabecera = nullptr;

protected:
    // The title, the kind kept to and the journal window a row opens.
    void Preparar(const QString& titulo, int codDiario, const QString& ventana);

private:
    int m_codDiario = 0;
    QString m_ventana;
};

class TqzPR311 : public TqzBuscarDiarios {
    Q_OBJECT
public:
    using TqzBuscarDiarios::TqzBuscarDiarios;
    void mfOnCreate() override;
};

} // namespace stock
