// The memo of a sales line ("Memo"): the line's Memo field in a notes
// editor, on the caller's lines. The window shares them: it follows their
// current line, its changes are saved with the caller's lines, and it
// closes with the caller. Its navigation moves through the caller's lines,
// beeping at either end. With a link component of another kind the window
// is empty.
//
// TqzMemoLineaVentas is that window; each kind of document has its own
// class, which only says which link components hand it its lines:
// TqzVE302M the delivery note's (the lines component, or the editing
// component whose lines these are), TqzVE202M (qzVE202M.h) the quote's or
// order's lines component.
#pragma once

#include "framework/windows/kxModulNotes.h"

namespace sales {

class TdcLineaVentas;

class TqzMemoLineaVentas : public TkxModuleFormNotes {
    Q_OBJECT
public:
    using TkxModuleFormNotes::TkxModuleFormNotes;
    void mfOnCreate() override;
    void Navigate(int kind) override;

    // The caller's lines; nullptr when the link component is of another kind.
    TdcLineaVentas* dcLineas = nullptr;

protected:
    // The lines the link component hands this window, or nullptr.
    virtual TdcLineaVentas* LineasDelVinculo(QObject* caller) const = 0;
};

class TqzVE302M : public TqzMemoLineaVentas {
    Q_OBJECT
public:
    using TqzMemoLineaVentas::TqzMemoLineaVentas;

protected:
    TdcLineaVentas* LineasDelVinculo(QObject* caller) const override;
};

} // namespace sales
