/*
 * Serves the ticked open orders in one process run and lists the delivery documents that come out.
 * BuildQuery finds the candidates; ServirSeleccion collects the ticked numbers, closes the query
 * and starts the process, which pulls the numbers one by one through SiguientePedido. The date and
 * the carrier go to the process, while the print format goes to the list window. TqzVE290A works
 * on a set handed over by its caller, either through SetResultado or through its link, and opens
 * or prints documents from it.
 */
#include "sales/ui/qzVE290.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmTransporte.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/puServirDocumentosVentas.h"
#include "sales/salesOptions.h"
#include "sales/ui/qrAlbaranesVentas.h"
#include "sales/ui/salesAsistentes_p.h"

namespace sales {

namespace {

const QString kVe290Cab = QStringLiteral("DocumentosVentasCab");
const QString kVe290Clientes = QStringLiteral("Clientes");
const QString kVe290Fecha = QStringLiteral("FechaAlbaranes");
const QString kVe290Transportista = QStringLiteral("Transportista");
const QString kVe290Formato = QStringLiteral("Formato");
const QString kVe290FormatoDefecto = QStringLiteral("Estandard");

// A missing option and an empty value both give an empty text, so callers need no test of their
// own. Other values come back trimmed.
QString TextoOpcion(const TkxInputFields& opciones, const QString& nombre)
{
    const TkxInputField* f = opciones.FindByName(nombre);
    return f && !f->GetValue().IsEmpty() ? f->GetValue().ToString().trimmed() : QString();
}

} // namespace

// ------------------------------------------------------------ the wizard

TqzVE290::~TqzVE290() = default;

void TqzVE290::mfOnCreate()
{
    SetTitle(QStringLiteral("Crear Albaranes"));
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, Connection());
    m_cab->SetTipoDoc(kTipoDocPedido);
    m_clientes = CreateDataComponent<TdcClientes>(this, Connection());
    DesignQueryMaker()->Sources.Add(m_cab);
    DesignQueryMaker()->Sources.Add(m_clientes);
    // The defaults fill only a design without filters, so existing filters, columns and order stay
    // as they are.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "FechaEntrega", "VenCliente", "VenNombre"})
            DesignQueryMaker()->Columns.Add(kVe290Cab, QString::fromLatin1(f));
        for (const char* f : {"Fecha", "FechaEntrega", "Serie", "VenCliente"})
            DesignQueryMaker()->Filters.Add(kVe290Cab, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kVe290Cab, QStringLiteral("Numero"));
    }
    ThreePages = 1;
    FinishOptions().Add(QStringLiteral("Fecha Albaranes"), kVe290Fecha, ifDate)->SetValue(Variant(CurrentDate()));
    TkxInputField* transportista = FinishOptions().Add(QStringLiteral("Transportista"), kVe290Transportista, ifText);
    transportista->SetValue(Variant(QString()));
    // The lambda is a factory: no list object exists until it is called with an owner.
    transportista->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new masters::TluTransportistas(owner); };
    TkxInputField* formato = FinishOptions().Add(QStringLiteral("Formato Impresión"), kVe290Formato, ifText);
    formato->SetValue(Variant(kVe290FormatoDefecto));
    formato->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new TluFormatosDocumentosCab(owner); };
}

void TqzVE290::LoadUserSettings()
{
    TkxModuleQueryWizard::LoadUserSettings();
    // Runs after the base has loaded its settings. The format is the one finish option restored
    // here, with the default name used when the user has none stored; the date and the carrier are
    // not remembered.
    FinishOptions().FindByName(kVe290Formato)->SetValue(Variant(ReadUserString(kVe290Formato, kVe290FormatoDefecto)));
}

void TqzVE290::SaveUserSettings()
{
    TkxModuleQueryWizard::SaveUserSettings();
    // Formato() trims the text, so the stored name has no blanks around it.
    WriteUserString(kVe290Formato, Formato());
}

