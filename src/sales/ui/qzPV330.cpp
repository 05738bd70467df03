/*
 * Runs a query wizard over the sales notes of a chosen company and copies the ticked ones through
 * a process unit. BeforeQuery fixes and checks the company, BuildQuery lists its notes, and
 * CopiarSeleccion passes the ticked numbers and the options to the process. Each progress call
 * adds the new purchase note's number to a memory set, which the wizard shares with the result
 * window. That window shows the set without copying it and opens the note of the current row.
 */
#include "sales/ui/qzPV330.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxHourglass.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/puCopiarAlbaran.h"
#include "sales/ui/salesAsistentes_p.h"

namespace sales {

namespace {

const QString kPv330Cab = QStringLiteral("AlbaranesVentasCab");
const QString kPv330Lin = QStringLiteral("AlbaranesVentasLin");
const QString kPv330Empresa = QStringLiteral("EmpresaOrigen");
const QString kPv330Serie = QStringLiteral("SerieDestino");
const QString kPv330Proveedor = QStringLiteral("ProveedorDestino");
const QString kPv330Sincronizar = QStringLiteral("SincronizarProductos");

// The purchase notes a copy made.
class TmdListaResultado : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override { AddStringField(QStringLiteral("Numero"), 15)->SetDisplayLabel(QString::fromUtf8("Número")); }
};

// Unset, null and blank options all read as 0, which the callers can take as "not given". The
// option must exist under that name.
int Entero(const TkxInputFields& opciones, const QString& nombre)
{
    const Variant v = opciones.FindByName(nombre)->GetValue();
    return v.IsEmpty() || v.IsNull() || v.ToString().trimmed().isEmpty() ? 0 : v.ToInt();
}

} // namespace

// ------------------------------------------------------------ the wizard

TqzPV330::~TqzPV330() = default;

void TqzPV330::mfOnCreate()
{
    SetTitle(QStringLiteral("Importar Albaranes de Ventas a Albaranes de Compra"));
    // The wizard's own connection: the copy writes on another.
    m_connection = NewConnectionLike(*Connection(), this);
    m_cab = CreateDataComponent<TdcAlbaranesVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcAlbaranesVentasLin>(this, m_connection);
    DesignQueryMaker()->Sources.Add(m_cab);
    // Proposes columns, filters and order only for a design without filters, so one that already
    // has some is not given them twice.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "VenCliente", "VenNombre"})
            DesignQueryMaker()->Columns.Add(kPv330Cab, QString::fromLatin1(f));
        for (const char* f : {"Fecha", "Serie", "VenCliente", "Numero"})
            DesignQueryMaker()->Filters.Add(kPv330Cab, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kPv330Cab, QStringLiteral("Numero"));
    }
    Options().Add(QStringLiteral("Empresa Origen"), kPv330Empresa, ifInteger)->SetValue(Variant(CurrentCompany()));
    TkxInputField* serie = Options().Add(QStringLiteral("Serie Destino"), kPv330Serie, ifList);
    FillSeriesLetters(&serie->GetItems());
    serie->SetValue(Variant(1));
    Options().Add(QStringLiteral("Proveedor Destino"), kPv330Proveedor, ifInteger)->LookupModule = QStringLiteral("TqzPV010");
    Options().Add(QStringLiteral("Sincronizar Productos"), kPv330Sincronizar, ifBoolean)->SetValue(Variant(false));
    auto* lista = CreateMemoryDataComponent<TmdListaResultado>(this, QStringLiteral("ListaResultado"));
    m_resultado = lista->DataSet();
    m_resultado->Open();
}

// An origin of 0 or left blank means the current company.
int TqzPV330::EmpresaOrigen() const
{
    const int empresa = Entero(Options(), kPv330Empresa);
    return empresa != 0 ? empresa : CurrentCompany();
}

int TqzPV330::SerieDestino() const { return Entero(Options(), kPv330Serie); }

int TqzPV330::ProveedorDestino() const { return Entero(Options(), kPv330Proveedor); }

bool TqzPV330::SincronizarProductos() const
{
    const Variant v = Options().FindByName(kPv330Sincronizar)->GetValue();
    // An option without a value counts as No.
    return !v.IsEmpty() && v.ToBool();
}

// Keeps the company in m_empresa before checking it. BuildQuery and the copy both use the kept
// value, so the notes are copied from the company that was listed even if the option changes
// later.
void TqzPV330::BeforeQuery()
{
    m_empresa = EmpresaOrigen();
    CheckEmpresaOrigen(m_empresa);
}

