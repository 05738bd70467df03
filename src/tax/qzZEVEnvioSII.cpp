/*
 * Sends the invoices of the VAT books to the SII in batches and writes the answers back. Both ways
 * of sending end in EnviarLote, which turns book rows into records, passes them to the library
 * through a temporary file and gives the answered records to ProcesarRespuesta. That method
 * updates the book rows, the history and the pending list. The cursors in Private are shared by
 * these steps, and the text key "Ejercicio|Libro|Numero" ties their rows together. Answers are
 * found by record number, so the index of the book rows has to be rebuilt after each new
 * selection.
 */
#include "tax/qzZEVEnvioSII.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "tax/dmFacturasSII.h"
#include "tax/siiLibreria.h"
#include "taxlib/records/dmSII.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>
#include <tuple>

namespace tax {

using taxlib::TdmFrasSII;

namespace {

constexpr int kLibroRecibidas = static_cast<int>(accounting::TLibroIVA::Recibidas);
constexpr int kLibroEmitidas = static_cast<int>(accounting::TLibroIVA::Emitidas);
// Nothing is left to send in this state: EnviarLote passes over such rows, and a correct answer
// puts the row in it.
constexpr int kRegistrado = static_cast<int>(accounting::TEstadoSII::Registrado);

const QString kSeparadorClave = QStringLiteral("|");

// "Ejercicio|Libro|Numero" of three key values, in their plain form, so that
// keys written apart compare by value.
QString ClaveDe(int ejercicio, int libro, int numero)
{
    return QString::number(ejercicio) + kSeparadorClave + QString::number(libro) + kSeparadorClave +
           QString::number(numero);
}

// The key of a ClaveOrigen in that form; empty when it is not three numbers.
QString ClaveNormalizada(const QString& texto)
{
    // Blanks and leading zeros vanish in the conversion: " 2024|01|0057" becomes "2024|1|57".
    // "2024|1" has two parts and "2024|1|" an empty third one, so both give an empty key.
    const QStringList partes = texto.split(kSeparadorClave);
    if (partes.size() != 3) return QString();
    int valores[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        valores[i] = partes[i].trimmed().toInt(&ok);
        if (!ok) return QString();
    }
    return ClaveDe(valores[0], valores[1], valores[2]);
}

// Reads the current row, so the cursor must stand on one. It serves the pending list as well as
// the book rows, which is why keys of both can be compared.
QString ClaveDeFila(const TDataSet& ds)
{
    return ClaveDe(ds.FieldByName(QStringLiteral("Ejercicio"))->AsInteger(),
                   ds.FieldByName(QStringLiteral("Libro"))->AsInteger(),
                   ds.FieldByName(QStringLiteral("Numero"))->AsInteger());
}

// A null field gives an invalid date, which sorts before every valid one; comparisons such as the
// one of the issue date in AnadirRegistro are then false.
QDate FechaDe(const TField* f) { return f->IsNull() ? QDate() : f->AsDateTime().date(); }

// Drops the fraction of the second, 10:15:30.750 becoming 10:15:30, so that batch times are
// compared and advanced in whole seconds.
QDateTime AlSegundo(const QDateTime& t)
{
    QDateTime r = t;
    r.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return r;
}

// Two empty values match and an empty one never matches a filled one; the comparison of Variant is
// left to decide between two filled values.
bool MismoValor(const Variant& a, const Variant& b)
{
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
    return a == b;
}

const QString kFilaCambiada =
    QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.");

// The book rows an answered batch changes, written together: before its
// answers are walked the batch's rows are locked (until the transaction
// ends) and read as they stand; each post of one of them is then checked
// as its own UPDATE would be (its key, and the value read of each column it
// changes: a row changed meanwhile by another user is refused with the same
// error and left alone) and kept; Flush writes the rows kept, those that
// change the same columns together (TkxBulkUpdater: one statement per batch
// of rows), checked once more by the values they replace. A row posted again is written first. What is not written
// when it goes is dropped (its transaction failed), and the query writes
// its posts itself again.
class TFilasLibroEnLote {
public:
    // Takes the place of the query's UpdateWriter for the life of this object, so the query must
    // outlive it. The writer found is kept and put back by the destructor.
    explicit TFilasLibroEnLote(TkxTableQuery& query) : m_query(query), m_previo(std::move(query.UpdateWriter))
    {
        // Calculated fields have no column to read. The order of m_campos is the column order of
        // the SELECT in Bloquear, and positions in it identify columns from here on.
        for (TField* f : m_query.Fields())
            if (!f->Calculated()) m_campos << f;
        m_claves = m_query.GetPrimaryKeyList();
        TField* empresa = m_query.FindField(QStringLiteral("Empresa"));
        // Empresa goes first when the key list lacks it, since the UPDATE would otherwise not tell
        // the rows of one company from those of another.
        if (empresa && !m_claves.contains(empresa)) m_claves.prepend(empresa);
        m_query.UpdateWriter = [this](TRowValues& valores, const TRowValues& original) { Guardar(valores, original); };
    }
    ~TFilasLibroEnLote() { m_query.UpdateWriter = std::move(m_previo); }
    // The writer installed in the query holds the address of this object, so a copy would not be
    // the one the query calls.
    TFilasLibroEnLote(const TFilasLibroEnLote&) = delete;
    TFilasLibroEnLote& operator=(const TFilasLibroEnLote&) = delete;

