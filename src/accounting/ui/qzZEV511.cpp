/*
 * Shows and edits one account record and opens the windows related to it. mfOnCreate creates the
 * accounts component, hands it to Ficha, which handles the card's fields, and connects callbacks,
 * menus and field buttons. The link carries data both ways: OpenData takes the command and the key
 * from it, and CloseQuery puts the resulting code there. Ficha and the bills window work on the
 * same component as this window, so moving or cancelling its record affects them too.
 */
#include "accounting/ui/qzZEV511.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/pcFichaCuentas.h"
#include "accounting/ui/qzZEV511Diseno.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "masters/ui/qzGN039B.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QTimer>

namespace accounting {

namespace {

const QString kCuentaZEV511 = QStringLiteral("Cuenta");

// Insert counts as editing, so a new record that has not been saved yet is included.
bool EditandoZEV511(const TdcZEVCuentas* dc)
{
    return dc->GetState() == TDataSetState::Edit || dc->GetState() == TDataSetState::Insert;
}

} // namespace

TqzZEV511::TqzZEV511(QObject* caller, bool embedded) : TkxMFData(caller, embedded) {}

// The list holds the windows opened by AbrirCuentas and Cartera. Its QPointers turn null when a
// window is deleted elsewhere, so only those that still exist are freed.
TqzZEV511::~TqzZEV511()
{
    // The windows that share the card's accounts close with it.
    for (const QPointer<TkxModuleForm>& w : m_abiertas)
        if (w) FreeModule(w.data());
}

// Gives an empty string when there is no current record. The editing test matters for a first
// account: the data set can still count as empty while its record is being typed.
QString TqzZEV511::Cuenta() const
{
    if (!dcCuentas || !dcCuentas->GetActive() || (dcCuentas->IsEmpty() && !EditandoZEV511(dcCuentas))) return QString();
    return dcCuentas->FieldByName(kCuentaZEV511)->AsString();
}

void TqzZEV511::mfOnCreate()
{
    SetTitle(QStringLiteral("Cuenta"));
    RememberPosition = 1;
    // Created first because the data set registration, Ficha, the menus' commands and the field
    // hooks below all use it.
    dcCuentas = CreateDataComponent<TdcZEVCuentas>(this, Connection());
    DataSets().Add(dcCuentas->Query());
    SetDataSet(dcCuentas->Query());
    SetCaptionFields(QStringLiteral("Cuenta;Titulo"));

    Ficha = new TpcFichaCuenta(this, Connection(), dcCuentas);
    Ficha->Seguir();
    Ficha->AbrirCuentas = [this](const QStringList& cuentas) {
        // Opening is put off to the event loop, so Ficha's callback returns before new windows
        // appear. The list is captured by copy, and with this window as context the call is
        // dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, cuentas] { AbrirCuentas(cuentas); });
    };
    Ficha->ElegirCodigoPostal = [this](const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais) {
        return ElegirCodigoPostal(cp, elegido, poblacion, provincia, pais);
    };
    // The caption and the bar follow the typed code whatever the result; only Inexistente goes on
    // to move the focus.
    Ficha->OnCuentaTecleada = [this](TpcFichaCuenta::TCodigoTecleado r) {
        UpdateCaption();
        ActualizarBarra();
        if (r != TpcFichaCuenta::TCodigoTecleado::Inexistente) return;
        // The focus goes back to the code.
        const TField* cuenta = dcCuentas->FieldByName(kCuentaZEV511);
        // The control is found through the field it is bound to, as no member here points to it;
        // the first match gets the focus.
        for (TkxMaskDBEdit* edit : findChildren<TkxMaskDBEdit*>())
            if (edit->Field() == cuenta) {
                edit->setFocus();
                break;
            }
    };

    BuildMenus();
    BuildFieldHooks();
}

void TqzZEV511::LoadUserSettings()
{
    // The card's own design, when the database has none.
    AsegurarDisenoZEV511(Connection(), dcCuentas->Query());
    TkxMFData::LoadUserSettings();
}

// The base runs first and may disable both actions for the current state. They are enabled again
// afterwards because Find and GoTo deal with a pending edit themselves.
void TqzZEV511::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(true);
}

