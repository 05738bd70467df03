#include "sales/pcFichaClientes.h"

#include "accounting/pcSincronizacionCuentas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/dmClientes.h"
#include "sales/qzBuscarNIFDuplicado.h"
#include "sales/salesOptions.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace sales {

namespace {

const QString kFichaCodigo = QStringLiteral("Codigo");

QString FichaTexto(const TdcClientes& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name))->AsString(); }

bool FichaEditando(const TdcClientes& dc)
{
    return dc.GetState() == TDataSetState::Edit || dc.GetState() == TDataSetState::Insert;
}

} // namespace

QString CarpetaVinculosCliente(int codigo) { return QStringLiteral("Clientes\\") + QString::number(codigo); }

QString TextoBarraCliente(const TdcClientes& clientes)
{
    if (!clientes.GetActive() || clientes.IsEmpty()) return QString();
    QString text;
    if (clientes.FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1) text += QStringLiteral("Baja").toUpper() + u' ';
    if (clientes.FieldByName(QStringLiteral("Bloqueado"))->AsInteger() == 1) text += QStringLiteral("BLOQUEADO ");
    text += FichaTexto(clientes, "MensajeAviso");
    return text.trimmed().isEmpty() ? QString() : text;
}

QString DireccionWebCliente(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty()) return QString();
    // A scheme is letters, digits, "+", "-" and "." before a colon; a bare
    // name (with a port, perhaps) has none.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QRegularExpressionMatch m = scheme.match(address);
    QUrl url;
    if (m.hasMatch()) {
        const QString s = m.captured(1).toLower();
        if (s != QStringLiteral("http") && s != QStringLiteral("https")) return QString();
        url = QUrl(address, QUrl::StrictMode);
    } else {
        url = QUrl(QStringLiteral("https://") + address, QUrl::StrictMode);
    }
    if (!url.isValid() || url.host().isEmpty()) return QString();
    return url.toString(QUrl::FullyEncoded);
}

QString DireccionesEMailCliente(const TdcClientes& clientes)
{
    const QString uno = FichaTexto(clientes, "EMail1").trimmed();
    const QString dos = FichaTexto(clientes, "EMail2").trimmed();
    return dos.isEmpty() ? uno : uno + u';' + dos;
}

bool ClientesSoloLectura() { return Session().UserCustomersRight == 1; }

bool ClientesDeSuVendedor() { return Session().CRMOwnCustomersOnly; }

// ------------------------------------------------------------ the card's rules

TpcFichaCliente::TpcFichaCliente(QObject* owner, TkxConnection* connection, TdcClientes* clientes)
    : QObject(owner), m_connection(connection), m_clientes(clientes)
{
}

TpcFichaCliente::~TpcFichaCliente() = default;

masters::TdcContadores* TpcFichaCliente::Contadores()
{
    if (!m_contadores) m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    return m_contadores;
}

TdcClientes* TpcFichaCliente::Comprobacion()
{
    if (!m_comprobacion) m_comprobacion = CreateDataComponent<TdcClientes>(this, m_connection);
    return m_comprobacion;
}

