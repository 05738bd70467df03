/*
 * Edits the Memo field of a sales line directly on the caller's own data set. mfOnCreate asks the
 * virtual LineasDelVinculo for the lines and binds the notes editor to them, and Navigate moves
 * that same data set, so the caller's current line moves too.
 */
#include "sales/ui/qzVE302M.h"

#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDlgs.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"

namespace sales {

void TqzMemoLineaVentas::mfOnCreate()
{
    TkxModuleFormNotes::mfOnCreate();
    dcLineas = LineasDelVinculo(Link().Caller.data());
    // With no lines nothing is bound, and dcLineas stays null, which Navigate tests for.
    if (!dcLineas) return;
    SetTitle(QStringLiteral("Memo"));
    SetCaptionFields(QStringLiteral("Numero;Linea;Producto"));
    DataSets().Add(dcLineas->Query());
    SetDataSet(dcLineas->Query());
    SetSharedDataSet(true);
    SetCloseWithCaller(true);
    SetNotesField(QStringLiteral("Memo"));
    SetNotesDataSet(dcLineas->Query());
}

void TqzMemoLineaVentas::Navigate(int kind)
{
    TDataSet* ds = dcLineas ? dcLineas->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        WarningBeep();
        return;
    }
    // 0 is first, 1 previous, 2 next and 3 last; other values do nothing.
    switch (kind) {
    case 0: ds->First(); break;
    case 1:
        ds->Prior();
        if (ds->Bof()) WarningBeep();
        break;
    case 2:
        ds->Next();
        if (ds->Eof()) WarningBeep();
        break;
    case 3: ds->Last(); break;
    default: break;
    }
}

TdcLineaVentas* TqzVE302M::LineasDelVinculo(QObject* caller) const
{
    // The link may hold the lines themselves or the editing component that has them. dynamic_cast
    // gives null for a null or unrelated caller, so both end in nullptr.
    if (auto* lineas = dynamic_cast<TdcAlbaranesVentasLin*>(caller)) return lineas;
    if (auto* edicion = dynamic_cast<TpcEdicionAlbaranesVentas*>(caller)) return edicion->Lin();
    return nullptr;
}

} // namespace sales
