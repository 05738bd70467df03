#include "sales/ui/qzVE303C.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/embalajesTotales_p.h"
#include "sales/ui/qzVE303L.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace sales {

namespace {

const QString kNumeroEmbalaje = QStringLiteral("Numero");
const QString kPosEmbalaje = QStringLiteral("Pos");

bool Editando(const TDataSet* ds)
{
    return ds->Active() && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

} // namespace

void TqzVE303C::mfOnCreate()
{
    dcEmbalajes = dynamic_cast<TdcAlbaranesVentasEmbalajes*>(Link().Caller.data());
    m_propio = dcEmbalajes == nullptr;
    if (m_propio) dcEmbalajes = CreateDataComponent<TdcAlbaranesVentasEmbalajes>(this, Connection());
    dcContenido = CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(this, dcEmbalajes->Connection());
    dcTotales = CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(this, dcEmbalajes->Connection());
    dcContenido->SetMasterDataSet(dcEmbalajes->Query());
    dcContenido->OnMasterChange = [this](TkxDataComponent*) { SelectContenido(false); };

    DataSets().Add(dcEmbalajes->Query());
    DataSets().Add(dcContenido->Query());
    SetDataSet(dcEmbalajes->Query());
    if (!m_propio) SetSharedDataSet(true);
    SetGridDataSet(dcContenido->Query());
    SetTitle(QStringLiteral("Contenido Embalajes"));
    SetDefaultColumns(QStringLiteral("CALDescripcion;CALUnidadMedida;CALCantPorEnvase;CALCantidad;Cantidad;"));
    SetCaptionFields(QStringLiteral("Numero;EAN"));
    SetTotalsVisible(true);

    TDataSet* contenido = dcContenido->Query();
    // The package is saved before what it carries.
    contenido->BeforePost = [this](TDataSet*) { PostEmbalaje(); };
    contenido->AfterPost = [this](TDataSet*) { CalcTotales(); };
    contenido->AfterDelete = [this](TDataSet*) { CalcTotales(); };

    GetFieldAnnex(dcContenido->FieldByName(QStringLiteral("Linea")))->OnEditButton = [this](TkxFieldAnnex*) {
        AgregarLineas();
    };
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    actAgregarLineas = AddAction(QStringLiteral("Agregar Líneas..."), acciones, 0, QStringLiteral("actAgregarLineas"), QString(),
                                 [this] { AgregarLineas(); });
}

void TqzVE303C::OpenData()
{
    if (m_propio) {
        const VariantList clave = Link().InputValue.Elements();
        dcEmbalajes->SelectWhere({kNumeroEmbalaje}, 0, kPosEmbalaje, clave.value(0), Variant(QStringLiteral("=")));
        if (!dcEmbalajes->IsEmpty()) dcEmbalajes->Query()->Locate(kPosEmbalaje, clave.value(1));
    }
    SelectContenido(true);
}

void TqzVE303C::Navigate(int kind)
{
    TDataSet* ds = dcEmbalajes->Query();
    if (!ds->Active() || ds->IsEmpty()) {
        WarningBeep();
        return;
    }
    const int antes = ds->RecNo();
    switch (kind) {
    case 0: ds->First(); break;
    case 1: ds->Prior(); break;
    case 2: ds->Next(); break;
    case 3: ds->Last(); break;
    default: return;
    }
    if ((kind == 1 || kind == 2) && ds->RecNo() == antes) WarningBeep();
}

QString TqzVE303C::Numero() const
{
    const TDataSet* ds = dcEmbalajes->Query();
    if (!ds->Active() || ds->IsEmpty()) return QString();
    return dcEmbalajes->FieldByName(kNumeroEmbalaje)->AsString();
}

int TqzVE303C::Pos() const
{
    const TDataSet* ds = dcEmbalajes->Query();
    if (!ds->Active() || ds->IsEmpty()) return 0;
    return dcEmbalajes->FieldByName(kPosEmbalaje)->AsInteger();
}

void TqzVE303C::PostEmbalaje()
{
    if (Editando(dcEmbalajes->Query())) dcEmbalajes->Post();
}

void TqzVE303C::SelectContenido(bool siempre)
{
    // Saving the package (before a row of it is saved) tells its followers
    // too: the row being saved stays.
    if (Editando(dcContenido->Query())) return;
    const QString numero = Numero();
    const int pos = Pos();
    if (!siempre && m_cargado && numero == m_numeroCargado && pos == m_posCargada) return;
    m_cargado = true;
    m_numeroCargado = numero;
    m_posCargada = pos;
    dcContenido->SelectWhere({kNumeroEmbalaje, kPosEmbalaje}, 0, QStringLiteral("Linea"), VariantList{Variant(numero), Variant(pos)},
                             VariantList{QStringLiteral("="), QStringLiteral("=")});
    CalcTotales();
}

void TqzVE303C::CalcTotales()
{
    m_totales.Clear();
    dcTotales->SelectWhere({kNumeroEmbalaje, kPosEmbalaje}, 0, QStringLiteral("Linea"), VariantList{Variant(Numero()), Variant(Pos())},
                           VariantList{QStringLiteral("="), QStringLiteral("=")});
    for (dcTotales->First(); !dcTotales->Eof(); dcTotales->Next())
        AddTotalEnbalaje(dcTotales->FieldByName(QStringLiteral("CALUnidadMedida"))->AsString(),
                         dcTotales->FieldByName(QStringLiteral("Cantidad"))->AsCurrency(), m_totales);
    dcTotales->Close();
    MostrarTotalesEmbalaje(TotalsBar, m_totales, kBlancosTotalEmbalaje);
}

void TqzVE303C::AgregarLineas()
{
    PostEmbalaje();
    SaveData();
    const QString numero = Numero();
    if (numero.isEmpty()) return;

    QList<TLineaEmbalaje> lineas;
    {
        // Created by class: the window is never registered.
        std::unique_ptr<TqzVE303L> made(new TqzVE303L(this));
        made->SetClassName(QStringLiteral("TqzVE303L"));
        made->AfterConstruction();
        TqzVE303L* w = made.release();
        struct TFree {
            TkxModuleForm* w;
            ~TFree() { FreeModule(w); }
        } free{w};
        w->Link().InputValue = Variant(numero);
        if (w->ShowModuleModal() != mrOk) return;
        lineas = w->Marcadas();
    }
    if (lineas.isEmpty()) return;

    QString error;
    {
        TkxHourglass reloj;
        try {
            AgregarLineasEmbalaje(dcEmbalajes->Connection(), numero, Pos(), lineas);
        } catch (const std::exception& e) {
            error = KxExceptionMessage(e);
        }
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    SelectContenido(true);
}

} // namespace sales
