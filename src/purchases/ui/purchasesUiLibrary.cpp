#include "purchases/ui/purchasesUiLibrary.h"

#include "documents/ui/documentsUiLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/ui/mastersUiLibrary.h"
#include "products/ui/productsUiLibrary.h"
#include "stock/ui/stockUiLibrary.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV002E.h"
#include "purchases/ui/qzPV002H.h"
#include "purchases/ui/qzPV002M.h"
#include "purchases/ui/qzPV002T.h"
#include "purchases/ui/qzPV003.h"
#include "purchases/ui/qzPV005.h"
#include "purchases/ui/qzPV006.h"
#include "purchases/ui/qzPV007.h"
#include "purchases/ui/qzPV008.h"
#include "purchases/ui/qzPV009.h"
#include "purchases/ui/qzPV010.h"
#include "purchases/ui/qzPV015.h"
#include "purchases/ui/qzPV020.h"
#include "purchases/ui/qzPV021.h"
#include "purchases/ui/qzPV022.h"
#include "purchases/ui/qzPV031.h"
#include "purchases/ui/qzPV032.h"
#include "purchases/ui/qzPV070.h"
#include "purchases/ui/qzPV072.h"
#include "purchases/ui/qzPV102.h"
#include "purchases/ui/qzPV102B.h"
#include "purchases/ui/qzPV202.h"
#include "purchases/ui/qzPV202B.h"
#include "purchases/ui/qzPV202L.h"
#include "purchases/ui/qzPV296.h"
#include "purchases/ui/qzPV401.h"
#include "purchases/ui/qzPV402.h"
#include "purchases/ui/qzPV402C.h"
#include "purchases/ui/qzPV402D.h"
#include "purchases/ui/qzPV403.h"
#include "purchases/ui/qzPV410.h"
#include "purchases/ui/qzPV200Base.h"
#include "purchases/ui/qzPV202C.h"
#include "purchases/ui/qzPV301.h"
#include "purchases/ui/qzPV302.h"
#include "purchases/ui/qzPV302A.h"
#include "purchases/ui/qzPV302C.h"
#include "purchases/ui/qzPV302D.h"
#include "purchases/ui/qzPV302H.h"
#include "purchases/ui/qzPV302DI.h"
#include "purchases/ui/qzPV302E.h"
#include "purchases/ui/qzPV302I.h"
#include "purchases/ui/qzPV302P.h"
#include "purchases/ui/qzPV302T.h"
#include "purchases/ui/qzPV320.h"
#include "purchases/ui/qzPV391.h"
#include "purchases/ui/qzPV405.h"
#include "purchases/ui/qzPV412.h"
#include "purchases/ui/qzPV413.h"
#include "purchases/ui/qzPV120.h"
#include "purchases/ui/qzPV505.h"

namespace purchases {

namespace {

void Register()
{
    // The supplier card, the dialog of its model and the supplier search.
    RegisterModuleClass<TqzPV002>();
    RegisterModuleClass<TqzPV002M>();
    RegisterModuleClass<TqzPV010>();
    // The windows over a supplier's rows and the categories.
    RegisterModuleClass<TqzPV003>();
    RegisterModuleClass<TqzPV005>();
    RegisterModuleClass<TqzPV006>();
    RegisterModuleClass<TqzPV007>();
    RegisterModuleClass<TqzPV008>();
    RegisterModuleClass<TqzPV009>();
    RegisterModuleClass<TqzPV002T>();
    // The supplier's statistics, history and explorer.
    RegisterModuleClass<TqzPV002E>();
    RegisterModuleClass<TqzPV002H>();
    RegisterModuleClass<TqzPV015>();
    // The listings, labels and imports of suppliers.
    RegisterModuleClass<TqzPV020>();
    RegisterModuleClass<TqzPV021>();
    RegisterModuleClass<TqzPV022>();
    RegisterModuleClass<TqzPV031>();
    RegisterModuleClass<TqzPV032>();
    RegisterModuleClass<TqzPV070>();
    RegisterModuleClass<TqzPV072>();
    // The quote and order find windows (PV201L is made by its callers).
    RegisterModuleClass<TqzPV101>();
    RegisterModuleClass<TqzPV201>();
    // The print options of a quote.
    RegisterModuleClass<TqzPV102B>();
    // The quote and order windows and their lines' import.
    RegisterModuleClass<TqzPV102>();
    RegisterModuleClass<TqzPV202>();
    RegisterModuleClass<TqzPV202L>();
    // The print of purchase invoices (opened by the invoice window).
    RegisterModuleClass<TqzPV410>();
    // The invoice windows: find, record, posting with its accounts, VAT.
    RegisterModuleClass<TqzPV401>();
    RegisterModuleClass<TqzPV402>();
    RegisterModuleClass<TqzPV402C>();
    RegisterModuleClass<TqzPV402D>();
    RegisterModuleClass<TqzPV403>();
    // Receiving orders: the receipt's dialog, a product's pending receipts,
    // the picker of pending lines and "Crear Albarán".
    RegisterModuleClass<TqzPV202C>();
    RegisterModuleClass<TqzPV302H>();
    RegisterModuleClass<TqzPV202X>();
    RegisterModuleClass<TqzPV302P>();
    // What a delivery note passes on: a transfer and an entry in a company.
    RegisterModuleClass<TqzPV302T>();
    RegisterModuleClass<TqzPV302ED>();
    RegisterModuleClass<TqzPV291>();
    // The sales order made from a purchase order (opened by the order window).
    RegisterModuleClass<TqzPV296>();
    // The delivery-note window, its finder, its line and analyses windows
    // and the options of invoicing one note.
    RegisterModuleClass<TqzPV301>();
    RegisterModuleClass<TqzPV302>();
    RegisterModuleClass<TqzPV302A>();
    RegisterModuleClass<TqzPV302C>();
    RegisterModuleClass<TqzPV302D>();
    // The prints of purchase delivery notes and orders, opened by their
    // windows and rules by class name, and the notes' listing.
    RegisterModuleClass<TqzPV302I>();
    RegisterModuleClass<TqzPV302DI>();
    RegisterModuleClass<TqzPV302E>();
    RegisterModuleClass<TqzPV202B>();
    RegisterModuleClass<TqzPV320>();
    // The invoicing, reversal and posting wizards and the bills of an
    // invoice (opened by the invoice window).
    RegisterModuleClass<TqzPV391>();
    RegisterModuleClass<TqzPV412>();
    RegisterModuleClass<TqzPV413>();
    RegisterModuleClass<TqzPV405>();
    // The listings of quotes and orders, the invoice journals and the
    // statistics by period.
    RegisterModuleClass<TqzPV120>();
    RegisterModuleClass<TqzPV220>();
    RegisterModuleClass<TqzPV420>();
    RegisterModuleClass<TqzPV421>();
    RegisterModuleClass<TqzPV505>();
    RegisterModuleClass<TqzPV506>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("purchases_ui"),
                                    nullptr,
                                    &Register,
                                    {&Library(), &documents::UiLibrary(), &masters::UiLibrary(), &products::UiLibrary(), &stock::UiLibrary(), &FrameworkReportsUiLibrary(),
                                     &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace purchases
