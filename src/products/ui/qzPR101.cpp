/*
 * Wraps one TpcEdicionConjuntos in a window: the component holds the kit's product row, its lines
 * and the calculated totals, while the window supplies menus, header fields and the totals bar.
 * mfOnCreate has to run first, because it creates the component, the header and the value labels
 * that the other methods use. OpenData, ReloadData and Navigate move the component to a kit and
 * then call MostrarTotales, and Find does so when a kit was chosen. Listeners on both datasets
 * lead to the same MostrarTotales, so edits refresh the totals too. Kit and Elemento read the
 * current codes that the menu actions hand to other windows through Abrir.
 */
#include "products/ui/qzPR101.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "products/pcEdicionConjuntos.h"
#include "stock/pcFichaProducto.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace products {

// The listener lambdas capture this and end in MostrarTotales, so they are taken off while the
// object is still a complete TqzPR101. A dataset that notified during the later teardown would
// otherwise call into a window whose members are gone.
TqzPR101::~TqzPR101()
{
    // The kit component goes after the window's own members.
    for (const auto& [dataSet, id] : m_listeners) dataSet->RemoveListener(id);
}

void TqzPR101::mfOnCreate()
{
    SetTitle(QStringLiteral("Conjunto"));
    // Created before anything else is wired: the dataset list, the caption, the grid and the
    // header fields below take their datasets from it.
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
    // Needs the main dataset set above, since the editors bind to MainDataSource() and read their
    // labels from the product's fields.
    CrearCabecera();
    CrearTotales();
    RememberPosition = 1;
    // The casts give the two component classes the common base type that the braced list needs.
    // The event arguments are ignored, because a notification from either dataset redraws the five
    // totals as a whole. Each listener id is stored with its dataset, as the destructor needs both
    // to remove it.
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(pcConjuntos->dcProductos), static_cast<TkxDataComponent*>(pcConjuntos->dcLineas)})
        m_listeners.append({dc->DataSet(), dc->DataSet()->AddListener([this](TDataChange, TField*) { MostrarTotales(); })});

    QMenu* conjunto = AddMenu(QStringLiteral("Conjunto"), QStringLiteral("mnuConjunto"));
    // Pending edits are saved first, so the card is not opened over unsaved changes to the same
    // kit.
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
    // The save comes first so that the cost update starts from stored lines; the totals are then
    // redrawn explicitly instead of relying on a dataset notification.
    AddAction(QStringLiteral("Actualizar Coste Actual Conjunto"), acciones, 0, QStringLiteral("actActualizarCoste"),
              QStringLiteral("Ctrl+T"), [this] {
                  SaveData();
                  pcConjuntos->ActualizarCosteConjunto();
                  MostrarTotales();
              });
    AddMenuSeparator(acciones);
    // The lines are saved before the dialog opens, because the copy is made from the source code
    // alone and not from what is being edited here. A single value in the link is taken by
    // TqzPR101D as the source kit. ReloadData runs whatever the dialog's result was and stays on
    // the current kit, not on the copy.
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
    // The kit goes over twice: as a command, for example "ProductosConjuntos.Conjunto=A12" for kit
    // A12, and as the plain input value.
    AddAction(QStringLiteral("Alérgenos Elementos..."), imprimir, 0, QStringLiteral("actAlergenosElementos"), QString(), [this] {
        TkxHourglass wait;
        if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR121"), this)) {
            w->Link().Command = QStringLiteral("ProductosConjuntos.Conjunto=") + Kit();
            w->Link().InputValue = Variant(Kit());
            w->ShowModule();
        }
    });
}

// Returns an empty string when the query is closed or has no row, so the menu actions can call it
// at any time; Abrir reads an empty code as "no input".
QString TqzPR101::Kit() const
{
    const TdcProductos* p = pcConjuntos->dcProductos;
    return p->Query()->Active() && !p->IsEmpty() ? p->FieldByName(QStringLiteral("Codigo"))->AsString() : QString();
}

// Code of the component on the current line, guarded like Kit(). In a kit without lines it is
// empty, and "Componentes" then opens a TqzPR101 with no input, which falls back to its stored
// position in OpenData.
QString TqzPR101::Elemento() const
{
    const TdcProductosConjuntos* l = pcConjuntos->dcLineas;
    return l->Query()->Active() && !l->IsEmpty() ? l->FieldByName(QStringLiteral("Elemento"))->AsString() : QString();
}

