// The purchase invoicing run and its undo. A step reads its notes with
// their lines in one statement (the run's next notes with them when the
// caller named them beforehand), makes the invoice in memory and keeps its
// rows with those of the run's other invoices, written a batch of invoices
// at a time by multi-row statements; the notes are marked invoiced by one
// statement per batch that takes only a note nobody invoiced meanwhile.
#include "purchases/puFacturarCompras.h"

#include "accounting/dmZEVFacturas.h"
#include "accounting/qzAsiento.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "accounting/zevUtils.h"
#include "documents/kxFacturacionDocumentos.h"
#include "documents/kxFilasLeidas.h"
#include "documents/kxTotalesFra.h"
#include "framework/data/kxAuditBatch.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmEfectos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmFacturasCompras.h"
#include "products/kxPrecios.h"
#include "tax/qzIntrastat.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

namespace purchases {

namespace facturacion {

// Counter from which CrearCabecera draws a new invoice number, within the note's series and by the
// registration date.
constexpr uint8_t kContadorFacturasCompras = 6;
// CrearCabecera writes this regime in place of 0 when the company works on the cash criterion, and
// CrearTotales then refuses a payment method without instalments, because such an invoice needs a
// bill.
constexpr int kRegimenCriterioCaja = 7;
constexpr int kSituacionNormal = 0;
// A bill in this situation carries no payment method or bank account, and the undo refuses its
// invoice once the bill is cancelled.
constexpr int kSituacionAbono = 2;
// A printed bill does not stop the undo; it leaves a warning.
constexpr int kEfectoImpreso = 1;
// The undo looks for an accounting entry to delete only when the invoice is in this state and its
// entry number is not 0.
constexpr int kFacturaContabilizada = 3;
// Greatest length of the header's DescripcionOperacion, into which the descriptions of the lines
// are joined.
constexpr int kLongitudDescripcion = 255;
// The invoices whose rows are written together, and the notes read or
// marked by one statement (a list padded with its last entry up to the
// next size, so that a few statements serve every batch).
constexpr qsizetype kFacturasPorEscritura = 200;
// It is also the last entry of kTramos, so a slice of this length fills the largest statement
// without padding.
constexpr int kNotasPorSentencia = 200;
// The rows a run writes into a table before it has the table's planner
// statistics gathered again when they count fewer (a table analysed
// nearly empty keeps plans that read it whole for each foreign-key check).
constexpr int64_t kFilasParaEstadisticas = 1000;
// The sizes must stay in ascending order, because Tramo takes the first one that fits. IndiceTramo
// and the statement table in MarcarAlbaranes count on there being three, so a new size means
// changing both.
constexpr int kTramos[] = {1, 8, kNotasPorSentencia};
// Smallest prepared size that holds n entries: 1 gives 1, 5 gives 8, and 9 gives 200.
int Tramo(qsizetype n)
{
    for (int t : kTramos)
        if (n <= t) return t;
    // Reached only above the largest size. The callers slice their lists by kNotasPorSentencia
    // first, so no entry is left out.
    return kNotasPorSentencia;
}
// Position of a size in kTramos, and so of its statement in the lists built in that same order. A
// value that is neither of the first two counts as the third.
int IndiceTramo(int tramo) { return tramo == kTramos[0] ? 0 : tramo == kTramos[1] ? 1 : 2; }

// Bill type written for an invoice whose total is zero or negative, in place of the type of its
// payment method.
const QString kTipoEfectoAbono = QStringLiteral("Abono");
const QString kCaptionCodigoNC = QStringLiteral("Intrastat - Cód. NC");
const QString kCaptionConforme = QStringLiteral("Conforme");

Variant Nulo() { return Variant(Variant::NullTag{}); }
// Empty text is stored as NULL. Text made of blanks is not empty here, so callers trim first where
// blanks should count as nothing.
Variant TextoONulo(const QString& s) { return s.isEmpty() ? Nulo() : Variant(s); }

QString NoExiste(const QString& clave, const QString& tabla)
{
    return QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(clave, tabla);
}

// Codes match without regard to case or outer blanks, so " g1" equals "G1", and two blank codes
// match as well.
bool MismoCodigo(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

using documents::TFila;
using documents::TLector;
using documents::TIndices;

// Turns literal column names into the list the readers and writers index by position; the order
// given is the order kept.
QStringList Nombres(std::initializer_list<const char*> nombres)
{
    QStringList l;
    for (const char* n : nombres) l << QString::fromLatin1(n);
    return l;
}

// A delivery note and its lines, in line order.
struct TNota {
    // Lineas stays empty for a note without lines; the note itself is still read.
    TFila Cab;
    QList<TFila> Lineas;
};

// The order fixes each column's place in the joined row. Numero has to stay first, because
// TLectorNotas::Leer takes the note's number from position 0.
const QStringList& ColumnasAlbaran()
{
    static const QStringList c = Nombres(
        {"Numero", "Serie", "Fecha", "Estado", "Conforme", "FrarProveedor", "ComProveedor", "ComNombre", "ComDirec1", "ComDirec2",
         "ComPoblacion", "ComCPostal", "ComEstado", "ComPais", "ComResponsable", "NIF", "TipoNIF", "GrupoContable", "TipoIRPF",
         "NumFactura", "FormaPago", "CtaPago", "RegimenIVA", "Moneda", "Cotizacion", "MonedaDecimales", "Comprador",
         "IntrastatDeclarar", "IncotermsCodigo", "IntrastatNaturaleza", "IntrastatModoTransporte", "IntrastatPuerto"});
    return c;
}

// These columns follow the header's 32 in the joined row, so Linea lands at position 32. Linea
// must stay in the list: a NULL there is how Leer recognises a note without lines.
const QStringList& ColumnasLinea()
{
    static const QStringList c = Nombres(
        {"Linea", "Producto", "Descripcion", "TipoIVA", "Cantidad", "CantAFacturar", "Unidades", "PrecioCompra", "DtoLinea1",
         "DtoLinea2", "DtoCantidad", "DtoProveedor", "IPV", "Importe", "ImporteSuplidos", "IVA", "RE", "IntrastatCodigoNC",
         "IntrastatPaisOrigen", "IntrastatRegimenEstadistico", "IntrastatMasaNeta", "IntrastatUnidadSuplementaria",
         "IntrastatImporteFacturado", "IntrastatValorEstadistico"});
    return c;
}

// Notes with their lines, one note or a list of them per statement.
class TLectorNotas {
public:
    // Prepares one SELECT per size of kTramos. The counter i runs on from the header columns into
    // the line columns, so both indexes hold positions in the same joined row and a header and a
    // line can be read from one row without shifting.
    TLectorNotas()
    {
        QStringList select;
        int i = 0;
        for (const QString& c : ColumnasAlbaran()) {
            select << QStringLiteral("c.") + c;
            m_cab.Insertar(c, i++);
        }
        for (const QString& c : ColumnasLinea()) {
            select << QStringLiteral("l.") + c;
            m_lin.Insertar(c, i++);
        }
        m_linea = m_lin.Buscar("Linea");
        // The LEFT JOIN keeps a note that has no lines; an inner join would make it look
        // nonexistent, and ProcessStep would throw.
        const QString desde = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                              QStringLiteral(" FROM AlbaranesComprasCab c LEFT JOIN AlbaranesComprasLin l ON l.Empresa = c.Empresa AND "
                                             "l.Numero = c.Numero WHERE c.Empresa = :EMPRESA AND c.Numero IN (");
        // The texts are added in the order of kTramos, which is what lets IndiceTramo pick one.
        // Ordering by number and line keeps the rows of a note together, as Leer requires.
        for (int t : kTramos) {
            QStringList lista;
            for (int n = 0; n < t; ++n) lista << QStringLiteral(":N%1").arg(n);
            m_sql << desde + lista.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY c.Numero, l.Linea");
        }
    }
    // The notes of the list that exist, into `notas` by number.
    void Leer(TkxConnection& c, int empresa, const QStringList& numeros, QHash<QString, TNota>& notas) const
    {
        // A longer list is read in slices: 450 numbers take three statements, of 200, 200 and 50
        // entries, the last one padded to 200.
        for (qsizetype desde = 0; desde < numeros.size(); desde += kNotasPorSentencia) {
            const QStringList parte = numeros.mid(desde, kNotasPorSentencia);
            const int tramo = Tramo(parte.size());
            QHash<QString, Variant> p;
            p.insert(QStringLiteral("EMPRESA"), Variant(empresa));
            // Positions past the end of the slice repeat its last number. With three numbers the
            // size is 8, so N3 to N7 hold the third again; a repeated value in an IN list brings
            // no repeated rows.
            for (int i = 0; i < tramo; ++i)
                p.insert(QStringLiteral("N%1").arg(i), Variant(parte.at(std::min<qsizetype>(i, parte.size() - 1))));
            TNota* nota = nullptr;
            QString actual;
            // Rows come grouped by note, so a change of number starts the next note. A note with
            // three lines gives three rows: the first fills the header and the first line, the
            // other two add a line each.
            for (VariantList& fila : KxPreparedRows(c, m_sql.at(IndiceTramo(tramo)), p)) {
                const QString numero = fila.at(0).ToString();
                if (!nota || numero != actual) {
                    actual = numero;
                    // The pointer goes into the hash and is taken again at each new number, since
                    // inserting another note may move the entries.
                    nota = &notas[numero];
                    // The header is built while the row is still whole; the row may be moved into
                    // the line further down.
                    nota->Cab = TFila(&m_cab, fila);
                    // A number already in the hash starts again without lines, so reading it twice
                    // does not double them.
                    nota->Lineas.clear();
                }
                // A NULL line number is the empty right side of the LEFT JOIN, not a line. The row
                // is moved because nothing reads it afterwards.
                if (!fila.at(m_linea).IsNull()) nota->Lineas.append(TFila(&m_lin, std::move(fila)));
            }
        }
    }

private:
    QStringList m_sql;
    TIndices m_cab, m_lin;
    int m_linea = 0;
};

// Built on first use and then kept for the whole program, so the statements are put together once.
// The rows read are given the address of its column indexes, so it has to outlive them.
const TLectorNotas& LectorNotas()
{
    static const TLectorNotas l;
    return l;
}

// Supplier fields for the header and the bills: name, fiscal address and tax identifier, ledger
// account, bank and payment days.
const TLector& LectorProveedor()
{
    static const TLector l(QStringLiteral("Proveedores"),
                           Nombres({"Codigo", "Nombre", "NombreFiscal", "DirFiscal1", "DirFiscal2", "Poblacion", "CPostal", "Estado",
                                    "Pais", "Responsable", "NIF", "TipoNIF", "CuentaContable", "Banco", "DiaPago1", "DiaPago2",
                                    "DiaPago3", "Vacaciones"}),
                           QStringLiteral("Empresa = :EMPRESA AND Codigo = :CODIGO"));
    return l;
}

// Terms of a payment method, together with the minimum amount and the method that replaces it
// below that minimum.
const TLector& LectorFormaPago()
{
    static const TLector l(QStringLiteral("FormasPago"),
                           Nombres({"Codigo", "NumeroPlazos", "PrimerPlazo", "RestoPlazos", "TipoEfecto", "Financiacion",
                                    "ImporteMinimo", "SiMinimoCambiarPor"}),
                           QStringLiteral("Empresa = :EMPRESA AND Codigo = :CODIGO"));
    return l;
}

const TLector& LectorTipoIRPF()
{
    static const TLector l(QStringLiteral("TiposIRPF"), Nombres({"Codigo", "PorcIRPF", "CalculoIRPF", "Grupo"}),
                           QStringLiteral("Empresa = :EMPRESA AND Codigo = :CODIGO"));
    return l;
}

// A payment account code belongs to its supplier, so the key needs both.
const TLector& LectorCtaPago()
{
    static const TLector l(QStringLiteral("ProveedoresCtaPago"), Nombres({"NumeroCuenta", "IBAN", "Swift"}),
                           QStringLiteral("Empresa = :EMPRESA AND Proveedor = :PROVEEDOR AND Codigo = :CODIGO"));
    return l;
}

// Looks up the invoice number a note already carries, to decide in CrearCabecera whether that row
// can be re-used.
const TLector& LectorFactura()
{
    static const TLector l(QStringLiteral("FacturasCompras"),
                           Nombres({"Numero", "Estado", "FechaRegistro", "Serie", "AsientoEjercicio", "AsientoNumero", "Nombre"}),
                           QStringLiteral("Empresa = :EMPRESA AND Numero = :NUMERO"));
    return l;
}

// The columns of a bill the invoicing writes, in order.
const QStringList& ColumnasEfecto()
{
    // CrearEfecto builds its row by position, with 29 values for these 29 columns. A column added
    // or moved here needs the same change there, or values land in the wrong columns.
    static const QStringList c = Nombres(
        {"Empresa", "Numero", "Cartera", "Cancelado", "Estado", "Documento", "Factura", "NumeroVto", "Situacion", "Serie",
         "ClienteProveedor", "Cuenta", "Banco", "Nombre", "Moneda", "Cotizacion", "ImporteInicial", "ImportePdte", "FechaFra",
         "FechaVto", "TipoEfecto", "VendedorComprador", "FormaPago", "CCC", "IBAN", "Swift", "Conforme", "FechaCreado",
         "FechaActualizado"});
    return c;
}

const QStringList& ColumnasIVA()
{
    // EscribirFactura fills these by position: key, type, base, then rate and amount for VAT and
    // for the surcharge.
    static const QStringList c = Nombres({"Empresa", "Numero", "Tipo", "Base", "PorcIVA", "CuotaIVA", "PorcRE", "CuotaRE"});
    return c;
}

const QStringList& ColumnasAlba()
{
    static const QStringList c = Nombres({"Empresa", "Numero", "NumAlbaran"});
    return c;
}

// The header columns an invoice is written with, in order.
const QStringList& ColumnasCabecera()
{
    // TCabecera stores its values at these positions, and both the insert and the update of a
    // re-used header walk the same list. A new column therefore needs only its name here and a
    // Set; without the Set it is written as NULL.
    static const QStringList c = Nombres(
        {"Empresa", "Numero", "Serie", "FechaRegistro", "FechaFra", "FraProveedor", "Estado", "Proveedor", "NombreFiscal", "Nombre",
         "Direc1", "Direc2", "Poblacion", "CPostal", "ProveedorEstado", "Pais", "Responsable", "NIF", "TipoNIF", "FormaPago",
         "CtaPago", "RegimenIVA", "GrupoContable", "TipoIRPF", "CalculoIRPF", "PorcIRPF", "GrupoIRPF", "Moneda", "Cotizacion",
         "MonedaDecimales", "ImporteDtos", "ImporteNeto", "ImporteIVA", "PorcFinan", "ImporteFinan", "ImporteIRPF", "ImporteIPV",
         "ImportePagado", "ImporteSuplidos", "TotalFactura", "DescripcionOperacion", "AsientoNumero", "FechaCreado",
         "FechaActualizado", "Operador"});
    return c;
}

// The row of a header being made, by column name.
class TCabecera {
public:
    // Each column starts as NULL, so one that nobody sets is written as NULL.
    TCabecera() : m_valores(ColumnasCabecera().size(), Nulo()) {}
    void Set(const char* columna, const Variant& valor)
    {
        // A name outside the list throws, so a misspelt column stops the run instead of being
        // dropped silently.
        const qsizetype i = ColumnasCabecera().indexOf(QString::fromLatin1(columna));
        if (i < 0) throw EkxException(QStringLiteral("Columna no escrita: ") + QString::fromLatin1(columna));
        m_valores[i] = valor;
    }
    // The name must be one of ColumnasCabecera(); the lookup relies on it.
    const Variant& Get(const char* columna) const { return m_valores.at(ColumnasCabecera().indexOf(QString::fromLatin1(columna))); }
    // Text of a column, with NULL read as empty.
    QString S(const char* c) const { return Get(c).IsNull() ? QString() : Get(c).ToString(); }
    const VariantList& Valores() const { return m_valores; }
    // Back to all NULL, so that nothing of the previous invoice passes into the next.
    void Clear() { m_valores = VariantList(ColumnasCabecera().size(), Nulo()); }

private:
    VariantList m_valores;
};

// With data changes audited, the components whose audit rows the rows a
// run writes by its own statements get, by table (made on first need, on
// the run's connection); nullptr when the table's rows get none now.
class TAuditadas {
public:
    // Makes the table's component on first need and keeps it for the later calls. The connection
    // counts only at that moment, so the callers must keep passing the run's own. A table outside
    // the list throws, since its changes would otherwise go without audit rows.
    TkxDataComponent* De(QObject* owner, TkxConnection* c, const QString& tabla)
    {
        if (!Session().AuditDataChanges) return nullptr;
        auto it = m_dcs.find(tabla);
        if (it == m_dcs.end()) {
            TkxDataComponent* dc = nullptr;
            if (tabla == QLatin1String("FacturasCompras")) dc = CreateDataComponent<TdcFacturasCompras>(owner, c);
            else if (tabla == QLatin1String("FacturasComprasIVA")) dc = CreateDataComponent<TdcFacturasComprasIVA>(owner, c);
            else if (tabla == QLatin1String("FacturasComprasAlba")) dc = CreateDataComponent<TdcFacturasComprasAlba>(owner, c);
            else if (tabla == QLatin1String("Efectos")) dc = CreateDataComponent<portfolio::TdcEfectos>(owner, c);
            else if (tabla == QLatin1String("AlbaranesComprasCab")) dc = CreateDataComponent<TdcAlbaranesComprasCab>(owner, c);
            else throw EkxException(QStringLiteral("Tabla sin componente de auditoría: ") + tabla);
            KxAuditOnly(dc);
            it = m_dcs.emplace(tabla, dc).first;
        }
        // Asked at each call, not remembered with the component, so a change in the answer during
        // the run is respected.
        return KxAuditsRows(it->second) ? it->second : nullptr;
    }
    // The row of each new row's insertion, found by its key.
    void Insertadas(QObject* owner, TkxConnection* c, const QString& tabla, const QStringList& columnas, const QList<VariantList>& filas)
    {
        TkxDataComponent* dc = De(owner, c, tabla);
        if (!dc) return;
        // Places of the key fields within the written columns, worked out once for all the rows.
        // Names are compared without regard to case, and a key field that was not written throws,
        // because the new row could not be found again.
        QList<qsizetype> clave;
        for (const QString& campo : dc->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts)) {
            const auto columna = std::find_if(columnas.cbegin(), columnas.cend(),
                                              [&](const QString& c) { return c.compare(campo.trimmed(), Qt::CaseInsensitive) == 0; });
            const qsizetype i = columna - columnas.cbegin();
            if (columna == columnas.cend()) throw EkxException(QStringLiteral("Columna clave no escrita: ") + tabla + u'.' + campo);
            clave << i;
        }
        for (const VariantList& fila : filas) {
            VariantList valores;
            for (qsizetype i : clave) valores << fila.at(i);
            // A key of one field goes as a plain value, a longer one as an array in the order of
            // the key fields. The last argument is 0 for an insertion; the calls for deletions
            // pass 2.
            KxAuditRow(*dc, valores.size() == 1 ? valores.first() : VarArrayOf(valores), 0);
        }
    }

private:
    // The map does not own the components: they are created with the process unit as their owner.
    std::map<QString, TkxDataComponent*> m_dcs;
};

} // namespace facturacion

using namespace facturacion;

// Returns an empty text when the identifier is acceptable, otherwise the message. Type 0 may be
// blank; the other types may not. Type 1 also needs exactly nine characters once the punctuation
// is gone, so "A-12.345.678" passes as A12345678.
QString ErrorNIFFactura(int tipoNIF, const QString& nif)
{
    if (tipoNIF == 0 && nif.trimmed().isEmpty()) return QString();
    if (nif.trimmed().isEmpty()) return QStringLiteral("El NIF no puede estar en blanco.");
    if (tipoNIF == 1 && StripToAlphanumeric(nif).size() != 9) return QStringLiteral("NIF o Tipo identificación Incorrecto: ") + nif;
    return QString();
}

// ============================================================ invoicing

struct TpuFacturar::Private {
    // The totals read through the same connection as the rest of the run, so they see what its
    // open transaction has written.
    explicit Private(TkxConnection* conexion) : c(conexion), totales(conexion) {}

