#include "tax/ui/taxUiLibrary.h"

#include "accounting/accountingContributions.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "tax/taxLibrary.h"
#include "tax/ui/qzGN201.h"
#include "tax/ui/qzZEV561.h"
#include "tax/ui/qzZEV561C.h"
#include "tax/ui/qzZEV561CI.h"
#include "tax/ui/qzZEV561L.h"
#include "tax/ui/qzZEV561LS.h"
#include "tax/ui/qzZEV561V.h"
#include "tax/ui/qzZEV562.h"
#include "tax/ui/qzZEV563.h"
#include "tax/ui/qzZEV564.h"
#include "tax/ui/qzZEV568.h"
#include "tax/ui/qzZEV568A.h"
#include "tax/ui/qzZEV568L.h"
#include "tax/ui/qzZEV568M.h"
#include "tax/ui/qzZEV568M3.h"
#include "tax/ui/qzZEV568R.h"
#include "tax/ui/qzZEV569.h"
#include "tax/ui/MailMergePdf.h"
#include "tax/ui/qzZEV570.h"
#include "tax/ui/qzZEV571.h"
#include "tax/ui/qzZEV576PC.h"
#include "tax/ui/qzZEV572.h"
#include "tax/ui/qzZEV576.h"
#include "tax/ui/qzZEV574.h"
#include "tax/ui/qzZEV577.h"
#include "tax/ui/qzZEV590.h"
#include "tax/ui/siiLlamadasGui.h"

namespace tax {

namespace {

void Register()
{
    // The tax agency's library is called off the main thread, the windows
    // kept alive meanwhile.
    InstalarEjecutorLlamadasSII();
    // The invoice of the received book and of the issued book.
    RegisterModuleClass<TqzZEV561>();
    RegisterModuleClass<TqzZEV565>();
    // Docked in them: the bills and the cash-basis rows of the invoice.
    RegisterModuleClass<TqzZEV561C>();
    RegisterModuleClass<TqzZEV561CI>();
    // and the bases of each book.
    RegisterModuleClass<TqzZEV561LR>();
    RegisterModuleClass<TqzZEV561LE>();
    // The invoice's submissions to the SII (SII › Histórico de Envios).
    RegisterModuleClass<TqzZEV561LS>();
    // The invoice's PDF (Factura › PDF).
    RegisterModuleClass<TqzZEV561V>();
    // The searches of each book (Impuestos › Facturas Recibidas / Emitidas).
    RegisterModuleClass<TqzZEV562>();
    RegisterModuleClass<TqzZEV566>();
    // The books' listings; the "D" twins are made by class by other screens.
    RegisterModuleClass<TqzZEV563>();
    RegisterModuleClass<TqzZEV567>();
    // The paid and collected invoices, and the cash-basis comparison.
    RegisterModuleClass<TqzZEV572>();
    RegisterModuleClass<TqzZEV573>();
    RegisterModuleClass<TqzZEV574>();
    RegisterModuleClass<TqzZEV575>();
    // The invoices sent to the SII (Impuestos › SII › Envío Facturas).
    RegisterModuleClass<TqzZEV576>();
    // The Intrastat declaration (Impuestos › Declaración › Intrastat).
    RegisterModuleClass<TqzGN201>();
    // The withholdings' check, its docked grids and its invoices' detail.
    RegisterModuleClass<TqzZEV564>();
    RegisterModuleClass<TqzZEV564F>();
    RegisterModuleClass<TqzZEV564C>();
    RegisterModuleClass<TqzZEV564D>();
    // The VAT settlement's check, its docked grids, the books' listings its
    // rows open, its entry and its period closing.
    RegisterModuleClass<TqzZEV568>();
    RegisterModuleClass<TqzZEV568SF>();
    RegisterModuleClass<TqzZEV568RF>();
    RegisterModuleClass<TqzZEV568SC>();
    RegisterModuleClass<TqzZEV568RC>();
    RegisterModuleClass<TqzZEV563D>();
    RegisterModuleClass<TqzZEV567D>();
    RegisterModuleClass<TqzZEV568A>();
    RegisterModuleClass<TqzZEV568C>();
    RegisterModuleClass<TqzZEV568M3>();
    RegisterModuleClass<TqzZEV568L>();
    RegisterModuleClass<TqzZEV568R>();
    RegisterModuleClass<TqzZEV568M>();
    RegisterModuleClass<TqzZEV568MR>();
    RegistrarVentanaIncidencias();
    // The yearly declaration of operations with third parties, its list,
    // the letters' options and the letters' PDF writer.
    RegisterModuleClass<TqzZEV569>();
    RegisterModuleClass<TqzZEV569L>();
    RegisterModuleClass<TqzZEV569C>();
    RegistrarCartasPdf();
    // Form 349 (Impuestos › Declaración › Declaración 349): the period, the
    // declared list and the file options.
    RegisterModuleClass<TqzZEV570>();
    RegisterModuleClass<TqzZEV570L>();
    RegisterModuleClass<TqzZEV570M>();
    // The reconciliation with the SII (Impuestos › SII › Conciliar y Cuadre
    // Facturas): the year, months and book, and the result.
    RegisterModuleClass<TqzZEV577>();
    RegisterModuleClass<TqzZEV577L>();

    // The yearly cash receipts for the SII (Impuestos › SII › Envío Cobros
    // en Metálico): the year and its list.
    RegisterModuleClass<TqzZEV571>();
    RegisterModuleClass<TqzZEV571L>();

    // The SII's payments and collections under the cash criterion
    // (Impuestos › SII › Envío Pagos/Cobros (C. Caja)) and their list.
    RegisterModuleClass<TqzZEV576PC>();
    RegisterModuleClass<TqzZEV576PCL>();
    // The check of a tax identifier at the agency, which the windows of
    // customers, suppliers, accounts and book invoices open by the name
    // "TqzVerificarNIF".
    RegisterModuleClass<TqzZEV590>();
    RegisterModuleClass<TqzZEV590>(QStringLiteral("TqzVerificarNIF"));

    // The entry editing's invoice of a line: the window of its book,
    // created for the one opening and freed after it.
    accounting::RegisterEditorFacturaLinea([](accounting::TFacturaLineaAsiento& factura) {
        auto* window = dynamic_cast<TqzZEV561*>(
            CreateModule(factura.Emitida ? QStringLiteral("TqzZEV565") : QStringLiteral("TqzZEV561")));
        if (!window) return;
        struct TLiberar {
            TkxModuleForm* window;
            ~TLiberar() { FreeModule(window); }
        } liberar{window};
        window->EntradaDesdeAsiento(factura);
    });
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("tax_ui"), nullptr, &Register,
                                    {&Library(), &FrameworkWindowsLibrary(), &FrameworkReportsUiLibrary()}};
    return library;
}

} // namespace tax
