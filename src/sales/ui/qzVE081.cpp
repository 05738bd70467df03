/*
 * Edits one promotion at a time, with its products docked beside the fields. The dcPromociones
 * component is the shared state: the window's controls, the numbering and the docked grid work on
 * it, while a second component serves to check typed codes. Field events set up in mfOnCreate lead
 * to CodeTyped, KindChanged and the customer selection. DataChanged then brings the read-only
 * fields and the status bar into line with the current record. DisenoConProductos prepares the
 * window's design as text before the settings are loaded.
 */
#include "sales/ui/qzVE081.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxRecordNavigation.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmPromociones.h"

#include <QInputDialog>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace sales {

namespace {
const QString kVE081Codigo = QStringLiteral("Codigo");

// The spaces a design line starts with.
int Sangria(const QString& linea)
{
    // Indentation stands for nesting depth in the design text, so this count tells whose property
    // or "end" a line is.
    int n = 0;
    while (n < linea.size() && linea[n] == u' ') ++n;
    return n;
}

// The whole number of a "Name = N" line of a design, else -1.
int Valor(const QString& linea, const QString& nombre)
{
    const QString t = linea.trimmed();
    const QString prefijo = nombre + QStringLiteral(" = ");
    if (!t.startsWith(prefijo)) return -1;
    bool ok = false;
    // Only whole numbers pass: "Left = 16" gives 16 for Left, while text or a missing number gives
    // -1.
    const int v = t.mid(prefijo.size()).toInt(&ok);
    return ok ? v : -1;
}
} // namespace

// Works on the design as lines of text in three passes: it measures the TkxDBEdit objects, finds
// where their parent closes, and finds the form's own width. The panel is then inserted as the
// parent's last child. If one of these is not found, the design comes back unchanged, so no
// half-made edit can result.
QString DisenoConProductos(const QString& estandar)
{
    // Room between the fields and the products, from them to the window's
    // right edge (the page and its frame), and the least width of the grid.
    constexpr int kSeparacion = 24, kMargen = 24, kAnchoMinimo = 300;
    const QString nl = QStringLiteral("\r\n");
    QStringList l = estandar.split(nl);
    // The edits of the fields: how far right and down they reach, the last
    // tab order and where the last one ends.
    int derecha = 0, arriba = -1, abajo = 0, orden = 0, nivel = -1, finUltima = -1;
    for (int i = 0; i < l.size(); ++i) {
        const QString t = l[i].trimmed();
        if (!t.startsWith(QStringLiteral("object ")) || !t.endsWith(QStringLiteral(": TkxDBEdit"))) continue;
        nivel = Sangria(l[i]);
        int left = 0, top = 0, width = 0, height = 0, j = i + 1;
        // The object ends at the first "end" with its own indentation; deeper ones belong to
        // nested blocks. Only lines two spaces further in are read, as those are the edit's direct
        // properties.
        for (; j < l.size() && !(Sangria(l[j]) == nivel && l[j].trimmed() == QStringLiteral("end")); ++j) {
            if (Sangria(l[j]) != nivel + 2) continue;
            if (const int v = Valor(l[j], QStringLiteral("Left")); v >= 0) left = v;
            if (const int v = Valor(l[j], QStringLiteral("Top")); v >= 0) top = v;
            if (const int v = Valor(l[j], QStringLiteral("Width")); v >= 0) width = v;
            if (const int v = Valor(l[j], QStringLiteral("Height")); v >= 0) height = v;
            if (const int v = Valor(l[j], QStringLiteral("TabOrder")); v >= 0) orden = std::max(orden, v);
        }
        derecha = std::max(derecha, left + width);
        // The -1 start means no edit has been seen yet; without that test the minimum would stay
        // at -1.
        arriba = arriba < 0 ? top : std::min(arriba, top);
        abajo = std::max(abajo, top + height);
        finUltima = j;
    }
    if (finUltima < 0) return estandar;
    // The end of the edits' parent, where the panel goes.
    int cierre = finUltima + 1;
    while (cierre < l.size() && !(Sangria(l[cierre]) == nivel - 2 && l[cierre].trimmed() == QStringLiteral("end"))) ++cierre;
    int formulario = -1, anchoFormulario = 0;
    for (int i = 0; i < l.size() && formulario < 0; ++i)
        if (Sangria(l[i]) == 2 && (anchoFormulario = Valor(l[i], QStringLiteral("Width"))) >= 0) formulario = i;
    if (cierre >= l.size() || formulario < 0) return estandar;

    const int left = derecha + kSeparacion;
    int ancho = anchoFormulario - left - kMargen;
    // Widens the form by exactly what the grid lacks. With edits reaching 500 and a form of 800,
    // left is 524 and 252 remain; the form becomes 848 and the grid 300, which keeps the margin of
    // 24.
    if (ancho < kAnchoMinimo) {
        l[formulario] = QStringLiteral("  Width = %1").arg(anchoFormulario + kAnchoMinimo - ancho);
        ancho = kAnchoMinimo;
    }
    const QString p(nivel, u' '), q(nivel + 2, u' ');
    const QStringList panel{p + QStringLiteral("object panProductos: TkxDockPanel"),
                            q + QStringLiteral("Left = %1").arg(left),
                            q + QStringLiteral("Top = %1").arg(arriba),
                            q + QStringLiteral("Width = %1").arg(ancho),
                            q + QStringLiteral("Height = %1").arg(abajo - arriba),
                            q + QStringLiteral("TabOrder = %1").arg(orden + 1),
                            q + QStringLiteral("Module = 'TqzVE083'"),
                            p + QStringLiteral("end")};
    return (l.mid(0, cierre) + panel + l.mid(cierre)).join(nl);
}

