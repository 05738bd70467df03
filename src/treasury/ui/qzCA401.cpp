/*
 * Shows one bill at a time and lets the user edit it, settle it or return it unpaid. mfOnCreate
 * builds the bill component, then the editing object with its hooks, then the menus and the field
 * hooks, each step using what the one before made. OpenData selects the bill, and later changes of
 * data end in ActualizarAcciones, which copies the editing object's state onto the menu actions.
 * The actions that open related windows read their key from the dataset through Campo and hand it
 * to Abrir as the new window's link.
 */
#include "treasury/ui/qzCA401.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "treasury/pcEdicionEfectos.h"
#include "treasury/ui/qzCA401D.h"
#include "treasury/ui/qzCA401Diseno.h"

#include <QAction>
#include <QMenu>

namespace treasury {

namespace {

// Insert counts as editing, so that Campo can read a new bill while the dataset has no stored row.
bool Editando(const portfolio::TdcEfectos* dc)
{
    return dc->GetState() == TDataSetState::Edit || dc->GetState() == TDataSetState::Insert;
}

} // namespace

TqzCA401::TqzCA401(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

TqzCA401::~TqzCA401() = default;

// Blank comes back for a missing component, a closed dataset, or an empty one that is not being
// edited. The text is trimmed, so callers need only test isEmpty() to know there is no key to
// open.
QString TqzCA401::Campo(const char* campo) const
{
    if (!dcEfectos || !dcEfectos->GetActive() || (dcEfectos->IsEmpty() && !Editando(dcEfectos))) return QString();
    return dcEfectos->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

void TqzCA401::mfOnCreate()
{
    RememberPosition = 1;
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    // Cartera() is virtual and is asked here, not in the constructor: while the base constructor
    // runs, the override in TqzCA601 is not yet in force and the window would take the bills to
    // pay.
    dcEfectos->SetTipoCartera(Cartera());
    Edicion = new TpcEdicionEfectos(this, Connection(), dcEfectos);
    Edicion->PedirCobroPago = [this](const QString& titulo, QDate& fecha, QString& banco) {
        return TqzCA401D::Pedir(this, titulo, fecha, banco);
    };
    Edicion->PedirImpago = [this](const QString& titulo, TImpagoEfecto& impago) {
        return TqzCA401I::Pedir(this, titulo, impago);
    };
    Edicion->AbrirAsiento = [this](int ejercicio, int numero) {
        // A journal entry is keyed by two values, so year and number travel together as one list
        // in the link.
        Abrir(QStringLiteral("TqzZEV521"), Variant(VariantList{Variant(ejercicio), Variant(numero)}));
    };
    // Run by the editing object when the bill's state has changed; the caption is refreshed too
    // because it shows the document and the name.
    Edicion->Refrescar = [this] {
        UpdateCaption();
        ActualizarAcciones();
    };
    DataSets().Add(dcEfectos->Query());
    SetDataSet(dcEfectos->Query());
    SetTitle(Cobros() ? QStringLiteral("Efecto a Cobrar") : QStringLiteral("Efecto a Pagar"));
    SetCaptionFields(QStringLiteral("Documento;Nombre"));
    // The menus come first: BuildFieldHooks hands mnuCuenta to the account field.
    BuildMenus();
    BuildFieldHooks();
}

void TqzCA401::LoadUserSettings()
{
    // The window's own design, when the database has none.
    AsegurarDisenoCA401(Connection(), ClassName(), dcEfectos->Query());
    // Called after the design is secured, so that a design just stored is already in the database
    // when the base class loads the settings.
    TkxMFData::LoadUserSettings();
}

void TqzCA401::BuildMenus()
{
    mnuEfecto = AddMenu(QStringLiteral("&Efecto"), QStringLiteral("mnuEfecto"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), mnuEfecto, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"),
                         [this] { AppendMainRecord(); });
    mnuEfecto->addSeparator();
    // This caption is only the starting one; ActualizarAcciones replaces it with the text the
    // editing object gives for the current bill.
    actLiquidar = AddAction(Cobros() ? QStringLiteral("Cobrar / Cancelar") : QStringLiteral("Pagar / Cancelar"), mnuEfecto, 0,
                            QStringLiteral("actLiquidar"), QStringLiteral("F9"), [this] { Edicion->Liquidar(); });
    mnuEfecto->addSeparator();
    actImpagado = AddAction(QStringLiteral("Impagado"), mnuEfecto, 0, QStringLiteral("actImpagado"), QString(),
                            [this] { Edicion->Impagar(); });
    mnuEfecto->addSeparator();
    actImprimir = AddAction(QStringLiteral("Imprimir"), mnuEfecto, 0, QStringLiteral("actImprimir"), QString(),
                            [this] { Imprimir(); });
    mnuEfecto->addSeparator();
    actVerFactura = AddAction(QString::fromUtf8("Ver Factura Gestión"), mnuEfecto, 0, QStringLiteral("actVerFactura"), QString(),
                              [this] { VerFactura(); });
    actVerRemesa = AddAction(QStringLiteral("Ver Remesa"), mnuEfecto, 0, QStringLiteral("actVerRemesa"), QString(),
                             [this] { VerRemesa(); });
    mnuEfecto->addSeparator();
    actCRM = AddAction(QStringLiteral("CRM - Actividades"), mnuEfecto, 0, QStringLiteral("actCRM"), QString(),
                       [this] { ActividadesCRM(); });

    mnuCuenta = AddMenu(QStringLiteral("Cuenta"), QStringLiteral("mnuCuenta"));
    QAction* ficha = AddAction(QStringLiteral("Ficha"), mnuCuenta, 0, QStringLiteral("actFichaCuenta"), QString(),
                               [this] { AbrirCuenta(QStringLiteral("TqzZEV511")); });
    AddAction(QStringLiteral("Extracto"), mnuCuenta, 0, QStringLiteral("actExtractoCuenta"), QString(),
              [this] { AbrirCuenta(QStringLiteral("TqzZEV531")); });
    AddAction(QStringLiteral("Cartera"), mnuCuenta, 0, QStringLiteral("actCarteraCuenta"), QString(),
              [this] { AbrirCuenta(QStringLiteral("TqzZEV511R")); });
    mnuCuenta->setDefaultAction(ficha);
}

void TqzCA401::BuildFieldHooks()
{
    // The account's pop-up is the menu "Cuenta"; Numero and Documento
    // search with the bill finder.
    GetFieldAnnex(dcEfectos->FieldByName(QStringLiteral("Cuenta")))->PopupMenu = mnuCuenta;
    // With the lookup module cleared, the edit button runs Find, which moves the window to another
    // bill instead of writing a value into the field.
    for (const char* campo : {"Numero", "Documento"}) {
        TkxFieldAnnex* annex = GetFieldAnnex(dcEfectos->FieldByName(QString::fromLatin1(campo)));
        annex->LookupModule.clear();
        annex->OnEditButton = [this](TkxFieldAnnex*) { Find(); };
    }
}

// ------------------------------------------------------------ data

void TqzCA401::OpenData()
{
    // The link wins when it holds something. Both tests are needed, since a variant that is not
    // empty may still hold an empty string; in either case the stored position is used.
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue : StoredPosition;
    dcEfectos->SelectByPK(key);
    ActualizarAcciones();
}

void TqzCA401::DataReloaded()
{
    dcEfectos->Refresh();
    ActualizarAcciones();
}

void TqzCA401::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzCA401::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    // Finding stays possible in whatever state the base class leaves the action, also during an
    // edit; Find deals with the pending changes itself.
    if (actFind) actFind->setEnabled(true);
}

void TqzCA401::ActualizarAcciones()
{
    // The base class may report changes before mfOnCreate has finished; until the editing object
    // and the menu exist there is nothing to update.
    if (!Edicion || !actLiquidar) return;
    const TEstadoAccionesEfecto estado = Edicion->EstadoAcciones();
    actLiquidar->setText(estado.Liquidar);
    actVerRemesa->setEnabled(estado.VerRemesa);
    actImpagado->setEnabled(estado.Impagado);
}

void TqzCA401::Navigate(int kind)
{
    if (!dcEfectos->Navigate(kind)) WarningBeep();
}

// An empty key means nothing was picked, and the current bill and its edits stay as they are. Once
// a bill is picked, pending changes are cancelled, not saved, before the move. The active
// control's text is selected again in both cases.
void TqzCA401::Find()
{
    const QString key = PickRecordKey(Cobros() ? QStringLiteral("TqzCA602") : QStringLiteral("TqzCA402"));
    if (!key.isEmpty()) {
        if (Editando(dcEfectos)) dcEfectos->Cancel();
        dcEfectos->SelectByPK(Variant(key));
    }
    SelectActiveControlText(this);
}

// ------------------------------------------------------------ actions

void TqzCA401::Abrir(const QString& clase, const Variant& valor, bool modal)
{
    TkxHourglass hourglass;
    TkxModuleForm* w = CreateModule(clase, this);
    // The link is filled before the window is shown, because a window reads it when it opens its
    // data, as OpenData does here.
    w->Link().InputValue = valor;
    w->Link().SetInputKind(QStringLiteral("PK"));
    if (!modal) {
        w->ShowModule();
        return;
    }
    // A modal window is freed on leaving the function, even when ShowModuleModal throws. One that
    // is not modal returned above and stays open on its own.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->ShowModuleModal();
}

// Nothing is saved here, so the account is the one now in the field, even if the edit is still
// pending. A blank account opens nothing.
void TqzCA401::AbrirCuenta(const QString& clase)
{
    const QString cuenta = Campo("Cuenta");
    if (!cuenta.isEmpty()) Abrir(clase, Variant(cuenta));
}

void TqzCA401::Imprimir()
{
    // Saved first, so that the receipt window finds the bill in the database as the user sees it;
    // the number is read after that.
    SaveData();
    const QString numero = Campo("Numero");
    if (numero.isEmpty()) return;
    // Modal on purpose: DataReloaded must wait until that window closes to pick up what it changed
    // in the bill.
    Abrir(QStringLiteral("TqzCA621"), Variant(numero), true);
    DataReloaded();
}

void TqzCA401::VerFactura()
{
    SaveData();
    const QString documento = Campo("Documento");
    // The link is the bill's document, not its number; the portfolio decides between the sales and
    // the purchase window.
    if (!documento.isEmpty()) Abrir(Cobros() ? QStringLiteral("TqzVE402") : QStringLiteral("TqzPV402"), Variant(documento));
}

void TqzCA401::VerRemesa()
{
    SaveData();
    const QString remesa = Campo("Remesa");
    if (!remesa.isEmpty()) Abrir(Cobros() ? QStringLiteral("TqzCA640") : QStringLiteral("TqzCA340"), Variant(remesa));
}

void TqzCA401::ActividadesCRM()
{
    SaveData();
    // The check follows the save, so pending changes are stored even when the option is refused.
    if (!Cobros()) throw EStop(QStringLiteral("Esta opción no esta disponible para la cartera de Pagos"));
    // The bill component, not this window, is passed as the caller.
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzCRM012"), dcEfectos);
    w->ShowModule();
}

} // namespace treasury
