#include "customs/ui/qzPR601.h"

#include "customs/pcEdicionDepositoAlmacen.h"
#include "customs/ui/qzPR601A.h"
#include "customs/ui/qzPR601E.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "stock/ui/qzDiariosMovProductos.h"
#include "stock/ui/qzStockDiseno.h"

#include <QAction>
#include <QMenu>

namespace customs {

namespace {

const stock::TFilasDiseno kCabeceraDeposito = {
    {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Estado", 80}, {"Centro", 70}, {"Almacen", 70}},
    {{"VenCliente", 60}, {"VenNombre", 220}, {"NIF", 90}, {"FraCliente", 60}, {"FormaPago", 90}},
    {{"RegimenIVA", 110}, {"Agente", 60}, {"Moneda", 50}, {"Cotizacion", 60}, {"SuReferencia", 110}, {"Comentario", 160}},
};

const QString kColumnasLineas = QStringLiteral(
    "TipoMov;Fecha;DUA;Producto;Descripcion;Almacen;Partida;Situacion;UnidadMedida;Cantidad;Unidades;CantidadDUA;Precio;Importe;"
    "Destinatario;Albaran");

} // namespace

void TqzPR601::mfOnCreate()
{
    Edicion = new TpcEdicionDepositoAlmacen(this, Connection());
    TDataSet* cab = Edicion->Cab()->Query();
    TDataSet* lin = Edicion->Lin()->Query();
    for (const auto& [campo, ancho] : {std::pair{"Descripcion", 20}, std::pair{"TipoMov", 7}, std::pair{"Situacion", 10},
                                       std::pair{"Almacen", 7}, std::pair{"Partida", 9}, std::pair{"DUA", 9},
                                       std::pair{"UnidadMedida", 6}, std::pair{"Destinatario", 6}, std::pair{"Albaran", 8}})
        lin->FieldByName(QString::fromLatin1(campo))->SetDisplayWidth(ancho);
    SetDataSet(cab);
    DataSets().Add(cab);
    DataSets().Add(lin);
    DockCaller = Edicion;
    RememberPosition = 1;
    SetTitle(QStringLiteral("Depositos Aduana"));
    SetCaptionFields(QStringLiteral("VenNombre;Numero"));
    TkxFieldAnnex* numero = GetFieldAnnex(cab->FieldByName(QStringLiteral("Numero")));
    numero->LookupModule.clear();
    numero->OnEditButton = [this](TkxFieldAnnex*) { Find(); };

    TpcEdicionDepositoAlmacen& e = *Edicion;
    e.MostrarInfo = [this](const QString& texto) { ShowInfoBar(texto); };
    e.Pitido = [] { WarningBeep(); };
    e.MostrarError = [](const QString& texto) { ShowError(texto); };
    e.AbrirModulo = [this](const QString& clase, const Variant& valor, bool modal) {
        stock::diarios::AbrirVentana(this, clase, valor, modal);
    };
    e.PedirFacturacion = [this](TFacturacionDeposito& datos) {
        auto* w = stock::CrearVentana<TqzPR601A>(this);
        stock::diarios::TVentanaModal liberar{w};
        w->Proponer(datos);
        if (w->ShowModuleModal() != mrOk) return false;
        datos = w->Datos();
        return true;
    };

    QMenu* acciones = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("maAcciones"));
    AddAction(QStringLiteral("Nuevo"), acciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { Nuevo(); });
    AddMenuSeparator(acciones);
    m_insertar = AddAction(QString::fromUtf8("Insertar Línea..."), acciones, 0, QStringLiteral("actInsertarLinea"),
                           QStringLiteral("Ctrl+Ins"), [this] { InsertarLinea(); });
    AddMenuSeparator(acciones);
    AddAction(QStringLiteral("Imprimir Etiquetas..."), acciones, 0, QStringLiteral("actEtiquetas"), QStringLiteral("Ctrl+I"),
              [this] { ImprimirEtiquetas(); });
    AddAction(QStringLiteral("Imprimir Cartas..."), acciones, 0, QStringLiteral("actCartas"), QStringLiteral("Ctrl+T"),
              [this] { ImprimirCartas(); });
    AddMenuSeparator(acciones);
    m_facturar = AddAction(QStringLiteral("Facturar..."), acciones, 0, QStringLiteral("actFacturar"), QStringLiteral("Ctrl+F"),
                           [this] { Facturar(); });
    AddMenuSeparator(acciones);
    m_cerrar = AddAction(QStringLiteral("Cerrar..."), acciones, 0, QStringLiteral("actCerrar"), QString(), [this] { Cerrar(); });
    m_retroceder = AddAction(QStringLiteral("Retroceder..."), acciones, 0, QStringLiteral("actRetroceder"),
                             QStringLiteral("Alt+F9"), [this] { Retroceder(); });
}

void TqzPR601::LoadUserSettings()
{
    stock::diarios::AsegurarDiseno(Connection(), ClassName(),
                                   stock::DisenoCabeceraLineas(ClassName(), 1100, Edicion->Cab()->Query(), kCabeceraDeposito,
                                                               Edicion->Lin()->Query(), kColumnasLineas));
    TkxMFData::LoadUserSettings();
}

QString TqzPR601::Numero() const { return stock::diarios::NumeroMostrado(Edicion ? Edicion->Cab()->Query() : nullptr); }

void TqzPR601::AbrirDeposito(const QString& numero)
{
    if (stock::diarios::EnEdicion(Edicion->Lin()->Query())) Edicion->Lin()->Cancel();
    if (stock::diarios::EnEdicion(Edicion->Cab()->Query())) Edicion->Cab()->Cancel();
    Edicion->OpenDeposito(numero);
    ActualizarAcciones();
}

void TqzPR601::OpenData()
{
    Variant clave = Link().InputValue;
    if (clave.IsEmpty()) {
        const VariantList guardada = StoredPosition.Elements();
        if (!guardada.isEmpty()) clave = guardada.last();
    }
    AbrirDeposito(clave.IsArray() ? clave.Elements().value(0).ToString() : clave.ToString());
}

void TqzPR601::ReloadData()
{
    TkxMFData::ReloadData();
    const int linea = Edicion->Lin()->GetActive() && !Edicion->Lin()->IsEmpty()
                          ? Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger()
                          : 0;
    AbrirDeposito(Numero());
    if (linea != 0 && !Edicion->Lin()->LocatePK(VarArrayOf({Variant(Numero()), Variant(linea)})) && !Edicion->Lin()->IsEmpty())
        Edicion->Lin()->Last();
}

void TqzPR601::Find()
{
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR610"), this);
    stock::diarios::TVentanaModal liberar{w};
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().CallerClassName = ClassName();
    w->Link().InputValue = Variant(Numero());
    if (w->ShowModuleModal() != mrOk) return;
    const Variant clave = w->Link().ResultValue;
    if (clave.IsEmpty()) return;
    AbrirDeposito(clave.IsArray() ? clave.Elements().value(0).ToString() : clave.ToString());
}

void TqzPR601::GetDeleteQuestion(TDataSet* dataSet, QString& question) { Edicion->GetDeleteQuestion(dataSet, question); }

void TqzPR601::Navigate(int kind)
{
    Edicion->Navigate(kind);
    ActualizarAcciones();
}

void TqzPR601::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    if (actFind) actFind->setEnabled(true);
    ActualizarAcciones();
}