    // Locks and reads the rows of `filas` (record numbers of the query's
    // rows), those of each company, year and book by one statement.
    void Bloquear(const QList<int>& filas)
    {
        // Has to run inside the transaction that will write the rows, and before the first post,
        // because Guardar refuses a row that was not read here.
        TkxConnection& c = m_query.RequireConnection();
        const TkxDialect& d = c.Dialect();
        QStringList columnas;
        for (const TField* f : std::as_const(m_campos)) columnas << d.QuoteIdentifier(f->FieldName());
        // The four texts are replaced in a single pass, so a percent sign within a column name is
        // not taken for a placeholder.
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO AND %3%4")
                                .arg(columnas.join(QStringLiteral(", ")), d.QuoteIdentifier(m_query.WrittenTableName()),
                                     d.InIntegerList(QStringLiteral("Numero"), QStringLiteral(":NUMEROS")), d.ForUpdate());
        TField* empresa = m_query.FieldByName(QStringLiteral("Empresa"));
        TField* ejercicio = m_query.FieldByName(QStringLiteral("Ejercicio"));
        TField* libro = m_query.FieldByName(QStringLiteral("Libro"));
        TField* numero = m_query.FieldByName(QStringLiteral("Numero"));
        // Rows 2024/1/5, 2024/1/9 and 2024/2/5 of one company make two groups, with the numbers 5,
        // 9 and 5. The map goes through them in ascending order, so groups are locked in the same
        // order whatever the order of the answers.
        QMap<std::tuple<int, int, int>, QStringList> grupos;
        for (const int fila : filas) {
            // This moves the cursor of the query and does not put it back; ProcesarRespuesta
            // positions it again for each answer.
            m_query.SetRecNo(fila);
            grupos[{empresa->AsInteger(), ejercicio->AsInteger(), libro->AsInteger()}] << QString::number(numero->AsLargeInt());
        }
        // Where each key field stands among the columns read, so that the key can be rebuilt from
        // a row of values.
        QList<int> posicion(m_claves.size(), -1);
        for (int i = 0; i < m_campos.size(); ++i)
            for (int k = 0; k < m_claves.size(); ++k)
                if (m_campos[i] == m_claves[k]) posicion[k] = i;
        for (auto g = grupos.cbegin(); g != grupos.cend(); ++g) {
            const QList<VariantList> leidas =
                KxPreparedRows(c, sql,
                               {{QStringLiteral("EMPRESA"), Variant(std::get<0>(g.key()))},
                                {QStringLiteral("EJERCICIO"), Variant(std::get<1>(g.key()))},
                                {QStringLiteral("LIBRO"), Variant(std::get<2>(g.key()))},
                                {QStringLiteral("NUMEROS"), Variant(d.TextListValue(g.value()))}});
            // A row deleted meanwhile is just absent from the result; its post then fails in
            // Guardar.
            for (const VariantList& fila : leidas) {
                QString clave;
                // The text must be built exactly as in Guardar, each key value followed by a bar,
                // or the row would not be found there.
                for (int k = 0; k < m_claves.size(); ++k) clave += fila.value(posicion[k]).ToString() + u'|';
                m_leidas.insert(clave, fila);
            }
        }
    }

    // Writes the rows kept; raises when any of them was not written.
    void Flush()
    {
        // Compares the rows handed to the writers with the rows they report as changed. If 3 were
        // kept and 2 changed, another user altered one, and the caller's transaction has to fail.
        // The counters go back to zero, so the groups can be used again after an intermediate
        // Flush.
        int64_t cambiadas = 0, guardadas = 0;
        for (TGrupo& g : m_grupos) {
            guardadas += std::exchange(g.filas, 0);
            cambiadas += g.escritor->Flush();
        }
        m_pendientes.clear();
        if (m_fallo || cambiadas != guardadas) {
            // Cleared before raising, so that one failure is reported once.
            m_fallo = false;
            throw EDBRowNotFound(kFilaCambiada);
        }
    }

private:
    struct TGrupo {
        QList<int> cambiados; // positions in m_campos
        std::unique_ptr<TkxBulkUpdater> escritor;
        int64_t filas = 0;
    };

    // Called by the query for each post instead of its own writer. Both value lists are indexed by
    // the field's Index(), while the rows read follow m_campos, hence the two kinds of position
    // below.
    void Guardar(TRowValues& valores, const TRowValues& original)
    {
        QList<int> cambiados;
        for (int i = 0; i < m_campos.size(); ++i) {
            const TField* f = m_campos[i];
            if (!f->Generated() && !(valores[f->Index()] == original[f->Index()])) cambiados << i;
        }
        // A post that changes no stored column has nothing to write, nor is its row checked.
        if (cambiados.isEmpty()) return;
        QString clave;
        for (const TField* k : std::as_const(m_claves)) clave += original[k->Index()].ToString() + u'|';
        const auto leida = m_leidas.find(clave);
        if (leida == m_leidas.end()) throw EDBRowNotFound(kFilaCambiada);
        // Just the changed columns are compared: another user's change to a column this post
        // leaves alone does not refuse it.
        for (const int i : std::as_const(cambiados))
            if (!MismoValor(leida->at(i), original[m_campos[i]->Index()])) throw EDBRowNotFound(kFilaCambiada);
        // The second change of a row is checked against the values of the first, so the first has
        // to be in the database by then. Flush also sends the other rows kept and may raise here.
        if (m_pendientes.contains(clave)) Flush();
        // The positions were gathered in ascending order, so the same set of columns gives equal
        // lists.
        auto g = std::find_if(m_grupos.begin(), m_grupos.end(), [&](const TGrupo& x) { return x.cambiados == cambiados; });
        if (g == m_grupos.end()) {
            QStringList claves, columnas;
            for (const TField* k : std::as_const(m_claves)) claves << k->FieldName();
            for (const int i : std::as_const(cambiados)) columnas << m_campos[i]->FieldName();
            // The columns are passed twice, once to be matched by their old values and once to be
            // set. Each row added must follow that layout: keys, old values, new values. With 4
            // keys and 2 changed columns it has 4 + 2 + 2 = 8 values.
            m_grupos.push_back(TGrupo{cambiados,
                                      std::make_unique<TkxBulkUpdater>(m_query.RequireConnection(), m_query.WrittenTableName(),
                                                                       claves, columnas, columnas),
                                      0});
            // Adding to the vector may move its elements, so the earlier iterator can't be used
            // any more.
            g = m_grupos.end() - 1;
        }
        VariantList fila;
        fila.reserve(m_claves.size() + 2 * cambiados.size());
        for (const TField* k : std::as_const(m_claves)) fila << original[k->Index()];
        for (const int i : std::as_const(cambiados)) fila << original[m_campos[i]->Index()];
        for (const int i : std::as_const(cambiados)) fila << valores[m_campos[i]->Index()];
        try {
            g->escritor->Add(fila);
        } catch (...) {
            m_fallo = true; // rows of its statement may have gone unwritten: Flush raises
            throw;
        }
        ++g->filas;
        m_pendientes.insert(clave);
        // The copy read takes the new values once the row is accepted; a later post of the row in
        // this batch would otherwise look like a change by another user.
        for (const int i : std::as_const(cambiados)) (*leida)[i] = valores[m_campos[i]->Index()];
    }

