#include "products/ui/qzPR101.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "products/pcEdicionConjuntos.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace products {

TqzPR101::~TqzPR101()
{
    // The kit component goes after the window's own members.
    for (const auto& [dataSet, id] : m_listeners) dataSet->RemoveListener(id);
}

void TqzPR101::mfOnCreate()
{
    SetTitle(QStringLiteral("Conjunto"));
    pcConjuntos = new TpcEdicionConjuntos(this);
    pcConjuntos->OnInfo = [this](const QString& text) { ShowInfoBar(text); };
    pcConjuntos->OnSave = [this] { SaveData(); };
    DataSets().Add(pcConjuntos->dcProductos->Query());
    DataSets().Add(pcConjuntos->dcLineas->Query());
    SetDataSet(pcConjuntos->dcProductos->Query());
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetGridDataSet(pcConjuntos->dcLineas->Query());
    SetDefaultColumns(QStringLiteral("Linea;Elemento;CALNombreProducto;Cantidad;UnidadMedida;CALCosteNeto;CALUltimoCoste;"
                                     "CALTarifaVenta;CALImporteCosteNeto;CALImporteCosteUltimo"));
    m_totales = new QLabel;
    m_totales->setObjectName(QStringLiteral("lblTotales"));
    m_totales->setWordWrap(true);
    if (TotalsBar) TotalsBar->addWidget(m_totales, 1);
    SetTotalsVisible(true);
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(pcConjuntos->dcProductos), static_cast<TkxDataComponent*>(pcConjuntos->dcLineas)})
        m_listeners.append({dc->DataSet(), dc->DataSet()->AddListener([this](TDataChange, TField*) { MostrarTotales(); })});

    QMenu* conjunto = AddMenu(QStringLiteral("Conjunto"), QStringLiteral("mnuConjunto"));
    AddAction(QStringLiteral("Ficha"), conjunto, 0, QStringLiteral("actFichaConjunto"), QString(), [this] {
        SaveData();
        Abrir(QStringLiteral("TqzPR002"), Kit(), false);
    });
    AddAction(QStringLiteral("Imagen"), conjunto, 0, QStringLiteral("actImagenConjunto"), QString(),
              [this] { Abrir(QStringLiteral("TqzPR008I"), Kit(), true); });
    AddAction(QStringLiteral("Usado en"), conjunto, 0, QStringLiteral("actUsadoEnConjunto"), QString(),
              [this] { Abrir(QStringLiteral("TqzPR002X"), Kit(), false); });
    QMenu* componente = AddMenu(QStringLiteral("Componente"), QStringLiteral("mnuComponente"));
    AddAction(QStringLiteral("Ficha"), componente, 0, QStringLiteral("actFichaComponente"), QString(),
              [this] { Abrir(QStringLiteral("TqzPR002"), Elemento(), false); });
    AddAction(QStringLiteral("Componentes"), componente, 0, QStringLiteral("actComponentes"), QString(),
              [this] { Abrir(QStringLiteral("TqzPR101"), Elemento(), false); });
    AddAction(QStringLiteral("Usado en"), componente, 0, QStringLiteral("actUsadoEnComponente"), QString(),
              [this] { Abrir(QStringLiteral("TqzPR002X"), Elemento(), false); });

    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Insertar Linea..."), acciones, 0, QStringLiteral("actInsertarLinea"), QStringLiteral("Ctrl+Insert"),
              [this] { pcConjuntos->InsertarLinea(); });
    AddAction(QStringLiteral("Subir Línea"), acciones, 0, QStringLiteral("actSubirLinea"), QStringLiteral("Ctrl+1"),
              [this] { pcConjuntos->MoverLinea(true); });
    AddAction(QStringLiteral("Bajar Línea"), acciones, 0, QStringLiteral("actBajarLinea"), QStringLiteral("Ctrl+9"),
              [this] { pcConjuntos->MoverLinea(false); });
    AddMenuSeparator(acciones);
    AddAction(QStringLiteral("Actualizar Coste Actual Conjunto"), acciones, 0, QStringLiteral("actActualizarCoste"),
              QStringLiteral("Ctrl+T"), [this] {
                  SaveData();
                  pcConjuntos->ActualizarCosteConjunto();
                  MostrarTotales();
              });
    AddMenuSeparator(acciones);
    AddAction(QStringLiteral("Duplicar Conjunto"), acciones, 0, QStringLiteral("actDuplicarConjunto"), QString(), [this] {
        SaveData();
        TkxHourglass wait;
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR101D"), this)) {
            w->Link().InputValue = Variant(Kit());
            w->ShowModuleModal();
            FreeModule(w);
            ReloadData();
        }
    });
    QMenu* imprimir = AddMenu(QStringLiteral("&Imprimir"), QStringLiteral("mnuImprimir"));
    AddAction(QStringLiteral("Conjunto..."), imprimir, 0, QStringLiteral("actImprimirConjunto"), QString(),
              [this] { Abrir(QStringLiteral("TqzPR101I"), Kit(), false); });
    AddMenuSeparator(imprimir);
    AddAction(QStringLiteral("Alérgenos Elementos..."), imprimir, 0, QStringLiteral("actAlergenosElementos"), QString(), [this] {
        TkxHourglass wait;
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR121"), this)) {
            w->Link().Command = QStringLiteral("ProductosConjuntos.Conjunto=") + Kit();
            w->Link().InputValue = Variant(Kit());
            w->ShowModule();
        }
    });
}