void TqzPR601::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzPR601::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

void TqzPR601::ActualizarAcciones()
{
    if (!Edicion || !m_retroceder) return;
    const bool cerrado = Edicion->Cerrado();
    for (QAction* a : {m_insertar, m_facturar, m_cerrar}) a->setEnabled(!cerrado);
    m_retroceder->setEnabled(cerrado);
}

void TqzPR601::Nuevo()
{
    if (ReadOnlyMode() != 0) return;
    AppendMainRecord();
}

void TqzPR601::InsertarLinea()
{
    SaveData();
    Edicion->InsertarLinea();
}

void TqzPR601::ImprimirEtiquetas()
{
    SaveData();
    if (Numero().isEmpty()) return;
    {
        auto* w = stock::CrearVentana<TqzPR601E>(this);
        stock::diarios::TVentanaModal liberar{w};
        w->GetFieldFilters().Add(QStringLiteral("DepositoAlmacenLin"), QStringLiteral("Numero"), Numero());
        w->ShowModuleModal();
    }
    ReloadData();
}

void TqzPR601::ImprimirCartas()
{
    SaveData();
    if (Numero().isEmpty() || !Edicion->Lin()->GetActive() || Edicion->Lin()->IsEmpty()) return;
    const int linea = Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger();
    if (linea == 0) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR601C"), this);
    stock::diarios::TVentanaModal liberar{w};
    if (auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(w)) {
        informe->GetFieldFilters().Add(QStringLiteral("DepositoAlmacenLin"), QStringLiteral("Numero"), Numero());
        informe->GetFieldFilters().Add(QStringLiteral("DepositoAlmacenLin"), QStringLiteral("Linea"), QString::number(linea));
    }
    w->Link().CallerClassName = ClassName();
    w->ShowModuleModal();
}

void TqzPR601::Facturar()
{
    SaveData();
    Edicion->Facturar();
    ActualizarAcciones();
}

void TqzPR601::Cerrar()
{
    SaveData();
    Edicion->Cerrar();
    ActualizarAcciones();
}

void TqzPR601::Retroceder()
{
    SaveData();
    Edicion->Retroceder();
    ActualizarAcciones();
}

} // namespace customs
