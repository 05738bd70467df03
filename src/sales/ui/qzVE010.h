// The customer search (menu "Ventas > Clientes > Buscar", code VE010): the
// company's customers found by a quick text or by the filters of a view;
// prospects (negative codes) never. A text of digits is the customer's
// code; any other text is looked for in the name, fiscal name, town,
// contact and alias, and, when longer than five characters, the tax
// identifier: its blanks match any text, and it only ever reaches the
// database as a bound value. "Estatus" "Solo Activos" leaves out inactive
// customers; a user limited to his own sales agent's customers sees only
// those, in every mode. In "LOOKUP" or multi-select use the chosen code
// goes back ("PK"), or the codes of several selected rows ("MS");
// otherwise the customer card opens on it. The menu "Cliente" opens the
// card ("Ficha") or the explorer ("Explorar") on the current row.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace sales {

class TdcClientes;

// The LIKE pattern of the quick search: "%" + the trimmed text with every
// blank and "*" turned into "%" + "%".
QString ClientesSearchPattern(const QString& text);

class TqzVE010Base : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    // The card, and the explorer, on the current row.
    void Ficha();
    void Explorar();
    // The code of the current row (Null without rows).
    Variant CurrentCode() const;

    TdcClientes* dcClientes = nullptr;
};

class TqzVE010 : public TqzVE010Base {
public:
    using TqzVE010Base::TqzVE010Base;
    void mfOnCreate() override;
};

} // namespace sales