    TkxConnection* c;
    documents::TTotalesFra totales;
    masters::TdcContadores* contadores = nullptr;

    // Of one run.
    QHash<int, TFila> proveedores;
    // An empty optional remembers that the code does not exist, so a wrong code is queried once
    // per run.
    QHash<QString, std::optional<TFila>> formasPago; // by upper-cased code
    // Also by upper-cased code. A missing type is kept as an empty row, which CrearCabecera
    // reports for each invoice that uses it.
    QHash<QString, TFila> tiposIRPF;
    // By supplier and upper-cased account code joined with a bar, since two suppliers may use the
    // same code.
    QHash<QString, TFila> cuentasPago;
    std::optional<QHash<QString, bool>> retencionTipos; // VAT types subject to withholding
    // End of the last settled VAT period, read once per run. An unset optional means not read yet;
    // an invalid date means that no period closes anything.
    std::optional<QDate> liquidado;
    // Last bill number given in this run. The bills still in memory cannot be seen in the table,
    // so the count has to go on here.
    std::optional<int> ultimoEfecto;
    // Set when a step refuses its notes; the remaining steps then return at once.
    bool abortado = false;
    // Held in an optional so that the message outlasts CrearCabecera and ends at the next step or
    // at the end of the run.
    std::optional<TkxBusyStatus> estado;

