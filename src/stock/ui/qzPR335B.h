// "Buscar Traspasos de Almacenes" (PR335B, Almacén › Traspasos › Buscar):
// the transfers found by a text whose words stand, in their order, in the
// number, the external document or the comment (the text only ever bound,
// never written into the SQL), or by the user's filters; newest first. A
// row opens "Traspasos" (TqzPR335), or, picked from a transfer window
// ("LOOKUP"), gives back its number. Opened by "Preparar Traspaso" it lists
// only the transfers in edition and searches at once.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace stock {

class TdcTraspasosProductosCab;

class TqzPR335B : public TkxModuleFind {
    Q_OBJECT
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    TdcTraspasosProductosCab* dcCabecera = nullptr;
    bool SoloPendientes() const;

private:
    bool m_pendientesMostrados = false;
};

} // namespace stock