TqzVE081::TqzVE081(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

// Defined here, where TNumeracionPromociones is meant to be complete, because the unique_ptr in
// the class needs the full type to delete it.
TqzVE081::~TqzVE081() = default;

void TqzVE081::mfOnCreate()
{
    RememberPosition = 1;
    dcPromociones = CreateDataComponent<TdcPromociones>(this, Connection());
    dcPromocionesCheck = CreateDataComponent<TdcPromociones>(this, Connection());
    dcClientes = CreateDataComponent<TdcPromocionesClientes>(this, Connection());
    dcClientes->DisableControls();
    m_numeracion = std::make_unique<TNumeracionPromociones>(this, Connection());
    m_numeracion->Seguir(*dcPromociones);
    DataSets().Add(dcPromociones->Query());
    SetDataSet(dcPromociones->Query());
    // The docked products share the promotion.
    DockCaller = dcPromociones;
    SetTitle(QStringLiteral("Promociones Ventas"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));

    auto* codigo = dcPromociones->DeclaredField<TkxStringField>(kVE081Codigo);
    codigo->GetAnnex()->LookupModule.clear();
    codigo->GetAnnex()->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    codigo->OnChange = [this](TField* f) {
        // Changes that arrive while a typed code is being checked are ignored, otherwise the check
        // could start itself again.
        if (m_checking) return;
        const QString code = f->AsString();
        // The record is left after the field has taken the value.
        QTimer::singleShot(0, this, [this, code] { CodeTyped(code); });
    };
    dcPromociones->FieldByName(QStringLiteral("TipoPromocion"))->OnChange = [this](TField* f) { KindChanged(f); };
    GetFieldAnnex(dcPromociones->FieldByName(QStringLiteral("Clientes")))->OnEditButton = [this](TkxFieldAnnex*) {
        SeleccionarClientes();
    };

    QMenu* menu = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("mnuAcciones"));
    actNueva = AddAction(QStringLiteral("Nueva"), menu, 0, QStringLiteral("actNueva"), QStringLiteral("F6"),
                         [this] { dcPromociones->Append(); });
    menu->addSeparator();
    actSeleccionarClientes = AddAction(QStringLiteral("Seleccionar Clientes"), menu, 0,
                                       QStringLiteral("actSeleccionarClientes"), QString(), [this] { SeleccionarClientes(); });
}

void TqzVE081::BeforeShowModule()
{
    TkxMFData::BeforeShowModule();
    const QString aviso = AvisoPromocionesInactivas();
    if (!aviso.isEmpty()) ShowWarning(aviso);
}

void TqzVE081::LoadUserSettings()
{
    // The window's own design, when the database has none.
    accounting::disenos::AsegurarDiseno(Connection(), QStringLiteral("TqzVE081"),
                                        [this] { return DisenoConProductos(BuildStandardDesign()); });
    TkxMFData::LoadUserSettings();
}

void TqzVE081::OpenData()
{
    // A link value that is empty, or whose text is empty, falls back to the stored position.
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue
                                                                                               : StoredPosition;
    dcPromociones->SelectByPK(key);
}