    // The invoice being made.
    TCabecera cabecera;
    QString numero;
    // True when the header updates an existing row instead of inserting a new one.
    bool reutilizada = false;
    int serie = 0;
    int proveedor = 0;
    // A copy, so it stays valid when the supplier cache grows.
    TFila proveedorFila;
    QString formaPago, tipoEfecto, comprador;
    QString ccc, iban, swift;
    QStringList descripciones;
    QStringList albaranes;
    // Bills of the invoice being made. They join efectosPendientes only when the invoice is
    // complete.
    QList<VariantList> efectos;

    // The rows of the invoices made and not written yet.
    QList<VariantList> cabeceras, iva, alba, efectosPendientes;
    QList<std::pair<QString, QString>> marcas; // each note and its invoice
    // Counts re-used invoices too. Their header is already written, but their VAT rows, links,
    // bills and marks wait like the others.
    qsizetype facturasPendientes = 0;
    std::map<QString, std::unique_ptr<TkxBulkInserter>> insertadores;
    // Note to invoice number. It outlives each batch, so a note taken by an earlier step is
    // refused even while its mark has not reached the database.
    QHash<QString, QString> tomados; // the notes the run's invoices took
    std::map<QString, int64_t> escritas; // rows the run wrote, by table
    QSet<QString> renovadas;              // tables whose statistics the run looked at

    TkxAuditOnConnection auditoria;
    TAuditadas auditadas;

    // The notes read ahead and not taken yet, each note's place in the
    // run's list and up to where it was read.
    QHash<QString, TNota> leidos;
    // By trimmed number; a note named twice has its first place.
    QHash<QString, qsizetype> posiciones;
    // The place after the last one covered by a read. Notes before it have been read or passed
    // over already, so asking for one of them again does not start another read-ahead.
    qsizetype leidosHasta = 0;