    TkxTableQuery& m_query;
    // The writer the query had before, restored by the destructor.
    std::function<void(TRowValues&, const TRowValues&)> m_previo;
    QList<TField*> m_campos; // the stored fields, in the order read
    QList<TField*> m_claves; // the company, then the key
    // Values by key text in m_campos order: as locked at first, then with the changes kept since.
    QHash<QString, VariantList> m_leidas;
    // Keys of the rows kept since the last Flush; finding one here again forces that Flush.
    QSet<QString> m_pendientes;
    std::vector<TGrupo> m_grupos;
    bool m_fallo = false;
};

// Calls a progress member when it is set.
template <class F, class... A>
void Mostrar(const F& f, A&&... args)
{
    if (f) f(std::forward<A>(args)...);
}

} // namespace

// The cursors of one sender and the state that links them. The record set registros serves both
// directions: it holds the batch to be sent and, once the answer is loaded, the answered records.
struct TqzZEVEnvioSII::Private {
    std::unique_ptr<TdcFacturasPendientesEnvioSII> pendientes;
    std::unique_ptr<TdcZEVFacturasCabSII> facturas;
    std::unique_ptr<TdcZEVFacturasIVASII> bases;
    std::unique_ptr<accounting::TdcZEVFacturasSIILog> log;
    std::unique_ptr<TdmFrasSII> registros;
    // Time of the last batch, from which SiguienteFechaEnvio keeps later ones apart.
    QDateTime ultimoEnvio;
    QDateTime fechaEnvio; // of the batch being written down
    int operacion = 0;    // of the batch being written down
    // RecNo of each book row by key, for the answers.
    QHash<QString, int> filasFacturas;
    // RecNo of each pending row by key while a batch is written down; the
    // rows an accepted record removes are removed at its end.
    QHash<QString, int> filasPendientes;
    // Record numbers noted by QuitarPendiente. Deleting at once would shift the rows that follow
    // and make the index wrong for the rest of the batch.
    QList<int> pendientesQuitados;

    TField* Registro(const char* name) const { return registros->Field(QString::fromLatin1(name)); }
    TField* Factura(const char* name) const { return facturas->FieldByName(QString::fromLatin1(name)); }
    TField* Base(const char* name) const { return bases->FieldByName(QString::fromLatin1(name)); }

    void IndexarFacturas()
    {
        // Walks the whole selection and leaves the cursor on its first row. With a closed
        // selection the index stays empty, and each answer would be reported as not found.
        filasFacturas.clear();
        TDataSet* ds = facturas->DataSet();
        if (!ds->Active()) return;
        filasFacturas.reserve(ds->RecordCount());
        for (ds->First(); !ds->Eof(); ds->Next()) filasFacturas.insert(ClaveDeFila(*ds), ds->RecNo());
        ds->First();
    }

    void IndexarPendientes()
    {
        filasPendientes.clear();
        pendientesQuitados.clear();
        TDataSet* ds = pendientes->DataSet();
        filasPendientes.reserve(ds->RecordCount());
        for (ds->First(); !ds->Eof(); ds->Next()) filasPendientes.insert(ClaveDeFila(*ds), ds->RecNo());
    }

    // Positions the pending list on the row of the key (through the index
    // while a batch is written down); false when there is none.
    bool LocalizarPendiente(const QString& clave)
    {
        const QString k = ClaveNormalizada(clave);
        if (k.isEmpty()) return false;
        // An empty index means that no batch is being written down or that the list has no rows;
        // in both cases the list searches by itself.
        if (!filasPendientes.isEmpty()) {
            const auto it = filasPendientes.constFind(k);
            if (it == filasPendientes.constEnd()) return false;
            pendientes->DataSet()->SetRecNo(*it);
            return true;
        }
        return pendientes->Localizar(k);
    }

    // Writes into the pending row of the key (ignoring what fails); false
    // when the list has no such row.
    bool MarcarPendiente(const QString& clave, const QString& incidencia, bool conErrores = false)
    {
        // Callers read false as "nobody will see this message". EnviarLote raises the error again
        // in that case instead of going on with the batch.
        try {
            if (!LocalizarPendiente(clave)) return false;
            TDataSet* ds = pendientes->DataSet();
            ds->Edit();
            ds->FieldByName(QStringLiteral("Incidencia"))->SetAsString(incidencia.left(500));
            // The same two states that ProcesarRespuesta gives the book row accepted with errors,
            // so that the list agrees with the book without being loaded again.
            if (conErrores) {
                ds->FieldByName(QStringLiteral("SII_EstadoHacienda"))->SetAsInteger(taxlib::ssehAceptadaConErrores);
                ds->FieldByName(QStringLiteral("SII_Estado"))->SetAsInteger(static_cast<int>(accounting::TEstadoSII::PendienteModificar));
            }
            ds->Post();
            return true;
        } catch (const EkxBase&) {
            // Leaves the list out of edit mode for the next row. The result is still true, because
            // a failure to write the text must not stop the sending.
            if (pendientes->DataSet()->State() != TDataSetState::Browse) pendientes->DataSet()->Cancel();
            return true;
        }
    }

    void QuitarPendiente(const QString& clave)
    {
        try {
            if (LocalizarPendiente(clave)) {
                // While the index is in use the row is just noted, and QuitarPendientesDelLote
                // deletes it later; otherwise it is deleted at once.
                if (!filasPendientes.isEmpty()) pendientesQuitados.append(pendientes->DataSet()->RecNo());
                else pendientes->DataSet()->Delete();
            }
        } catch (const EkxBase&) {
        }
    }

