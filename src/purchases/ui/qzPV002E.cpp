/*
 * Shows a supplier's purchases by month for the current and the previous year in two memory data
 * sets of one row each. mfOnCreate either borrows the caller's supplier component or makes its
 * own, then creates the two rows; LoadUserSettings supplies a design whose controls are bound to
 * them. OpenData and DataChanged both end in Recalcular, which rewrites the rows for the supplier
 * now current.
 */
#include "purchases/ui/qzPV002E.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDlgs.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcEstadisticasProveedores.h"

namespace purchases {

namespace {

const QString kFormatoCompras = QStringLiteral("#,###.##");

class TdmComprasAnyo : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddIntegerField(QStringLiteral("Periodo"));
        // The names run from Mes1 to Mes12. Escribir and DisenoEstadisticasProveedor build the
        // same names, so a change here must be made in all three places.
        for (int m = 1; m <= 12; ++m) AddBCDField(QStringLiteral("Mes%1").arg(m))->SetDisplayFormat(kFormatoCompras);
        AddBCDField(QStringLiteral("Total"))->SetDisplayFormat(kFormatoCompras);
    }
};

TkxMemoryDataSet* UnaFila(TkxMemoryDataComponent* dc)
{
    TkxMemoryDataSet* ds = dc->DataSet();
    ds->Open();
    // The single blank row is added once and then stays for the life of the window. Escribir edits
    // it and never appends, so the controls always have a row to show. Read-only comes last
    // because it would stop the append.
    ds->Append();
    ds->Post();
    ds->SetReadOnly(true);
    return ds;
}

void Escribir(TkxMemoryDataSet* ds, const TComprasAnyoProveedor& c)
{
    // The row is normally locked against the user, so the lock is lifted just for this write and
    // set again after the post.
    ds->SetReadOnly(false);
    ds->Edit();
    ds->FieldByName(QStringLiteral("Periodo"))->SetAsInteger(c.Periodo);
    // The array counts from 0 and the fields from 1: Meses[0] goes to Mes1 and Meses[11] to Mes12.
    for (int m = 0; m < 12; ++m) ds->FieldByName(QStringLiteral("Mes%1").arg(m + 1))->SetAsCurrency(c.Meses[m]);
    ds->FieldByName(QStringLiteral("Total"))->SetAsCurrency(c.Total);
    ds->Post();
    ds->SetReadOnly(true);
}

} // namespace

