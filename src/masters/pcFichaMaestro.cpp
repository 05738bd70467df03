/*
 * Gives a master record its behaviour while it is edited, working on a data component handed in by
 * the caller. SeguirFicha connects the dataset and field events to the methods here, which check
 * what is typed, fill in related fields and follow the record's code. A code drawn from the
 * counter is remembered until the record is posted or cancelled, and goes back if it was not used,
 * which depends on those events being connected. Other records are looked up through a second
 * component, so the one being edited keeps its place and its changes. Two flags stop values set by
 * the program from being handled as typed ones.
 */
#include "masters/pcFichaMaestro.h"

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

#include <QDate>
#include <QTimer>

namespace masters {

namespace {

const QString kFichaCodigo = QStringLiteral("Codigo");

// A flag held for a scope.
struct TBandera {
    explicit TBandera(bool& flag) : m_flag(flag) { m_flag = true; }
    // Lowers the flag to false instead of restoring its former value, so two of these must not
    // overlap on one flag: the inner one would lower it too early. It also runs when an exception
    // leaves the scope.
    ~TBandera() { m_flag = false; }
    bool& m_flag;
};

} // namespace

// The parts follow each other in a fixed order: a record with Estatus 1, Bloqueado 1 and the
// notice "X" gives "BAJA BLOQUEADO X". A closed or empty component gives an empty text.
QString TextoBarraFicha(const TkxDataComponent& ficha)
{
    if (!ficha.GetActive() || ficha.IsEmpty()) return QString();
    QString text;
    if (ficha.FieldByName(QStringLiteral("Estatus"))->AsInteger() == 1) text += QStringLiteral("Baja").toUpper() + u' ';
    if (ficha.FieldByName(QStringLiteral("Bloqueado"))->AsInteger() == 1) text += QStringLiteral("BLOQUEADO ");
    const QString aviso = ficha.FieldByName(QStringLiteral("MensajeAviso"))->AsString();
    if (!aviso.trimmed().isEmpty()) text += aviso;
    return text;
}

QString DireccionesEMailFicha(const TkxDataComponent& ficha)
{
    const QString uno = ficha.FieldByName(QStringLiteral("EMail1"))->AsString().trimmed();
    const QString dos = ficha.FieldByName(QStringLiteral("EMail2"))->AsString().trimmed();
    return dos.isEmpty() ? uno : uno + u';' + dos;
}

// Connects nothing yet: until SeguirFicha is called the record behaves as a plain data component.
// The record is used later without a null test, so it must be given.
TpcFichaMaestro::TpcFichaMaestro(QObject* owner, TkxConnection* connection, TkxDataComponent* registro, TDefinicion definicion)
    : QObject(owner), m_connection(connection), m_registro(registro), m_definicion(std::move(definicion))
{
}

TpcFichaMaestro::~TpcFichaMaestro() = default;

TdcContadores* TpcFichaMaestro::Contadores()
{
    if (!m_contadores) m_contadores = CreateDataComponent<TdcContadores>(this, m_connection);
    return m_contadores;
}

// Built at first need and then kept. Looking a code up here leaves m_registro in its state, so the
// caller can still decide whether its changes are to be dropped.
TkxDataComponent* TpcFichaMaestro::Comprobacion()
{
    if (!m_comprobacion) m_comprobacion = CrearComprobacion();
    return m_comprobacion;
}

QString TpcFichaMaestro::Texto(const char* campo) const { return m_registro->FieldByName(QString::fromLatin1(campo))->AsString(); }

bool TpcFichaMaestro::Editando() const
{
    return m_registro->GetState() == TDataSetState::Edit || m_registro->GetState() == TDataSetState::Insert;
}

// Needs a record whose fields already exist, since handlers are set on them by name. The handlers
// capture this object, so it must live as long as the dataset can raise events.
void TpcFichaMaestro::SeguirFicha(bool soloLectura)
{
    TDataSet* q = m_registro->DataSet();
    q->OnNewRecord = [this](TDataSet*) { NuevoRegistro(); };
    q->BeforePost = [this](TDataSet*) { AntesDeGrabar(); };
    q->AfterPost = [this](TDataSet*) { AfterPost(); };
    // A cancelled insert gives its drawn number back here, also when the cancel comes from
    // MostrarRegistro or CodigoTecleado.
    q->AfterCancel = [this](TDataSet*) { DevolverNumero(); };
    if (soloLectura) {
        // Read-only users: every write is refused without a word.
        const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
        q->BeforeEdit = refuse;
        q->BeforeInsert = refuse;
        q->BeforeDelete = refuse;
    }

    m_registro->FieldByName(kFichaCodigo)->OnChange = [this](TField* f) {
        // Passes over codes set by the program, as in AsignarCodigoAutomatico, and changes made
        // while the record is only being browsed.
        if (m_asignandoCodigo || f->DataSet()->State() == TDataSetState::Browse) return;
        // Copied now, because the field may hold another value by the time the delayed call runs.
        // That call has this object as its context, so it is dropped if the object is destroyed
        // first.
        const QString code = f->AsString();
        // The record is left once the field has taken the value.
        QTimer::singleShot(0, this, [this, code] {
            const TCodigoTecleado r = CodigoTecleado(code);
            if (OnCodigoTecleado) OnCodigoTecleado(r);
        });
    };
    m_registro->FieldByName(QStringLiteral("CuentaContable"))->OnSetText = [this](TField* f, const QString& text) {
        CuentaContableTecleada(f, text);
    };
    m_registro->FieldByName(QStringLiteral("NIF"))->OnSetText = [this](TField* f, const QString& text) { NIFTecleado(f, text); };
    for (const char* name : {"EMail1", "EMail2"})
        m_registro->FieldByName(QString::fromLatin1(name))->OnValidate = [this](TField* f) { EMailValidado(f); };
    // The definition chooses which of the two events looks the postcode up; the other is left as
    // it was.
    TField* cp = m_registro->FieldByName(QStringLiteral("CPostal"));
    (m_definicion.CodigoPostalAlCambiar ? cp->OnChange : cp->OnValidate) = [this](TField* f) { CodigoPostalDado(f); };
}

// ------------------------------------------------------------ the code

bool TpcFichaMaestro::Existe(int codigo)
{
    TkxQuery q;
    q.SetConnection(m_connection);
    // The table name has to be part of the text, as SQL takes no parameter for it; the values are
    // bound.
    q.SetSQL({QStringLiteral("SELECT Codigo FROM ") + m_definicion.Tabla +
              QStringLiteral(" WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CODIGO")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsInteger(codigo);
    q.Open();
    return !q.IsEmpty();
}

int TpcFichaMaestro::CodigoMaximo()
{
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQL({QStringLiteral("SELECT MAX(Codigo) AS Codigo FROM ") + m_definicion.Tabla + QStringLiteral(" WHERE Empresa = :PARAM_EMPRESA")});
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.Open();
    // MAX over no rows still returns one row, holding null, so a company without records gives 0.
    return q.IsEmpty() || q.Fields()[0]->IsNull() ? 0 : q.Fields()[0]->AsInteger();
}

void TpcFichaMaestro::AsignarCodigoAutomatico()
{
    // Only a new record gets a number; an existing one keeps its code.
    if (m_registro->GetState() != TDataSetState::Insert) return;
    TkxBusyStatus busy(QString());
    // A number taken before and not used goes back first.
    DevolverNumero();
    const QDate today = QDate::currentDate();
    TdcContadores* contadores = Contadores();
    const int kind = m_definicion.Contador;
    QString numero = contadores->GetNextNumber(kind, 0, today);
    if (numero.isEmpty()) return;
    if (Existe(numero.toInt())) {
        // The counter fell behind the table: it is moved up to the highest
        // code and drawn again.
        if (contadores->ExistsCounter(kind, 0, today)) {
            // For example, the counter gives 41, which is in use, and the highest code is 57:
            // UltimoUsado becomes 57 and the second draw goes on from there.
            contadores->Edit();
            contadores->FieldByName(QStringLiteral("UltimoUsado"))->SetAsString(QString::number(CodigoMaximo()));
            contadores->Post();
        }
        numero = contadores->GetNextNumber(kind, 0, today);
        if (numero.isEmpty()) return;
    }
    // Without the flag the change of the code would queue CodigoTecleado, and CodigoNuevo would
    // run a second time for the same number.
    TBandera asignando(m_asignandoCodigo);
    m_registro->FieldByName(kFichaCodigo)->SetAsInteger(numero.toInt());
    // Kept so that DevolverNumero can give back this very number, even if the user types another
    // code over it.
    m_numeroTomado = numero.toInt();
    m_numeroDeContador = true;
    CodigoNuevo(m_numeroTomado);
}

// Does nothing unless a drawn number is pending. The flag is lowered afterwards, so a second call
// does not return the same number again.
void TpcFichaMaestro::DevolverNumero()
{
    if (m_numeroDeContador)
        Contadores()->ReturnNumber(m_definicion.Contador, 0, QDate::currentDate(), QString::number(m_numeroTomado));
    m_numeroDeContador = false;
}

// Returns false, with the current record and its changes untouched, when the code is not found.
// The lookup and ComprobarOtro come before the Cancel, so an exception there loses nothing either.
bool TpcFichaMaestro::MostrarRegistro(int codigo)
{
    TkxDataComponent* check = Comprobacion();
    if (!check->SelectByPK(Variant(codigo))) return false;
    ComprobarOtro(*check);
    if (Editando()) m_registro->Cancel();
    return m_registro->SelectByPK(Variant(codigo));
}

// Typing a code means going to that record, not renaming the current one. With 25 typed: if it
// exists, an edit ends as Movido and an insert as InsercionAbandonada, both dropping unsaved
// changes; if it does not, an edit is cancelled as Inexistente and an insert goes on as Nuevo.
TpcFichaMaestro::TCodigoTecleado TpcFichaMaestro::CodigoTecleado(const QString& text)
{
    // Read before anything is cancelled, since the result depends on the state in which the code
    // was typed.
    const TDataSetState state = m_registro->GetState();
    bool number = false;
    const int codigo = text.trimmed().toInt(&number);
    // Text that is no whole number, or is too large for an int, leaves the record alone.
    if (!number || (state != TDataSetState::Edit && state != TDataSetState::Insert)) return TCodigoTecleado::Nada;
    TCodigoTecleado result = TCodigoTecleado::Nuevo;
    TkxDataComponent* check = Comprobacion();
    if (check->SelectByPK(Variant(codigo))) {
        ComprobarOtro(*check);
        m_registro->Cancel();
        m_registro->SelectByPK(Variant(codigo));
        result = state == TDataSetState::Edit ? TCodigoTecleado::Movido : TCodigoTecleado::InsercionAbandonada;
    } else if (state == TDataSetState::Edit) {
        m_registro->Cancel();
        ShowWarning(QStringLiteral("Codigo Inexistente: ") + text.trimmed());
        result = TCodigoTecleado::Inexistente;
    } else {
        CodigoNuevo(codigo);
    }
    check->Close();
    return result;
}

// ------------------------------------------------------------ typed fields

void TpcFichaMaestro::CuentaContableTecleada(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    const QString cuenta = ExpandirSubcuenta(text.trimmed());
    const TField* codigo = m_registro->FieldByName(kFichaCodigo);
    // An account that is not a valid sub-account is refused outright, while one that only
    // disagrees with the code goes through a warning.
    if (!IsSubcuenta(cuenta)) RaiseFieldError(field, QStringLiteral("Valor Incorrecto"), codigo);
    if (!codigo->IsNull()) {
        // As many trailing digits as the code has, leading zeros dropped (a
        // code 0 keeps its one digit).
        const QString code = QString::number(codigo->AsInteger());
        // Code 25 with account 43000025 compares "25" with "25" and passes. Code 125 with the same
        // account takes "025", which becomes "25", and brings the warning.
        QString tail = cuenta.right(code.size());
        while (tail.size() > 1 && tail.startsWith(u'0')) tail.remove(0, 1);
        if (tail.startsWith(u'0') && code != QStringLiteral("0")) tail.clear();
        if (tail != code) ConfirmFieldWarning(field, QStringLiteral("La Cuenta contable no coincide con el Codigo de la Ficha."), 0);
    }
    field->SetAsString(cuenta);
}

void TpcFichaMaestro::NIFTecleado(TField* field, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    const int tipo = m_registro->FieldByName(QStringLiteral("TipoNIF"))->AsInteger();
    // The check uses the type and country the record holds at this moment, and the text as typed;
    // what is stored is the stripped form.
    if (!ValidarNIFPais(tipo, Texto("Pais"), text)) ConfirmFieldWarning(field, QStringLiteral("no reconocido"), 0);
    const QString nif = StripToAlphanumeric(text);
    field->SetAsString(nif);
    // Text made up only of signs can strip down to nothing, and then there is no number to follow
    // up.
    if (!nif.isEmpty()) NIFGuardado(nif);
}

void TpcFichaMaestro::EMailValidado(TField* field)
{
    const QString text = field->AsString().trimmed();
    // A blank address is accepted, as the field is optional here.
    if (text.isEmpty() || IsValidEmail(text)) return;
    if (m_definicion.EMailConClave) RaiseFieldError(field, QStringLiteral("eMail incorrecto"), m_registro->FieldByName(kFichaCodigo));
    RaiseFieldError(field, QStringLiteral("eMail incorrecto"));
}

void TpcFichaMaestro::CodigoPostalDado(TField* field)
{
    // Filling in a place can set the postcode itself, which would start this lookup again from
    // inside.
    if (m_rellenandoCPostal) return;
    const QString cp = field->AsString().trimmed();
    if (cp.isEmpty()) return;
    const QList<TLugarCodigoPostal> lugares = LugaresCodigoPostal(m_connection, cp);
    // An unknown postcode stays as typed, and the other address fields are not touched.
    if (lugares.isEmpty()) return;
    if (lugares.size() == 1) {
        TBandera rellenando(m_rellenandoCPostal);
        RellenarLugar(*m_registro, lugares.front());
        return;
    }
    // With several places and nobody to choose between them, nothing is filled in.
    if (!ElegirCodigoPostal) return;
    QString elegido, poblacion, provincia, pais;
    if (ElegirCodigoPostal(cp, elegido, poblacion, provincia, pais)) RellenarCodigoPostal(elegido, poblacion, provincia, pais);
}

void TpcFichaMaestro::RellenarCodigoPostal(const QString& cp, const QString& poblacion, const QString& provincia, const QString& pais)
{
    // Raised before the postcode is set: with several places for it, the change would otherwise
    // ask the user to choose again.
    TBandera rellenando(m_rellenandoCPostal);
    if (!Editando()) m_registro->Edit();
    m_registro->FieldByName(QStringLiteral("CPostal"))->SetAsString(cp);
    RellenarLugar(*m_registro, {cp, poblacion, provincia, pais});
}

// ------------------------------------------------------------ posting

void TpcFichaMaestro::ConfirmarRelleno(const QString& campo)
{
    TField* field = m_registro->FieldByName(campo);
    if (field->AsString().trimmed().isEmpty()) ConfirmFieldWarning(field, QStringLiteral("Esta sin rellenar"), 0);
}

// A NIF is demanded only when TipoNIF is above 0. The note becomes the subject of the sentence
// that follows it in the message, so it must name who may leave the type blank.
void TpcFichaMaestro::ExigirNIF(const QString& nota)
{
    const TField* tipoNIF = m_registro->FieldByName(QStringLiteral("TipoNIF"));
    if (tipoNIF->AsInteger() > 0 && Texto("NIF").trimmed().isEmpty())
        RaiseStop(QStringLiteral("Debe rellenar el campo NIF.\r\n\r\nNOTA: ") + nota + QStringLiteral(" debe dejar en blanco el campo \"") +
                  tipoNIF->DisplayLabel() + u'"');
}

void TpcFichaMaestro::AfterPost()
{
    // If 58 was drawn and the record was posted as 60, 58 goes back. If it was posted as 58, only
    // the flag is lowered, so that a later cancel does not return a number in use.
    if (m_numeroDeContador && m_registro->FieldByName(kFichaCodigo)->AsInteger() != m_numeroTomado) DevolverNumero();
    m_numeroDeContador = false;
    SincronizarCuenta();
}

// ------------------------------------------------------------ model record

bool TpcFichaMaestro::CopiarModelo(int modelo)
{
    // Model 0 stands for none. Only a new record is filled, so a stored one is not overwritten.
    if (modelo == 0 || m_registro->GetState() != TDataSetState::Insert) return false;
    TkxDataComponent* model = Comprobacion();
    if (!model->SelectByPK(Variant(modelo))) return false;
    // These fields keep the new record's own values; the definition adds those of its kind. Names
    // are compared without regard to case.
    QStringList excluded{QStringLiteral("Codigo"),   QStringLiteral("FechaAlta"),      QStringLiteral("Actualizado"),
                         QStringLiteral("Operador"), QStringLiteral("CuentaContable"), QStringLiteral("Empresa")};
    excluded += m_definicion.ExcluidosModelo;
    TBandera asignando(m_asignandoCodigo);
    // Copying the postcode must not look it up, as the place fields come from the model too.
    TBandera rellenando(m_rellenandoCPostal);
    for (TField* from : model->DataSet()->Fields()) {
        if (from->Calculated() || excluded.contains(from->FieldName(), Qt::CaseInsensitive)) continue;
        TField* to = m_registro->FindField(from->FieldName());
        if (!to || to->Calculated() || to->ReadOnly()) continue;
        try {
            to->SetValue(from->Value());
        } catch (const EkxBase&) {
            // A field that does not take the model's value is skipped.
        }
    }
    // True means that the model was found, even if some of its fields were skipped.
    return true;
}

} // namespace masters
