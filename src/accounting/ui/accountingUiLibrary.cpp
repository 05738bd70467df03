#include "accounting/ui/accountingUiLibrary.h"

#include "accounting/accountingLibrary.h"
#include "accounting/qmZEV.h"
#include "accounting/qzZEVPlanContable.h"
#include "accounting/ui/qzCA642.h"
#include "accounting/ui/qzZEV500.h"
#include "accounting/ui/qzZEV511.h"
#include "accounting/ui/qzZEV511E.h"
#include "accounting/ui/qzZEV511I.h"
#include "accounting/ui/qzZEV511R.h"
#include "accounting/ui/qzZEV511S.h"
#include "accounting/ui/qzZEV512.h"
#include "accounting/ui/qzZEV512C.h"
#include "accounting/ui/qzZEV512D.h"
#include "accounting/ui/qzZEV512M.h"
#include "accounting/ui/qzZEV520.h"
#include "accounting/ui/qzZEV521.h"
#include "accounting/ui/qzZEV521D.h"
#include "accounting/ui/qzZEV521E.h"
#include "accounting/ui/qzZEV522.h"
#include "accounting/ui/qzZEV531.h"
#include "accounting/ui/qzZEV531P2.h"
#include "accounting/ui/qzZEV531Punteo.h"
#include "accounting/ui/qzZEV533.h"
#include "accounting/ui/qzZEV541.h"
#include "accounting/ui/qzZEV541D.h"
#include "accounting/ui/qzZEV582.h"
#include "accounting/ui/qzZEVGruposAnaliticos.h"
#include "accounting/ui/qzZEVNiveles.h"
#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "app/pcRecalculos.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/ui/mastersUiLibrary.h"
#include "masters/ui/qzGN901B.h"

#include <QApplication>
#include <QInputDialog>

namespace accounting {

namespace {

void Register()
{
    // The diagnosis of draft entries, opened modally where a process needs
    // the drafts passed to the journal first.
    RegisterModuleClass<TqzZEV522>();
    AbrirDiagnosisBorrador() = [] {
        TkxModuleForm* window = CreateModule(QStringLiteral("TqzZEV522"));
        struct TLiberar {
            TkxModuleForm* window;
            ~TLiberar() { FreeModule(window); }
        } liberar{window};
        window->ShowModuleModal();
    };
    // The chart of accounts (menu Contable > Cuentas > Plan Contable) on its
    // base.
    RegisterModuleClass<TqzZEV500pc>();
    RegisterModuleClass<TqzZEV500>();
    // The account card, its bills and the chart's export and import.
    RegisterModuleClass<TqzZEV511>();
    RegisterModuleClass<TqzZEV511R>();
    RegisterModuleClass<TqzZEV511E>();
    RegisterModuleClass<TqzZEV511I>();
    // The account search (Contable › Cuentas › Buscar), the level selector,
    // the sub-accounts' multiple selection, and the finders that the
    // account and centre fields name as their lookup windows.
    RegisterModuleClass<TqzZEV512>();
    RegisterModuleClass<TqzZEVNiveles>();
    // The analytic groups, which the company editor's "Grupos" button opens.
    RegisterModuleClass<TqzZEVGruposAnaliticos>();
    masters::TGN901B::AnalyticGroupsDialogHook() = [](const QString& grupos) { return ElegirGruposAnaliticos(grupos); };
    RegisterModuleClass<TqzZEV512M>();
    RegisterModuleClass<TqzZEV512D>();
    RegisterModuleClass<TqzZEV512C>();
    RegisterModuleClass<TqzZEV582>();
    // The monthly balances of an account and the drill-down into the posted
    // lines behind a balance.
    RegisterModuleClass<TqzZEV511S>();
    RegisterModuleClass<TqzZEV541D>();
    RegisterModuleClass<TqzZEV541DCuenta>();
    // The trial balance (Contable › Saldos › Balance Sumas y Saldos) and
    // the balance listing (Contable › Saldos › Listado de Saldos).
    RegisterModuleClass<TqzZEV541>();
    RegisterModuleClass<TqzZEV543>();
    // The print options of the account statement and its open items.
    RegisterModuleClass<TqzZEV531P2>();
    RegisterModuleClass<TqzZEV533>();
    // The entries: the entry window (Contable › Asientos › Entrar), their
    // search (Contable › Asientos › Buscar) and the copy of one.
    RegisterModuleClass<TqzZEV521>();
    RegisterModuleClass<TqzZEV520>();
    RegisterModuleClass<TqzZEV521D>();
    // The bills a hand-typed entry settles, chosen among the pending bills
    // of the line's account.
    RegisterModuleClass<TqzCA642>();
    RegisterModuleClass<TqzCA642C>();
    RegisterModuleClass<TqzCA642P>();
    // The bills of a line's account, from the journal-entry window.
    RegisterModuleClass<TqzZEV521E>();
    // The account statement (Contable › Histórico › Extractos), its
    // restricted form of the customer and supplier windows, and its ticking
    // panel.
    RegisterModuleClass<TqzZEV531>();
    RegisterModuleClass<TqzZEV531D>();
    RegisterModuleClass<TqzZEV531Punteo>();
    // The entries a posting run generated.
    RegisterModuleClass<TqzZEVResultadoAsientos>();
    // The default centre asked when analytics is switched on.
    SetPreguntaCentroPresenter([](const TPreguntaCentroAnalitica& pregunta) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), pregunta.Caption, pregunta.Prompt,
                                                   QLineEdit::Normal, pregunta.Propuesta, &ok);
        if (!ok) return std::nullopt;
        return text;
    });
    // The rebuild of the balances, in the recalculation window's row
    // "Contable" (the window and its registry belong to the administration).
    app::RegisterRecalculation(QStringLiteral("RegenerarVistasSaldos"), &RegenerarVistasSaldos);
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("accounting_ui"), nullptr, &Register,
                                    {&Library(), &masters::UiLibrary(), &FrameworkReportsUiLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace accounting