// Opens a window without waiting for it, so it is not freed here. componente decides the owner
// passed to CreateModule: the product component when true, this window when false. An empty code
// leaves the link untouched, and the opened window then starts as it does without a key.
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
    // The kit given, else the last one shown.
    QString codigo = Link().InputValue.IsEmpty() ? QString() : Link().InputValue.ToString().trimmed();
    // Consulted when the link brought no code, or one made of blanks alone.
    if (codigo.isEmpty() && !StoredPosition.IsEmpty()) {
        if (StoredPosition.IsArray()) {
            const VariantList values = StoredPosition.ToArray();
            // The stored position may be a composite key, so the code is picked by its place among
            // the key fields. With key fields (Empresa, Codigo) and values (1, "A12"), at is 1 and
            // the code is "A12"; if Codigo is not among the fields, at is -1 and the last value is
            // taken.
            const qsizetype at = MainKeyFields().indexOf(QStringLiteral("Codigo"));
            codigo = values.value(at < 0 ? values.size() - 1 : at).ToString().trimmed();
        } else {
            codigo = StoredPosition.ToString().trimmed();
        }
    }
    // An empty code skips SelectConjunto through the short circuit; a code that SelectConjunto
    // refuses ends in the same fallback, NavigateConjunto(0).
    if (codigo.isEmpty() || !pcConjuntos->SelectConjunto(codigo)) pcConjuntos->NavigateConjunto(0);
    MostrarTotales();
}

// Selects the current kit again. Kit() is evaluated before SelectConjunto begins, so the code
// comes from the row that is still current.
void TqzPR101::ReloadData()
{
    pcConjuntos->SelectConjunto(Kit());
    MostrarTotales();
}

// A move the component refuses is answered with a beep, and the totals are redrawn in both cases.
void TqzPR101::Navigate(int kind)
{
    if (!pcConjuntos->NavigateConjunto(kind)) QApplication::beep();
    MostrarTotales();
}

void TqzPR101::GetDeleteQuestion(TDataSet* dataSet, QString& question)
{
    question = pcConjuntos->GetDeleteQuestion(dataSet);
}

// The restricted notice takes the place of the product's usual information text; the two are not
// shown together.
void TqzPR101::DataChanged()
{
    TkxModuleFormGrid::DataChanged();
    ShowInfoBar(pcConjuntos->Restringido() ? kConjuntoRestringido : stock::TextoInfoBar(*pcConjuntos->dcProductos));
}

// Runs the product finder as a modal lookup. The kit changes when the finder closes with mrOk and
// a non-empty key; on cancel the current one stays, though its edits have already been saved.
void TqzPR101::Find()
{
    SaveData();
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR010"), this);
    if (!w) return;
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = Variant(Kit());
    const bool ok = w->ShowModuleModal() == mrOk;
    // Copied out before FreeModule, because the link belongs to the finder window.
    const QString key = w->Link().ResultValue.IsEmpty() ? QString() : w->Link().ResultValue.ToString().trimmed();
    FreeModule(w);
    if (ok && !key.isEmpty()) {
        pcConjuntos->SelectConjunto(key);
        MostrarTotales();
    }
    // Selects the focused editor's text, so the next code typed replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) edit->selectAll();
}

void TqzPR101::CrearCabecera()
{
    // The kit's own fields above the lines: code and name, its costs, its
    // tariff and margin.
    m_cabecera = new QWidget(Panel2);
    m_cabecera->setObjectName(QStringLiteral("panConjunto"));
    auto* grid = new QGridLayout(m_cabecera);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    TdcProductos* p = pcConjuntos->dcProductos;
    // Each logical row takes two grid rows, caption above editor: campo(2, 3, ...) puts its
    // caption in grid row 4 and its editor in row 5, both in column 3. The first logical row spans
    // 2 + 5 columns to fill the seven that the other rows are laid out on.
    const auto campo = [&](int row, int column, const char* name, int span = 1) {
        TField* f = p->FieldByName(QString::fromLatin1(name));
        auto* caption = new QLabel(f->DisplayLabel(), m_cabecera);
        auto* edit = new TkxDBEdit(m_cabecera);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(name));
        edit->SetDataSource(MainDataSource());
        edit->SetDataField(f->FieldName());
        edit->setMinimumHeight(edit->fontMetrics().height() + 6);
        caption->setBuddy(edit);
        grid->addWidget(caption, row * 2, column, 1, span);
        grid->addWidget(edit, row * 2 + 1, column, 1, span);
    };
    // The code's button searches a kit (Find), no lookup window of its own.
    if (TkxFieldAnnex* annex = GetFieldAnnex(p->FieldByName(QStringLiteral("Codigo")))) {
        annex->LookupModule.clear();
        annex->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    }
    campo(0, 0, "Codigo", 2);
    campo(0, 2, "Nombre", 5);
    campo(1, 0, "TCCosteEstandard");
    campo(1, 1, "TCDto1");
    campo(1, 2, "TCDto2");
    campo(1, 3, "TCRecargo1");
    campo(1, 4, "TCRecargo2");
    campo(1, 5, "UltimoCoste");
    campo(1, 6, "CALCosteNeto");
    campo(2, 0, "TVBaseCalculo");
    campo(2, 1, "TVMargen");
    campo(2, 2, "TVRedondeo");
    campo(2, 3, "TVTarifaVenta");
    campo(2, 4, "TipoIVA");
    campo(2, 5, "CALPrecioConIVA");
    for (int c = 0; c < 7; ++c) grid->setColumnStretch(c, 1);
    m_cabecera->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Index 0 places the header above whatever Panel2 already contains.
    if (auto* layout = qobject_cast<QVBoxLayout*>(Panel2->layout())) layout->insertWidget(0, m_cabecera);
}