    // Adds the company to the given values, as the statements here filter by it. Names go without
    // the colon.
    QHash<QString, Variant> Params(std::initializer_list<std::pair<const char*, Variant>> valores) const
    {
        QHash<QString, Variant> p;
        p.insert(QStringLiteral("EMPRESA"), Variant(CurrentCompany()));
        for (const auto& v : valores) p.insert(QString::fromLatin1(v.first), v.second);
        return p;
    }
    // Drops the rows waiting to be written and leaves what belongs to the whole run, such as
    // tomados and the row counts, for the batches that follow.
    void OlvidarPendientes()
    {
        cabeceras.clear();
        iva.clear();
        alba.clear();
        efectosPendientes.clear();
        marcas.clear();
        facturasPendientes = 0;
    }
};

// Works on a connection of its own, modelled on the one given or on the main one, so the run's
// transaction is separate from the caller's. Without either it throws. The counters are created on
// that same connection, and the registration date starts as today's until the caller sets another.
TpuFacturar::TpuFacturar(QObject* owner, TkxConnection* como) : TkxFacturarAlbaranesCompras(owner)
{
    ProcessName = QStringLiteral("Facturación");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
    d = std::make_unique<Private>(ProcessConnection);
    d->contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    FechaRegistro = CurrentDateTime().date();
}

// Defined here because Private must be a complete type where its unique_ptr is destroyed.
TpuFacturar::~TpuFacturar() = default;

// Clears the state of any earlier run, so that the same object can be executed again. Caches are
// emptied too, since suppliers, payment methods or settled periods may have changed in between.
void TpuFacturar::BeforeProcess()
{
    d->auditoria.Start(ProcessConnection);
    // From here the numbers are drawn without writing the counters. BeforeCommit writes them once,
    // and AfterProcess ends this mode whatever happened.
    d->contadores->BeginDeferredDraws();
    d->proveedores.clear();
    d->formasPago.clear();
    d->tiposIRPF.clear();
    d->cuentasPago.clear();
    d->retencionTipos.reset();
    d->liquidado.reset();
    d->ultimoEfecto.reset();
    d->abortado = false;
    d->OlvidarPendientes();
    d->insertadores.clear();
    d->tomados.clear();
    d->escritas.clear();
    d->renovadas.clear();
    d->leidos.clear();
    d->posiciones.clear();
    d->leidosHasta = 0;
    // Walked backwards so that the first place of a repeated note wins: for A, B, A the insertions
    // are A at 2, B at 1 and then A at 0.
    for (qsizetype i = AlbaranesDelProceso.size() - 1; i >= 0; --i) d->posiciones.insert(AlbaranesDelProceso.at(i).trimmed(), i);
}

// The last batch is usually short of kFacturasPorEscritura, so it is written here. It has to come
// before the test on errors because marking its notes may add some, and the counters must move
// only for a run that will be kept.
void TpuFacturar::BeforeCommit()
{
    EscribirPendientes();
    if (Incidences().ErrorCount() > 0) return; // a note taken meanwhile: the run rolls back
    d->contadores->WriteDeferredDraws();
}

// Runs the clean-up that does not depend on the result: rows left over from a failed run are
// dropped, not written.
void TpuFacturar::AfterProcess()
{
    d->auditoria.Stop();
    d->estado.reset();
    d->OlvidarPendientes();
    d->insertadores.clear();
    d->leidos.clear();
    d->contadores->EndDeferredDraws();
}

// Records the error and returns; it does not throw. The caller decides whether to go on, so one
// step can report several problems.
void TpuFacturar::Error(const QString& texto) { Incidences().Add(texto, kxIncidenceError); }

// Returns nullptr for a code that does not exist. The pointer goes into the cache and is good
// until another method is inserted, so keep a copy of the row if more lookups follow.
const TFila* TpuFacturar::FormaPago(const QString& codigo)
{
    const QString clave = codigo.trimmed().toUpper();
    auto it = d->formasPago.find(clave);
    if (it == d->formasPago.end()) {
        TFila fila = LectorFormaPago().Uno(*d->c, d->Params({{"CODIGO", codigo.trimmed()}}));
        it = d->formasPago.insert(clave, fila.Vacia() ? std::nullopt : std::optional<TFila>(fila));
    }
    return it->has_value() ? &**it : nullptr;
}

// The rule for small amounts is in documents; this supplies each method's minimum and its
// replacement through the same cache, or nothing when the method does not exist.
QString TpuFacturar::FormaPagoSegunImporte(const QString& metodo, Money importe)
{
    return documents::FormaPagoPorImporte(metodo, importe, [this](const QString& actual) -> std::optional<documents::TMinimoFormaPago> {
        const TFila* fp = FormaPago(actual);
        if (!fp) return std::nullopt;
        return documents::TMinimoFormaPago{fp->M("ImporteMinimo"), fp->T("SiMinimoCambiarPor")};
    });
}

// Hands over one note, from those read ahead or by reading it now, and returns false when it does
// not exist. The note is moved out and erased, so the memory held shrinks as the run advances, and
// asking for it again goes back to the database.
bool TpuFacturar::LeerAlbaran(const QString& numero, facturacion::TNota& nota)
{
    auto leido = d->leidos.find(numero);
    if (leido == d->leidos.end()) {
        QStringList lote{numero};
        const auto posicion = d->posiciones.constFind(numero);
        // Only a note of the announced list, at or beyond the last read, brings others with it.
        // One that was not announced, or that comes out of order, is read alone.
        if (posicion != d->posiciones.constEnd() && posicion.value() >= d->leidosHasta) {
            qsizetype i = posicion.value() + 1;
            // With 500 different notes, the step that asks for place 0 reads 0 to 199 and leaves
            // leidosHasta at 200; the one that asks for place 200 then reads 200 to 399. Blank,
            // taken and repeated entries are passed over without using up room in the batch.
            for (; i < AlbaranesDelProceso.size() && lote.size() < kNotasPorSentencia; ++i) {
                const QString siguiente = AlbaranesDelProceso.at(i).trimmed();
                if (!siguiente.isEmpty() && !d->tomados.contains(siguiente) && !lote.contains(siguiente)) lote << siguiente;
            }
            d->leidosHasta = i;
        }
        LectorNotas().Leer(*d->c, CurrentCompany(), lote, d->leidos);
        leido = d->leidos.find(numero);
        // The requested note goes first in the batch, so its absence after the read means that it
        // does not exist.
        if (leido == d->leidos.end()) return false;
    }
    nota = std::move(leido.value());
    d->leidos.erase(leido);
    return true;
}

// Makes one invoice from the notes in Albaranes: reads and compares them, creates the header from
// the first, adds the lines of each, and closes with the totals, which queue the rows. The results
// are cleared first, so a step that stops early does not show the previous invoice.
void TpuFacturar::ProcessStep()
{
    if (d->abortado) return;
    d->estado.reset();
    // 1.
    NumFactura.clear();
    Nombre.clear();
    Serie = 0;
    // 2. The notes, each compared with the first.
    QList<TNota> notas;
    bool rechazada = false;
    for (const QString& entrada : std::as_const(Albaranes)) {
        const QString numero = entrada.trimmed();
        if (numero.isEmpty()) continue;
        TNota leida;
        // A missing note throws and ends the step, unlike the differences below, which are
        // collected as errors.
        if (!LeerAlbaran(numero, leida)) throw EkxDCRecordNotFound(NoExiste(numero, QStringLiteral("Albaranes Compras Cabeceras")));
        const TFila& nota = leida.Cab;
        // The date belongs to the invoice, not to its notes, so it is tested once, with the first
        // note.
        if (notas.isEmpty()) {
            CheckBlockedPeriod(FechaRegistro);
            if (!d->liquidado) d->liquidado = masters::GetLiquidacionIVAHastaFecha(d->c, CurrentCompany()).date();
            // The last settled day itself is closed: with VAT settled up to 31 March, a
            // registration on 31 March is refused and one on 1 April is accepted.
            if (d->liquidado->isValid() && FechaRegistro <= *d->liquidado) {
                Error(accounting::MensajePeriodoCerrado(*d->liquidado));
                return;
            }
        } else {
            const TFila& primera = notas.first().Cab;
            // Records the difference and lets the comparison go on, so the user gets all the
            // mismatches at once.
            const auto distinto = [&](bool diferente, const char* texto) {
                if (!diferente) return;
                Error(QString::fromUtf8(texto));
                rechazada = true;
            };
            distinto(nota.I("Serie") != primera.I("Serie"), "Todos los albaranes a facturar deben ser de la misma serie");
            distinto(nota.I("FrarProveedor") != primera.I("FrarProveedor"),
                     "Todos los albaranes a facturar deben ser del mismo Proveedor");
            distinto(!MismoCodigo(nota.S("TipoIRPF"), primera.S("TipoIRPF")),
                     "Todos los albaranes a facturar deben tener el mismo tipo de IRPF");
            distinto(!MismoCodigo(nota.S("GrupoContable"), primera.S("GrupoContable")),
                     "Todos los albaranes a facturar deben tener el mismo Grupo Contable");
        }
        // A note invoiced already, by an earlier invoice of the run or
        // before it, is refused by name.
        const auto tomado = d->tomados.constFind(numero);
        // The run's own invoices are looked at first, because a note they took may still show its
        // old state in the database. The limit of 2 is the one MarcarAlbaranes uses in its UPDATE.
        if (tomado != d->tomados.constEnd() || nota.I("Estado") >= 2) {
            Error(YaFacturado(numero, tomado != d->tomados.constEnd() ? tomado.value() : nota.T("NumFactura")));
            rechazada = true;
        }
        // Tested even when the note was refused already, so its Intrastat problems appear in the
        // same run.
        if (!CheckIntrastat(leida)) rechazada = true;
        notas << std::move(leida);
    }
    // 3.
    if (notas.isEmpty()) {
        // Also reached when the list holds nothing but blank entries.
        Error(QStringLiteral("No se han suministrado albaranes para facturar"));
        return;
    }
    // 4. A refused run stops here: its errors roll it back.
    if (rechazada) {
        d->abortado = true;
        return;
    }
    // 5.
    CrearCabecera(notas.first());
    for (const TNota& nota : std::as_const(notas)) AgregarAlbaran(nota);
    // Comes after the last note, because the bills and the header amounts depend on the sum of all
    // the lines.
    CrearTotales();
    // 6.
    NumFactura = d->numero;
    Nombre = d->cabecera.S("Nombre");
    Serie = d->serie;
    // Called once the number, name and series are set, so whoever follows the progress can read
    // the invoice just made.
    DoProgress();
}

QString TpuFacturar::YaFacturado(const QString& albaran, const QString& factura)
{
    return QStringLiteral("El Albarán: ") + albaran + QStringLiteral(" ya esta facturado en la Factura: ") + factura;
}

// Returns false after recording an error, and true when the note need not be declared. The checks
// in tax report by throwing; the exception is caught here and gets the line's prefix, so the first
// failure ends the check of this note and the run can still look at the others.
bool TpuFacturar::CheckIntrastat(const facturacion::TNota& nota)
{
    const TFila& cab = nota.Cab;
    if (cab.I("IntrastatDeclarar") != 1) return true;
    QString prefijo; // of the line under test; empty for the header
    try {
        tax::CheckIntrastatCabecera(cab.S("IncotermsCodigo"), cab.S("IntrastatNaturaleza"), cab.S("IntrastatModoTransporte"),
                                    cab.S("IntrastatPuerto"));
        for (const TFila& l : nota.Lineas) {
            // A line without product, such as a text line, has nothing to declare.
            if (l.T("Producto").isEmpty()) continue;
            prefijo = QStringLiteral("Nº de Línea: ") + QString::number(l.I("Linea")) + QStringLiteral(" - Producto: ") +
                      l.S("Descripcion") + QStringLiteral(". ");
            if (l.T("IntrastatCodigoNC").isEmpty()) {
                // A missing goods code is a warning, not a refusal: the line skips the remaining
                // checks and the note can still be invoiced.
                Incidences().Add(prefijo + QStringLiteral("No se ha rellenado el campo ") + kCaptionCodigoNC, kxIncidenceWarning);
                continue;
            }
            tax::CheckIntrastatLinea(l.S("IntrastatCodigoNC"), l.S("IntrastatPaisOrigen"), l.I("IntrastatRegimenEstadistico"),
                                     l.M("Unidades"), l.M("Cantidad"), l.M("Importe"), l.M("IntrastatUnidadSuplementaria"),
                                     l.M("IntrastatMasaNeta"), l.M("IntrastatImporteFacturado"), l.M("IntrastatValorEstadistico"));
        }
    } catch (const EkxBase& e) {
        Error(prefijo + e.Message());
        return false;
    }
    return true;
}

// Fills the header from the first note. ProcessStep has already checked that the others share its
// series, supplier, withholding type and accounting group. Most problems are recorded and the work
// goes on, so they come out together; a missing supplier or payment account throws, because there
// would be no data to write.
void TpuFacturar::CrearCabecera(const facturacion::TNota& primera)
{
    const TFila& nota = primera.Cab;
    const QString albaran = nota.T("Numero");
    // 1.
    d->descripciones.clear();
    d->albaranes.clear();
    d->efectos.clear();
    d->cabecera.Clear();
    d->reutilizada = false;
    if (nota.I("Conforme") != 1)
        Error(QStringLiteral("Albaran Número: ") + albaran + QStringLiteral(" no esta Conforme. Verifique el campo ") +
              kCaptionConforme + QStringLiteral(" en la cabercera del albarán."));
    // 2.
    d->proveedor = nota.I("FrarProveedor");
    auto prov = d->proveedores.find(d->proveedor);
    if (prov == d->proveedores.end()) {
        // Each supplier is read once per run, which matters when many invoices go to the same one.
        TFila fila = LectorProveedor().Uno(*d->c, d->Params({{"CODIGO", d->proveedor}}));
        if (fila.Vacia()) throw EkxDCRecordNotFound(NoExiste(QString::number(d->proveedor), QStringLiteral("Proveedores")));
        prov = d->proveedores.insert(d->proveedor, fila);
    }
    d->proveedorFila = prov.value();
    const TFila& proveedor = d->proveedorFila;
    // Has to come before the decimals and the withholding rate are set below, or it would wipe
    // them out.
    d->totales.Clear();
    // 3. The number: the note's invoice row when it can be re-used, else
    // the counter's.
    d->serie = nota.I("Serie");
    d->numero.clear();
    const QString propuesto = nota.T("NumFactura");
    if (!propuesto.isEmpty()) {
        EscribirPendientes(); // the run's invoices as they stand
        const TFila existente = LectorFactura().Uno(*d->c, d->Params({{"NUMERO", propuesto}}));
        if (!existente.Vacia()) {
            // A row can be re-used when it is in state 0, the one the undo calls reversed, and was
            // registered no earlier than the note's date. With a note of 10 May and an invoice
            // registered on 5 May there is a warning and a new number is drawn.
            if (existente.I("Estado") != 0 || nota.D("Fecha") > existente.D("FechaRegistro")) {
                Incidences().Add(propuesto + QStringLiteral(": No es posible utilizar este número de factura"), kxIncidenceWarning);
            } else {
                d->numero = existente.S("Numero");
                d->reutilizada = true;
            }
        }
    }
    // Also covers a proposed number that matches no invoice: it is dropped without a message and
    // the counter decides.
    if (d->numero.isEmpty()) d->numero = d->contadores->GetNextNumber(kContadorFacturasCompras, d->serie, FechaRegistro, true);
    // 4.
    d->estado.emplace(QStringLiteral("Creando Factura: ") + d->numero);
    // 5.
    d->formaPago = nota.T("FormaPago");
    // Cleared so that a missing or unknown method does not inherit the bill type or the buyer of
    // the previous invoice.
    d->tipoEfecto.clear();
    d->comprador.clear();
    if (d->formaPago.isEmpty()) {
        Error(QStringLiteral("No hay forma de pago en el albarán: ") + albaran);
    } else if (const TFila* fp = FormaPago(d->formaPago)) {
        d->tipoEfecto = fp->S("TipoEfecto");
    } else {
        Error(QStringLiteral("Forma de Pago: ") + d->formaPago + QStringLiteral(" Inexistente en el albarán: ") + albaran);
    }
    // 6.
    TCabecera& h = d->cabecera;
    // The note's own decimals win, and the company's serve when the note has none. AgregarAlbaran
    // later rounds with the value stored in the header.
    const int decimales = nota.V("MonedaDecimales").IsNull() ? masters::RegistroEmpresaActiva().Decimales : nota.I("MonedaDecimales");
    d->totales.SetDecimales(decimales);
    h.Set("Empresa", CurrentCompany());
    h.Set("MonedaDecimales", decimales);
    h.Set("Numero", d->numero);
    h.Set("Serie", d->serie);
    h.Set("FechaRegistro", Variant(FechaRegistro));
    // An unset invoice date is stored as NULL.
    h.Set("FechaFra", FechaFactura.isValid() ? Variant(FechaFactura) : Nulo());
    h.Set("FraProveedor", TextoONulo(FraProveedor));
    h.Set("Estado", 1);
    h.Set("Proveedor", d->proveedor);
    h.Set("NombreFiscal", proveedor.V("NombreFiscal"));
    // 7.
    if (nota.I("ComProveedor") == nota.I("FrarProveedor")) {
        // The note was bought from the supplier who invoices, so the name and address as they
        // stood on the note are kept, even if the supplier's record has changed since.
        h.Set("Nombre", nota.V("ComNombre"));
        h.Set("Direc1", nota.V("ComDirec1"));
        h.Set("Direc2", nota.V("ComDirec2"));
        h.Set("Poblacion", nota.V("ComPoblacion"));
        h.Set("CPostal", nota.V("ComCPostal"));
        h.Set("ProveedorEstado", nota.V("ComEstado"));
        h.Set("Pais", nota.V("ComPais"));
        h.Set("Responsable", nota.V("ComResponsable"));
        h.Set("NIF", nota.V("NIF"));
        h.Set("TipoNIF", nota.I("TipoNIF"));
    } else {
        // The note was bought from one supplier and is invoiced by another, so its address belongs
        // to the wrong party and the invoicing supplier's fiscal data are used.
        h.Set("Nombre", proveedor.V("Nombre"));
        h.Set("Direc1", proveedor.V("DirFiscal1"));
        h.Set("Direc2", proveedor.V("DirFiscal2"));
        h.Set("Poblacion", proveedor.V("Poblacion"));
        h.Set("CPostal", proveedor.V("CPostal"));
        h.Set("ProveedorEstado", proveedor.V("Estado"));
        h.Set("Pais", proveedor.V("Pais"));
        h.Set("Responsable", proveedor.V("Responsable"));
        h.Set("NIF", proveedor.V("NIF"));
        h.Set("TipoNIF", proveedor.I("TipoNIF"));
    }
    // 8.
    h.Set("FormaPago", TextoONulo(d->formaPago));
    const QString ctaPago = nota.T("CtaPago");
    h.Set("CtaPago", TextoONulo(ctaPago));
    const int regimen = nota.I("RegimenIVA");
    // The company's cash criterion replaces only the regime 0: with the criterion on, a note with
    // 0 gets 7, and one with any other regime keeps its own.
    h.Set("RegimenIVA", masters::RegistroEmpresaActiva().RegimenCriterioIVACaja && regimen == 0 ? kRegimenCriterioCaja : regimen);
    h.Set("GrupoContable", nota.V("GrupoContable"));
    // 9.
    const QString tipoIRPF = nota.T("TipoIRPF");
    h.Set("TipoIRPF", TextoONulo(tipoIRPF));
    // Defaults for an invoice without withholding; the block below replaces them when the type
    // exists.
    h.Set("CalculoIRPF", 0);
    h.Set("GrupoIRPF", 0);
    if (!tipoIRPF.isEmpty()) {
        auto it = d->tiposIRPF.find(tipoIRPF.toUpper());
        if (it == d->tiposIRPF.end())
            it = d->tiposIRPF.insert(tipoIRPF.toUpper(), LectorTipoIRPF().Uno(*d->c, d->Params({{"CODIGO", tipoIRPF}})));
        const TFila& irpf = it.value();
        if (irpf.Vacia()) {
            Error(QStringLiteral("Tipo IRPF: ") + tipoIRPF + QStringLiteral(" Inexistente en el albarán: ") + albaran);
        } else {
            const int calculo = irpf.I("CalculoIRPF");
            h.Set("CalculoIRPF", calculo);
            h.Set("GrupoIRPF", irpf.I("Grupo"));
            d->totales.SetPctIRPF(irpf.M("PorcIRPF"));
            // The totals know the calculations 0 and 1; any other value counts as 0 there.
            d->totales.CalculoIRPF = calculo == 0 || calculo == 1 ? static_cast<uint8_t>(calculo) : 0;
        }
    }
    // 10.
    h.Set("Moneda", nota.V("Moneda"));
    // A note without exchange rate is taken at 1.
    h.Set("Cotizacion", nota.V("Cotizacion").IsNull() ? Variant(1.0) : nota.V("Cotizacion"));
    // One reading of the clock for both stamps. CrearEfecto takes it from the header again, so the
    // bills carry the same time.
    const QDateTime ahora = CurrentDateTime();
    h.Set("FechaActualizado", ahora);
    h.Set("FechaCreado", ahora);
    h.Set("Operador", CurrentUserNumber());
    h.Set("AsientoNumero", 0);
    // 11. The supplier's transfer account for the bills.
    d->ccc.clear();
    d->iban.clear();
    d->swift.clear();
    if (!ctaPago.isEmpty()) {
        // Supplier 12 with account "b1" is kept under "12|B1".
        const QString clave = QString::number(d->proveedor) + u'|' + ctaPago.toUpper();
        auto it = d->cuentasPago.find(clave);
        if (it == d->cuentasPago.end()) {
            TFila fila = LectorCtaPago().Uno(*d->c, d->Params({{"PROVEEDOR", d->proveedor}, {"CODIGO", ctaPago}}));
            if (fila.Vacia())
                throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1; %2\" no existe en la tabla \"Proveedores Ctas. de Pagos\".")
                                              .arg(d->proveedor)
                                              .arg(ctaPago));
            it = d->cuentasPago.insert(clave, fila);
        }
        d->ccc = it->S("NumeroCuenta");
        d->iban = it->S("IBAN");
        d->swift = it->S("Swift");
    }
    // 12.
    for (const char* campo : {"ImporteDtos", "ImporteNeto", "ImporteIVA", "PorcFinan", "ImporteFinan", "PorcIRPF", "ImporteIRPF",
                              "ImporteIPV", "ImportePagado", "ImporteSuplidos", "TotalFactura"})
        h.Set(campo, Money());
    // 13. A re-used row loses its note links (written in EscribirFactura).
}

