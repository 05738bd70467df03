// The warehouse record window (module code GN014): one warehouse of the
// company at a time, in the window's stored design. It opens on the
// warehouse the link names, else on the one shown when it was last closed.
// Typing a code moves to that warehouse and never renames the one shown; a
// warehouse that is not active shows "NO ACTIVO" in the information bar.
// Menu "Acci&ones": "Nuevo" (F6) and "Inpecciones" (the inspections of the
// warehouse, GN014I). The code field's button and "Buscar..." open the
// warehouse search (GN014B).
#pragma once

#include "framework/windows/kxUMFData.h"

namespace products {
class TdcAlmacenes;
}

class TField;

namespace masters {

// "Codigo Inexistente: "
extern const QString kCodigoInexistente;

class TqzGN014 : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    void mfOnCreate() override;
    void OpenData() override;
    void DataChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    // "Inpecciones": posts a warehouse being edited or inserted, then shows
    // its inspections modally.
    void ShowInspections();
    // The code typed into the code field (run after the field changed).
    void CodeTyped(const QString& code);

    products::TdcAlmacenes* dcAlmacenes = nullptr;
    // Existence checks of typed codes.
    products::TdcAlmacenes* dcAlmacenesCheck = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actInspecciones = nullptr;

private:
    void CodeChanged(TField* field);
    bool m_checking = false;
};

} // namespace masters
