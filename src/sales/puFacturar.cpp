// The invoicing run: the checks over the notes of a step, the number and
// header of the invoice, the notes added to it and the finished invoice.
// The receivables are in puFacturarCobros.cpp.
#include "sales/puFacturar.h"
#include "sales/puFacturar_p.h"

#include "accounting/zevUtils.h"
#include "framework/data/kxAuditBatch.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"
#include "portfolio/qzCaja.h"
#include "products/kxPrecios.h"
#include "products/pcCalculadoraIVALotes.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmFacturasVentas.h"
#include "sales/pcFechaFactura.h"
#include "sales/qzAsientoVentas.h"
#include "sales/salesOptions.h"

#include <QSet>

#include <algorithm>
#include <functional>

namespace sales {

using namespace facturar;

namespace {

// The counter kind that AsignarNumeroFactura passes to GetNextNumber when the note proposes no
// usable number.
constexpr uint8_t kContadorFactura = 10;
// With this RegimenIVA, CheckTiposIVA ignores the VAT type of the lines and gathers their amounts
// in a single base at zero percent.
constexpr int kRegimenIntracomunitario = 4;
// Takes the place of regime 0 in the header when the active company has RegimenCriterioIVACaja
// set; other regimes pass through unchanged.
constexpr int kRegimenCriterioCaja = 7;
// The length to which CrearFactura has the joined line descriptions cut for DescripcionOperacion.
constexpr int kLongitudDescripcion = 100;
// The invoices written together (as many as the posting as invoicing goes
// posts together).
constexpr qsizetype kFacturasPorEscritura = TpuAsiento::kFacturasPorLectura;
// The notes marked invoiced by one statement.
constexpr int kMarcasPorSentencia = 200;

// Decodes as UTF-8 because the messages passed in carry accented letters ("régimen de IVA");
// reading them as Latin-1 would garble those.
QString FaL(const char* texto) { return QString::fromUtf8(texto); }

// ProcessStep fills the %s with a plain text replacement, not with printf formatting, so the
// placeholder has to stay exactly as written for the date to appear.
const QString kPeriodoCerrado = QStringLiteral(
    "PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, modificar o borrar facturas con fecha "
    "anterior al %s porque este periodo ya ha sido declarado.");

QString NoExiste(const QString& clave, const char* tabla)
{
    // Both values go in through one arg call, which replaces the placeholders in a single pass: a
    // key that itself contains "%2" is shown as it is and does not swallow the table name.
    return QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(clave, FaL(tabla));
}

// The columns of a note's header and of its lines that the invoicing reads.
const QStringList& ColumnasAlbaran()
{
    // TLectorNota builds both its SELECT lists and its name-to-position indices from this list, so
    // the order here may change freely. A column that the checks or the header start to read from
    // a note has to be added here first.
    static const QStringList c{
        QStringLiteral("Numero"), QStringLiteral("Serie"), QStringLiteral("Fecha"), QStringLiteral("Estado"),
        QStringLiteral("Conforme"), QStringLiteral("FraCliente"), QStringLiteral("VenCliente"), QStringLiteral("VenNombre"),
        QStringLiteral("VenDirec1"), QStringLiteral("VenDirec2"), QStringLiteral("VenPoblacion"), QStringLiteral("VenCPostal"),
        QStringLiteral("VenEstado"), QStringLiteral("VenPais"), QStringLiteral("VenResponsable"), QStringLiteral("NIF"),
        QStringLiteral("TipoNIF"), QStringLiteral("GrupoContable"), QStringLiteral("TipoIRPF"), QStringLiteral("NumFactura"),
        QStringLiteral("FormaPago"), QStringLiteral("CtaPago"), QStringLiteral("PagoTarjetaTipo"), QStringLiteral("PagoTarjetaNumero"),
        QStringLiteral("PagoTarjetaTitular"), QStringLiteral("PagoTarjetaCaduca"), QStringLiteral("RegimenIVA"),
        QStringLiteral("CentralCompras"), QStringLiteral("PuntoOperacional"), QStringLiteral("Moneda"), QStringLiteral("Cotizacion"),
        QStringLiteral("MonedaDecimales"), QStringLiteral("PreciosConIVAIncluido"), QStringLiteral("Proyecto"),
        QStringLiteral("ProyectoIncluirEnCertificacion"), QStringLiteral("Vendedor"), QStringLiteral("IntrastatDeclarar"),
        QStringLiteral("IncotermsCodigo"), QStringLiteral("IntrastatNaturaleza"), QStringLiteral("IntrastatModoTransporte"),
        QStringLiteral("IntrastatPuerto")};
    return c;
}

const QStringList& ColumnasLinea()
{
    // Linea has a second use besides ordering: Leer tells a note without lines by its null value,
    // so it must stay in the list.
    static const QStringList c{
        QStringLiteral("Linea"), QStringLiteral("Producto"), QStringLiteral("Descripcion"), QStringLiteral("TipoIVA"),
        QStringLiteral("Cantidad"), QStringLiteral("CantAFacturar"), QStringLiteral("Unidades"), QStringLiteral("PrecioVenta"),
        QStringLiteral("DtoLinea1"), QStringLiteral("DtoLinea2"), QStringLiteral("DtoLinea3"), QStringLiteral("DtoCantidad"),
        QStringLiteral("DtoCliente"), QStringLiteral("ImporteRecargo"), QStringLiteral("Importe"), QStringLiteral("ImporteConIVA"),
        QStringLiteral("ImporteSuplidos"), QStringLiteral("PrecioCosteDL"), QStringLiteral("IVA"), QStringLiteral("RE"),
        QStringLiteral("Comision"), QStringLiteral("IntrastatCodigoNC"), QStringLiteral("IntrastatPaisOrigen"),
        QStringLiteral("IntrastatRegimenEstadistico"), QStringLiteral("IntrastatMasaNeta"),
        QStringLiteral("IntrastatUnidadSuplementaria"), QStringLiteral("IntrastatImporteFacturado"),
        QStringLiteral("IntrastatValorEstadistico")};
    return c;
}

// A note with its lines: one statement for a note, two for a batch.
class TLectorNota {
public:
    TLectorNota()
    {
        // Builds the three statements once. The two forms of reading need different indices for
        // the lines: in the joined row they follow the note's 41 columns, in the batch they stand
        // in a row of their own after the note's number.
        QStringList select;
        int i = 0;
        for (const QString& c : ColumnasAlbaran()) {
            select << QStringLiteral("c.") + c;
            m_cab.Insertar(c, i++);
        }
        // The position goes on counting from the header's columns: these fill 0 to 40, so Linea is
        // at 41 in the joined row.
        for (const QString& c : ColumnasLinea()) {
            select << QStringLiteral("l.") + c;
            m_lin.Insertar(c, i++);
        }
        // A LEFT JOIN, so that a note without lines still brings one row with its header. An inner
        // join would make such a note look as if it did not exist.
        const QString desde = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM AlbaranesVentasCab c LEFT JOIN AlbaranesVentasLin l ON l.Empresa = c.Empresa AND "
                                             "l.Numero = c.Numero WHERE c.Empresa = :EMPRESA AND ");
        m_sql = desde + QStringLiteral("c.Numero = :NUMERO ORDER BY l.Linea");
        // A batch reads its notes and their lines apart: each line would
        // otherwise bring its note's columns again.
        QStringList lista;
        // The number of placeholders is fixed, whatever the size of the batch, so the text of the
        // statement stays the same and its prepared form can be used again.
        for (int n = 0; n < kNotasPorLectura; ++n) lista << QStringLiteral(":N%1").arg(n);
        const QString en = QStringLiteral(" IN (") + lista.join(QStringLiteral(", ")) + u')';
        // The lines' row starts with the number of their note, by which LeerVarias shares them
        // out.
        QStringList cabeceras, lineas{QStringLiteral("Numero")};
        for (const QString& c : ColumnasAlbaran()) cabeceras << c;
        for (const QString& c : ColumnasLinea()) {
            // The size is taken before the column is appended, so the first one, Linea, gets
            // position 1, behind Numero at 0.
            m_linSola.Insertar(c, static_cast<int>(lineas.size()));
            lineas << c;
        }
        m_sqlVarias = QStringLiteral("SELECT ") + cabeceras.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM AlbaranesVentasCab WHERE Empresa = :EMPRESA AND Numero") + en;
        m_sqlLineasVarias = QStringLiteral("SELECT ") + lineas.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM AlbaranesVentasLin WHERE Empresa = :EMPRESA AND Numero") + en +
                            QStringLiteral(" ORDER BY Numero, Linea");
        m_linea = m_lin.Buscar("Linea");
    }
    // False when the note does not exist.
    bool Leer(TkxConnection& c, const QHash<QString, Variant>& params, TNota& nota) const
    {
        // One row per line, with the header's columns repeated in them; the header is therefore
        // taken from the first row alone.
        const QList<VariantList> filas = KxPreparedRows(c, m_sql, params);
        if (filas.isEmpty()) return false;
        nota.Cab = TFila(&m_cab, filas.first());
        nota.Lineas.clear();
        // The row that the LEFT JOIN gives for a note without lines has a null Linea and is not a
        // line; Lineas then stays empty.
        for (const VariantList& fila : filas)
            if (!fila.at(m_linea).IsNull()) nota.Lineas.append(TFila(&m_lin, fila));
        return true;
    }
    // Up to kNotasPorLectura notes of the company in two statements, the
    // notes' and their lines' (the list padded with its last note, so that
    // the same statements serve every batch), into `notas` by number; a
    // note that does not exist is left out, with its lines.
    void LeerVarias(TkxConnection& c, int empresa, const QStringList& numeros, QHash<QString, TNota>& notas) const
    {
        // Needed by the padding below, which takes the last number of the list and would index
        // position -1 in an empty one.
        if (numeros.isEmpty()) return;
        QHash<QString, Variant> params;
        params.insert(QStringLiteral("EMPRESA"), Variant(empresa));
        // With 3 numbers, N0 to N2 get them and N3 to N199 repeat the third. A repeated value
        // inside IN brings no row twice.
        for (int i = 0; i < kNotasPorLectura; ++i)
            params.insert(QStringLiteral("N%1").arg(i), Variant(numeros.at(std::min<qsizetype>(i, numeros.size() - 1))));
        // `notas` may still hold notes of an earlier batch; this set limits the lines handed out
        // below to the notes whose header this call has just read and whose lines it has emptied.
        QSet<QString> leidas;
        for (VariantList& fila : KxPreparedRows(c, m_sqlVarias, params)) {
            // The number is copied out before the row is moved into the note two lines below;
            // after the move the row can no longer be read.
            const QString numero = fila.at(0).ToString();
            TNota& nota = notas[numero];
            nota.Cab = TFila(&m_cab, std::move(fila));
            nota.Lineas.clear();
            leidas.insert(numero);
        }
        // No note goes into `notas` from here on: a place found in it stays.
        TNota* nota = nullptr;
        // Starts null, so that the first row opens a group whatever its number is. The rows come
        // ordered by Numero, which makes one lookup per note enough, not one per line.
        QString actual;
        for (VariantList& fila : KxPreparedRows(c, m_sqlLineasVarias, params)) {
            const QString numero = fila.at(0).ToString();
            if (actual.isNull() || numero != actual) {
                actual = numero;
                // A line whose header was not among those read gets no note, and the lines that
                // follow with the same number are dropped with it.
                const auto it = leidas.contains(numero) ? notas.find(numero) : notas.end();
                nota = it == notas.end() ? nullptr : &it.value();
            }
            if (nota) nota->Lineas.append(TFila(&m_linSola, std::move(fila)));
        }
    }

