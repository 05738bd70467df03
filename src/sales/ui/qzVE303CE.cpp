/*
 * Lets the user spread the pending containers of a note over new packages, working on a copy of
 * its lines in memory. CargarLineas fills that copy, ticking or typing changes CALEnvasesAsignados
 * in it through Asignar, and Confirmar hands the rows with a number to CrearEmbalaje and loads
 * again. Nothing typed reaches the line component itself. The methods share the cursor of the
 * memory table: Asignar and OpenRecord act on its current row, so each walk over the rows has to
 * put it back.
 */
#include "sales/ui/qzVE303CE.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDlgs.h"
#include "masters/dmContadores.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/embalajesTotales_p.h"

#include <QLocale>
#include <QMenu>

namespace sales {

namespace qzVE303CE {
const QString kEnvasesEnEmbalaje = QStringLiteral("Envases en Embalaje");
const QString kSuperiorPendientes = QStringLiteral("No puede ser superior a los Envases pendientes");
} // namespace qzVE303CE

namespace {

const QString kAsignados = QStringLiteral("CALEnvasesAsignados");
const QString kPendientes = QStringLiteral("CALEnvasesPendientes");
constexpr int kBlancosTotalAsignacion = 5;

// The lines still to pack, copied field by field from the line component:
// its data fields with their captions and formats.
class TdmLineasEmbalaje : public TkxMemoryDataComponent {
public:
    // Only the pointer is kept, so origen has to exist still when DefineFields reads its fields.
    TdmLineasEmbalaje(QObject* owner, const QString& name, const TDataSet* origen)
        : TkxMemoryDataComponent(owner, name), m_origen(origen)
    {
    }

protected:
    void DefineFields() override
    {
        for (const TField* o : m_origen->Fields()) {
            // The window later looks up CALEnvasesAsignados and CALEnvasesPendientes by name in
            // this table, so the line component has to define both as Data fields.
            if (o->FieldKind() != TFieldKind::Data) continue;
            // Texts and pictures are not shown here.
            if (o->DataType() == TFieldType::Memo) continue;
            AddFieldLike(*o, 1);
        }
    }

private:
    const TDataSet* m_origen;
};

// Puts the decimal sign of the default locale in place of the point of the SQL text: under a
// Spanish locale 2.5 is offered as 2,5.
QString TextoValor(Money valor)
{
    QString s = valor.ToSqlText();
    s.replace(u'.', QLocale().decimalPoint());
    return s;
}

} // namespace

void TqzVE303CE::mfOnCreate()
{
    SetTitle(QStringLiteral("Lineas Albarán"));
    dcEmbalajes = dynamic_cast<TdcAlbaranesVentasEmbalajes*>(Link().Caller.data());
    TkxConnection* connection = dcEmbalajes ? dcEmbalajes->Connection() : Connection();
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLinExt>(this, connection);
    dcContadores = CreateDataComponent<masters::TdcContadores>(this, connection);
    // The memory table takes its fields from dcLineas, which therefore has to be created before
    // it.
    mdLineas = CreateMemoryDataComponent<TdmLineasEmbalaje>(this, QStringLiteral("mdLineas"), dcLineas->DataSet());
    TDataSet* ds = mdLineas->DataSet();
    DataSets().Add(ds);
    SetDataSet(ds);
    SetGridDataSet(ds);
    SetCaptionFields(QStringLiteral("Numero"));
    SetDefaultColumns(QStringLiteral("CALEnvasesAsignados;CALEnvasesPendientes;Producto;Descripcion;UnidadMedida;CantPorEnvase;Envases"));
    TkxModuleFormGridMultiSelect::mfOnCreate();
    SetTotalsVisible(true);
    ds->AfterPost = [this](TDataSet*) { CalcTotales(); };
    ds->AfterDelete = [this](TDataSet*) { CalcTotales(); };

    QMenu* confirmar = AddMenu(QStringLiteral("Confirmar"), QStringLiteral("actConfirmar"));
    actConfirmar = confirmar->menuAction();
    connect(actConfirmar, &QAction::triggered, this, [this] { Confirmar(); });
}

QString TqzVE303CE::Numero() const
{
    return Link().InputValue.IsNull() ? QString() : Link().InputValue.ToString();
}

// The rows of the line component into the memory table: everything
// read-only but the containers assigned, 0 on every row.
void TqzVE303CE::CargarLineas()
{
    TDataSet* ds = mdLineas->DataSet();
    TDataSet* origen = dcLineas->DataSet();
    dcLineas->SelectPdtesEmbalar(CurrentCompany(), Numero());
    TDisableControlsScope sinControles(ds);
    // Off during the load, where it would run CalcTotales, a walk over the whole table, once for
    // each appended row.
    const auto afterPost = std::exchange(ds->AfterPost, nullptr);
    ds->SetReadOnly(false);
    ds->Close();
    ds->Open();
    // The previous load ended with the other fields read-only, so they are opened for writing here
    // and closed again after the copy.
    for (TField* f : ds->Fields()) f->SetReadOnly(false);
    for (origen->First(); !origen->Eof(); origen->Next()) {
        ds->Append();
        // Fields are matched by name; one that the line component lacks is left as Append made it.
        for (TField* f : ds->Fields())
            if (const TField* o = origen->FindField(f->FieldName())) f->SetValue(o->Value());
        // Comes after the copy, so 0 replaces a number brought over from the line component.
        ds->FieldByName(kAsignados)->SetAsCurrency(Money());
        ds->Post();
    }
    for (TField* f : ds->Fields()) f->SetReadOnly(f->FieldName() != kAsignados);
    ds->AfterPost = afterPost;
    ds->First();
    dcLineas->Close();
}

void TqzVE303CE::OpenData()
{
    CargarLineas();
    TkxModuleFormGridMultiSelect::OpenData();
    // The check column came in after the window took its size.
    FitToContent();
    // The load ran without the AfterPost hook, so the totals are worked out here once.
    CalcTotales();
}

// Writes to the current row, so the cursor has to stand on the row meant. The post fires AfterPost
// and with it CalcTotales.
void TqzVE303CE::Asignar(Money valor)
{
    TDataSet* ds = mdLineas->DataSet();
    ds->Edit();
    ds->FieldByName(kAsignados)->SetAsCurrency(valor);
    ds->Post();
}

void TqzVE303CE::SelectionChanged()
{
    TDataSet* ds = mdLineas->DataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // Overwrites a number typed earlier: with 12 pending and 5 assigned, unticking gives 0 and
    // ticking again gives 12.
    Asignar(Selection().CurrentRowSelected() ? ds->FieldByName(kPendientes)->AsCurrency() : Money());
    CalcTotales();
}

void TqzVE303CE::OpenRecord()
{
    TDataSet* ds = mdLineas->DataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    const Money asignados = ds->FieldByName(kAsignados)->AsCurrency();
    const Money pendientes = ds->FieldByName(kPendientes)->AsCurrency();
    // The box opens with the number already assigned, or with the pending ones when that is 0.
    QString texto = TextoValor(asignados != Money() ? asignados : pendientes);
    const bool aceptado = PedirValor ? PedirValor(qzVE303CE::kEnvasesEnEmbalaje, texto)
                                     : InputTextDialog(Title(), qzVE303CE::kEnvasesEnEmbalaje, texto);
    if (!aceptado) return;
    const Money valor = TextToCurr(texto);
    // The limit itself is accepted: with 12 pending, 12 is taken and 13 is refused, which leaves
    // the number and the tick as they were.
    if (valor > pendientes) {
        ShowWarning(qzVE303CE::kSuperiorPendientes);
        return;
    }
    Asignar(valor);
    Selection().SetCurrentRowSelected(valor != Money());
    Grid()->viewport()->update();
    CalcTotales();
}

// The containers assigned per unit of measure; the cursor stays.
void TqzVE303CE::CalcTotales()
{
    // Cleared before the test, so a closed or empty table leaves no old sums in the bar.
    Totales.Clear();
    TDataSet* ds = mdLineas->DataSet();
    if (ds->Active() && !ds->IsEmpty()) {
        TDisableControlsScope sinControles(ds);
        // The walk leaves the cursor at the end, while the other methods work on the current row,
        // so the position is kept and restored.
        const int fila = ds->RecNo();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const Money asignados = ds->FieldByName(kAsignados)->AsCurrency();
            if (asignados != Money()) AddTotalEnbalaje(ds->FieldByName(QStringLiteral("UnidadMedida"))->AsString(), asignados, Totales);
        }
        ds->SetRecNo(fila);
    }
    MostrarTotalesEmbalaje(TotalsBar, Totales, kBlancosTotalAsignacion);
}

