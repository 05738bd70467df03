// "Buscar Albaranes Compras" (PV301, Compras › Albaranes › Buscar): the
// find window of purchase delivery notes, with each note's amount and line
// count read from its kept totals (VistaAlbaranesComprasTotales). The
// simple search finds the words' prefix in the number, the supplier's name
// or the supplier's note number and, for a text of digits, the notes of the
// supplier with that code too; the text reaches the database only as a
// bound value, its "%" and "_" standing for themselves. A row chosen in the
// "LOOKUP" mode (the note window's Find) is the note's key; otherwise it
// opens "Albarán Compra" (TqzPV302) on the note.
#pragma once

#include "documents/ui/documentsFind.h"

namespace purchases {

class TdcAlbaranesComprasCab;

class TqzPV301 : public documents::TqzDocumentosFind {
    Q_OBJECT
public:
    using documents::TqzDocumentosFind::TqzDocumentosFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;

    TdcAlbaranesComprasCab* dcAlbaranes = nullptr;

protected:
    documents::TDocumentosFind Busqueda() const override;
};

} // namespace purchases