    // Sizes the IN list of the notes and, through kClientesPorLectura, those of the customers and
    // their accounts. LeerAlbaran must not gather a larger batch, since LeerVarias would leave out
    // the numbers beyond it.
    static constexpr int kNotasPorLectura = 200;

private:
    QString m_sql, m_sqlVarias, m_sqlLineasVarias;
    TIndices m_cab, m_lin, m_linSola; // the lines' columns in the note's row, and in their own
    int m_linea = 0;
};

const TLectorNota& LectorNota()
{
    // Built at the first call and shared from then on: it holds only SQL texts and indices, no
    // connection and no data of a run, so Leer and LeerVarias can be const.
    static const TLectorNota l;
    return l;
}

// What the invoicing reads of a customer.
QStringList ColumnasCliente()
{
    // The reader of one customer and the reader of a batch share this list, so a row kept in
    // d->clientes has the same columns whichever of them brought it. Codigo is also the key under
    // which LeerClientes stores the row.
    return {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("NombreFiscal"), QStringLiteral("DirFiscal1"),
         QStringLiteral("DirFiscal2"), QStringLiteral("Poblacion"), QStringLiteral("CPostal"), QStringLiteral("Estado"),
         QStringLiteral("Pais"), QStringLiteral("Responsable"), QStringLiteral("NIF"), QStringLiteral("TipoNIF"),
         QStringLiteral("TipoFiscal"), QStringLiteral("PersonaFisicaApellido1"), QStringLiteral("PersonaFisicaApellido2"),
         QStringLiteral("PersonaFisicaNombre"), QStringLiteral("TipoResidenciaFiscal"), QStringLiteral("eFacturaTipo"),
         QStringLiteral("eFacturaCAComprador"), QStringLiteral("eFacturaCAFiscal"), QStringLiteral("eFacturaCAPagador"),
         QStringLiteral("eFacturaCAReceptor"), QStringLiteral("EMail1"), QStringLiteral("EMail2"), QStringLiteral("Idioma"),
         QStringLiteral("FormatoDocumentos"), QStringLiteral("CuentaContable"), QStringLiteral("DiaPago1"),
         QStringLiteral("DiaPago2"), QStringLiteral("DiaPago3"), QStringLiteral("Vacaciones"), QStringLiteral("Prorroga")};
}

const TLector& LectorCliente()
{
    // Reads one customer, for Cliente, when the batch reading has not brought it.
    static const TLector l(QStringLiteral("Clientes"), ColumnasCliente(), QStringLiteral("Empresa = :EMPRESA AND Codigo = :CODIGO"));
    return l;
}

// The customers of a batch of notes in one statement: up to
// TLectorNota::kNotasPorLectura codes (the list padded with its last).
constexpr int kClientesPorLectura = TLectorNota::kNotasPorLectura;
const TLector& LectorClientes()
{
    // The list of placeholders needs a loop, so the reader is built by a lambda run once, when the
    // static is initialised.
    static const TLector l = [] {
        QStringList lista;
        for (int n = 0; n < kClientesPorLectura; ++n) lista << QStringLiteral(":C%1").arg(n);
        return TLector(QStringLiteral("Clientes"), ColumnasCliente(),
                       QStringLiteral("Empresa = :EMPRESA AND Codigo IN (") + lista.join(QStringLiteral(", ")) + u')');
    }();
    return l;
}

// The debit accounts of a batch's customers (padded as LectorClientes).
const TLector& LectorCuentasPagoClientes()
{
    // Selects by customer alone, so it brings the accounts of these customers whether or not a
    // note names them; LeerClientes picks out the named ones by Cliente and Codigo together.
    static const TLector l = [] {
        QStringList lista;
        for (int n = 0; n < kClientesPorLectura; ++n) lista << QStringLiteral(":C%1").arg(n);
        return TLector(QStringLiteral("ClientesCtaPago"),
                       {QStringLiteral("Cliente"), QStringLiteral("Codigo"), QStringLiteral("NumeroCuenta"), QStringLiteral("Swift"),
                        QStringLiteral("SEPA_TipoMandato"), QStringLiteral("SEPA_ReferenciaMandato"),
                        QStringLiteral("SEPA_FechaFirmaMandato"), QStringLiteral("SEPA_TipoPago"),
                        QStringLiteral("SEPA_FechaCaducidadMandato"), QStringLiteral("SEPA_Sufijo"), QStringLiteral("ContadorUsada"),
                        QStringLiteral("Cancelada")},
                       QStringLiteral("Empresa = :EMPRESA AND Cliente IN (") + lista.join(QStringLiteral(", ")) + u')');
    }();
    return l;
}

const TLector& LectorTipoIRPF()
{
    // AsignarNumeroFactura keeps the row it gets in d->tiposIRPF, an empty one included, so a type
    // is asked for once a run.
    static const TLector l(QStringLiteral("TiposIRPF"),
                           {QStringLiteral("Codigo"), QStringLiteral("PorcIRPF"), QStringLiteral("CalculoIRPF"),
                            QStringLiteral("Grupo")},
                           QStringLiteral("Empresa = :EMPRESA AND Codigo = :CODIGO"));
    return l;
}

const TLector& LectorProyecto()
{
    // Unlike customers and payment methods, a project is read again for each note that brings one:
    // ReglasProyecto changes UltimaCertificacion during the run, and a kept row would give the old
    // number.
    static const TLector l(QStringLiteral("Proyectos"),
                           {QStringLiteral("Codigo"), QStringLiteral("TextoFactura"), QStringLiteral("MetodoFacturacion"),
                            QStringLiteral("UltimaCertificacion"), QStringLiteral("eFacturaCAComprador"),
                            QStringLiteral("eFacturaCAFiscal"), QStringLiteral("eFacturaCAPagador"),
                            QStringLiteral("eFacturaCAReceptor")},
                           QStringLiteral("Empresa = :EMPRESA AND Codigo = :CODIGO"));
    return l;
}

const TLector& LectorFactura()
{
    // Used to look at an invoice whose number a note proposes: Estado says whether it can be taken
    // again, and Fecha whether it is late enough for the note.
    static const TLector l(QStringLiteral("FacturasVentas"), {QStringLiteral("Numero"), QStringLiteral("Estado"), QStringLiteral("Fecha")},
                           QStringLiteral("Empresa = :EMPRESA AND Numero = :NUMERO"));
    return l;
}

// Two codes the same, blanks and letter case aside.
bool MismoCodigo(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// The text of the cash-desk payment method's refusal.
QString TextoCajaIncompatible(const QString& codigo)
{
    return QStringLiteral("La Forma Pago: ") + codigo +
           QStringLiteral(" tiene parametros no compatibles para pasar por Caja. Verifique que los parametros sean los correctos: "
                          "Solo 1 plazo, sin aplazamiento, ...");
}

} // namespace

// ============================================================ rows

namespace facturar {

// Sets a column, adding it at the end when the record has not had it before. A column keeps the
// place it got first, also across Clear, so records filled in a different order still give their
// columns in the same one.
void TRegistro::Set(const char* columna, const Variant& valor)
{
    // Whatever the change, the lists that Filtrar prepared may now be out of date.
    m_filtrado = false;
    int lugar = m_indices.Buscar(columna);
    if (lugar < 0) {
        lugar = static_cast<int>(m_columnas.size());
        const QString nombre = QString::fromLatin1(columna);
        m_indices.Insertar(nombre, lugar);
        m_columnas << nombre;
        m_valores << valor;
        // Added as not set, so that the common code below marks and counts it just like a known
        // column that Clear had unset.
        m_puestas.push_back(0);
    } else {
        m_valores[lugar] = valor;
    }
    // Counts a column the first time it is set after a Clear; setting it again replaces the value
    // without raising the count, which Columnas and Valores compare with the number of known
    // columns.
    if (!m_puestas[size_t(lugar)]) {
        m_puestas[size_t(lugar)] = 1;
        ++m_cuantas;
    }
}

// Gives null both for a column never added and for one not set since the last Clear, whose old
// value is still in the list. The reference points into that list, so it should not be held across
// a Set, which can move the values.
const Variant& TRegistro::Get(const char* columna) const
{
    static const Variant nulo{Variant::NullTag{}};
    const int lugar = m_indices.Buscar(columna);
    return lugar < 0 || !m_puestas[size_t(lugar)] ? nulo : m_valores.at(lugar);
}

// Unsets the columns but keeps their names, places and old values, so the next invoice fills the
// same layout. That matters to Escribir: headers with the same column list can share one INSERT.
void TRegistro::Clear()
{
    std::fill(m_puestas.begin(), m_puestas.end(), char(0));
    m_cuantas = 0;
    m_filtrado = false;
    m_columnasPuestas.clear();
    m_valoresPuestos.clear();
}

// Prepares the names and values of the set columns in parallel lists. It runs once per change,
// however often Columnas and Valores are called in a loop, as Escribir does.
void TRegistro::Filtrar() const
{
    if (m_filtrado) return;
    m_columnasPuestas.clear();
    m_valoresPuestos.clear();
    for (qsizetype i = 0; i < m_columnas.size(); ++i)
        if (m_puestas[size_t(i)]) {
            m_columnasPuestas << m_columnas.at(i);
            m_valoresPuestos << m_valores.at(i);
        }
    m_filtrado = true;
}

// When the known columns are all set, the full list serves without a copy. With A, B and C known
// and A and C set, the count is 2 against 3, and the filtered list A, C is given.
const QStringList& TRegistro::Columnas() const
{
    if (m_cuantas == m_columnas.size()) return m_columnas;
    Filtrar();
    return m_columnasPuestas;
}

// Uses the same test as Columnas, so that the value at position i belongs to the column at
// position i; a change to one of the two has to be made in the other.
const VariantList& TRegistro::Valores() const
{
    if (m_cuantas == m_columnas.size()) return m_valores;
    Filtrar();
    return m_valoresPuestos;
}

} // namespace facturar

// ============================================================ the process

TpuFacturar::Private::Private(TkxConnection* conexion) : c(conexion), totales(conexion) {}

// Defined here, where the headers of the posting and of the lot calculator are included, since
// destroying the objects held needs their complete types.
TpuFacturar::Private::~Private() = default;

TpuFacturar::TpuFacturar(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner)
{
    ProcessName = QStringLiteral("Facturación");
    // The connection given is just a model: the process opens one of its own like it, and its
    // transaction stays apart from the caller's work. Without a model the main connection serves,
    // and with neither the constructor raises.
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
    // Private takes the process connection for its totals, and the counters and invoices
    // components use the same one. They have to, for their reads to see what the run has written
    // and not yet committed.
    d = std::make_unique<Private>(ProcessConnection);
    d->contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    d->facturas = CreateDataComponent<TdcFacturasVentas>(this, ProcessConnection);
    // Today is the default, and the caller may set another date before the run; ProcessStep then
    // asks for the permission that goes with it.
    FechaFactura = CurrentDateTime().date();
}

// Defined here because deleting d needs Private to be a complete type.
TpuFacturar::~TpuFacturar() = default;

// The parameters of a statement, with the current company added under EMPRESA. The names are given
// without the colon and must match the placeholders. An entry named EMPRESA in the list would
// replace the company, as insert overwrites.
QHash<QString, Variant> TpuFacturar::Params(std::initializer_list<std::pair<const char*, Variant>> valores) const
{
    QHash<QString, Variant> p;
    p.insert(QStringLiteral("EMPRESA"), Variant(CurrentCompany()));
    for (const auto& v : valores) p.insert(QString::fromLatin1(v.first), v.second);
    return p;
}

// Records the message and goes on: it does not stop the step. A caller that has to stop must
// return by itself; otherwise the error takes effect where ErrorCount is looked at, in
// CrearFactura before posting and in BeforeCommit.
void TpuFacturar::Error(const QString& texto) { Incidences().Add(texto, kxIncidenceError); }

// Leaves no state of the run behind, whether it ended well or failed. The flag asientoEnLote is
// still set here only when BeforeCommit did not get to finish the posting batch, and then the
// batch is closed with false.
void TpuFacturar::AfterProcess()
{
    d->auditoria.Stop();
    d->estado.reset();
    // What a failed run had not written goes with it; the statements of
    // the run with its connection.
    d->pendientes = TPendientes();
    d->insertadores.clear();
    d->marcarAlbaranes.reset();
    d->tomados.clear();
    d->leidos.clear();
    d->posiciones.clear();
    d->contadores->EndDeferredDraws();
    d->porAsentar.clear();
    if (d->asientoEnLote) d->asiento->TerminarLote(false); // committed already, or on the way to a rollback
    d->asientoEnLote = false;
}

// The invoices made since the last posting, posted in their order, their
// rows read together.
void TpuFacturar::AsentarPendientes()
{
    if (d->porAsentar.isEmpty()) return;
    // The posting reads the invoices from the database, so their rows must be there first; those
    // still waiting in memory would not be found.
    EscribirPendientes();
    // The list is emptied before the posting starts, so an exception in it does not leave the same
    // numbers waiting to be posted a second time.
    const QStringList numeros = std::exchange(d->porAsentar, {});
    d->asiento->AsentarFacturasDelLote(numeros);
}

// The invoice counters of the run are written once, at its end: a row
// written again and again inside one transaction costs more each time on
// the server, and so is each debit account the run used (nothing in the
// run reads them back). The last invoices made are written first; the invoices
// posted as they were made are one posting run, whose last entries are
// written and checked here (a refusal rolls the whole run back, as it does
// during a step).
void TpuFacturar::BeforeCommit()
{
    // The order matters: the rows first, since marking the notes may add errors; then the test of
    // the errors; then the posting, which needs the rows; and the counters last, when the numbers
    // drawn are final.
    EscribirPendientes();
    EscribirCuentas();
    if (Incidences().ErrorCount() > 0) return; // a note taken meanwhile: the run rolls back
    if (d->asientoEnLote) {
        AsentarPendientes();
        d->asiento->TerminarLote();
        // Tells AfterProcess that the batch is finished, so that it does not end it again with
        // false.
        d->asientoEnLote = false;
    }
    d->contadores->WriteDeferredDraws();
}

// Starts the run from nothing: the rows kept from the last run are dropped, because customers,
// payment methods, VAT data and accounts may have changed between the two. BeginDeferredDraws has
// its counterparts in BeforeCommit, which writes the counters, and AfterProcess, which ends the
// deferral.
void TpuFacturar::BeforeProcess()
{
    d->auditoria.Start(ProcessConnection);
    d->contadores->BeginDeferredDraws();
    d->clientes.clear();
    d->formasPago.clear();
    d->tiposIRPF.clear();
    d->proyectos.clear();
    d->retencionTipos.reset();
    d->cuentas.clear();
    d->ultimoEfecto.reset();
    d->liquidado.reset();
    // Must be reset here: while it is true, ProcessStep returns at once, and the new run would
    // make no invoice.
    d->abortado = false;
    d->pendientes = TPendientes();
    d->insertadores.clear();
    d->marcarAlbaranes.reset();
    d->tomados.clear();
    d->leidos.clear();
    d->posiciones.clear();
    d->leidosHasta = 0;
    // Goes backwards so that the first place of a repeated number wins. For A, B, A it stores A at
    // 2, B at 1, then A at 0, and reading ahead from A starts at the beginning of the list.
    for (qsizetype i = AlbaranesDelProceso.size() - 1; i >= 0; --i) d->posiciones.insert(AlbaranesDelProceso.at(i).trimmed(), i);
}

// Gives the customer's row, read at most once a run. It refers to the row kept in d->clientes;
// AsignarNumeroFactura copies it, so that later additions to the cache do not concern the invoice
// in hand.
const facturar::TFila& TpuFacturar::Cliente(int codigo)
{
    auto it = d->clientes.find(codigo);
    if (it == d->clientes.end()) {
        TFila fila = LectorCliente().Uno(*d->c, Params({{"CODIGO", codigo}}));
        // Raised, not recorded as an incidence: without the customer there is no fiscal data for
        // the header, and the step cannot go on.
        if (fila.Vacia()) throw EkxDCRecordNotFound(NoExiste(QString::number(codigo), "Clientes"));
        it = d->clientes.insert(codigo, fila);
    }
    return it.value();
}

// The customers of the notes read together that the run has not read yet,
// in one statement; a code that does not exist is left to Cliente. So are
// the debit accounts the notes name that the run has not met yet (as
// CheckMandatosSEPA reads them; one not found as named is left to it).
void TpuFacturar::LeerClientes(const QStringList& notas)
{
    // Collects in one pass over the notes the customers to read and, separately, those whose debit
    // accounts are needed. A customer already known may still be in the second list because of an
    // account not met before.
    QList<int> codigos, conCuenta;
    QSet<QString> cuentas;
    for (const QString& n : notas) {
        const auto nota = d->leidos.constFind(n);
        // A number without an entry is a note that LeerVarias did not find; the missing note is
        // reported when its own step asks for it.
        if (nota == d->leidos.cend()) continue;
        const int codigo = nota->Cab.I("FraCliente");
        if (!d->clientes.contains(codigo) && !codigos.contains(codigo)) codigos << codigo;
        const QString cta = nota->Cab.T("CtaPago");
        // The account's code is not unique by itself, so the key joins customer and code: account
        // 01 of customer 12 is "12|01".
        const QString clave = QString::number(codigo) + u'|' + cta;
        if (!cta.isEmpty() && !d->cuentas.contains(clave) && !cuentas.contains(clave)) {
            cuentas.insert(clave);
            if (!conCuenta.contains(codigo)) conCuenta << codigo;
        }
    }
    // Reads a list in groups of kClientesPorLectura and hands over each row. With 250 codes the
    // second group puts codes 200 to 249 in C0 to C49 and repeats the last one up to C199.
    const auto porLotes = [&](const QList<int>& lista, const TLector& lector, const std::function<void(const TFila&)>& fila) {
        for (qsizetype desde = 0; desde < lista.size(); desde += kClientesPorLectura) {
            QHash<QString, Variant> p = Params({});
            for (int i = 0; i < kClientesPorLectura; ++i)
                p.insert(QStringLiteral("C%1").arg(i), Variant(lista.at(std::min<qsizetype>(desde + i, lista.size() - 1))));
            for (const TFila& f : lector.Leer(*d->c, p)) fila(f);
        }
    };
    // A code without a row adds nothing to the cache, so Cliente will look for it itself and
    // raise.
    porLotes(codigos, LectorClientes(), [&](const TFila& f) { d->clientes.insert(f.I("Codigo"), f); });
    porLotes(conCuenta, LectorCuentasPagoClientes(), [&](const TFila& f) {
        const QString clave = QString::number(f.I("Cliente")) + u'|' + f.S("Codigo");
        // Keeps the accounts that a note names and drops the customer's other ones. An account
        // already in d->cuentas is left alone, because its entry may carry changes of this run,
        // which EscribirCuentas writes at the end.
        if (!cuentas.contains(clave) || d->cuentas.contains(clave)) return;
        TCuentaPago nueva;
        nueva.Fila = f;
        nueva.Cliente = f.I("Cliente");
        nueva.Codigo = f.S("Codigo");
        // The count starts from the stored value and is kept in memory from here on, as the
        // accounts used are written once, before the commit.
        nueva.Usos = f.I("ContadorUsada");
        nueva.Cancelada = f.I("Cancelada");
        nueva.Caducidad = f.D("SEPA_FechaCaducidadMandato");
        d->cuentas.insert(clave, nueva);
    });
}

// Returns null when the method does not exist, and the caller decides what that means:
// AsignarNumeroFactura records an error. A missing method is not kept, so asking again reads
// again.
const facturar::TFila* TpuFacturar::FormaPago(const QString& codigo)
{
    // The cache is keyed without blanks and in capitals, so "30d" and " 30D " share an entry; the
    // statement gets the code as written, trimmed.
    const QString clave = codigo.trimmed().toUpper();
    auto it = d->formasPago.find(clave);
    if (it == d->formasPago.end()) {
        static const TLector l(QStringLiteral("FormasPago"),
                               {QStringLiteral("Codigo"), QStringLiteral("NumeroPlazos"), QStringLiteral("PrimerPlazo"),
                                QStringLiteral("RestoPlazos"), QStringLiteral("TipoEfecto"), QStringLiteral("Financiacion"),
                                QStringLiteral("ImporteMinimo"), QStringLiteral("SiMinimoCambiarPor"),
                                QStringLiteral("Contrapartida"), QStringLiteral("DescuentaAbonos"), QStringLiteral("PorcIRPF"),
                                QStringLiteral("CalculoIRPF")},
                               QStringLiteral("Empresa = :EMPRESA AND Codigo = :CODIGO"));
        TFila fila = l.Uno(*d->c, Params({{"CODIGO", codigo.trimmed()}}));
        if (fila.Vacia()) return nullptr;
        it = d->formasPago.insert(clave, fila);
    }
    return &it.value();
}

// Gives a note from the batch read ahead or, failing that, by itself. The first request for a note
// not read yet brings the ones after it in AlbaranesDelProceso too, together with their customers,
// which spares statements when many invoices are made in a run.
bool TpuFacturar::LeerAlbaran(const QString& numero, facturar::TNota& nota)
{
    auto leido = d->leidos.find(numero);
    if (leido == d->leidos.end()) {
        // The note and those after it in the run's list, not read yet.
        const auto posicion = d->posiciones.constFind(numero);
        // The reading moves forward through the list, and leidosHasta is the first place not
        // gathered yet. With 500 different notes, asking for the first reads places 0 to 199 and
        // sets it to 200; the note at 200 starts the next batch. A note before that mark which is
        // no longer kept is read alone.
        if (posicion != d->posiciones.constEnd() && posicion.value() >= d->leidosHasta) {
            QStringList lote;
            qsizetype i = posicion.value();
            for (; i < AlbaranesDelProceso.size() && lote.size() < TLectorNota::kNotasPorLectura; ++i) {
                const QString siguiente = AlbaranesDelProceso.at(i).trimmed();
                // Leaves out blanks, repeated numbers and notes that an invoice of this run has
                // taken; the place they occupy still counts as passed, since leidosHasta takes the
                // position in the list and not the size of the batch.
                if (!siguiente.isEmpty() && !d->tomados.contains(siguiente) && !lote.contains(siguiente)) lote << siguiente;
            }
            d->leidosHasta = i;
            // A note alone is read as any other.
            if (lote.size() > 1) {
                LectorNota().LeerVarias(*d->c, CurrentCompany(), lote, d->leidos);
                // Looked up again because the batch has added entries since the first search, and
                // the old iterator no longer serves. It still finds nothing when the note does not
                // exist; the reading by itself below then gives false.
                leido = d->leidos.find(numero);
                LeerClientes(lote);
            }
        }
    }
    if (leido != d->leidos.end()) {
        // The note is moved out and its entry removed, which frees the memory as the run advances.
        // If the same number is asked for again, it is read from the database in its current
        // state.
        nota = std::move(leido.value());
        d->leidos.erase(leido);
        return true;
    }
    return LectorNota().Leer(*d->c, Params({{"NUMERO", numero}}), nota);
}

// Makes one invoice from the notes in Albaranes. Reading and comparing them comes first, and a
// refused group ends there; only then is a number assigned, the totals added up note by note and
// the invoice built, written and posted in CrearFactura.
void TpuFacturar::ProcessStep()
{
    // Set by an earlier step whose notes did not pass or whose credit note was in the wrong
    // series. The run is going to roll back, so the remaining steps do no work.
    if (d->abortado) return;
    // The rights its callers ask first, asked again whoever calls: a date
    // other than today needs the restricted-area permission, a collection
    // at a cash desk a user the desk takes.
    if (Session().UserLoggedIn) {
        ComprobarPermisoFechaFactura(FechaFactura);
        if (RegistroCaja.PasarPorCaja)
            portfolio::TqzUsuarioConPermisoParaCaja(nullptr, d->c).Execute(CurrentCompany(), RegistroCaja.Caja, CurrentUserNumber());
    }
    d->estado.reset();
    // 1. The results of the last step.
    NumFactura.clear();
    Nombre.clear();
    Serie = 0;
    TipoEFactura.clear();
    EMail.clear();
    Idioma.clear();
    Formato.clear();
    ImporteTotal = Money();

    // 2. The notes, checked against the first.
    QList<TNota> notas;
    // Collects the result of the checks without leaving the loop, so the user gets the messages of
    // the whole group of notes at once.
    bool fallo = false;
    for (const QString& entrada : std::as_const(Albaranes)) {
        const QString numero = entrada.trimmed();
        if (numero.isEmpty()) continue;
        TNota leida;
        if (!LeerAlbaran(numero, leida)) throw EkxDCRecordNotFound(NoExiste(numero, "Albaranes Ventas Cabeceras"));
        const TFila& nota = leida.Cab;
        // The invoice's date is the same for the whole group, so the period checks run once, with
        // the first note; the notes after it are compared instead.
        if (notas.isEmpty()) {
            CheckBlockedPeriod(FechaFactura);
            // Read once a run. The optional tells "not asked yet" apart from an answer that is an
            // invalid date, which means no closed period and lets the invoice pass.
            if (!d->liquidado) d->liquidado = masters::GetLiquidacionIVAHastaFecha(d->c, CurrentCompany()).date();
            const QDate liquidado = *d->liquidado;
            // The last settled day itself is closed: settled up to 31 March, an invoice of 31
            // March is refused and one of 1 April is accepted.
            if (liquidado.isValid() && FechaFactura <= liquidado) {
                QString texto = kPeriodoCerrado;
                texto.replace(QStringLiteral("%s"), FormatDateTime(QString(), QDateTime(liquidado, QTime(0, 0))));
                Error(texto);
                return;
            }
        } else {
            // The customer is compared with the note before, the other fields with the first. The
            // outcome is the same for the group, because a difference anywhere along the chain
            // marks it as failed.
            const TFila& primera = notas.first().Cab;
            const TFila& anterior = notas.last().Cab;
            const auto distinto = [&](bool diferente, const char* texto) {
                if (!diferente) return;
                Error(FaL(texto));
                fallo = true;
            };
            distinto(nota.I("Serie") != primera.I("Serie"), "Todos los albaranes a facturar deben ser de la misma serie");
            distinto(nota.I("FraCliente") != anterior.I("FraCliente"), "Todos los albaranes a facturar deben ser del mismo cliente");
            distinto(!MismoCodigo(nota.S("TipoIRPF"), primera.S("TipoIRPF")),
                     "Todos los albaranes a facturar deben tener el mismo tipo de IRPF");
            distinto(!MismoCodigo(nota.S("GrupoContable"), primera.S("GrupoContable")),
                     "Todos los albaranes a facturar deben tener el mismo Grupo Contable (Cabecera)");
            distinto(!MismoCodigo(nota.S("FormaPago"), primera.S("FormaPago")),
                     "Todos los albaranes a facturar deben tener la misma forma de pago");
            distinto(!MismoCodigo(nota.S("CtaPago"), primera.S("CtaPago")),
                     "Todos los albaranes a facturar deben tener la misma cuenta de pago");
            distinto(!MismoCodigo(nota.S("Moneda"), primera.S("Moneda")),
                     "Todos los albaranes a facturar deben tener la misma moneda");
            distinto(nota.I("RegimenIVA") != primera.I("RegimenIVA"),
                     "Todos los albaranes a facturar deben tener el mismo régimen de IVA");
            // Compared as "is 1 or not", so two notes with different values other than 1 count as
            // equal, both without VAT included.
            distinto((nota.I("PreciosConIVAIncluido") == 1) != (primera.I("PreciosConIVAIncluido") == 1),
                     "Todos los albaranes a facturar deben tener los precios con el IVA incluido o sin él");
        }
        // A note an earlier invoice of the run took is invoiced, written yet or not.
        const auto tomado = d->tomados.constFind(nota.T("Numero"));
        // Two sources are needed: tomados knows the notes taken in this run whose mark may still
        // wait in memory, and Estado the ones marked in the database, where MarcarAlbaranes writes
        // 2.
        if (tomado != d->tomados.constEnd() || nota.I("Estado") >= 2) {
            Error(QStringLiteral("El Albarán: ") + numero + QStringLiteral(" ya está facturado en la factura: ") +
                  (tomado != d->tomados.constEnd() ? tomado.value() : nota.T("NumFactura")));
            fallo = true;
        }
        if (!CheckCamposAlbaran(leida)) fallo = true;
        // Added even when a check has failed, so that the following notes are still compared with
        // it and their own differences are reported too.
        notas << leida;
    }
    // 3.
    if (notas.isEmpty()) {
        Error(QStringLiteral("No se han suministrado albaranes para facturar"));
        return;
    }
    if (fallo) {
        // Stops before AsignarNumeroFactura, so a refused group draws no number from the counter.
        d->abortado = true;
        return;
    }

    // 4. The invoice.
    AsignarNumeroFactura(notas.first().Cab);
    // Has to come after AsignarNumeroFactura, which empties the totals and sets their decimals;
    // CheckTiposIVA then adds each note's lines to them. An error recorded here does not stop the
    // step: the invoice is still built, but not posted.
    for (const TNota& leida : std::as_const(notas)) {
        const TFila& nota = leida.Cab;
        if (nota.D("Fecha") > FechaFactura)
            Error(QStringLiteral("No es posible Facturar el Albaran: ") + nota.T("Numero") +
                  QStringLiteral(" porqué su fecha es superior a la fecha de la Factura a generar"));
        CheckTiposIVA(leida);
    }
    if (!CrearFactura()) return;

    NumFactura = d->numero;
    Nombre = d->cabecera.Get("Nombre").ToString();
    Serie = d->serie;
    const TFila& cliente = d->clienteFila;
    // Indexed by eFacturaTipo: 1 gives "PDF", 2 gives "Factura-e 3.2", and 0 or a value outside
    // the list leaves it empty.
    static const QStringList tiposEFactura{QString(), QStringLiteral("PDF"), QStringLiteral("Factura-e 3.2")};
    const int tipo = cliente.I("eFacturaTipo");
    TipoEFactura = tipo >= 0 && tipo < tiposEFactura.size() ? tiposEFactura.at(tipo) : QString();
    // EMail2 goes first when the customer has it; EMail1 is the fallback.
    EMail = (cliente.T("EMail2").isEmpty() ? cliente.S("EMail1") : cliente.S("EMail2")).trimmed();
    Idioma = cliente.T("Idioma");
    Formato = cliente.T("FormatoDocumentos");
    // The customer's own format wins; the one of the series stands in when the customer has none.
    if (Formato.isEmpty()) Formato = GetSeriesDocumentFormat(d->serie);
    DoProgress();
}

// ------------------------------------------------------------ number and header

void TpuFacturar::AsignarNumeroFactura(const facturar::TFila& nota)
{
    // Prepares the invoice from its first note, which is enough because ProcessStep has checked
    // that the others agree with it. It clears what the last invoice left, settles number and
    // date, then fills a complete header whose amounts stay at zero until CrearFactura.
    const QString albaran = nota.T("Numero");
    d->serie = nota.I("Serie");
    d->cliente = nota.I("FraCliente");
    d->clienteFila = Cliente(d->cliente);
    const TFila& cliente = d->clienteFila;
    d->descripciones.clear();
    d->albaranes.clear();
    d->vendedor.clear();
    d->proyecto.clear();
    d->abono = TAbono();
    d->efectos.clear();
    d->efectosPendientes.clear();
    d->cabecera.Clear();
    d->reutilizada = false;
    d->totales.Clear();

    // The number: the proposed one, else the counter's.
    d->numero.clear();
    // The run's date, unless a reversed invoice is taken again below: that one keeps its own.
    d->fecha = FechaFactura;
    const QString propuesto = nota.T("NumFactura");
    if (!propuesto.isEmpty()) {
        // The run's invoices are looked at as they stand in the database.
        EscribirPendientes();
        const TFila existente = LectorFactura().Uno(*d->c, Params({{"NUMERO", propuesto}}));
        if (!existente.Vacia()) {
            // An existing number can be used again only while its invoice has Estado 0, reversed.
            // The header written below sets 1, so the same number is not free for the next note.
            if (existente.I("Estado") != 0) {
                Error(propuesto +
                      QStringLiteral(": No es posible utilizar este número de factura, porqué esta factura ya esiste y no esta retrocedida."));
            } else if (existente.D("Fecha") >= nota.D("Fecha")) {
                d->numero = existente.S("Numero");
                d->fecha = existente.D("Fecha");
                // Makes Escribir update the existing row instead of inserting a second one with
                // the same number.
                d->reutilizada = true;
            } else {
                Error(propuesto + QStringLiteral(": No es posible utilizar este número de factura, porqué la fecha del Albaran es "
                                                 "superior a la fecha de la Factura Retrocedida"));
            }
        } else if (d->facturas->CheckOrdenCronologico(d->serie, propuesto, FechaFactura)) {
            d->numero = propuesto;
        } else {
            Error(propuesto +
                  QStringLiteral(": No es posible utilizar este número de factura y de fecha, porqué no se respeta el orden cronologico."));
        }
    }
    // A proposal refused above arrives here too, so the steps that follow have a number to work
    // with. The error is already recorded, and with it the invoice is not posted.
    if (d->numero.isEmpty())
        d->numero = d->contadores->GetNextNumber(kContadorFactura, d->serie, FechaFactura,
                                                 SalesOptions().OrdenCronologicoFacturasVentas);
    d->estado.emplace(QStringLiteral("Creando Factura: ") + d->numero);

    // The payment method.
    d->formaPago = nota.T("FormaPago");
    d->tipoEfecto.clear();
    d->pasarPorCaja = RegistroCaja.PasarPorCaja;
    d->compensarAbonos = false;
    // Stays null when the method is blank or unknown; the checks of the method below are then
    // skipped, as its error has been recorded already.
    const TFila* fp = nullptr;
    if (d->formaPago.isEmpty()) {
        Error(QStringLiteral("No hay forma de pago en el albarán: ") + albaran);
    } else if (!(fp = FormaPago(d->formaPago))) {
        Error(QStringLiteral("Forma de Pago: ") + d->formaPago + QStringLiteral(" Inexistente en el albarán: ") + albaran);
    } else {
        d->tipoEfecto = fp->S("TipoEfecto");
    }
    if (nota.I("Conforme") != 1)
        Error(QStringLiteral("Albaran Número: ") + albaran +
              QStringLiteral(" no esta Conforme. Verifique el campo Conforme en la cabercera del albarán."));
    if (fp) {
        if (d->pasarPorCaja) {
            // The desk collects the whole amount at once, so the method must have one instalment,
            // due at once, and neither financing nor withholding.
            if (fp->I("NumeroPlazos") != 1 || fp->I("PrimerPlazo") != 0 || fp->I("RestoPlazos") != 0 ||
                fp->M("Financiacion") != Money() || fp->M("PorcIRPF") != Money())
                Error(TextoCajaIncompatible(d->formaPago));
        } else {
            // Set only outside the desk; for an invoice collected there the flag stays false,
            // whatever the method says.
            d->compensarAbonos = fp->I("DescuentaAbonos") == 1;
        }
    }

    // The header.
    TRegistro& h = d->cabecera;
    // A null in the note means the company's decimals; a stored 0 is a valid value, for a currency
    // without decimals, and is respected.
    const int decimales = nota.V("MonedaDecimales").IsNull() ? masters::RegistroEmpresaActiva().Decimales : nota.I("MonedaDecimales");
    const bool conIVA = nota.I("PreciosConIVAIncluido") == 1;
    h.Set("MonedaDecimales", decimales);
    h.Set("PreciosConIVAIncluido", conIVA ? 1 : 0);
    // The totals get decimals, price mode and exchange rate before the first line is added.
    // CheckTiposIVA takes the decimals back from the header, so both must hold the same.
    d->totales.SetDecimales(decimales);
    d->totales.PreciosConIVAIncluido = conIVA;
    d->totales.Cotizacion = nota.V("Cotizacion").IsNull() ? 1.0 : nota.V("Cotizacion").ToDouble();
    h.Set("Numero", d->numero);
    h.Set("NumeroOrden", OrdenNumeroFactura(d->numero));
    h.Set("Serie", d->serie);
    // Uses d->fecha and not FechaFactura, as a reversed invoice taken again keeps its date.
    h.Set("Fecha", Variant(d->fecha));
    h.Set("Observaciones", Observaciones);
    h.Set("Estado", 1);
    h.Set("Cliente", d->cliente);
    h.Set("NombreFiscal", cliente.V("NombreFiscal"));
    // When the customer served is also the one invoiced, name, address and NIF come from the note,
    // with whatever was changed in it; otherwise the note describes somebody else, and the fiscal
    // data of the invoiced customer is used.
    if (nota.I("VenCliente") == nota.I("FraCliente")) {
        h.Set("Nombre", nota.V("VenNombre"));
        h.Set("Direc1", nota.V("VenDirec1"));
        h.Set("Direc2", nota.V("VenDirec2"));
        h.Set("Poblacion", nota.V("VenPoblacion"));
        h.Set("CPostal", nota.V("VenCPostal"));
        h.Set("ClienteEstado", nota.V("VenEstado"));
        h.Set("Pais", nota.V("VenPais"));
        h.Set("Responsable", nota.V("VenResponsable"));
        h.Set("NIF", nota.V("NIF"));
        h.Set("TipoNIF", nota.I("TipoNIF"));
    } else {
        h.Set("Nombre", cliente.V("Nombre"));
        h.Set("Direc1", cliente.V("DirFiscal1"));
        h.Set("Direc2", cliente.V("DirFiscal2"));
        h.Set("Poblacion", cliente.V("Poblacion"));
        h.Set("CPostal", cliente.V("CPostal"));
        h.Set("ClienteEstado", cliente.V("Estado"));
        h.Set("Pais", cliente.V("Pais"));
        h.Set("Responsable", cliente.V("Responsable"));
        h.Set("NIF", cliente.V("NIF"));
        h.Set("TipoNIF", cliente.I("TipoNIF"));
    }
    h.Set("FormaPago", d->formaPago);
    for (const char* campo : {"CtaPago", "PagoTarjetaTipo", "PagoTarjetaNumero", "PagoTarjetaTitular", "PagoTarjetaCaduca"})
        h.Set(campo, nota.V(campo));
    const int regimen = nota.I("RegimenIVA");
    // The condition covers both tests: in a company under the cash criterion, regime 0 becomes 7,
    // while regime 4 stays 4.
    h.Set("RegimenIVA", masters::RegistroEmpresaActiva().RegimenCriterioIVACaja && regimen == 0 ? kRegimenCriterioCaja : regimen);
    h.Set("GrupoContable", nota.V("GrupoContable"));
    const QString tipoIRPF = nota.T("TipoIRPF");
    h.Set("TipoIRPF", tipoIRPF.isEmpty() ? Variant(Variant::NullTag{}) : Variant(tipoIRPF));
    // Set even when there is no withholding, so the headers of a run have the same columns and can
    // be inserted together.
    h.Set("CalculoIRPF", 0);
    h.Set("GrupoIRPF", 0);
    if (!tipoIRPF.isEmpty()) {
        auto it = d->tiposIRPF.find(tipoIRPF.toUpper());
        // A type that does not exist is kept as an empty row, so it is not read again, while the
        // error is still given for each invoice that names it.
        if (it == d->tiposIRPF.end()) it = d->tiposIRPF.insert(tipoIRPF.toUpper(), LectorTipoIRPF().Uno(*d->c, Params({{"CODIGO", tipoIRPF}})));
        const TFila& irpf = it.value();
        if (irpf.Vacia()) {
            Error(QStringLiteral("Tipo IRPF: ") + tipoIRPF + QStringLiteral(" Inexistente en el albarán: ") + albaran);
        } else {
            const int calculo = irpf.I("CalculoIRPF");
            h.Set("CalculoIRPF", calculo);
            h.Set("GrupoIRPF", irpf.I("Grupo"));
            d->totales.SetPctIRPF(irpf.M("PorcIRPF"));
            // The totals accept 0 or 1; another stored value is calculated as 0, though the header
            // keeps what the type says.
            d->totales.CalculoIRPF = calculo == 0 || calculo == 1 ? static_cast<uint8_t>(calculo) : 0;
        }
    }
    h.Set("CentralCompras", nota.V("CentralCompras"));
    h.Set("PuntoOperacional", nota.V("PuntoOperacional"));
    for (const char* campo : {"TipoFiscal", "PersonaFisicaApellido1", "PersonaFisicaApellido2", "PersonaFisicaNombre",
                              "TipoResidenciaFiscal", "eFacturaTipo", "eFacturaCAComprador", "eFacturaCAFiscal", "eFacturaCAPagador",
                              "eFacturaCAReceptor"})
        h.Set(campo, cliente.V(campo));
    // Project and certification start blank and are filled by ReglasProyecto, if the company
    // groups by project and a note has one.
    h.Set("Proyecto", Variant(Variant::NullTag{}));
    h.Set("MetodoFacturacion", 0);
    h.Set("CertificacionTexto", QString());
    h.Set("CertificacionNum", 0);
    h.Set("Moneda", nota.V("Moneda"));
    h.Set("Cotizacion", nota.V("Cotizacion").IsNull() ? Variant(1.0) : nota.V("Cotizacion"));
    const QDateTime ahora = CurrentDateTime();
    // Escribir uses this same value as FechaCreado of a new row, so both stamps of a new invoice
    // are equal.
    h.Set("FechaActualizado", ahora);
    h.Set("Operador", CurrentUserNumber());
    // Gives the amounts a value from the start. CrearFactura replaces those it calculates; the
    // ones it does not touch go to the database as zero and not as null.
    for (const char* campo : {"ImporteDtos", "ImporteNeto", "ImporteIVA", "PorcFinan", "ImporteFinan", "PorcIRPF", "ImporteIRPF",
                              "ImporteIPV", "ImporteSuplidos", "ImporteCobrado", "ImporteCobradoACuenta", "CosteDL", "Comision",
                              "ImporteAbonado", "TotalFactura"})
        h.Set(campo, Money());
    h.Set("FacturaAbonada", Variant(Variant::NullTag{}));
    h.Set("DescripcionOperacion", Variant(Variant::NullTag{}));
}

// The project rules of a note (with the company's grouping by project).
void TpuFacturar::ReglasProyecto(const facturar::TFila& nota)
{
    // Runs for each note, through CheckTiposIVA. A note without a project changes nothing, so it
    // can share an invoice with notes of one project; two different projects are an error. The
    // project's texts and codes replace those that the customer gave to the header.
    if (!SalesOptions().FacturacionAgrupaAlbaranesPorProyecto) return;
    const QString proyecto = nota.S("Proyecto");
    if (proyecto.trimmed().isEmpty()) return;
    if (!d->proyecto.isEmpty() && d->proyecto != proyecto)
        Error(QStringLiteral("Proyecto: ") + proyecto +
              QStringLiteral("No puede haber albaranes con diferentes proyectos en una misma Factura. Puede desaactivar esta opción "
                             "en los Parametros de la Empresa"));
    d->proyecto = proyecto;
    TRegistro& h = d->cabecera;
    h.Set("Proyecto", proyecto);
    const TFila p = LectorProyecto().Uno(*d->c, Params({{"CODIGO", proyecto}}));
    if (p.Vacia()) throw EkxDCRecordNotFound(NoExiste(proyecto, "Proyectos"));
    h.Set("CertificacionTexto", p.V("TextoFactura"));
    // A code that is blank in the project leaves the customer's in place, which
    // AsignarNumeroFactura has already put there.
    for (const char* campo : {"eFacturaCAComprador", "eFacturaCAFiscal", "eFacturaCAPagador"})
        if (!p.T(campo).isEmpty()) h.Set(campo, p.V(campo));
    if (!p.S("eFacturaCAReceptor").isEmpty()) h.Set("eFacturaCAReceptor", p.V("eFacturaCAReceptor"));
    if (nota.I("ProyectoIncluirEnCertificacion") != 1) return;
    const int metodo = p.I("MetodoFacturacion");
    h.Set("MetodoFacturacion", metodo);
    if (metodo == 1) {
        // The new number follows the last one of the project: after 4 comes 5, which goes both to
        // the project's row and to the invoice.
        const int certificacion = p.I("UltimaCertificacion") + 1;
        if (TkxDataComponent* proyectos = Auditada(QStringLiteral("Proyectos")))
            KxAuditChange(*proyectos, Variant(proyecto), [certificacion](TkxDataComponent& dc) {
                dc.FieldByName(QStringLiteral("UltimaCertificacion"))->SetAsInteger(certificacion);
            });
        KxPreparedExecute(*d->c,
                          QStringLiteral("UPDATE Proyectos SET UltimaCertificacion = :ULTIMA WHERE Empresa = :EMPRESA AND Codigo = :CODIGO"),
                          Params({{"ULTIMA", certificacion}, {"CODIGO", proyecto}}));
        h.Set("CertificacionNum", certificacion);
    } else {
        h.Set("CertificacionNum", 0);
    }
}

// ------------------------------------------------------------ a note added to the invoice

// TBasesIVAFra::AddBase with the VAT type's withholding flag, read once a
// run for every type of the company: a type the company lacks is subject.
bool TpuFacturar::AddBase(const QString& tipo, Money base, Money porcIVA, Money porcRE, Money conIVA)
{
    // Adds an amount to the base of a VAT type and, if that creates the base, says whether it is
    // subject to withholding. The callers take false as percentages that differ from those already
    // in the base.
    if (!d->retencionTipos) {
        d->retencionTipos.emplace();
        for (const VariantList& fila :
             KxPreparedRows(*d->c, QStringLiteral("SELECT Nombre, RetencionIRPF FROM TiposIVA WHERE Empresa = :EMPRESA"), Params({})))
            d->retencionTipos->insert(fila.at(0).ToString(), !fila.at(1).IsNull() && fila.at(1).ToInt() != 0);
    }
    documents::TBasesIVAFra& bases = d->totales.Bases;
    // Asked before the addition, because afterwards the base exists in both cases. An existing
    // base keeps the flag it got when it was created.
    const bool nueva = bases.Find(tipo) == nullptr;
    if (!bases.AddBase(tipo, false, base, porcIVA, porcRE, conIVA)) return false;
    if (nueva) bases.Find(tipo)->Retencion = d->retencionTipos->value(tipo, true);
    return true;
}

void TpuFacturar::CheckTiposIVA(const facturar::TNota& leida)
{
    // Does more than its name says: besides checking the percentages, it adds the note to the
    // invoice, with its project, descriptions, totals, commissions and number. It must therefore
    // run exactly once per note, or the amounts would count twice.
    const TFila& nota = leida.Cab;
    const QString albaran = nota.T("Numero");
    const QString agente = nota.T("Vendedor");
    // The first note with a salesperson gives the invoice's; the commissions below go by the
    // salesperson of their own note.
    if (d->vendedor.isEmpty()) d->vendedor = agente;
    ReglasProyecto(nota);
    const int decimales = d->cabecera.Get("MonedaDecimales").ToInt();
    const bool intracomunitario = nota.I("RegimenIVA") == kRegimenIntracomunitario;
    documents::TTotalesFra& t = d->totales;
    for (const TFila& l : leida.Lineas) {
        QString descripcion = l.S("Descripcion");
        // The pair is replaced before the single characters, so a Windows line end becomes one
        // blank and not two.
        descripcion.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        descripcion.replace(u'\r', u' ');
        descripcion.replace(u'\n', u' ');
        descripcion = descripcion.trimmed();
        // Drops texts of up to 3 characters and a text equal to the last one kept. Only neighbours
        // are compared: A, A, B, A leaves A, B, A.
        if (descripcion.size() > 3 && (d->descripciones.isEmpty() || d->descripciones.last() != descripcion))
            d->descripciones << descripcion;

        // These sums take in each line, also those that add no VAT base below because their
        // quantity is zero.
        const Money importe = l.M("Importe");
        t.ImporteIPV += l.M("ImporteRecargo");
        t.Importe += importe;
        t.ImporteConIVA += l.M("ImporteConIVA");
        t.Suplidos += l.M("ImporteSuplidos");
        if (importe != Money())
            t.ImporteDtos += products::CalcImporteDescuentos(
                static_cast<uint8_t>(decimales),
                {l.M("DtoLinea1"), l.M("DtoLinea2"), l.M("DtoLinea3"), l.M("DtoCantidad"), l.M("DtoCliente")},
                l.M("PrecioVenta") * l.M("CantAFacturar"));

        const QString producto = l.S("Descripcion");
        const auto noCoinciden = [&](const QString& tipo) {
            return tipo + QStringLiteral(": Los Porcentajes de IVA o RE no coinciden con las demas líneas en") +
                   QStringLiteral(" el Albarán: ") + albaran + QStringLiteral(" Producto: ") + producto;
        };
        if (intracomunitario) {
            // The base has no type and no percentages, and the amount with VAT is the amount
            // itself. A line of zero is left out, so it does not create a base of its own.
            if (importe != Money()) AddBase(QString(), importe, Money(), Money(), importe);
        } else if (l.M("Cantidad") != Money()) {
            const QString tipo = l.T("TipoIVA");
            // "Lote" is not a rate but a mark: the line is a product made of parts with different
            // types, and its amount has to be split between them.
            if (tipo.compare(QStringLiteral("Lote"), Qt::CaseInsensitive) != 0) {
                if (!AddBase(l.S("TipoIVA"), importe, l.M("IVA"), l.M("RE"), l.M("ImporteConIVA")))
                    throw EkxException(QStringLiteral("Tipo de IVA: ") + noCoinciden(l.S("TipoIVA")));
            } else {
                // Created with the first such line and kept for the rest of the run, since many
                // runs have none.
                if (!d->lotes) d->lotes = std::make_unique<products::TCalculadoraIVALotes>(nullptr, d->c);
                d->lotes->Calcular(l.S("Producto"), importe);
                products::TBasesIVA& partes = d->lotes->Bases();
                // Each part goes to the base of its own type with its own percentage; the
                // surcharge is the line's. As no amount with VAT is known for a part, zero is
                // passed.
                for (int i = 0; i < partes.Count(); ++i) {
                    const products::TBaseIVA& parte = partes.GetItem(i);
                    const Money base = Money::FromDouble(static_cast<double>(parte.Parte));
                    if (!AddBase(parte.Codigo, base, parte.PctIVA, l.M("RE"), Money()))
                        throw EkxException(noCoinciden(parte.Codigo));
                }
            }
        }
        // The cost goes by Cantidad, while the discounts above go by CantAFacturar; the two
        // columns are not interchangeable.
        t.Coste += l.M("PrecioCosteDL") * l.M("Cantidad");
        if (!agente.isEmpty() && l.M("Comision") != Money()) t.Comisiones.Add(agente, l.M("Comision"), importe);
    }
    d->albaranes << albaran;
}

// ------------------------------------------------------------ the finished invoice

bool TpuFacturar::CrearFactura()
{
    // Turns the gathered totals into a finished invoice. Cobros goes before Calcular and leaves
    // the credit and payment data that the header takes. A false answer means that nothing of this
    // invoice was written; errors that let the step go on are recorded and still give true.
    TRegistro& h = d->cabecera;
    documents::TTotalesFra& t = d->totales;
    // 1. Receivables.
    Cobros();
    // 2. to 4.
    t.Calcular();
    const Money cuotas = t.GetTotalCuotas();
    h.Set("DescripcionOperacion", accounting::JoinLinesTruncated(d->descripciones.join(u'\n'), kLongitudDescripcion));
    h.Set("ImporteNeto", t.Importe);
    h.Set("ImporteIVA", cuotas);
    h.Set("PorcIRPF", t.PorcIRPF);
    h.Set("ImporteIRPF", t.GetImporteRetencion());
    h.Set("ImporteSuplidos", t.Suplidos);
    h.Set("ImporteIPV", t.ImporteIPV);
    h.Set("PorcFinan", t.PorcFinan);
    h.Set("ImporteFinan", t.ImporteFinan);
    h.Set("Comision", t.GetTotalComisiones());
    h.Set("ImporteDtos", t.ImporteDtos);
    h.Set("CosteDL", t.Coste);
    h.Set("ImporteAbonado", d->abono.Importe);
    h.Set("FacturaAbonada", d->abono.Documento.isEmpty() ? Variant(Variant::NullTag{}) : Variant(d->abono.Documento));
    // Made from the net amount, the VAT quotas, the withholding, the financing and the
    // disbursements, the last two being zero in many invoices. The tests of the credit series and
    // of the desk's total use this figure.
    const Money total = products::CalcTotalFactura(t.Importe, cuotas, t.GetImporteRetencion(), t.ImporteFinan, t.Suplidos);
    h.Set("TotalFactura", total);
    h.Set("FormaPago", d->formaPago);
    // 5. Paid on the spot.
    if (!d->pasarPorCaja) {
        const TFila* fp = d->formaPago.isEmpty() ? nullptr : FormaPago(d->formaPago);
        // A method without instalments and with a balancing account leaves no receivable: the
        // invoice counts as collected in full. At the desk this is skipped, as RegistrarCaja takes
        // care of the collection.
        if (fp && !fp->T("Contrapartida").isEmpty() && fp->I("NumeroPlazos") == 0) h.Set("ImporteCobrado", total);
    }
    // 6. The NIF.
    const int tipoNIF = h.Get("TipoNIF").IsNull() ? 0 : h.Get("TipoNIF").ToInt();
    const QString nif = h.Get("NIF").IsNull() ? QString() : h.Get("NIF").ToString();
    // Type 0 with a blank NIF is a sale to an unnamed buyer and passes. With either of the two
    // filled in, the NIF is required, and for type 1 it must have 9 letters and digits:
    // "B-12345678" counts as B12345678 and is accepted.
    if (!(tipoNIF == 0 && nif.trimmed().isEmpty())) {
        if (nif.trimmed().isEmpty())
            Error(QStringLiteral("Factura: ") + d->numero +
                  QStringLiteral(" El NIF no puede estar en blanco. NOTA: Para ventas al contado el \"Tipo de Identificacion\" y el NIF "
                                 "deben estar en blanco"));
        else if (tipoNIF == 1 && StripToAlphanumeric(nif).size() != 9)
            Error(QStringLiteral("Factura: ") + d->numero + QStringLiteral(" NIF o Tipo identificación Incorrecto: ") + nif);
    }
    // 7. A credit note in its series.
    const int serieAbonos = SalesOptions().SerieAbonos;
    // Applies to a negative total when the company has a series for credit notes; 0 turns the rule
    // off. The point-of-sale series is exempt, so its returns can stay in it.
    if (total < Money() && serieAbonos != 0 && d->serie != serieAbonos &&
        d->serie != masters::RegistroEmpresaActiva().SerieTPV) {
        Error(QStringLiteral("Cliente: ") + QString::number(d->cliente) + QStringLiteral(". Las Facturas de Abono se deben realizar en la serie ") +
              QString(QChar(64 + serieAbonos)));
        // The remaining steps are skipped as well, since the error already prevents the run from
        // being committed.
        d->abortado = true;
        return false;
    }
    // 8. The rows (written with those of the invoices before it, a batch
    // at a time; a collection at the desk reads them at once).
    Escribir();
    if (d->pasarPorCaja || d->pendientes.Facturas.size() >= kFacturasPorEscritura) EscribirPendientes();
    // 9. The cash desk's total.
    if (d->pasarPorCaja && total != RegistroCaja.Total)
        Error(QStringLiteral("El total de la factura no quadra con el total de la Caja. Debera facturarla sin pasar por Caja y una vez "
                             "facturada pasarla por Caja. "));
    // 10. Posting and the collection at the desk.
    if (Incidences().ErrorCount() == 0) {
        if (AutoContabilizar && SalesOptions().AutoContabilizarFacturasVentas) {
            if (!d->asiento) {
                d->asiento = std::make_unique<TpuAsiento>(nullptr, d->c);
                // Set once, when the posting object is created; it is then used for the rest of
                // the invoices.
                d->asiento->ConDiagnosis = true;
            }
            // The run's invoices are posted as one posting run: a batch of
            // invoices made, then posted with their rows read together (the
            // rest before the commit; a refusal rolls the whole run back, as
            // one during a step does), their entries written and checked in
            // batches, the balance sums kept once per account and period.
            if (!d->asientoEnLote) {
                d->asiento->EmpezarLote();
                d->asientoEnLote = true;
            }
            d->porAsentar << d->numero;
            // The collection at the desk reads what the posting wrote.
            if (d->pasarPorCaja || d->porAsentar.size() >= TpuAsiento::kFacturasPorLectura) AsentarPendientes();
            // Writes out the entries held in the posting batch, so that RegistrarCaja finds them
            // in the database; without a collection they can wait.
            if (d->pasarPorCaja) d->asiento->VolcarLote();
        }
        // Outside the test for automatic posting: an invoice collected at the desk is registered
        // there even if it is not posted.
        if (d->pasarPorCaja) RegistrarCaja();
    }
    return true;
}

// Rows of the columns, one statement per table: a batch of invoices by the
// bulk path of the connection (one statement of arrays on PostgreSQL); the
// rows of one invoice by one statement of rows.
void TpuFacturar::InsertarLote(const QString& tabla, const QStringList& columnas, const QList<VariantList>& filas)
{
    // Lets EscribirPendientes call this for each table without asking, for example for invoices
    // without commissions or a reused invoice, which has no header to insert.
    if (filas.isEmpty()) return;
    // Several invoices, or more than 4000 values, go by the bulk path. For one invoice with 3
    // columns per note taken, 1000 notes are 3000 values and stay in a single statement; 1400 are
    // 4200 and do not.
    if (d->pendientes.Facturas.size() > 1 || filas.size() * columnas.size() > 4000) {
        // One inserter per table and list of columns, kept for the run so that its statement is
        // reused. The columns are in the key because headers with different ones need another
        // statement.
        std::unique_ptr<TkxBulkInserter>& insertador = d->insertadores[tabla + u'|' + columnas.join(u',')];
        if (!insertador) insertador = std::make_unique<TkxBulkInserter>(*d->c, tabla, columnas);
        for (const VariantList& fila : filas) insertador->Add(fila);
        // Flushed at once and not left for later: the next table's rows, the audit and the posting
        // count on these being in the database.
        insertador->Flush();
    } else {
        QHash<QString, Variant> p;
        QStringList valores;
        for (int f = 0; f < filas.size(); ++f) {
            QStringList fila;
            for (int col = 0; col < columnas.size(); ++col) {
                // Row and column make the name unique: the second row of three columns is (:V1_0,
                // :V1_1, :V1_2).
                const QString nombre = QStringLiteral("V%1_%2").arg(f).arg(col);
                fila << u':' + nombre;
                p.insert(nombre, filas.at(f).at(col));
            }
            valores << u'(' + fila.join(QStringLiteral(", ")) + u')';
        }
        KxPreparedExecute(*d->c,
                          QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) +
                              QStringLiteral(") VALUES ") + valores.join(QStringLiteral(", ")),
                          p);
    }
    // Audited, each new row gets the row of its insertion, found by its key.
    if (TkxDataComponent* dc = Auditada(tabla)) {
        // Finds where the key fields stand in the rows just written, in the key's own order, which
        // is the one the audit looks them up by. The names are compared without regard to case.
        QList<qsizetype> clave;
        for (const QString& campo : dc->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts)) {
            const auto columna = std::find_if(columnas.cbegin(), columnas.cend(), [&](const QString& c) {
                return c.compare(campo.trimmed(), Qt::CaseInsensitive) == 0;
            });
            const qsizetype i = columna - columnas.cbegin();
            // A key that was not written could not identify the row, so the run fails here instead
            // of auditing a wrong one.
            if (columna == columnas.cend()) throw EkxException(QStringLiteral("Columna clave no escrita: ") + tabla + u'.' + campo);
            clave << i;
        }
        for (const VariantList& fila : filas) {
            VariantList valores;
            for (qsizetype i : clave) valores << fila.at(i);
            // A key of one field goes as a plain value, one of several as an array.
            KxAuditRow(*dc, valores.size() == 1 ? valores.first() : VarArrayOf(valores), 0);
        }
    }
}

