/*
 * Builds the option sheet from which one delivery note is invoiced, and runs the invoicing once
 * the sheet has been accepted. The answers live in the sheet's nodes, which the getters read when
 * asked, so mfOnCreate must have built the nodes before a setter or getter is called. The note's
 * data come from Inicializar and the setters or, with only a link value, from BeforeShowModule.
 * Execute just checks the date and closes with OK; Facturar is a separate call made afterwards. It
 * hands the answers to the process, sends the invoice out and may end in AnularFactura.
 */
#include "sales/ui/qzVE302C.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "masters/mastersCampos.h"
#include "portfolio/dmFormasPago.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmFacturasVentas.h"
#include "sales/pcFechaFactura.h"
#include "sales/puFacturar.h"
#include "sales/puRetrocesoFacturacion.h"
#include "sales/salesOptions.h"

#include <QPushButton>

namespace sales {

namespace {
const QString kFechaFra = QStringLiteral("FechaFra");
const QString kNumeroFra = QStringLiteral("NumeroFra");
const QString kImporteTotal = QStringLiteral("ImporteTotal");
const QString kFormaPago = QStringLiteral("FormaPago");
const QString kPasarPorCaja = QStringLiteral("PasarPorCaja");
const QString kObservaciones = QStringLiteral("Observaciones");
// The number box starts with this word. Facturar treats it, in upper or lower case, like an empty
// box and leaves the note's NumFactura alone.
const QString kAuto = QStringLiteral("Auto");

QString Texto(const Variant& v) { return v.IsEmpty() ? QString() : v.ToString(); }
} // namespace

TqzVE302C::TqzVE302C(QObject* caller, bool embedded) : TqzSalidaFacturaVentas(caller, embedded)
{
    // Set here as defaults, so another maker can be assigned before the first Facturar; replacing
    // CrearProceso later has no effect once m_facturar exists.
    CrearProceso = [](QObject* owner) { return new TpuFacturar(owner); };
    RetrocederFactura = [this](const QString& numero) {
        TpuRetrocederFactura retroceso(this);
        return retroceso.Ejecutar(numero);
    };
}

TqzVE302C::~TqzVE302C() = default;

void TqzVE302C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Facturar"));
    SetButtonsMode(2);
    btnXML->setVisible(true);
    resize(520, 300);
    AnadirFormato();
    // Add takes the node's name before its type, AddChild after it. That name is what NodeByName
    // looks up in the setters and getters.
    TkxDataSheetNode* fecha = OptionSheet->Add(QStringLiteral("Fecha Factura"), kFechaFra, ntDate);
    fecha->SetValue(Variant(CurrentDate()));
    OptionSheet->AddChild(fecha, QStringLiteral("Número Factura"), ntString, kNumeroFra)->SetValue(Variant(kAuto));
    TkxDataSheetNode* pago = OptionSheet->Add(QStringLiteral("Pago"), QStringLiteral("Pago"), ntGroup);
    TkxDataSheetNode* total = OptionSheet->AddChild(pago, QStringLiteral("Total"), ntCurrency, kImporteTotal);
    total->SetReadOnly(true);
    total->DisplayFormat = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
    TkxDataSheetNode* forma = OptionSheet->AddChild(pago, QStringLiteral("Forma Pago"), ntString, kFormaPago);
    forma->LookupListClass = [](QObject* owner) { return new portfolio::TluFormasPago(owner); };
    // Each change of method recomputes "Pasar por Caja", so a tick set by hand lasts only until
    // the method changes again.
    forma->OnChange = [this](TkxDataSheetNode*) { ActualizarPasarPorCaja(); };
    OptionSheet->AddChild(pago, QStringLiteral("Pasar por Caja"), ntBoolean, kPasarPorCaja)->SetValue(Variant(false));
    OptionSheet->Add(QStringLiteral("Observaciones"), kObservaciones, ntString)->SetValue(Variant(QString()));
    OptionSheet->FullExpand();
}

