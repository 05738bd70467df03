#include "purchases/ui/pcFichaProveedores.h"

#include "accounting/pcSincronizacionCuentas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "purchases/dmProveedores.h"

#include <QDate>
#include <QTimer>

namespace purchases {

namespace {

const QString kPV002Codigo = QStringLiteral("Codigo");

QString TextoProveedor(const TdcProveedores& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name))->AsString(); }

bool EditandoProveedor(const TdcProveedores& dc)
{
    return dc.GetState() == TDataSetState::Edit || dc.GetState() == TDataSetState::Insert;
}

// A flag held for a scope.
struct TBandera {
    explicit TBandera(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TBandera() { m_flag = false; }
    bool& m_flag;
};

// One integer of the company's suppliers (the statement's only column).
int EnteroProveedores(TkxConnection* connection, const QString& sql, const Variant& codigo = Variant())
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQL({sql});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    if (!codigo.IsEmpty()) q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetValue(codigo);
    q.Open();
    return q.IsEmpty() || q.Fields()[0]->IsNull() ? 0 : q.Fields()[0]->AsInteger();
}

} // namespace

QString CarpetaVinculosProveedor(int codigo) { return QStringLiteral("Proveedores\\") + QString::number(codigo); }

QString TextoBarraProveedor(const TdcProveedores& proveedores)
{
    if (!proveedores.GetActive() || proveedores.IsEmpty()) return QString();
    QString text;
    if (proveedores.FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1) text += QStringLiteral("Baja").toUpper() + u' ';
    if (proveedores.FieldByName(QStringLiteral("Bloqueado"))->AsInteger() == 1) text += QStringLiteral("BLOQUEADO ");
    const QString aviso = TextoProveedor(proveedores, "MensajeAviso");
    if (!aviso.trimmed().isEmpty()) text += aviso;
    return text;
}

QString DireccionesEMailProveedor(const TdcProveedores& proveedores)
{
    const QString uno = TextoProveedor(proveedores, "EMail1").trimmed();
    const QString dos = TextoProveedor(proveedores, "EMail2").trimmed();
    return dos.isEmpty() ? uno : uno + u';' + dos;
}

bool ProveedoresSoloLectura() { return Session().UserSuppliersRight != 0; }

// ------------------------------------------------------------ the card's rules

TpcFichaProveedor::TpcFichaProveedor(QObject* owner, TkxConnection* connection, TdcProveedores* proveedores)
    : QObject(owner), m_connection(connection), m_proveedores(proveedores)
{
}

TpcFichaProveedor::~TpcFichaProveedor() = default;

masters::TdcContadores* TpcFichaProveedor::Contadores()
{
    if (!m_contadores) m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    return m_contadores;
}

TdcProveedores* TpcFichaProveedor::Comprobacion()
{
    if (!m_comprobacion) m_comprobacion = CreateDataComponent<TdcProveedores>(this, m_connection);
    return m_comprobacion;
}

void TpcFichaProveedor::Seguir()
{
    TDataSet* q = m_proveedores->DataSet();
    q->OnNewRecord = [this](TDataSet*) { OnNewRecord(); };
    q->BeforePost = [this](TDataSet*) { BeforePost(); };
    q->AfterPost = [this](TDataSet*) { AfterPost(); };
    q->AfterCancel = [this](TDataSet*) { AfterCancel(); };
    if (ProveedoresSoloLectura()) {
        // Read-only users: every change of a supplier is ignored silently.
        const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
        q->BeforeEdit = refuse;
        q->BeforeInsert = refuse;
        q->BeforeDelete = refuse;
    }

    m_proveedores->FieldByName(kPV002Codigo)->OnChange = [this](TField* f) {
        if (m_asignandoCodigo || f->DataSet()->State() == TDataSetState::Browse) return;
        const QString code = f->AsString();
        // The record is left once the field has taken the value.
        QTimer::singleShot(0, this, [this, code] {
            const TCodigoTecleado r = CodigoTecleado(code);
            if (OnCodigoTecleado) OnCodigoTecleado(r);
        });
    };
    m_proveedores->FieldByName(QStringLiteral("CuentaContable"))->OnSetText = [this](TField* f, const QString& text) {
        CuentaContableTecleada(f, text);
    };
    TField* nif = m_proveedores->FieldByName(QStringLiteral("NIF"));
    nif->OnSetText = [this](TField* f, const QString& text) { NIFTecleado(f, text); };
    nif->OnValidate = [this](TField* f) { NIFValidado(f); };
    for (const char* name : {"EMail1", "EMail2"})
        m_proveedores->FieldByName(QString::fromLatin1(name))->OnValidate = [this](TField* f) { EMailValidado(f); };
    m_proveedores->FieldByName(QStringLiteral("CPostal"))->OnValidate = [this](TField* f) { CodigoPostalValidado(f); };
}