    void QuitarPendientesDelLote()
    {
        // From the last row to the first: deleting row 7 leaves row 3 where it was, whereas
        // deleting row 3 first would turn row 7 into row 6.
        std::sort(pendientesQuitados.begin(), pendientesQuitados.end(), std::greater<int>());
        TDataSet* ds = pendientes->DataSet();
        for (const int fila : std::as_const(pendientesQuitados)) {
            ds->SetRecNo(fila);
            // Checks that the cursor really reached the row, so that a failed move does not delete
            // the one it stayed on.
            if (ds->RecNo() == fila) ds->Delete();
        }
        pendientesQuitados.clear();
        filasPendientes.clear();
    }
};

TqzZEVEnvioSII::TqzZEVEnvioSII(TkxConnection* connection) : TqzZEVBaseComunicacionSII(connection), d(new Private)
{
    // The pending list keeps its controls enabled, unlike the working cursors below;
    // EnviarPendientes disables them just for its run.
    d->pendientes.reset(new TdcFacturasPendientesEnvioSII(nullptr, connection));
    d->facturas.reset(CreateDataComponent<TdcZEVFacturasCabSII>(nullptr, connection));
    d->facturas->DisableControls();
    d->bases.reset(CreateDataComponent<TdcZEVFacturasIVASII>(nullptr, connection));
    d->bases->DisableControls();
    d->log.reset(CreateDataComponent<accounting::TdcZEVFacturasSIILog>(nullptr, connection));
    d->log->DisableControls();
    d->registros.reset(CreateClientDataSet<TdmFrasSII>(nullptr));
    d->registros->DataSet()->DisableControls();
    d->registros->OpenEmpty();
}

TqzZEVEnvioSII::~TqzZEVEnvioSII()
{
    if (d->registros) d->registros->DataSet()->Close();
}

TdcFacturasPendientesEnvioSII& TqzZEVEnvioSII::Pendientes() const { return *d->pendientes; }

QString TqzZEVEnvioSII::NombreBloqueoEnvio(int empresa) { return TBloqueoEnvioSII::Nombre(empresa); }

QString TqzZEVEnvioSII::ExtraerClave(const QString& mensaje) { return ExtraerClaveSII(mensaje); }

void TqzZEVEnvioSII::CargarPendientes()
{
    // SeleccionarPendientes uses these same five filters. Changing one between the two calls would
    // send invoices other than those listed.
    d->pendientes->Cargar(static_cast<quint8>(Libro), static_cast<quint8>(TipoComunicacion),
                          static_cast<quint8>(EstadoHacienda), Desde, Hasta);
}

void TqzZEVEnvioSII::LimpiarIncidencias()
{
    TDataSet* ds = d->pendientes->DataSet();
    TField* incidencia = ds->FieldByName(QStringLiteral("Incidencia"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Rows without a text are passed over to spare them an edit and a post.
        if (incidencia->IsNull()) continue;
        ds->Edit();
        incidencia->Clear();
        ds->Post();
    }
}

// Sends the whole selection, one book and operation at a time. An error that can't be put on an
// invoice's row ends the run; batches already answered stay written, each having had its own
// transaction.
void TqzZEVEnvioSII::EnviarPendientes()
{
    TDataSet* lista = d->pendientes->DataSet();
    Mostrar(Progreso().Iniciar, lista->RecordCount());
    Mostrar(Progreso().Fase, QStringLiteral("Envinado Datos al sistema SII"));
    // The destructor restores the list and closes the progress on every way out: the normal end, a
    // cancellation or an exception while loading the data below.
    struct Cerrar {
        const TProgresoSII& p;
        TDataSet* lista;
        ~Cerrar()
        {
            lista->EnableControls();
            if (lista->Active()) lista->First();
            Mostrar(p.Cerrar);
        }
    };
    lista->DisableControls();
    Cerrar cerrar{Progreso(), lista};
    LoadDatosTitular();
    CargarPaises();
    // Created before the texts are cleared and the rows selected, so that it covers both; it lasts
    // until the method ends and goes before cerrar does.
    const TBloqueoEnvioSII bloqueo(*this, true);
    LimpiarIncidencias();
    SeleccionarPendientes();
    // The rows were selected once for the six passes; each pass picks those of its book and
    // operation.
    for (const int l : {kLibroRecibidas, kLibroEmitidas})
        for (const int operacion : {opAltaSII, opModificacionSII, opAnulacionSII}) {
            if (Cancelado()) return;
            EnviarLote(l, operacion);
        }
}

void TqzZEVEnvioSII::SeleccionarPendientes()
{
    const auto libro = static_cast<quint8>(Libro), tipo = static_cast<quint8>(TipoComunicacion),
               hacienda = static_cast<quint8>(EstadoHacienda);
    // Both selections take the same filters, so that the invoices chosen find their base lines.
    // The index is rebuilt last, as the record numbers of the former selection no longer apply.
    d->facturas->SelectPendientes(libro, tipo, hacienda, Desde, Hasta);
    d->bases->SelectPendientes(libro, tipo, hacienda, Desde, Hasta);
    d->IndexarFacturas();
}

// Sends the invoices given one by one, each in a batch of its own, whether or not they are in the
// pending list. A key is an array of Ejercicio, Libro and Numero in that order; arrays of another
// size are skipped.
void TqzZEVEnvioSII::EnviarSeleccionadas(const QList<Variant>& claves)
{
    TDataSet* lista = d->pendientes->DataSet();
    Mostrar(Progreso().Iniciar, static_cast<int>(claves.size()));
    Mostrar(Progreso().Fase, QStringLiteral("Envinado Datos al sistema SII"));
    struct Cerrar {
        const TProgresoSII& p;
        ~Cerrar() { Mostrar(p.Cerrar); }
    } cerrar{Progreso()};
    LoadDatosTitular();
    CargarPaises();
    const TBloqueoEnvioSII bloqueo(*this, true);
    for (const Variant& clave : claves) {
        if (Cancelado()) return;
        const VariantList& valores = clave.ToArray();
        if (valores.size() != 3) continue;
        const QString texto = ClaveDe(valores[0].ToInt(), valores[1].ToInt(), valores[2].ToInt());
        if (d->pendientes->Localizar(texto)) {
            lista->Edit();
            lista->FieldByName(QStringLiteral("Incidencia"))->Clear();
            lista->Post();
        }
        d->facturas->SelectByPKOrRaise(clave);
        // The base lines of the invoices of its book and day, its own among them.
        const QDate fecha = FechaDe(d->Factura("Fecha"));
        // SelectPeriodo takes 1 for the received book and 2 for the issued one, so the value of
        // the field is translated.
        d->bases->SelectPeriodo(d->Factura("Libro")->AsInteger() == kLibroRecibidas ? 1 : 2, fecha, fecha);
        d->IndexarFacturas();
        const int estado = d->Factura("SII_Estado")->AsInteger();
        // The state stored in the invoice is used directly as the operation to send. A value
        // outside the range from opAltaSII to opAnulacionSII means there is nothing to send.
        if (estado >= opAltaSII && estado <= opAnulacionSII)
            EnviarLote(d->Factura("Libro")->AsInteger() != 0 ? kLibroEmitidas : kLibroRecibidas, estado);
    }
}

// Goes through the selected rows once, sending a file each time TamanoLote records are gathered
// and another with the rest. Rows of another book or operation are passed over without counting
// towards the batch.
void TqzZEVEnvioSII::EnviarLote(int libro, int operacion)
{
    TDataSet* facturas = d->facturas->DataSet();
    TDataSet* registros = d->registros->DataSet();
    if (!facturas->Active()) return;
    const QStringList estados = TextosEstadoSII();
    const QString fase = (libro == kLibroEmitidas ? QStringLiteral("Emitida") : QStringLiteral("Recibida")) +
                         QStringLiteral("s - ") + estados.value(operacion);
    facturas->First();
    while (!facturas->Eof()) {
        // Reopening starts the batch without records; after the first one the set still holds the
        // answer of the batch before.
        registros->Close();
        registros->Open();
        Mostrar(Progreso().Fase, fase);
        Mostrar(Progreso().Tarea, QStringLiteral("Generando Paquete XML con Facturas"));
        // Processing an answer moves the cursor of the book rows, so the place has to be
        // remembered; 0 means the end was reached. With TamanoLote 100 and 250 rows to send, the
        // batches take rows 1 to 100, 101 to 200 and 201 to 250, and siguiente is 101, 201 and 0.
        int siguiente = 0; // RecNo of the row the next batch starts from
        while (!facturas->Eof()) {
            const int estado = d->Factura("SII_Estado")->AsInteger();
            if (estado != kRegistrado && d->Factura("Libro")->AsInteger() == libro && estado == operacion) {
                Mostrar(Progreso().Paso);
                try {
                    AnadirRegistro(libro);
                } catch (const EkxBase& e) {
                    // Discards the half-filled record, so that the file goes without it. If the
                    // message names an invoice of the list, its row gets the text and the batch
                    // continues; any other error ends the run.
                    if (registros->State() != TDataSetState::Browse) registros->Cancel();
                    const QString clave = ExtraerClave(e.Message());
                    if (clave.isEmpty() || !d->MarcarPendiente(clave, e.Message())) throw;
                }
            }
            // Moves on before the size is checked, so that siguiente points to the row after the
            // last one added.
            facturas->Next();
            if (registros->RecordCount() >= TamanoLote) {
                siguiente = facturas->Eof() ? 0 : facturas->RecNo();
                break;
            }
        }
        if (registros->RecordCount() > 0) EnviarFichero(libro, operacion);
        if (siguiente == 0) break;
        // Cancelling is attended to between files, once the answer of the one sent has been
        // written down.
        if (Cancelado()) return;
        facturas->SetRecNo(siguiente);
    }
}

// Adds a record for the current book row. It may raise before the Post, leaving the record being
// inserted; EnviarLote cancels it.
void TqzZEVEnvioSII::AnadirRegistro(int libro)
{
    TDataSet* registros = d->registros->DataSet();
    TdcZEVFacturasCabSII& f = *d->facturas;
    auto set = [&](const char* campo, const Variant& v) { d->Registro(campo)->SetValue(v); };
    auto texto = [&](const char* campo) { return d->Factura(campo)->AsString().trimmed(); };
    const bool emitida = libro == kLibroEmitidas;

    // ClaveOrigen travels with the record and returns in the answer, where ProcesarRespuesta finds
    // the book row by it.
    registros->Append();
    set("ClaveOrigen", f.ClaveOrigen());
    set("TipoFra", f.GetTipoFacturaSII());
    if (emitida) d->registros->SetClaseFacturaEmitida(f.GetClaseFacturaEmitida());
    else d->registros->SetClaseFacturaRecibida(f.GetClaseFacturaRecibida());
    set("NumFra", texto("Documento"));
    // The period comes from Fecha, not from the issue date: an invoice issued on 30 January with
    // Fecha 2 February goes in month 2.
    const QDateTime fecha = d->Factura("Fecha")->AsDateTime();
    set("PeriodoEjercicio", fecha.date().year());
    set("PeriodoMes", fecha.date().month());
    const QDate emision = FechaDe(d->Factura("FechaEmision"));
    set("FechaExpedicion", QDateTime(emision, QTime(0, 0)));
    // With Fecha 28 March and issue on 5 April, 28 March is sent as the operation date; when both
    // are the same day the field stays unset.
    if (emitida) {
        // The operation date, when the invoice was issued after it.
        if (emision > fecha.date()) set("FechaRegContable_Operacion", QDateTime(fecha.date(), QTime(0, 0)));
    } else {
        const TField* creado = d->Factura("FechaCreado");
        // The day the invoice was entered, unless that is unknown or before Fecha. With Fecha 10
        // May, one created on 12 May gives 12 May, and one created on 8 May gives 10 May.
        const QDate registro = !creado->IsNull() && creado->AsDateTime() >= fecha ? creado->AsDateTime().date() : fecha.date();
        set("FechaRegContable_Operacion", QDateTime(registro, QTime(0, 0)));
    }

    const int tipoNIF = d->Factura("TipoNIF")->AsInteger();
    const QString nif = texto("NIF");
    // An issued invoice of TipoNIF 0 without a NIF goes without counterpart and with the last
    // number of its range; the rest name their counterpart.
    if (emitida && tipoNIF == 0 && nif.isEmpty()) {
        set("NumFraResumenFin", texto("HastaDocumento"));
    } else {
        PonerContraparteSII(registros, d->Factura("Nombre")->AsString(), tipoNIF, nif,
                            GetCodigoPaisSII(d->Factura("Pais")->AsString()));
    }

    QString descripcion = d->Factura("DescripcionOperacion")->AsString();
    // Reporting to the SII began on 1 July 2017. An invoice dated up to 30 June gets this text
    // when it has none; a later one leaves the field unset.
    if (descripcion.isEmpty() && fecha.date() < QDate(2017, 7, 1)) descripcion = QStringLiteral("Registro del Primer semestre 2017");
    if (!descripcion.isEmpty()) set("DescripcionOperacion", descripcion);

    // Must come before the total, which is checked against the sums of the bases and quotas loaded
    // here.
    CargarBases();

    // A total of zero is sent just when the lines also add up to zero. With bases of 100 and
    // quotas of 21 it is left unset, since a zero would contradict them.
    const Money importe = d->Factura("ImporteFactura")->AsCurrency();
    if (importe != Money()) set("ImporteTotal", importe);
    else if (d->registros->GetSumaCuotas() + d->registros->GetSumaBases() == Money()) set("ImporteTotal", Money());
    registros->Post();
}

// Spreads the base lines of the current invoice over the numbered fields of the record being
// inserted: Base1 to Base4 and, for services of issued invoices, BaseServicios1 to BaseServicios4.
void TqzZEVEnvioSII::CargarBases()
{
    TdcZEVFacturasCabSII& f = *d->facturas;
    const bool emitida = d->Factura("Libro")->AsInteger() == kLibroEmitidas;
    const bool agencias = emitida && d->Factura("Tipo")->AsInteger() == 8;
    const int ejercicio = d->Factura("Ejercicio")->AsInteger(), libro = d->Factura("Libro")->AsInteger(),
              numero = d->Factura("Numero")->AsInteger();
    auto set = [&](const QString& campo, const Money& v) { d->registros->Field(campo)->SetAsCurrency(v); };
    auto importe = [&](const char* campo) { return d->Base(campo)->AsCurrency(); };
    // Each pass positions from the first line: positioning on an invoice
    // whose line is the one the cursor stands on past the end (as after
    // the lines were indexed) would leave it at the end.
    auto filtrar = [&] {
        if (!d->bases->FiltrarFactura(ejercicio, libro, numero)) return false;
        d->bases->First();
        return d->bases->FiltrarFactura(ejercicio, libro, numero);
    };
    Money rectificada, cuotaRectificada, deducible;
    // Called for the lines that take a field, in both passes, so the sums leave out the lines
    // skipped.
    auto sumar = [&] {
        rectificada = rectificada + importe("BaseRectificada");
        cuotaRectificada = cuotaRectificada + importe("CuotaRectificada");
        deducible = deducible + importe("CuotaDeducible");
    };
    const Money cero;

    // Goods (every line of a received invoice).
    int n = 0;
    // Stops at the first line of another invoice, so it relies on the lines of an invoice standing
    // together.
    for (bool l = filtrar(); l && d->bases->EnFactura(); d->bases->Next()) {
        if (emitida && d->Base("TipoBase")->AsInteger() != 0) continue;
        // A line with these four amounts at zero takes none of the four places.
        if (importe("Base") == cero && importe("CuotaIVA") == cero && importe("PorcIVA") == cero && importe("CuotaRE") == cero)
            continue;
        // The count rises before the check: four lines fill the fields and the fifth raises.
        // EnviarLote then marks the invoice, if the message carries its key, and goes on without
        // it.
        if (++n > 4) f.RaiseFacturaError(QStringLiteral("Hay demasiadas bases imponibles. El máximo son 4"));
        const QString i = QString::number(n);
        // Such a line is sent as a base of zero without rate or quota, yet it takes a place and
        // still counts in sumar.
        if (agencias && importe("PorcIVA") == cero && importe("CuotaRE") == cero) {
            set(QStringLiteral("Base") + i, cero);
        } else {
            set(QStringLiteral("Base") + i, importe("Base"));
            set(QStringLiteral("Tipo") + i, importe("PorcIVA"));
            set(QStringLiteral("Cuota") + i, importe("CuotaIVA"));
            // The surcharge fields stay unset when both rate and amount are zero.
            if (!(importe("PorcRE") == cero && importe("CuotaRE") == cero)) {
                set(QStringLiteral("TipoRE") + i, importe("PorcRE"));
                set(QStringLiteral("CuotaRE") + i, importe("CuotaRE"));
            }
        }
        sumar();
    }

    // Services (issued invoices only).
    if (emitida) {
        // Services have their own count, so an issued invoice can carry four lines of goods and
        // four of services.
        int m = 0;
        for (bool l = filtrar(); l && d->bases->EnFactura(); d->bases->Next()) {
            if (d->Base("TipoBase")->AsInteger() != 1) continue;
            if (importe("Base") == cero && importe("CuotaIVA") == cero && importe("PorcIVA") == cero) continue;
            if (++m > 4) f.RaiseFacturaError(QStringLiteral("Hay demasidas bases imponibles. El máximo son 4"));
            const QString i = QString::number(m);
            if (agencias && importe("PorcIVA") == cero && importe("CuotaRE") == cero) {
                set(QStringLiteral("BaseServicios") + i, cero);
            } else {
                set(QStringLiteral("BaseServicios") + i, importe("Base"));
                set(QStringLiteral("TipoServicios") + i, importe("PorcIVA"));
                set(QStringLiteral("CuotaServicios") + i, importe("CuotaIVA"));
            }
            sumar();
        }
    }

    // "S" is the SII code for a correction by substitution, which has to state the base and quota
    // replaced; they are the sums over goods and services.
    if (d->Factura("Naturaleza")->AsInteger() == 1) {
        d->Registro("TipoRectificativa")->SetAsString(QStringLiteral("S"));
        set(QStringLiteral("BaseRectificada"), rectificada);
        set(QStringLiteral("CuotaRectificada"), cuotaRectificada);
    }
    if (!emitida) set(QStringLiteral("CuotaDeducible"), deducible);
}

// One file serves both ways: the records are saved to it, the library is called with its name, and
// the answer is read from it. It must therefore exist until the answer has been processed.
void TqzZEVEnvioSII::EnviarFichero(int libro, int operacion)
{
    const quint8 codigo = operacion >= opAltaSII && operacion <= opAnulacionSII ? static_cast<quint8>(operacion) : 3;
    TArchivoTemporalSII archivo;
    d->registros->SaveToFile(archivo.Nombre());
    Mostrar(Progreso().Tarea, QStringLiteral("Enviando Facturas al Sistema SII"));
    const QString nif = TitularNIF(), nombre = TitularNombre(), certificado = FicheroCertificado(),
                  contrasenya = ContrasenyaCertificado(), fichero = archivo.Nombre();
    try {
        LlamarLibreria([&] {
            return libro == kLibroEmitidas
                       ? CallLRFacturasEmitidas(codigo, nif, nombre, certificado, contrasenya, fichero, false)
                       : CallLRFacturasRecibidas(codigo, nif, nombre, certificado, contrasenya, fichero, false);
        });
    } catch (const EkxBase& e) {
        // The text goes on the invoice's row when the message names one, but the error is raised
        // again in either case: without an answer there is nothing to write down for the batch.
        const QString clave = ExtraerClave(e.Message());
        if (!clave.isEmpty()) d->MarcarPendiente(clave, e.Message());
        throw;
    }
    Mostrar(Progreso().Tarea, QStringLiteral("Analizando Respuesta del Sistema SII"));
    // Passes on the code actually sent, not the operation received, so that the answer is read as
    // what was asked for.
    ProcesarFicheroRespuesta(archivo.Nombre(), codigo);
    Mostrar(Progreso().Tarea, QString());
}

void TqzZEVEnvioSII::ProcesarFicheroRespuesta(const QString& fichero, int operacion)
{
    // The answered records replace those sent; from here on the record set is the answer.
    d->registros->LoadFromFile(fichero);
    ProcesarRespuesta(operacion);
}

// Gives each batch of this sender a later second than the one before. With the last at 10:15:30
// and the clock at 10:15:30.8 the result is 10:15:31; if the clock was set back, it still goes on
// from the last one.
QDateTime TqzZEVEnvioSII::SiguienteFechaEnvio()
{
    const QDateTime ahora = AlSegundo(CurrentDateTime());
    QDateTime envio = ahora;
    if (d->ultimoEnvio.isValid() && AlSegundo(d->ultimoEnvio) >= ahora) envio = AlSegundo(d->ultimoEnvio).addSecs(1);
    d->ultimoEnvio = envio;
    return envio;
}

// Writes down the answer held in registros. The book rows it refers to must be selected and
// indexed, and operacion must be the one that was sent, as it decides which fields change.
void TqzZEVEnvioSII::ProcesarRespuesta(int operacion)
{
    QDateTime envio = SiguienteFechaEnvio();
    // Another sender of the company (or of its payments) may have written
    // a later batch: this one comes after it, so that no history row of an
    // invoice takes another's time.
    const QDateTime ultima = UltimaFechaEnvioSII(Connection());
    // If the latest time recorded is 10:15:40 and this batch had 10:15:31, it takes 10:15:41, and
    // the next batch counts from there.
    if (ultima.isValid() && ultima >= envio) {
        envio = ultima.addSecs(1);
        d->ultimoEnvio = envio;
    }
    d->fechaEnvio = envio;
    d->operacion = operacion;

    TDataSet* registros = d->registros->DataSet();
    TDataSet* facturas = d->facturas->DataSet();
    // From here until the guard below clears it, the pending rows are found through this index and
    // their removal is put off.
    d->IndexarPendientes();
    // A batch whose write-back fails leaves no index of the list behind.
    struct Indice {
        Private& d;
        ~Indice()
        {
            d.filasPendientes.clear();
            d.pendientesQuitados.clear();
        }
    } indice{*d};
    // The book rows and the history of a batch are committed together or not at all. The pending
    // list is in memory and outside this: texts put on it remain even if the batch fails.
    RunInTransaction(*Connection(), [&] {
        // The history rows of the batch go through their component's rules
        // and are written together before the commit (a failed write ends
        // the batch's transaction: nothing of it is kept).
        TkxBatchedInserts historial(*d->log->Query());
        // Where the server takes a batch of rows as arrays the book rows go
        // together; in the program's own process (SQLite) each post writes
        // its row at once, as fast there.
        std::optional<TFilasLibroEnLote> libro;
        if (Connection()->Dialect().MaxRowsPerArrayInsert() > 0) {
            libro.emplace(*d->facturas->Query());
            QList<int> filas;
            filas.reserve(registros->RecordCount());
            // A first pass just to gather the rows to lock; keys without a book row are skipped
            // here and reported by the second pass.
            for (registros->First(); !registros->Eof(); registros->Next()) {
                const auto fila = d->filasFacturas.constFind(ClaveNormalizada(d->Registro("ClaveOrigen")->AsString()));
                if (fila != d->filasFacturas.constEnd()) filas << *fila;
            }
            libro->Bloquear(filas);
        }
        for (registros->First(); !registros->Eof(); registros->Next()) {
            const QString origen = d->Registro("ClaveOrigen")->AsString();
            const auto fila = d->filasFacturas.constFind(ClaveNormalizada(origen));
            if (fila == d->filasFacturas.constEnd()) {
                const QString aviso = QStringLiteral("No se ha encontrado la clave: ") + origen + QStringLiteral(" en ") +
                                      QString::fromLatin1(d->facturas->ClassName());
                if (OnAviso) OnAviso(aviso);
                else ShowWarning(aviso);
                // Without a book row there is nothing to update and no key for a history row, so
                // the answer leaves just the warning.
                continue;
            }
            // The cursor must stay on this row until the end of the turn: the edits below and
            // EscribirLog read the invoice from it.
            facturas->SetRecNo(*fila);
            const QString clave = ClaveDeFila(*facturas);
            // The book row is left as it was, so the invoice keeps its pending operation and can
            // be sent again; the history and the list say why.
            if (d->Registro("RecepcionConfirmada")->AsInteger() != 1) {
                const QString resultado = QStringLiteral("Se ha enviado al sistema SII pero no se ha confirmado la recepción");
                EscribirLog(resultado);
                d->MarcarPendiente(clave, resultado);
                continue;
            }
            // What went wrong on this side. Any text in it makes the result an error, even if the
            // agency reported none.
            QString extra;
            const int estadoRegistro = d->registros->GetEstadoRegistro();
            auto copiar = [&](const char* destino, const char* origenCampo) {
                d->Factura(destino)->SetValue(d->Registro(origenCampo)->Value());
            };
            d->facturas->Edit();
            if (operacion == opAnulacionSII) {
                // A cancellation with any other answer changes no field; the invoice keeps its
                // state.
                if (estadoRegistro != taxlib::Correcto) {
                    extra = QStringLiteral("Estado no previsto después de anulación");
                } else {
                    d->Factura("SII_EstadoHacienda")->SetAsInteger(taxlib::ssehAnulada);
                    d->Factura("SII_Estado")->SetAsInteger(kRegistrado);
                    // An empty CSV does not overwrite the one stored.
                    if (!d->Registro("SII_CSV")->AsString().isEmpty()) copiar("SII_CSV", "SII_CSV");
                    if (!d->Registro("SII_TimestampPresentacion")->IsNull())
                        copiar("SII_TS_UltModificacion", "SII_TimestampPresentacion");
                }
            } else if (estadoRegistro == taxlib::Correcto || estadoRegistro == taxlib::AceptadoConErrores) {
                // Accepted with errors leaves the invoice pending as a modification. Any other
                // answer enters neither branch: the row is posted unchanged and the operation
                // remains to be sent.
                const bool correcto = estadoRegistro == taxlib::Correcto;
                d->Factura("SII_EstadoHacienda")->SetAsInteger(correcto ? taxlib::ssehAceptada : taxlib::ssehAceptadaConErrores);
                d->Factura("SII_Estado")->SetAsInteger(correcto ? kRegistrado : static_cast<int>(accounting::TEstadoSII::PendienteModificar));
                if (!d->Registro("SII_CSV")->AsString().isEmpty()) copiar("SII_CSV", "SII_CSV");
                else extra = QStringLiteral("No se ha recibido CSV");
                copiar("SII_TipoFactura", "TipoFra");
                copiar("SII_ClaveRegimen", "Regimen");
                copiar("SII_TipoNoExenta", "TipoNoExenta");
                copiar("SII_CausaExencion", "CausaExencion");
                copiar("SII_TipoRectificativa", "TipoRectificativa");
                copiar("SII_Ejercicio", "PeriodoEjercicio");
                copiar("SII_Periodo", "PeriodoMes");
                // The first sending sets the presentation time; a modification leaves that as it
                // was and sets the time of the last change.
                copiar(operacion == opAltaSII ? "SII_TS_Presentacion" : "SII_TS_UltModificacion", "SII_TimestampPresentacion");
            }
            try {
                d->facturas->Post();
            } catch (const EkxBase& e) {
                // A refused row is undone and its message joins the result, and the remaining
                // answers are still processed.
                d->facturas->Cancel();
                extra = QStringLiteral("Error: ") + e.Message() + extra;
            }
            const qint64 codigo = d->Registro("SII_CodigoError")->AsLargeInt();
            const QString descripcion = d->Registro("SII_DescripcionError")->AsString();
            QString resultado;
            // One sign of trouble is enough. An accepted invoice without CSV has code 0 and no
            // description, yet its result begins with "Error: 0." and ends with "No se ha recibido
            // CSV", and it stays in the list.
            if (codigo != 0 || !descripcion.isEmpty() || !extra.isEmpty()) {
                resultado = QStringLiteral("Error: ") + QString::number(codigo) + QStringLiteral(". ") + descripcion +
                            u' ' + extra;
                d->MarcarPendiente(clave, resultado, estadoRegistro == taxlib::AceptadoConErrores && operacion != opAnulacionSII);
            } else {
                resultado = QStringLiteral("Coreccto. CSV: ") + d->Registro("SII_CSV")->AsString();
                d->QuitarPendiente(clave);
            }
            EscribirLog(resultado);
        }
        // Both must run before the transaction ends: rows still kept would be dropped, and an
        // error raised here can still undo the batch.
        if (libro) libro->Flush();
        historial.Flush();
    });
    // Reached when the transaction ended without an exception, so a batch that failed keeps its
    // invoices in the list.
    d->QuitarPendientesDelLote();
}

// Adds a history row for the invoice the book cursor stands on, with the time and operation that
// ProcesarRespuesta set for the batch.
void TqzZEVEnvioSII::EscribirLog(const QString& resultado)
{
    accounting::TdcZEVFacturasSIILog& log = *d->log;
    try {
        log.AppendRecord();
        for (const char* campo : {"Ejercicio", "Libro", "Numero"})
            log.FieldByName(QString::fromLatin1(campo))->SetValue(d->Factura(campo)->Value());
        log.FieldByName(QStringLiteral("FechaEnvio"))->SetAsDateTime(d->fechaEnvio);
        log.FieldByName(QStringLiteral("Accion"))->SetAsInteger(d->operacion);
        log.FieldByName(QStringLiteral("Resultado"))->SetAsString(resultado);
        log.Post();
    } catch (const EkxBase& e) {
        // Gets the log out of insert mode so that the next invoice can add its row. The error is
        // shown and not raised: a history row refused here does not stop the rest of the batch.
        if (log.GetState() != TDataSetState::Browse && log.GetActive()) log.Cancel();
        if (OnError) OnError(e.Message());
        else ShowError(e.Message());
    }
}

} // namespace tax
