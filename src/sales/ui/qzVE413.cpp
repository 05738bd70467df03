/*
 * Lets the user pick invoices, creates their accounting entries and shows what was created, with a
 * second dialog for the accounts used. BuildQuery narrows the user's design to the states that can
 * be posted, ExecuteSelection passes the ticked numbers to TpuAsiento, and the entries it returns
 * fill m_lista for the results window. The invoice query, the parameters and the posting all work
 * on m_connection, so mfOnCreate must have made it first. EditarParametros stores changed
 * parameters and also passes them to a process object that already exists.
 */
#include "sales/ui/qzVE413.h"

#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmFacturasVentas.h"

#include <QMdiSubWindow>
#include <optional>

namespace sales {

namespace {

const QString kFacturas = QStringLiteral("FacturasVentas");

// A connection of the window's own on the program's database (the same
// settings as the program's connection), so that the run's transaction is
// the window's alone.
TkxConnection* ConexionPropia(QObject* owner, TkxConnection* principal)
{
    // With no connection to copy, one is created for the forms; release() gives up the smart
    // pointer's ownership, leaving the lifetime to the owner passed in.
    if (!principal) return CreateFormsConnection(owner).release();
    return NewConnectionLike(*principal, owner);
}

} // namespace

TqzVE413::~TqzVE413() = default;

void TqzVE413::mfOnCreate()
{
    SetTitle(QStringLiteral("Asiento Facturas Ventas"));
    m_connection = ConexionPropia(this, Connection());
    m_facturas = CreateDataComponent<TdcFacturasVentas>(this, m_connection);
    m_lista = accounting::CreateListaAsientosDataSet(this);
    DesignQueryMaker()->Sources.Add(m_facturas);
    // The defaults go in only when the design has no filters, so a design that already has some
    // keeps its own columns and order.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "Cliente", "Nombre", "TotalFactura"})
            DesignQueryMaker()->Columns.Add(kFacturas, QString::fromLatin1(f));
        for (const char* f : {"Numero", "Fecha", "Cliente", "Serie"})
            DesignQueryMaker()->Filters.Add(kFacturas, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kFacturas, QStringLiteral("Numero"));
    }
    SetUserButton(QStringLiteral("Parametros Asiento"), [this] { EditarParametros(); });
}

void TqzVE413::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // Whatever the user chose: only invoices not yet posted, and their number.
    q->Filters.Add(kFacturas, QStringLiteral("Estado"))->Expression = QStringLiteral("2|1");
    // ExecuteSelection and OpenRecord read Numero from the result, so it is added when the user's
    // columns lack it, and not a second time when they have it.
    if (!q->Columns.Find(kFacturas, QStringLiteral("Numero"))) q->Columns.Add(kFacturas, QStringLiteral("Numero"));
    q->ResultFields.Add(kFacturas, QStringLiteral("Numero"));
    q->Prepare();
    q->Open();
}

void TqzVE413::EditarParametros()
{
    TAsientoParametros p;
    p.Cargar(m_connection);
    auto* w = dynamic_cast<TqzVE413B*>(CreateModule(QStringLiteral("TqzVE413B"), this));
    if (!w) return;
    // The dialog starts from the loaded values because Leer overwrites only the fields shown in
    // the sheet; whatever else the parameters hold is carried through to Guardar.
    w->Parametros = p;
    w->Mostrar(p);
    int result = 0;
    try {
        result = w->ShowModuleModal();
    } catch (...) {
        FreeModule(w);
        throw;
    }
    if (result == mrOk) {
        w->Parametros.Guardar(m_connection);
        // The process object is kept between runs, so an existing one must be given the new
        // values; before the first run there is none to update.
        if (m_asiento) m_asiento->Parametros() = w->Parametros;
    }
    FreeModule(w);
}