void TqzVE303CE::Confirmar()
{
    TDataSet* ds = mdLineas->DataSet();
    QList<TLineaEmbalaje> lineas;
    if (ds->Active() && !ds->IsEmpty()) {
        TDisableControlsScope sinControles(ds);
        const int fila = ds->RecNo();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const Money asignados = ds->FieldByName(kAsignados)->AsCurrency();
            if (asignados != Money()) lineas.append({ds->FieldByName(QStringLiteral("Linea"))->AsInteger(), asignados});
        }
        ds->SetRecNo(fila);
    }
    // Asked only when there is something to pack. A refusal returns before anything is reset, so
    // the numbers and ticks stay for another try.
    if (!lineas.isEmpty() && AntesDeCrear && !AntesDeCrear()) return;
    const int pos = CrearEmbalaje(dcLineas->Connection(), dcContadores, Numero(), lineas);
    // dcEmbalajes is null when the caller was not a packages component. Refresh has to precede
    // Locate, since the rows read earlier do not hold the new Pos.
    if (pos != 0 && dcEmbalajes && dcEmbalajes->GetActive()) {
        dcEmbalajes->Refresh();
        dcEmbalajes->Query()->Locate(QStringLiteral("Pos"), Variant(pos));
    }
    // Runs also when no package was made. The load puts the assigned numbers back to 0, so the
    // ticks are cleared with them to keep the two in step.
    CargarLineas();
    Selection().Clear();
    Grid()->viewport()->update();
    CalcTotales();
    if (pos == 0) ShowWarning(kDebeSeleccionarLinea);
}

} // namespace sales
