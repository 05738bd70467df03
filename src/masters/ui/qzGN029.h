// The translation window (menu code GN029): every base text with a column
// per language, edited in place; a row's post writes the base text and its
// translations, a row's delete removes the base text. Opened with a text as
// link value, it stands on that text or offers to add it.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace masters {

class TqzTextos;

class TqzGN029 : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void ModuleShown() override;

    // The link value's text: located, or (when missing and the user agrees)
    // a new row with it.
    void OpenWithText(const QString& text);

    TqzTextos* Textos() const { return m_textos; }

private:
    void BuildColumns();

    TqzTextos* m_textos = nullptr;
    bool m_linkDone = false;
};

} // namespace masters
