/*
 * Builds the promotion listings, with or without customers, from one set of sources. The
 * constructor registers the sources and the date option; DefineQuery then joins the tables present
 * in the maker and turns the option and the user's agent limit into SQL conditions with named
 * parameters. The flag given to the constructor decides both which sources exist and which joins
 * and filters are made, so the two places must change together. Start puts a finished report into
 * its window.
 */
#include "sales/ui/qrPromociones.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmTransporte.h"
#include "portfolio/dmFormasPago.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "sales/dmClientes.h"
#include "sales/dmPromociones.h"

namespace sales {

namespace {
const QString kPromociones = QStringLiteral("Promociones");
const QString kPeriodo = QStringLiteral("Periodo");
const QString kParamFecha = QStringLiteral("promovigente");
const QString kParamVendedor = QStringLiteral("promovendedor");
} // namespace

// Both ends count: a promotion from the 1st to the 10th is in force on the 1st and on the 10th.
// The caller must add a parameter of the same name to the maker.
QString CondicionVigentes(const QString& paramName)
{
    return u':' + paramName + QStringLiteral(" BETWEEN Promociones.FechaInicio and Promociones.FechaFin");
}

TqrPromociones::TqrPromociones(QObject* owner, TkxConnection* connection, bool withCustomers)
    : TkxQueryLineReport(owner), m_connection(connection), m_withCustomers(withCustomers)
{
    // Promociones first: the company's promotions are the rows.
    dcPromociones = CreateDataComponent<TdcPromociones>(this, connection);
    AddSource(dcPromociones);
    AddSource(CreateDataComponent<TdcPromocionesProductos>(this, connection));
    if (withCustomers) AddSource(CreateDataComponent<TdcPromocionesClientes>(this, connection));
    AddSource(CreateDataComponent<products::TdcProductos>(this, connection));
    AddSource(CreateDataComponent<products::TdcProductosCategorias>(this, connection));
    if (withCustomers) {
        AddSource(CreateDataComponent<TdcClientes>(this, connection));
        AddSource(CreateDataComponent<TdcClientesCategorias>(this, connection));
        AddSource(CreateDataComponent<masters::TdcZonas>(this, connection));
        // Created by class name, so there may be no component to add; DefineQuery then finds no
        // Vendedores source and leaves its join out.
        AddSourceByName("TdcVendedores");
        AddSource(CreateDataComponent<masters::TdcActividades>(this, connection));
        AddSource(CreateDataComponent<portfolio::TdcFormasPago>(this, connection));
    }
    DrillDownFields.Add(kPromociones, QStringLiteral("Codigo"));
    TkxInputField* periodo = Options.Add(QStringLiteral("Solo las Vigentes del día"), kPeriodo, ifDate);
    // The option starts empty, which DefineQuery takes as no date limit, so promotions of all
    // periods are listed until the user enters a day.
    periodo->SetValue(Variant());
    GetOrder().Add(kPromociones, QStringLiteral("Codigo"));
}

TkxDataComponent* TqrPromociones::AddSource(TkxDataComponent* dc)
{
    // A null component is passed back without being registered, so callers need no check of their
    // own.
    if (dc) GetSources().Add(dc);
    return dc;
}

TkxDataComponent* TqrPromociones::AddSourceByName(const char* className)
{
    return AddSource(CreateDataComponentByName(QString::fromLatin1(className), this, m_connection));
}

void TqrPromociones::AddDesignColumns(const QString& table, const QStringList& fields)
{
    for (const QString& f : fields) DesignColumns.Add(f, table);
}

QStringList TqrPromociones::PromocionColumns()
{
    return {QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("FechaInicio"), QStringLiteral("FechaFin"),
            QStringLiteral("TipoPromocion")};
}

void TqrPromociones::DefineQuery(TkxQueryMaker* maker)
{
    const auto has = [&](const char* table) { return maker->Sources.Find(QString::fromLatin1(table)) != nullptr; };
    // Both names are cleared before either is added again. Otherwise a date emptied since the last
    // definition would leave its old value behind, and a kept one would be there twice.
    maker->SQLParams.removeIf([](const QPair<QString, Variant>& p) { return p.first == kParamFecha || p.first == kParamVendedor; });
    const auto join = [&](const char* left, const char* leftField, const char* right, const char* rightField) {
        // Only the right table is looked up; the left one must already be in the query when the
        // join is added.
        if (has(right))
            maker->Joins.Add(QString::fromLatin1(left), QString::fromLatin1(leftField), QString::fromLatin1(right),
                             QString::fromLatin1(rightField), 0);
    };
    // The joins go outwards from Promociones: the link tables come first, then the products and
    // customers they name, and last the tables that describe those.
    join("Promociones", "Codigo", "PromocionesProductos", "Codigo");
    if (m_withCustomers) {
        join("Promociones", "Codigo", "PromocionesClientes", "Codigo");
        join("PromocionesClientes", "Cliente", "Clientes", "Codigo");
    }
    join("PromocionesProductos", "Producto", "Productos", "Codigo");
    join("Productos", "Categoria", "ProductosCategorias", "Codigo");
    if (m_withCustomers) {
        join("Clientes", "Categoria", "ClientesCategorias", "Codigo");
        join("Clientes", "Zona", "Zonas", "Codigo");
        join("Clientes", "Vendedor", "Vendedores", "Codigo");
        join("Clientes", "Actividad", "Actividades", "Codigo");
        join("Clientes", "FormaPago", "FormasPago", "Codigo");
        maker->Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral(">=0");
        // A user who may see only his own sales agent's customers sees only them.
        const TkxSession& s = Session();
        // Stays inside the customer branch because the condition names Clientes, which the
        // listings without customers do not have as a source.
        if (s.CRMOwnCustomersOnly) {
            TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            f->Expression = QStringLiteral("Clientes.Vendedor = :") + kParamVendedor;
            maker->SQLParams << qMakePair(kParamVendedor, Variant(s.UserSalesAgent));
        }
    }
    const TkxInputField* periodo = Options.FindByName(kPeriodo);
    const Variant fecha = periodo ? periodo->GetValue() : Variant();
    // An empty or unreadable date adds neither condition nor parameter, so the listing is left
    // unlimited instead of failing.
    if (!fecha.IsEmpty() && fecha.ToDateTime().isValid()) {
        TkxQueryFilter* f = maker->Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = CondicionVigentes(kParamFecha);
        // The time of day is dropped: 10 May 15:30 is bound as 10 May 00:00, so a promotion whose
        // FechaFin is 10 May at midnight still counts on its last day.
        maker->SQLParams << qMakePair(kParamFecha, Variant(QDateTime(fecha.ToDateTime().date(), QTime(0, 0))));
    }
}

void TqrPromociones::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE081"));
    // The key and its kind are put in the link before the window is shown, so that they are there
    // when it opens.
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzPromocionesListado::Start(const QString& title, TqrPromociones* report)
{
    SetTitle(title);
    SetReport(report);
    // An empty text means there is nothing to warn about. The report is already set by then, so
    // the warning does not keep the listing from being used.
    const QString aviso = AvisoPromocionesInactivas();
    if (!aviso.isEmpty()) ShowWarning(aviso);
}

} // namespace sales