void TqzVE290::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // The join below needs the customers source. It is added only when the copied design lacks it,
    // so it does not appear twice.
    if (!q->Sources.Find(kVe290Clientes)) q->Sources.Add(m_clientes);
    // Whatever the user chose: open, approved orders. Filters of the
    // user's syntax: their values are bound like the user's own.
    q->Filters.Add(kVe290Cab, QStringLiteral("TipoDoc"))->Expression = QString::number(kTipoDocPedido);
    // "<1" lets state 0 through and leaves out 1 and above, so an order that has moved past the
    // open state cannot be ticked.
    q->Filters.Add(kVe290Cab, QStringLiteral("Estado"))->Expression = QStringLiteral("<1");
    q->Filters.Add(kVe290Cab, QStringLiteral("Conforme"))->Expression = QStringLiteral("1");
    // The two field lists pair up by position: Empresa with Empresa, and VenCliente with Codigo.
    q->Joins.Add(kVe290Cab, QStringLiteral("Empresa;VenCliente"), kVe290Clientes, QStringLiteral("Empresa;Codigo"), 0);
    // Numero is read by name in OpenRecord and ServirSeleccion, so it must be in the result
    // whatever columns the user kept.
    for (const char* c : {"Serie", "Numero"})
        if (!q->Columns.Find(kVe290Cab, QString::fromLatin1(c))) q->Columns.Add(kVe290Cab, QString::fromLatin1(c));
    for (const QString& clave : m_cab->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts)) {
        if (!q->Columns.Find(kVe290Cab, clave)) q->Columns.Add(kVe290Cab, clave);
        q->ResultFields.Add(kVe290Cab, clave);
    }
    q->Prepare();
    q->Open();
}

void TqzVE290::AfterLoadUserQuery()
{
    // An old serving date never comes back with a stored query.
    if (TkxInputField* f = FinishOptions().FindByName(kVe290Fecha)) f->SetValue(Variant(CurrentDate()));
}

void TqzVE290::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    AbrirDocumentoDeFila(*this, kTipoDocPedido, ds->FieldByName(QStringLiteral("Numero"))->AsString(),
                         Link().Mode() == QStringLiteral("LOOKUP"));
}

QDate TqzVE290::FechaAlbaranes() const
{
    const Variant v = FinishOptions().FindByName(kVe290Fecha)->GetValue();
    // An emptied option gives an invalid date, not today. Today is just the starting value that
    // mfOnCreate and AfterLoadUserQuery put in.
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

QString TqzVE290::Transportista() const { return TextoOpcion(FinishOptions(), kVe290Transportista); }

QString TqzVE290::Formato() const { return TextoOpcion(FinishOptions(), kVe290Formato); }

void TqzVE290::ExecuteSelection()
{
    {
        // The block ends the hourglass and the status text before the filter page comes back.
        TkxHourglass wait;
        TkxStatusText estado(QStringLiteral("Creando Albaranes"));
        ServirSeleccion();
    }
    // Reached when nothing was ticked, when the run returned false and after the list, so another
    // batch can be started from the filters.
    ShowFilterPage();
}

void TqzVE290::ServirSeleccion()
{
    // The ticked orders, read before the run takes the database: the run
    // rewrites the rows this query read, which an open read would hold on
    // the embedded database.
    m_pedidos = ValoresMarcados(*this, QStringLiteral("Numero"));
    // Leaves before the result set is detached, so a finish with nothing ticked neither closes the
    // query nor starts a run.
    if (m_pedidos.isEmpty()) return;
    SetResultDataSet(nullptr);
    QueryMaker()->Close();

    // Created on first use and kept for later runs. The date, the carrier and the position are set
    // again each time.
    if (!m_servir) {
        m_servir = new TpuServirPedido(this);
        m_servir->OnNextItem = [this](TkxProcessUnit* sender, bool& done) { SiguientePedido(sender, done); };
    }
    m_servir->Fecha = FechaAlbaranes();
    m_servir->Transportista = Transportista();
    m_siguiente = 0;
    // A run that returns false shows no list.
    if (!m_servir->Execute(false)) return;

    MostrarListaModal<TqzVE290A>(this, QStringLiteral("TqzVE290A"), [this](TqzVE290A* lista) {
        // The format is read when the list is set up, so it prints with what the last page held
        // for this run.
        lista->SetFormato(Formato());
        lista->SetResultado(m_servir->Resultado());
    });
}

void TqzVE290::SiguientePedido(TkxProcessUnit*, bool& done)
{
    // With three ticked orders, calls one to three supply items 0 to 2 and the fourth sets done
    // without touching NumPedido.
    done = m_siguiente >= m_pedidos.size();
    if (done) return;
    m_servir->NumPedido = m_pedidos.at(m_siguiente);
    ++m_siguiente;
}

// ------------------------------------------------------------ the list

TqzVE290A::~TqzVE290A() = default;

void TqzVE290A::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Albaranes Generados"));
    SetReadOnly(1);
    SetGridMode(1);
    SetDefaultColumns(QStringLiteral("Tipo;NumAlbaran;NombreCliente"));
    maAcciones = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("maAcciones"));
    AddAction(QStringLiteral("Imprimir..."), maAcciones, 0, QStringLiteral("actImprimir"), QString(), [this] { Imprimir(); });
}