void TqzZEV511::BuildMenus()
{
    QMenu* cuenta = AddMenu(QStringLiteral("Cuenta"), QStringLiteral("mnuCuenta"));
    actExtracto = AddAction(QStringLiteral("Extracto"), cuenta, 0, QStringLiteral("actExtracto"), QStringLiteral("F3"),
                            [this] { Extracto(); });
    cuenta->addSeparator();
    actCartera = AddAction(QStringLiteral("Cartera"), cuenta, 0, QStringLiteral("actCartera"), QStringLiteral("F7"),
                           [this] { Cartera(); });
    QMenu* acciones = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("mnuAcciones"));
    actNueva = AddAction(QStringLiteral("Nueva"), acciones, 0, QStringLiteral("actNueva"), QStringLiteral("F6"),
                         [this] { AppendMainRecord(); });
    acciones->addSeparator();
}

void TqzZEV511::BuildFieldHooks()
{
    TkxFieldAnnex* cuenta = GetFieldAnnex(dcCuentas->FieldByName(kCuentaZEV511));
    cuenta->LookupModule.clear();
    // The button beside the code does the same as the Find command, including dropping a pending
    // edit once a record is picked.
    cuenta->OnEditButton = [this](TkxFieldAnnex*) { Find(); };

    TkxFieldAnnex* nif = GetFieldAnnex(dcCuentas->FieldByName(QStringLiteral("NIF")));
    nif->OnEditButton = [this](TkxFieldAnnex*) { VerificarNIF(); };

    TField* email = dcCuentas->FieldByName(QStringLiteral("EMail1"));
    auto* menuEmail = new QMenu(this);
    QAction* enviar = menuEmail->addAction(QStringLiteral("Enviar EMail..."));
    menuEmail->setDefaultAction(enviar);
    // The address is read when the entry is chosen, not when the menu is built, so it belongs to
    // the record shown at that moment.
    QObject::connect(enviar, &QAction::triggered, this, [this] {
        MailTo(dcCuentas->FieldByName(QStringLiteral("EMail1"))->AsString().trimmed());
    });
    GetFieldAnnex(email)->PopupMenu = menuEmail;

    TkxFieldAnnex* cp = GetFieldAnnex(dcCuentas->FieldByName(QStringLiteral("CPostal")));
    cp->LookupModule.clear();
    // Starts the picker from the code now in the field. If the user cancels, RellenarCodigoPostal
    // is not called and the fields keep their values.
    cp->OnEditButton = [this](TkxFieldAnnex*) {
        QString elegido, poblacion, provincia, pais;
        const QString actual = dcCuentas->FieldByName(QStringLiteral("CPostal"))->AsString();
        if (ElegirCodigoPostal(actual, elegido, poblacion, provincia, pais))
            Ficha->RellenarCodigoPostal(elegido, poblacion, provincia, pais);
    };
}

// The output arguments are written only when a place was chosen; on false they are as the caller
// passed them.
bool TqzZEV511::ElegirCodigoPostal(const QString& cp, QString& elegido, QString& poblacion, QString& provincia, QString& pais)
{
    const std::optional<masters::TLugarCodigoPostal> lugar = masters::ElegirLugarCodigoPostal(cp);
    if (!lugar) return false;
    elegido = lugar->Codigo;
    poblacion = lugar->Poblacion;
    provincia = lugar->Provincia;
    pais = lugar->Pais;
    return true;
}

// Opens one card per code and skips a code whose window could not be created. The key goes onto
// the link before the window is shown, because OpenData reads it from there.
void TqzZEV511::AbrirCuentas(const QStringList& cuentas)
{
    for (const QString& c : cuentas) {
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV511"), this);
        if (!w) continue;
        w->Link().InputValue = Variant(c);
        w->Link().SetInputKind(QStringLiteral("PK"));
        m_abiertas << QPointer<TkxModuleForm>(w);
        w->ShowModule();
    }
}

// ------------------------------------------------------------ data

void TqzZEV511::OpenData()
{
    // The mode is tested first because NuevaCuentaSiguiente and NuevaCuentaConTitulo may have
    // prepared the card already; preparing it again would replace their proposed code and title.
    if (Link().Command == kNuevaCuenta && !Ficha->ModoNuevaCuenta())
        Ficha->PrepararNuevaCuentaConTitulo(Link().InputValue.ToString(), QString());
    // Selecting a record now would leave the new account being entered.
    if (Ficha->ModoNuevaCuenta()) return;
    // An empty value and an empty string both count as no key, and the card then goes back to the
    // stored position.
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue : StoredPosition;
    dcCuentas->SelectByPK(key);
    ActualizarBarra();
}