TkxDataComponent* TpuFacturar::Auditada(const QString& tabla)
{
    // Null means "do not audit", which lets the callers test and use the result in one condition.
    // With auditing off no component is created at all.
    if (!Session().AuditDataChanges) return nullptr;
    auto it = d->auditadas.find(tabla);
    if (it == d->auditadas.end()) {
        using TCrear = TkxDataComponent* (*)(QObject*, TkxConnection*);
        // The tables the invoicing writes, each with the way to create its component. A table
        // newly written through InsertarLote needs an entry here, or the run raises as soon as
        // auditing is on.
        static const QHash<QString, TCrear> componentes{
            {QStringLiteral("FacturasVentas"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcFacturasVentas>(o, c); }},
            {QStringLiteral("FacturasVentasIVA"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcFacturasVentasIVA>(o, c); }},
            {QStringLiteral("FacturasVentasComi"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcFacturasVentasComi>(o, c); }},
            {QStringLiteral("FacturasVentasAlba"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcFacturasVentasAlba>(o, c); }},
            {QStringLiteral("Efectos"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<portfolio::TdcEfectos>(o, c); }},
            {QStringLiteral("AlbaranesVentasCab"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcAlbaranesVentasCab>(o, c); }},
            {QStringLiteral("ClientesCtaPago"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcClientesCtaPago>(o, c); }},
            {QStringLiteral("Proyectos"), [](QObject* o, TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<masters::TdcProyectos>(o, c); }}};
        const TCrear crear = componentes.value(tabla);
        if (!crear) throw EkxException(QStringLiteral("Tabla sin componente de auditoría: ") + tabla);
        // Owned by the process and kept in d->auditadas, so a table has one component however many
        // times it is written.
        TkxDataComponent* dc = crear(this, ProcessConnection);
        KxAuditOnly(dc);
        it = d->auditadas.emplace(tabla, dc).first;
    }
    // Whether the table's rows are audited is asked at each call, apart from the session's
    // setting, so a component kept in the cache can still give null.
    return KxAuditsRows(it->second) ? it->second : nullptr;
}