// A set given earlier through SetResultado wins over the link. If the link's caller is not a data
// set, the cast gives null and m_resultado stays empty, which OpenRecord and Imprimir test for.
void TqzVE290A::BeforeShowModule()
{
    // Opened by class name from the order window: the serving's set is the
    // link's caller.
    if (!m_resultado)
        if (auto* resultado = dynamic_cast<TDataSet*>(Link().Caller.data())) SetResultado(resultado);
    TkxModuleFormGrid::BeforeShowModule();
}

void TqzVE290A::SetResultado(TDataSet* resultado)
{
    m_resultado = resultado;
    MostrarConjuntoDelLlamador(*this, resultado);
}

void TqzVE290A::OpenRecord()
{
    if (!m_resultado || !m_resultado->Active() || m_resultado->IsEmpty()) return;
    // Tipo chooses the window: "A" opens TqzVE302 and any other value opens TqzPR335. Both receive
    // NumAlbaran as their key, which has to be set before ShowModule because the window reads its
    // link while opening.
    const bool albaran = m_resultado->FieldByName(QStringLiteral("Tipo"))->AsString() == QLatin1String("A");
    TkxModuleForm* window = CreateModule(albaran ? QStringLiteral("TqzVE302") : QStringLiteral("TqzPR335"), this);
    window->Link().InputValue = Variant(m_resultado->FieldByName(QStringLiteral("NumAlbaran"))->AsString());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzVE290A::Imprimir()
{
    if (!m_resultado || !m_resultado->Active()) return;
    // The report is created at the first print and reused, but the number of copies is read from
    // the options each time.
    if (!m_informe) m_informe = new TqrAlbaranesVentas(this, Connection());
    m_informe->SetCopies(SalesOptions().CopiasPedidosVentas);
    // The printer is asked for once and serves the whole list. Cancelling leaves before the cursor
    // of the grid's set has moved.
    if (!m_informe->SelectPrinter()) return;
    m_informe->Output = TkxPageReportOutput::proPrinter;
    TkxHourglass wait;
    for (m_resultado->First(); !m_resultado->Eof(); m_resultado->Next()) {
        // Stock transfers have a window and a report of their own.
        if (m_resultado->FieldByName(QStringLiteral("Tipo"))->AsString() != QLatin1String("A")) continue;
        m_informe->Options.FindByName(QStringLiteral("Formato"))->SetValue(Variant(m_formato));
        m_informe->Imprimir(m_resultado->FieldByName(QStringLiteral("NumAlbaran"))->AsString());
    }
    // The loop ends past the last row, so the cursor goes back to the first one for the grid.
    m_resultado->First();
}

} // namespace sales
