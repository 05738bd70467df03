// The template finder ("Buscar Plantillas Variantes"): the simple search
// matches templates whose code or description holds the words typed in
// that order ("*" as any text), the text reaching SQL only as a bound
// value. In LOOKUP mode the chosen template's code goes back to the caller;
// otherwise it opens in the template window (TqzPR035).
#pragma once

#include "framework/windows/kxModulFind.h"

namespace products {

class TdcProductosVariantesPlantillas;

// The LIKE pattern of a typed text: "*" as "%", blanks (after trimming) as
// "%", wrapped in "%"; backslashes and underscores are taken literally.
QString PatronPlantillas(const QString& text);

class TqzPR035B : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    TdcProductosVariantesPlantillas* dcPlantillas = nullptr;
};

} // namespace products