QString TqzPR101::Kit() const
{
    const TdcProductos* p = pcConjuntos->dcProductos;
    return p->Query()->Active() && !p->IsEmpty() ? p->FieldByName(QStringLiteral("Codigo"))->AsString() : QString();
}

QString TqzPR101::Elemento() const
{
    const TdcProductosConjuntos* l = pcConjuntos->dcLineas;
    return l->Query()->Active() && !l->IsEmpty() ? l->FieldByName(QStringLiteral("Elemento"))->AsString() : QString();
}

void TqzPR101::Abrir(const QString& className, const QString& codigo, bool componente)
{
    TkxHourglass wait;
    TkxModuleForm* w = CreateModule(className, componente ? static_cast<QObject*>(pcConjuntos->dcProductos) : this);
    if (!w) return;
    if (!codigo.isEmpty()) {
        w->Link().InputValue = Variant(codigo);
        w->Link().SetInputKind(QStringLiteral("PK"));
    }
    w->ShowModule();
}

void TqzPR101::OpenData()
{
    const QString codigo = Link().InputValue.IsEmpty() ? QString() : Link().InputValue.ToString().trimmed();
    if (codigo.isEmpty() || !pcConjuntos->SelectConjunto(codigo)) pcConjuntos->NavigateConjunto(0);
    MostrarTotales();
}

void TqzPR101::ReloadData()
{
    pcConjuntos->SelectConjunto(Kit());
    MostrarTotales();
}

void TqzPR101::Navigate(int kind)
{
    if (!pcConjuntos->NavigateConjunto(kind)) QApplication::beep();
    MostrarTotales();
}

void TqzPR101::GetDeleteQuestion(TDataSet* dataSet, QString& question)
{
    question = pcConjuntos->GetDeleteQuestion(dataSet);
}

QString TqzPR101::TextoTotales() const
{
    const TTotalesConjunto& t = pcConjuntos->Variables();
    // The company's cost-price format.
    const QString fmt = masters::RegistroEmpresaActiva().FmtPrecioCoste;
    const auto coste = [&fmt](Money m) { return fmt.isEmpty() ? m.Format(4) : FormatFloat(fmt, m.ToDouble()); };
    return QStringLiteral("Suma Coste Escandallo: %1   Diferencia Coste: %2   Tarifa Venta con IVA (Lote): %3   "
                          "Total a Último Coste: %4   Diferencia A Último Coste: %5")
        .arg(coste(Money::FromDouble(t.SumaEscandalloCoste)), coste(t.DiferenciaCoste), t.PrecioConIVA.Format(2),
             coste(Money::FromDouble(t.TotalAUltimoCoste)), coste(t.DiferenciaAUltimoCoste));
}

void TqzPR101::MostrarTotales()
{
    if (m_totales && pcConjuntos) m_totales->setText(TextoTotales());
}

} // namespace products