void TqzVE413::ExecuteSelection()
{
    CheckSelection();
    QStringList numeros;
    for (int i = 0; i < Selection().GetCount(); ++i) {
        // A ticked row that can no longer be reached is skipped, as reading on would take the
        // number of whichever row is current.
        if (!Selection().GotoBookmark(Selection().GetItem(i))) continue;
        numeros << ResultDataSet()->FieldByName(QStringLiteral("Numero"))->AsString();
    }
    {
        TkxHourglass wait;
        // Optional so that the callback can end one status text and start the next. The last one
        // ends with this block, as does the hourglass, before the results are shown.
        std::optional<TkxStatusText> estado;
        estado.emplace(QStringLiteral("Creando Asientos"));
        if (!m_asiento) m_asiento = std::make_unique<TpuAsiento>(nullptr, m_connection);
        // The list outlives a run, so it is emptied first; otherwise the entries of an earlier run
        // would be shown again and would count as success below.
        while (!m_lista->IsEmpty()) {
            m_lista->First();
            m_lista->Delete();
        }
        const QList<TAsientoGenerado> generados = m_asiento->AsentarFacturas(numeros, [&](const QString& numero) {
            estado.reset();
            estado.emplace(QStringLiteral("Factura: ") + numero);
        });
        for (const TAsientoGenerado& g : generados)
            accounting::AddListaAsientos(m_lista, g.Empresa, g.Ejercicio, g.Titulo, g.Fecha, g.Numero);
    }
    accounting::ShowResultadoAsientos(m_lista, m_connection);
    // With at least one entry created the work here is done: the next module opens and this window
    // closes, through its MDI frame if it has one. With none, the window stays and the result is
    // read again.
    if (!m_lista->IsEmpty()) {
        OpenModule(QStringLiteral("TqzZEV522"));
        if (SubWindow()) SubWindow()->close();
        else close();
    } else {
        RefreshResult();
    }
}

void TqzVE413::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || ds->IsEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE402"));
    window->Link().InputValue = Variant(ds->FieldByName(QStringLiteral("Numero"))->AsString());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

// ------------------------------------------------------------ VE413B

namespace {
// Each pair is the visible caption and the node name. Captions contain accents and are read as
// UTF-8; the names are plain ASCII and serve as keys in Mostrar and Leer.
const char* const kFilas[][2] = {{"Cuenta P.Pago", "CuentaPPago"},
                                 {"Cuenta Financiación", "CuentaFinan"},
                                 {"Cuenta IRPF (obsoleto)", "CuentaIRPF"},
                                 {"Cuenta Suplidos", "CuentaSuplidos"},
                                 {"Cuenta Impuesto/Recargo Especial", "CuentaImpuestoEspecial"}};
const QString kExistencias = QStringLiteral("ContabilizarExistencias");
} // namespace

void TqzVE413B::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Asiento Ventas Parametros"));
    for (const auto& fila : kFilas) {
        TkxDataSheetNode* node =
            OptionSheet->Add(QString::fromUtf8(fila[0]), QString::fromLatin1(fila[1]), ntString);
        node->LookupModule = QStringLiteral("TqzZEV512C");
    }
    OptionSheet->Add(QStringLiteral("Contabilizar Existencias"), kExistencias, ntBoolean);
}

void TqzVE413B::Mostrar(const TAsientoParametros& p)
{
    // The order must match kFilas, since values are assigned by position: valores[1], CuentaFinan,
    // goes to the second row. A row added to kFilas needs a value here, or the loop reads past the
    // end of the array, and a line in Leer.
    const QString valores[] = {p.CuentaPPago, p.CuentaFinan, p.CuentaIRPF, p.CuentaSuplidos,
                               p.CuentaImpuestoEspecial};
    int i = 0;
    for (const auto& fila : kFilas) OptionSheet->NodeByName(QString::fromLatin1(fila[1]))->SetValue(Variant(valores[i++]));
    OptionSheet->NodeByName(kExistencias)->SetValue(Variant(p.ContabilizarExistencias));
}

void TqzVE413B::Leer(TAsientoParametros& p) const
{
    const auto texto = [this](const char* name) {
        const Variant v = OptionSheet->NodeByName(QString::fromLatin1(name))->GetValue();
        // A row left unset gives an empty account rather than an error.
        return v.IsEmpty() ? QString() : v.ToString();
    };
    p.CuentaPPago = texto("CuentaPPago");
    p.CuentaFinan = texto("CuentaFinan");
    p.CuentaIRPF = texto("CuentaIRPF");
    p.CuentaSuplidos = texto("CuentaSuplidos");
    p.CuentaImpuestoEspecial = texto("CuentaImpuestoEspecial");
    const Variant e = OptionSheet->NodeByName(kExistencias)->GetValue();
    // An unset check box counts as false; ToBool is reached only when there is a value.
    p.ContabilizarExistencias = !e.IsEmpty() && e.ToBool();
}

void TqzVE413B::Execute()
{
    // The sheet is read before the dialog closes because EditarParametros takes Parametros as soon
    // as it sees mrOk; with another result it ignores them.
    Leer(Parametros);
    SetModalResult(mrOk);
}

} // namespace sales
