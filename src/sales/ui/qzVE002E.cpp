#include "sales/ui/qzVE002E.h"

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

const char* const kVentasCampos[] = {"PdteFacturar", "PdteServir", "PdteCobrar", "PdteImpagados",
                                     "Circulante",   "PdteAbonos", "ACuenta",    "CreditoDisponible"};

class TdmVentasEstado : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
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
    ds->Append();
    ds->Post();
    ds->SetReadOnly(true);
    return ds;
}

// Writes the row while the window fills it.
template <class F>
void Rellenar(TkxMemoryDataSet* ds, F&& fill)
{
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
        for (int m = 0; m < 12; ++m) ds->FieldByName(QStringLiteral("Mes%1").arg(m + 1))->SetAsCurrency(v.Meses[m]);
        ds->FieldByName(QStringLiteral("Total"))->SetAsCurrency(v.Total);
    });
}

} // namespace

TqzVE002E::TqzVE002E(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzVE002E::~TqzVE002E()
{
    if (m_shared && m_caller) m_caller->DataSet()->RemoveListener(m_listener);
}

void TqzVE002E::mfOnCreate()
{
    dcClientes = dynamic_cast<TdcClientes*>(Link().Caller.data());
    m_shared = dcClientes != nullptr;
    if (!m_shared) {
        dcClientes = CreateDataComponent<TdcClientes>(this, Connection());
        // Its own customer is only looked at: every write stops quietly.
        const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
        dcClientes->DataSet()->BeforeEdit = refuse;
        dcClientes->DataSet()->BeforeInsert = refuse;
        dcClientes->DataSet()->BeforeDelete = refuse;
    }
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
    m_listener = dcClientes->DataSet()->AddListener([this](TDataChange, TField*) {
        if (!m_calculando && dcClientes->GetActive() && !dcClientes->IsEmpty() &&
            dcClientes->FieldByName(QStringLiteral("Codigo"))->AsInteger() != m_calculado)
            Recalcular();
    });
}

void TqzVE002E::OpenData()
{
    const Variant given = Link().InputValue;
    if (!m_shared || (!given.IsEmpty() && !given.ToString().isEmpty() && given.ToInt() != 0 && !dcClientes->GetActive())) {
        if (!given.IsEmpty() && !given.ToString().isEmpty()) {
            dcClientes->SelectByPK(given);
            if (!dcClientes->IsEmpty() && !TpcFichaCliente::Visible(dcClientes->FieldByName(QStringLiteral("Vendedor"))->AsString()))
                dcClientes->SelectByPK(Variant(QStringLiteral("-2147483648")));
        }
    }
    Recalcular();
}

void TqzVE002E::Navigate(int kind)
{
    if (ClientesDeSuVendedor()) {
        WarningBeep();
        return;
    }
    if (!dcClientes->Navigate(kind)) WarningBeep();
}

void TqzVE002E::Recalcular()
{
    m_calculando = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_calculando};
    const bool any = dcClientes->GetActive() && !dcClientes->IsEmpty();
    const int cliente = any ? dcClientes->FieldByName(QStringLiteral("Codigo"))->AsInteger() : 0;
    const TField* facturarA = any ? dcClientes->FieldByName(QStringLiteral("FacturarA")) : nullptr;
    const int aFacturar = facturarA && !facturarA->IsNull() ? facturarA->AsInteger() : cliente;
    m_calculado = cliente;
    const QDate hoy = Hoy.isValid() ? Hoy : CurrentDate();
    if (any) {
        estadisticas->Calcular(cliente, aFacturar, hoy);
    } else {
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
