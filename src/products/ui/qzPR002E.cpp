/*
 * Shows a product's monthly sales of two years and its last movement dates, held in three memory
 * datasets of one row each. mfOnCreate takes over the caller's product component or makes its own,
 * and OpenData and DataChanged both lead to Llenar. Llenar compares the current code with
 * m_llenado and reads the figures only when they differ. The memory datasets have to exist before
 * LoadUserSettings, because the design is built from their fields.
 */
#include "products/ui/qzPR002E.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "products/dmProductos.h"
#include "products/ui/qzPR002Diseno.h"
#include "stock/pcFichaProducto.h"

namespace products {

namespace {

class TEstadisticasPR002E : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        for (const auto& [name, label] : {std::pair{"UltimoMovimiento", "Último Movimiento"}, std::pair{"UltimaCompra", "Última Compra"},
                                          std::pair{"UltimaVenta", "Última Venta"}}) {
            TField* f = AddDateTimeField(QString::fromLatin1(name));
            f->SetDisplayLabel(QString::fromUtf8(label));
            GetFieldAnnex(f)->DateOnly = true;
        }
    }
};

class TVentasPR002E : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddIntegerField(QStringLiteral("Periodo"));
        static const char* const meses[] = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                                            "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};
        // The names Mes1 to Mes12 are built the same way in PonerPR002E and in the window's
        // design, so a change here has to be made in all three places.
        for (int m = 1; m <= 12; ++m) {
            TField* f = AddBCDField(QStringLiteral("Mes%1").arg(m));
            f->SetDisplayLabel(QString::fromLatin1(meses[m - 1]));
            f->SetDisplayFormat(QStringLiteral("#,###.##"));
        }
        AddBCDField(QStringLiteral("Total"))->SetDisplayFormat(QStringLiteral("#,###.##"));
    }
};

void PonerPR002E(TkxMemoryDataComponent* dc, int periodo, const std::array<Money, 12>& meses, Money total)
{
    TDataSet* ds = dc->DataSet();
    // The dataset keeps a single row: the first fill appends it and later ones overwrite it. The
    // array counts from 0, so Mes1 takes meses[0] and Mes12 takes meses[11].
    if (ds->IsEmpty()) ds->Append();
    else ds->Edit();
    ds->FieldByName(QStringLiteral("Periodo"))->SetAsInteger(periodo);
    for (int m = 1; m <= 12; ++m) ds->FieldByName(QStringLiteral("Mes%1").arg(m))->SetAsCurrency(meses[static_cast<size_t>(m - 1)]);
    ds->FieldByName(QStringLiteral("Total"))->SetAsCurrency(total);
    ds->Post();
}

} // namespace

void TqzPR002E::mfOnCreate()
{
    SetTitle(QStringLiteral("Estadísticas Producto "));
    // The cast gives null when there is no caller or it is some other kind of object. The window
    // then owns its product component; otherwise it works on the caller's and marks the dataset as
    // shared.
    dcProductos = dynamic_cast<TdcProductos*>(Link().Caller.data());
    m_propio = dcProductos == nullptr;
    if (m_propio) dcProductos = CreateDataComponent<TdcProductos>(this, Connection());
    Estadisticas = CreateMemoryDataComponent<TEstadisticasPR002E>(this, QStringLiteral("Estadisticas"));
    VentasActuales = CreateMemoryDataComponent<TVentasPR002E>(this, QStringLiteral("VentasActuales"));
    VentasAnteriores = CreateMemoryDataComponent<TVentasPR002E>(this, QStringLiteral("VentasAnteriores"));
    for (TkxMemoryDataComponent* dc : {Estadisticas, VentasActuales, VentasAnteriores}) {
        dc->DataSet()->Open();
        ExtraDataSets().Add(dc->DataSet());
    }
    DataSets().Add(dcProductos->Query());
    SetDataSet(dcProductos->Query());
    if (!m_propio) SetSharedDataSet(true);
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetReadOnly(1);
}

void TqzPR002E::LoadUserSettings()
{
    InstalarDisenoEstadisticas(*this);
    TkxMFData::LoadUserSettings();
}

TDataSet* TqzPR002E::ProductosDataSet() const { return dcProductos->Query(); }

void TqzPR002E::OpenData()
{
    // Only an own component is moved to the product asked for; a shared one stays on the record
    // the caller has selected.
    if (m_propio && !Link().InputValue.IsEmpty()) dcProductos->SelectByPK(Link().InputValue);
    // A marker that differs from the empty code, so the next Llenar gets past its comparison and
    // fills the rows even when no product is active.
    m_llenado = QStringLiteral("\x01");
    Llenar();
}

void TqzPR002E::DataChanged()
{
    TkxMFData::DataChanged();
    Llenar();
}

void TqzPR002E::Navigate(int kind)
{
    // With a shared component this moves the caller's record as well. A beep tells the user that
    // the move failed.
    if (!dcProductos->Navigate(kind)) WarningBeep();
}

void TqzPR002E::Llenar()
{
    // Stops a nested call while the rows are being written, and a call that comes before
    // mfOnCreate has made the datasets.
    if (m_llenando || !Estadisticas) return;
    const QString codigo = dcProductos->GetActive() && !dcProductos->IsEmpty()
                               ? dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString()
                               : QString();
    if (codigo == m_llenado) return;
    // The destructor clears m_llenando on every way out, exceptions included; a flag left set
    // would block all later fills.
    struct Flag {
        bool& f;
        ~Flag() { f = false; }
    } flag{m_llenando = true};
    m_llenado = codigo;
    const stock::TEstadisticasProducto e =
        stock::LeerEstadisticasProducto(Connection(), CurrentCompany(), codigo, QDate::currentDate());
    // With Anyo 2024 the two rows carry the periods 2024 and 2023.
    PonerPR002E(VentasActuales, e.Anyo, e.Actual, e.TotalActual);
    PonerPR002E(VentasAnteriores, e.Anyo - 1, e.Anterior, e.TotalAnterior);
    TDataSet* ds = Estadisticas->DataSet();
    if (ds->IsEmpty()) ds->Append();
    else ds->Edit();
    const auto fecha = [ds](const char* name, QDate d) {
        TField* f = ds->FieldByName(QString::fromLatin1(name));
        // A valid date is stored at midnight, and an invalid one clears the field, so a date of
        // the previous product doesn't remain.
        if (d.isValid()) f->SetAsDateTime(QDateTime(d, QTime(0, 0)));
        else f->Clear();
    };
    fecha("UltimoMovimiento", e.UltimoMovimiento);
    fecha("UltimaCompra", e.UltimaCompra);
    fecha("UltimaVenta", e.UltimaVenta);
    ds->Post();
}

} // namespace products
