/*
 * Lets a user tick purchase invoices in a query's result and then walks through them one at a
 * time. PrepararAsistente sets up the connection and the starting design, BuildQuery turns that
 * design into an open query, and LeerMarcadas copies the ticked numbers out before closing it.
 * SiguienteFactura then serves the numbers from that copy, so LeerMarcadas has to run before the
 * first step.
 */
#include "purchases/ui/qzFacturasComprasAsistente.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/ui/purchasesAsistentes_p.h"

namespace purchases {

namespace {
const QString kFacturasAsistente = QStringLiteral("FacturasCompras");
const QString kNumeroAsistente = QStringLiteral("Numero");
} // namespace

TqzFacturasComprasAsistente::~TqzFacturasComprasAsistente() = default;

void TqzFacturasComprasAsistente::PrepararAsistente(const QString& titulo, const QString& estados, const QStringList& columnas)
{
    SetTitle(titulo);
    m_estados = estados;
    m_connection = NewConnectionLike(*Connection(), this);
    m_dcFacturas = CreateDataComponent<TdcFacturasCompras>(this, m_connection);
    DesignQueryMaker()->Sources.Add(m_dcFacturas);
    // No filters at all is taken to mean that no design is stored; otherwise the user's own
    // columns, filters and order are left as they are.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const QString& c : columnas) DesignQueryMaker()->Columns.Add(kFacturasAsistente, c);
        for (const char* f : {"Numero", "FechaFra", "Proveedor", "Serie"})
            DesignQueryMaker()->Filters.Add(kFacturasAsistente, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kFacturasAsistente, kNumeroAsistente);
    }
}

void TqzFacturasComprasAsistente::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    q->Filters.Add(kFacturasAsistente, QStringLiteral("Estado"))->Expression = m_estados;
    // LeerMarcadas and AbrirFactura read this field by name, so it is added back when the user's
    // design leaves it out.
    if (!q->Columns.Find(kFacturasAsistente, kNumeroAsistente)) q->Columns.Add(kFacturasAsistente, kNumeroAsistente);
    q->ResultFields.Add(kFacturasAsistente, kNumeroAsistente);
    q->Prepare();
    q->Open();
}

void TqzFacturasComprasAsistente::LeerMarcadas()
{
    m_facturas.clear();
    TDataSet* ds = ResultDataSet();
    // Without a result the list stays empty, and a row whose bookmark cannot be reached is
    // skipped.
    for (int i = 0; ds && i < Selection().GetCount(); ++i)
        if (Selection().GotoBookmark(Selection().GetItem(i))) m_facturas << ds->FieldByName(kNumeroAsistente)->AsString();
    SetResultDataSet(nullptr);
    QueryMaker()->Close();
    m_posicion = 0;
}

bool TqzFacturasComprasAsistente::SiguienteFactura(QString& numero)
{
    // With two invoices, positions 0 and 1 are served; at 2 the call returns false and leaves
    // `numero` untouched.
    if (m_posicion >= m_facturas.size()) return false;
    numero = m_facturas.at(m_posicion++);
    return true;
}

void TqzFacturasComprasAsistente::AbrirFactura(bool comoSelector)
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    AbrirFilaAsistente(*this, QStringLiteral("TqzPV402"), Variant(ds->FieldByName(kNumeroAsistente)->AsString()), comoSelector);
}

} // namespace purchases