// Makes the frame taller by extra without letting it pass the bottom of the MDI viewport. With top
// 100, height 300, extra 120 and a viewport of 500, the result is min(420, 400) = 400.
static void FitExtra(QWidget* frame, QMdiArea* area, int extra)
{
    if (!frame || !area) return;
    QRect r = frame->geometry();
    r.setHeight(qMin(r.height() + extra, area->viewport()->height() - r.top()));
    frame->setGeometry(r);
}

// The base class does its own fitting first and the extra height is added to that result, so the
// order matters. Minimized and maximized windows, and those with FitMode 0, keep the size the base
// gave them. Header and totals bar must already exist.
void TqzPR101::FitToContent()
{
    // The grid window's size, taller by the kit's fields and the totals.
    TkxModuleFormGrid::FitToContent();
    QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
    if (FitMode == 0 || frame->isMinimized() || frame->isMaximized() || !ModuleMdiArea()) return;
    FitExtra(frame, ModuleMdiArea(), m_cabecera->sizeHint().height() + panTotales->height());
}

// captions, names, m_valores and the list from ValoresTotales are tied together by index alone. A
// total that is added or moved has to change in all four, and in the loops that count to 5.
void TqzPR101::CrearTotales()
{
    // Caption over value, one column per total, the bar as tall as both.
    m_totales = new QWidget(panTotales);
    m_totales->setObjectName(QStringLiteral("lblTotales"));
    auto* grid = new QGridLayout(m_totales);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    const char* const captions[] = {"Suma Coste Escandallo", "Diferencia Coste", "Tarifa Venta con IVA (Lote)",
                                    "Total a Último Coste", "Diferencia A Último Coste"};
    const char* const names[] = {"SumaEscandalloCoste", "DiferenciaCoste", "PrecioConIVA", "TotalAUltimoCoste",
                                 "DiferenciaAUltimoCoste"};
    QFont captionFont = m_totales->font();
    captionFont.setPixelSize(11);
    QFont valueFont = m_totales->font();
    valueFont.setPixelSize(14);
    valueFont.setBold(true);
    for (int i = 0; i < 5; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]), m_totales);
        caption->setFont(captionFont);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_valores[i] = new QLabel(m_totales);
        m_valores[i]->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(names[i]));
        m_valores[i]->setFont(valueFont);
        m_valores[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, 0, i);
        grid->addWidget(m_valores[i], 1, i);
        grid->setColumnStretch(i, 1);
    }
    // The inherited bar is hidden and this widget takes its place in the same panel.
    if (TotalsBar) TotalsBar->hide();
    if (auto* layout = panTotales->layout()) layout->addWidget(m_totales);
    panTotales->setFixedHeight(m_totales->sizeHint().height());
    SetTotalsVisible(true);
}

// The five values go to one arg() call, which replaces the markers in a single pass; chained calls
// could take a "%1" inside a value for a marker.
QString TqzPR101::TextoTotales() const
{
    const QStringList v = ValoresTotales();
    return QStringLiteral("Suma Coste Escandallo: %1   Diferencia Coste: %2   Tarifa Venta con IVA (Lote): %3   "
                          "Total a Último Coste: %4   Diferencia A Último Coste: %5")
        .arg(v.value(0), v.value(1), v.value(2), v.value(3), v.value(4));
}

// Costs follow the active company's FmtPrecioCoste, or Format(4) when that is empty; the price
// with VAT uses Format(2) regardless. The two sums are held as doubles and become Money before
// formatting. MostrarTotales and TextoTotales rely on this order.
QStringList TqzPR101::ValoresTotales() const
{
    const TTotalesConjunto& t = pcConjuntos->Variables();
    const QString fmt = masters::RegistroEmpresaActiva().FmtPrecioCoste;
    const auto coste = [&fmt](Money m) { return fmt.isEmpty() ? m.Format(4) : FormatCurr(fmt, m); };
    return {coste(Money::FromDouble(t.SumaEscandalloCoste)), coste(t.DiferenciaCoste), t.PrecioConIVA.Format(2),
            coste(Money::FromDouble(t.TotalAUltimoCoste)), coste(t.DiferenciaAUltimoCoste)};
}

// Does nothing until both the bar and the component exist, so an early call is harmless. The texts
// are set first because the size hint read afterwards depends on them.
void TqzPR101::MostrarTotales()
{
    if (!m_totales || !pcConjuntos) return;
    const QStringList valores = ValoresTotales();
    for (int i = 0; i < 5; ++i) m_valores[i]->setText(valores.value(i));
    // The bar keeps both rows whole, whatever the fonts became when shown.
    const int alto = m_totales->sizeHint().height();
    // The height is set again just when it differs, which spares a new layout pass on the frequent
    // dataset notifications.
    if (panTotales->maximumHeight() != alto) panTotales->setFixedHeight(alto);
}

} // namespace products