void TpcFichaCliente::Seguir()
{
    TDataSet* q = m_clientes->DataSet();
    q->OnNewRecord = [this](TDataSet*) { OnNewRecord(); };
    q->BeforePost = [this](TDataSet*) { BeforePost(); };
    q->AfterPost = [this](TDataSet*) { AfterPost(); };
    q->AfterCancel = [this](TDataSet*) { AfterCancel(); };
    q->BeforeDelete = [this](TDataSet*) { BeforeDelete(); };
    if (ClientesSoloLectura()) {
        // Read-only users: every write is refused without a word.
        const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
        q->BeforeEdit = refuse;
        q->BeforeInsert = refuse;
        q->BeforeDelete = refuse;
    }

    m_clientes->FieldByName(kFichaCodigo)->OnChange = [this](TField* f) {
        if (m_asignandoCodigo || f->DataSet()->State() == TDataSetState::Browse) return;
        const QString code = f->AsString();
        // The record is left once the field has taken the value.
        QTimer::singleShot(0, this, [this, code] {
            const TCodigoTecleado r = CodigoTecleado(code);
            if (OnCodigoTecleado) OnCodigoTecleado(r);
        });
    };
    m_clientes->FieldByName(QStringLiteral("CuentaContable"))->OnSetText = [this](TField* f, const QString& text) {
        CuentaContableTecleada(f, text);
    };
    m_clientes->FieldByName(QStringLiteral("NIF"))->OnSetText = [this](TField* f, const QString& text) { NIFTecleado(f, text); };
    for (const char* name : {"EDI_Pide", "EDI_Recibe", "EDI_Factura"})
        m_clientes->FieldByName(QString::fromLatin1(name))->OnSetText = &masters::SetEANText;
    for (const char* name : {"EMail1", "EMail2"})
        m_clientes->FieldByName(QString::fromLatin1(name))->OnValidate = [this](TField* f) { EMailValidado(f); };
    m_clientes->FieldByName(QStringLiteral("CPostal"))->OnChange = [this](TField* f) { CodigoPostalCambiado(f); };
    m_clientes->FieldByName(QStringLiteral("RecargoEnergetico"))->OnSetText = [this](TField* f, const QString& text) {
        RecargoTecleado(f, text);
    };
}

// ------------------------------------------------------------ new customer and its code

void TpcFichaCliente::OnNewRecord() { NuevoCliente(); }

void TpcFichaCliente::NuevoCliente()
{
    const QString contado = SalesOptions().FormaPagoContado.trimmed();
    if (!contado.isEmpty()) m_clientes->FieldByName(QStringLiteral("FormaPago"))->SetAsString(contado);
    const QString vendedor = Session().UserSalesAgent.trimmed();
    if (!vendedor.isEmpty()) m_clientes->FieldByName(QStringLiteral("Vendedor"))->SetAsString(vendedor);
    AsignarCodigoAutomatico();
}

bool TpcFichaCliente::ExisteCliente(int codigo)
{
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT Codigo FROM Clientes WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CODIGO")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsInteger(codigo);
    q.Open();
    return !q.IsEmpty();
}

int TpcFichaCliente::CodigoMaximo()
{
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT MAX(Codigo) AS Codigo FROM Clientes WHERE Empresa = :PARAM_EMPRESA")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.Open();
    return q.IsEmpty() || q.Fields()[0]->IsNull() ? 0 : q.Fields()[0]->AsInteger();
}

void TpcFichaCliente::AsignarCodigoAutomatico()
{
    if (m_clientes->GetState() != TDataSetState::Insert) return;
    TkxBusyStatus busy(QString());
    // A number taken before and not used goes back first.
    DevolverNumero();
    const QDate today = QDate::currentDate();
    masters::TdcContadores* contadores = Contadores();
    QString numero = contadores->GetNextNumber(kContadorClientes, 0, today);
    if (numero.isEmpty()) return;
    if (ExisteCliente(numero.toInt())) {
        TkxQuery any;
        any.SetConnection(m_connection);
        any.SetSQL({QStringLiteral("SELECT COUNT(*) FROM Clientes WHERE Empresa = :PARAM_EMPRESA")});
        any.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        any.Open();
        if (any.Fields()[0]->AsInteger() > 0) {
            if (contadores->ExistsCounter(kContadorClientes, 0, today)) {
                contadores->Edit();
                contadores->FieldByName(QStringLiteral("UltimoUsado"))->SetAsString(QString::number(CodigoMaximo()));
                contadores->Post();
            }
            numero = contadores->GetNextNumber(kContadorClientes, 0, today);
            if (numero.isEmpty()) return;
        }
    }
    m_asignandoCodigo = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_asignandoCodigo};
    m_clientes->FieldByName(kFichaCodigo)->SetAsInteger(numero.toInt());
    m_numeroTomado = numero.toInt();
    m_numeroDeContador = true;
    // The account and invoice-to customer of the new code.
    m_clientes->SetCuentaContableFromCodigo();
    m_clientes->FieldByName(QStringLiteral("FacturarA"))->SetAsInteger(m_numeroTomado);
}

