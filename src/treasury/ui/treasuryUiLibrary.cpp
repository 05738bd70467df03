#include "treasury/ui/treasuryUiLibrary.h"

#include "accounting/ui/accountingUiLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "treasury/qzOperacionesEfectos.h"
#include "treasury/treasuryLibrary.h"
#include "treasury/ui/qzCA001.h"
#include "treasury/ui/qzCA003.h"
#include "treasury/ui/qzCA340.h"
#include "treasury/ui/qzCA340A.h"
#include "treasury/ui/qzCA340B.h"
#include "treasury/ui/qzCA340D.h"
#include "treasury/ui/qzCA341.h"
#include "treasury/ui/qrCheques.h"
#include "treasury/ui/qzCA003M.h"
#include "treasury/ui/qzCA005.h"
#include "treasury/ui/qzCA400Base.h"
#include "treasury/ui/qzCA401.h"
#include "treasury/ui/qzCA401D.h"
#include "treasury/ui/qzCA620.h"
#include "treasury/ui/qzCA643.h"
#include "treasury/ui/qzCA644.h"
#include "treasury/ui/qzCA701.h"
#include "treasury/ui/qzCA702.h"
#include "treasury/ui/qzCA640.h"
#include "treasury/ui/qzCA640A.h"
#include "treasury/ui/qzCA640B.h"
#include "treasury/ui/qzCA640C.h"
#include "treasury/ui/qzCA641.h"
#include "treasury/ui/qzCA420.h"
#include "treasury/ui/qzCA426.h"
#include "treasury/ui/qzCA428.h"
#include "treasury/ui/qzCA625.h"
#include "treasury/ui/qzCA625D.h"
#include "treasury/ui/qrEdicionRecibos.h"
#include "treasury/ui/qzCX002.h"
#include "treasury/ui/qzCX010.h"
#include "treasury/ui/qzCX010D.h"
#include "treasury/ui/qzCX010I.h"
#include "treasury/ui/qzCX015.h"
#include "treasury/ui/qzCX020.h"
#include "treasury/ui/qzCX030.h"

#include <QTimer>

namespace treasury {

namespace {

// The receivable bill window shown modally for the bill operations (the
// receipt on account): on the bill `numero`, or on a new bill that
// `alAnadir` fills once the window has started it; whether it was saved or
// deleted there and the number of the last bill saved.
TVentanaEfecto MostrarEfectoACobrar(int numero, const std::function<void(portfolio::TdcEfectos&)>& alAnadir)
{
    TVentanaEfecto resultado;
    auto* w = dynamic_cast<TqzCA601*>(CreateModule(QStringLiteral("TqzCA601")));
    if (!w) return resultado;
    if (numero != 0) {
        w->Link().InputValue = Variant(numero);
        w->Link().SetInputKind(QStringLiteral("PK"));
    }
    TDataSet* ds = w->dcEfectos->Query();
    const auto guardado = ds->AfterPost;
    ds->AfterPost = [&resultado, guardado](TDataSet* d) {
        if (guardado) guardado(d);
        resultado.Guardado = true;
        resultado.Numero = d->FieldByName(QStringLiteral("Numero"))->AsInteger();
    };
    const auto borrado = ds->AfterDelete;
    ds->AfterDelete = [&resultado, borrado](TDataSet* d) {
        if (borrado) borrado(d);
        resultado.Borrado = true;
    };
    if (numero == 0 && alAnadir)
        QTimer::singleShot(0, w, [w, alAnadir] {
            w->NewRecord();
            if (w->dcEfectos->GetState() == TDataSetState::Insert) alAnadir(*w->dcEfectos);
        });
    w->ShowModuleModal();
    FreeModule(w);
    return resultado;
}

void Register()
{
    MostrarEfectoACobrarHook() = &MostrarEfectoACobrar;
    // The bill to pay and to collect, with the dialogs of their
    // collection or payment and of a return unpaid.
    RegisterModuleClass<TqzCA401>();
    RegisterModuleClass<TqzCA601>();
    RegisterModuleClass<TqzCA401D>();
    RegisterModuleClass<TqzCA401I>();
    // The bank card and listing, and the bill finders.
    RegisterModuleClass<TqzCA001>();
    RegisterModuleClass<TqzCA003>();
    RegisterModuleClass<TqzCA003M>();
    RegisterModuleClass<TqzCA005>();
    RegisterModuleClass<TqzCA402>();
    RegisterModuleClass<TqzCA602>();
    // The bill utilities: cancel chosen bills, delete cancelled ones.
    RegisterModuleClass<TqzCA702>();
    RegisterModuleClass<TqzCA701>();
    // The collected bills to register unpaid.
    RegisterModuleClass<TqzCA643>();
    // The cash desk's bill selections.
    RegisterModuleClass<TqzCA644>();
    RegisterModuleClass<TqzCA644C>();
    RegisterModuleClass<TqzCA644P>();
    // The receivables portfolio listed.
    RegisterModuleClass<TqzCA620>();
    // The collection remittances: the window, its wizard, list, dialogs
    // and finder.
    RegisterModuleClass<TqzCA640>();
    RegisterModuleClass<TqzCA640A>();
    RegisterModuleClass<TqzCA640B>();
    RegisterModuleClass<TqzCA640C>();
    RegisterModuleClass<TqzCA640D>();
    RegisterModuleClass<TqzCA641>();
    // The portfolio reports: the payments list, the portfolio lists, the
    // amounts by due period and the reconciliation with the accounts.
    RegisterModuleClass<TqzCA420>();
    RegisterModuleClass<TqzCA625D>();
    RegisterModuleClass<TqzCA425D>();
    RegisterModuleClass<TqzCA625>();
    RegisterModuleClass<TqzCA425>();
    RegisterModuleClass<TqzCA426>();
    // The financial plan and its periodic items.
    RegisterModuleClass<TqzCA428>();
    RegisterModuleClass<TqzCA428P>();
    // The cash desks: their tables, the count, and the movements by hand
    // with their docked lists.
    RegisterModuleClass<TqzCX002>();
    RegisterModuleClass<TqzCX004>();
    RegisterModuleClass<TqzCX005>();
    RegisterModuleClass<TqzCX030>();
    RegisterModuleClass<TqzCX011>();
    RegisterModuleClass<TqzCX012>();
    RegisterModuleClass<TqzCX010D>();
    RegisterModuleClass<TqzCX010E>();
    RegisterModuleClass<TqzCX015>();
    RegisterModuleClass<TqzCX002U>();
    RegisterModuleClass<TqzCX010I>();
    RegisterModuleClass<TqzCX020>();
    // The receipts of bills to collect, chosen or of one remittance.
    RegisterModuleClass<TqzCA621>();
    RegisterModuleClass<TqzCA630C>();
    // The payment remittances, their bill selection and dialogs.
    RegisterModuleClass<TqzCA340>();
    RegisterModuleClass<TqzCA340A>();
    RegisterModuleClass<TqzCA340D>();
    RegisterModuleClass<TqzCA340E>();
    RegisterModuleClass<TqzCA340B>();
    RegisterModuleClass<TqzCA341>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("treasury_ui"),
                                    nullptr,
                                    &Register,
                                    {&Library(), &accounting::UiLibrary(), &FrameworkReportsUiLibrary(),
                                     &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace treasury