// Adds an amount to the base of its VAT type and returns false when the type is already there with
// other rates. The flags saying which types bear withholding are read for the whole company at the
// first call, one query instead of one per type.
bool TpuFacturar::AddBase(const QString& tipo, Money base, Money porcIVA, Money porcRE)
{
    if (!d->retencionTipos) {
        d->retencionTipos.emplace();
        for (const VariantList& fila :
             KxPreparedRows(*d->c, QStringLiteral("SELECT Nombre, RetencionIRPF FROM TiposIVA WHERE Empresa = :EMPRESA"), d->Params({})))
            d->retencionTipos->insert(fila.at(0).ToString().toUpper(), !fila.at(1).IsNull() && fila.at(1).ToInt() != 0);
    }
    documents::TBasesIVAFra& bases = d->totales.Bases;
    // Asked before AddBase, which creates the entry; afterwards a new type could not be told from
    // an old one.
    const bool nueva = bases.Find(tipo) == nullptr;
    if (!bases.AddBase(tipo, false, base, porcIVA, porcRE, Money())) return false;
    // A type that is not in the table counts as subject to withholding. The flag is set once, when
    // the type first appears in the invoice.
    if (nueva) bases.Find(tipo)->Retencion = d->retencionTipos->value(tipo.toUpper(), true);
    return true;
}

// Adds the lines of one note to the invoice's totals and descriptions. Nothing is written here;
// the note's number is put aside for EscribirFactura.
void TpuFacturar::AgregarAlbaran(const facturacion::TNota& leida)
{
    const TFila& nota = leida.Cab;
    const QString albaran = nota.T("Numero");
    // 1.
    if (d->comprador.isEmpty()) d->comprador = nota.T("Comprador");
    // 2.
    const int decimales = d->cabecera.Get("MonedaDecimales").ToInt();
    documents::TTotalesFra& t = d->totales;
    for (const TFila& l : leida.Lineas) {
        QString descripcion = l.S("Descripcion");
        descripcion.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // The pair "\r\n" was replaced first so that it leaves one space; handled character by
        // character it would leave two.
        descripcion.replace(u'\r', u' ');
        descripcion.replace(u'\n', u' ');
        descripcion = descripcion.trimmed();
        // Texts of three characters or fewer are left out, and so is one equal to the text just
        // before it. The sequence A, A, B, A is kept as A, B, A.
        if (descripcion.size() > 3 && (d->descripciones.isEmpty() || d->descripciones.last() != descripcion))
            d->descripciones << descripcion;
        const Money cantidad = l.M("Cantidad");
        // Rounded line by line and then added: with two decimals, 3 units at 0.333 add 1.00, not
        // 0.999.
        if (cantidad != Money() && l.M("IPV") != Money()) t.ImporteIPV += (cantidad * l.M("IPV")).Rounded(decimales);
        const Money importe = l.M("Importe");
        t.Importe += importe;
        t.Suplidos += l.M("ImporteSuplidos");
        // The discount is measured on the gross amount, the quantity to invoice times the purchase
        // price. A line with amount zero adds no discount.
        if (importe != Money())
            t.ImporteDtos += products::CalcImporteDescuentos(
                static_cast<uint8_t>(decimales), {l.M("DtoLinea1"), l.M("DtoLinea2"), l.M("DtoCantidad"), l.M("DtoProveedor")},
                l.M("CantAFacturar") * l.M("PrecioCompra"));
        const QString tipo = l.T("TipoIVA");
        // One invoice holds one pair of rates per VAT type. If a type came in at 21 and a later
        // line brings it at 10, the amounts cannot share a base, so the run stops and names the
        // note and the product.
        if (!tipo.isEmpty() && !AddBase(tipo, importe, l.M("IVA"), l.M("RE")))
            throw EkxException(tipo + QStringLiteral(": Los Porcentajes de IVA o RE no coinciden con las demas líneas en") +
                               QStringLiteral(" el Albarán: ") + albaran + QStringLiteral(" Producto: ") + l.S("Descripcion"));
    }
    // 3. and 4. (written with the invoice)
    d->albaranes << albaran;
}

// Adds one bill to the invoice being made, with the full amount both as initial and as pending. It
// needs the header, since the name, currency and stamp come from there.
void TpuFacturar::CrearEfecto(int plazo, const QString& tipoEfecto, int situacion, Money importe, const QDate& vencimiento)
{
    // The table is asked once per run: if the next free number is 501, ultimoEfecto becomes 500
    // and the increment below gives 501, then 502 and so on for the later bills.
    if (!d->ultimoEfecto) d->ultimoEfecto = portfolio::SiguienteNumeroEfecto(*d->c, CurrentCompany()) - 1;
    const int numero = ++*d->ultimoEfecto;
    const TCabecera& h = d->cabecera;
    // A credit bill leaves the payment method and the bank details as NULL.
    const bool normal = situacion != kSituacionAbono;
    const QDateTime ahora = h.Get("FechaActualizado").ToDateTime();
    // In the order of ColumnasEfecto().
    d->efectos << VariantList{CurrentCompany(),
                              numero,
                              1,
                              0,
                              0,
                              TextoONulo(FraProveedor),
                              d->numero,
                              plazo,
                              situacion,
                              d->serie,
                              d->proveedor,
                              d->proveedorFila.V("CuentaContable"),
                              d->proveedorFila.V("Banco"),
                              h.Get("Nombre"),
                              h.Get("Moneda"),
                              h.Get("Cotizacion"),
                              importe,
                              importe,
                              FechaFactura.isValid() ? Variant(FechaFactura) : Nulo(),
                              vencimiento.isValid() ? Variant(vencimiento) : Nulo(),
                              TextoONulo(tipoEfecto),
                              TextoONulo(d->comprador),
                              normal ? TextoONulo(d->formaPago) : Nulo(),
                              normal ? TextoONulo(d->ccc) : Nulo(),
                              normal ? TextoONulo(d->iban) : Nulo(),
                              normal ? TextoONulo(d->swift) : Nulo(),
                              1,
                              ahora,
                              ahora};
}

