// What the sales selection wizards share: the list of what a run did,
// shown modally from its class, and the delivery note of a result row,
// handed back to a picker's caller or opened in its window.
#pragma once

#include "framework/data/kxMessages.h"
#include "framework/data/kxVariant.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

#include <QString>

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

} // namespace sales