// ------------------------------------------------------------ new supplier and its code

void TpcFichaProveedor::OnNewRecord()
{
    AsignarCodigoAutomatico();
    const QString contado = masters::GetParametroEmpresa(m_connection, CurrentCompany(), QStringLiteral("FormaPagoContado")).trimmed();
    if (!contado.isEmpty()) m_proveedores->FieldByName(QStringLiteral("FormaPago"))->SetAsString(contado);
}

bool TpcFichaProveedor::ExisteProveedor(int codigo)
{
    return EnteroProveedores(m_connection,
                             QStringLiteral("SELECT COUNT(*) FROM Proveedores WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CODIGO"),
                             Variant(codigo)) > 0;
}

int TpcFichaProveedor::CodigoMaximo()
{
    return EnteroProveedores(m_connection, QStringLiteral("SELECT MAX(Codigo) FROM Proveedores WHERE Empresa = :PARAM_EMPRESA"));
}

void TpcFichaProveedor::AsignarCodigoAutomatico()
{
    if (m_proveedores->GetState() != TDataSetState::Insert) return;
    TkxBusyStatus busy(QString());
    // A number taken before and not used goes back first.
    DevolverNumero();
    const QDate today = QDate::currentDate();
    masters::TdcContadores* contadores = Contadores();
    QString numero = contadores->GetNextNumber(kContadorProveedores, 0, today);
    if (numero.isEmpty()) return;
    if (ExisteProveedor(numero.toInt())) {
        // The counter fell behind the table: it is moved up to the highest
        // code and drawn again.
        if (contadores->ExistsCounter(kContadorProveedores, 0, today)) {
            contadores->Edit();
            contadores->FieldByName(QStringLiteral("UltimoUsado"))->SetAsString(QString::number(CodigoMaximo()));
            contadores->Post();
        }
        numero = contadores->GetNextNumber(kContadorProveedores, 0, today);
        if (numero.isEmpty()) return;
    }
    TBandera asignando(m_asignandoCodigo);
    m_proveedores->FieldByName(kPV002Codigo)->SetAsInteger(numero.toInt());
    m_numeroTomado = numero.toInt();
    m_numeroDeContador = true;
    m_proveedores->SetCuentaContableFromCodigo();
}

void TpcFichaProveedor::DevolverNumero()
{
    if (m_numeroDeContador)
        Contadores()->ReturnNumber(kContadorProveedores, 0, QDate::currentDate(), QString::number(m_numeroTomado));
    m_numeroDeContador = false;
}

bool TpcFichaProveedor::MostrarProveedor(int codigo)
{
    if (!Comprobacion()->SelectByPK(Variant(codigo))) return false;
    if (EditandoProveedor(*m_proveedores)) m_proveedores->Cancel();
    return m_proveedores->SelectByPK(Variant(codigo));
}

TpcFichaProveedor::TCodigoTecleado TpcFichaProveedor::CodigoTecleado(const QString& text)
{
    const TDataSetState state = m_proveedores->GetState();
    bool number = false;
    const int codigo = text.trimmed().toInt(&number);
    TCodigoTecleado result = TCodigoTecleado::Nada;
    if (state == TDataSetState::Edit && number) {
        m_proveedores->Cancel();
        if (Comprobacion()->SelectByPK(Variant(codigo))) {
            m_proveedores->SelectByPK(Variant(codigo));
            result = TCodigoTecleado::Movido;
        } else {
            ShowWarning(QStringLiteral("Codigo Inexistente: ") + text.trimmed());
            result = TCodigoTecleado::Inexistente;
        }
    } else if (state == TDataSetState::Insert && number) {
        if (Comprobacion()->SelectByPK(Variant(codigo))) {
            m_proveedores->Cancel();
            m_proveedores->SelectByPK(Variant(codigo));
            result = TCodigoTecleado::InsercionAbandonada;
        } else {
            m_proveedores->SetCuentaContableFromCodigo();
            result = TCodigoTecleado::Nuevo;
        }
    }
    if (m_comprobacion) m_comprobacion->Close();
    return result;
}

// ------------------------------------------------------------ typed fields