// The base may refuse to close, so the result is set only after it has agreed. It is set only for
// the new-account command; other callers find the link's result untouched.
bool TqzZEV511::CloseQuery()
{
    if (!TkxMFData::CloseQuery()) return false;
    if (Link().Command == kNuevaCuenta) Link().ResultValue = Variant(Cuenta());
    return true;
}

void TqzZEV511::DataReloaded()
{
    dcCuentas->Refresh();
    ActualizarBarra();
}

void TqzZEV511::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarBarra();
}

void TqzZEV511::ActualizarBarra()
{
    // The test covers calls that arrive before mfOnCreate has created the component.
    if (dcCuentas) ShowInfoBar(TextoBarraCuenta(*dcCuentas));
}

void TqzZEV511::Navigate(int kind)
{
    if (!dcCuentas->Navigate(kind)) WarningBeep();
}

// A pending edit is cancelled, without saving, only after a record has been picked; closing the
// picker with no choice leaves the edit as it was.
void TqzZEV511::Find()
{
    const QString key = PickRecordKey(QStringLiteral("TqzZEV512"));
    if (!key.isEmpty()) {
        if (EditandoZEV511(dcCuentas)) dcCuentas->Cancel();
        dcCuentas->SelectByPK(Variant(key));
    }
    SelectActiveControlText(this);
}

void TqzZEV511::GoTo()
{
    bool ok = false;
    const QString code = QInputDialog::getText(this, QStringLiteral("Ir al Registro"), QStringLiteral("Cuenta"), QLineEdit::Normal,
                                               Cuenta(), &ok)
                             .trimmed();
    if (ok && !code.isEmpty()) {
        if (EditandoZEV511(dcCuentas)) dcCuentas->Cancel();
        // A typed code may not exist, so the raising variant is used here, while Find uses the
        // plain one for a key picked from a list.
        dcCuentas->SelectByPKOrRaise(Variant(code));
    }
    SelectActiveControlText(this);
}

// ------------------------------------------------------------ actions

void TqzZEV511::Extracto()
{
    const QString cuenta = Cuenta();
    // Its result is not used, so the check can stop the command only by raising; nothing has been
    // created by then.
    ComprobarSubcuentaOpcion(cuenta);
    TkxHourglass hourglass;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV531"), this);
    w->Link().InputValue = Variant(cuenta);
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzZEV511::Cartera()
{
    const QString cuenta = Cuenta();
    ComprobarSubcuentaOpcion(cuenta);
    TkxHourglass hourglass;
    // The component, not this window, is passed as the caller. The bills window therefore depends
    // on it and is added to m_abiertas, to be freed before the card goes.
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV511R"), dcCuentas);
    w->Link().InputValue = Variant(cuenta);
    w->Link().SetInputKind(QStringLiteral("PK"));
    m_abiertas << QPointer<TkxModuleForm>(w);
    w->ShowModule();
}

void TqzZEV511::VerificarNIF()
{
    // Pending changes are saved first, so that the check works on the record as stored. The code
    // is kept in a local for selecting the record again at the end.
    SaveData();
    const QString cuenta = Cuenta();
    if (cuenta.isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzVerificarNIF"), this);
    // Frees the window on every way out of the function, also when the modal call raises an
    // exception.
    struct TLiberar {
        TkxModuleForm* w;
        ~TLiberar() { FreeModule(w); }
    } liberar{w};
    w->Link().InputValue = Variant(VariantList{dcCuentas->FieldByName(QStringLiteral("TipoNIF"))->Value(),
                                               dcCuentas->FieldByName(QStringLiteral("NIF"))->Value(),
                                               dcCuentas->FieldByName(QStringLiteral("Titulo"))->Value(), Variant(true)});
    // After an OK the record is selected again by its code, so that the card shows what is stored
    // now; any other result leaves it alone.
    if (w->ShowModuleModal() == mrOk) dcCuentas->SelectByPK(Variant(cuenta));
}

// ------------------------------------------------------------ other windows' new accounts

QString TqzZEV511::NuevaCuentaSiguiente(TqzZEV511* window, const QString& cuenta)
{
    window->Ficha->PrepararNuevaCuentaSiguiente(cuenta);
    window->ShowModuleModal();
    return window->Cuenta();
}

// Only prepares the card; showing it is left to the caller.
void TqzZEV511::NuevaCuentaConTitulo(TqzZEV511* window, const QString& cuenta, const QString& titulo)
{
    window->Ficha->PrepararNuevaCuentaConTitulo(cuenta, titulo);
}

} // namespace accounting
