/*
 * Lets the user pick another purchase document and copies its lines into the target document.
 * BeforeShowModule reads the target from the link's input, BuildQuery lists documents of the same
 * kind, and OpenRecord copies from the chosen row. The list and the copy share a connection
 * created for this window, apart from the caller's.
 */
#include "purchases/ui/qzPV202L.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/windows/kxHourglass.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcCopiarLineasCompras.h"

namespace purchases {

namespace {
const QString kPv202lCab = QStringLiteral("DocumentosComprasCab");
const QString kPv202lNumero = QStringLiteral("Numero");
} // namespace

TqzPV202L::~TqzPV202L() = default;

void TqzPV202L::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Importar Líneas"));
    m_connection = NewConnectionLike(*Connection(), this);
    m_documentos = CreateDataComponent<TdcDocumentosComprasCab>(this, m_connection);
    DesignQueryMaker()->Sources.Add(m_documentos);
    QueryMaker()->SetConnection(m_connection);
}

void TqzPV202L::NoStoredView()
{
    // The default view is made active before it is filled, and its lists are cleared so that
    // entries are not added twice. SaveView then stores it.
    SetActiveView(kxQueryViews::DefaultView);
    TkxQueryMaker& design = *DesignQueryMaker();
    design.Filters.Clear();
    design.Columns.Clear();
    design.Order.Clear();
    for (const char* f : {"Numero", "Fecha", "Estado", "ComProveedor", "ComNombre", "NReferencia"}) design.Columns.Add(kPv202lCab, QString::fromLatin1(f));
    for (const char* f : {"ComProveedor", "Numero", "Fecha"}) design.Filters.Add(kPv202lCab, QString::fromLatin1(f));
    design.Order.Add(kPv202lCab, QStringLiteral("Fecha"), true);
    design.Order.Add(kPv202lCab, kPv202lNumero, true);
    SaveView();
}

void TqzPV202L::BeforeShowModule()
{
    const VariantList entrada = Link().InputValue.Elements();
    NumeroDestino = entrada.size() > 0 ? entrada[0].ToString() : QString();
    // Missing or empty entries fall back to the order kind and to supplier 0, which means no
    // supplier filter. For example, ["15", 2, 40] targets document 15 of kind 2 and lists supplier
    // 40's documents.
    TipoDoc = entrada.size() > 1 && !entrada[1].IsEmpty() ? entrada[1].ToInt() : kTipoDocPedidoCompra;
    Proveedor = entrada.size() > 2 && !entrada[2].IsEmpty() ? entrada[2].ToInt() : 0;
    m_documentos->SetTipoDoc(TipoDoc);
    if (Proveedor != 0) GetFieldFilters().Add(kPv202lCab, QStringLiteral("ComProveedor"), QString::number(Proveedor));
    TkxModuleQuery::BeforeShowModule();
}

void TqzPV202L::BuildQuery()
{
    // The design is copied first, so the kind filter below is added to the running query and not
    // to the user's design.
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.SetConnection(m_connection);
    // Whatever the view's filters say: documents of the target's kind only.
    q.Filters.Add(kPv202lCab, QStringLiteral("TipoDoc"))->Expression = QString::number(TipoDoc);
    // This is noted before Numero becomes a result field. OpenRecord needs the number even if the
    // view does not show it, so the column is then hidden again after opening.
    const bool numeroOculto = !q.Columns.Find(kPv202lCab, kPv202lNumero);
    q.ResultFields.Clear();
    q.ResultFields.Add(kPv202lCab, kPv202lNumero);
    q.Prepare();
    q.Open();
    if (numeroOculto)
        if (TkxQueryCol* c = q.Columns.Find(kPv202lCab, kPv202lNumero); c && c->Field) c->Field->SetVisible(false);
}

void TqzPV202L::OpenRecord()
{
    TDataSet* filas = QueryMaker()->GetQuery();
    if (!filas || !filas->Active() || filas->IsEmpty()) return;
    // The chosen number is read while the query is still open, since the block below detaches and
    // closes it before copying.
    const QString origen = QueryMaker()->ResultFields.GetValues().ToString();
    {
        TkxHourglass reloj;
        SetResultDataSet(nullptr);
        QueryMaker()->Close();
        m_copiadas = CopiarLineasDocumentoCompra(m_connection, TipoDoc, origen, NumeroDestino);
    }
    // The window closes with mrOk even if no line was copied; the caller looks at the count.
    SetModalResult(mrOk);
}

} // namespace purchases
