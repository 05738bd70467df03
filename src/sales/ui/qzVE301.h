// The delivery-note find window (VE301 "Buscar Albaranes Ventas"), with the
// totals and line count of each note from the notes' totals view.
#pragma once

#include "documents/ui/documentsFind.h"

namespace sales {

class TdcAlbaranesVentasCab;

class TqzVE301 : public documents::TqzDocumentosFind {
public:
    using documents::TqzDocumentosFind::TqzDocumentosFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;

    TdcAlbaranesVentasCab* dcAlbaranes = nullptr;

protected:
    documents::TDocumentosFind Busqueda() const override;
};

} // namespace sales
