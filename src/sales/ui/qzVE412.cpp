#include "sales/ui/qzVE412.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmFacturasVentas.h"
#include "sales/puRetrocesoFacturacion.h"
#include "sales/ui/qzVE412A.h"
#include "sales/ui/salesAsistentes_p.h"

namespace sales {

namespace {

const QString kVe412Facturas = QStringLiteral("FacturasVentas");
const QString kVe412Numero = QStringLiteral("Numero");

// The invoices a run reversed.
class TmdFacturasRetrocedidas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("NumFactura"), 15)->SetDisplayLabel(QStringLiteral("Núm. Factura"));
        AddStringField(QStringLiteral("NombreCliente"), 50)->SetDisplayLabel(QStringLiteral("Nombre"));
    }
};

} // namespace

TqzVE412::~TqzVE412() = default;

void TqzVE412::mfOnCreate()
{
    SetTitle(QStringLiteral("Retroceso de Facturas"));
    // The wizard's own connection: the process writes on another, and the
    // check after a run reads what it committed.
    m_connection = NewConnectionLike(*Connection(), this);
    m_facturas = CreateDataComponent<TdcFacturasVentas>(this, m_connection);
    DesignQueryMaker()->Sources.Add(m_facturas);
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "Cliente", "Nombre", "TotalFactura", "Estado"})
            DesignQueryMaker()->Columns.Add(kVe412Facturas, QString::fromLatin1(f));
        for (const char* f : {"Numero", "Fecha", "Cliente", "Serie"})
            DesignQueryMaker()->Filters.Add(kVe412Facturas, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kVe412Facturas, kVe412Numero);
    }
    auto* lista = CreateMemoryDataComponent<TmdFacturasRetrocedidas>(this, QStringLiteral("ListaFacturas"));
    m_lista = lista->DataSet();
    m_lista->Open();
}

void TqzVE412::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // Whatever the user chose: invoices "Facturada", "Impresa" or
    // "Contabilizada", never reversed or historical ones. A filter of the
    // user's syntax: its values are bound like the user's own.
    q->Filters.Add(kVe412Facturas, QStringLiteral("Estado"))->Expression = QStringLiteral(">=1&<4");
    if (!q->Columns.Find(kVe412Facturas, kVe412Numero)) q->Columns.Add(kVe412Facturas, kVe412Numero);
    q->ResultFields.Add(kVe412Facturas, kVe412Numero);
    q->Prepare();
    q->Open();
}

void TqzVE412::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE402"), this);
    window->Link().InputValue = Variant(ds->FieldByName(kVe412Numero)->AsString());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzVE412::ExecuteSelection()
{
    {
        TkxStatusText estado(QStringLiteral("Iniciando Retroceso"));
        if (Selection().GetCount() > 0) RetrocederSeleccion();
    }
    ShowFilterPage();
}

void TqzVE412::RetrocederSeleccion()
{
    {
        TkxHourglass wait;
        // The ticked numbers, read before the run takes the database.
        TDataSet* ds = ResultDataSet();
        m_numeros.clear();
        for (int i = 0; ds && i < Selection().GetCount(); ++i)
            if (Selection().GotoBookmark(Selection().GetItem(i))) m_numeros << ds->FieldByName(kVe412Numero)->AsString();
        m_numeros.sort();
        m_numeros.removeDuplicates();
        m_indice = static_cast<int>(m_numeros.size()) - 1;
        // The run rewrites the rows this query read: on the embedded
        // database an open read would hold them.
        SetResultDataSet(nullptr);
        QueryMaker()->Close();

        while (!m_lista->IsEmpty()) m_lista->Delete();
        // A unit of its own for each run: a unit keeps what one run read
        // (and the statements it read with) until it ends.
        delete m_proceso;
        m_proceso = new TpuRetrocesoFacturacion(this, m_connection);
        m_proceso->OnNextItem = [this](TkxProcessUnit* sender, bool& done) { SiguienteFactura(sender, done); };
        m_proceso->OnProgress = [this](TkxProcessUnit* sender) { FacturaRetrocedida(sender); };
        // The run's invoices in the order its steps take them, read ahead a
        // batch at a time.
        m_proceso->FacturasDelProceso.clear();
        for (auto it = m_numeros.crbegin(); it != m_numeros.crend(); ++it) m_proceso->FacturasDelProceso << *it;
        // One transaction for every invoice: a refusal rolls all back and
        // the process shows its incidences. Who may open this wizard may
        // reverse (its module's right): the run's restricted-area check
        // lets the user through.
        const TkxRestrictedAreaUnlock derechoDelModulo;
        if (!m_proceso->Execute(false)) return;
    }

    m_lista->First();
    // The only invoice reversed was the last of its series: deleted, nothing to list.
    if (m_lista->RecordCount() == 1 &&
        !m_facturas->SelectByPK(Variant(m_lista->FieldByName(QStringLiteral("NumFactura"))->AsString())))
        return;
    MostrarListaModal<TqzVE412A>(this, QStringLiteral("TqzVE412A"), [this](TqzVE412A* lista) { lista->SetLista(m_lista); });
}

void TqzVE412::SiguienteFactura(TkxProcessUnit*, bool& done)
{
    done = m_indice < 0;
    if (done) return;
    m_proceso->NumFactura = m_numeros.at(m_indice);
    --m_indice;
}

void TqzVE412::FacturaRetrocedida(TkxProcessUnit*)
{
    m_lista->Append();
    m_lista->FieldByName(QStringLiteral("NumFactura"))->SetAsString(m_proceso->UltimaFactura);
    m_lista->FieldByName(QStringLiteral("NombreCliente"))->SetAsString(m_proceso->UltimoNombre);
    m_lista->Post();
}

} // namespace sales
