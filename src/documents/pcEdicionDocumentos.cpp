// The frame every side's document editing component stands on.
#include "documents/pcEdicionDocumentos.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "stock/dmMovimientos.h"
#include "stock/qzStock.h"

#include <algorithm>

namespace documents {

namespace {

// The gap leaves whole numbers free for lines inserted later: between 10000 and 20000 the midpoint
// 15000 is still unused.
constexpr int kPasoLinea = 10000;

TField* campoDe(TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

} // namespace

int SiguienteNumeroLinea(TkxDataComponent& lin)
{
    TDataSet* ds = lin.DataSet();
    ClearDataSetSort(ds);
    TField* linea = campoDe(lin, "Linea");
    TCursorInspect lineas(ds);
    // Starting from 0 gives an empty document 10000 as its first number. The maximum is taken over
    // all rows, so their order does not matter: 10000, 20000 and 15000 give 30000. The rows are
    // read through the inspector instead of by moving the current record.
    int ultima = 0;
    for (int i = 0; i < lineas.Count(); ++i) ultima = std::max(ultima, lineas.Value(i, linea).ToInt());
    return ultima + kPasoLinea;
}

void IrALineaDesde(TkxDataComponent& lin, int numero)
{
    // The scan stops at the first number that is large enough, so the lines must already be in
    // ascending order of Linea. With 10000, 15000 and 20000, asking for 12000 stops on 15000;
    // asking for 25000 runs to the end.
    TDisableControlsScope sinControles(lin.DataSet());
    lin.First();
    TField* linea = campoDe(lin, "Linea");
    while (!lin.Eof() && linea->AsInteger() < numero) lin.Next();
}

void MoverLineaDocumento(TkxDataComponent& lin, bool subir, const std::function<void()>& recargar, bool& sinComprobar)
{
    // Swapping 10000 with the 20000 below it takes three posts: 10000 becomes -10000, 20000
    // becomes 10000, and -10000 becomes 20000. The number is noted before anything is reloaded,
    // because rows are found again by Linea and not by position.
    TDataSet* ds = lin.DataSet();
    TField* linea = campoDe(lin, "Linea");
    const int actual = linea->AsInteger();
    int posicion = actual;
    auto localizar = [&](int numero) { return ds->Locate(QStringLiteral("Linea"), Variant(numero)); };
    TDisableControlsScope sinControles(ds);
    sinComprobar = true;
    try {
        // The reload orders the rows by Linea, which makes the adjacent row the neighbour by
        // number. If the line no longer exists afterwards, the swap is skipped.
        recargar();
        if (localizar(actual)) {
            ClearDataSetSort(ds);
            // Dropping the sort can change the row order, so the line is located again before its
            // position is read.
            localizar(actual);
            const int indice = ds->RecNo();
            // RecNo counts from 1: with three lines, row 1 has nothing above it and row 3 nothing
            // below it.
            const bool hayVecina = subir ? indice > 1 : indice < ds->RecordCount();
            if (hayVecina) {
                ds->MoveBy(subir ? -1 : 1);
                const int vecina = linea->AsInteger();
                // The visit to the neighbour was only to learn its number; the first Edit of the
                // transaction must fall on the line being moved.
                localizar(actual);
                RunInTransaction(*lin.Connection(), [&] {
                    lin.Edit();
                    linea->SetAsInteger(-actual);
                    lin.Post();
                    if (!localizar(vecina)) throw EStop(QStringLiteral("Error"));
                    lin.Edit();
                    linea->SetAsInteger(actual);
                    lin.Post();
                    if (!localizar(-actual)) throw EStop(QStringLiteral("Error"));
                    lin.Edit();
                    linea->SetAsInteger(vecina);
                    lin.Post();
                });
                // Set only once the transaction has gone through. After a failed swap the handler
                // therefore looks for the old number, which is the one still stored.
                posicion = vecina;
            }
        }
    } catch (...) {
        // The lines as stored, on the line that was current.
        try {
            // An error in this recovery is swallowed so that the rethrow below carries the
            // original one.
            recargar();
            localizar(posicion);
        } catch (...) {
        }
        sinComprobar = false;
        throw;
    }
    // Cleared before the last reload, so that an error there cannot leave the checks switched off.
    sinComprobar = false;
    recargar();
    localizar(posicion);
}

void EnTransaccionDocumento(TkxConnection& connection, const std::function<void()>& trabajo,
                            const std::function<void()>& restaurar)
{
    // Inside a transaction opened by the caller nothing is committed, rolled back or restored
    // here. The error simply reaches the caller, who owns the outcome.
    if (connection.InTransaction()) {
        trabajo();
        return;
    }
    connection.BeginTrans();
    try {
        trabajo();
        connection.CommitTrans();
    } catch (...) {
        // The rollback comes first because `restaurar` has to read the stored state, not the
        // half-done work. A failing commit also ends up here.
        connection.RollbackTrans();
        restaurar();
        throw;
    }
}

void SaltarANumeroDocumento(TkxDataComponent& cab, TkxDataComponent& busqueda, const Variant& clave, const QString& numero,
                        const std::function<void()>& cargar)
{
    // The state is taken once, before Cancel changes it. The key is looked up through `busqueda`,
    // so the header's pending edit stays untouched until the outcome is known.
    const TDataSetState estado = cab.GetState();
    if (estado != TDataSetState::Edit && !(estado == TDataSetState::Insert && !numero.isEmpty())) return;
    const bool existe = busqueda.SelectByPK(clave);
    busqueda.Close();
    if (estado == TDataSetState::Insert && !existe) return; // the typed number stays: no counter at posting
    // From here on the pending changes are dropped, even when the number turns out not to exist.
    cab.Cancel();
    if (existe) {
        cab.SelectByPKOrRaise(clave);
        cargar();
        return;
    }
    // Only a header that was being edited gets this far without a match; an insertion has already
    // returned with its typed number.
    ShowWarning(QStringLiteral("Numero Inexistente: ") + numero);
    cab.FieldByName(QStringLiteral("Numero"))->FocusControl();
}

bool EditandoNumeroDocumento(const std::function<bool()>& editandoNumero)
{
    try {
        return editandoNumero && editandoNumero();
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------ the component

TpcEdicionDocumentos::TpcEdicionDocumentos(QObject* owner, TkxConnection* connection)
    : TkxProcedureComponent(owner), m_connection(connection ? connection : MainConnection())
{
}

TItemMenuDocumento ItemMenuDocumento(const char* texto, std::function<void()> accion, bool porDefecto, const char* atajo)
{
    TItemMenuDocumento item;
    item.Texto = QString::fromUtf8(texto);
    item.Atajo = QString::fromLatin1(atajo);
    item.PorDefecto = porDefecto;
    item.Accion = std::move(accion);
    return item;
}

// Defined here because the header only forward declares TTotalesFra, and the unique_ptr needs the
// complete type to destroy it.
TpcEdicionDocumentos::~TpcEdicionDocumentos() = default;

void TpcEdicionDocumentos::EnlazarDocumento(TkxDataComponent* cab, TkxDataComponent* lin, const QString& camposMaestro)
{
    // Must run before CabCampo, LinCampo or Totales are used, since they dereference what is set
    // here without checking it.
    m_cabDocumento = cab;
    m_linDocumento = lin;
    lin->SetMasterDataSet(cab->DataSet());
    lin->SetMasterFields(camposMaestro);
    m_totales = std::make_unique<TTotalesFra>(m_connection);
}

void TpcEdicionDocumentos::CrearVariables(std::initializer_list<TVariableDocumento> variables)
{
    // All fields are added first, then given caption and format, and only then is the dataset
    // opened. The appended row is left unposted, and SetVariable writes straight into it without
    // calling Edit.
    auto* memoria = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    memoria->Initialize();
    for (const TVariableDocumento& v : variables) memoria->AddBCDField(QString::fromLatin1(v.Nombre));
    m_variables = memoria->DataSet();
    for (const TVariableDocumento& v : variables) {
        TField* f = m_variables->FieldByName(QString::fromLatin1(v.Nombre));
        f->SetDisplayLabel(QString::fromUtf8(v.Etiqueta));
        // `Formato` is a pointer to member, so each variable names which of the active company's
        // formats it uses.
        f->SetDisplayFormat(masters::RegistroEmpresaActiva().*(v.Formato));
    }
    m_variables->Open();
    m_variables->Append();
}

Money TpcEdicionDocumentos::Variable(const QString& nombre) const { return m_variables->FieldByName(nombre)->AsCurrency(); }

void TpcEdicionDocumentos::SetVariable(const QString& nombre, Money valor)
{
    m_variables->FieldByName(nombre)->SetAsCurrency(valor);
}

void TpcEdicionDocumentos::Info(const QString& texto) const
{
    if (MostrarInfo) MostrarInfo(texto);
}

void TpcEdicionDocumentos::Estado(const QString& texto) const
{
    if (MostrarEstado) MostrarEstado(texto);
}

void TpcEdicionDocumentos::Guardar() const
{
    if (GuardarVentana) GuardarVentana();
}

void TpcEdicionDocumentos::Abrir(const QString& clase, const Variant& valor, bool modal) const
{
    if (AbrirModulo) AbrirModulo(clase, valor, modal);
}

void TpcEdicionDocumentos::EditarTextoLinea(const QString& campo)
{
    if (!EditarTexto) return;
    TField* f = LinCampo(campo);
    QString texto = f->AsString();
    // A cancelled editor or an unchanged text leaves the line out of edit, so it does not count as
    // modified.
    if (!EditarTexto(f->DisplayLabel(), texto) || texto == f->AsString()) return;
    // A line already being inserted or edited keeps its state. Posting is left to whoever stores
    // the line.
    if (m_linDocumento->GetState() == TDataSetState::Browse) m_linDocumento->Edit();
    f->SetAsString(texto);
}

TField* TpcEdicionDocumentos::CabCampo(const QString& campo) const { return m_cabDocumento->DataSet()->FieldByName(campo); }

TField* TpcEdicionDocumentos::LinCampo(const QString& campo) const { return m_linDocumento->DataSet()->FieldByName(campo); }

Variant TpcEdicionDocumentos::ValorLinea(const QString& campo) const
{
    return m_linDocumento->GetActive() && !m_linDocumento->IsEmpty() ? LinCampo(campo)->Value() : Variant();
}

masters::TdcMonedas* TpcEdicionDocumentos::GetMonedas() { return PrimerUso(m_monedas); }
masters::TdcTiposIVA* TpcEdicionDocumentos::GetTiposIVA() { return PrimerUso(m_tiposIVA); }
masters::TdcTiposIRPF* TpcEdicionDocumentos::GetTiposIRPF() { return PrimerUso(m_tiposIRPF); }
masters::TdcProyectos* TpcEdicionDocumentos::GetProyectos() { return PrimerUso(m_proyectos); }
masters::TdcContadores* TpcEdicionDocumentos::GetContadores() { return PrimerUso(m_contadores); }
masters::TspGetCotizacionMoneda* TpcEdicionDocumentos::GetCotizaciones()
{
    // Built directly and not through PrimerUso, so the hourglass setting has no effect on it.
    if (!m_cotizaciones) m_cotizaciones = new masters::TspGetCotizacionMoneda(this, m_connection);
    return m_cotizaciones;
}
products::TdcProductos* TpcEdicionDocumentos::GetProductos() { return PrimerUso(m_productos); }
products::TdcProductosUnidadesMed* TpcEdicionDocumentos::GetProductosUnidadesMed() { return PrimerUso(m_unidadesMed); }

// ------------------------------------------------------------ the header

void TpcEdicionDocumentos::NumerarCabecera(int clase)
{
    TField* serie = CabCampo(QStringLiteral("Serie"));
    // Checked before the kind and the state, so series 0 is refused even for a header that would
    // not be numbered.
    if (serie->AsInteger() == 0)
        RaiseFieldError(serie, QStringLiteral("No puede quedarse sin rellenar."), CabCampo(QStringLiteral("Numero")));
    if (clase == 0 || m_cabDocumento->GetState() != TDataSetState::Insert) return;
    TkxBusyStatus busy{QString()};
    const QString numero = GetContadores()->GetNextNumber(static_cast<uint8_t>(clase), serie->AsInteger(),
                                                          CabCampo(QStringLiteral("Fecha"))->AsDateTime().date());
    // Overwrites whatever Numero holds; a caller that wants to keep a number must pass kind 0.
    CabCampo(QStringLiteral("Numero"))->SetAsString(numero);
}

// ------------------------------------------------------------ loading

void TpcEdicionDocumentos::IrAClaveDocumento(const Variant& clave, const std::function<void()>& abrirLineas)
{
    const VariantList lista = clave.IsArray() ? clave.ToArray() : VariantList{};
    // A key that is no array, or has fewer than two parts, leaves the current document as it is.
    if (lista.size() < 2) return;
    m_cabDocumento->SelectByPK(VariantList{lista.at(0), lista.at(1)});
    // The lines must be read before the Locate below, which searches only the loaded rows.
    abrirLineas();
    if (lista.size() > 2 && m_linDocumento->DataSet()->Locate(QStringLiteral("Linea"), lista.at(2))) {
        try {
            if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("Producto"));
        } catch (...) {
        }
    }
}

void TpcEdicionDocumentos::SeleccionarLineasClave(const Variant& clave)
{
    // Unlike IrAClaveDocumento, a short key does not return early: the missing parts stay null and
    // the selection still runs, replacing the lines shown before with none.
    const VariantList lista = clave.IsArray() ? clave.ToArray() : VariantList{};
    const Variant tipo = lista.size() > 0 ? lista.at(0) : Variant();
    const Variant numero = lista.size() > 1 ? lista.at(1) : Variant();
    m_linDocumento->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                                VariantList{tipo, numero}, VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
}

// ------------------------------------------------------------ the lines' list

bool TpcEdicionDocumentos::LocalizarLinea(int linea)
{
    // Looks for the exact number over all rows, so order is irrelevant. When it is not found the
    // dataset is left at the end, not where it started.
    m_linDocumento->First();
    TField* campo = LinCampo(QStringLiteral("Linea"));
    while (!m_linDocumento->Eof()) {
        if (campo->AsInteger() == linea) return true;
        m_linDocumento->Next();
    }
    return false;
}

void TpcEdicionDocumentos::NumerarLineaNueva()
{
    // The number is only kept in m_siguienteLinea; nothing is written into the line here, so the
    // side's component has to take it from there.
    m_siguienteLinea = SiguienteNumeroLinea(*m_linDocumento);
    m_linDocumento->RepostMaster();
}

void TpcEdicionDocumentos::InsertarLineaEntre(const std::function<void()>& releer)
{
    const int numero = InsertLineBetween(LinCampo(QStringLiteral("Linea")), true);
    // A negative result means no number was given, and the lines stay as they are. Otherwise, with
    // 15000 created between 10000 and 20000, the reload loses the position and the first line from
    // 15000 on is the new one.
    if (numero < 0) return;
    releer();
    IrALineaDesde(*m_linDocumento, numero);
}

void TpcEdicionDocumentos::MoverLinea(bool subir, bool& sinComprobar)
{
    if (CabCampo(QStringLiteral("Estado"))->AsInteger() != 0) return;
    // The pending changes must be stored first, because the move begins by reading the lines
    // again.
    Guardar();
    MoverLineaDocumento(*m_linDocumento, subir, [this] { SeleccionarLineas(); }, sinComprobar);
}

// ------------------------------------------------------------ the whole document

void TpcEdicionDocumentos::EnTransaccion(const std::function<void()>& trabajo, const std::function<void()>& restaurar)
{
    EnTransaccionDocumento(*m_connection, trabajo, restaurar);
}

void TpcEdicionDocumentos::AplicarACadaLinea(const std::function<void()>& porLinea, bool lineaEnError)
{
    // Lines posted before a failure are not undone here, and the failing one may remain in edit;
    // the caller's transaction and its restore have to deal with both.
    TkxDataComponent& lin = *m_linDocumento;
    for (lin.First(); !lin.Eof(); lin.Next()) {
        if (!lineaEnError) {
            lin.Edit();
            porLinea();
            lin.Post();
            continue;
        }
        // Read before the line is touched, so the message can name it whatever `porLinea` does to
        // the record.
        const QString linea = LinCampo(QStringLiteral("Linea"))->AsString();
        try {
            lin.Edit();
            porLinea();
            lin.Post();
        } catch (const EAbort&) {
            throw;
        } catch (const EkxBase& e) {
            throw EStop(QStringLiteral("Línea %1: %2").arg(linea, e.Message()));
        }
    }
}

bool TpcEdicionDocumentos::CambiarSerieDocumento(int serie, int claseContador,
                                                 const std::function<bool(const QString& origen, const QString& nuevo)>& copiar,
                                                 const std::function<void(const QString& nuevo)>& abrir,
                                                 const std::function<void()>& ajustar, const std::function<void()>& restaurar)
{
    // Number and date are read while the source document is still the one open; `abrir` later
    // replaces the header.
    const QString origen = CabCampo(QStringLiteral("Numero"))->AsString();
    const QDate fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
    bool copiado = false;
    EnTransaccion(
        [&] {
            const QString nuevo = GetContadores()->GetNextNumber(claseContador, serie, fecha);
            copiado = copiar(origen, nuevo);
            // Returning normally lets the transaction commit; a missing source is reported through
            // the result, not as an error, and `restaurar` does not run.
            if (!copiado) return;
            abrir(nuevo);
            m_cabDocumento->Edit();
            ajustar();
            // `ajustar` may already have stored or cancelled the header, so it is posted only if
            // still in edit.
            if (m_cabDocumento->GetState() == TDataSetState::Edit) m_cabDocumento->Post();
        },
        restaurar);
    return copiado;
}

} // namespace documents
