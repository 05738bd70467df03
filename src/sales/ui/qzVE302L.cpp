/*
 * Lets the user pick a delivery note from a query and copies its lines into another note.
 * BeforeShowModule takes the target and customer from the link, BuildQuery opens the list with its
 * key fields added, and OpenRecord runs the import through m_importar and puts the outcome in the
 * link. NoStoredView supplies the starting layout and saves it as a view.
 */
#include "sales/ui/qzVE302L.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/windows/kxHourglass.h"
#include "sales/dmAlbaranesVentas.h"
#include "framework/data/kxMessages.h"
#include "sales/puImportarLineasAlbaran.h"

namespace sales {

namespace {
const QString kAlbaranes = QStringLiteral("AlbaranesVentasCab");
const QString kActualizarTarifas = QStringLiteral("ActualizarTarifas");
} // namespace

void TqzVE302L::mfOnCreate()
{
    SetTitle(QStringLiteral("Importar Líneas Albaranes Venta"));
    dcAlbaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, Connection());
    DesignQueryMaker()->Sources.Add(dcAlbaranes, QStringLiteral("Albaranes"));
    QueryMaker()->SetConnection(Connection());
    m_importar = new TpuImportarLineasAlbaran(this, Connection());
    // The option starts as true, the same answer ActualizarTarifas() gives when there is no value.
    Options().Add(QStringLiteral("Actualizar Tarifas"), kActualizarTarifas, ifBoolean)->SetValue(Variant(true));
}

void TqzVE302L::NoStoredView()
{
    SetActiveView(kxQueryViews::DefaultView);
    TkxQueryMaker& design = *DesignQueryMaker();
    // All three lists are emptied first, so the layout holds just what is added below and no
    // column appears twice.
    design.Filters.Clear();
    design.Columns.Clear();
    design.Order.Clear();
    for (const char* f : {"Numero", "Fecha", "Estado", "VenCliente", "VenNombre", "SuReferencia"})
        design.Columns.Add(kAlbaranes, QString::fromLatin1(f));
    for (const char* f : {"VenCliente", "Numero", "Fecha"}) design.Filters.Add(kAlbaranes, QString::fromLatin1(f));
    design.Order.Add(kAlbaranes, QStringLiteral("Fecha"), true);
    design.Order.Add(kAlbaranes, QStringLiteral("Numero"), true);
    SaveView();
}

void TqzVE302L::BeforeShowModule()
{
    // The link value may be short: without a first element the target is empty, and without a
    // second the customer is 0, which adds no filter.
    const VariantList entrada = Link().InputValue.Elements();
    NumeroDestino = entrada.size() > 0 ? entrada[0].ToString() : QString();
    Cliente = entrada.size() > 1 ? entrada[1].ToInt() : 0;
    // The filter is in place before the base class goes on with showing the window.
    if (Cliente != 0) GetFieldFilters().Add(kAlbaranes, QStringLiteral("VenCliente"), QString::number(Cliente));
    TkxModuleQuery::BeforeShowModule();
}

void TqzVE302L::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.SetConnection(Connection());
    q.ResultFields.Clear();
    // The key comes as a list split at semicolons: "A;B;" gives A and B, and the empty piece after
    // the last semicolon is dropped. Each key field becomes a result field, and a column too
    // unless the view already has it, so a view that leaves out a key column still works.
    for (const QString& key : dcAlbaranes->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts)) {
        if (!q.Columns.Find(kAlbaranes, key)) q.Columns.Add(kAlbaranes, key);
        q.ResultFields.Add(kAlbaranes, key);
    }
    q.Prepare();
    q.Open();
}

bool TqzVE302L::ImportarLineas(const QString& origen)
{
    // Set on each call, because NumeroDestino is public and may have changed since the last one.
    m_importar->NumeroDestino = NumeroDestino;
    return m_importar->ImportarLineas(origen);
}

bool TqzVE302L::ActualizarTarifas() const
{
    const TkxInputField* opcion = Options().FindByName(kActualizarTarifas);
    // A missing option or an empty value counts as yes; it takes a stored false to turn repricing
    // off.
    return !opcion || opcion->GetValue().IsEmpty() || opcion->GetValue().ToBool();
}

void TqzVE302L::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    const QString origen = rows->FieldByName(QStringLiteral("Numero"))->AsString();
    // Comes before ActualizarTarifas() is asked for the option further down.
    ReadSheet();
    {
        TkxHourglass reloj;
        Importadas = ImportarLineas(origen);
    }
    if (!m_importar->Avisos.isEmpty()) ShowWarning(m_importar->Avisos.join(QStringLiteral("\r\n\r\n")));
    // OK is set even when no lines came in, so the caller has to look at the first element to
    // tell. An exception from the import skips this, and the window stays open.
    Link().ResultValue = VarArrayOf({Variant(Importadas), Variant(ActualizarTarifas())});
    SetModalResult(mrOk);
}

} // namespace sales
