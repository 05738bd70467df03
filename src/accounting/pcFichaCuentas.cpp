/*
 * Applies the rules of an account record to an open accounts dataset by hooking its record events
 * and field handlers. Seguir must run once, after the fields exist; from then on typed text is
 * normalised, validated and, for the account code, looked up from the event loop after the field
 * has taken the value. A second accounts component does those lookups so the record on display is
 * not disturbed. Two flags tell the handlers that a write comes from the program, which keeps them
 * from reacting to their own changes. Free functions prepare bar texts, bank accounts and the
 * query for an account's bills.
 */
#include "accounting/pcFichaCuentas.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/qmZEV.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmAuxiliaresGeo.h"
#include "portfolio/dmBancos.h"

#include <QTimer>

namespace accounting {

namespace {

const QString kFichaCuenta = QStringLiteral("Cuenta");

QString TextoCampoFicha(const TdcZEVCuentas& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name))->AsString(); }

bool EditandoFicha(const TdcZEVCuentas& dc)
{
    return dc.GetState() == TDataSetState::Edit || dc.GetState() == TDataSetState::Insert;
}

// Runs the handler after the one the event already has.
void EncadenarFicha(std::function<void(TDataSet*)>& event, std::function<void(TDataSet*)> handler)
{
    // The earlier handler is copied before the event is overwritten, otherwise the new lambda
    // would end up calling itself. It runs first, so if it throws, the added rule does not run.
    std::function<void(TDataSet*)> before = event;
    event = [before, handler](TDataSet* ds) {
        if (before) before(ds);
        handler(ds);
    };
}

// A flag set while the object lives.
struct TBanderaFicha {
    bool& f;
    // The previous value is put back rather than false, so a nested use does not clear a flag that
    // an outer scope still needs. The destructor also restores it when an exception leaves the
    // scope.
    bool antes;
    explicit TBanderaFicha(bool& x) : f(x), antes(x) { f = true; }
    ~TBanderaFicha() { f = antes; }
};

} // namespace

QString TextoBarraCuenta(const TdcZEVCuentas& cuentas)
{
    // A dataset with no stored rows can still hold a record being typed, so an empty one counts as
    // having nothing to show only when it is not in edit or insert.
    if (!cuentas.GetActive() || (cuentas.IsEmpty() && !EditandoFicha(cuentas))) return QString();
    QString text;
    if (cuentas.FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1) text += EstatusCuentaTexts().at(1).toUpper() + u' ';
    if (!cuentas.FieldByName(QStringLiteral("FechaBloqueo"))->IsNull()) text += QStringLiteral("BLOQUEADA ");
    return text;
}

QString TextoCuentaBanco(const QString& text)
{
    const QString ccc = text.trimmed();
    // Only the 20-character form is converted. A full Spanish IBAN has 24 characters, so one
    // already in the field comes back unchanged, and running this twice does no harm.
    if (ccc.size() == 20 && IsValidCCC(ccc)) return CalcularDigitosIBAN(QStringLiteral("ES"), ccc) + ccc;
    return text;
}

void ComprobarSubcuentaOpcion(const QString& cuenta)
{
    if (IsValidSubcuenta(cuenta)) return;
    ShowMessageKind(QStringLiteral("Esta opción solo és valida para las subcuentas"), QString(), TMsgDlgType::mtInformation);
    throw EAbort(QString());
}

QString TituloEfectosCuenta(TFiltroEfectos filtro)
{
    switch (filtro) {
    case TFiltroEfectos::Pendientes: return QStringLiteral("Efectos Pendientes de");
    case TFiltroEfectos::Cancelados: return QStringLiteral("Efectos Cancelados de");
    case TFiltroEfectos::Todos: break;
    }
    return QStringLiteral("Todos los Efectos de");
}

