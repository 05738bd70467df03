// The e-mail texts of one document kind (menu code GN046, opened with the
// kind as its link value): the company's texts of that kind by language,
// on the program's connection. A kind without texts gets its default texts
// when the window opens (opened without a kind, nothing is added); new rows
// belong to the kind.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TdcTextoEmails;

namespace masters {

class TqzGN046 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;

    TdcTextoEmails* TextoEmails() const { return m_textos; }
    // The document kind shown (the link value when the window opened).
    const QString& Documento() const { return m_documento; }

private:
    TdcTextoEmails* m_textos = nullptr;
    QString m_documento;
};

} // namespace masters