void TpcFichaCliente::DevolverNumero()
{
    if (m_numeroDeContador)
        Contadores()->ReturnNumber(kContadorClientes, 0, QDate::currentDate(), QString::number(m_numeroTomado));
    m_numeroDeContador = false;
}

bool TpcFichaCliente::Visible(const QString& vendedor)
{
    const TkxSession& s = Session();
    return !s.CRMOwnCustomersOnly || vendedor.trimmed().compare(s.UserSalesAgent, Qt::CaseInsensitive) == 0;
}

bool TpcFichaCliente::MostrarCliente(int codigo)
{
    TdcClientes* check = Comprobacion();
    if (!check->SelectByPK(Variant(codigo))) return false;
    masters::CheckCustomerVisibility(FichaTexto(*check, "Vendedor"));
    if (FichaEditando(*m_clientes)) m_clientes->Cancel();
    return m_clientes->SelectByPK(Variant(codigo));
}

TpcFichaCliente::TCodigoTecleado TpcFichaCliente::CodigoTecleado(const QString& text)
{
    const TDataSetState state = m_clientes->GetState();
    bool number = false;
    const int codigo = text.trimmed().toInt(&number);
    if (state == TDataSetState::Edit) {
        if (!number) return TCodigoTecleado::Nada;
        if (Comprobacion()->SelectByPK(Variant(codigo))) {
            masters::CheckCustomerVisibility(FichaTexto(*Comprobacion(), "Vendedor"));
            m_clientes->Cancel();
            m_clientes->SelectByPK(Variant(codigo));
            return TCodigoTecleado::Movido;
        }
        m_clientes->Cancel();
        ShowWarning(QStringLiteral("Codigo Inexistente: ") + text.trimmed());
        return TCodigoTecleado::Inexistente;
    }
    if (state != TDataSetState::Insert || !number) return TCodigoTecleado::Nada;
    if (Comprobacion()->SelectByPK(Variant(codigo))) {
        masters::CheckCustomerVisibility(FichaTexto(*Comprobacion(), "Vendedor"));
        m_clientes->Cancel();
        m_clientes->SelectByPK(Variant(codigo));
        return TCodigoTecleado::InsercionAbandonada;
    }
    if (codigo >= 0) {
        m_clientes->SetCuentaContableFromCodigo();
        m_clientes->FieldByName(QStringLiteral("FacturarA"))->SetAsInteger(codigo);
    }
    return TCodigoTecleado::Nuevo;
}

// ------------------------------------------------------------ typed fields

void TpcFichaCliente::CuentaContableTecleada(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    const QString cuenta = masters::ExpandirSubcuenta(text.trimmed());
    const TField* codigo = m_clientes->FieldByName(kFichaCodigo);
    if (!masters::IsSubcuenta(cuenta)) RaiseFieldError(field, QStringLiteral("Valor Incorrecto"), codigo);
    if (!codigo->IsNull()) {
        const QString code = QString::number(codigo->AsInteger());
        QString tail = cuenta.right(code.size());
        while (tail.size() > 1 && tail.startsWith(u'0')) tail.remove(0, 1);
        if (tail.startsWith(u'0') && code != QStringLiteral("0")) tail.clear();
        if (tail != code) ConfirmFieldWarning(field, QStringLiteral("La Cuenta contable no coincide con el Codigo de la Ficha."), 0);
    }
    field->SetAsString(cuenta);
}

void TpcFichaCliente::NIFTecleado(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    const int tipo = m_clientes->FieldByName(QStringLiteral("TipoNIF"))->AsInteger();
    if (!ValidarNIFPais(tipo, FichaTexto(*m_clientes, "Pais"), text)) ConfirmFieldWarning(field, QStringLiteral("no reconocido"), 0);
    const QString nif = StripToAlphanumeric(text);
    field->SetAsString(nif);
    if (nif.isEmpty()) return;
    if (!m_nifDuplicado) m_nifDuplicado = new TqzBuscarNIFDuplicado(this, m_connection);
    const TField* codigo = m_clientes->FieldByName(kFichaCodigo);
    m_nifDuplicado->Execute(nif, codigo->IsNull() ? 0 : codigo->AsInteger(), true);
}