void SeleccionarEfectosCuenta(portfolio::TdcEfectos& efectos, const QString& cuenta, TFiltroEfectos filtro, int cartera)
{
    QStringList sql{QStringLiteral("SELECT * FROM Efectos"), QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cuenta = :PARAM_CUENTA")};
    if (filtro == TFiltroEfectos::Pendientes) sql << QStringLiteral("AND Cancelado = 0");
    else if (filtro == TFiltroEfectos::Cancelados) sql << QStringLiteral("AND Cancelado = 1");
    // Zero is a real portfolio, so a negative number, the default -1, is what means no limit.
    if (cartera >= 0) sql << QStringLiteral("AND Cartera = %1").arg(cartera);
    sql << QStringLiteral("ORDER BY FechaVto ASC, Numero ASC");
    TkxDataQuery* q = efectos.Query();
    q->Close();
    q->SetSQL(sql);
    q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q->ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(cuenta);
    q->Open();
}

// ------------------------------------------------------------ the card's rules

TpcFichaCuenta::TpcFichaCuenta(QObject* owner, TkxConnection* connection, TdcZEVCuentas* cuentas)
    : QObject(owner), m_connection(connection), m_cuentas(cuentas)
{
    m_existe = new TNURExisteCuenta(this, connection);
    m_libre = new TNURBuscarCuentaLibreSiguiente(this, connection);
    m_siguiente = new TNURBuscarCuentaSiguiente(this, connection);
}

TpcFichaCuenta::~TpcFichaCuenta() = default;

TdcZEVCuentas* TpcFichaCuenta::Comprobacion()
{
    // Created on the first lookup and reused afterwards; CuentaTecleada closes it after each use.
    if (!m_comprobacion) m_comprobacion = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
    return m_comprobacion;
}

QString TpcFichaCuenta::CodigoActual() const
{
    if (!m_cuentas->GetActive() || (m_cuentas->IsEmpty() && !EditandoFicha(*m_cuentas))) return QString();
    return m_cuentas->FieldByName(kFichaCuenta)->AsString();
}

void TpcFichaCuenta::Seguir()
{
    // Record events are chained, so handlers already there keep working, while the field handlers
    // below are replaced. A second call would chain the record rules again and run them twice. The
    // lambdas hold this object's pointer, so it must live as long as the dataset can fire them.
    TDataSet* q = m_cuentas->DataSet();
    EncadenarFicha(q->BeforeInsert, [this](TDataSet*) { BeforeInsert(); });
    EncadenarFicha(q->OnNewRecord, [this](TDataSet*) { OnNewRecord(); });
    EncadenarFicha(q->BeforePost, [this](TDataSet*) { BeforePost(); });
    EncadenarFicha(q->AfterPost, [this](TDataSet*) { m_nuevaCuenta = false; });
    EncadenarFicha(q->AfterCancel, [this](TDataSet*) { m_nuevaCuenta = false; });
    EncadenarFicha(q->BeforeDelete, [this](TDataSet*) { BeforeDelete(); });

    TField* cuenta = m_cuentas->FieldByName(kFichaCuenta);
    cuenta->OnSetText = [this](TField* f, const QString& text) {
        // Codes set under m_cambioPrograma are already complete, so they skip the expansion here,
        // the check in OnValidate and the lookup queued by OnChange.
        if (m_cambioPrograma) {
            f->SetAsString(text);
            return;
        }
        f->SetAsString(ExpandirSubcuenta(text.trimmed()));
    };
    cuenta->OnValidate = [this](TField* f) {
        if (!m_cambioPrograma) ComprobarCodigo(f->AsString());
    };
    cuenta->OnChange = [this](TField* f) {
        if (m_cambioPrograma || f->DataSet()->State() == TDataSetState::Browse) return;
        // The code is copied now because the lookup runs later, when the field may already hold
        // another value. With this object as the timer's context, the call is dropped if the
        // object is destroyed first.
        const QString code = f->AsString();
        // The record is left once the field has taken the value.
        QTimer::singleShot(0, this, [this, code] {
            const TCodigoTecleado r = CuentaTecleada(code);
            if (OnCuentaTecleada) OnCuentaTecleada(r);
        });
    };

    m_cuentas->FieldByName(QStringLiteral("EMail1"))->OnValidate = [this](TField* f) {
        const QString text = f->AsString().trimmed();
        if (!text.isEmpty() && !IsValidEmail(text))
            RaiseFieldError(f, QStringLiteral("eMail incorrecto"), m_cuentas->FieldByName(kFichaCuenta));
    };
    TField* nif = m_cuentas->FieldByName(QStringLiteral("NIF"));
    nif->OnSetText = [this](TField* f, const QString& text) { NIFTecleado(f, text); };
    nif->OnValidate = [this](TField* f) { NIFValidado(f); };
    m_cuentas->FieldByName(QStringLiteral("CuentaBanco"))->OnSetText = [](TField* f, const QString& text) {
        f->SetAsString(TextoCuentaBanco(text));
    };
    m_cuentas->FieldByName(QStringLiteral("CPostal"))->OnValidate = [this](TField* f) { CodigoPostalValidado(f); };
}

// ------------------------------------------------------------ the code

void TpcFichaCuenta::ComprobarCodigo(const QString& cuenta)
{
    if (!IsCodigoCuentaValido(cuenta)) RaiseStop(QStringLiteral("El número de cuenta no es correcto."));
    // A top-level code has no parent and passes with the format check alone. The title that Existe
    // fills in is not used here.
    const QString padre = GetCuentaPadre(cuenta);
    QString titulo;
    if (!padre.isEmpty() && !m_existe->Existe(padre, titulo))
        RaiseStop(QStringLiteral("La cuenta de nivel superior: ") + padre + QStringLiteral(" no existe."));
}

TpcFichaCuenta::TCodigoTecleado TpcFichaCuenta::CuentaTecleada(const QString& cuenta)
{
    // The state is read before anything else because Cancel below changes it, and the same code
    // means different things in edit and insert.
    const TDataSetState state = m_cuentas->GetState();
    const QString code = cuenta.trimmed();
    TdcZEVCuentas* check = Comprobacion();
    // Closes the lookup component on each return path, and also when a lookup throws.
    struct TCerrar {
        TdcZEVCuentas* dc;
        ~TCerrar() { dc->Close(); }
    } cerrar{check};
    if (state == TDataSetState::Edit) {
        // Typing a code over a stored account is a request to go to another one, not to rename it.
        // Cancelling first restores the original code, so with 43000025 on display and an unknown
        // 43000099 typed, the card stays on 43000025 and the warning appears.
        m_cuentas->Cancel();
        if (!code.isEmpty() && check->SelectByPK(Variant(code))) {
            m_cuentas->SelectByPK(Variant(code));
            return TCodigoTecleado::Movido;
        }
        ShowWarning(QStringLiteral("Cuenta Inexistente: ") + code);
        return TCodigoTecleado::Inexistente;
    }
    if (state != TDataSetState::Insert || code.isEmpty()) return TCodigoTecleado::Nada;
    // The search uses the second component, so the pending insert is given up only once the code
    // is known to exist.
    if (check->SelectByPK(Variant(code))) {
        m_cuentas->Cancel();
        m_cuentas->SelectByPK(Variant(code));
        return TCodigoTecleado::InsercionAbandonada;
    }
    return TCodigoTecleado::Nuevo;
}

// ------------------------------------------------------------ record events

void TpcFichaCuenta::BeforeInsert() { m_codigoAnterior = CodigoActual(); }

void TpcFichaCuenta::OnNewRecord()
{
    // Proposes a code only when the record left behind, remembered by BeforeInsert, was a
    // sub-account. The flag is already up when PrepararNuevaCuentaSiguiente appends, because that
    // method sets its own code.
    if (m_cambioPrograma || !IsSubcuenta(m_codigoAnterior)) return;
    TkxBusyStatus busy{QString()};
    TBanderaFicha bandera(m_cambioPrograma);
    QString siguiente;
    m_libre->Buscar(m_codigoAnterior, siguiente);
    if (!siguiente.isEmpty()) m_cuentas->FieldByName(kFichaCuenta)->SetAsString(siguiente);
}

void TpcFichaCuenta::BeforePost()
{
    TField* titulo = m_cuentas->FieldByName(QStringLiteral("Titulo"));
    if (titulo->AsString().trimmed().isEmpty()) ConfirmFieldWarning(titulo, QStringLiteral("Esta sin rellenar"), 0);
    // New-account mode ends before the record is stored; AfterPost and AfterCancel clear it as
    // well.
    m_nuevaCuenta = false;
}

void TpcFichaCuenta::BeforeDelete()
{
    const QString cuenta = m_cuentas->FieldByName(kFichaCuenta)->AsString();
    QString siguiente;
    m_siguiente->Buscar(cuenta, siguiente);
    // This relies on codes following each other in text order, where descendants come right after
    // their ancestor. Deleting 430 when the next code is 43000001 is refused, while 43000025
    // followed by 43000026 can go. The empty test matters because every string starts with an
    // empty one.
    if (!cuenta.isEmpty() && siguiente.startsWith(cuenta))
        RaiseStop(QStringLiteral("No es posible borrar esta cuenta porque tiene subcuentas"));
}

// ------------------------------------------------------------ new accounts from other windows

void TpcFichaCuenta::PrepararNuevaCuentaSiguiente(const QString& cuenta)
{
    // Set before AppendRecord, so handlers that run during the append already see the mode.
    m_nuevaCuenta = true;
    TBanderaFicha bandera(m_cambioPrograma);
    m_cuentas->AppendRecord();
    QString siguiente;
    m_libre->Buscar(GetCuentaPadre(cuenta), siguiente);
    m_cuentas->FieldByName(kFichaCuenta)->SetAsString(siguiente);
}

void TpcFichaCuenta::PrepararNuevaCuentaConTitulo(const QString& cuenta, const QString& titulo)
{
    m_nuevaCuenta = true;
    m_cuentas->AppendRecord();
    // The program flag is not raised here, so this code passes through the same handlers as a
    // typed one, parent check included. If the account already exists, the queued lookup abandons
    // the insert. It also overwrites a code that OnNewRecord may have proposed.
    m_cuentas->FieldByName(kFichaCuenta)->SetAsString(cuenta);
    m_cuentas->FieldByName(QStringLiteral("Titulo"))->SetAsString(titulo);
}

// ------------------------------------------------------------ tax identifier

void TpcFichaCuenta::NIFTecleado(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    // The check depends on the type and country already in the record, so a later change to either
    // does not recheck the identifier.
    const int tipo = m_cuentas->FieldByName(QStringLiteral("TipoNIF"))->AsInteger();
    if (!ValidarNIFPais(tipo, TextoCampoFicha(*m_cuentas, "Pais"), text)) ConfirmFieldWarning(field, QStringLiteral("no reconocido"), 0);
    // What is checked is the text as typed, but what is stored has its separators removed.
    // CuentasMismoNIF compares by equality, so it needs this uniform form.
    field->SetAsString(StripToAlphanumeric(text));
}

QStringList TpcFichaCuenta::CuentasMismoNIF(const QString& nif, const QString& propia)
{
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND NIF = :PARAM_NIF "
                             "AND Cuenta <> :PARAM_CUENTA ORDER BY Cuenta")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_NIF")).SetAsString(nif);
    q.ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(propia);
    q.Open();
    QStringList cuentas;
    for (q.First(); !q.Eof(); q.Next()) cuentas << q.Fields()[0]->AsString();
    return cuentas;
}

