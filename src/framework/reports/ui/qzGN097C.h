// The format finder: the document print formats in a grid by code, read
// only; opened to pick ("LOOKUP"), "  OK  " or Enter hands back the code of
// the current format.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TdcFormatosDocumentosCab;

class TqzGN097C : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;

    TdcFormatosDocumentosCab* Formatos() const { return m_formatos; }

private:
    TdcFormatosDocumentosCab* m_formatos = nullptr;
};