// Works out the total, creates the bills for it, completes the header and queues the invoice. The
// order matters: the payment method may change with the amount, its financing changes the total,
// and the bills must add up to that final total.
void TpuFacturar::CrearTotales()
{
    documents::TTotalesFra& t = d->totales;
    TCabecera& h = d->cabecera;
    // 1.
    Money total = t.GetTotal();
    // 2. and 3. The bills.
    if (total > Money() && !d->formaPago.isEmpty() && FormaPago(d->formaPago)) {
        // Below its minimum a method gives way to its replacement, so the financing and the
        // instalments that follow are those of the method finally chosen.
        d->formaPago = FormaPagoSegunImporte(d->formaPago, total);
        const TFila fp = *FormaPago(d->formaPago);
        t.SetPorcFinan(fp.M("Financiacion"));
        // Computed again because the financing rate has just changed it.
        total = t.GetTotal();
        // A method without instalments creates no bill. That is accepted except under the cash
        // criterion.
        if (fp.I("NumeroPlazos") < 1) {
            if (h.Get("RegimenIVA").ToInt() == kRegimenCriterioCaja)
                Error(QStringLiteral("Las Facturas en Regimen de \"Criterio IVA de Caja\" es obligario crear un efecto en Cartera. "
                                     "Revisar la Forma de Pago"));
        } else {
            const TFila& p = d->proveedorFila;
            documents::TDiasPagoTitular dias{p.I("DiaPago1"), p.I("DiaPago2"), p.I("DiaPago3"), QString(), 0};
            // Without a first payment day the supplier is taken to have none, and the company's
            // three days replace all of his.
            if (dias.DiaPago1 == 0) {
                const QString empresa = masters::RegistroEmpresaActiva().DiasPago;
                // The company's days are one text with two characters per day: "051525" gives 5,
                // 15 and 25. A part that is missing or not a number gives 0, so "10" gives 10, 0
                // and 0.
                const auto dia = [&empresa](int desde) {
                    bool ok = false;
                    const int n = empresa.mid(desde, 2).trimmed().toInt(&ok);
                    return ok ? n : 0;
                };
                dias = {dia(0), dia(2), dia(4), QString(), 0};
            }
            const QList<std::pair<QDate, Money>> plazos = documents::PlazosFactura(
                total, FechaFactura, {fp.I("NumeroPlazos"), fp.I("PrimerPlazo"), fp.I("RestoPlazos")}, dias);
            // Instalments are numbered from 1, in the order PlazosFactura returns them.
            for (int i = 0; i < plazos.size(); ++i)
                CrearEfecto(i + 1, d->tipoEfecto, kSituacionNormal, plazos.at(i).second, plazos.at(i).first);
        }
    } else if (total > Money()) {
        // There is an amount to pay but no usable payment method: a single bill for the whole of
        // it, due on the invoice date.
        CrearEfecto(1, d->tipoEfecto, kSituacionNormal, total, FechaFactura);
    } else {
        // A total of zero comes here too, not just a negative one: one credit bill carries it with
        // its sign.
        CrearEfecto(1, kTipoEfectoAbono, kSituacionAbono, total, FechaFactura);
    }
    // 5. The header's totals.
    const Money cuotas = t.GetTotalCuotas();
    const Money retencion = t.GetImporteRetencion();
    h.Set("DescripcionOperacion",
          TextoONulo(accounting::JoinLinesTruncated(d->descripciones.join(u'\n'), kLongitudDescripcion)));
    // With net 100, VAT 21, withholding 15, financing 2 and outlays 5, TotalFactura comes to 100 +
    // 21 - 15 - 2 + 5 = 109. ImporteIPV is stored beside these amounts and does not enter that
    // sum.
    h.Set("ImporteNeto", t.Importe);
    h.Set("ImporteIVA", cuotas);
    h.Set("PorcIRPF", t.PorcIRPF);
    h.Set("ImporteIRPF", retencion);
    h.Set("ImporteSuplidos", t.Suplidos);
    h.Set("ImporteIPV", t.ImporteIPV);
    h.Set("PorcFinan", t.PorcFinan);
    h.Set("ImporteFinan", t.ImporteFinan);
    h.Set("ImporteDtos", t.ImporteDtos);
    // The invoice's own total (net + VAT - withholding - financing + outlays).
    h.Set("TotalFactura", t.Importe + cuotas - retencion - t.ImporteFinan + t.Suplidos);
    // Written again because the amount may have changed the method since CrearCabecera set it.
    h.Set("FormaPago", TextoONulo(d->formaPago));
    // 6. The tax identifier.
    const QString nif = ErrorNIFFactura(h.Get("TipoNIF").IsNull() ? 0 : h.Get("TipoNIF").ToInt(), h.S("NIF"));
    if (!nif.isEmpty()) Error(QStringLiteral("Factura: ") + d->numero + u' ' + nif);
    EscribirFactura();
}

