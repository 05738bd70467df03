/*
 * Gives the package windows their shared behaviour: totals panels in a status bar, a contents grid
 * that follows the current package, and a multi-select grid of lines to pack. In the contents
 * window a move of the packages data set leads to SelectContenido, which reads the rows and
 * recomputes the totals; saving or deleting a row recomputes them too. In the lines window each
 * change of the ticked rows rebuilds the totals. Preparar has to run before the other methods, as
 * it sets the components and data sets they use.
 */
#include "stock/ui/stockEmbalajesUi.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLocale>
#include <QStatusBar>

namespace stock::embalajes {

namespace {

constexpr int kAnchoPanelUnidad = 120;
constexpr int kAnchoPanelTotal = 150;

QString TextoTotal(Money valor)
{
    QString s = valor.ToSqlText();
    s.replace(u'.', QLocale().decimalPoint());
    return s;
}

} // namespace

void MostrarTotales(QStatusBar* bar, const TTotalesEmbalaje& totales, int blancos)
{
    if (!bar) return;
    // Every QLabel directly under the bar is dropped, whoever added it. QStatusBar::removeWidget
    // only hides a widget, so the delete is needed to keep old panels from piling up.
    for (QLabel* panel : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        bar->removeWidget(panel);
        delete panel;
    }
    int i = 0;
    for (const TTotalEmbalaje& t : totales.Unidades) {
        auto* panel = new QLabel(t.Unidad + QStringLiteral(": ") + TextoTotal(t.Total), bar);
        panel->setObjectName(QStringLiteral("panUnidad%1").arg(i++));
        panel->setFixedWidth(kAnchoPanelUnidad);
        bar->addWidget(panel);
    }
    auto* total = new QLabel(QStringLiteral("TOTAL:   ") + TextoTotal(totales.Total) + QString(blancos, u' '), bar);
    total->setObjectName(QStringLiteral("panTotal"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The bar's room left by the other panels, and the gaps the bar keeps
    // between its panels: it follows every resize of the bar.
    total->setMinimumWidth(kAnchoPanelTotal);
    // The stretch of 1 gives this panel the spare width, while the unit panels keep their fixed
    // one.
    bar->addWidget(total, 1);
}

} // namespace stock::embalajes

namespace stock {

namespace {

const QString kNumeroPaquete = QStringLiteral("Numero");
const QString kPosPaquete = QStringLiteral("Pos");

bool Editando(const TDataSet* ds)
{
    return ds->Active() && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

} // namespace

// ------------------------------------------------------------ contents

void TqzContenidoEmbalajeBase::Preparar(TkxDataComponent* embalajes, bool propio, TkxDataComponent* contenido)
{
    dcEmbalajes = embalajes;
    m_propio = propio;
    dcContenido = contenido;
    dcContenido->SetMasterDataSet(dcEmbalajes->Query());
    // A plain change of master passes false, so a notice that leaves the package the same does not
    // read its rows again.
    dcContenido->OnMasterChange = [this](TkxDataComponent*) { SelectContenido(false); };
    DataSets().Add(dcEmbalajes->Query());
    DataSets().Add(dcContenido->Query());
    SetDataSet(dcEmbalajes->Query());
    // The packages belong to the caller here, so the data set is marked as shared.
    if (!m_propio) SetSharedDataSet(true);
    SetGridDataSet(dcContenido->Query());
    SetTitle(QStringLiteral("Contenido Embalajes"));
    SetDefaultColumns(QStringLiteral("CALDescripcion;CALUnidadMedida;CALCantPorEnvase;CALCantidad;Cantidad;"));
    SetCaptionFields(QStringLiteral("Numero;EAN"));
    SetTotalsVisible(true);

    TDataSet* filas = dcContenido->Query();
    // The package is saved before what it carries.
    filas->BeforePost = [this](TDataSet*) { PostEmbalaje(); };
    filas->AfterPost = [this](TDataSet*) { CalcTotales(); };
    filas->AfterDelete = [this](TDataSet*) { CalcTotales(); };

    GetFieldAnnex(dcContenido->FieldByName(QStringLiteral("Linea")))->OnEditButton = [this](TkxFieldAnnex*) { AgregarLineas(); };
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    actAgregarLineas = AddAction(QString::fromUtf8("Agregar Líneas..."), acciones, 0, QStringLiteral("actAgregarLineas"), QString(),
                                 [this] { AgregarLineas(); });
}

void TqzContenidoEmbalajeBase::OpenData()
{
    if (m_propio) {
        const VariantList clave = Link().InputValue.Elements();
        // Selects by Numero alone, so all the document's packages are loaded and Navigate can move
        // among them; Locate then stands on the one asked for.
        dcEmbalajes->SelectWhere({kNumeroPaquete}, 0, kPosPaquete, clave.value(0), Variant(QStringLiteral("=")));
        if (!dcEmbalajes->IsEmpty()) dcEmbalajes->Query()->Locate(kPosPaquete, clave.value(1));
    }
    SelectContenido(true);
}

void TqzContenidoEmbalajeBase::Navigate(int kind)
{
    TDataSet* ds = dcEmbalajes->Query();
    if (!ds->Active() || ds->IsEmpty()) {
        WarningBeep();
        return;
    }
    // At either end Prior or Next leaves the record number as it was, and that is how the beep is
    // decided. First and Last never beep for standing still.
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

QString TqzContenidoEmbalajeBase::Numero() const
{
    // Without a current package this gives an empty string, and Pos gives 0; AgregarMarcadas
    // relies on the empty string to stop.
    const TDataSet* ds = dcEmbalajes->Query();
    return ds->Active() && !ds->IsEmpty() ? dcEmbalajes->FieldByName(kNumeroPaquete)->AsString() : QString();
}

int TqzContenidoEmbalajeBase::Pos() const
{
    const TDataSet* ds = dcEmbalajes->Query();
    return ds->Active() && !ds->IsEmpty() ? dcEmbalajes->FieldByName(kPosPaquete)->AsInteger() : 0;
}

void TqzContenidoEmbalajeBase::PostEmbalaje()
{
    if (Editando(dcEmbalajes->Query())) dcEmbalajes->Post();
}

void TqzContenidoEmbalajeBase::SelectContenido(bool siempre)
{
    // Saving the package (before a row of it is saved) tells its followers
    // too: the row being saved stays.
    if (Editando(dcContenido->Query())) return;
    const QString numero = Numero();
    const int pos = Pos();
    // With package 3 loaded, a notice that still finds 3 returns here, while one that finds 4
    // reads again. m_cargado tells "nothing read yet" from a read made with the empty key ("" and
    // 0).
    if (!siempre && m_cargado && numero == m_numeroCargado && pos == m_posCargada) return;
    m_cargado = true;
    m_numeroCargado = numero;
    m_posCargada = pos;
    dcContenido->SelectWhere({kNumeroPaquete, kPosPaquete}, 0, QStringLiteral("Linea"), VariantList{Variant(numero), Variant(pos)},
                             VariantList{QStringLiteral("="), QStringLiteral("=")});
    CalcTotales();
}

void TqzContenidoEmbalajeBase::CalcTotales()
{
    m_totales = CalcularTotales();
    embalajes::MostrarTotales(TotalsBar, m_totales, embalajes::kBlancosTotal);
}

void TqzContenidoEmbalajeBase::AgregarMarcadas(const std::function<bool()>& elegir, const std::function<void()>& agregar)
{
    // Pending edits are stored before the lines are chosen, so the package exists by the time
    // `agregar` refers to it. With no package number, `elegir` is not even called.
    PostEmbalaje();
    SaveData();
    if (Numero().isEmpty() || !elegir()) return;
    QString error;
    {
        // The inner block ends the hourglass before the error is shown, so the message does not
        // appear under the wait cursor.
        TkxHourglass reloj;
        try {
            agregar();
        } catch (const std::exception& e) {
            error = KxExceptionMessage(e);
        }
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    // Has to be forced: the package key has not changed, so a plain call would return without
    // reading the added lines.
    SelectContenido(true);
}

// ------------------------------------------------------------ lines to pack

void TqzLineasEmbalajeBase::Preparar(TkxDataComponent* lineas, const QString& titulo)
{
    m_lineas = lineas->Query();
    SetTitle(titulo);
    SetDefaultColumns(QStringLiteral("Producto;Descripcion;UnidadMedida;CantPorEnvase;Envases;CALEnvasesAsignados;CALEnvasesPendientes;"));
    DataSets().Add(m_lineas);
    SetDataSet(m_lineas);
    SetCaptionFields(QStringLiteral("Numero"));
    TkxModuleFormGridMultiSelect::mfOnCreate();
    AddOkMenu();
    SetTotalsVisible(true);
}

void TqzLineasEmbalajeBase::OpenData()
{
    // The derived window selects the lines first, so the base opens on the rows of this document.
    SeleccionarLineas(CurrentCompany(), Link().InputValue.ToString());
    TkxModuleFormGridMultiSelect::OpenData();
    m_lineas->First();
    CalcTotales();
}

void TqzLineasEmbalajeBase::OpenRecord() { SetModalResult(mrOk); }

void TqzLineasEmbalajeBase::SelectionChanged() { CalcTotales(); }

void TqzLineasEmbalajeBase::CalcTotales()
{
    // AddTotalEmbalaje adds to what is already there, so without clearing, a row with 5 pending
    // containers would count as 10 at the second selection change.
    m_totales.Clear();
    embalajes::RecorrerMarcadas(m_lineas, Selection(), [this](TDataSet& ds) {
        AddTotalEmbalaje(ds.FieldByName(QStringLiteral("UnidadMedida"))->AsString(),
                         ds.FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsCurrency(), m_totales);
    });
    embalajes::MostrarTotales(TotalsBar, m_totales, embalajes::kBlancosTotal);
}

} // namespace stock