void TpcFichaProveedor::CuentaContableTecleada(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    const QString cuenta = masters::ExpandirSubcuenta(text.trimmed());
    const TField* codigo = m_proveedores->FieldByName(kPV002Codigo);
    if (!masters::IsSubcuenta(cuenta)) RaiseFieldError(field, QStringLiteral("Valor Incorrecto"), codigo);
    // As many trailing digits as the code has, leading zeros dropped.
    const QString code = codigo->IsNull() ? QString() : QString::number(codigo->AsInteger());
    QString tail = cuenta.right(code.size());
    while (!tail.isEmpty() && tail.startsWith(u'0')) tail.remove(0, 1);
    if (tail != code) ConfirmFieldWarning(field, QStringLiteral("La Cuenta contable no coincide con el Codigo de la Ficha."), 0);
    field->SetAsString(cuenta);
}

void TpcFichaProveedor::NIFTecleado(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    const int tipo = m_proveedores->FieldByName(QStringLiteral("TipoNIF"))->AsInteger();
    if (!ValidarNIFPais(tipo, TextoProveedor(*m_proveedores, "Pais"), text)) ConfirmFieldWarning(field, QStringLiteral("no reconocido"), 0);
    field->SetAsString(StripToAlphanumeric(text));
}

void TpcFichaProveedor::NIFValidado(TField* field)
{
    const QString nif = field->AsString().trimmed();
    if (nif.isEmpty()) return;
    // The other suppliers of the identifier, bound, in code order.
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT Codigo FROM Proveedores WHERE Empresa = :PARAM_EMPRESA AND NIF = :PARAM_NIF AND "
                             "Codigo <> :PARAM_CODIGO ORDER BY Codigo")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_NIF")).SetAsString(nif);
    const TField* codigo = m_proveedores->FieldByName(kPV002Codigo);
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsInteger(codigo->IsNull() ? -1 : codigo->AsInteger());
    q.Open();
    QList<int> otros;
    for (; !q.Eof(); q.Next()) otros << q.Fields()[0]->AsInteger();
    if (otros.isEmpty()) return;
    if (WarningYesNo(QStringLiteral("Ya Existen otros Registros con este mismo número de NIF ¿Desea verlos?"), QString(), 1) &&
        VerProveedores)
        VerProveedores(otros);
}

void TpcFichaProveedor::EMailValidado(TField* field)
{
    const QString text = field->AsString().trimmed();
    if (!text.isEmpty() && !IsValidEmail(text)) RaiseFieldError(field, QStringLiteral("eMail incorrecto"));
}

void TpcFichaProveedor::CodigoPostalValidado(TField* field)
{
    if (m_rellenandoCPostal) return;
    const QString cp = field->AsString().trimmed();
    if (cp.isEmpty()) return;
    const QList<masters::TLugarCodigoPostal> lugares = masters::LugaresCodigoPostal(m_connection, cp);
    if (lugares.isEmpty()) return;
    if (lugares.size() == 1) {
        TBandera rellenando(m_rellenandoCPostal);
        masters::RellenarLugar(*m_proveedores, lugares.front());
        return;
    }
    if (!ElegirCodigoPostal) return;
    QString elegido, poblacion, provincia, pais;
    if (ElegirCodigoPostal(cp, elegido, poblacion, provincia, pais)) RellenarCodigoPostal(elegido, poblacion, provincia, pais);
}

void TpcFichaProveedor::RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais)
{
    TBandera rellenando(m_rellenandoCPostal);
    if (!EditandoProveedor(*m_proveedores)) m_proveedores->Edit();
    m_proveedores->FieldByName(QStringLiteral("CPostal"))->SetAsString(cp);
    masters::RellenarLugar(*m_proveedores, {cp, poblacion, provincia, pais});
}

// ------------------------------------------------------------ record events

void TpcFichaProveedor::BeforePost()
{
    TField* nombre = m_proveedores->FieldByName(QStringLiteral("Nombre"));
    if (nombre->AsString().trimmed().isEmpty()) ConfirmFieldWarning(nombre, QStringLiteral("Esta sin rellenar"), 0);
    const QString fiscal = TextoProveedor(*m_proveedores, "NombreFiscal");
    if (!nombre->AsString().isEmpty() && nombre->AsString().compare(fiscal, Qt::CaseInsensitive) == 0)
        ShowWarning(QStringLiteral("El Nombre Comercial y el Nombre Fiscal son Iguales. No es necesario rellenar el Nombre Fiscal si es "
                                   "igual al Comercial."));
    TField* formaPago = m_proveedores->FieldByName(QStringLiteral("FormaPago"));
    if (formaPago->AsString().trimmed().isEmpty()) ConfirmFieldWarning(formaPago, QStringLiteral("Esta sin rellenar"), 0);
    const TField* tipoNIF = m_proveedores->FieldByName(QStringLiteral("TipoNIF"));
    if (tipoNIF->AsInteger() > 0 && TextoProveedor(*m_proveedores, "NIF").trimmed().isEmpty())
        RaiseStop(QStringLiteral("Debe rellenar el campo NIF.\r\n\r\nNOTA: Para compras al Contado donde no es necesario un NIF debe "
                                 "dejar en blanco el campo \"") +
                  tipoNIF->DisplayLabel() + u'"');
}

