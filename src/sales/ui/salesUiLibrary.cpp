#include "sales/ui/salesUiLibrary.h"
#include "sales/ui/qzVE413.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "masters/ui/mastersUiLibrary.h"

#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "documents/ui/documentsUiLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/reports/ui/qzGN097.h"
#include "framework/data/kxClass.h"
#include "framework/windows/kxModulViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "sales/qzBuscarNIFDuplicado.h"
#include "sales/salesLibrary.h"
#include "sales/ui/qrAlbaranesVentas.h"
#include "sales/ui/qrDocumentosVentas.h"
#include "sales/ui/qrFacturasVentas.h"
#include "sales/ui/qzGN040.h"
#include "sales/ui/qzGN045.h"
#include "sales/ui/qzVE200Base.h"
#include "sales/ui/qzVE301.h"
#include "sales/ui/qzVE302.h"
#include "sales/ui/qzPV302AV.h"
#include "sales/ui/qzVE302I.h"
#include "sales/ui/qzVE302M.h"
#include "sales/ui/qzVE202E.h"
#include "sales/ui/qzVE202K.h"
#include "sales/ui/qzVE202M.h"
#include "sales/ui/qzVE102.h"
#include "sales/ui/qzVE202.h"
#include "sales/ui/qzVE401.h"
#include "sales/pcCreditoClientes.h"
#include "sales/ui/qzVE422.h"
#include "sales/ui/qzVE801.h"
#include "sales/ui/qzVE901.h"
#include "sales/ui/qzVE902.h"
#include "sales/ui/qzVE903.h"
#include "sales/ui/qzPR006C.h"
#include "products/ui/productsUiLibrary.h"
#include "sales/ui/qzVE906.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/ui/qzVE080.h"
#include "sales/ui/qzVE081.h"
#include "sales/ui/qzVE082.h"
#include "sales/ui/qzVE083.h"
#include "sales/ui/qzVE084.h"
#include "sales/ui/qzVE085.h"
#include "sales/ui/qzVE086.h"
#include "sales/ui/qzVE002.h"
#include "sales/ui/qzVE002A.h"
#include "sales/ui/qzVE002E.h"
#include "sales/ui/qzVE002M.h"
#include "sales/ui/qzVE002RGPD.h"
// The customer's accounts and sub-screens.
#include "sales/ui/qzVE005.h"
#include "sales/ui/qzVE002T.h"
#include "sales/ui/qzVE003.h"
#include "sales/ui/qzVE004.h"
#include "sales/ui/qzVE006.h"
#include "sales/ui/qzVE007.h"
#include "sales/ui/qzVE008.h"
#include "sales/ui/qzVE009.h"
#include "sales/ui/qzVE011.h"
#include "sales/ui/qzVE012.h"
#include "sales/ui/qzVE010.h"
#include "sales/ui/qzVE015.h"
#include "sales/ui/qzVE020.h"
#include "sales/ui/qzVE022.h"
#include "sales/ui/qzVE023.h"
#include "sales/ui/qzVE024.h"
#include "sales/ui/qzVE032.h"
#include "sales/ui/qzVE021.h"
#include "sales/ui/qzVE021E.h"
#include "sales/ui/qzVE025.h"
#include "sales/ui/qzVE004B.h"
#include "sales/ui/qzVE302K.h"
#include "sales/ui/qzVE508.h"
#include "sales/ui/qzVE202D.h"
#include "sales/ui/qzVE202DU.h"
#include "sales/ui/qzVE302DC.h"
#include "sales/ui/qzVE302D.h"
#include "sales/ui/qzVE102B.h"
#include "sales/ui/qzVE202B.h"
#include "sales/ui/qzVE202c.h"
#include "sales/ui/qzVE202Y.h"
#include "sales/ui/qzVE202OP.h"
#include "sales/ui/qzVE202OPC.h"
#include "sales/ui/qzVE302ET.h"
#include "sales/ui/qzVE302DU.h"
#include "sales/ui/qzVE302L.h"
#include "sales/ui/qzVE303E.h"
#include "sales/ui/qzVE303PL.h"
#include "sales/ui/qzVE303C.h"
#include "sales/ui/qzVE303.h"
#include "sales/ui/qzVE302B.h"
#include "sales/ui/qzVE402I.h"
#include "sales/ui/qzVE402F.h"
#include "sales/ui/qzVE391.h"
#include "sales/ui/qzVE290.h"
#include "sales/ui/qzPV330.h"
#include "sales/ui/qzVE240.h"
#include "sales/ui/qzVE202L.h"
#include "sales/ui/qzVE412.h"
#include "sales/ui/qzVE392.h"
#include "sales/ui/qzVE302C.h"
#include "sales/ui/qzVE402C.h"
// The issued invoice window, its dialogs and its detail grids.
#include "sales/ui/qzVE402.h"
#include "sales/ui/qzVE402DF.h"
#include "sales/ui/qzVE402S.h"
#include "sales/ui/qzVE403.h"
#include "sales/ui/qzVE404.h"
#include "sales/ui/qzVE405.h"
// The material needs of pending orders and quotes.
#include "sales/ui/qzVE221.h"
#include "sales/ui/qzPR361.h"
#include "sales/ui/qzPR002P.h"