void TpcFichaCliente::EMailValidado(TField* field)
{
    const QString text = field->AsString().trimmed();
    if (!text.isEmpty() && !IsValidEmail(text))
        RaiseFieldError(field, QStringLiteral("eMail incorrecto"), m_clientes->FieldByName(kFichaCodigo));
}

void TpcFichaCliente::CodigoPostalCambiado(TField* field)
{
    if (m_rellenandoCPostal) return;
    const QString cp = field->AsString().trimmed();
    if (cp.isEmpty()) return;
    const QList<masters::TLugarCodigoPostal> lugares = masters::LugaresCodigoPostal(m_connection, cp);
    if (lugares.isEmpty()) return;
    if (lugares.size() == 1) {
        m_rellenandoCPostal = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_rellenandoCPostal};
        masters::RellenarLugar(*m_clientes, lugares.front());
        return;
    }
    if (!ElegirCodigoPostal) return;
    QString elegido, poblacion, provincia, pais;
    if (ElegirCodigoPostal(cp, elegido, poblacion, provincia, pais)) RellenarCodigoPostal(elegido, poblacion, provincia, pais);
}

void TpcFichaCliente::RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais)
{
    m_rellenandoCPostal = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_rellenandoCPostal};
    if (!FichaEditando(*m_clientes)) m_clientes->Edit();
    m_clientes->FieldByName(QStringLiteral("CPostal"))->SetAsString(cp);
    masters::RellenarLugar(*m_clientes, {cp, poblacion, provincia, pais});
}

void TpcFichaCliente::RecargoTecleado(TField* field, const QString& text)
{
    const QString value = text.trimmed();
    if (!value.isEmpty() && value != QStringLiteral("0")) {
        field->SetAsString(value);
        return;
    }
    TkxOptionsRequest ask;
    ask.kind = TMsgDlgType::mtWarning;
    ask.caption = field->DisplayName();
    ask.message = field->DisplayName();
    ask.options = {QStringLiteral("No Cargar Recargo"), QStringLiteral("Assignar Recargo Estandard")};
    ask.optionIndex = 0;
    if (AskOptions(ask) == 1) field->Clear();
    else field->SetAsInteger(0);
}

// ------------------------------------------------------------ record events

void TpcFichaCliente::BeforePost()
{
    TField* codigo = m_clientes->FieldByName(kFichaCodigo);
    TField* nombre = m_clientes->FieldByName(QStringLiteral("Nombre"));
    if (nombre->AsString().trimmed().isEmpty()) ConfirmFieldWarning(nombre, QStringLiteral("Esta sin rellenar"), 0);
    TField* formaPago = m_clientes->FieldByName(QStringLiteral("FormaPago"));
    if (formaPago->AsString().trimmed().isEmpty()) ConfirmFieldWarning(formaPago, QStringLiteral("Esta sin rellenar"), 0);
    TField* limite = m_clientes->FieldByName(QStringLiteral("LimiteCredito"));
    const TField* facturarA = m_clientes->FieldByName(QStringLiteral("FacturarA"));
    // An empty invoice-to customer becomes the customer itself on the post.
    if (!limite->IsNull() && limite->AsCurrency() != Money() && !facturarA->IsNull() && facturarA->AsInteger() != codigo->AsInteger())
        RaiseFieldError(limite,
                        QStringLiteral("No es posible poner Límite de Credito a este cliente porque el Código del Cliente a "
                                       "Facturar es otro"),
                        codigo);
    const TField* tipoNIF = m_clientes->FieldByName(QStringLiteral("TipoNIF"));
    if (tipoNIF->AsInteger() > 0 && FichaTexto(*m_clientes, "NIF").trimmed().isEmpty())
        RaiseStop(QStringLiteral("Debe rellenar el campo NIF.\r\n\r\nNOTA: Para Ventas al Contado donde no es necesario un NIF debe "
                                 "dejar en blanco el campo \"") +
                  tipoNIF->DisplayLabel() + u'"');
}

