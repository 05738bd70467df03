// What the sales selection wizards share: the list of what a run did,
// shown modally from its class, the values of the ticked rows, and the
// delivery note or quote/order of a result row, handed back to a picker's
// caller or opened in its window.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxVariant.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulQryWizard.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

#include <QString>
#include <QStringList>

namespace sales {

// A list window created from its class (it is no menu window), set up by
// `preparar`, shown modally and freed.
template <class TLista, class FPreparar>
void MostrarListaModal(QObject* owner, const QString& clase, FPreparar&& preparar)
{
    auto* lista = new TLista(owner);
    lista->SetClassName(clase);
    lista->AfterConstruction();
    try {
        preparar(lista);
        lista->ShowModuleModal();
    } catch (...) {
        FreeModule(lista);
        throw;
    }
    FreeModule(lista);
}

// The delivery note of a result row: as the link result with OK when the
// wizard serves as a picker, else opened in the note window.
inline void AbrirAlbaranDeFila(TkxModuleForm& asistente, const Variant& numero, bool comoSelector)
{
    if (comoSelector) {
        asistente.Link().ResultValue = numero;
        asistente.Link().SetResultKind(QStringLiteral("PK"));
        asistente.SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE302"), &asistente);
    window->Link().InputValue = numero;
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

// A result list over its caller's set: shown read-only in the grid from
// the first row, neither posted nor closed by the list.
inline void MostrarConjuntoDelLlamador(TkxModuleFormGrid& lista, TDataSet* conjunto)
{
    lista.SetSharedDataSet(true);
    lista.SetDataSet(conjunto);
    lista.SetGridDataSet(conjunto);
    if (conjunto && conjunto->Active()) conjunto->First();
}

// The text of one column of each ticked row of the wizard's result, in the
// selection's order (by the rows' keys), read before a run takes the
// database.
inline QStringList ValoresMarcados(TkxModuleQueryWizard& asistente, const QString& campo)
{
    QStringList valores;
    TDataSet* ds = asistente.ResultDataSet();
    for (int i = 0; ds && i < asistente.Selection().GetCount(); ++i)
        if (asistente.Selection().GotoBookmark(asistente.Selection().GetItem(i))) valores << ds->FieldByName(campo)->AsString();
    return valores;
}

// The quote or order of a result row: its key [TipoDoc, Numero] as the link
// result with OK when the window serves as a picker, else opened in the
// order window.
inline void AbrirDocumentoDeFila(TkxModuleForm& ventana, int tipoDoc, const QString& numero, bool comoSelector)
{
    const Variant clave = VarArrayOf({Variant(tipoDoc), Variant(numero)});
    if (comoSelector) {
        ventana.Link().ResultValue = clave;
        ventana.Link().SetResultKind(QStringLiteral("PK"));
        ventana.SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE202"), &ventana);
    window->Link().InputValue = clave;
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
