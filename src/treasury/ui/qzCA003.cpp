/*
 * Edits one bank record and launches the actions that start from it. mfOnCreate builds the
 * component and menus and hooks the field handlers; from then on typed values pass through those
 * handlers, which convert, check and fill in related fields. OpenData, Find and GoTo choose the
 * bank by its code, the last two after posting pending changes. The statement actions share one
 * account check, and the postcode methods share a flag that keeps them from triggering each other.
 */
#include "treasury/ui/qzCA003.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxMapNet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRecordNavigation.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/qzGN039B.h"
#include "portfolio/dmBancos.h"
#include "treasury/ui/qzCA003Diseno.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QUrl>

namespace treasury {

namespace {

const QString kCodigo = QStringLiteral("Codigo");

// Sets a flag for the life of the object.
struct TBandera {
    // Keeps the earlier value and restores that rather than false, so a nested guard does not end
    // the outer one. The destructor also runs when an exception leaves the scope.
    explicit TBandera(bool& flag) : FFlag(flag), FAntes(flag) { FFlag = true; }
    ~TBandera() { FFlag = FAntes; }
    bool& FFlag;
    bool FAntes;
};

// A sub-account of the company: its length, digits only.
bool EsSubcuentaValida(const QString& cuenta)
{
    // The digit check comes on top of IsSubcuenta, since the account field lets the user keep a
    // value that failed its own check.
    if (!masters::IsSubcuenta(cuenta)) return false;
    for (QChar c : cuenta)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

// The text is completed by WebAddressOf, then parsed strictly and tested for a host and an
// accepted scheme. An address that still has the scheme ftp at that point ends as an empty string,
// which makes ExplorarPaginaWeb do nothing.
QString DireccionWebBanco(const QString& direccion)
{
    const QString texto = WebAddressOf(direccion);
    if (texto.isEmpty()) return QString();
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

// Blanks around the stored value are dropped, so callers can treat a field of spaces as empty.
QString TqzCA003::Texto(const char* campo) const { return dcBancos->FieldByName(QString::fromLatin1(campo))->AsString().trimmed(); }

void TqzCA003::mfOnCreate()
{
    RememberPosition = 1;
    dcBancos = CreateDataComponent<portfolio::TdcBancos>(this, Connection());
    DataSets().Add(dcBancos->Query());
    SetDataSet(dcBancos->Query());
    SetTitle(QStringLiteral("Banco"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));

    mnuBanco = AddMenu(QStringLiteral("&Banco"), QStringLiteral("mnuBanco"));
    AddAction(QStringLiteral("Extracto"), mnuBanco, 0, QStringLiteral("actExtracto"), QString(), [this] { Extracto(); });
    AddAction(QStringLiteral("Movimientos Banco"), mnuBanco, 0, QStringLiteral("actMovimientosBanco"), QString(),
              [this] { MovimientosBanco(); });

    mnuAcciones = AddMenu(QStringLiteral("Acci&ones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Nuevo"), mnuAcciones, 0, QStringLiteral("actNuevo"), QStringLiteral("F6"), [this] { NewRecord(); });
    mnuAcciones->addSeparator();
    AddAction(QStringLiteral("Enviar EMail..."), mnuAcciones, 0, QStringLiteral("actEnviarEMail"), QString(), [this] { EnviarEMail(); });
    AddAction(QStringLiteral("Mostrar Mapa Población..."), mnuAcciones, 0, QStringLiteral("actMostrarMapa"), QString(),
              [this] { MostrarMapa(); });
    // Comes last because it attaches handlers to the fields of dcBancos, which has to exist by
    // then.
    PrepararCampos();
}

// The OnSetText handlers receive what the user typed and store the converted value with
// SetAsString. The OnValidate handlers then work on the value itself, so they also see one
// assigned by code, which is why the postcode needs its guard flag.
void TqzCA003::PrepararCampos()
{
    const auto campo = [this](const char* nombre) { return dcBancos->FieldByName(QString::fromLatin1(nombre)); };

    campo("Codigo")->OnChange = [this](TField*) { CuentasDelCodigo(); };
    GetFieldAnnex(campo("Codigo"))->OnEditButton = [this](TkxFieldAnnex*) { Find(); };

    campo("CuentaContable")->OnSetText = [](TField* f, const QString& text) {
        if (text.trimmed().isEmpty()) {
            f->Clear();
            return;
        }
        // The short form is expanded before the check, so the length is tested on the full
        // account. If the user accepts the warning, the account is stored even though it failed;
        // CuentaContableCorrecta tests it again before it is used.
        const QString cuenta = masters::ExpandirSubcuenta(text.trimmed());
        if (!masters::IsSubcuenta(cuenta)) ConfirmFieldWarning(f, QStringLiteral("Valor Incorrecto"), 1);
        f->SetAsString(cuenta);
    };

    campo("NIF")->OnSetText = [this](TField* f, const QString& text) {
        if (text.trimmed().isEmpty()) {
            f->Clear();
            return;
        }
        // The identifier is checked as typed, under the country the record holds at that moment;
        // the stored value keeps just letters and digits.
        if (!ValidarNIFPais(1, Texto("Pais"), text)) ConfirmFieldWarning(f, QStringLiteral("Valor Incorrecto"), 1);
        f->SetAsString(StripToAlphanumeric(text));
    };

    // The IBAN: the mask's blanks dropped, a Spanish account code made IBAN.
    TField* ccc = campo("CCC");
    ccc->OnSetText = [](TField* f, const QString& text) {
        QString codigo = text;
        codigo.remove(u' ');
        // A Spanish account code has 20 digits, and its IBAN puts the country and two check digits
        // in front, giving 24 characters. Text that is not a valid account code is stored without
        // blanks and left for OnValidate to judge.
        if (codigo.size() == 20 && IsValidCCC(codigo)) codigo = CalcularDigitosIBAN(QStringLiteral("ES"), codigo) + codigo;
        f->SetAsString(codigo);
    };
    ccc->OnValidate = [this](TField* f) {
        const QString iban = f->AsString();
        if (!IsValidIBAN(iban)) ConfirmFieldWarning(f, QStringLiteral("Valor Incorrecto"), 1);
        // The BIC table is searched by Spanish bank code, so for an IBAN of another country Swift
        // keeps what it holds.
        if (!iban.startsWith(QLatin1String("ES"))) return;
        // Position 4 skips "ES" and the two check digits: an IBAN beginning ES9112345678 gives the
        // bank code 1234. Several BICs may match, and the first in order is taken.
        const QList<VariantList> bic =
            KxPreparedRows(*Connection(), QStringLiteral("SELECT CodigoBIC FROM BancosBIC WHERE CodigoEntidadEs = :ENTIDAD ORDER BY CodigoBIC"),
                           {{QStringLiteral("ENTIDAD"), Variant(iban.mid(4, 4))}});
        TField* swift = dcBancos->FieldByName(QStringLiteral("Swift"));
        // With no match the field is emptied, so that the BIC of the previous account does not
        // stay beside the new one.
        if (bic.isEmpty()) swift->Clear();
        else swift->SetAsString(bic.first().first().ToString().trimmed());
    };

    TField* cp = campo("CPostal");
    cp->OnValidate = [this](TField* f) { BuscarCodigoPostal(f); };
    GetFieldAnnex(cp)->OnEditButton = [this](TkxFieldAnnex*) {
        // Closing the picker without a choice gives an empty optional and leaves the record
        // untouched.
        if (const std::optional<masters::TLugarCodigoPostal> lugar = masters::ElegirLugarCodigoPostal(Texto("CPostal")))
            RellenarCodigoPostal(lugar->Codigo, lugar->Poblacion, lugar->Provincia, lugar->Pais);
    };

    TDataSet* ds = dcBancos->Query();
    // The handler already installed is kept and called after the name check; a plain assignment
    // would lose it.
    const auto previo = ds->BeforePost;
    ds->BeforePost = [this, previo](TDataSet* d) {
        TField* nombre = dcBancos->FieldByName(QStringLiteral("Nombre"));
        if (nombre->AsString().trimmed().isEmpty()) ConfirmFieldWarning(nombre, QStringLiteral("Esta sin rellenar"), 0);
        if (previo) previo(d);
    };

    // The pop-up menus of the e-mails, the web address and the town.
    const auto menu = [this](const QString& texto, std::function<void()> accion, std::initializer_list<const char*> campos) {
        auto* m = new QMenu(this);
        QAction* a = m->addAction(texto);
        connect(a, &QAction::triggered, this, std::move(accion));
        m->setDefaultAction(a);
        for (const char* c : campos) GetFieldAnnex(dcBancos->FieldByName(QString::fromLatin1(c)))->PopupMenu = m;
    };
    menu(QStringLiteral("Enviar EMail..."), [this] { EnviarEMail(); }, {"EMail1", "EMail2"});
    menu(QStringLiteral("Explorar Página WEB..."), [this] { ExplorarPaginaWeb(); }, {"PaginaWeb"});
    menu(QStringLiteral("Mostrar Mapa Población..."), [this] { MostrarMapa(); }, {"Poblacion"});
}

void TqzCA003::CuentasDelCodigo()
{
    const QString codigo = Texto("Codigo");
    if (codigo.isEmpty()) return;
    const bool insertando = dcBancos->GetState() == TDataSetState::Insert;
    // While inserting, an account typed by hand is replaced as soon as the code changes again; on
    // a stored bank a filled account stays.
    const auto proponer = [&](const char* nombre, const QString& cuenta) {
        TField* f = dcBancos->FieldByName(QString::fromLatin1(nombre));
        if (insertando || f->AsString().trimmed().isEmpty()) f->SetAsString(cuenta);
    };
    const int largo = masters::RegistroEmpresaActiva().ContableSubcuentasLong;
    // A code as long as a sub-account is taken as the account itself. With a length of 8, the code
    // "12" is expanded from "572.12", while "57200012" is used unchanged.
    proponer("CuentaContable", codigo.size() < largo ? masters::ExpandirSubcuenta(QStringLiteral("572.") + codigo) : codigo);
    proponer("CuentaEfecDescontados", masters::ExpandirSubcuenta(QStringLiteral("4311.") + codigo));
    proponer("CuentaDeudasPorEfectos", masters::ExpandirSubcuenta(QStringLiteral("5208.") + codigo));
}

void TqzCA003::BuscarCodigoPostal(TField* field)
{
    // RellenarCodigoPostal writes the postcode field too, which runs this handler again; without
    // the flag that would start a second search and could reopen the picker.
    if (m_aplicandoCodigoPostal) return;
    const QString cp = field->AsString().trimmed();
    if (cp.isEmpty()) return;
    const QList<masters::TLugarCodigoPostal> lugares = masters::LugaresCodigoPostal(Connection(), cp);
    // A single match is filled in without asking. When no place matches, nothing is written and
    // the typed postcode is kept.
    if (lugares.size() == 1) {
        TBandera aplicando(m_aplicandoCodigoPostal);
        masters::RellenarLugar(*dcBancos, lugares.front());
    } else if (lugares.size() > 1) {
        if (const std::optional<masters::TLugarCodigoPostal> lugar = masters::ElegirLugarCodigoPostal(cp)) {
            // An EkxBase raised while filling stops here, so it does not leave the validation and
            // reject the postcode the user typed. Other exceptions still pass.
            try {
                RellenarCodigoPostal(lugar->Codigo, lugar->Poblacion, lugar->Provincia, lugar->Pais);
            } catch (const EkxBase&) {
            }
        }
    }
}

void TqzCA003::RellenarCodigoPostal(const QString& codigo, const QString& poblacion, const QString& provincia, const QString& pais)
{
    TBandera aplicando(m_aplicandoCodigoPostal);
    const TDataSetState estado = dcBancos->GetState();
    // The picker's button can be used while the record is just being browsed, so editing is
    // started before the fields are set.
    if (estado != TDataSetState::Insert && estado != TDataSetState::Edit) dcBancos->Edit();
    // The picker may return another postcode than the one typed, so the code is written together
    // with the place.
    dcBancos->FieldByName(QStringLiteral("CPostal"))->SetAsString(codigo);
    masters::RellenarLugar(*dcBancos, {codigo, poblacion, provincia, pais});
}

void TqzCA003::LoadUserSettings()
{
    // The window's own design, when the database has none.
    AsegurarDisenoCA003(Connection(), ClassName(), dcBancos->Query());
    // The base class loads the settings after the design has been ensured, so a database without
    // one has it by then.
    TkxMFData::LoadUserSettings();
}

void TqzCA003::OpenData()
{
    // A null value and an empty text both mean that the link names no bank.
    const Variant key = !Link().InputValue.IsEmpty() && !Link().InputValue.ToString().isEmpty() ? Link().InputValue : StoredPosition;
    dcBancos->SelectByPK(key);
}

void TqzCA003::DataReloaded() { dcBancos->Refresh(); }

void TqzCA003::Navigate(int kind)
{
    if (!dcBancos->Navigate(kind)) WarningBeep();
}

void TqzCA003::Find()
{
    // Pending edits are posted while their bank is still current, before the selection moves the
    // card to another one.
    PostPendingChanges();
    const QString codigo = PickRecordKey(QStringLiteral("TqzCA001"));
    if (!codigo.isEmpty()) dcBancos->SelectByPK(Variant(codigo));
}

void TqzCA003::GoTo()
{
    bool ok = false;
    const QString codigo = QInputDialog::getText(this, QStringLiteral("Ir al Registro"), QStringLiteral("Código"), QLineEdit::Normal,
                                                 dcBancos->GetActive() ? Texto("Codigo") : QString(), &ok)
                               .trimmed();
    if (!ok || codigo.isEmpty()) return;
    // Posting waits until the user has confirmed a code, so cancelling the dialog saves nothing.
    PostPendingChanges();
    // A typed code may not exist, so this call raises an error, where Find uses the plain call for
    // a code taken from the list.
    dcBancos->SelectByPKOrRaise(Variant(codigo));
}

bool TqzCA003::CuentaContableCorrecta()
{
    // With no open record the account counts as empty, so the message appears and the actions
    // stop.
    if (EsSubcuentaValida(dcBancos->GetActive() ? Texto("CuentaContable") : QString())) return true;
    ShowMessageDlg(QStringLiteral("La cuenta contable no es correcta"), TMsgDlgType::mtInformation, mbOKOnly, 0);
    return false;
}

void TqzCA003::Extracto()
{
    // The account is tested before posting, so a wrong one stops the action with the edits still
    // pending.
    if (!CuentaContableCorrecta()) return;
    PostPendingChanges();
    if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV531"))) {
        w->Link().InputValue = Variant(Texto("CuentaContable"));
        w->ShowModule();
    }
}

void TqzCA003::MovimientosBanco()
{
    if (!CuentaContableCorrecta()) return;
    PostPendingChanges();
    if (TkxModuleForm* w = CreateModule(QStringLiteral("TqzCA003M"))) {
        // The movements are found by the bank's code; its ledger account serves just as a
        // condition for opening the window.
        w->Link().InputValue = Variant(Texto("Codigo"));
        w->ShowModule();
    }
}

void TqzCA003::EnviarEMail()
{
    const QString uno = Texto("EMail1"), dos = Texto("EMail2");
    // One recipient per address: a "mailto:" link separates them by ",";
    // MailTo encodes every part.
    const QString para = MailAddressList(dos.isEmpty() ? uno : uno + u';' + dos).join(u',');
    if (!para.isEmpty()) MailTo(para);
}

void TqzCA003::ExplorarPaginaWeb()
{
    const QString direccion = DireccionWebBanco(Texto("PaginaWeb"));
    if (!direccion.isEmpty()) OpenWebAddress(direccion);
}

void TqzCA003::MostrarMapa()
{
    TkxHourglass hourglass;
    TfrmMapNet dialog(this);
    dialog.setWindowTitle(QStringLiteral("Buscar Mapa Población en Internet"));
    // The dialog starts from the bank's town and postcode, and nothing is read back from it into
    // the record.
    dialog.edtPloblacion()->setText(Texto("Poblacion"));
    dialog.edtPostal()->setText(Texto("CPostal"));
    dialog.Execute();
}

} // namespace treasury