#include <QApplication>
#include <QInputDialog>

namespace sales {

namespace {

// Shows a window by class name with one preset field filter, for the rules
// of the core library (the customers that share a tax identifier).
void ShowFilteredModule(const QString& className, const QString& table, const QString& field, const QString& value)
{
    TkxModuleForm* window = CreateModule(className);
    if (auto* views = dynamic_cast<TkxModuleViewsForm*>(window)) views->GetFieldFilters().Add(table, field, value);
    window->ShowModule();
}

// The promotion's units asked in an input box.
std::optional<QString> AskUnidadesPromocion(const TPreguntaUnidadesPromocion& pregunta)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), pregunta.Caption, pregunta.Prompt,
                                               QLineEdit::Normal, pregunta.Propuesta, &ok);
    if (!ok) return std::nullopt;
    return text;
}

// The sample document of each kind the sales area prints, whose data sets
// the formats designer ("Diseño Documentos") binds a design to: quotes,
// orders, delivery notes and tickets, invoices and simplified invoices.
void RegisterFormatSamples()
{
    using K = TDocumentKind;
    RegisterFormatSampleDataSets(int(K::PresupuestoVentas), [](int, QObject* owner) {
        return DataSetsOf((new TqrPresupuestosVentas(owner, MainConnection()))->DataSets);
    });
    RegisterFormatSampleDataSets(int(K::PedidoVentas), [](int, QObject* owner) {
        return DataSetsOf((new TqrPedidosVentas(owner, MainConnection()))->DataSets);
    });
    for (const K kind : {K::AlbaranVentas, K::Ticket})
        RegisterFormatSampleDataSets(int(kind), [](int, QObject* owner) {
            return DataSetsOf((new TqrAlbaranesVentas(owner, MainConnection()))->DataSets);
        });
    for (const K kind : {K::FacturaVentas, K::FacturaSimplificada})
        RegisterFormatSampleDataSets(int(kind), [](int k, QObject* owner) {
            auto* report = new TqrFacturasVentas(owner, MainConnection());
            report->Simplificada = k == int(K::FacturaSimplificada);
            return DataSetsOf(report->DataSets);
        });
}