QString DisenoEstadisticasProveedor(TDataSet* proveedores, TDataSet* actuales, TDataSet* anteriores)
{
    using namespace accounting::disenos;
    TTextoDiseno t;
    t.Inicio(QStringLiteral("TqzPV002E"), 1010, 180);
    int orden = 0;
    // Writes one bound edit as design text. `orden` grows with each call, so the tab order is the
    // order of the calls: code 0, name 1, then this year's and last year's field of each column in
    // turn.
    const auto edit = [&](const QString& nombre, TDataSet* ds, const QString& campo, int x, int y, int ancho) {
        t.Linea(2, QStringLiteral("object %1: TkxDBEdit").arg(nombre));
        t.Linea(3, QStringLiteral("Left = %1").arg(x));
        t.Linea(3, QStringLiteral("Top = %1").arg(y));
        t.Linea(3, QStringLiteral("Width = %1").arg(ancho));
        t.Linea(3, QStringLiteral("Height = 19"));
        t.Linea(3, QStringLiteral("TabOrder = %1").arg(orden++));
        t.Linea(3, QStringLiteral("DataSource = DS") + TkxMFData::DataSetDesignName(ds));
        t.Linea(3, QStringLiteral("DataField = '%1'").arg(campo));
        t.Linea(2, QStringLiteral("end"));
    };
    const auto label = [&t](const QString& nombre, const QString& texto, int x, int y) {
        t.Linea(2, QStringLiteral("object %1: TkxLabel").arg(nombre));
        t.Linea(3, QStringLiteral("Left = %1").arg(x));
        t.Linea(3, QStringLiteral("Top = %1").arg(y));
        // The caption passes through Literal because it is placed between quotes in the design
        // text.
        t.Linea(3, QStringLiteral("Caption = '%1'").arg(Literal(texto)));
        t.Linea(3, QStringLiteral("Font.Color = clNavy"));
        t.Linea(2, QStringLiteral("end"));
    };
    label(QStringLiteral("lblProveedor"), QStringLiteral("Proveedor:"), 10, 14);
    edit(QStringLiteral("edtCodigo"), proveedores, QStringLiteral("Codigo"), 80, 12, 70);
    edit(QStringLiteral("edtNombre"), proveedores, QStringLiteral("Nombre"), 155, 12, 330);
    const char* const columnas[] = {"Año",   "Enero",  "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                    "Julio", "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre", "Total"};
    for (int c = 0; c < 14; ++c) {
        // Columns are 70 apart and the edits 68 wide, which leaves a gap of 2. The first starts at
        // 10 and the last, c = 13, at 920, ending at 988, inside the 1010 given to Inicio.
        const int x = 10 + c * 70;
        // Column 0 is the year and 13 the total; those between map straight to the months, so c =
        // 3 gives Mes3 under "Marzo".
        const QString campo = c == 0 ? QStringLiteral("Periodo") : c == 13 ? QStringLiteral("Total") : QStringLiteral("Mes%1").arg(c);
        label(QStringLiteral("lbl") + campo, QString::fromUtf8(columnas[c]), x, 56);
        edit(QStringLiteral("edtActual") + campo, actuales, campo, x, 76, 68);
        edit(QStringLiteral("edtAnterior") + campo, anteriores, campo, x, 100, 68);
    }
    t.Fin();
    return t.Texto();
}

void TqzPV002E::mfOnCreate()
{
    // The supplier card passes its component as caller, and the cast finds it. With no caller, or
    // one of another type, it gives null and the window creates a component of its own.
    dcProveedores = dynamic_cast<TdcProveedores*>(Link().Caller.data());
    m_compartido = dcProveedores != nullptr;
    if (!m_compartido) dcProveedores = CreateDataComponent<TdcProveedores>(this, Connection());
    m_estadisticas = new TpcEstadisticasProveedor(this, Connection());
    ComprasActuales = UnaFila(CreateMemoryDataComponent<TdmComprasAnyo>(this, QStringLiteral("ComprasActuales")));
    ComprasAnteriores = UnaFila(CreateMemoryDataComponent<TdmComprasAnyo>(this, QStringLiteral("ComprasAnteriores")));
    DataSets().Add(dcProveedores->Query());
    DataSets().Add(ComprasActuales);
    DataSets().Add(ComprasAnteriores);
    SetDataSet(dcProveedores->Query());
    SetSharedDataSet(m_compartido);
    SetTitle(QString::fromUtf8("Estadísticas Proveedor"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetReadOnly(1);
    RememberPosition = 1;
}

void TqzPV002E::LoadUserSettings()
{
    // The data sets must exist by now, since the design text refers to them by their design names.
    // The design is secured before the base class loads the settings.
    accounting::disenos::AsegurarDiseno(Connection(), ClassName(), [this] {
        return DisenoEstadisticasProveedor(dcProveedores->Query(), ComprasActuales, ComprasAnteriores);
    });
    TkxMFData::LoadUserSettings();
}

void TqzPV002E::OpenData()
{
    const Variant given = Link().InputValue;
    const bool dado = !given.IsEmpty() && !given.ToString().isEmpty();
    // A shared component already shows its caller's supplier.
    if (!m_compartido || !dcProveedores->GetActive()) {
        const Variant clave = dado ? given : StoredPosition;
        // The tests run left to right, so a blank key is never converted to a number. A blank key
        // and a supplier that is not found both end in the -1 selection.
        if (clave.IsEmpty() || clave.ToString().isEmpty() || !dcProveedores->SelectByPK(Variant(clave.ToInt())))
            dcProveedores->SelectByPK(Variant(-1));
    }
    // Called directly because a shared component may need no selection here, and the rows would
    // otherwise wait for the next data change.
    Recalcular();
}

void TqzPV002E::DataChanged()
{
    TkxMFData::DataChanged();
    Recalcular();
}

void TqzPV002E::Navigate(int kind)
{
    if (!dcProveedores->Navigate(kind)) WarningBeep();
}

void TqzPV002E::Recalcular()
{
    // Makes an early DataChanged harmless while mfOnCreate has not yet built the rows and the
    // calculator.
    if (!ComprasActuales || !ComprasAnteriores || !m_estadisticas) return;
    const bool hay = dcProveedores->GetActive() && !dcProveedores->IsEmpty();
    const int proveedor = hay ? dcProveedores->FieldByName(QStringLiteral("Codigo"))->AsInteger() : 0;
    const int anyo = CurrentDate().year();
    // Without a supplier only the year is given and the other members keep their defaults, so the
    // previous supplier's figures do not stay on screen. If the current year is 2024, this row
    // holds 2024 and the next one 2023.
    Escribir(ComprasActuales, hay ? m_estadisticas->ComprasDelAnyo(proveedor, anyo) : TComprasAnyoProveedor{anyo});
    Escribir(ComprasAnteriores, hay ? m_estadisticas->ComprasDelAnyo(proveedor, anyo - 1) : TComprasAnyoProveedor{anyo - 1});
}

} // namespace purchases
