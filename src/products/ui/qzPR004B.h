// The category finder (module code PR004B, "Buscar Categorias"): the quick
// text, its blanks as any text, is looked for anywhere in the code or the
// description (bound, never written into the statement; a typed "%" or "_"
// stands for itself); the advanced mode takes the view's filters. A key
// handed in places the cursor on that category. In LOOKUP mode the chosen
// category's code comes back as the "PK" result; otherwise choosing does
// nothing.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace products {

class TdcProductosCategorias;

// The LIKE pattern of the quick text: "\", "%" and "_" escaped with "\",
// each blank any text, wrapped in "%" ("01 mesa" gives "%01%mesa%").
QString CategoriasSearchPattern(const QString& text);

class TqzPR004B : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    TdcProductosCategorias* dcCategorias = nullptr;
};

} // namespace products
