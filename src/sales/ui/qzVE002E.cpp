/*
 * Shows one customer's pending amounts, available credit and two years of monthly sales, using
 * three memory datasets of one row each. mfOnCreate takes the caller's customer component or
 * creates its own, builds the datasets and starts listening to the customer. OpenData then
 * positions the customer, and Recalcular has the figures computed and copies them into the rows.
 * When the customer later moves, through Navigate or through a caller that shares the component,
 * the listener calls Recalcular again if the code differs from the one last computed.
 */
#include "sales/ui/qzVE002E.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDlgs.h"
#include "masters/mastersCampos.h"
#include "sales/dmClientes.h"
#include "sales/pcEstadisticasClientes.h"
#include "sales/pcFichaClientes.h"

namespace sales {

namespace {

// The order matters: Recalcular pairs these names by position with its array of amounts, and the
// design pairs them with its captions, so the three lists have to change together.
const char* const kVentasCampos[] = {"PdteFacturar", "PdteServir", "PdteCobrar", "PdteImpagados",
                                     "Circulante",   "PdteAbonos", "ACuenta",    "CreditoDisponible"};

class TdmVentasEstado : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        // When the company has no money format the fields keep their default display.
        const QString format = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
        for (const char* name : kVentasCampos) {
            TField* f = AddBCDField(QString::fromLatin1(name));
            if (!format.isEmpty()) f->SetDisplayFormat(format);
        }
    }
};

class TdmVentasAnyo : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        const QString format = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
        AddIntegerField(QStringLiteral("Periodo"));
        // The suffix is the month number, Mes1 to Mes12; RellenarAnyo and the design compose the
        // same names.
        for (int m = 1; m <= 12; ++m) {
            TField* f = AddBCDField(QStringLiteral("Mes%1").arg(m));
            if (!format.isEmpty()) f->SetDisplayFormat(format);
        }
        TField* total = AddBCDField(QStringLiteral("Total"));
        if (!format.isEmpty()) total->SetDisplayFormat(format);
    }
};

// Opens the dataset with its one row.
TkxMemoryDataSet* UnaFila(TkxMemoryDataComponent* dc)
{
    TkxMemoryDataSet* ds = dc->DataSet();
    ds->Open();
    // Posting one blank row here lets Rellenar use Edit every time, without telling the first fill
    // from later ones. Read-only is set last, once the row is in.
    ds->Append();
    ds->Post();
    ds->SetReadOnly(true);
    return ds;
}

// Writes the row while the window fills it.
template <class F>
void Rellenar(TkxMemoryDataSet* ds, F&& fill)
{
    // The lock is lifted before Edit and set again after Post, so fill should do no more than
    // assign fields of the current row.
    ds->SetReadOnly(false);
    ds->Edit();
    fill();
    ds->Post();
    ds->SetReadOnly(true);
}

void RellenarAnyo(TkxMemoryDataSet* ds, const TVentasAnyoCliente& v)
{
    Rellenar(ds, [&] {
        ds->FieldByName(QStringLiteral("Periodo"))->SetAsInteger(v.Periodo);
        // Meses counts from 0 and the fields from 1: Meses[0] goes to Mes1, under "Enero", and
        // Meses[11] to Mes12.
        for (int m = 0; m < 12; ++m) ds->FieldByName(QStringLiteral("Mes%1").arg(m + 1))->SetAsCurrency(v.Meses[m]);
        ds->FieldByName(QStringLiteral("Total"))->SetAsCurrency(v.Total);
    });
}