// The origin company's notes as the user filters them, each with the sum
// of its lines.
void TqzPV330::BuildQuery()
{
    // Starts from the user's design, which may already hold the sources and columns wanted here;
    // hence the Find tests before each is added.
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    q->SetConnection(m_connection);
    q->Company = m_empresa;
    if (!q->Sources.Find(kPv330Lin)) q->Sources.Add(m_lin);
    // Numero has to be in the result whatever the design shows, because CopiarSeleccion reads the
    // ticked notes by it.
    for (const char* c : {"Serie", "Numero"})
        if (!q->Columns.Find(kPv330Cab, QString::fromLatin1(c))) q->Columns.Add(kPv330Cab, QString::fromLatin1(c));
    // Sums the lines of each note: two lines of 10.00 and 5.50 show 15.50. Aggregate marks the
    // column as a sum, not a field to group by.
    q->Columns.AddExpression(QStringLiteral("Importe"), q->Dialect().SumMoney(QStringLiteral("AlbaranesVentasLin.Importe")),
                             QStringLiteral("Importe"), TFieldType::BCD, masters::RegistroEmpresaActiva().FmtMoneda)
        ->Aggregate = true;
    // Empresa is part of the join because the number alone does not tie a line to its company's
    // note.
    q->Joins.Add(kPv330Cab, QStringLiteral("Empresa;Numero"), kPv330Lin, QStringLiteral("Empresa;Numero"), 0);
    q->ResultFields.Add(kPv330Cab, QStringLiteral("Numero"));
    q->PrepareQuery(true);
    q->Open();
}

void TqzPV330::ExecuteSelection()
{
    {
        TkxHourglass wait;
        TkxStatusText estado(QStringLiteral("Copiando..."));
        CopiarSeleccion();
    }
    // Reached whether the run was committed or refused, but not when the copy throws.
    ShowFilterPage();
}

void TqzPV330::CopiarSeleccion()
{
    // The ticked notes, read before the run takes the database.
    const QStringList albaranes = ValoresMarcados(*this, QStringLiteral("Numero"));
    // The grid lets go of the query's rows before the query is closed. The ticks depend on those
    // rows, so they cannot be read after this point.
    SetResultDataSet(nullptr);
    QueryMaker()->Close();

    // Made on the first run and reused by later ones, so the progress handler is attached once;
    // the options below are set again for each run.
    if (!m_copiar) {
        m_copiar = new TpuCopiarAlbaran(this);
        m_copiar->OnProgress = [this](TkxProcessUnit* sender) { AlbaranCopiado(sender); };
    }
    // The company that was listed comes first; the option is read only when no query has set one.
    m_copiar->EmpresaOrigen = m_empresa != 0 ? m_empresa : EmpresaOrigen();
    m_copiar->SerieDestino = SerieDestino();
    m_copiar->ProveedorDestino = ProveedorDestino();
    m_copiar->SincronizarProductos = SincronizarProductos();
    // Empties the result of the previous run before the new one starts, as AlbaranCopiado only
    // appends.
    while (!m_resultado->IsEmpty()) {
        m_resultado->First();
        m_resultado->Delete();
    }
    RecorrerAlbaranes(*m_copiar, albaranes);
    // A false result leaves before the list window is made.
    if (!m_copiar->Execute(false)) return;

    // The window receives the wizard's own set, filled during the run.
    MostrarListaModal<TqzPV330A>(this, QStringLiteral("TqzPV330A"), [this](TqzPV330A* lista) { lista->SetResultList(m_resultado); });
}

// Called on the process's progress; it reads the number from m_copiar, so the process must have
// set NumAlbaranCompra for the note just made before it reports.
void TqzPV330::AlbaranCopiado(TkxProcessUnit*)
{
    m_resultado->Append();
    m_resultado->FieldByName(QStringLiteral("Numero"))->SetAsString(m_copiar->NumAlbaranCompra);
    m_resultado->Post();
}

// ------------------------------------------------------------ the list

TqzPV330A::~TqzPV330A() = default;

void TqzPV330A::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Documentos Generados"));
    SetReadOnly(1);
    SetGridMode(1);
    SetDefaultColumns(QStringLiteral("Numero"));
}

// Keeps a plain pointer to the caller's set, which must stay alive while this window uses it.
void TqzPV330A::SetResultList(TDataSet* lista)
{
    m_lista = lista;
    MostrarConjuntoDelLlamador(*this, lista);
}

void TqzPV330A::OpenRecord()
{
    // Nothing to open before SetResultList is called, or when the run made no notes.
    if (!m_lista || !m_lista->Active() || m_lista->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzPV302"), this);
    window->Link().InputValue = m_lista->FieldByName(QStringLiteral("Numero"))->Value();
    // The value and its kind are set before the window shows, so that it can open on this note.
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace sales