void Register()
{
    ShowFilteredModuleHook() = &ShowFilteredModule;
    RegisterFormatSamples();
    RegisterModuleClass<TqzGN040>();
    RegisterModuleClass<TqzGN045>();
    RegisterModuleClass<TqzVE101>();
    RegisterModuleClass<TqzVE201>();
    RegisterModuleClass<TqzVE301>();
    // The delivery-note window and its line sub-windows.
    RegisterModuleClass<TqzVE302>();
    RegisterModuleClass<TqzVE302I>();
    RegisterModuleClass<TqzVE302M>();
    // The sales note made from a purchase note (opened by the purchase note window).
    RegisterModuleClass<TqzPV302AV>();
    RegisterModuleClass<TqzVE102>();
    RegisterModuleClass<TqzVE202>();
    // The order's delivery notes, line memo and line labels.
    RegisterModuleClass<TqzVE202K>();
    RegisterModuleClass<TqzVE202M>();
    RegisterModuleClass<TqzVE202E>();
    RegisterModuleClass<TqzVE401>();
    // The credit check's "Ver estado económico": the customer's economic
    // state, modally, by its class name.
    EstadoEconomicoHook() = [](int cliente) {
        TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE002E"));
        window->Link().InputValue = Variant(static_cast<long long>(cliente));
        window->ShowModuleModal();
        FreeModule(window);
    };
    RegisterModuleClass<TqzVE422>();
    RegisterModuleClass<TqzVE801>();
    RegisterModuleClass<TqzVE901>();
    RegisterModuleClass<TqzVE902>();
    RegisterModuleClass<TqzVE903>();
    RegisterModuleClass<TqzVE906>();
    RegisterModuleClass<TqzVE080>();
    RegisterModuleClass<TqzVE081>();
    RegisterModuleClass<TqzVE082>();
    RegisterModuleClass<TqzVE083>();
    RegisterModuleClass<TqzVE084>();
    RegisterModuleClass<TqzVE085>();
    RegisterModuleClass<TqzVE086>();
    RegisterModuleClass<TqzVE002>();
    RegisterModuleClass<TqzVE002E>();
    RegisterModuleClass<TqzVE002RGPD>();
    // The customer prices of a product, opened from the product card.
    RegisterModuleClass<TqzPR006C>();
    // The customer search and explorer.
    RegisterModuleClass<TqzVE010>();
    RegisterModuleClass<TqzVE015>();
    // The customer listings.
    RegisterModuleClass<TqzVE020>();
    RegisterModuleClass<TqzVE022>();
    RegisterModuleClass<TqzVE023>();
    RegisterModuleClass<TqzVE024>();
    RegisterModuleClass<TqzVE032>();
    RegisterModuleClass<TqzVE021>();
    RegisterModuleClass<TqzVE021E>();
    RegisterModuleClass<TqzVE025>();
    RegisterModuleClass<TqzVE002A>();
    RegisterModuleClass<TqzVE002M>();
    SetPreguntaUnidadesPresenter(&AskUnidadesPromocion);
    // The customer's accounts and sub-screens.
    RegisterModuleClass<TqzVE005>();
    RegisterModuleClass<TqzVE002T>();
    RegisterModuleClass<TqzVE003>();
    RegisterModuleClass<TqzVE004>();
    RegisterModuleClass<TqzVE006>();
    RegisterModuleClass<TqzVE007>();
    RegisterModuleClass<TqzVE008>();
    RegisterModuleClass<TqzVE009>();
    RegisterModuleClass<TqzVE011>();
    RegisterModuleClass<TqzVE012>();
    // The posting of sales invoices and its parameters.
    RegisterModuleClass<TqzVE413>();
    RegisterModuleClass<TqzVE413B>();
    // The pickers of a delivery-note line.
    RegisterModuleClass<TqzVE004B>();
    RegisterModuleClass<TqzVE302K>();
    RegisterModuleClass<TqzVE508>();
    RegisterModuleClass<TqzVE202D>();
    RegisterModuleClass<TqzVE202DU>();
    RegisterModuleClass<TqzVE302DC>();
    RegisterModuleClass<TqzVE302D>();
    RegisterModuleClass<TqzVE302DI>();
    RegisterModuleClass<TqzVE102B>();
    RegisterModuleClass<TqzVE202B>();
    RegisterModuleClass<TqzVE202c>();
    RegisterModuleClass<TqzVE202Y>();
    RegisterModuleClass<TqzVE302ET>();
    RegisterModuleClass<TqzVE302DU>();
    RegisterModuleClass<TqzVE302L>();
    RegisterModuleClass<TqzVE303E>();
    RegisterModuleClass<TqzVE303PL>();
    RegisterModuleClass<TqzVE303C>();
    RegisterModuleClass<TqzVE303>();
    RegisterModuleClass<TqzVE302B>();
    RegisterModuleClass<TqzVE402I>();
    RegisterModuleClass<TqzVE402F>();
    RegisterModuleClass<TqzVE391>();
    // The production and purchase orders made from a sales order's lines.
    RegisterModuleClass<TqzVE202OP>();
    RegisterModuleClass<TqzVE202OPC>();
    // The serving of orders and the documents a serving made.
    RegisterModuleClass<TqzVE290>();
    RegisterModuleClass<TqzVE290A>();
    // The copy of orders and the import of another quote's or order's lines.
    RegisterModuleClass<TqzVE240>();
    RegisterModuleClass<TqzPV330>();
    RegisterModuleClass<TqzPV330A>();
    RegisterModuleClass<TqzVE202L>();
    // The invoice reversal wizard and the move of delivery notes to history.
    RegisterModuleClass<TqzVE412>();
    RegisterModuleClass<TqzVE392>();
    RegisterModuleClass<TqzVE302C>();
    RegisterModuleClass<TqzVE402C>();
    // The issued invoice window, its dialogs and its detail grids.
    RegisterModuleClass<TqzVE402>();
    RegisterModuleClass<TqzVE402S>();
    RegisterModuleClass<TqzVE402DF>();
    RegisterModuleClass<TqzVE403>();
    RegisterModuleClass<TqzVE404>();
    RegisterModuleClass<TqzVE405>();
    // The material needs of pending orders and quotes.
    RegisterModuleClass<TqzVE221>();
    RegisterModuleClass<TqzVE221D>();
    RegisterModuleClass<TqzVE221P>();
    // The detail list of what a product has still to be served.
    RegisterModuleClass<TqzPR002P>();
    // The production list from the sales orders.
    RegisterModuleClass<TqzPR361>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("sales_ui"), nullptr, &Register,
                                    {&Library(), &documents::UiLibrary(), &products::UiLibrary(), &accounting::UiLibrary(), &masters::UiLibrary(), &FrameworkReportsUiLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace sales
