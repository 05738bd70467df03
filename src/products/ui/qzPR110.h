// The kit finder (PR110 "Buscar Conjuntos"): the products that have
// component rows, each once, found by a quick text over code, name, alias
// and reference or by the filter rows of a view; only the active ones
// unless "Estatus" says "Todos"; restricted kits never for a user without
// the right. In "LOOKUP" mode the chosen kit's code goes back ("PK");
// otherwise the kit window opens on it. The quick text reaches the database
// only bound, its "%" and "_" only text.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace products {

class TdcProductos;
class TdcProductosConjuntos;

class TqzPR110 : public TkxModuleFind {
    Q_OBJECT
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    TdcProductos* dcProductos = nullptr;
    TdcProductosConjuntos* dcConjuntos = nullptr;

private:
    void Abrir(const QString& className, bool modal);
};

} // namespace products