void TpcFichaCuenta::NIFValidado(TField* field)
{
    const QString nif = field->AsString().trimmed();
    if (nif.isEmpty()) return;
    const QStringList otras = CuentasMismoNIF(nif, TextoCampoFicha(*m_cuentas, "Cuenta"));
    if (otras.isEmpty()) return;
    // A repeated identifier is never rejected: each path through here lets the value stand, and
    // the answer only decides whether the other accounts are opened.
    if (!WarningYesNo(QStringLiteral("Ya Existen otras cuentas con este mismo número de NIF ¿Desea verlas?"), QString(), 1)) return;
    if (AbrirCuentas) AbrirCuentas(otras);
}

// ------------------------------------------------------------ postcode

void TpcFichaCuenta::CodigoPostalValidado(TField* field)
{
    // Filling the place can write the postcode itself, which would validate it again and repeat
    // the search or the picker.
    if (m_rellenandoCPostal) return;
    const QString cp = field->AsString().trimmed();
    if (cp.isEmpty()) return;
    const QList<masters::TLugarCodigoPostal> lugares = masters::LugaresCodigoPostal(m_connection, cp);
    // A postcode with no known place is accepted and nothing is filled in.
    if (lugares.isEmpty()) return;
    if (lugares.size() == 1) {
        TBanderaFicha bandera(m_rellenandoCPostal);
        masters::RellenarLugar(*m_cuentas, lugares.front());
        return;
    }
    if (!ElegirCodigoPostal) return;
    QString elegido, poblacion, provincia, pais;
    if (!ElegirCodigoPostal(cp, elegido, poblacion, provincia, pais)) return;
    // The picker's postcode replaces the one being validated once it is in.
    QTimer::singleShot(0, this, [this, elegido, poblacion, provincia, pais] {
        RellenarCodigoPostal(elegido, poblacion, provincia, pais);
    });
}

void TpcFichaCuenta::RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais)
{
    TBanderaFicha bandera(m_rellenandoCPostal);
    try {
        // This can run from the timer after the record has left edit, so edit is reopened when
        // needed. If a write then fails, the fields written before it keep their new values.
        if (!EditandoFicha(*m_cuentas)) m_cuentas->Edit();
        m_cuentas->FieldByName(QStringLiteral("CPostal"))->SetAsString(cp);
        masters::RellenarLugar(*m_cuentas, {cp, poblacion, provincia, pais});
    } catch (const std::exception&) {
        // The picker's values that do not fit the account are left out.
    }
}

} // namespace accounting