void TpuFacturar::EscribirPendientes()
{
    // Writes what has been gathered, table by table, the headers first and the marks on the notes
    // last. It is called when the batch is full and also before whatever reads the invoices in the
    // database: a proposed number, a reused invoice, the posting, the desk and the commit.
    if (d->pendientes.Facturas.isEmpty()) return;
    // The rows leave the batch first: after an error none is written again.
    struct TVaciar {
        // Empties the batch on leaving the function, by a return or by an exception. It cannot be
        // done earlier, because the rows are read through the reference below and InsertarLote
        // looks at the number of invoices.
        TPendientes& p;
        ~TVaciar() { p = TPendientes(); }
    } vaciar{d->pendientes};
    const TPendientes& p = d->pendientes;
    const QStringList clave{QStringLiteral("Empresa"), QStringLiteral("Numero")};
    InsertarLote(QStringLiteral("FacturasVentas"), p.ColumnasCabecera, p.Cabeceras);
    InsertarLote(QStringLiteral("FacturasVentasIVA"),
                 clave + QStringList{QStringLiteral("Tipo"), QStringLiteral("Base"), QStringLiteral("PorcIVA"),
                                     QStringLiteral("CuotaIVA"), QStringLiteral("PorcRE"), QStringLiteral("CuotaRE")},
                 p.IVA);
    InsertarLote(QStringLiteral("FacturasVentasComi"),
                 clave + QStringList{QStringLiteral("Linea"), QStringLiteral("Vendedor"), QStringLiteral("Base"),
                                     QStringLiteral("PorcComision"), QStringLiteral("ImporteComision")},
                 p.Comisiones);
    InsertarLote(QStringLiteral("FacturasVentasAlba"), clave + QStringList{QStringLiteral("NumAlbaran")}, p.Albaranes);
    InsertarLote(QStringLiteral("Efectos"), ColumnasEfecto(), p.Efectos);
    MarcarAlbaranes(p.Marcas);
}

