// The supplier search "Buscar Proveedores" (menu "Compras > Proveedores >
// Buscar", code PV010), the look-up window of every supplier field: the
// company's suppliers found by a quick text or by the filters of a view.
// The text is looked for in the code, name, fiscal name, town, contact and
// alias, and, when longer than six characters, the tax identifier and the
// three phones; its blanks and "*" match any text, the user's "%" and "_"
// are themselves, and it only ever reaches the database as a bound value.
// "Estatus" "Solo Activos" leaves out suppliers that are "Baja". Opened as
// a look-up with a code, that code is searched at once, whatever the text
// and "Estatus" say. Choosing a row in a look-up gives back its code
// ("PK"); otherwise the supplier card opens on it. The menu "Proveedor"
// opens the card ("Ficha") or the explorer ("Explorar") on the current row.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace purchases {

class TdcProveedores;

// The LIKE pattern (escape "\") of the quick search: "%" + the trimmed
// text with "\", "%" and "_" escaped and every blank and "*" turned into
// "%" + "%".
QString ProveedoresSearchPattern(const QString& text);
// The columns the quick search compares for the text.
QStringList ProveedoresSearchColumns(const QString& text);

class TqzPV010 : public TkxModuleFind {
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

    TdcProveedores* dcProveedores = nullptr;
};

} // namespace purchases