// Opened by class name with the note's number as link value: the note's
// data as the note's window would give them.
void TqzVE302C::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    // A number already given through Inicializar wins: reading the note here would overwrite what
    // the opener has set.
    if (!m_albaran.isEmpty() || Link().InputValue.IsEmpty()) return;
    TdcAlbaranesVentasCab cab(nullptr, Connection());
    if (!cab.SelectByPK(Link().InputValue)) return;
    Inicializar(int(cab.FieldByName(QStringLiteral("Serie"))->AsInteger()),
                int(cab.FieldByName(QStringLiteral("FraCliente"))->AsInteger()),
                cab.FieldByName(QStringLiteral("Numero"))->AsString());
    SetFormaPago(cab.FieldByName(QStringLiteral("FormaPago"))->AsString());
    const QString numFactura = cab.FieldByName(QStringLiteral("NumFactura"))->AsString().trimmed();
    // A blank NumFactura is not passed on, so the box keeps "Auto".
    if (!numFactura.isEmpty()) SetNumeroFactura(numFactura);
}

// Besides naming the note to invoice, a non-empty numAlbaran marks the window as filled, which
// makes BeforeShowModule skip its own reading.
void TqzVE302C::Inicializar(int serie, int cliente, const QString& numAlbaran)
{
    LeerDatosCliente(serie, cliente);
    m_albaran = numAlbaran;
}

// Only 1 locks the number; every other value unlocks it.
void TqzVE302C::SetNumeroBloqueado(int valor) { OptionSheet->NodeByName(kNumeroFra)->SetReadOnly(valor == 1); }

void TqzVE302C::SetFormaPago(const QString& formaPago) { OptionSheet->NodeByName(kFormaPago)->SetValue(Variant(formaPago)); }

void TqzVE302C::SetTotal(Money total) { OptionSheet->NodeByName(kImporteTotal)->SetValue(Variant(total)); }

// When no invoice has this number, the date already on the sheet stays, which is today's unless it
// was changed.
void TqzVE302C::SetNumeroFactura(const QString& numero)
{
    OptionSheet->NodeByName(kNumeroFra)->SetValue(Variant(numero));
    TdcFacturasVentas facturas(nullptr, Connection());
    if (facturas.SelectByPK(Variant(numero)))
        OptionSheet->NodeByName(kFechaFra)->SetValue(facturas.FieldByName(QStringLiteral("Fecha"))->Value());
}

QString TqzVE302C::GetFormaPago() const { return Texto(OptionSheet->NodeByName(kFormaPago)->GetValue()).trimmed(); }

bool TqzVE302C::GetPasarPorCaja() const
{
    const Variant v = OptionSheet->NodeByName(kPasarPorCaja)->GetValue();
    return !v.IsEmpty() && v.ToBool();
}

