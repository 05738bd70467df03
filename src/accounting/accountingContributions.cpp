/*
 * Holds three callbacks, each in a function-local static created at first use, so registration
 * order does not matter. Registering again replaces the earlier callback. Getters return the slot
 * itself; callers test it before calling, because an empty std::function throws
 * std::bad_function_call.
 */
#include "accounting/accountingContributions.h"

namespace accounting {

namespace {
TClonarIntracomunitario& Clonar()
{
    static TClonarIntracomunitario clonar;
    return clonar;
}
TEditorFacturaLinea& Editor()
{
    static TEditorFacturaLinea editor;
    return editor;
}

TAnularRegistroSII& Anulador()
{
    static TAnularRegistroSII anular;
    return anular;
}
} // namespace

void RegisterEditorFacturaLinea(TEditorFacturaLinea editor) { Editor() = std::move(editor); }
const TEditorFacturaLinea& EditorFacturaLinea() { return Editor(); }
void RegisterAnularRegistroSII(TAnularRegistroSII anular) { Anulador() = std::move(anular); }
const TAnularRegistroSII& AnularRegistroSII() { return Anulador(); }

void RegisterClonarIntracomunitario(TClonarIntracomunitario clonar)
{
    Clonar() = std::move(clonar);
}

const TClonarIntracomunitario& ClonarIntracomunitario()
{
    return Clonar();
}

} // namespace accounting