void TqzVE081::DataChanged()
{
    TkxMFData::DataChanged();
    if (!dcPromociones->GetActive()) return;
    // The kind is looked at on every data change, since moving to another promotion can change it
    // without KindChanged being called.
    FollowKind();
    const bool finalizada = !dcPromociones->IsEmpty() && dcPromociones->FieldByName(QStringLiteral("Estado"))->AsInteger() == 1;
    ShowInfoBar(finalizada ? QStringLiteral("Finalizada").toUpper() : QString());
}

void TqzVE081::DataReloaded() { dcPromociones->Refresh(); }

void TqzVE081::Navigate(int kind)
{
    if (!dcPromociones->Navigate(kind)) WarningBeep();
}

void TqzVE081::KindChanged(TField* field)
{
    const int tipo = field->AsInteger();
    QStringList cleared;
    // Zeroes what the new kind does not use: a price promotion loses its free units, a units
    // promotion its price and discounts. Other kinds clear nothing.
    if (tipo == kPromocionPrecio) cleared = {QStringLiteral("UnidadesCalculoSinCargo"), QStringLiteral("UnidadesSinCargo")};
    else if (tipo == kPromocionUnidades) cleared = {QStringLiteral("Precio"), QStringLiteral("Dto1"), QStringLiteral("Dto2")};
    for (const QString& name : cleared) dcPromociones->FieldByName(name)->SetAsInteger(0);
    FollowKind();
}

void TqzVE081::FollowKind()
{
    // Read-only in the window's controls; the component still writes them.
    const int tipo = dcPromociones->FieldByName(QStringLiteral("TipoPromocion"))->AsInteger();
    const auto follow = [this](std::initializer_list<const char*> names, bool readOnly) {
        // Both groups are set each time, so fields locked for one kind open again when the kind
        // changes.
        for (const char* name : names)
            GetFieldAnnex(dcPromociones->FieldByName(QString::fromLatin1(name)))->InputKind = readOnly ? 1 : 0;
    };
    follow({"UnidadesCalculoSinCargo", "UnidadesSinCargo"}, tipo == kPromocionPrecio);
    follow({"Precio", "Dto1", "Dto2"}, tipo == kPromocionUnidades);
}

void TqzVE081::ShowPromocion(const QString& code)
{
    const TDataSetState state = dcPromociones->GetState();
    // A pending edit or insertion is discarded, not saved. Callers that want to keep it must post
    // first, as Find does.
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) dcPromociones->Cancel();
    dcPromociones->SelectByPK(code);
}

void TqzVE081::CodeTyped(const QString& code)
{
    GoToTypedCode(*dcPromociones, *dcPromocionesCheck, kVE081Codigo, code, QStringLiteral("Numero Inexistente: "), m_checking);
}

void TqzVE081::Find()
{
    PostPendingChanges();
    const QString key = PickRecordKey(QStringLiteral("TqzVE080"));
    if (!key.isEmpty()) ShowPromocion(key);
}

void TqzVE081::GoTo()
{
    const QString current = dcPromociones->GetActive() ? dcPromociones->FieldByName(kVE081Codigo)->AsString() : QString();
    bool ok = false;
    const QString code = QInputDialog::getText(this, QStringLiteral("Ir al Registro"), QStringLiteral("Cód. Promoción"),
                                               QLineEdit::Normal, current, &ok);
    if (ok && !code.trimmed().isEmpty()) ShowPromocion(code.trimmed());
}

void TqzVE081::SeleccionarClientes()
{
    PostPendingChanges();
    // Checked after posting: without a current promotion and a code, there is nothing to attach
    // customers to.
    if (!dcPromociones->GetActive() || dcPromociones->IsEmpty()) return;
    const QString code = dcPromociones->FieldByName(kVE081Codigo)->AsString();
    if (code.isEmpty()) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE082"));
    if (!window) return;
    {
        // The inner block frees the customer window before the promotion is read again below.
        struct Free {
            TkxModuleForm* w;
            ~Free() { FreeModule(w); }
        } free{window};
        window->Link().InputValue = Variant(code);
        window->Link().SetInputKind(QStringLiteral("PK"));
        window->ShowModuleModal();
    }
    // The promotion is read again first, so that SincronizarClientes works on the current record
    // after the other window's changes.
    dcPromociones->SelectByPK(code);
    dcPromociones->SincronizarClientes();
}

} // namespace sales
