/*
 * Lets the user pick a quote or order and copies its lines into the document that opened the
 * window. BeforeShowModule takes the target from the link value, BuildQuery lists the candidates
 * of the same kind, and OpenRecord passes the chosen number to ImportarLineas, which sets up and
 * runs the copy process. The list reads on a connection apart from the caller's, and its query is
 * closed before the copy starts.
 */
#include "sales/ui/qzVE202L.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/windows/kxHourglass.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/puCopiarPedido.h"

namespace sales {

namespace {
const QString kVe202lCab = QStringLiteral("DocumentosVentasCab");
const QString kVe202lNumero = QStringLiteral("Numero");
const QString kVe202lTarifas = QStringLiteral("ActualizarTarifas");
} // namespace

TqzVE202L::~TqzVE202L() = default;

void TqzVE202L::mfOnCreate()
{
    SetTitle(QStringLiteral("Importar Líneas"));
    m_connection = NewConnectionLike(*Connection(), this);
    dcDocumentos = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
    DesignQueryMaker()->Sources.Add(dcDocumentos);
    QueryMaker()->SetConnection(m_connection);
    Options().Add(QStringLiteral("Actualizar Tarifas"), kVe202lTarifas, ifBoolean)->SetValue(Variant(true));
}

void TqzVE202L::NoStoredView()
{
    // Builds the starting layout on the default view. The three lists are cleared first so that
    // nothing left in the design is mixed with, or doubled by, what is added below.
    SetActiveView(kxQueryViews::DefaultView);
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Filters.Clear();
    design.Columns.Clear();
    design.Order.Clear();
    for (const char* f : {"Numero", "Fecha", "Estado", "VenCliente", "VenNombre", "SuReferencia"})
        design.Columns.Add(kVe202lCab, QString::fromLatin1(f));
    for (const char* f : {"VenCliente", "Numero", "Fecha"}) design.Filters.Add(kVe202lCab, QString::fromLatin1(f));
    design.Order.Add(kVe202lCab, QStringLiteral("Fecha"), true);
    design.Order.Add(kVe202lCab, kVe202lNumero, true);
    SaveView();
}

void TqzVE202L::LoadViewUserData()
{
    // The base class goes first; in the other order the values it loads could replace the one set
    // here.
    TkxModuleQuery::LoadViewUserData();
    // Not remembered: every opening starts with the tariffs of the day.
    Options().FindByName(kVe202lTarifas)->SetValue(Variant(true));
}

void TqzVE202L::BeforeShowModule()
{
    // Elements left out fall back one by one. ["A7", 1, 430] gives target A7, kind 1 and customer
    // 430; ["A7"] alone gives kTipoDocPedido and customer 0, which adds no customer filter.
    const VariantList entrada = Link().InputValue.Elements();
    NumeroDestino = entrada.size() > 0 ? entrada[0].ToString() : QString();
    TipoDoc = entrada.size() > 1 && !entrada[1].IsEmpty() ? entrada[1].ToInt() : kTipoDocPedido;
    Cliente = entrada.size() > 2 && !entrada[2].IsEmpty() ? entrada[2].ToInt() : 0;
    dcDocumentos->SetTipoDoc(TipoDoc);
    if (Cliente != 0) GetFieldFilters().Add(kVe202lCab, QStringLiteral("VenCliente"), QString::number(Cliente));
    // The kind and the customer filter are set before the base class goes on, so they are in place
    // for whatever it prepares.
    TkxModuleQuery::BeforeShowModule();
}

void TqzVE202L::BuildQuery()
{
    // The design is copied first and the kind filter is then added to the copy, so the user's
    // design does not gain a TipoDoc filter of its own.
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.SetConnection(m_connection);
    // Whatever the view's filters say: documents of the target's kind only.
    // A filter of the user's syntax: its value is bound like the user's own.
    q.Filters.Add(kVe202lCab, QStringLiteral("TipoDoc"))->Expression = QString::number(TipoDoc);
    // The number, read on selection, hidden unless the view shows it.
    const bool numeroOculto = !q.Columns.Find(kVe202lCab, kVe202lNumero);
    // Numero is left as the single result field, because OpenRecord turns the result values
    // straight into the number of the source document.
    q.ResultFields.Clear();
    q.ResultFields.Add(kVe202lCab, kVe202lNumero);
    q.Prepare();
    q.Open();
    // numeroOculto was worked out before Numero joined the result fields, so it still tells what
    // the view itself shows. The column is looked up again here, after opening, and may have no
    // field.
    if (numeroOculto)
        if (TkxQueryCol* c = q.Columns.Find(kVe202lCab, kVe202lNumero); c && c->Field) c->Field->SetVisible(false);
}

bool TqzVE202L::ActualizarTarifas() const
{
    const TkxInputField* opcion = Options().FindByName(kVe202lTarifas);
    // An empty option counts as off.
    return !opcion->GetValue().IsEmpty() && opcion->GetValue().ToBool();
}

bool TqzVE202L::ImportarLineas(const QString& origen)
{
    // The process is created at the first import and reused afterwards. Its inputs are therefore
    // all set again on each call, as the source and the tariff option may have changed since.
    if (!m_copiar) m_copiar = new TpuCopiarPedido(this);
    m_copiar->NumOrigen = origen;
    m_copiar->ActualizarTarifas = ActualizarTarifas();
    m_copiar->NumDestino = NumeroDestino;
    m_copiar->TipoDoc = TipoDoc;
    return m_copiar->Execute(true);
}

void TqzVE202L::OpenRecord()
{
    TDataSet* filas = QueryMaker()->GetQuery();
    if (!filas || !filas->Active() || filas->IsEmpty()) return;
    // The number must be taken while the query is open, since it is closed below before the copy
    // runs.
    const QString origen = QueryMaker()->ResultFields.GetValues().ToString();
    // Called ahead of ImportarLineas, which reads the tariff option.
    ReadSheet();
    {
        TkxHourglass reloj;
        // The rows read stay out of the copy's way on the embedded database.
        SetResultDataSet(nullptr);
        QueryMaker()->Close();
        ImportarLineas(origen);
    }
    // Refused or not, the caller reloads its document.
    SetModalResult(mrOk);
}

} // namespace sales