// The invoice's rows join those of the run's invoices not written yet: a
// re-used header is written at once, with its note links deleted.
void TpuFacturar::EscribirFactura()
{
    TCabecera& h = d->cabecera;
    const Variant empresa(CurrentCompany());
    const Variant factura(d->numero);
    if (d->reutilizada) {
        // Empties the queue first, so the invoices made earlier reach the database before this
        // one.
        EscribirPendientes();
        QStringList asignaciones;
        QHash<QString, Variant> p = d->Params({{"NUMERO_CLAVE", d->numero}});
        for (int i = 0; i < ColumnasCabecera().size(); ++i) {
            const QString& columna = ColumnasCabecera().at(i);
            // The key identifies the row, and the creation date and entry number keep their stored
            // values; the other columns take the new ones.
            if (columna == QLatin1String("Empresa") || columna == QLatin1String("Numero") || columna == QLatin1String("FechaCreado") ||
                columna == QLatin1String("AsientoNumero"))
                continue;
            asignaciones << columna + QStringLiteral(" = :") + columna.toUpper();
            p.insert(columna.toUpper(), h.Valores().at(i));
        }
        // The audit rows are made before the UPDATE and the DELETE below, while the stored rows
        // still have their old content.
        if (TkxDataComponent* facturas = d->auditadas.De(this, d->c, QStringLiteral("FacturasCompras")))
            KxAuditChange(*facturas, factura, [&h](TkxDataComponent& f) {
                for (int i = 0; i < ColumnasCabecera().size(); ++i) {
                    const QString& columna = ColumnasCabecera().at(i);
                    if (columna == QLatin1String("Empresa") || columna == QLatin1String("Numero") || columna == QLatin1String("FechaCreado"))
                        continue;
                    if (TField* campo = f.FindField(columna)) campo->SetValue(h.Valores().at(i));
                }
            });
        if (TkxDataComponent* lineas = d->auditadas.De(this, d->c, QStringLiteral("FacturasComprasAlba")))
            KxAuditRowsWhere(*lineas, {QStringLiteral("Numero")}, factura, 2);
        KxPreparedExecute(*d->c,
                          QStringLiteral("UPDATE FacturasCompras SET ") + asignaciones.join(QStringLiteral(", ")) +
                              QStringLiteral(" WHERE Empresa = :EMPRESA AND Numero = :NUMERO_CLAVE"),
                          p);
        // The links to the notes the row had before go away. Those of the new notes are queued
        // below like any other invoice's, so the two sets do not mix.
        KxPreparedExecute(*d->c, QStringLiteral("DELETE FROM FacturasComprasAlba WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                          d->Params({{"NUMERO", d->numero}}));
    } else {
        d->cabeceras << h.Valores();
    }
    // 4. The VAT rows in the order the types first appeared.
    documents::TBasesIVAFra& bases = d->totales.Bases;
    // Each value list follows ColumnasIVA().
    for (int i = 0; i < bases.Count(); ++i) {
        const documents::TBaseIVA& b = bases.GetItem(i);
        d->iva << VariantList{empresa, factura, b.Tipo, b.Base, b.PorcIVA, b.CuotaIVA, b.PorcRE, b.CuotaRE};
    }
    // Each note leaves three traces: its link row, the mark that will set its state, and its entry
    // in tomados, which protects it at once from a later step.
    for (const QString& albaran : std::as_const(d->albaranes)) {
        d->alba << VariantList{empresa, factura, albaran};
        d->marcas << std::pair{albaran, d->numero};
        d->tomados.insert(albaran, d->numero);
    }
    d->efectosPendientes += d->efectos;
    // Bounds the rows held in memory. Statistics are looked at only after a full batch, so a short
    // run does not pay for them.
    if (++d->facturasPendientes >= kFacturasPorEscritura) {
        EscribirPendientes();
        RenovarEstadisticas();
    }
}

// Once per table in a run, when the run has written kFilasParaEstadisticas
// rows into it: the planner's statistics gathered again if they count
// fewer rows than the run wrote.
void TpuFacturar::RenovarEstadisticas()
{
    for (const auto& [tabla, filas] : d->escritas)
        if (filas >= kFilasParaEstadisticas && !d->renovadas.contains(tabla)) {
            // Noted before the refresh, so the table is not looked at again. With one header per
            // invoice, FacturasCompras reaches 1000 rows at the fifth batch of 200.
            d->renovadas.insert(tabla);
            KxRefreshGrownStatistics(*d->c, tabla, filas);
        }
}

// Writes rows into one table and audits them. The inserter is kept for the run and was made with
// the columns of its first use, so a table has to be given the same columns each time.
void TpuFacturar::Insertar(const QString& tabla, const QStringList& columnas, const QList<VariantList>& filas)
{
    if (filas.isEmpty()) return;
    std::unique_ptr<TkxBulkInserter>& insertador = d->insertadores[tabla];
    if (!insertador) insertador = std::make_unique<TkxBulkInserter>(*d->c, tabla, columnas);
    for (const VariantList& fila : filas) insertador->Add(fila);
    // Sends the remainder of the batch, so the rows exist when Insertadas looks them up by key and
    // when the next table refers to them.
    insertador->Flush();
    d->escritas[tabla] += filas.size();
    d->auditadas.Insertadas(this, d->c, tabla, columnas, filas);
}

// Writes the queue in an order that follows the references: headers first, then the rows that name
// them, and finally the marks on the notes. Callers may use it freely, because with nothing
// waiting it returns at once.
void TpuFacturar::EscribirPendientes()
{
    if (d->facturasPendientes == 0 && d->marcas.isEmpty()) return;
    // Its destructor empties the queue on each way out, including an exception, so rows that
    // failed are not sent a second time.
    struct TVaciar {
        Private& d;
        ~TVaciar() { d.OlvidarPendientes(); }
    } vaciar{*d};
    Insertar(QStringLiteral("FacturasCompras"), ColumnasCabecera(), d->cabeceras);
    Insertar(QStringLiteral("FacturasComprasIVA"), ColumnasIVA(), d->iva);
    Insertar(QStringLiteral("FacturasComprasAlba"), ColumnasAlba(), d->alba);
    Insertar(QStringLiteral("Efectos"), ColumnasEfecto(), d->efectosPendientes);
    MarcarAlbaranes();
}

// The notes marked invoiced, their save stamps untouched: a statement per
// kNotasPorSentencia notes takes only a note not invoiced meanwhile, and
// each other one is refused by name with the invoice that has it.
void TpuFacturar::MarcarAlbaranes()
{
    // Builds the UPDATE for one size. For a single note it sets NumFactura to "CASE Numero WHEN
    // :N0 THEN :F0 END", so one statement gives each note its own invoice. The condition on Estado
    // is tested by the database in the same statement that writes, which leaves no gap between the
    // check and the mark.
    static const auto sentencia = [](int tramo) {
        QString factura = QStringLiteral("CASE Numero");
        QStringList lista;
        for (int i = 0; i < tramo; ++i) {
            factura += QStringLiteral(" WHEN :N%1 THEN :F%1").arg(i);
            lista << QStringLiteral(":N%1").arg(i);
        }
        return QStringLiteral("UPDATE AlbaranesComprasCab SET NumFactura = ") + factura +
               QStringLiteral(" END, Estado = 2 WHERE Empresa = :EMPRESA AND Numero IN (") + lista.join(QStringLiteral(", ")) +
               QStringLiteral(") AND (Estado IS NULL OR Estado < 2)");
    };
    // In the order of kTramos, as IndiceTramo expects, and built once for the program.
    static const QString sentencias[] = {sentencia(kTramos[0]), sentencia(kTramos[1]), sentencia(kTramos[2])};
    const QList<std::pair<QString, QString>>& marcas = d->marcas;
    for (qsizetype desde = 0; desde < marcas.size(); desde += kNotasPorSentencia) {
        const QList<std::pair<QString, QString>> parte = marcas.mid(desde, kNotasPorSentencia);
        const int tramo = Tramo(parte.size());
        QHash<QString, Variant> p = d->Params({});
        // Counts the real notes, without the padding: three marks fill a statement of eight, but
        // three rows are expected to change.
        QSet<QString> distintos;
        for (int i = 0; i < tramo; ++i) {
            const std::pair<QString, QString>& m = parte.at(std::min<qsizetype>(i, parte.size() - 1));
            p.insert(QStringLiteral("N%1").arg(i), Variant(m.first));
            p.insert(QStringLiteral("F%1").arg(i), Variant(m.second));
            distintos.insert(m.first);
        }
        // Audited before the UPDATE, while each note still shows its previous state and invoice.
        if (TkxDataComponent* albaranes = d->auditadas.De(this, d->c, QStringLiteral("AlbaranesComprasCab")))
            for (const auto& [albaran, numero] : parte)
                KxAuditChange(*albaranes, Variant(albaran), [&numero](TkxDataComponent& a) {
                    a.FieldByName(QStringLiteral("NumFactura"))->SetAsString(numero);
                    a.FieldByName(QStringLiteral("Estado"))->SetAsInteger(2);
                });
        const int64_t marcados = KxPreparedExecute(*d->c, sentencias[IndiceTramo(tramo)], p);
        // As many rows changed as notes were sent, so all of them were free. Fewer means that some
        // note did not meet the condition, and the loop below finds out which.
        if (marcados == distintos.size()) continue;
        // Some note was taken by another run: each one that is not this
        // run's is named.
        for (const auto& [albaran, numero] : parte) {
            const QList<VariantList> ahora = KxPreparedRows(
                *d->c, QStringLiteral("SELECT NumFactura FROM AlbaranesComprasCab WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                d->Params({{"NUMERO", albaran}}));
            const QString factura = ahora.isEmpty() || ahora.first().first().IsNull() ? QString() : ahora.first().first().ToString().trimmed();
            // A note marked by this statement shows the number it was sent with. Any other
            // content, including none for a note that has disappeared, is reported, and the error
            // keeps BeforeCommit from writing the counters.
            if (factura != numero) Error(YaFacturado(albaran, factura));
        }
    }
}

// ============================================================ the undo

// The invoices the undo reads ahead in one statement per table, and those
// whose rows it deletes together.
constexpr qsizetype kFacturasPorLectura = 200;
constexpr qsizetype kFacturasPorBorrado = 200;

// What a step reads of its invoice: the header with its supplier's ledger
// account, and its payable bills in their numbers' order.
struct TpuRetrocesoFacturacion::TLeida {
    // Its fields are asked for with the table prefix, as in "F.Estado", because the reader joins
    // two tables.
    TFila cab;
    // What decides whether the bill lets its invoice be undone. NULL numbers are read as 0, and a
    // blank remittance counts as none.
    struct TEfecto {
        int numero = 0;
        int estado = 0;
        bool remesado = false;
        int situacion = 0;
        int cancelado = 0;
    };
    std::vector<TEfecto> efectos;
};

struct TpuRetrocesoFacturacion::Private {
    // Created with the process unit as its parent, so it is not deleted here.
    accounting::TqzBorrarAsiento* borrarAsiento = nullptr;
    std::optional<QDate> liquidado;
    TkxAuditOnConnection auditoria;
    TAuditadas auditadas;

    // Of one run: the invoices named beforehand (trimmed), where the next
    // read starts among them, those read and not taken by their step yet,
    // those deleted (written or waiting), and those waiting for the batch's
    // statements.
    QStringList proceso;
    qsizetype siguienteLectura = 0;
    QHash<QString, TLeida> leidas;
    // Needed because the deletion is delayed: until the batch is written the rows are still in the
    // database, and a second step on the same invoice would find them. Leer checks here first and
    // says that it does not exist.
    QSet<QString> borradas;
    QStringList pendientes;
    // Made at the first read, since its condition depends on the connection's dialect, and kept
    // for later runs.
    std::optional<TLector> cabeceras;

    // Clears the lists of a run, both before it starts and after it ends, so invoices left waiting
    // by a failed run are not deleted by the next one.
    void Olvidar()
    {
        proceso.clear();
        siguienteLectura = 0;
        leidas.clear();
        borradas.clear();
        pendientes.clear();
    }
};

// Like the invoicing, it runs on its own connection, modelled on the given or the main one. The
// deletion of accounting entries uses that connection too, so it belongs to the same transaction.
TpuRetrocesoFacturacion::TpuRetrocesoFacturacion(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner)
{
    ProcessName = QStringLiteral("Retroceso Facturación");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
    d = std::make_unique<Private>();
    d->borrarAsiento = new accounting::TqzBorrarAsiento(this, ProcessConnection);
}

TpuRetrocesoFacturacion::~TpuRetrocesoFacturacion() = default;

// The rights of the undo, whoever runs it, before anything is read: the
// delete right and the restricted area (the user's permission, or a
// window's unlock by one who has it).
void TpuRetrocesoFacturacion::BeforeProcess()
{
    // The delete right is asked only when a user is logged in; the restricted area is asked in
    // either case.
    if (Session().UserLoggedIn && !Session().UserCanDelete) RaiseStop(kxNoPermissionMessage);
    if (!RestrictedAreaOpen()) RaiseStop(kxNoPermissionMessage);
    d->liquidado.reset();
    d->Olvidar();
    // Trimmed like the number in ProcessStep, so that Leer can find the invoice in the list.
    for (const QString& f : std::as_const(FacturasDelProceso)) d->proceso << f.trimmed();
    d->auditoria.Start(ProcessConnection);
}

// Deletes the invoices of the last batch, which seldom reaches kFacturasPorBorrado.
void TpuRetrocesoFacturacion::BeforeCommit() { EscribirPendientes(); }

void TpuRetrocesoFacturacion::AfterProcess()
{
    d->Olvidar();
    d->auditoria.Stop();
}

// Returns the invoice from those read ahead, or reads it with the next ones; nullptr means that it
// does not exist or that this run has already deleted it. The pointer goes into the hash, so it
// must be copied before anything is inserted or removed there.
const TpuRetrocesoFacturacion::TLeida* TpuRetrocesoFacturacion::Leer(const QString& factura)
{
    if (d->borradas.contains(factura)) return nullptr;
    if (const auto it = d->leidas.constFind(factura); it != d->leidas.constEnd()) return &*it;
    // The batch: this invoice and the run's next ones not read yet.
    QStringList lote{factura};
    // Gives -1 for an invoice that was not announced, or that lies before the search point; it is
    // then read alone.
    const qsizetype i = d->proceso.indexOf(factura, d->siguienteLectura);
    if (i >= 0) {
        // With 500 announced invoices, the first step reads places 0 to 199, the next 199 steps
        // find theirs in leidas, and the step for place 200 reads 200 to 399.
        for (qsizetype j = i + 1; j < d->proceso.size() && lote.size() < kFacturasPorLectura; ++j) {
            const QString& otra = d->proceso.at(j);
            if (!d->leidas.contains(otra) && !d->borradas.contains(otra) && !lote.contains(otra)) lote << otra;
        }
        d->siguienteLectura = i + 1;
    }
    TkxConnection& c = *ProcessConnection;
    const TkxDialect& dialecto = c.Dialect();
    if (!d->cabeceras)
        d->cabeceras.emplace(
            QStringLiteral("FacturasCompras F LEFT JOIN Proveedores P ON P.Empresa = F.Empresa AND P.Codigo = F.Proveedor"),
            Nombres({"F.Numero", "F.Estado", "F.FechaRegistro", "F.Serie", "F.AsientoEjercicio", "F.AsientoNumero", "F.FraProveedor",
                     "P.CuentaContable"}),
            QStringLiteral("F.Empresa = :EMPRESA AND ") + dialecto.InTextList(QStringLiteral("F.Numero"), QStringLiteral(":LISTA")));
    const QHash<QString, Variant> p{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                    {QStringLiteral("LISTA"), Variant(dialecto.TextListValue(lote))}};
    // Each header enters without bills; the query below adds them. An invoice whose supplier is
    // missing is still read, with a NULL account, thanks to the LEFT JOIN.
    for (const TFila& f : d->cabeceras->Leer(c, p)) d->leidas.insert(f.S("F.Numero"), TLeida{f, {}});
    // Their bills, in no order (an ORDER BY would lead the embedded
    // database to walk every bill of the company by number): sorted here.
    for (const VariantList& e : KxPreparedRows(c,
                                               QStringLiteral("SELECT Factura, Numero, Estado, Remesa, Situacion, Cancelado FROM Efectos "
                                                              "WHERE Empresa = :EMPRESA AND Cartera = 1 AND ") +
                                                   dialecto.InTextList(QStringLiteral("Factura"), QStringLiteral(":LISTA")),
                                               p)) {
        const auto it = d->leidas.find(e.at(0).ToString());
        // Only invoices of this batch take bills, so those read earlier and still waiting for
        // their step do not get theirs twice.
        if (it == d->leidas.end() || !lote.contains(it.key())) continue;
        const auto entero = [&e](int i) { return e.at(i).IsNull() ? 0 : e.at(i).ToInt(); };
        // The values follow the order of TEfecto's members, which is that of the SELECT after
        // Factura.
        it->efectos.push_back({entero(1), entero(2), !e.at(3).IsNull() && !e.at(3).ToString().trimmed().isEmpty(), entero(4), entero(5)});
    }
    for (const QString& f : std::as_const(lote))
        if (const auto it = d->leidas.find(f); it != d->leidas.end())
            std::sort(it->efectos.begin(), it->efectos.end(),
                      [](const TLeida::TEfecto& a, const TLeida::TEfecto& b) { return a.numero < b.numero; });
    const auto it = d->leidas.constFind(factura);
    return it == d->leidas.constEnd() ? nullptr : &*it;
}

// Undoes one invoice. The refusals come first and return before anything is queued or audited; an
// invoice that passes them gets its audit rows, joins the batch to be deleted, and has its
// accounting entry removed at once.
void TpuRetrocesoFacturacion::ProcessStep()
{
    TkxConnection& c = *ProcessConnection;
    const QString factura = Factura.trimmed();
    const auto params = [&](std::initializer_list<std::pair<const char*, Variant>> valores) {
        QHash<QString, Variant> p;
        p.insert(QStringLiteral("EMPRESA"), Variant(CurrentCompany()));
        p.insert(QStringLiteral("FACTURA"), Variant(factura));
        for (const auto& v : valores) p.insert(QString::fromLatin1(v.first), v.second);
        return p;
    };
    const auto error = [this](const QString& texto) { Incidences().Add(texto, kxIncidenceError); };
    // 1.
    TkxBusyStatus estado(QStringLiteral("Retrocediendo Factura: ") + factura);
    // 2. Read with the run's next invoices; read again when a step takes it
    // again.
    const TLeida* leida = Leer(factura);
    if (!leida) {
        error(factura + QStringLiteral(" Número de factura inexistente"));
        return;
    }
    // A copy, because the next line removes the entry the pointer leads to.
    const TLeida l = *leida;
    d->leidas.remove(factura);
    const TFila& cab = l.cab;
    // 3.
    const QDate registro = cab.D("F.FechaRegistro");
    CheckBlockedPeriod(registro);
    if (!d->liquidado) d->liquidado = masters::GetLiquidacionIVAHastaFecha(&c, CurrentCompany()).date();
    // The settled day is included: with VAT settled up to 31 March, an invoice registered that day
    // cannot be undone. One without a registration date passes this test.
    if (d->liquidado->isValid() && registro.isValid() && registro <= *d->liquidado) {
        error(accounting::MensajePeriodoCerrado(*d->liquidado));
        return;
    }
    // 4.
    if (cab.I("F.Estado") == 0) {
        // State 0 is the one CrearCabecera accepts for re-using a number; there is nothing left to
        // undo.
        error(factura + QStringLiteral(" Ya esta Retrocedida."));
        return;
    }
    // 5. The bills in their numbers' order (any order would do: a remitted
    // bill or a cancelled credit refuses the whole undo).
    bool impresos = false;
    for (const TLeida::TEfecto& e : l.efectos) {
        if (e.estado == kEfectoImpreso) impresos = true;
        // A bill already sent in a remittance refuses the undo.
        if (e.remesado) {
            error(factura + QStringLiteral(" Factura con Efectos Remesados."));
            return;
        }
        // A credit bill counts as used once it is cancelled, and its invoice can no longer
        // disappear.
        if (e.situacion == kSituacionAbono && e.cancelado == 1) {
            error(factura + QStringLiteral(" Factura Abono cancelada por otra factura"));
            return;
        }
    }
    // Told after the loop, so a refused undo does not also warn about printed bills.
    if (impresos) Incidences().Add(factura + QStringLiteral(" Efectos Impresos."), kxIncidenceWarning);
    // With data changes audited, each row the undo deletes or changes gets
    // the row of its deletion or change first.
    if (TkxDataComponent* efectos = d->auditadas.De(this, &c, QStringLiteral("Efectos")))
        KxAuditRowsWhere(*efectos, {QStringLiteral("Cartera"), QStringLiteral("Factura")}, VarArrayOf({Variant(1), Variant(factura)}), 2);
    if (TkxDataComponent* iva = d->auditadas.De(this, &c, QStringLiteral("FacturasComprasIVA")))
        KxAuditRowsWhere(*iva, {QStringLiteral("Numero")}, Variant(factura), 2);
    // The notes are found through the invoice's link rows, which are still there because the
    // deletion waits for the batch.
    if (TkxDataComponent* albaranes = d->auditadas.De(this, &c, QStringLiteral("AlbaranesComprasCab")))
        for (const VariantList& a : KxPreparedRows(
                 c, QStringLiteral("SELECT NumAlbaran FROM FacturasComprasAlba WHERE Empresa = :EMPRESA AND Numero = :FACTURA"), params({})))
            KxAuditChange(*albaranes, a.first(), [](TkxDataComponent& n) {
                n.FieldByName(QStringLiteral("Estado"))->SetAsInteger(0);
                n.FieldByName(QStringLiteral("NumFactura"))->Clear();
            });
    if (TkxDataComponent* alba = d->auditadas.De(this, &c, QStringLiteral("FacturasComprasAlba")))
        KxAuditRowsWhere(*alba, {QStringLiteral("Numero")}, Variant(factura), 2);
    if (TkxDataComponent* facturas = d->auditadas.De(this, &c, QStringLiteral("FacturasCompras"))) KxAuditRow(*facturas, Variant(factura), 2);
    // 6., 7. and 9.: the bills, the VAT rows, the notes back to "Edición"
    // and the invoice with its note links, with the batch.
    d->pendientes << factura;
    // From here on the invoice no longer exists for this run, though its rows stay until
    // EscribirPendientes.
    d->borradas.insert(factura);
    // 8. The entry of a posted invoice (its deletion reads none of the rows
    // the batch deletes).
    if (cab.I("F.Estado") == kFacturaContabilizada && cab.I("F.AsientoNumero") != 0) {
        // Stands when the entry could not be deleted: the invoice goes all the same and the user
        // is told to remove the entry by hand.
        QString texto = QStringLiteral("Factura Contabilizada. Debera borrar manualmente el asiento contable de esta factura.");
        // The entry is looked for in the accounting company of the invoice's series, not simply in
        // the current one.
        const int empresa = accounting::GetEmpresaContable(cab.I("F.Serie"));
        if (d->borrarAsiento->Borrar(empresa, cab.I("F.AsientoEjercicio"), factura, cab.I("F.AsientoNumero"))) {
            texto = QStringLiteral(" El Asiento Contable de la factura ha sido Borrado");
            // The entry's record in the received book, emptied by the
            // entry's deletion, goes with the invoice (and gives its register
            // number back when it was the book's last).
            if (!cab.V("P.CuentaContable").IsNull())
                accounting::QuitarRegistrosVaciados(c, empresa, cab.S("P.CuentaContable"), cab.S("F.FraProveedor"), 0, 0);
        }
        Incidences().Add(factura + u' ' + texto, kxIncidenceWarning);
    }
    // Tested after the entry has been dealt with, so this invoice can go in the batch it
    // completes.
    if (d->pendientes.size() >= kFacturasPorBorrado) EscribirPendientes();
    DoProgress();
}

// The bills and VAT rows of the invoices waiting, their notes back to
// "Edición" with their save stamps untouched, and the invoices with their
// note links: one statement on PostgreSQL (each part sees the rows as they
// were before it), one a table on SQLite, the notes before their links.
void TpuRetrocesoFacturacion::EscribirPendientes()
{
    // An empty batch needs no statement; BeforeCommit calls this even when the last step has just
    // emptied the list.
    if (d->pendientes.isEmpty()) return;
    TkxConnection& c = *ProcessConnection;
    const TkxDialect& dialecto = c.Dialect();
    // The list is emptied as it is taken, so a failing statement does not leave the same invoices
    // waiting.
    const QStringList facturas = std::exchange(d->pendientes, {});
    const auto en = [&](const char* columna) { return dialecto.InTextList(QString::fromLatin1(columna), QStringLiteral(":LISTA")); };
    const QHash<QString, Variant> p{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                    {QStringLiteral("LISTA"), Variant(dialecto.TextListValue(facturas))}};
    // Five statements over the same list of invoices. Those of Efectos and FacturasComprasIVA come
    // first and the invoice itself last, once nothing refers to it; on PostgreSQL the last is also
    // the main statement.
    const QStringList sentencias{
        QStringLiteral("DELETE FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = 1 AND ") + en("Factura"),
        QStringLiteral("DELETE FROM FacturasComprasIVA WHERE Empresa = :EMPRESA AND ") + en("Numero"),
        QStringLiteral("UPDATE AlbaranesComprasCab SET Estado = 0, NumFactura = NULL WHERE Empresa = :EMPRESA AND Numero IN "
                       "(SELECT NumAlbaran FROM FacturasComprasAlba WHERE Empresa = :EMPRESA AND ") +
            en("Numero") + u')',
        QStringLiteral("DELETE FROM FacturasComprasAlba WHERE Empresa = :EMPRESA AND ") + en("Numero"),
        QStringLiteral("DELETE FROM FacturasCompras WHERE Empresa = :EMPRESA AND ") + en("Numero")};
    // The first four become p0 to p3 of a WITH and the fifth follows them, so a batch costs one
    // round trip. PostgreSQL completes the data-changing parts of a WITH even though nothing reads
    // their results.
    if (c.Backend() == TkxBackend::PostgreSQL) {
        QStringList partes;
        for (qsizetype i = 0; i + 1 < sentencias.size(); ++i) partes << QStringLiteral("p%1 AS (%2)").arg(i).arg(sentencias.at(i));
        KxPreparedExecute(c, QStringLiteral("WITH ") + partes.join(QStringLiteral(", ")) + u' ' + sentencias.last(), p);
    } else {
        for (const QString& sql : sentencias) KxPreparedExecute(c, sql, p);
    }
}

// Only keeps the model connection; the process unit, with its own connection, is made at the first
// Retroceder.
TpuRetrocederFactura::TpuRetrocederFactura(QObject* owner, TkxConnection* como) : QObject(owner), m_como(como) {}

TpuRetrocederFactura::~TpuRetrocederFactura() = default;

// Every call runs the reversal of its number: the one-shot item is armed
// each time, so a second call never reports success without work.
bool TpuRetrocederFactura::Retroceder(const QString& numero)
{
    // Kept in a member because the handler below is installed once and reads the number of the
    // current call.
    m_numero = numero;
    if (!m_proceso) {
        m_proceso = new TpuRetrocesoFacturacion(this, m_como);
        // Feeds exactly one item per run: the first question finds m_pendiente set, hands over the
        // number and clears it; the second finds it clear and ends the run.
        m_proceso->OnNextItem = [this](TkxProcessUnit*, bool& done) {
            done = !m_pendiente;
            if (m_pendiente) m_proceso->Factura = m_numero;
            m_pendiente = false;
        };
        m_proceso->OnProgress = [](TkxProcessUnit*) {};
    }
    m_pendiente = true;
    // The list of announced invoices is not filled here, so Leer reads this invoice alone and
    // BeforeCommit deletes it in a batch of one.
    return m_proceso->Execute(false);
}

// Registers a maker of TpuFacturar under its class key, so that code knowing just
// TkxFacturarAlbaranesCompras can obtain one. The object made belongs to the owner passed in.
void RegistrarFacturarComprasDelPrograma()
{
    RegistrarFacturarCompras(kClaseFacturarCompras, [](QObject* owner, TkxConnection* c) -> TkxFacturarAlbaranesCompras* {
        return new TpuFacturar(owner, c);
    });
}

} // namespace purchases