void TpcFichaProveedor::AfterPost()
{
    if (m_numeroDeContador && m_proveedores->FieldByName(kPV002Codigo)->AsInteger() != m_numeroTomado) DevolverNumero();
    m_numeroDeContador = false;
    SincronizarCuenta();
}

void TpcFichaProveedor::AfterCancel() { DevolverNumero(); }

void TpcFichaProveedor::SincronizarCuenta()
{
    const QString cuenta = TextoProveedor(*m_proveedores, "CuentaContable").trimmed();
    if (cuenta.isEmpty()) return;
    if (!m_sincronizacion) m_sincronizacion = new accounting::TNURSincronizacionGestionConCuentas(this, m_connection);
    accounting::TAsientoCuenta& c = m_sincronizacion->Cuenta;
    const auto t = [this](const char* name) { return TextoProveedor(*m_proveedores, name); };
    const auto n = [this](const char* name) { return m_proveedores->FieldByName(QString::fromLatin1(name))->AsInteger(); };
    c = accounting::TAsientoCuenta();
    c.SetCuenta(cuenta);
    // The title is the fiscal name and the trade name the supplier's name,
    // each taking the other when it is blank.
    c.Titulo = t("NombreFiscal").trimmed().isEmpty() ? t("Nombre") : t("NombreFiscal");
    c.NombreComercial = t("Nombre").trimmed().isEmpty() ? t("NombreFiscal") : t("Nombre");
    c.GestionFicha = 2;
    c.GestionCodigo = n("Codigo");
    const std::pair<QString*, const char*> textos[] = {
        {&c.Responsable, "Responsable"}, {&c.DirFiscal1, "DirFiscal1"}, {&c.DirFiscal2, "DirFiscal2"},
        {&c.DireccionPostal, "DireccionPostal"}, {&c.Poblacion, "Poblacion"}, {&c.CPostal, "CPostal"},
        {&c.Estado, "Estado"}, {&c.Pais, "Pais"}, {&c.Telefono1, "Telefono1"}, {&c.Telefono2, "Telefono2"},
        {&c.Telefono3, "Telefono3"}, {&c.Fax, "Fax"}, {&c.NIF, "NIF"}, {&c.EMail1, "EMail1"},
        {&c.TipoIRPF, "TipoIRPF"}, {&c.FormaPago, "FormaPago"}};
    for (const auto& [to, name] : textos) *to = t(name);
    c.DiaPago1 = n("DiaPago1");
    c.DiaPago2 = n("DiaPago2");
    c.DiaPago3 = n("DiaPago3");
    c.TipoNIF = n("TipoNIF");
    m_sincronizacion->Sincronizar();
}

// ------------------------------------------------------------ model supplier

bool TpcFichaProveedor::CopiarModelo(int modelo)
{
    if (modelo == 0 || m_proveedores->GetState() != TDataSetState::Insert) return false;
    TdcProveedores* model = Comprobacion();
    if (!model->SelectByPK(Variant(modelo))) return false;
    static const QStringList excluded{QStringLiteral("Codigo"),   QStringLiteral("FechaAlta"),      QStringLiteral("Actualizado"),
                                      QStringLiteral("Operador"), QStringLiteral("CuentaContable"), QStringLiteral("Empresa")};
    TBandera asignando(m_asignandoCodigo);
    TBandera rellenando(m_rellenandoCPostal);
    for (TField* from : model->DataSet()->Fields()) {
        if (from->Calculated() || excluded.contains(from->FieldName(), Qt::CaseInsensitive)) continue;
        TField* to = m_proveedores->FindField(from->FieldName());
        if (!to || to->Calculated() || to->ReadOnly()) continue;
        try {
            to->SetValue(from->Value());
        } catch (const EkxBase&) {
            // A field that does not take the model's value is skipped.
        }
    }
    return true;
}

} // namespace purchases
