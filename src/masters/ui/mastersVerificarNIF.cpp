/*
 * Opens the check window by class name, hands it its input as one list and turns the modal result
 * into a bool; false also covers a window that could not be created.
 */
#include "masters/ui/mastersVerificarNIF.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"

namespace masters {

bool VerificarNIFFicha(QObject* caller, const Variant& tipoNIF, const QString& nif, const QString& nombreFiscal,
                       const QString& nombre)
{
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVerificarNIF"), caller);
    if (!w) return false;
    // Frees the window on every way out, an exception from the modal call included.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    const QString fiscal = nombreFiscal.trimmed();
    // A fiscal name of only blanks counts as missing: "  " with the name " Ana " sends "Ana".
    w->Link().InputValue = Variant(VariantList{tipoNIF, Variant(nif.trimmed()),
                                               Variant(fiscal.isEmpty() ? nombre.trimmed() : fiscal),
                                               Variant(RestrictedAreaOpen())});
    return w->ShowModuleModal() == mrOk;
}

} // namespace masters