// The notes marked invoiced, by key, a statement per kMarcasPorSentencia;
// only a note not invoiced meanwhile (by another run) is taken, and each
// other one is refused by name.
void TpuFacturar::MarcarAlbaranes(const QList<std::pair<QString, QString>>& marcas)
{
    // Marks the notes with one update per group, with the condition on Estado inside it, so that
    // two runs cannot both take a note. It relies on the number of rows changed and looks at the
    // notes one by one only when that falls short.
    TkxConnection& c = *d->c;
    if (!d->marcarAlbaranes)
        d->marcarAlbaranes = std::make_unique<TkxBulkUpdater>(
            c, QStringLiteral("AlbaranesVentasCab"), QStringList{QStringLiteral("Empresa"), QStringLiteral("Numero")},
            QStringList{QStringLiteral("NumFactura"), QStringLiteral("Estado")}, QStringList{},
            QStringLiteral("Estado IS NULL OR Estado < 2"));
    TkxBulkUpdater& marcar = *d->marcarAlbaranes;
    const Variant empresa(CurrentCompany());
    // 450 notes go in groups of 200, 200 and 50.
    for (qsizetype desde = 0; desde < marcas.size(); desde += kMarcasPorSentencia) {
        const QList<std::pair<QString, QString>> parte = marcas.mid(desde, kMarcasPorSentencia);
        // Audited, each note gets the row of its own change (a note another
        // run took meanwhile fails the run, its rows with it).
        if (TkxDataComponent* albaranes = Auditada(QStringLiteral("AlbaranesVentasCab")))
            for (const auto& [albaran, numero] : parte)
                KxAuditChange(*albaranes, Variant(albaran), [&numero](TkxDataComponent& a) {
                    a.FieldByName(QStringLiteral("NumFactura"))->SetAsString(numero);
                    a.FieldByName(QStringLiteral("Estado"))->SetAsInteger(2);
                });
        int64_t marcadas = 0;
        try {
            // The values follow the order in which the updater was created: the key, Empresa and
            // Numero, then the new NumFactura and Estado.
            for (const auto& [albaran, numero] : parte) marcar.Add({empresa, Variant(albaran), Variant(numero), Variant(2)});
            marcadas = marcar.Flush();
        } catch (...) {
            marcar.Clear(); // on the way to the run's rollback
            throw;
        }
        // As many rows changed as were asked for, so no note was lost; the slower search below is
        // needed only in the other case.
        if (marcadas == parte.size()) continue;
        // A note another run invoiced meanwhile holds another invoice (a
        // run's invoice numbers are its own); a note listed twice is
        // marked once.
        QSet<QString> vistas;
        for (const auto& [albaran, numero] : parte) {
            const QList<VariantList> ahora = KxPreparedRows(
                c, QStringLiteral("SELECT NumFactura FROM AlbaranesVentasCab WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                Params({{"NUMERO", albaran}}));
            // A note that is gone and one without an invoice both give an empty text, which does
            // not match the new number, and are refused like the others.
            const QString factura = ahora.isEmpty() || ahora.first().first().IsNull() ? QString() : ahora.first().first().ToString();
            // A note that holds this invoice's number was marked by this run and passes once.
            // Listed twice for the same invoice, it changes one row where two were expected; its
            // second appearance is the one reported.
            if (factura.trimmed() == numero.trimmed() && !vistas.contains(albaran)) {
                vistas.insert(albaran);
                continue;
            }
            Error(QStringLiteral("El Albarán: ") + albaran + QStringLiteral(" ya está facturado en la factura: ") + factura.trimmed());
        }
    }
}

// The invoice's rows: header, VAT bases, commissions, notes taken, and the
// notes marked invoiced (their modification stamps untouched), gathered
// with those of the run's invoices not written yet. A reversed invoice's
// row taken again is written at once.
void TpuFacturar::Escribir()
{
    TRegistro& h = d->cabecera;
    TkxConnection& c = *d->c;
    const QString numero = d->numero;
    TPendientes& pendientes = d->pendientes;
    if (d->reutilizada) {
        // Leaves the batch empty, so that what is gathered below belongs to this invoice alone and
        // the rows of earlier invoices are not mixed with an update.
        EscribirPendientes();
        QStringList asignaciones;
        // The condition needs a name of its own, because the header's column Numero already uses
        // :NUMERO among the assignments.
        QHash<QString, Variant> p = Params({{"NUMERO_CLAVE", numero}});
        for (int i = 0; i < h.Columnas().size(); ++i) {
            const QString& columna = h.Columnas().at(i);
            // The date of a reversed invoice is kept, so it is not assigned; the audit below
            // leaves it out for the same reason.
            if (columna == QLatin1String("Fecha")) continue;
            asignaciones << columna + QStringLiteral(" = :") + columna.toUpper();
            p.insert(columna.toUpper(), h.Valores().at(i));
        }
        // Audited, the header gets the row of its own change, and its note
        // links the rows of their deletion.
        if (TkxDataComponent* facturas = Auditada(QStringLiteral("FacturasVentas")))
            KxAuditChange(*facturas, Variant(numero), [&h](TkxDataComponent& f) {
                for (int i = 0; i < h.Columnas().size(); ++i)
                    if (h.Columnas().at(i) != QLatin1String("Fecha"))
                        if (TField* campo = f.FindField(h.Columnas().at(i))) campo->SetValue(h.Valores().at(i));
            });
        if (TkxDataComponent* lineas = Auditada(QStringLiteral("FacturasVentasAlba")))
            KxAuditRowsWhere(*lineas, {QStringLiteral("Numero")}, Variant(numero), 2);
        KxPreparedExecute(c,
                          QStringLiteral("UPDATE FacturasVentas SET ") + asignaciones.join(QStringLiteral(", ")) +
                              QStringLiteral(" WHERE Empresa = :EMPRESA AND Numero = :NUMERO_CLAVE"),
                          p);
        // Removes the links to the notes of the reversed invoice. Those of the new one are
        // gathered further down and inserted when the batch is written, so the deletion cannot
        // touch them.
        KxPreparedExecute(c, QStringLiteral("DELETE FROM FacturasVentasAlba WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                          Params({{"NUMERO", numero}}));
    } else {
        // These three columns stand before the header's own, and the row built below must give its
        // values in the same order: company, creation stamp and a count of printed copies of 0.
        const QStringList columnas = QStringList{QStringLiteral("Empresa"), QStringLiteral("FechaCreado"), QStringLiteral("CopiasImpresas")} +
                                     h.Columnas();
        // Headers of other columns do not share a statement.
        if (!pendientes.Cabeceras.isEmpty() && pendientes.ColumnasCabecera != columnas) EscribirPendientes();
        // Set for each header. By now it equals the list of the rows already waiting, as a
        // different one has made them be written.
        pendientes.ColumnasCabecera = columnas;
        pendientes.Cabeceras << (VariantList{CurrentCompany(), h.Get("FechaActualizado"), 0} + h.Valores());
    }
    // Needed for a reused invoice too, although it adds no header: EscribirPendientes returns at
    // once when this list is empty, and the VAT, commission and note rows would stay unwritten.
    pendientes.Facturas << numero;
    const Variant empresa(CurrentCompany());
    const Variant factura(numero);
    documents::TBasesIVAFra& bases = d->totales.Bases;
    for (int i = 0; i < bases.Count(); ++i) {
        const documents::TBaseIVA& b = bases.GetItem(i);
        // The base of an intra-community invoice has a null type, and a null QString would go to
        // the database as NULL; an empty text is written in its place.
        pendientes.IVA << VariantList{empresa, factura, b.Tipo.isNull() ? QStringLiteral("") : b.Tipo, b.Base, b.PorcIVA,
                                      b.CuotaIVA, b.PorcRE, b.CuotaRE};
    }
    documents::TComisionesFra& comisiones = d->totales.Comisiones;
    for (int i = 0; i < comisiones.Count(); ++i) {
        const documents::TComision& com = comisiones.GetItem(i);
        // The commission lines are numbered from 1 in the order of the salespersons' list.
        pendientes.Comisiones << VariantList{empresa, factura, i + 1, com.Vendedor, com.Base, com.PorcComision, com.GetImporte()};
    }
    for (const QString& albaran : std::as_const(d->albaranes)) {
        pendientes.Albaranes << VariantList{empresa, factura, albaran};
        // The link and the mark wait in the batch, but tomados is filled now: a later step that
        // names this note has to refuse it even if the database still shows it as free.
        pendientes.Marcas << std::pair{albaran, numero};
        d->tomados.insert(albaran, numero);
    }
}

} // namespace sales