// An emptied date gives an invalid QDate, which Execute and Facturar pass on as it is.
QDate TqzVE302C::FechaFactura() const
{
    const Variant v = OptionSheet->NodeByName(kFechaFra)->GetValue();
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

QString TqzVE302C::NumeroFactura() const { return Texto(OptionSheet->NodeByName(kNumeroFra)->GetValue()).trimmed(); }

QString TqzVE302C::Observaciones() const { return Texto(OptionSheet->NodeByName(kObservaciones)->GetValue()); }

void TqzVE302C::ActualizarPasarPorCaja()
{
    bool caja = false;
    const QString forma = GetFormaPago();
    if (!forma.isEmpty()) {
        portfolio::TdcFormasPago formas(nullptr, Connection());
        // An unknown method raises here, before the node is written, so "Pasar por Caja" keeps its
        // previous value.
        formas.SelectByPKOrRaise(Variant(forma));
        // Both codes are trimmed and compared without case: "CON " in the table matches "con" in
        // the options. With the cash-desk link off the result is no for every method.
        caja = SalesOptions().EnlazarVentasConModuloCaja &&
               formas.FieldByName(QStringLiteral("Codigo"))->AsString().trimmed().compare(
                   SalesOptions().FormaPagoContado.trimmed(), Qt::CaseInsensitive) == 0;
    }
    OptionSheet->NodeByName(kPasarPorCaja)->SetValue(Variant(caja));
}

void TqzVE302C::Execute()
{
    const QDate fecha = FechaFactura();
    // This check returns nothing, so it can stop the closing only by raising. The question after
    // it returns a bool, and a no leaves the window open.
    ComprobarPermisoFechaFactura(fecha);
    if (!ConfirmarFechaFactura(fecha)) return;
    SetModalResult(mrOk);
}

bool TqzVE302C::Facturar()
{
    // The process is made on the first call and kept for later ones, so every input it takes from
    // this window is assigned again below.
    if (!m_facturar) m_facturar = CrearProceso(this);
    m_facturar->RegistroCaja = RegistroCaja;
    m_facturar->AutoContabilizar = true;
    m_facturar->Albaranes = QStringList{m_albaran};
    // A number typed goes into the note first (outside the invoicing's
    // transaction): the invoicing proposes it.
    const QString numero = NumeroFactura();
    // "auto" or an empty box skips the UPDATE; "125" is written to the note.
    if (!numero.isEmpty() && numero.compare(kAuto, Qt::CaseInsensitive) != 0) {
        TkxQuery q;
        q.SetConnection(Connection());
        // Company and number together pick the note, so a note with the same number in another
        // company is not touched.
        q.SetSQL({QStringLiteral("UPDATE AlbaranesVentasCab SET NumFactura = :PARAM_NUMFACTURA"),
                  QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Numero = :PARAM_NUMERO")});
        q.ParamByName(QStringLiteral("PARAM_NUMFACTURA")).SetAsString(numero);
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsString(m_albaran);
        q.ExecSQL();
    }
    m_facturar->FechaFactura = FechaFactura();
    m_facturar->Observaciones = Observaciones();
    if (!m_facturar->Execute(true)) return false;
    const QString factura = m_facturar->NumFactura;
    // Cancelling is offered only for outputs other than XML and screen; with those two an
    // unfinished output leaves the invoice without a question.
    if (!SalidaFactura(factura) && RunKind != TkxPageReportOutput::proXML &&
        RunKind != TkxPageReportOutput::proScreen)
        AnularFactura(factura);
    // True tells that the invoice was made, even if its output was abandoned or it was cancelled
    // just above.
    return true;
}

// Users without both rights get false with no message. The other refusals come after the question
// and are explained by a warning.
bool TqzVE302C::AnularFactura(const QString& numero)
{
    if (!Session().UserCanDelete || !Session().UserRestrictedAreaAccess) return false;
    if (!WarningYesNo(QStringLiteral("¿Desea anular la factura de este albarán?"), QString(), 2)) return false;
    // The last number is read after the user has answered, so an invoice made while the question
    // was open counts. If 121 has followed 120, then 120 stays.
    TqzGetUltimoNumeroFactura ultimo(nullptr, Connection());
    if (ultimo.Execute(Serie()).compare(numero, Qt::CaseInsensitive) != 0) {
        ShowWarning(QStringLiteral("Ya no es posible anular esta factura desde la \"Entrada de Albaranes\" porque existen "
                                   "facturas posteriores. Si lo desea puede intentar retrocerder la factura desde el modulo "
                                   "Ventas-Facturas-Retroceso."));
        return false;
    }
    bool hecho = false;
    {
        TkxStatusText estado(QStringLiteral("Retrocediendo Factura: ") + numero);
        hecho = RetrocederFactura(numero);
    }
    if (!hecho) {
        ShowWarning(QStringLiteral("ATENCIÓN: Error retrocediendo la factura: ") + numero);
        return false;
    }
    return true;
}

} // namespace sales
