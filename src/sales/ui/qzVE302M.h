// The memo of a delivery-note line ("Memo"): the line's Memo field in a
// notes editor, on the caller's lines (its link component: the lines
// component, or the editing component whose lines these are). It shares
// them: it follows their current line, its changes are saved with the
// caller's lines, and it closes with the caller. Its navigation moves
// through the caller's lines, beeping at either end. With any other link
// component the window is empty.
#pragma once

#include "framework/windows/kxModulNotes.h"

namespace sales {

class TdcAlbaranesVentasLin;

class TqzVE302M : public TkxModuleFormNotes {
    Q_OBJECT
public:
    using TkxModuleFormNotes::TkxModuleFormNotes;
    void mfOnCreate() override;
    void Navigate(int kind) override;

    TdcAlbaranesVentasLin* dcLineas = nullptr;
};

} // namespace sales
