/*
 * Drives the editing of one accounting entry: a header dataset and its lines, tied together by
 * dataset and field handlers that the constructor installs. Moving or saving the header reopens
 * the lines for its Ejercicio and Numero, while inserting or editing a line saves the header
 * first, so that the line has a stored key to belong to. Changes in a line fill its other fields
 * and the live totals kept in the Variables record. Saving a line may open the invoice editor and
 * then generate the remaining lines of an entry model from the figures that editor returned.
 * Handlers fire inside ordinary assignments and posts, so scope guards over flags in TDatos tell
 * changes made by the component from changes typed by the user. The window is reached through
 * optional callbacks that are tested before they are called.
 */
#include "accounting/qzAsientosEdicion.h"

#include "accounting/dmZEVAnalitica.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/dmZEVModelos.h"
#include "accounting/accountingContributions.h"
#include "accounting/nurSaldos.h"
#include "accounting/qmZEV.h"
#include "accounting/qzBuscarContrapartida.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "accounting/qzParserModelos.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"

#include <QDateTime>

namespace accounting {

const QString kAsientoEnElDiario = QStringLiteral("ASIENTO EN EL DIARIO. Si desea modificarlo debera pasarlo al \"Borrador\"");
const QString kSinPermiso = QStringLiteral("No tiene permiso para realizar esta acción");
const QString kNumeroInexistente = QStringLiteral("Numero Inexistente: ");

namespace {

// Field names shared by several datasets: Linea, for instance, is read from the entry lines and
// from the model lines. Modelo and Centro name a code in the lines but a description in Variables,
// so what they mean depends on whether Lin or SetVariable uses them.
const QString kEdiEjercicio = QStringLiteral("Ejercicio");
const QString kEdiNumero = QStringLiteral("Numero");
const QString kEdiLinea = QStringLiteral("Linea");
const QString kEdiCuenta = QStringLiteral("Cuenta");
const QString kEdiCentro = QStringLiteral("Centro");
const QString kEdiConcepto = QStringLiteral("Concepto");
const QString kEdiDocumento = QStringLiteral("Documento");
const QString kEdiSigno = QStringLiteral("Signo");
const QString kEdiImporte = QStringLiteral("Importe");
const QString kEdiModelo = QStringLiteral("Modelo");
const QString kEdiModeloLinea = QStringLiteral("ModeloLinea");
const QString kEdiFacturaLibro = QStringLiteral("FacturaLibro");
const QString kEdiFacturaNumero = QStringLiteral("FacturaNumero");
const QString kEdiFecha = QStringLiteral("Fecha");
const QString kEdiTipo = QStringLiteral("Tipo");
const QString kEdiEstado = QStringLiteral("Estado");
const QString kEdiTotalDebe = QStringLiteral("TotalDebe");
const QString kEdiTotalHaber = QStringLiteral("TotalHaber");
const QString kEdiDiferencia = QStringLiteral("Diferencia");
const QString kEdiCALDebe = QStringLiteral("CALDebe");
const QString kEdiCALHaber = QStringLiteral("CALHaber");

// Sets a flag for a scope and puts the old value back.
class TEdiBandera {
public:
    // Keeping the old value lets guards nest: an inner guard on a flag that is already true puts
    // back true, so the outer scope stays protected. The destructor also runs when an exception
    // such as EAbort leaves the scope, so no flag stays set by accident.
    explicit TEdiBandera(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~TEdiBandera() { m_flag = m_old; }
    TEdiBandera(const TEdiBandera&) = delete;
    TEdiBandera& operator=(const TEdiBandera&) = delete;

private:
    // Held by reference, so the flag must outlive the guard; here the flags are members of the
    // component or of its TDatos.
    bool& m_flag;
    bool m_old;
};

// Edit and Insert both count as editing. Callers use it to decide whether a Post is due, or
// whether Edit must be called before a field is written.
bool EdiEditando(const TkxDataComponent* dc)
{
    const TDataSetState st = dc->GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

// A null field gives an invalid QDate, which callers can test with isValid() instead of mistaking
// an empty date for a real day.
QDate EdiFecha(const TField* f)
{
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

// Dates are written and looked up at midnight, so two values for the same day compare equal.
QDateTime EdiDia(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

// "Recibida" (1) goes to the received book, any other to the issued one.
int EdiLibroDe(int facturaLibro)
{
    // Lines keep 1 or 2 in FacturaLibro, with 0 for no book, while the invoice key used by
    // AntesDeBorrarLinea and the SQL there counts from 0: line value 1 becomes 0 and line value 2
    // becomes 1.
    return facturaLibro == 1 ? 0 : 1;
}

} // namespace

// Helpers and editing state. The pointers are raw because each helper is created with the
// component as its owner, and nothing here deletes them. The flags live here, and not in
// arguments, because the handlers that read them are called by the datasets in the middle of an
// assignment or a Post.
struct TpcEdicionAsientos::TDatos {
    TdcZEVEjercicios* ejercicios = nullptr;
    TdcZEVCuentas* cuentas = nullptr;
    TdcZEVCentros* centros = nullptr;
    TNURTotalesAsiento* totales = nullptr;
    TNURBuscarEjercicio* buscarEjercicio = nullptr;
    TNURGetNombreCuenta* nombreCuenta = nullptr;
    TNURBuscarUltimaLineaAsiento* ultimaLinea = nullptr;
    TNURSaldoCartera* saldoCartera = nullptr;
    TNURSaldoActualSubCuenta* saldoCuenta = nullptr;
    TqzDiagnosisAsiento* diagnosis = nullptr;
    // Made on first use.
    TdcZEVAsientosCab* busqueda = nullptr;
    TNURBuscarPrimerEjercicioActivo* primerEjercicio = nullptr;
    TNURBuscarLineasVinculadasAFacturas* lineasFacturas = nullptr;
    portfolio::TdcEfectos* efectos = nullptr;
    TdcZEVFacturasCab* facturas = nullptr;

    // The editing state.
    bool interno = false;          // the component changes fields itself
    // While it is true, AntesDeBorrarLinea does not save the header, which is itself being
    // deleted.
    bool borrandoAsiento = false;  // the lines of a deleted header go
    bool cuentaInterna = false;    // the component sets Cuenta: no typing rules, no check
    bool nuevoRegistro = false;    // a new line is initialised: no live totals
    // Typing in either column writes Signo and Importe; while that is under way a further text set
    // on these columns is ignored.
    bool enDebeHaber = false;      // re-entry guard of CALDebe/CALHaber
    // Writing the rounded amount fires the Importe handler again; the flag makes that inner call
    // return at once.
    bool enImporte = false;        // re-entry guard of the rounding
    bool repostando = false;       // the header is saved again for a line
    // Index of the grid column last left. At -1 each column counts as entered from the left;
    // Rotulos puts it back to -1 when the row changes.
    int ultimaColumna = -1;
    // Worked out in BeforeInsert, while the cursor still stands on an existing line, and written
    // by the new-record handler once the blank record exists.
    int lineaNueva = 0;
    // Totals at edit start, and without the edited line.
    Money debeInicio, haberInicio, debeSinLinea, haberSinLinea;
    // The key the lines were opened for.
    int lineasEjercicio = -1, lineasNumero = -1;
    // A number drawn by "Asignar Automático" for the header being inserted.
    int reservaEjercicio = 0, reservaNumero = 0;
};

// Creates the datasets and helpers, then the Variables record, and installs the handlers last,
// because the handlers reach both the helpers and m_variables. Anything a handler uses has to be
// created before those two final calls.
TpcEdicionAsientos::TpcEdicionAsientos(QObject* owner, TkxConnection* connection)
    : TkxProcedureComponent(owner), d(std::make_unique<TDatos>())
{
    // A null connection falls back to the main one, and the helpers are then created on
    // m_connection, so they share it and its transactions.
    m_connection = connection ? connection : MainConnection();
    m_cabecera = CreateDataComponent<TdcZEVAsientosCab>(this, m_connection);
    m_lineas = CreateDataComponent<TdcZEVAsientosLin>(this, m_connection);
    // The texts of CALDebe and CALHaber come from the OnGetText handlers in InstalarLineas, which
    // work them out from Signo and Importe.
    m_lineas->SetCalcularDebeHaber(false);
    m_lineas->SetMasterDataSet(m_cabecera->DataSet());
    m_lineas->SetMasterFields(QStringLiteral("Ejercicio;Numero"));
    d->ejercicios = CreateDataComponent<TdcZEVEjercicios>(this, m_connection);
    d->cuentas = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
    d->centros = CreateDataComponent<TdcZEVCentros>(this, m_connection);
    d->totales = new TNURTotalesAsiento(this, m_connection);
    d->buscarEjercicio = new TNURBuscarEjercicio(this, m_connection);
    d->nombreCuenta = new TNURGetNombreCuenta(this, m_connection);
    d->ultimaLinea = new TNURBuscarUltimaLineaAsiento(this, m_connection);
    d->saldoCartera = new TNURSaldoCartera(this, m_connection);
    d->saldoCuenta = new TNURSaldoActualSubCuenta(this, m_connection);
    d->diagnosis = new TqzDiagnosisAsiento(this, m_connection);
    // The diagnosis works on these same two components and not on copies, so PasarAlDiario has to
    // post pending changes before using it, and the cursor has to be put back afterwards.
    d->diagnosis->Cabecera = m_cabecera;
    d->diagnosis->Lineas = m_lineas;

    // One in-memory record with what is shown around the grid: account name and balances, entry
    // totals, and the descriptions of model and centre.
    TkxMemoryDataComponent* variables = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    variables->Initialize();
    variables->AddStringField(QStringLiteral("CuentaTitulo"), 150);
    for (const char* name : {"CuentaDebe", "CuentaHaber", "CuentaSaldo", "TotalDebe", "TotalHaber", "Diferencia"})
        variables->AddBCDField(QString::fromLatin1(name))->SetDisplayFormat(QStringLiteral("#,##0.00##;; "));
    // These two share their names with line fields but hold the text to show, not the code.
    variables->AddStringField(QStringLiteral("Modelo"), 50);
    variables->AddStringField(QStringLiteral("Centro"), 50);
    m_variables = variables->DataSet();
    m_variables->Open();
    // The record is appended and not posted, so it stays in insert state and SetVariable can write
    // to it at any time without calling Edit.
    m_variables->Append();

    // The date proposed for a new header. CambioFecha moves it to each valid date entered, so
    // consecutive entries start on the same day.
    m_ultimaFecha = CurrentDate();
    LimpiarCifrasFactura(m_cifras);
    InstalarCabecera();
    InstalarLineas();
}


// ------------------------------------------------------------ small helpers

Money TpcEdicionAsientos::Variable(const QString& nombre) const
{
    return m_variables->FieldByName(nombre)->AsCurrency();
}

void TpcEdicionAsientos::SetVariable(const QString& nombre, const Variant& valor)
{
    m_variables->FieldByName(nombre)->SetValue(valor);
}

void TpcEdicionAsientos::Info(const QString& texto) const
{
    if (MostrarInfo) MostrarInfo(texto);
}

void TpcEdicionAsientos::Repintar() const
{
    if (RepintarRejilla) RepintarRejilla();
}

// Gives 0 when the header is closed or empty, so callers need not test first. The key of the lines
// uses -1 for that case instead; see AbrirLineasSiCambia.
int TpcEdicionAsientos::EjercicioCabecera() const
{
    return m_cabecera->GetActive() && !m_cabecera->IsEmpty() ? m_cabecera->FieldByName(kEdiEjercicio)->AsInteger() : 0;
}

int TpcEdicionAsientos::NumeroCabecera() const
{
    return m_cabecera->GetActive() && !m_cabecera->IsEmpty() ? m_cabecera->FieldByName(kEdiNumero)->AsInteger() : 0;
}

// Estado other than 0 means the entry is in the diario. With no header the answer is false, so a
// caller that needs an entry must check for one separately.
bool TpcEdicionAsientos::EnDiario() const
{
    return m_cabecera->GetActive() && !m_cabecera->IsEmpty() && m_cabecera->FieldByName(kEdiEstado)->AsInteger() != 0;
}

bool TpcEdicionAsientos::HayLineas() const
{
    return m_lineas->GetActive() && !m_lineas->IsEmpty();
}

// The field reads whichever line is current, so a value needed after a move, a cancel or a reload
// must be copied first.
TField* TpcEdicionAsientos::Lin(const QString& campo) const
{
    return m_lineas->FieldByName(campo);
}

TField* TpcEdicionAsientos::Cab(const QString& campo) const
{
    return m_cabecera->FieldByName(campo);
}

// Null and not zero, so that no account chosen looks different from an account whose balance is
// zero.
void TpcEdicionAsientos::LimpiarCifrasCuenta()
{
    for (const char* name : {"CuentaDebe", "CuentaHaber", "CuentaSaldo"}) SetVariable(QString::fromLatin1(name), Variant::Null());
}

// ------------------------------------------------------------ the header

void TpcEdicionAsientos::InstalarCabecera()
{
    // For a new header the steps are: BeforeInsert empties the lines, the new-record handler
    // proposes values, AfterInsert opens the lines for the new key, BeforePost completes the year,
    // the insert bracket draws the number and AfterPost ties the lines to it.
    TDataSet* cab = m_cabecera->DataSet();
    m_cabecera->OnNewRecordHandler = [this](TkxDataComponent*) {
        // Under this flag, setting Numero starts no search and setting Tipo asks no confirmation.
        TEdiBandera interno(d->interno);
        // Numero 0 means not numbered yet; the insert bracket replaces it when the header is
        // stored.
        Cab(kEdiNumero)->SetAsInteger(0);
        // Tipo goes before Fecha because ValidarFecha hands the type to the check of the date.
        Cab(kEdiTipo)->SetAsInteger(1);
        try {
            // Setting the date does more than store it: its handlers check the year, fill
            // Ejercicio and work out Mes, and any of these may throw.
            Cab(kEdiFecha)->SetAsDateTime(EdiDia(m_ultimaFecha));
        } catch (const std::exception&) {
            // No year holds the date: the new header starts without one.
            try {
                Cab(kEdiFecha)->Clear();
            } catch (const std::exception&) {
            }
        }
    };
    // No entry has the key -1, -1, so the lines of the previous entry disappear before the new
    // header comes up.
    cab->BeforeInsert = [this](TDataSet*) { AbrirLineas(-1, -1); };
    cab->AfterInsert = [this](TDataSet*) {
        // Invoice figures belong to the entry they were typed in. They are kept while model lines
        // are being generated, because the formulas still read them.
        if (!m_generando) LimpiarCifrasFactura(m_cifras);
        m_ultimaCuenta.clear();
        AbrirLineas(Cab(kEdiEjercicio)->AsInteger(), Cab(kEdiNumero)->AsInteger());
    };
    cab->BeforeEdit = [this](TDataSet*) {
        // The component's own changes pass, such as the diagnosis marking the entry or taking it
        // back to the Borrador.
        if (d->interno) return;
        // An entry in the diario cannot be edited, except when the focus is on the number: typing
        // there is a way to look up another entry, and IrAlNumero cancels the edit before anything
        // is saved.
        if (Cab(kEdiEstado)->AsInteger() != 0 && !(FocoEnNumero && FocoEnNumero())) {
            Info(kAsientoEnElDiario);
            // EAbort stops the edit with an empty text, since Info has already given the reason.
            throw EAbort(QString());
        }
    };
    cab->BeforePost = [this](TDataSet*) {
        if (m_cabecera->GetState() != TDataSetState::Insert) return;
        // A number typed by hand or drawn by AsignarNumero is kept, and the rest of this handler
        // is skipped.
        if (Cab(kEdiNumero)->AsInteger() != 0) return;
        // Numbered as it is stored (the insert bracket below).
        if (Cab(kEdiEjercicio)->AsInteger() == 0) {
            TEdiBandera interno(d->interno);
            Cab(kEdiEjercicio)->SetAsInteger(d->buscarEjercicio->Buscar(true, Cab(kEdiFecha)->AsDateTime()));
        }
        // The last values typed belong to the previous entry; clearing them keeps them from being
        // proposed on the first line of this one.
        m_ultimaCuenta.clear();
        m_ultimoConcepto.clear();
        m_ultimoDocumento.clear();
        m_ultimoImporte = Money();
    };
    // A header stored with Numero 0 draws its number from the year's counter
    // in the transaction of its insert: an insert that fails takes none.
    m_cabecera->Query()->InsertBracket = [this](TRowValues& values, const std::function<void()>& insert) {
        const int indiceNumero = Cab(kEdiNumero)->Index();
        const int indiceEjercicio = Cab(kEdiEjercicio)->Index();
        RunInTransaction(*m_connection, [&] {
            // A value other than 0 came from AsignarNumero or from the user, and then the counter
            // is not touched here. With 0, drawing the number and inserting the row share one
            // transaction.
            if (values[indiceNumero].ToInt() == 0) {
                const int ejercicio = values[indiceEjercicio].ToInt();
                d->ejercicios->SelectByPKOrRaise(Variant(ejercicio));
                values[indiceNumero] = Variant(d->ejercicios->NextNumeroAsiento());
            }
            insert();
        });
    };
    cab->AfterPost = [this](TDataSet*) {
        // The reserved number now belongs to a stored header, so it is forgotten and not given
        // back to the counter.
        d->reservaEjercicio = 0;
        d->reservaNumero = 0;
        // A line's Before handlers cause this save through GuardarCabecera. Reopening the lines at
        // that point would replace the very record about to be inserted, edited or deleted, so
        // only the remembered key is brought up to date.
        if (d->repostando) {
            // Saved for a line of its own: the lines shown are its lines.
            d->lineasEjercicio = Cab(kEdiEjercicio)->AsInteger();
            d->lineasNumero = Cab(kEdiNumero)->AsInteger();
        } else {
            AbrirLineasSiCambia();
        }
    };
    cab->BeforeDelete = [this](TDataSet*) {
        const int origen = Cab(QStringLiteral("Origen"))->AsInteger();
        const QString documento = Cab(QStringLiteral("OrigenDocumento"))->AsString().trimmed();
        // Origen 1 or 2 with a document means the entry belongs to a sales or purchase invoice,
        // and it cannot be deleted from here. Without a document number the link is not
        // considered.
        if ((origen == 1 || origen == 2) && !documento.isEmpty())
            throw EStop(QStringLiteral("No es posible borrar este asiento porque esta vinculado con: ") +
                        (origen == 1 ? QStringLiteral("Factura Ventas") : QStringLiteral("Factura Compras")) + QStringLiteral(": ") +
                        Cab(QStringLiteral("OrigenDocumento"))->AsString());
        // The lines go first, each through AntesDeBorrarLinea, which must not save the header
        // meanwhile.
        TEdiBandera borrando(d->borrandoAsiento);
        // If the lines were not all removed, the header stays too.
        if (!kxDeleteDetail(m_cabecera->DataSet(), m_lineas->DataSet())) throw EAbort(QString());
    };
    cab->AfterDelete = [this](TDataSet*) { RecargarLineas(); };
    // Runs before the cancel because the Insert state, which tells a new header from an edited
    // one, is gone afterwards.
    cab->BeforeCancel = [this](TDataSet*) {
        if (m_cabecera->GetState() == TDataSetState::Insert) DevolverNumeroReservado();
    };
    cab->AfterCancel = [this](TDataSet*) { RecargarLineas(); };
    // Also fires on moves that end on the same entry; the key comparison in AbrirLineasSiCambia
    // avoids reading the same lines again.
    cab->AfterScroll = [this](TDataSet*) { AbrirLineasSiCambia(); };

    // A number typed in the header acts as a jump to that entry; values set by the component do
    // not.
    Cab(kEdiNumero)->OnChange = [this](TField* field) {
        if (d->interno) return;
        IrAlNumero(field->AsInteger());
    };
    Cab(kEdiEjercicio)->OnChange = [this](TField*) { CalcularPeriodo(); };
    // ValidarFecha can refuse the date or create the missing year, so that CambioFecha finds a
    // year for it when it stores Ejercicio.
    Cab(kEdiFecha)->OnValidate = [this](TField* field) { ValidarFecha(EdiFecha(field)); };
    Cab(kEdiFecha)->OnChange = [this](TField* field) { CambioFecha(EdiFecha(field)); };
    Cab(kEdiTipo)->OnValidate = [this](TField*) {
        if (d->interno) return;
        // Answering no aborts the assignment, so the type stays as it was and CambioTipo does not
        // run.
        if (!ConfirmYesNo(QStringLiteral("¿Confirma el cambio de Tipo de Asiento?"), QString(), 3)) throw EAbort(QString());
    };
    Cab(kEdiTipo)->OnChange = [this](TField* field) {
        if (d->interno) return;
        CambioTipo(field->AsInteger());
    };
    if (TkxFieldAnnex* annex = GetFieldAnnex(Cab(QStringLiteral("OrigenDocumento"))))
        annex->OnEditButton = [this](TkxFieldAnnex*) { AbrirDocumentoOrigen(); };
}

// Acts on a typed number. On a header being edited the edit is cancelled, and the entry with that
// number opens or a warning says there is none. On a new header an existing number drops the new
// header and opens that entry, while a free one stays as the number to be used.
void TpcEdicionAsientos::IrAlNumero(int numero)
{
    const TDataSetState st = m_cabecera->GetState();
    if (st != TDataSetState::Edit && st != TDataSetState::Insert) return;
    // Clearing the number of a new header just returns it to automatic numbering.
    if (st == TDataSetState::Insert && numero == 0) return;
    // Read before any Cancel, which would restore or drop the record it comes from.
    const int ejercicio = Cab(kEdiEjercicio)->AsInteger();
    // The search uses a component of its own, so the header in the middle of an edit is not
    // disturbed.
    if (!d->busqueda) d->busqueda = CreateDataComponent<TdcZEVAsientosCab>(this, m_connection);
    const Variant clave = VarArrayOf({Variant(ejercicio), Variant(numero)});
    const bool existe = d->busqueda->SelectByPK(clave);
    d->busqueda->Close();
    if (st == TDataSetState::Edit) {
        m_cabecera->Cancel();
        if (existe) {
            AbrirAsiento(clave);
        } else {
            ShowWarning(kNumeroInexistente + QString::number(numero));
            if (EnfocarNumero) EnfocarNumero();
        }
        return;
    }
    // A new header: an existing number moves there, another is kept.
    if (existe) {
        m_cabecera->Cancel();
        AbrirAsiento(clave);
    }
}

// Checks a date before it is stored. An empty date passes. Otherwise a year must hold it, the next
// one being created if possible; the year and the type must accept it; and an entry with lines
// must stay in its year.
void TpcEdicionAsientos::ValidarFecha(const QDate& fecha)
{
    if (!fecha.isValid()) return;
    // With false as first argument a missing year comes back as 0, which is handled here by trying
    // to create it.
    int ejercicio = d->buscarEjercicio->Buscar(false, EdiDia(fecha));
    if (ejercicio == 0) {
        CrearEjercicioSiguiente(fecha);
        // Searched again and not assumed, because CrearEjercicioSiguiente gives up without an
        // error when the date does not fit.
        ejercicio = d->buscarEjercicio->Buscar(false, EdiDia(fecha));
        if (ejercicio == 0) RaiseNoExisteEjercicio(fecha);
    }
    d->ejercicios->ComprobarFechaAsiento(ejercicio, Cab(kEdiTipo)->AsInteger(), fecha);
    // The lines carry the year in their key, so moving the header to another year would part it
    // from them.
    if (HayLineas() && ejercicio != Cab(kEdiEjercicio)->AsInteger())
        throw EStop(QStringLiteral("No es posible cambiar la fecha de un asiento con líneas, si esta fecha supone un cambio de "
                                   "ejercicio. \r\n\r\nNOTA: Si desea cambiar un asiento de ejercicio, duplique el asiento con "
                                   "la acción Asiento-Duplicar (o pulse ctrl+D) "));
}

// Adds the year after the first active one, if that one opens on 1 January and the date falls in
// the new year. With 2030 as first active year, a day in 2031 stores year 2031; a day in 2032
// cancels the new record, and ValidarFecha then reports that no year exists.
void TpcEdicionAsientos::CrearEjercicioSiguiente(const QDate& fecha)
{
    if (!d->primerEjercicio) d->primerEjercicio = new TNURBuscarPrimerEjercicioActivo(this, m_connection);
    const int primero = d->primerEjercicio->Buscar();
    if (primero == 0 || !d->ejercicios->SelectByPK(Variant(primero))) return;
    const QDate apertura = EdiFecha(d->ejercicios->FieldByName(QStringLiteral("FechaApertura")));
    const QDate cierre = EdiFecha(d->ejercicios->FieldByName(QStringLiteral("FechaCierre")));
    if (!apertura.isValid() || apertura.day() != 1 || apertura.month() != 1) return;
    // Both dates are taken before AppendRecord leaves the record of the existing year.
    const QDate nuevaApertura = apertura.addYears(1);
    const QDate nuevoCierre = cierre.addYears(1);
    d->ejercicios->AppendRecord();
    d->ejercicios->FieldByName(kEdiEjercicio)->SetAsInteger(primero + 1);
    d->ejercicios->FieldByName(QStringLiteral("FechaApertura"))->SetAsDateTime(EdiDia(nuevaApertura));
    d->ejercicios->FieldByName(QStringLiteral("FechaCierre"))->SetAsDateTime(EdiDia(nuevoCierre));
    if (fecha >= nuevaApertura && fecha <= nuevoCierre) d->ejercicios->Post();
    else d->ejercicios->Cancel();
}

// Follows a change of date: stores the matching year, remembers the date for the next new entry
// and recalculates the period. When the user made the change and the entry has lines linked to
// invoices, it offers to go through those invoices.
void TpcEdicionAsientos::CambioFecha(const QDate& fecha)
{
    if (!fecha.isValid()) return;
    {
        // The guard has its own block so that the later test of d->interno sees the value set by
        // the caller. With the guard still in force, the question about invoices would never be
        // reached.
        TEdiBandera interno(d->interno);
        Cab(kEdiEjercicio)->SetAsInteger(d->buscarEjercicio->Buscar(true, EdiDia(fecha)));
    }
    m_ultimaFecha = fecha;
    CalcularPeriodo();
    if (d->interno || !HayLineas()) return;
    if (!d->lineasFacturas) d->lineasFacturas = new TNURBuscarLineasVinculadasAFacturas(this, m_connection);
    if (d->lineasFacturas->Contar(Cab(kEdiEjercicio)->AsInteger(), Cab(kEdiNumero)->AsInteger()) <= 0) return;
    if (!ConfirmYesNo(QStringLiteral("Este Asiento contiene líneas vinculadas a Facturas. ¿Desea revisar la fecha de las facturas?")))
        return;
    m_lineas->First();
    while (!m_lineas->Eof()) {
        // Lines without an invoice number are passed over, which avoids the message
        // VerRegistroFactura shows for a line with no book.
        if (Lin(kEdiFacturaNumero)->AsInteger() != 0) VerRegistroFactura();
        m_lineas->Next();
    }
}

// Tipo 0 takes the opening date of the year and 2 its closing date; setting the date runs its
// handlers, which recalculate the period. Tipo 1 keeps the date and only needs the period. Other
// types change neither here.
void TpcEdicionAsientos::CambioTipo(int tipo)
{
    int anyo = Cab(kEdiEjercicio)->AsInteger();
    // A header without Ejercicio uses the calendar year of its date as the year to look up.
    if (anyo == 0) anyo = EdiFecha(Cab(kEdiFecha)).year();
    if (tipo == 1) {
        CalcularPeriodo();
        return;
    }
    if ((tipo == 0 || tipo == 2) && d->ejercicios->SelectByPK(Variant(anyo)))
        Cab(kEdiFecha)->SetValue(d->ejercicios->FieldByName(tipo == 0 ? QStringLiteral("FechaApertura") : QStringLiteral("FechaCierre"))->Value());
}

// Sets Mes from the type, the date and the limits of the year. It does nothing unless the header
// is being edited, since it writes to a field.
void TpcEdicionAsientos::CalcularPeriodo()
{
    if (!EdiEditando(m_cabecera)) return;
    TEdiBandera interno(d->interno);
    TField* mes = Cab(QStringLiteral("Mes"));
    if (d->ejercicios->SelectByPK(Variant(Cab(kEdiEjercicio)->AsInteger()))) {
        mes->SetAsInteger(GetPeriodoAsiento(Cab(kEdiTipo)->AsInteger(), EdiFecha(d->ejercicios->FieldByName(QStringLiteral("FechaCierre"))),
                                            EdiFecha(d->ejercicios->FieldByName(QStringLiteral("FechaApertura"))),
                                            EdiFecha(Cab(kEdiFecha))));
    } else {
        // The year was not found, so there are no limits to work from, and Mes takes the fixed
        // value 99.
        mes->SetAsInteger(99);
    }
}

// Draws a number at once instead of waiting for the save. The number is remembered as reserved
// until the header is posted, which keeps it, or cancelled, which tries to return it.
void TpcEdicionAsientos::AsignarNumero()
{
    if (m_cabecera->GetState() != TDataSetState::Insert) return;
    // Without the flag, setting Numero would run IrAlNumero and look for an entry with the new
    // number.
    TEdiBandera interno(d->interno);
    if (Cab(kEdiEjercicio)->AsInteger() == 0)
        Cab(kEdiEjercicio)->SetAsInteger(d->buscarEjercicio->Buscar(true, Cab(kEdiFecha)->AsDateTime()));
    const int ejercicio = Cab(kEdiEjercicio)->AsInteger();
    d->ejercicios->SelectByPKOrRaise(Variant(ejercicio));
    // A number drawn earlier for this same header is given back first, so at most one is held at a
    // time.
    DevolverNumeroReservado();
    const int numero = d->ejercicios->NextNumeroAsiento();
    Cab(kEdiNumero)->SetAsInteger(numero);
    d->reservaEjercicio = ejercicio;
    d->reservaNumero = numero;
    m_ultimaCuenta.clear();
    m_ultimoConcepto.clear();
    m_ultimoDocumento.clear();
    m_ultimoImporte = Money();
}

bool TpcEdicionAsientos::AsignarNumeroActivo() const
{
    return m_cabecera->GetState() == TDataSetState::Insert;
}

// Undoes a reservation. If 41 is reserved and the counter still stands on 41, it goes back to 40.
// If someone drew 42 meanwhile, the WHERE matches no row, the counter stays at 42 and 41 is left
// unused.
void TpcEdicionAsientos::DevolverNumeroReservado()
{
    if (d->reservaNumero == 0) return;
    // The reservation is copied and cleared before the update, so a second call has nothing to
    // return and cannot lower the counter twice.
    const int ejercicio = d->reservaEjercicio;
    const int numero = d->reservaNumero;
    d->reservaEjercicio = 0;
    d->reservaNumero = 0;
    // Only while no later number was drawn: the counter still stands on it.
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQLText(QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = ContadorAsientos - 1 WHERE Empresa = :PARAM_EMPRESA "
                                "AND Ejercicio = :PARAM_EJERCICIO AND ContadorAsientos = :PARAM_NUMERO"));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
    q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsInteger(numero);
    RunInTransaction(*m_connection, [&] { q.ExecSQL(); });
}

// The lines are opened explicitly, because the scroll handler skips them when the key has not
// changed. Refrescar relies on this to reread the same entry.
void TpcEdicionAsientos::AbrirAsiento(const Variant& clave)
{
    m_cabecera->SelectByPK(clave);
    AbrirLineas(EjercicioCabecera(), NumeroCabecera());
}

void TpcEdicionAsientos::AbrirAsiento(int ejercicio, int numero)
{
    AbrirAsiento(VarArrayOf({Variant(ejercicio), Variant(numero)}));
}

// Loads the lines of a key and everything that depends on them: totals, the values repeated with a
// dot, and the labels. It rereads even when the key is the one already open.
void TpcEdicionAsientos::AbrirLineas(int ejercicio, int numero)
{
    // The key is recorded before the select, so AbrirLineasSiCambia has the current one to compare
    // with from here on.
    d->lineasEjercicio = ejercicio;
    d->lineasNumero = numero;
    // Ordered by Linea, which IrALinea needs in order to stop at the right row.
    m_lineas->SelectWhere({kEdiEjercicio, kEdiNumero}, 0, kEdiLinea, VarArrayOf({Variant(ejercicio), Variant(numero)}),
                          VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    m_ultimaCuenta.clear();
    CalcularTotales();
    m_lineas->First();
    if (HayLineas()) {
        // The first line supplies the concept and document proposed for new lines, until the user
        // types others.
        m_ultimoConcepto = Lin(kEdiConcepto)->AsString();
        m_ultimoDocumento = Lin(kEdiDocumento)->AsString();
    } else {
        m_ultimoConcepto.clear();
        m_ultimoDocumento.clear();
    }
    Rotulos();
}

// Leaves a line in edit alone, since reopening would lose it. An empty header is given the key -1,
// -1, the same one used before an insert, so repeated calls with no header read nothing again.
void TpcEdicionAsientos::AbrirLineasSiCambia()
{
    if (!m_cabecera->GetActive() || EdiEditando(m_lineas)) return;
    const int ejercicio = m_cabecera->IsEmpty() ? -1 : Cab(kEdiEjercicio)->AsInteger();
    const int numero = m_cabecera->IsEmpty() ? -1 : Cab(kEdiNumero)->AsInteger();
    if (ejercicio != d->lineasEjercicio || numero != d->lineasNumero || !m_lineas->GetActive()) AbrirLineas(ejercicio, numero);
}

// Unlike AbrirLineasSiCambia it compares nothing: after a delete or a cancel the lines may have
// changed under the same key.
void TpcEdicionAsientos::RecargarLineas()
{
    const bool hay = m_cabecera->GetActive() && !m_cabecera->IsEmpty();
    AbrirLineas(hay ? Cab(kEdiEjercicio)->AsInteger() : -1, hay ? Cab(kEdiNumero)->AsInteger() : -1);
}

// Rereads header and lines and returns to the same line by its number, because its position may
// have moved when lines were added or removed.
void TpcEdicionAsientos::Refrescar()
{
    const int linea = HayLineas() ? Lin(kEdiLinea)->AsInteger() : 0;
    TDisableControlsScope sinControles(m_lineas->DataSet());
    const Variant clave = VarArrayOf({Variant(EjercicioCabecera()), Variant(NumeroCabecera())});
    AbrirAsiento(clave);
    IrALinea(linea);
}

void TpcEdicionAsientos::IrALinea(int linea)
{
    if (!HayLineas()) return;
    m_lineas->First();
    while (!m_lineas->Eof() && Lin(kEdiLinea)->AsInteger() < linea) m_lineas->Next();
    if (m_lineas->Eof()) m_lineas->Last();
}

// Asks for the totals by the key of the entry and does not walk the lines, so the cursor stays
// where it is. With no header the figures are zero. Diferencia is debe minus haber: positive means
// haber is short.
void TpcEdicionAsientos::CalcularTotales()
{
    Money debe, haber;
    const bool hay = m_cabecera->GetActive() && !m_cabecera->IsEmpty();
    if (hay) d->totales->GetTotales(Cab(kEdiEjercicio)->AsInteger(), Cab(kEdiNumero)->AsInteger(), debe, haber);
    SetVariable(kEdiTotalDebe, Variant(debe));
    SetVariable(kEdiTotalHaber, Variant(haber));
    SetVariable(kEdiDiferencia, Variant(debe - haber));
}

// Saves the cell, the line and the header in that order, then diagnoses the entry and, if asked,
// marks it. It returns true whenever it returns at all; an exception from a save or from the
// diagnosis skips the marking.
bool TpcEdicionAsientos::PasarAlDiario(bool marcar)
{
    if (GuardarVentana) GuardarVentana();
    if (EdiEditando(m_lineas)) m_lineas->Post();
    if (EdiEditando(m_cabecera)) m_cabecera->Post();
    // Remembered by number because the diagnosis uses this same lines dataset and may leave its
    // cursor elsewhere.
    const int linea = HayLineas() ? Lin(kEdiLinea)->AsInteger() : 0;
    TDisableControlsScope sinControles(m_lineas->DataSet());
    d->diagnosis->Diagnosticar(true);
    if (marcar) {
        // Lets the marking get past the header handlers that stop or question a user's change.
        TEdiBandera interno(d->interno);
        d->diagnosis->MarcarDiario();
    }
    IrALinea(linea);
    return true;
}

bool TpcEdicionAsientos::PasarAlBorrador()
{
    // Only a user with the right to the restricted areas, whoever asks.
    const TkxSession& s = Session();
    // The right is checked only when a user has logged in; a session without a login is not
    // stopped here.
    if (s.UserLoggedIn && !s.UserRestrictedAreaAccess) throw EStop(kSinPermiso);
    if (!ConfirmYesNo(QStringLiteral("¿Confirmar pasar el asiento al Borrador?"))) return false;
    TDisableControlsScope sinControles(m_lineas->DataSet());
    // The entry is in the diario, so BeforeEdit would refuse to change the header without this
    // flag.
    TEdiBandera interno(d->interno);
    const int linea = HayLineas() ? Lin(kEdiLinea)->AsInteger() : 0;
    // Diagnosis and marking share one transaction, so a failure in either leaves the stored entry
    // as it was.
    RunInTransaction(*m_connection, [&] {
        d->diagnosis->DiagnosticarBorrador(true);
        d->diagnosis->MarcarBorrador();
    });
    IrALinea(linea);
    return true;
}

// Gives the question to ask before deleting a header or a line. For an entry in the diario it
// shows the notice and aborts in both cases, so there is no question to answer.
void TpcEdicionAsientos::GetPreguntaBorrado(const TDataSet* dataSet, QString& pregunta)
{
    if (EnDiario()) {
        Info(kAsientoEnElDiario);
        throw EAbort(QString());
    }
    if (dataSet == m_cabecera->DataSet()) GetDeleteHeaderMessage(HayLineas() ? m_lineas->DataSet()->RecordCount() : 0, pregunta);
    else pregunta = QStringLiteral("¿Borrar Línea?");
}

void TpcEdicionAsientos::AbrirDocumentoOrigen()
{
    const QString documento = Cab(QStringLiteral("OrigenDocumento"))->AsString().trimmed();
    if (documento.isEmpty()) return;
    // Indexed by Origen. Position 0 has no window and only fills the place, so that the codes 1 to
    // 7 can be used directly.
    static const char* const ventanas[] = {nullptr,     "TqzVE402", "TqzPV402", "TqzCA601", "TqzCA401",
                                           "TqzCA640", "TqzCA340", "TqzZEV516"};
    const int origen = Cab(QStringLiteral("Origen"))->AsInteger();
    // Must match the length of the table above; adding a window means raising this limit too.
    if (origen < 1 || origen > 7) return;
    if (AbrirModulo) AbrirModulo(QString::fromLatin1(ventanas[origen]), Variant(Cab(QStringLiteral("OrigenDocumento"))->AsString()));
}

// ------------------------------------------------------------ the lines

void TpcEdicionAsientos::InstalarLineas()
{
    TDataSet* lin = m_lineas->DataSet();
    lin->BeforeInsert = [this, lin](TDataSet*) {
        // With the grid sorted by another column, the current line says nothing about the highest
        // number. The sort is dropped and the cursor goes to the last line before NextLineNumber
        // reads from it.
        if (!lin->SortText().isEmpty()) {
            ClearDataSetSort(lin);
            lin->Last();
        }
        d->lineaNueva = NextLineNumber(Lin(kEdiLinea));
        // The header has to be stored, and so numbered, before a line can take its key.
        GuardarCabecera();
    };
    m_lineas->OnNewRecordHandler = [this](TkxDataComponent*) {
        // Setting Importe fires its handler, but the totals without the line are not taken until
        // AfterInsert. Without this flag the live totals would be rebuilt from the figures of the
        // line edited before.
        TEdiBandera nuevo(d->nuevoRegistro);
        Lin(kEdiLinea)->SetAsInteger(d->lineaNueva);
        Lin(kEdiImporte)->SetAsCurrency(Money());
    };
    lin->AfterInsert = [this](TDataSet*) {
        LimpiarCifrasCuenta();
        GuardarTotales();
    };
    lin->BeforeEdit = [this](TDataSet*) { GuardarCabecera(); };
    lin->AfterEdit = [this](TDataSet*) {
        MostrarSaldoCuenta();
        // Taken once the edit has begun and before the user changes anything, so the amounts read
        // are still the stored ones.
        GuardarTotales();
        MostrarModelo();
    };
    lin->BeforePost = [this](TDataSet*) {
        // Saving a line that carries a Punteo mark removes the mark and FechaValor along with it.
        if (Lin(QStringLiteral("Punteo"))->AsInteger() > 0) {
            Lin(QStringLiteral("Punteo"))->SetAsInteger(0);
            Lin(QStringLiteral("FechaValor"))->Clear();
        }
    };
    lin->AfterPost = [this](TDataSet*) { DespuesDeGuardarLinea(); };
    // Totals were moving while the user typed; the values kept at the start of the edit are put
    // back without asking for them again.
    lin->AfterCancel = [this](TDataSet*) {
        LimpiarCifrasCuenta();
        SetVariable(kEdiTotalDebe, Variant(d->debeInicio));
        SetVariable(kEdiTotalHaber, Variant(d->haberInicio));
        SetVariable(kEdiDiferencia, Variant(d->debeInicio - d->haberInicio));
    };
    lin->BeforeDelete = [this](TDataSet*) { AntesDeBorrarLinea(); };
    lin->AfterDelete = [this](TDataSet*) {
        CalcularTotales();
        LimpiarCifrasCuenta();
    };
    lin->AfterScroll = [this](TDataSet*) { Rotulos(); };

    TField* cuenta = Lin(kEdiCuenta);
    cuenta->OnSetText = [this](TField*, const QString& texto) { TextoCuenta(texto); };
    cuenta->OnValidate = [this](TField* field) {
        // A model may supply only the beginning of an account. Such a value passes under this
        // flag, while a typed one must be a full subaccount that exists.
        if (d->cuentaInterna) return;
        const QString codigo = field->AsString();
        if (!codigo.isEmpty() && !IsSubcuenta(codigo)) throw EStop(QStringLiteral("Cuenta Incorrecta"));
        if (!codigo.isEmpty()) d->cuentas->SelectByPKOrRaise(Variant(codigo));
    };
    cuenta->OnChange = [this](TField*) { CambioCuenta(); };
    // A centre is optional, but one that is given must exist. The check also refreshes the
    // description shown, or blanks it.
    Lin(kEdiCentro)->OnValidate = [this](TField* field) {
        const QString centro = field->AsString().trimmed();
        if (centro.isEmpty()) {
            SetVariable(kEdiCentro, Variant::Null());
            return;
        }
        d->centros->SelectByPKOrRaise(Variant(centro));
        SetVariable(kEdiCentro, d->centros->FieldByName(QStringLiteral("Descripcion"))->Value());
    };
    // A single dot repeats the last concept. Any other text is stored and becomes the one a later
    // dot will repeat, including an empty text.
    Lin(kEdiConcepto)->OnSetText = [this](TField* field, const QString& texto) {
        if (texto.trimmed() == QLatin1String(".")) {
            field->SetAsString(m_ultimoConcepto);
        } else {
            field->SetAsString(texto);
            m_ultimoConcepto = texto;
        }
    };
    Lin(kEdiDocumento)->OnSetText = [this](TField* field, const QString& texto) {
        if (texto.trimmed() == QLatin1String(".")) {
            field->SetAsString(m_ultimoDocumento);
        } else {
            field->SetAsString(texto);
            m_ultimoDocumento = texto;
        }
    };
    // Stored in capitals, because the totals and the two amount columns compare Signo with exactly
    // D and H.
    Lin(kEdiSigno)->OnSetText = [](TField* field, const QString& texto) { field->SetAsString(texto.toUpper()); };
    // Rounds to the decimals of the active company, whatever the source of the amount: with 2
    // decimals 12.346 becomes 12.35. The inner change made by the rounding returns at once, and
    // this outer call then updates the totals, so they are worked out once from the rounded value.
    Lin(kEdiImporte)->OnChange = [this](TField* field) {
        if (d->enImporte) return;
        const Money importe = field->AsCurrency();
        const Money redondeado = RoundCurr(masters::RegistroEmpresaActiva().Decimales, importe);
        if (redondeado != importe) {
            TEdiBandera guarda(d->enImporte);
            field->SetAsCurrency(redondeado);
        }
        if (!d->nuevoRegistro) ActualizarTotalesLinea();
    };
    // Two columns over the same pair of fields. Typing 50 under CALDebe stores Signo D and Importe
    // 50; that column then shows 50 and CALHaber stays blank, because its handler gives a text
    // only when Signo is its own letter.
    for (const QString& nombre : {kEdiCALDebe, kEdiCALHaber}) {
        const QString signo = nombre == kEdiCALDebe ? QStringLiteral("D") : QStringLiteral("H");
        TField* f = Lin(nombre);
        f->OnSetText = [this, signo](TField*, const QString& texto) {
            if (d->enDebeHaber) return;
            TEdiBandera guarda(d->enDebeHaber);
            // Signo is set before Importe: the change of Importe recalculates the totals and needs
            // to know the side.
            Lin(kEdiSigno)->SetAsString(signo);
            Lin(kEdiImporte)->SetAsCurrency(TextToCurr(texto));
            // Read back from the field and not from the text, so that the amount remembered is the
            // rounded one.
            m_ultimoImporte = Lin(kEdiImporte)->AsCurrency();
        };
        f->OnGetText = [this, signo](TField*, QString& texto, bool mostrar) {
            texto.clear();
            if (Lin(kEdiSigno)->AsString() != signo) return;
            texto = mostrar ? Lin(kEdiImporte)->DisplayText() : Lin(kEdiImporte)->Text();
        };
    }
    if (TkxFieldAnnex* annex = GetFieldAnnex(Lin(kEdiDocumento)))
        annex->OnEditButton = [this](TkxFieldAnnex*) { BotonDocumento(); };
    if (TkxFieldAnnex* annex = GetFieldAnnex(Lin(kEdiFacturaNumero)))
        annex->OnEditButton = [this](TkxFieldAnnex*) { BotonFacturaNumero(); };
    InstalarModelo();
}

// Saves the header on behalf of a line. The flag tells the header's AfterPost to leave the lines
// dataset open as it is.
void TpcEdicionAsientos::GuardarCabecera()
{
    TEdiBandera repostando(d->repostando);
    m_lineas->RepostMaster();
}

// Turns what is typed into an account. A dot repeats the last one, blank clears it, and digits are
// expanded. If LongitudSubcuenta is 8, an expansion of 8 characters is stored at once, while one
// that stays at 3 opens the search, as does text that does not start with a digit.
void TpcEdicionAsientos::TextoCuenta(const QString& texto)
{
    TField* cuenta = Lin(kEdiCuenta);
    // Values set by the component are stored as they come, with no expansion and no search.
    if (d->cuentaInterna) {
        cuenta->SetAsString(texto);
        return;
    }
    const QString t = texto.trimmed();
    if (t == QLatin1String(".")) {
        cuenta->SetAsString(m_ultimaCuenta);
        return;
    }
    if (t.isEmpty()) {
        cuenta->Clear();
        return;
    }
    QString codigo = t;
    if (t.at(0).isDigit()) {
        codigo = ExpandirSubcuenta(t);
        if (codigo.length() >= LongitudSubcuenta()) {
            cuenta->SetAsString(codigo);
            // Updated only after the field is set: CambioCuenta runs inside that assignment and
            // compares the new account with the previous one.
            m_ultimaCuenta = codigo;
            return;
        }
    }
    QString elegida;
    // Closing the search without a choice, or having no search at all, aborts, so the field keeps
    // its value.
    if (!BuscarSubcuenta || !BuscarSubcuenta(codigo, elegida)) throw EAbort(QString());
    cuenta->SetAsString(elegida);
    m_ultimaCuenta = elegida;
}

// Follows a change of account: shows its name, proposes concept and document, drops a centre that
// no longer applies, shows the balances and applies the formula of the model.
void TpcEdicionAsientos::CambioCuenta()
{
    const QString cuenta = Lin(kEdiCuenta)->AsString();
    if (cuenta.isEmpty()) {
        SetVariable(QStringLiteral("CuentaTitulo"), Variant::Null());
        return;
    }
    // MostrarCuenta: the row is required.
    d->cuentas->SelectByPKOrRaise(Variant(cuenta));
    const QString titulo = d->cuentas->FieldByName(QStringLiteral("Titulo"))->AsString();
    const QString nombre = NombreCuentaCompleto(titulo, d->cuentas->FieldByName(QStringLiteral("NombreComercial"))->AsString());
    SetVariable(QStringLiteral("CuentaTitulo"), Variant(nombre));
    // Generated lines get concept, document and amount from GenerarLineasModelo, so nothing is
    // proposed for them.
    if (m_generando) return;

    const bool insertando = m_lineas->GetState() == TDataSetState::Insert;
    // Proposals are for a new line or for the only line of an entry; changing the account of one
    // line among several leaves its texts alone.
    if (insertando || m_lineas->DataSet()->RecordCount() == 1) {
        const QString propuesto = m_ultimoConcepto.trimmed().isEmpty() ? nombre : m_ultimoConcepto;
        const bool conModelo = Lin(kEdiModelo)->AsInteger() > 0;
        // 10000 is the number of the first line, which takes the account name as its concept even
        // if another concept was used before.
        if (Lin(kEdiLinea)->AsInteger() == 10000 && !titulo.isEmpty()) {
            m_ultimaCuenta = cuenta;
            Lin(kEdiConcepto)->SetAsString(nombre);
        } else if (cuenta != m_ultimaCuenta) {
            // A Diferencia of zero means the entry balances and a new operation begins, so the
            // account name is proposed. With 100 still to balance, the last concept is carried on,
            // or the name if there is none.
            Lin(kEdiConcepto)->SetAsString(Variable(kEdiDiferencia).IsZero() ? nombre : propuesto);
        } else {
            Lin(kEdiConcepto)->SetAsString(propuesto);
            if (conModelo) m_ultimaCuenta = cuenta;
        }
        Lin(kEdiDocumento)->SetAsString(m_ultimoDocumento);
    }
    // A centre is kept only while the account is an analytic one.
    if (!Lin(kEdiCentro)->AsString().isEmpty() && !IsCuentaAnalitica(cuenta)) Lin(kEdiCentro)->Clear();
    // Has to come before the formula, which reads CuentaDebe and CuentaHaber from Variables.
    MostrarSaldoCuenta();
    if (Lin(kEdiModelo)->AsInteger() > 0) AplicarFormulaCuenta();
}

void TpcEdicionAsientos::MostrarSaldoCuenta()
{
    // A line being inserted is accepted even if the dataset still counts as empty, as with the
    // first line of an entry.
    const QString cuenta = HayLineas() || m_lineas->GetState() == TDataSetState::Insert ? Lin(kEdiCuenta)->AsString() : QString();
    if (cuenta.isEmpty()) {
        LimpiarCifrasCuenta();
        return;
    }
    Money debe, haber;
    d->saldoCuenta->GetSaldo(CurrentCompany(), cuenta, debe, haber);
    SetVariable(QStringLiteral("CuentaDebe"), Variant(debe));
    SetVariable(QStringLiteral("CuentaHaber"), Variant(haber));
    SetVariable(QStringLiteral("CuentaSaldo"), Variant(debe - haber));
}

// Records the totals at the start of an edit, and the same totals less the line's own amount. With
// totals 100 and 60 and a line of D 40, the figures without the line are 60 and 60.
void TpcEdicionAsientos::GuardarTotales()
{
    d->debeInicio = Variable(kEdiTotalDebe);
    d->haberInicio = Variable(kEdiTotalHaber);
    d->debeSinLinea = d->debeInicio;
    d->haberSinLinea = d->haberInicio;
    const QString signo = Lin(kEdiSigno)->AsString();
    const Money importe = Lin(kEdiImporte)->AsCurrency();
    if (signo == QLatin1String("D")) d->debeSinLinea = d->debeSinLinea - importe;
    else if (signo == QLatin1String("H")) d->haberSinLinea = d->haberSinLinea - importe;
}

// Adds the line as it now stands to the totals without it, so repeated typing does not pile up.
// Following the figures in GuardarTotales, changing 40 to 70 gives 130 and 60, with a Diferencia
// of 70. A line without D or H counts on neither side.
void TpcEdicionAsientos::ActualizarTotalesLinea()
{
    Money debe = d->debeSinLinea;
    Money haber = d->haberSinLinea;
    const QString signo = Lin(kEdiSigno)->AsString();
    const Money importe = Lin(kEdiImporte)->AsCurrency();
    if (signo == QLatin1String("D")) debe = debe + importe;
    else if (signo == QLatin1String("H")) haber = haber + importe;
    SetVariable(kEdiTotalDebe, Variant(debe));
    SetVariable(kEdiTotalHaber, Variant(haber));
    SetVariable(kEdiDiferencia, Variant(debe - haber));
}

// What follows a saved line, in a fixed order: totals, the texts to propose next, the invoice, and
// then the remaining lines of the model. The invoice comes before the model because its figures
// feed the formulas.
void TpcEdicionAsientos::DespuesDeGuardarLinea()
{
    CalcularTotales();
    LimpiarCifrasCuenta();
    const bool cuadra = Variable(kEdiDiferencia).IsZero();
    // While the entry does not balance, or lines are being generated, the concept of a line with a
    // model is kept for the next one. Once the entry balances, the concept is forgotten.
    if (m_generando || !cuadra) {
        if (Lin(kEdiModelo)->AsInteger() > 0 && !Lin(kEdiConcepto)->AsString().isEmpty()) m_ultimoConcepto = Lin(kEdiConcepto)->AsString();
    } else {
        m_ultimoConcepto.clear();
    }
    if (!Lin(kEdiDocumento)->AsString().isEmpty()) m_ultimoDocumento = Lin(kEdiDocumento)->AsString();
    // EditarFacturaLinea saves the line again under this flag; without the test that save would
    // open the editor a second time.
    if (!d->interno) {
        const int libro = Lin(kEdiFacturaLibro)->AsInteger();
        if (libro == 1 || libro == 2) EditarFacturaLinea(libro == 2);
    }
    // Generation starts only from the last line of the entry, because new lines are numbered
    // onwards from it, and not from a line that is itself being generated.
    if (!m_generando && Lin(kEdiModelo)->AsInteger() > 0 &&
        Lin(kEdiLinea)->AsInteger() == d->ultimaLinea->Buscar(Lin(kEdiEjercicio)->AsInteger(), Lin(kEdiNumero)->AsInteger()))
        GenerarLineasModelo();
}

// Checks and releases what hangs on a line before it is deleted. A linked bill is left pending,
// and a linked invoice can stop the deletion with an exception, by its closed period, by cancelled
// bills or by its SII record.
void TpcEdicionAsientos::AntesDeBorrarLinea()
{
    const int efecto = Lin(QStringLiteral("Efecto"))->AsInteger();
    if (efecto != 0) DejarEfectoPendiente(efecto);
    const int factura = Lin(kEdiFacturaNumero)->AsInteger();
    if (factura != 0) {
        if (!d->facturas) d->facturas = CreateDataComponent<TdcZEVFacturasCab>(this, m_connection);
        const int ejercicio = Lin(kEdiEjercicio)->AsInteger();
        const int libro = EdiLibroDe(Lin(kEdiFacturaLibro)->AsInteger());
        // If the invoice is no longer there, none of its checks apply and the line can go.
        if (d->facturas->SelectByPK(VarArrayOf({Variant(ejercicio), Variant(libro), Variant(factura)}))) {
            d->facturas->ComprobarPeriodoCerrado();
            TkxQuery q;
            q.SetConnection(m_connection);
            q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE Empresa = :PARAM_EMPRESA AND FraContableEjercicio = "
                                        ":PARAM_EJERCICIO AND FraContableLibro = :PARAM_LIBRO AND FraContableNumero = :PARAM_NUMERO "
                                        "AND Cancelado = 1"));
            q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
            q.ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
            q.ParamByName(QStringLiteral("PARAM_LIBRO")).SetAsInteger(libro);
            q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsInteger(factura);
            q.Open();
            const int cancelados = q.Fields()[0]->AsInteger();
            q.Close();
            // One bill with Cancelado set is enough to stop the deletion.
            if (cancelados > 0) throw EStop(QStringLiteral("No es posible borrar porque la Factura tiene efectos Cancelados"));
            if (d->facturas->RegistradaEnSII()) {
                const TAnularRegistroSII& anular = AnularRegistroSII();
                // The SII record has to be annulled first. If no function is installed for it, or
                // it reports failure, the line is not deleted.
                if (!anular || !anular(ejercicio, Lin(kEdiNumero)->AsInteger(), Lin(kEdiLinea)->AsInteger())) throw EAbort(QString());
            }
        }
    }
    if (!d->borrandoAsiento) GuardarCabecera();
    GuardarTotales();
}

void TpcEdicionAsientos::DejarEfectoPendiente(int efecto)
{
    if (!d->efectos) d->efectos = CreateDataComponent<portfolio::TdcEfectos>(this, m_connection);
    if (d->efectos->SelectByPK(Variant(efecto))) d->efectos->DejarPendienteDesdeApunte();
}

// Refreshes the labels for the current line. Anything not found, or an empty set of lines, blanks
// the label, so no text of the previous line is left on show.
void TpcEdicionAsientos::Rotulos()
{
    // On another row the column last left no longer says which way the user is moving.
    d->ultimaColumna = -1;
    const bool hay = HayLineas();
    QString nombre;
    if (hay) d->nombreCuenta->GetNombre(Lin(kEdiCuenta)->AsString(), nombre);
    SetVariable(QStringLiteral("CuentaTitulo"), nombre.isEmpty() ? Variant::Null() : Variant(nombre));
    SetVariable(kEdiModelo, hay ? Variant(DescripcionModelo(Lin(kEdiModelo)->AsInteger())) : Variant::Null());
    QString centro;
    if (hay && !Lin(kEdiCentro)->AsString().isEmpty() && d->centros->SelectByPK(Variant(Lin(kEdiCentro)->AsString())))
        centro = d->centros->FieldByName(QStringLiteral("Descripcion"))->AsString();
    SetVariable(kEdiCentro, centro.isEmpty() ? Variant::Null() : Variant(centro));
}

// Puts a line next to the current one, stored at once with Signo D. A number of 0 or less means
// nothing was inserted. Otherwise the entry is read again, so that the line appears in its place
// by number, and the cursor goes to it.
void TpcEdicionAsientos::InsertarLinea()
{
    if (!HayLineas()) return;
    int numero = -1;
    {
        TDisableControlsScope sinControles(m_lineas->DataSet());
        numero = InsertLineBetween(Lin(kEdiLinea), false);
        if (numero > 0) {
            Lin(kEdiSigno)->SetAsString(QStringLiteral("D"));
            m_lineas->Post();
        }
    }
    if (numero > 0) {
        Refrescar();
        IrALinea(numero);
    }
}

void TpcEdicionAsientos::AbrirFichaCuenta()
{
    if (AbrirModulo) AbrirModulo(QStringLiteral("TqzZEV511"), Variant(Lin(kEdiCuenta)->AsString()));
}

void TpcEdicionAsientos::AbrirExtracto()
{
    const QString cuenta = Lin(kEdiCuenta)->AsString();
    if (cuenta.isEmpty() || !AbrirModulo) return;
    // For an entry in the diario the whole line key is passed along with the account; for one in
    // the Borrador, just the account.
    if (EnDiario())
        AbrirModulo(QStringLiteral("TqzZEV531"), VarArrayOf({Variant(cuenta), Lin(kEdiEjercicio)->Value(), Lin(kEdiNumero)->Value(),
                                                              Lin(kEdiLinea)->Value()}));
    else AbrirModulo(QStringLiteral("TqzZEV531"), Variant(cuenta));
}

// ------------------------------------------------------------ invoices and bills

void TpcEdicionAsientos::EditarFacturaLinea(bool emitida)
{
    // Under this flag the save comes from the component, such as the one at the end of this
    // method, and the user has nothing to fill in.
    if (d->interno) return;
    const bool borrador = !EnDiario();
    // Account and document are demanded only while the entry is in the Borrador, when they can
    // still be completed.
    if (borrador) {
        for (const QString& campo : {kEdiCuenta, kEdiDocumento})
            if (Lin(campo)->AsString().trimmed().isEmpty())
                RaiseFieldError(Lin(campo), QStringLiteral("No puede quedarse sin rellenar."), Lin(kEdiLinea));
    }
    // Cleared before the editor is called, so that without an editor the model formulas see no
    // figures of an earlier invoice.
    LimpiarCifrasFactura(m_cifras);
    TFacturaLineaAsiento factura;
    factura.Emitida = emitida;
    factura.Ejercicio = Cab(kEdiEjercicio)->AsInteger();
    factura.Numero = Cab(kEdiNumero)->AsInteger();
    factura.Estado = Cab(kEdiEstado)->AsInteger();
    const QString signo = Lin(kEdiSigno)->AsString();
    const Money importe = Lin(kEdiImporte)->AsCurrency();
    // The sign says whether the line goes the usual way for its book. An issued invoice on D with
    // 121 gives 121, and on H gives -121; for a received one it is the other way round.
    const QString ladoPositivo = emitida ? QStringLiteral("D") : QStringLiteral("H");
    factura.Importe = signo == ladoPositivo ? importe : -importe;
    int tipoIVA = 0, cartera = 0, libro = 0;
    // The model line can supply the IVA type and whether there is a portfolio; without one the
    // editor gets the defaults of the structure.
    if (ModeloLineaActual(cartera, libro, &tipoIVA)) {
        if (tipoIVA >= 1) factura.TipoIVA = tipoIVA;
        factura.Cartera = cartera > 0;
    }
    factura.Fecha = EdiFecha(Cab(kEdiFecha));
    factura.Documento = Lin(kEdiDocumento)->AsString();
    factura.Cuenta = Lin(kEdiCuenta)->AsString();
    factura.FacturaNumero = Lin(kEdiFacturaNumero)->AsInteger();
    const TEditorFacturaLinea& editor = EditorFacturaLinea();
    if (!editor) return;
    editor(factura);
    m_cifras = factura.Cifras;
    // 2 for issued, 1 for received and 0 when the editor returns no invoice, so a line left
    // without a number also loses its book.
    const int nuevoLibro = factura.FacturaNumero != 0 ? (emitida ? 2 : 1) : 0;
    // With book and number unchanged, the line is not saved again.
    if (nuevoLibro == Lin(kEdiFacturaLibro)->AsInteger() && factura.FacturaNumero == Lin(kEdiFacturaNumero)->AsInteger()) return;
    // The Post below runs DespuesDeGuardarLinea, which must not open the editor again.
    TEdiBandera interno(d->interno);
    if (!EdiEditando(m_lineas)) m_lineas->Edit();
    Lin(kEdiFacturaLibro)->SetAsInteger(nuevoLibro);
    if (factura.FacturaNumero != 0) Lin(kEdiFacturaNumero)->SetAsInteger(factura.FacturaNumero);
    else Lin(kEdiFacturaNumero)->Clear();
    m_lineas->Post();
}

void TpcEdicionAsientos::VerRegistroFactura()
{
    const int libro = Lin(kEdiFacturaLibro)->AsInteger();
    if (libro == 0) {
        ShowMessageKind(QStringLiteral("Esta línea no tiene ninguna factura vinculada"), QString(), TMsgDlgType::mtInformation);
        return;
    }
    // Any book other than 1 is treated as the issued one.
    EditarFacturaLinea(libro != 1);
}

void TpcEdicionAsientos::BotonFacturaNumero()
{
    {
        // If saving the window posts the line, this keeps DespuesDeGuardarLinea from opening the
        // editor, which is opened once below.
        TEdiBandera interno(d->interno);
        if (GuardarVentana) GuardarVentana();
    }
    const int libro = Lin(kEdiFacturaLibro)->AsInteger();
    if (libro == 1 || libro == 2) EditarFacturaLinea(libro == 2);
}

// Goes through the lines that have a book but no invoice number yet and opens the editor for each,
// ending on the first line.
void TpcEdicionAsientos::RegistrarFacturasPendientes()
{
    if (!HayLineas()) return;
    m_lineas->First();
    while (!m_lineas->Eof()) {
        const int libro = Lin(kEdiFacturaLibro)->AsInteger();
        if (libro > 0 && Lin(kEdiFacturaNumero)->AsInteger() == 0) EditarFacturaLinea(libro != 1);
        m_lineas->Next();
    }
    m_lineas->First();
}

// Opens the window for choosing bills, then reloads the entry, offers the counterpart account for
// the last line and leaves a new line ready. The header is stored first, because the window
// receives its key.
void TpcEdicionAsientos::CancelarEfectos(int clase)
{
    if (m_cabecera->GetState() == TDataSetState::Browse) m_cabecera->Edit();
    if (EdiEditando(m_cabecera)) m_cabecera->Post();
    int cartera = 0, libro = 0;
    QString ventana;
    // With a model, cartera 2 chooses TqzCA642C and other values TqzCA642P, and clase is ignored.
    // Without one, clase 1 chooses TqzCA642C and 2 TqzCA642P, so the codes 1 and 2 are not
    // interchangeable between the two.
    if (Lin(kEdiModelo)->AsInteger() > 0) {
        ModeloLineaActual(cartera, libro);
        ventana = cartera == 2 ? QStringLiteral("TqzCA642C") : QStringLiteral("TqzCA642P");
    } else {
        ventana = clase == 1 ? QStringLiteral("TqzCA642C") : clase == 2 ? QStringLiteral("TqzCA642P") : QStringLiteral("TqzCA642");
    }
    const QString cuenta = Lin(kEdiCuenta)->AsString();
    // Looked up now, while the current line still exists; it may be cancelled once the window
    // closes.
    const QString contrapartida = cuenta.isEmpty() ? QString() : Contrapartida();
    TSeleccionEfectos seleccion;
    seleccion.Clase = ventana;
    seleccion.Ejercicio = Cab(kEdiEjercicio)->AsInteger();
    seleccion.Numero = Cab(kEdiNumero)->AsInteger();
    seleccion.Modelo = Lin(kEdiModelo)->AsInteger();
    seleccion.Cuenta = cuenta;
    if (!SeleccionarEfectos || !SeleccionarEfectos(seleccion)) return;
    // What the window saved stands; errors from here on are ignored.
    try {
        if (EdiEditando(m_lineas)) m_lineas->Cancel();
        AbrirAsiento(seleccion.Ejercicio, seleccion.Numero);
        m_lineas->Last();
        m_ultimaCuenta.clear();
        if (HayLineas()) {
            m_ultimoConcepto = Lin(kEdiConcepto)->AsString();
            m_ultimoDocumento = Lin(kEdiDocumento)->AsString();
        }
        // Any value other than zero would do: CambioCuenta then proposes the last concept and not
        // the account name. The next CalcularTotales puts the real figure back.
        SetVariable(kEdiDiferencia, Variant(Money::FromInt(1)));
        if (EnfocarColumna) EnfocarColumna(kEdiCuenta);
        QString elegida;
        // The search starts from the counterpart if one was found, otherwise from the text 57.
        if (BuscarSubcuenta && BuscarSubcuenta(contrapartida.isEmpty() ? QStringLiteral("57") : contrapartida, elegida) &&
            HayLineas()) {
            m_lineas->Edit();
            Lin(kEdiCuenta)->SetAsString(elegida);
            m_lineas->Post();
        }
        m_lineas->Append();
    } catch (const std::exception&) {
    }
}

void TpcEdicionAsientos::AbrirCarteraCuenta()
{
    const QString cuenta = Lin(kEdiCuenta)->AsString();
    if (cuenta.isEmpty() || !AbrirCartera) return;
    TCarteraCuenta cartera;
    cartera.Cuenta = cuenta;
    cartera.Documento = Lin(kEdiDocumento)->AsString();
    cartera.Importe = Lin(kEdiImporte)->AsCurrency();
    cartera.Fecha = EdiFecha(Cab(kEdiFecha));
    AbrirCartera(cartera);
}

// On a new line the button goes to the choice of bills. On a stored line that happens only while
// it has an account but no document and belongs to a numbered entry in the Borrador; otherwise the
// button opens the portfolio of the account.
void TpcEdicionAsientos::BotonDocumento()
{
    if (m_lineas->GetState() == TDataSetState::Insert) {
        CancelarEfectos(0);
        return;
    }
    if (!Lin(kEdiDocumento)->AsString().isEmpty() || EnDiario() || Lin(kEdiCuenta)->AsString().isEmpty() || NumeroCabecera() <= 0)
        AbrirCarteraCuenta();
    else CancelarEfectos(0);
}

// ------------------------------------------------------------ entry models

// One line of an entry model as read.
struct TEdicionLineaModelo {
    int Linea = 0;
    // Importe is text because it holds a formula, not an amount. Cuenta may be empty or just the
    // beginning of an account.
    QString Descripcion, Cuenta, Importe;
    // Signo 1 gives D and 2 gives H, while other values leave the line's sign as it is. Condicion
    // 1 drops the line when its amount comes to zero.
    int Signo = 0, LibroFras = 0, TipoIVA = 0, Cartera = 0, Condicion = 0;
};

// What the entry models need, created on the first call to Modelos(), so an entry that uses no
// model does not pay for it.
struct TpcEdicionAsientos::TModelos {
    TdcZEVModelosAsientoCab* cabecera = nullptr;
    TdcZEVModelosAsientoLin* lineas = nullptr;
    TqzBuscarContrapartida* contrapartida = nullptr;
    TModeloParser parser;
    // The lines of the model last opened.
    int abierto = -1;
    // Replaced as a whole by AbrirLineasModelo, so pointers and references into it do not survive
    // that call.
    QList<TEdicionLineaModelo> filas;
};

// Code that uses m_modelos directly relies on this having been called before, either by itself or
// through LineaModelo or AbrirLineasModelo.
TpcEdicionAsientos::TModelos& TpcEdicionAsientos::Modelos()
{
    if (!m_modelos) {
        m_modelos = std::make_unique<TModelos>();
        m_modelos->cabecera = CreateDataComponent<TdcZEVModelosAsientoCab>(this, m_connection);
        m_modelos->lineas = CreateDataComponent<TdcZEVModelosAsientoLin>(this, m_connection);
        m_modelos->contrapartida = new TqzBuscarContrapartida(this, m_connection);
        // Errors are told by the component, with the model line.
        m_modelos->parser.ShowErrors = false;
    }
    return *m_modelos;
}

// Reads the lines of the model again even if it is the one already open; LineaModelo is the way to
// reuse what was read.
void TpcEdicionAsientos::AbrirLineasModelo(int modelo)
{
    TModelos& m = Modelos();
    m.filas.clear();
    m.abierto = modelo;
    m.lineas->SelectWhere({QStringLiteral("Codigo")}, 0, kEdiLinea, Variant(modelo), Variant(QStringLiteral("=")));
    for (m.lineas->First(); !m.lineas->Eof(); m.lineas->Next()) {
        TEdicionLineaModelo l;
        l.Linea = m.lineas->FieldByName(kEdiLinea)->AsInteger();
        l.Descripcion = m.lineas->FieldByName(QStringLiteral("Descripcion"))->AsString();
        l.Cuenta = m.lineas->FieldByName(kEdiCuenta)->AsString().trimmed();
        l.Importe = m.lineas->FieldByName(kEdiImporte)->AsString();
        l.Signo = m.lineas->FieldByName(kEdiSigno)->AsInteger();
        l.LibroFras = m.lineas->FieldByName(QStringLiteral("LibroFras"))->AsInteger();
        l.TipoIVA = m.lineas->FieldByName(QStringLiteral("TipoIVA"))->AsInteger();
        l.Cartera = m.lineas->FieldByName(QStringLiteral("Cartera"))->AsInteger();
        l.Condicion = m.lineas->FieldByName(QStringLiteral("Condicion"))->AsInteger();
        m.filas << l;
    }
}

// Finds a line by its number, not its position, and gives nullptr when there is no model or no
// such line. The pointer lasts until the next AbrirLineasModelo.
const TEdicionLineaModelo* TpcEdicionAsientos::LineaModelo(int modelo, int linea)
{
    if (modelo <= 0) return nullptr;
    if (Modelos().abierto != modelo) AbrirLineasModelo(modelo);
    for (const TEdicionLineaModelo& l : m_modelos->filas)
        if (l.Linea == linea) return &l;
    return nullptr;
}

void TpcEdicionAsientos::InstalarModelo()
{
    TField* modelo = Lin(kEdiModelo);
    modelo->OnValidate = [this](TField* field) {
        const int codigo = field->AsInteger();
        if (codigo == 0) {
            SetVariable(kEdiModelo, Variant::Null());
            return;
        }
        if (!Modelos().cabecera->SelectByPK(Variant(codigo)))
            throw EStop(QStringLiteral("El modelo de asiento: ") + QString::number(codigo) + QStringLiteral(" no existe"));
        // The line already has an invoice, so a model meant for another book needs a confirmation.
        // A model without lines, or whose first line names no book, raises no question.
        if (Lin(kEdiFacturaNumero)->AsInteger() != 0) {
            AbrirLineasModelo(codigo);
            const int libro = m_modelos->filas.isEmpty() ? 0 : m_modelos->filas.first().LibroFras;
            if (libro > 0 && libro != Lin(kEdiFacturaLibro)->AsInteger() &&
                !ConfirmYesNo(QStringLiteral("El Modelo no corresponde con el Libro de Facturas para esta línea. ¿Confirma el Cambio? "),
                              QString(), 3))
                throw EAbort(QString());
        }
    };
    modelo->OnChange = [this](TField* field) {
        if (m_generando) return;
        const int codigo = field->AsInteger();
        if (codigo <= 0) return;
        AbrirLineasModelo(codigo);
        if (m_modelos->filas.isEmpty()) return;
        // A copy, because setting the account below runs CambioCuenta, whose search for the model
        // line may read the list again.
        const TEdicionLineaModelo primera = m_modelos->filas.first();
        // Set before the account: CambioCuenta uses it to find the formula to apply.
        Lin(kEdiModeloLinea)->SetAsInteger(primera.Linea);
        SetVariable(kEdiModelo, Variant(DescripcionModelo(codigo) + QStringLiteral(": ") + primera.Descripcion));
        // A full subaccount already on the line is respected; the model fills in only a missing or
        // partial one.
        if (!IsSubcuenta(Lin(kEdiCuenta)->AsString()) && !primera.Cuenta.isEmpty()) {
            QString cuenta = primera.Cuenta;
            bool conImporte = false;
            // If the model asks for 430 and the last account was 43000012, that account is used,
            // together with the last amount if there was one.
            if (IsSubcuenta(m_ultimaCuenta) && m_ultimaCuenta.startsWith(primera.Cuenta)) {
                cuenta = m_ultimaCuenta;
                conImporte = !m_ultimoImporte.IsZero();
            }
            const Money importe = m_ultimoImporte;
            {
                TEdiBandera interna(d->cuentaInterna);
                Lin(kEdiCuenta)->SetAsString(cuenta);
            }
            // Comes after the account so that the repeated amount replaces the one the formula may
            // just have set.
            if (conImporte) Lin(kEdiImporte)->SetAsCurrency(importe);
        }
        // A line with an invoice keeps the book that invoice was registered in.
        if (Lin(kEdiFacturaNumero)->AsInteger() == 0) Lin(kEdiFacturaLibro)->SetAsInteger(primera.LibroFras);
        if (primera.Signo == 1) Lin(kEdiSigno)->SetAsString(QStringLiteral("D"));
        else if (primera.Signo == 2) Lin(kEdiSigno)->SetAsString(QStringLiteral("H"));
    };
}

void TpcEdicionAsientos::MostrarModelo()
{
    const int modelo = Lin(kEdiModelo)->AsInteger();
    QString texto = DescripcionModelo(modelo);
    if (modelo > 0) {
        // Read again at the start of an edit, so that changes made to the model since then are
        // picked up.
        AbrirLineasModelo(modelo);
        if (const TEdicionLineaModelo* l = LineaModelo(modelo, Lin(kEdiModeloLinea)->AsInteger()))
            texto += QStringLiteral(": ") + l->Descripcion;
    }
    SetVariable(kEdiModelo, texto.isEmpty() ? Variant::Null() : Variant(texto));
}

QString TpcEdicionAsientos::DescripcionModelo(int modelo)
{
    if (modelo <= 0) return QString();
    TdcZEVModelosAsientoCab* cabecera = Modelos().cabecera;
    if (!cabecera->SelectByPK(Variant(modelo))) return QString();
    return cabecera->FieldByName(QStringLiteral("Descripcion"))->AsString();
}

// The outputs are set to 0 before the search, so they are usable even when the result is false for
// lack of a model line.
bool TpcEdicionAsientos::ModeloLineaActual(int& cartera, int& libro, int* tipoIVA)
{
    cartera = 0;
    libro = 0;
    if (tipoIVA) *tipoIVA = 0;
    const TEdicionLineaModelo* l = LineaModelo(Lin(kEdiModelo)->AsInteger(), Lin(kEdiModeloLinea)->AsInteger());
    if (!l) return false;
    cartera = l->Cartera;
    libro = l->LibroFras;
    if (tipoIVA) *tipoIVA = l->TipoIVA;
    return true;
}

QString TpcEdicionAsientos::Contrapartida()
{
    TqzBuscarContrapartida* buscar = Modelos().contrapartida;
    buscar->Preparar(CurrentCompany(), Lin(kEdiCuenta)->AsString(), Lin(kEdiLinea)->AsInteger(), Lin(kEdiNumero)->AsInteger(),
                     Lin(kEdiEjercicio)->AsInteger(), Lin(kEdiModelo)->AsInteger());
    QString cuenta, centro;
    int siguiente = 0;
    buscar->GetContrapartida(cuenta, centro, siguiente);
    return cuenta;
}

// Evaluates with whatever the parser holds at that moment, so the caller must set the figures
// first. A formula that fails becomes an EStop naming the line, the model and the formula, since
// the parser shows no errors itself.
Money TpcEdicionAsientos::CalcularFormula(int modelo, const TEdicionLineaModelo& linea, const QString& formula)
{
    Money importe;
    QString error;
    if (!Modelos().parser.Calcular(formula, importe, error))
        throw EStop(QStringLiteral("No se puede calcular el importe de la línea %1 (%2) del modelo de asiento %3, fórmula \"%4\": %5")
                        .arg(linea.Linea)
                        .arg(linea.Descripcion)
                        .arg(modelo)
                        .arg(formula, error));
    return importe;
}

// Proposes the amount of the line being typed from the formula of its model line. A line without
// formula, or a result of zero, leaves Importe untouched.
void TpcEdicionAsientos::AplicarFormulaCuenta()
{
    const int modelo = Lin(kEdiModelo)->AsInteger();
    const TEdicionLineaModelo* l = LineaModelo(modelo, Lin(kEdiModeloLinea)->AsInteger());
    if (!l || l->Importe.trimmed().isEmpty()) return;
    const TEdicionLineaModelo linea = *l;
    TModeloParser& parser = m_modelos->parser;
    parser.Reiniciar();
    // Only the account balances are supplied here, after the reset; the totals of the invoice and
    // the entry are supplied by GenerarLineasModelo.
    parser.CtaDebe = Variable(QStringLiteral("CuentaDebe"));
    parser.CtaHaber = Variable(QStringLiteral("CuentaHaber"));
    Money importe;
    try {
        importe = CalcularFormula(modelo, linea, FormulaConPunto(linea.Importe.trimmed()));
    } catch (const EStop& e) {
        // The account stays; the amount is typed by hand.
        ShowError(e.Message());
        return;
    }
    // Rounded to 4 decimals first; the Importe handler then rounds to those of the company.
    if (!importe.IsZero()) Lin(kEdiImporte)->SetAsCurrency(importe.Rounded(4));
    Repintar();
}

// Completes an entry from its model after the first line is saved. With a line of D 121 and an
// invoice of bases 100 and cuotas 21, a model can add H 100 and H 21, which leaves a Diferencia of
// 0. Lines are stored one by one, so those already made remain if a later one fails or is given
// up.
void TpcEdicionAsientos::GenerarLineasModelo()
{
    const int modelo = Lin(kEdiModelo)->AsInteger();
    if (modelo <= 0) return;
    TModelos& m = Modelos();
    m.parser.CtaDebe = Money();
    m.parser.CtaHaber = Money();
    AbrirLineasModelo(modelo);
    // A copy, because handlers that run while the lines are filled in may read the model again.
    const QList<TEdicionLineaModelo> filas = m.filas;
    // Prepared while the cursor is still on the line typed by the user, from which the
    // counterparts are to be found.
    m.contrapartida->Preparar(CurrentCompany(), Lin(kEdiCuenta)->AsString(), Lin(kEdiLinea)->AsInteger(), Lin(kEdiNumero)->AsInteger(),
                              Lin(kEdiEjercicio)->AsInteger(), modelo);
    // While this is set, CambioCuenta proposes nothing and saving a generated line does not start
    // another generation.
    TEdiBandera generando(m_generando);
    // Starts at 1 because the first line of the model is the one the user has just saved.
    for (int i = 1; i < filas.size(); ++i) {
        const TEdicionLineaModelo& fila = filas.at(i);
        QString formula = fila.Importe.trimmed();
        if (formula.isEmpty()) {
            QString valor;
            // A model line without a formula asks for the amount. The text given goes through the
            // same evaluation as a formula; a refusal leaves it empty.
            if (PedirTexto && PedirTexto(QStringLiteral("Introducir Importe"), fila.Descripcion, valor)) formula = valor.trimmed();
        }
        formula = FormulaConPunto(formula);
        TModeloParser& parser = m.parser;
        // Called again for each line, because the totals of the entry grow as lines are stored.
        const auto valores = [&] {
            parser.FraTotalBases = m_cifras.Bases;
            parser.FraTotalCuotas = m_cifras.Cuotas;
            parser.FraSuplidos = m_cifras.Suplidos;
            parser.FraRetencion = m_cifras.Retencion;
            parser.FraFinanciacion = m_cifras.GastosFinancieros;
            parser.FraPPago = m_cifras.DtoProntoPago;
            parser.FraTotalCartera = m_cifras.Efectos;
            parser.FraOtrosImpuestos = m_cifras.OtrosImpuestos;
            parser.AstDebe = Variable(kEdiTotalDebe);
            parser.AstHaber = Variable(kEdiTotalHaber);
            parser.Lado = fila.Signo == 1 ? QStringLiteral("D") : QStringLiteral("H");
        };
        valores();
        parser.CtaDebe = Money();
        parser.CtaHaber = Money();
        // A formula that cannot be worked out writes no line: the lines
        // made so far stay, and the user hears which line and formula.
        Money importe = CalcularFormula(modelo, fila, formula);
        if (fila.Condicion == 1 && importe.IsZero()) continue;
        // Numbered from the line just stored: after 10000 come 20000 and 30000. A model line that
        // is skipped leaves no gap.
        const int linea = Lin(kEdiLinea)->AsInteger() + 10000;
        m_lineas->Append();
        try {
            Lin(kEdiLinea)->SetAsInteger(linea);
            QString cuenta = fila.Cuenta.isEmpty() ? m_ultimaCuenta : fila.Cuenta;
            QString centro;
            // A full account in the model is used without asking. A partial one, after trying the
            // counterpart found for this line, goes to the search as its starting text.
            if (IsCodigoCuentaValido(cuenta) && cuenta.length() == LongitudSubcuenta()) {
                Lin(kEdiCuenta)->SetAsString(cuenta);
            } else {
                QString propuesta;
                int siguiente = 0;
                if (m.contrapartida->GetCuentaModeloLinea(fila.Linea, propuesta, siguiente, centro) && !propuesta.isEmpty())
                    cuenta = propuesta;
                QString elegida;
                if (!BuscarSubcuenta || !BuscarSubcuenta(cuenta, elegida)) {
                    // Giving up the search drops this line and ends the whole generation, not just
                    // this step.
                    m_lineas->Cancel();
                    return;
                }
                Lin(kEdiCuenta)->SetAsString(elegida);
            }
            const QString cuentaLinea = Lin(kEdiCuenta)->AsString();
            // The centre is asked for only when the company has analytic accounting on and the
            // account takes it. Closing that search without a choice leaves the centre as it was.
            if (masters::RegistroEmpresaActiva().ContableAnaliticaActivada && IsCuentaAnalitica(cuentaLinea)) {
                QString elegido;
                if (BuscarCentro && BuscarCentro(centro, elegido)) Lin(kEdiCentro)->SetAsString(elegido);
            }
            if (fila.Signo == 1) Lin(kEdiSigno)->SetAsString(QStringLiteral("D"));
            else if (fila.Signo == 2) Lin(kEdiSigno)->SetAsString(QStringLiteral("H"));
            valores();
            d->saldoCuenta->GetSaldo(CurrentCompany(), cuentaLinea, parser.CtaDebe, parser.CtaHaber);
            // Now that the account is known, its balances are in the parser and the formula is
            // worked out again; this is the amount that is stored.
            importe = CalcularFormula(modelo, fila, formula);
            Lin(kEdiConcepto)->SetAsString(m_ultimoConcepto);
            Lin(kEdiDocumento)->SetAsString(m_ultimoDocumento);
            // The number of the model line is kept but Modelo is cleared, so a later edit of this
            // line does not count as the start of another generation.
            Lin(kEdiModelo)->Clear();
            Lin(kEdiModeloLinea)->SetAsInteger(fila.Linea);
            // After Signo, so that the live totals add the amount to the right side.
            Lin(kEdiImporte)->SetAsCurrency(importe.Rounded(4));
            m_lineas->Post();
        } catch (...) {
            // Drops the half-filled line before passing the error on. If the failure came after
            // the line was stored, it is no longer in edit and stays.
            if (EdiEditando(m_lineas)) m_lineas->Cancel();
            throw;
        }
    }
}

// ------------------------------------------------------------ the grid

void TpcEdicionAsientos::ColumnaSaliendo(int columna)
{
    d->ultimaColumna = columna;
}

// Decides on entering a cell whether there is nothing to fill in there: true for the amount column
// of the opposite side, for Signo once it has a value, and for a centre the account does not take.
// It may also open the choice of bills.
bool TpcEdicionAsientos::ColumnaEntrando(int columna, const QString& campo)
{
    // Applies only when moving to the right: after leaving column 3, entering 5 goes on, while
    // entering 2 returns false, so the user can go back to any cell.
    if (columna <= d->ultimaColumna) return false;
    if (!m_lineas->GetActive() || (m_lineas->IsEmpty() && m_lineas->GetState() != TDataSetState::Insert)) return false;
    const QString signo = Lin(kEdiSigno)->AsString();
    const QString cuenta = Lin(kEdiCuenta)->AsString();
    if (cuenta.isEmpty() || signo.isEmpty()) return false;
    const bool insertando = m_lineas->GetState() == TDataSetState::Insert;
    if (campo.compare(kEdiDocumento, Qt::CaseInsensitive) == 0 && insertando) {
        int cartera = 0, libro = 0;
        // For a new line whose model line works with a portfolio and no invoice book, the document
        // comes from the bills, so the choice opens if the account has any portfolio balance.
        if (ModeloLineaActual(cartera, libro) && (cartera == 1 || cartera == 2) && libro == 0) {
            if (!d->saldoCartera->GetSaldo(cuenta).IsZero()) CancelarEfectos(0);
            return false;
        }
    }
    if ((campo.compare(kEdiCALHaber, Qt::CaseInsensitive) == 0 && signo == QLatin1String("D")) ||
        (campo.compare(kEdiCALDebe, Qt::CaseInsensitive) == 0 && signo == QLatin1String("H")))
        return true;
    // On a stored line, true only if it has neither book nor number.
    if (campo.compare(kEdiFacturaNumero, Qt::CaseInsensitive) == 0)
        return insertando || (Lin(kEdiFacturaLibro)->AsInteger() == 0 && Lin(kEdiFacturaNumero)->AsInteger() == 0);
    if (campo.compare(kEdiCentro, Qt::CaseInsensitive) == 0 && Lin(kEdiCentro)->AsString().isEmpty())
        return !masters::RegistroEmpresaActiva().ContableAnaliticaActivada || !IsCuentaAnalitica(cuenta);
    if (campo.compare(kEdiSigno, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// D and H set the side and move on. C balances the entry with this line: with 100 and 60 on the
// other lines it writes H 40, and with 60 and 100 it writes D 40. The result tells whether the key
// was one of the three.
bool TpcEdicionAsientos::TeclaSigno(QChar tecla)
{
    const QChar t = tecla.toUpper();
    if (t != u'C' && t != u'D' && t != u'H') return false;
    // Starting the edit also runs GuardarTotales, so the figures without the line used by C belong
    // to this line.
    if (!EdiEditando(m_lineas)) m_lineas->Edit();
    if (t == u'D' || t == u'H') {
        Lin(kEdiSigno)->SetAsString(QString(t));
        if (SiguienteColumna) SiguienteColumna();
    } else {
        const Money diferencia = d->debeSinLinea - d->haberSinLinea;
        if (diferencia > Money()) {
            Lin(kEdiSigno)->SetAsString(QStringLiteral("H"));
            Lin(kEdiImporte)->SetAsCurrency(diferencia);
        } else {
            Lin(kEdiSigno)->SetAsString(QStringLiteral("D"));
            // The difference is zero or negative here, so turning its sign gives an amount of zero
            // or more.
            Lin(kEdiImporte)->SetAsCurrency(Money() - diferencia);
        }
        m_lineas->Post();
        // Without a window to move the row, the next line is taken, or a new one is added after
        // the last.
        if (BajarFila) {
            BajarFila();
        } else {
            m_lineas->Next();
            if (m_lineas->Eof()) m_lineas->Append();
        }
    }
    Repintar();
    return true;
}

// Enter on an empty account cell repeats the last account and, if there was one, the last amount.
// The sign is left for the user.
void TpcEdicionAsientos::IntroEnCuenta(const QString& textoCelda)
{
    if (!EdiEditando(m_lineas) || !textoCelda.trimmed().isEmpty() || m_ultimaCuenta.isEmpty()) return;
    const Money importe = m_ultimoImporte;
    Lin(kEdiCuenta)->SetAsString(m_ultimaCuenta);
    // Set after the account so that it replaces an amount proposed by a model formula.
    if (!importe.IsZero()) Lin(kEdiImporte)->SetAsCurrency(importe);
}

// Defined here and not in the class, because the unique_ptr members can only destroy TDatos and
// TModelos where both are complete types.
TpcEdicionAsientos::~TpcEdicionAsientos() = default;

} // namespace accounting