// The design shipped with the window: the customer, the economic state
// and the two years' sales by month.
QString DisenoEstadisticas()
{
    QStringList l;
    // One counter serves labels and edits, so object names do not repeat and TabOrder rises in the
    // order in which the edits are added.
    int n = 0;
    const auto label = [&](int x, int y, const QString& caption, bool right = true) {
        l << QStringLiteral("    object kxLabel%1: TkxLabel").arg(++n) << QStringLiteral("      Left = %1").arg(x)
          << QStringLiteral("      Top = %1").arg(y + 2);
        if (right) l << QStringLiteral("      Alignment = taRightJustify");
        l << QStringLiteral("      Caption = '%1'").arg(caption) << QStringLiteral("      Font.Color = clNavy")
          << QStringLiteral("      Font.Height = -11") << QStringLiteral("      Font.Name = 'Verdana'")
          << QStringLiteral("      Font.Style = []") << QStringLiteral("    end");
    };
    const auto edit = [&](int x, int y, int w, const QString& source, const QString& field) {
        // The data source is the dataset's name after "DS": "Ventas" gives DSVentas.
        l << QStringLiteral("    object kxDBEdit%1: TkxDBEdit").arg(++n) << QStringLiteral("      Left = %1").arg(x)
          << QStringLiteral("      Top = %1").arg(y) << QStringLiteral("      Width = %1").arg(w) << QStringLiteral("      Height = 17")
          << QStringLiteral("      DataSource = DS") + source << QStringLiteral("      DataField = '%1'").arg(field)
          << QStringLiteral("      TabOrder = %1").arg(n) << QStringLiteral("    end");
    };
    l << QStringLiteral("object TqzVE002E_Form: TkxDesignDBForm") << QStringLiteral("  Left = 16") << QStringLiteral("  Top = 99")
      << QStringLiteral("  Width = 1010") << QStringLiteral("  Height = 330") << QStringLiteral("  PixelsPerInch = 96")
      << QStringLiteral("  TextHeight = 13") << QStringLiteral("  object DesignerArea: TPanel") << QStringLiteral("    Align = alClient")
      << QStringLiteral("    BevelOuter = bvNone") << QStringLiteral("    Color = 15921906") << QStringLiteral("    TabOrder = 0");
    label(110, 12, QStringLiteral("Cliente:"));
    edit(120, 12, 60, QStringLiteral("dcClientes"), QStringLiteral("Codigo"));
    edit(185, 12, 300, QStringLiteral("dcClientes"), QStringLiteral("Nombre"));
    label(600, 12, QStringLiteral("Facturar a:"));
    edit(610, 12, 60, QStringLiteral("dcClientes"), QStringLiteral("FacturarA"));
    const char* const captions[] = {"Pdte. Facturar", "Pdte. Servir", "Pdte. Cobrar", "Impagados",
                                    "Circulante",     "Pdte. Abonos", "A Cuenta",     "Crédito Disponible"};
    for (int i = 0; i < 8; ++i) {
        // Two columns of four rows: i = 1 gives x = 110 and y = 72, and i = 5 gives x = 600 on
        // that same y, since 50 + (5 % 4) * 22 = 72.
        const int x = i < 4 ? 110 : 600, y = 50 + (i % 4) * 22;
        label(x, y, QString::fromUtf8(captions[i]));
        edit(x + 10, y, 110, QStringLiteral("Ventas"), QString::fromLatin1(kVentasCampos[i]));
    }
    const char* const meses[] = {"Año", "Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                                 "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre", "Total"};
    for (int c = 0; c < 14; ++c) {
        // Fourteen columns, 70 apart: the last one, c = 13, starts at 920 and its edit ends at
        // 988, inside the form's width of 1010.
        const int x = 10 + c * 70;
        label(x, 160, QString::fromUtf8(meses[c]), false);
        // Between the year (0) and the total (13), the column number is the month number, so c = 3
        // shows Mes3 under "Marzo".
        const QString field = c == 0 ? QStringLiteral("Periodo") : c == 13 ? QStringLiteral("Total") : QStringLiteral("Mes%1").arg(c);
        edit(x, 180, 68, QStringLiteral("VentasActuales"), field);
        edit(x, 202, 68, QStringLiteral("VentasAnteriores"), field);
    }
    l << QStringLiteral("  end") << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

void TqzVE002E::LoadUserSettings()
{
    // The shipped design, until one is stored for the window.
    TkxDCFormStore store(Connection());
    // A stored design with blank text counts as missing and is replaced; one with text is kept.
    // This comes before the base class loads its settings, so that a design is already stored by
    // then.
    TkxDCFormStore::Design design;
    if (!store.ReadDesign(ClassName(), QStringLiteral("Form"), 1, design) || design.Object.trimmed().isEmpty())
        store.WriteDesign(ClassName(), QStringLiteral("Form"), DisenoEstadisticas(), 1);
    TkxMFData::LoadUserSettings();
}

TqzVE002E::TqzVE002E(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzVE002E::~TqzVE002E()
{
    // The listener captures this window, so it must not stay on a shared component that lives on
    // after it. The pointer is null if that component was destroyed first.
    if (m_shared && m_caller) m_caller->DataSet()->RemoveListener(m_listener);
}

void TqzVE002E::mfOnCreate()
{
    // The cast chooses the mode: a caller that is a customer component is shared; another kind of
    // caller, or none, gives null and the window creates its own.
    dcClientes = dynamic_cast<TdcClientes*>(Link().Caller.data());
    m_shared = dcClientes != nullptr;
    // Its own customer is only looked at: the window's read-only mode
    // makes the component refuse every write.
    if (!m_shared) dcClientes = CreateDataComponent<TdcClientes>(this, Connection());
    // The statistics component and the three datasets have to exist before the listener is added
    // below, because Recalcular uses them all.
    estadisticas = new TpcEstadisticasCliente(this, Connection());
    Ventas = UnaFila(CreateMemoryDataComponent<TdmVentasEstado>(this, QStringLiteral("Ventas")));
    VentasActuales = UnaFila(CreateMemoryDataComponent<TdmVentasAnyo>(this, QStringLiteral("VentasActuales")));
    VentasAnteriores = UnaFila(CreateMemoryDataComponent<TdmVentasAnyo>(this, QStringLiteral("VentasAnteriores")));
    DataSets().Add(dcClientes->Query());
    for (TDataSet* ds : {static_cast<TDataSet*>(Ventas), static_cast<TDataSet*>(VentasActuales), static_cast<TDataSet*>(VentasAnteriores)})
        DataSets().Add(ds);
    SetDataSet(dcClientes->Query());
    SetSharedDataSet(m_shared);
    SetTitle(QStringLiteral("Estadísticas Cliente"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetReadOnly(1);
    // A change of the shown customer recomputes the figures.
    m_caller = dcClientes;
    // Whatever the kind of change, the figures are recomputed only if the current code is not the
    // one in m_calculado. m_calculando ignores notifications that arrive while Recalcular is still
    // running.
    m_listener = dcClientes->DataSet()->AddListener([this](TDataChange, TField*) {
        if (!m_calculando && dcClientes->GetActive() && !dcClientes->IsEmpty() &&
            dcClientes->FieldByName(QStringLiteral("Codigo"))->AsInteger() != m_calculado)
            Recalcular();
    });
}

void TqzVE002E::OpenData()
{
    const Variant given = Link().InputValue;
    // A window with its own component selects the code of the link if there is one. A shared
    // component is moved only when it is not active and the code is neither empty nor 0, so a
    // customer already open in the caller stays where it is.
    if (!m_shared || (!given.IsEmpty() && !given.ToString().isEmpty() && given.ToInt() != 0 && !dcClientes->GetActive())) {
        if (!given.IsEmpty() && !given.ToString().isEmpty()) {
            dcClientes->SelectByPK(given);
            // A customer whose agent this user may not see is replaced by a search for the lowest
            // 32-bit integer, a code no customer is expected to have. With the dataset left empty,
            // Recalcular shows no customer's figures.
            if (!dcClientes->IsEmpty() && !TpcFichaCliente::Visible(dcClientes->FieldByName(QStringLiteral("Vendedor"))->AsString()))
                dcClientes->SelectByPK(Variant(QStringLiteral("-2147483648")));
        }
    }
    // Needed even when nothing was selected: the listener ignores an empty dataset, and the rows
    // would stay blank.
    Recalcular();
}

void TqzVE002E::Navigate(int kind)
{
    // In this case moves are refused altogether; the visibility check made in OpenData is not
    // repeated for the customer a move would reach.
    if (ClientesDeSuVendedor()) {
        WarningBeep();
        return;
    }
    // No recalculation is requested here, since the listener notices the new code.
    if (!dcClientes->Navigate(kind)) WarningBeep();
}

void TqzVE002E::Recalcular()
{
    m_calculando = true;
    // The destructor clears the flag on every way out, exceptions included; otherwise the listener
    // would stay mute after a failed calculation.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_calculando};
    const bool any = dcClientes->GetActive() && !dcClientes->IsEmpty();
    const int cliente = any ? dcClientes->FieldByName(QStringLiteral("Codigo"))->AsInteger() : 0;
    const TField* facturarA = any ? dcClientes->FieldByName(QStringLiteral("FacturarA")) : nullptr;
    // A null FacturarA means the customer is invoiced itself: customer 12 gives 12 and 12, but
    // with FacturarA = 30 it gives 12 and 30.
    const int aFacturar = facturarA && !facturarA->IsNull() ? facturarA->AsInteger() : cliente;
    // Recorded before the calculation, so that if Calcular throws, later notifications for the
    // same customer do not start it again.
    m_calculado = cliente;
    const QDate hoy = Hoy.isValid() ? Hoy : CurrentDate();
    if (any) {
        estadisticas->Calcular(cliente, aFacturar, hoy);
    } else {
        // Without a customer the previous results are replaced, or the last customer's amounts
        // would be copied again. The years still follow the date: a day in 2024 gives 2024 and
        // 2023.
        estadisticas->Estado = TEstadoVentasCliente();
        estadisticas->Actuales = TVentasAnyoCliente{hoy.year()};
        estadisticas->Anteriores = TVentasAnyoCliente{hoy.year() - 1};
    }
    const TEstadoVentasCliente& e = estadisticas->Estado;
    const Money values[] = {e.PdteFacturar, e.PdteServir, e.PdteCobrar, e.PdteImpagados, e.Circulante, e.PdteAbonos, e.ACuenta, e.CreditoDisponible};
    Rellenar(Ventas, [&] {
        for (int i = 0; i < 8; ++i) Ventas->FieldByName(QString::fromLatin1(kVentasCampos[i]))->SetAsCurrency(values[i]);
    });
    RellenarAnyo(VentasActuales, estadisticas->Actuales);
    RellenarAnyo(VentasAnteriores, estadisticas->Anteriores);
}

} // namespace sales
