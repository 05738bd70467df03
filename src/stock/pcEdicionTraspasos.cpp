// Construction of the transfers' editing component and the header's rules:
// the user's centre, numbering, series, warehouses and project, the
// protected period, the finalised guard, finalising and stepping back,
// loading and navigation.
#include "stock/pcEdicionTraspasos.h"

#include "framework/data/kxDBPrepared.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/qmStock.h"
#include "stock/qzStock.h"
#include "stock/stockLineas.h"

namespace stock {

const QString kTraspasoFinalizado = QStringLiteral("TRASPASO FINALIZADO");
const QString kAlmacenesIguales = QStringLiteral("El almacen origen y destino deben ser distintos");

// The order matters: the data components are created first, then handed to FijarDatos, and only
// then are the handlers installed, since InstalarCabecera and InstalarLineas look up fields
// through CabCampo and LinCampo.
TpcEdicionTraspasos::TpcEdicionTraspasos(QObject* owner, TkxConnection* connection)
    : TpcEdicionStock(owner, connection)
{
    m_cab = CreateDataComponent<TdcTraspasosProductosCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcTraspasosProductosLin>(this, m_connection);
    FijarDatos(m_cab, m_lin);
    m_lin->SetMasterDataSet(m_cab->DataSet());
    m_lin->SetMasterFields(QStringLiteral("Numero"));
    m_almacenes = CreateDataComponent<products::TdcAlmacenes>(this, m_connection);
    m_centros = CreateDataComponent<masters::TdcCentros>(this, m_connection);
    m_proyectos = CreateDataComponent<masters::TdcProyectos>(this, m_connection);
    m_stock = new TqzStock(this, m_connection);
    m_periodo = new TqzPeriodoProtegidoAlmacen2(this, m_connection);
    m_centroUsuario = Session().CurrentCentre;
    try {
        // Passing false makes an unknown centre a quiet return, and the catch covers a lookup that
        // raises. Either way the series stays 1 and the warehouse empty.
        LeerCentro(m_centroUsuario, false);
    } catch (const EkxBase&) {
        // No centre: the defaults stay.
    }
    InstalarCabecera();
    InstalarLineas();
}

TpcEdicionTraspasos::~TpcEdicionTraspasos() = default;

void TpcEdicionTraspasos::LeerCentro(const QString& centro, bool obligatorio)
{
    // A centre without series numbers its transfers in series 1 ("A").
    LeerCentroStock(m_centros, centro, obligatorio, m_serieCentro, m_almacenCentro);
}

// ------------------------------------------------------------ header

void TpcEdicionTraspasos::InstalarCabecera()
{
    // Serie is not written here. It follows from Centro, whose change handler copies the centre's
    // series into the header.
    m_cab->OnNewRecordHandler = [this](TkxDataComponent*) {
        CabCampo("Estado")->SetAsInteger(0);
        if (!m_almacenCentro.isEmpty()) CabCampo("AlmacenOrigen")->SetAsString(m_almacenCentro);
        CabCampo("Centro")->SetAsString(m_centroUsuario);
    };
    // Only the Edit state is refused, so AssignNumero can still write the number while the header
    // is being inserted.
    CabCampo("Numero")->OnValidate = [this](TField*) {
        if (m_cab->GetState() == TDataSetState::Edit)
            RaiseStop(QString::fromUtf8("No es posible cambiar el Número de un Documento,  cuando ha sido guardado o "
                                        "se han introducido líneas."));
    };
    // The number is drawn from the counter of its series, so the two must stay together: once
    // there is a number, the series is fixed.
    CabCampo("Serie")->OnValidate = [this](TField*) {
        if (m_cab->GetState() == TDataSetState::Edit || !CabCampo("Numero")->AsString().isEmpty())
            RaiseStop(QString::fromUtf8("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
    };
    // Validation reads the centre into m_serieCentro and m_almacenCentro, and the change handler
    // below relies on that series being the new one. An unknown centre raises here.
    CabCampo("Centro")->OnValidate = [this](TField* f) { LeerCentro(f->AsString(), true); };
    CabCampo("Centro")->OnChange = [this](TField* f) {
        if (f->AsString().isEmpty() || m_cab->GetState() != TDataSetState::Insert) return;
        // With the same series the number already assigned remains valid and is kept.
        if (CabCampo("Serie")->AsInteger() == m_serieCentro) return;
        // The number must be cleared before the series is written, because the validation of Serie
        // refuses any change while Numero is filled.
        CabCampo("Numero")->Clear();
        CabCampo("Serie")->SetAsInteger(m_serieCentro);
    };
    // A blank project is accepted. Otherwise its row is selected first, since the check for a
    // finished project works on the selected row.
    CabCampo("Proyecto")->OnValidate = [this](TField* f) {
        if (f->AsString().isEmpty()) return;
        m_proyectos->SelectByPKOrRaise(Variant(f->AsString()));
        m_proyectos->CheckNotFinished();
    };
    for (const char* nombre : {"AlmacenOrigen", "AlmacenDestino"})
        CabCampo(nombre)->OnValidate = [this](TField* f) {
            if (m_cab->GetState() != TDataSetState::Edit) return;
            // Lines copy the header's warehouses when they are created, so changing the header
            // afterwards would leave the two in disagreement.
            if (HayLineas())
                RaiseStop(QStringLiteral("No es posible modificar el campo: ") + f->DisplayLabel() +
                          QString::fromUtf8(" si hay Líneas introducidas"));
            if (!f->IsNull() && !f->AsString().isEmpty()) m_almacenes->SelectByPKOrRaise(Variant(f->AsString()));
        };
    TDataSet* ds = m_cab->DataSet();
    ds->BeforeEdit = [this](TDataSet*) { CabBeforeEdit(); };
    ds->BeforePost = [this](TDataSet*) { CabBeforePost(); };
    // Checks run from the period to the state, and the lines are deleted only after both have
    // passed. An exception in any step stops the deletion of the header.
    ds->BeforeDelete = [this](TDataSet*) {
        m_periodo->CheckFecha(CurrentCompany(), CabCampo("Fecha")->AsDateTime());
        if (CabCampo("Estado")->AsInteger() != 0 && !m_cambiandoEstado) {
            Beep();
            Info(kTraspasoFinalizado);
            throw EAbort(QString());
        }
        try {
            kxDeleteDetail(m_cab->DataSet(), m_lin->DataSet());
        } catch (const EkxBase&) {
            // The framework error becomes an EAbort with no text, which still cancels the deletion
            // of the header.
            throw EAbort(QString());
        }
    };
    // Keeps the lines on screen in step with the header after an insert, cancel or delete. During
    // Repost the reload is skipped, because it would replace the line rows while one of them is
    // being worked on.
    const auto recargar = [this](TDataSet*) {
        if (!m_reposteando) LoadLineas();
    };
    ds->AfterInsert = recargar;
    ds->AfterCancel = recargar;
    ds->AfterDelete = recargar;
}

// Returns the field's own value when the header has no number or no row in the table yet, as with
// a new transfer; otherwise the stored state wins over the one in memory.
int TpcEdicionTraspasos::EstadoEnBase() const
{
    const QString numero = CabCampo("Numero")->AsString();
    if (numero.isEmpty()) return CabCampo("Estado")->AsInteger();
    const QList<VariantList> filas =
        KxPreparedRows(*m_connection, QStringLiteral("SELECT Estado FROM TraspasosProductosCab WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                       {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), Variant(numero)}});
    return filas.isEmpty() ? CabCampo("Estado")->AsInteger() : filas.first().value(0).ToInt();
}

void TpcEdicionTraspasos::ComprobarNoFinalizado()
{
    // ToggleEstado has to edit a finalised header in order to step it back, so its own changes
    // pass.
    if (m_cambiandoEstado) return;
    // Inside an import the header's row is held from its first re-post to
    // the commit: once read after that, no program can change the state.
    if (m_estadoEnPasada && CabCampo("Estado")->AsInteger() == 0) return;
    // The state in the database, not only the one read: another program
    // may have finalised the transfer since.
    if (CabCampo("Estado")->AsInteger() == 0 && EstadoEnBase() == 0) {
        // The answer is remembered only in an import, after the header's first re-post has ended.
        // Earlier the row is not yet held, and another program could still finalise the transfer.
        if (m_importando && m_reposteadoEnPasada && !m_reposteando) m_estadoEnPasada = true;
        return;
    }
    Beep();
    Info(kTraspasoFinalizado);
    throw EAbort(QString());
}

void TpcEdicionTraspasos::CabBeforeEdit()
{
    // Line changes arrive here too, through the re-post of the header, so this guard protects the
    // lines as well as the header.
    ComprobarNoFinalizado();
    m_periodo->CheckFecha(CurrentCompany(), CabCampo("Fecha")->AsDateTime());
}

void TpcEdicionTraspasos::CabBeforePost()
{
    // The period is checked again although CabBeforeEdit did so: Fecha may have been changed
    // since, and a new header never passed through the edit check.
    m_periodo->CheckFecha(CurrentCompany(), CabCampo("Fecha")->AsDateTime());
    // A new header without a number gets one at this point, before it is written. A number already
    // assigned is kept.
    if (m_cab->GetState() == TDataSetState::Insert && CabCampo("Numero")->AsString().trimmed().isEmpty()) AssignNumero();
    const QString origen = CabCampo("AlmacenOrigen")->AsString();
    // The comparison ignores case, so "a1" and "A1" are the same warehouse. A blank origin is let
    // through.
    if (!origen.isEmpty() && origen.compare(CabCampo("AlmacenDestino")->AsString(), Qt::CaseInsensitive) == 0)
        RaiseStop(kAlmacenesIguales);
}

void TpcEdicionTraspasos::AssignNumero()
{
    TField* serie = CabCampo("Serie");
    // A series of 0 is refused before the counter is touched, so no number is used up by an
    // incomplete header.
    if (serie->AsInteger() == 0) RaiseFieldError(serie, QStringLiteral("No puede quedarse sin rellenar."), CabCampo("Numero"));
    if (m_cab->GetState() != TDataSetState::Insert) return;
    // The counter is asked with the series and the document's date, so both must be filled in
    // before this call.
    CabCampo("Numero")->SetAsString(Contadores()->GetNextNumber(static_cast<uint8_t>(kContadorTraspasos), serie->AsInteger(),
                                                                CabCampo("Fecha")->AsDateTime().date()));
}

void TpcEdicionTraspasos::ToggleEstado()
{
    if (m_cab->IsEmpty() && !Editando(m_cab->DataSet())) return;
    // Pending changes are posted before the flag is raised, so they still go through the finalised
    // guard like any other edit.
    PostPending();
    // Lowers the flag on every way out, including a declined question or an exception. If it
    // stayed raised, ComprobarNoFinalizado would let later edits of a finalised transfer through.
    struct TBandera {
        bool& b;
        explicit TBandera(bool& x) : b(x) { b = true; }
        ~TBandera() { b = false; }
    } bandera(m_cambiandoEstado);
    if (CabCampo("Estado")->AsInteger() == 1) {
        // Stepping back needs the restricted area open and, when a user is logged in, that user's
        // own access to it.
        if (!RestrictedAreaOpen() || (Session().UserLoggedIn && !Session().UserRestrictedAreaAccess))
            RaiseStop(kxNoPermissionMessage);
        if (!ConfirmYesNo(QString::fromUtf8("¿Confirma el Retroceso del Traspaso?"), QString(), 1)) return;
        m_cab->Edit();
        CabCampo("Estado")->SetAsInteger(0);
        m_cab->Post();
        return;
    }
    if (!ConfirmYesNo(QString::fromUtf8("¿Confirma la Finalización del Traspaso?"), QString(), 1)) return;
    // One program finalises: the header's row is taken while its state is
    // still 0 in the database, in the transaction that writes it; a program
    // that finds it finalised already is told so and shows it.
    bool finalizado = false;
    RunInTransaction(*m_connection, [&] {
        // The update writes the state onto itself: its purpose is to hold the row and to count it.
        // One row means the state was still 0; no rows means there is nothing left to finalise
        // here.
        const int64_t filas = KxPreparedExecute(
            *m_connection,
            QStringLiteral("UPDATE TraspasosProductosCab SET Estado = Estado WHERE Empresa = :EMPRESA AND Numero = :NUMERO AND Estado = 0"),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), CabCampo("Numero")->Value()}});
        if (filas == 0) {
            finalizado = true;
            // Leaves only the lambda. The header is not edited, and the message and the reload
            // wait until the transaction has ended.
            return;
        }
        m_cab->Edit();
        CabCampo("Estado")->SetAsInteger(1);
        m_cab->Post();
    });
    // Despite its name, the flag is true when this call did not finalise the transfer. After a
    // normal finalisation the header in memory is already current and nothing is reloaded.
    if (!finalizado) return;
    OpenTraspaso(CabCampo("Numero")->AsString());
    Beep();
    Info(kTraspasoFinalizado);
}

// ------------------------------------------------------------ loading and navigation

void TpcEdicionTraspasos::OpenTraspaso(const QString& numero)
{
    // The lines are loaded from the header row just selected, so the header has to come first.
    m_cab->SelectByPK(Variant(numero));
    LoadLineas();
}

void TpcEdicionTraspasos::LoadLineas()
{
    // The field list, the values and the operators are parallel, here one of each. Ordering by
    // Linea is what puts an inserted line between its neighbours.
    m_lin->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VarArrayOf({CabCampo("Numero")->Value()}),
                       VarArrayOf({Variant(QStringLiteral("="))}));
    if (!m_lin->IsEmpty()) m_lin->First();
}

// Closed lines count as no lines, so this can be asked before anything has been loaded.
bool TpcEdicionTraspasos::HayLineas() const { return m_lin->GetActive() && !m_lin->IsEmpty(); }

bool TpcEdicionTraspasos::Navigate(int direccion)
{
    // When there is no record to move to, the lines are not read again.
    if (!m_cab->Navigate(direccion)) {
        Beep();
        return false;
    }
    LoadLineas();
    return true;
}

void TpcEdicionTraspasos::PostPending()
{
    // The header goes first because the lines hang from its number, which may only be assigned
    // when it is posted.
    if (Editando(m_cab->DataSet())) m_cab->Post();
    if (Editando(m_lin->DataSet())) m_lin->Post();
}

void TpcEdicionTraspasos::GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta)
{
    if (dataSet == m_cab->DataSet()) GetDeleteHeaderMessage(m_lin->DataSet()->RecordCount(), pregunta);
    else pregunta = QString::fromUtf8("¿Borrar Línea?");
}

QList<TItemMenuDiario> TpcEdicionTraspasos::MenuProducto()
{
    // The lambda goes through Abrir, so choosing an action does nothing when the window has not
    // set AbrirModulo.
    return MenuProductoLinea([this](const QString& clase, const Variant& valor, bool modal) { Abrir(clase, valor, modal); },
                             LinCampo("Producto"), LinCampo("AlmacenOrigen"), LinCampo("NumeroSerie"),
                             LinCampo("FechaCaducidad"));
}

} // namespace stock