void TpcFichaCliente::AfterPost()
{
    if (m_numeroDeContador && m_clientes->FieldByName(kFichaCodigo)->AsInteger() != m_numeroTomado) DevolverNumero();
    m_numeroDeContador = false;
    SincronizarCuenta();
}

void TpcFichaCliente::AfterCancel()
{
    DevolverNumero();
}

void TpcFichaCliente::BeforeDelete()
{
    RemoveLinkedFilesFolder(CarpetaVinculosCliente(m_clientes->FieldByName(kFichaCodigo)->AsInteger()));
}

void TpcFichaCliente::SincronizarCuenta()
{
    const QString cuenta = FichaTexto(*m_clientes, "CuentaContable").trimmed();
    if (cuenta.isEmpty()) return;
    if (!m_sincronizacion) m_sincronizacion = new accounting::TNURSincronizacionGestionConCuentas(this, m_connection);
    accounting::TAsientoCuenta& c = m_sincronizacion->Cuenta;
    const auto t = [this](const char* name) { return FichaTexto(*m_clientes, name); };
    const auto n = [this](const char* name) { return m_clientes->FieldByName(QString::fromLatin1(name))->AsInteger(); };
    c = accounting::TAsientoCuenta();
    c.SetCuenta(cuenta);
    // The account's title is the fiscal name and its trade name the
    // customer's name, each taking the other when it is blank.
    c.Titulo = t("NombreFiscal").trimmed().isEmpty() ? t("Nombre") : t("NombreFiscal");
    c.NombreComercial = t("Nombre").trimmed().isEmpty() ? t("NombreFiscal") : t("Nombre");
    c.GestionFicha = 1;
    c.GestionCodigo = n("Codigo");
    c.Responsable = t("Responsable");
    c.DirFiscal1 = t("DirFiscal1");
    c.DirFiscal2 = t("DirFiscal2");
    c.DireccionPostal = t("DireccionPostal");
    c.Poblacion = t("Poblacion");
    c.CPostal = t("CPostal");
    c.Estado = t("Estado");
    c.Pais = t("Pais");
    c.Telefono1 = t("Telefono1");
    c.Telefono2 = t("Telefono2");
    c.Telefono3 = t("Telefono3");
    c.Fax = t("Fax");
    c.NIF = t("NIF");
    c.EMail1 = t("EMail1");
    c.TipoIRPF = t("TipoIRPF");
    c.FormaPago = t("FormaPago");
    c.DiaPago1 = n("DiaPago1");
    c.DiaPago2 = n("DiaPago2");
    c.DiaPago3 = n("DiaPago3");
    c.TipoNIF = n("TipoNIF");
    m_sincronizacion->Sincronizar();
}

// ------------------------------------------------------------ model customer

bool TpcFichaCliente::CopiarModelo(int modelo)
{
    if (modelo == 0 || m_clientes->GetState() != TDataSetState::Insert) return false;
    TdcClientes* model = Comprobacion();
    if (!model->SelectByPK(Variant(modelo))) return false;
    static const QStringList excluded{QStringLiteral("Codigo"),   QStringLiteral("FechaAlta"),      QStringLiteral("Actualizado"),
                                      QStringLiteral("Operador"), QStringLiteral("CuentaContable"), QStringLiteral("FacturarA"),
                                      QStringLiteral("Empresa")};
    m_asignandoCodigo = true;
    m_rellenandoCPostal = true;
    struct Done {
        bool& a;
        bool& b;
        ~Done() { a = b = false; }
    } done{m_asignandoCodigo, m_rellenandoCPostal};
    for (TField* from : model->DataSet()->Fields()) {
        if (from->Calculated() || excluded.contains(from->FieldName(), Qt::CaseInsensitive)) continue;
        TField* to = m_clientes->FindField(from->FieldName());
        if (!to || to->Calculated() || to->ReadOnly()) continue;
        to->SetValue(from->Value());
    }
    return true;
}

} // namespace sales
