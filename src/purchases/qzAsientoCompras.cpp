/*
 * Turns purchase invoices into accounting entries. Construir reads an invoice with its supplier,
 * notes, VAT rows and bills and fills the entry kept in TDatos; Contabilizar then hands that same
 * entry to the engine and queues a mark for the invoice, so the two must run in that order. During
 * a run, BeforeProcess switches on batch mode, in which invoices are read ahead and master data is
 * remembered, and BeforeCommit writes the marks still queued before the engine ends its batch. The
 * engine and the reads and marks here work on one connection, the unit's own.
 */
#include "purchases/qzAsientoCompras.h"

#include "accounting/accountingOptions.h"
#include "accounting/qzAsiento.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxVariant.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <utility>

namespace purchases {

using accounting::TAsiento;
using accounting::TAsientoEfectos;
using accounting::TAsientoIVA;
using accounting::TLineaAsiento;

// ------------------------------------------------------------ parameters

void TAsientoParametros::Cargar(TkxConnection* connection, const QString& clase)
{
    // The accounts are read from the variables stored under the given class name.
    TdcFormsUser vars(connection);
    try {
        vars.Select(clase, -1);
    } catch (const std::exception&) {
        // The members keep what they held before the call, so an object loaded earlier keeps its
        // earlier accounts.
        return; // no variables: the defaults stand
    }
    // The fallbacks come from a fresh object and not from the members, so that a second load does
    // not carry over accounts from the first.
    const TAsientoParametros def;
    CuentaPPago = vars.ReadString(QStringLiteral("CuentaPPago"), def.CuentaPPago);
    CuentaFinan = vars.ReadString(QStringLiteral("CuentaFinan"), def.CuentaFinan);
    CuentaSuplidos = vars.ReadString(QStringLiteral("CuentaSuplidos"), def.CuentaSuplidos);
}

void TAsientoParametros::Guardar(TkxConnection* connection, const QString& clase) const
{
    // A Select that fails does not stop the save: the three writes are tried all the same, and
    // whatever they throw reaches the caller.
    TdcFormsUser vars(connection);
    try {
        vars.Select(clase, -1);
    } catch (const std::exception&) {
    }
    vars.WriteString(QStringLiteral("CuentaPPago"), CuentaPPago, false);
    vars.WriteString(QStringLiteral("CuentaFinan"), CuentaFinan, false);
    vars.WriteString(QStringLiteral("CuentaSuplidos"), CuentaSuplidos, false);
}

// ------------------------------------------------------------ reads

namespace {

using Row = QList<Variant>;

// The columns are read by position through the enum below, so a column added, moved or dropped
// here needs the same change there.
const QString kSqlFactura = QStringLiteral(
    "SELECT Numero, Serie, Proveedor, Nombre, NombreFiscal, NIF, TipoNIF, Pais, FormaPago, RegimenIVA, FraProveedor, "
    "FechaFra, ImporteNeto, ImporteIVA, ImporteFinan, TipoIRPF, PorcIRPF, ImporteIRPF, ImporteSuplidos, TotalFactura, "
    "DescripcionOperacion FROM FacturasCompras WHERE Empresa = :EMPRESA AND Numero = :NUMERO");
// Positions in kSqlFactura's select list, in the same order. The batch read uses them too, since
// its statement is made from the same text.
enum {
    fNumero, fSerie, fProveedor, fNombre, fNombreFiscal, fNIF, fTipoNIF, fPais, fFormaPago, fRegimenIVA,
    fFraProveedor, fFechaFra, fImporteNeto, fImporteIVA, fImporteFinan, fTipoIRPF, fPorcIRPF, fImporteIRPF,
    fImporteSuplidos, fTotalFactura, fDescripcionOperacion
};

// Read by position through the enum that follows; both lists must keep the same order.
const QString kSqlProveedor = QStringLiteral(
    "SELECT Codigo, CuentaContable, Nombre, NombreFiscal, Responsable, NIF, DirFiscal1, DirFiscal2, DireccionPostal, "
    "Poblacion, CPostal, Estado, Pais, Telefono1, Telefono2, Telefono3, Fax, EMail1, RegimenIVA "
    "FROM Proveedores WHERE Empresa = :EMPRESA AND Codigo = :CODIGO");
enum {
    pCodigo, pCuentaContable, pNombre, pNombreFiscal, pResponsable, pNIF, pDirFiscal1, pDirFiscal2,
    pDireccionPostal, pPoblacion, pCPostal, pEstado, pPais, pTelefono1, pTelefono2, pTelefono3, pFax, pEMail1,
    pRegimenIVA
};

// The delivery notes of the invoice with their lines (notes by number,
// lines by line number) and the accounting centre of each note's centre; a
// note that does not exist comes with a null header and is passed over.
const QString kSqlAlbaranes = QStringLiteral(
    "SELECT fa.NumAlbaran, ac.Numero, ac.Centro, ac.GrupoContable, ce.Codigo, ce.CentroContable, "
    "al.Linea, al.GrupoContable, al.Proyecto, al.Importe, al.ImporteRecargo "
    "FROM FacturasComprasAlba fa "
    "LEFT JOIN AlbaranesComprasCab ac ON ac.Empresa = fa.Empresa AND ac.Numero = fa.NumAlbaran "
    "LEFT JOIN Centros ce ON ce.Empresa = ac.Empresa AND ce.Codigo = ac.Centro "
    "LEFT JOIN AlbaranesComprasLin al ON al.Empresa = ac.Empresa AND al.Numero = ac.Numero "
    "WHERE fa.Empresa = :EMPRESA AND fa.Numero = :NUMERO "
    "ORDER BY fa.NumAlbaran, al.Linea");
// Positions in kSqlAlbaranes. The header columns repeat on each line of a note, and the line
// columns are null for a note without lines.
enum { aNumAlbaran, aNumero, aCentro, aGrupoContable, aCentroCodigo, aCentroContable, aLinea, aLinGrupo, aProyecto,
       aImporte, aImporteRecargo };

// The VAT rows in their order (the key orders them by type).
const QString kSqlIVA = QStringLiteral(
    "SELECT fi.Tipo, fi.Base, fi.PorcIVA, fi.CuotaIVA, fi.PorcRE, fi.CuotaRE, ti.Nombre, ti.CtaSoportado "
    "FROM FacturasComprasIVA fi "
    "LEFT JOIN TiposIVA ti ON ti.Empresa = fi.Empresa AND ti.Nombre = fi.Tipo "
    "WHERE fi.Empresa = :EMPRESA AND fi.Numero = :NUMERO ORDER BY fi.Tipo");
// iNombre comes from the joined VAT type: null there means that the row's type does not exist in
// TiposIVA.
enum { iTipo, iBase, iPorcIVA, iCuotaIVA, iPorcRE, iCuotaRE, iNombre, iCtaSoportado };

// The order by due date matters: Construir takes the invoice date and the account of the whole
// list from the first bill.
const QString kSqlEfectos = QStringLiteral(
    "SELECT Numero, FechaVto, ImportePdte, TipoEfecto, Banco, Cancelado, Comentario, CCC, FechaFra, Cuenta "
    "FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = 1 AND Factura = :FACTURA ORDER BY FechaVto, Numero");
enum { eNumero, eFechaVto, eImportePdte, eTipoEfecto, eBanco, eCancelado, eComentario, eCCC, eFechaFra, eCuenta };

// The same reads for a run's invoices, kLote at a time (the list padded
// with its last number, so that one statement serves every batch): the
// invoice's number ends each row of the notes, VAT rows and bills.
constexpr int kLote = TpuAsiento::kFacturasPorLectura;
// Builds the parameter list of an IN clause; with a kLote of 3 it would be "(:N0, :N1, :N2)".
QString ListaParametros()
{
    QStringList p;
    for (int i = 0; i < kLote; ++i) p << QStringLiteral(":N%1").arg(i);
    return QStringLiteral("(") + p.join(QStringLiteral(", ")) + u')';
}
// The batch statements are made by replacing pieces of the single ones. A piece that is not found
// is left alone without an error, so a change to the wording or spacing of the single statements
// must be carried into these replacements. They must also stay below the texts they copy, since
// constants of one source file are initialised from top to bottom.
const QString kSqlFacturaLote = QString(kSqlFactura).replace(QStringLiteral("Numero = :NUMERO"), QStringLiteral("Numero IN ") + ListaParametros());
// The invoice number goes at the end of the row, so that the positions in the enum hold for both
// statements, and at the front of the order, so that each invoice's notes and lines keep their own
// sequence.
const QString kSqlAlbaranesLote = QString(kSqlAlbaranes)
                                      .replace(QStringLiteral("al.ImporteRecargo "), QStringLiteral("al.ImporteRecargo, fa.Numero "))
                                      .replace(QStringLiteral("fa.Numero = :NUMERO"), QStringLiteral("fa.Numero IN ") + ListaParametros())
                                      .replace(QStringLiteral("ORDER BY fa.NumAlbaran"), QStringLiteral("ORDER BY fa.Numero, fa.NumAlbaran"));
// As with the notes: the number is added last and ordered first, and the VAT rows of one invoice
// stay ordered by type.
const QString kSqlIVALote = QString(kSqlIVA)
                                .replace(QStringLiteral("ti.CtaSoportado "), QStringLiteral("ti.CtaSoportado, fi.Numero "))
                                .replace(QStringLiteral("fi.Numero = :NUMERO"), QStringLiteral("fi.Numero IN ") + ListaParametros())
                                .replace(QStringLiteral("ORDER BY fi.Tipo"), QStringLiteral("ORDER BY fi.Numero, fi.Tipo"));
// Here the piece "Cuenta FROM" spans two literals of the single statement; the space that ends the
// first one is part of the match.
const QString kSqlEfectosLote = QString(kSqlEfectos)
                                    .replace(QStringLiteral("Cuenta FROM"), QStringLiteral("Cuenta, Factura FROM"))
                                    .replace(QStringLiteral("Factura = :FACTURA"), QStringLiteral("Factura IN ") + ListaParametros())
                                    .replace(QStringLiteral("ORDER BY FechaVto"), QStringLiteral("ORDER BY Factura, FechaVto"));

// Read by position in Construir: 0 the rate, 1 the input VAT account, 2 the output VAT account.
const QString kSqlTipoIVA =
    QStringLiteral("SELECT IVA, CtaSoportado, CtaRepercutido FROM TiposIVA WHERE Empresa = :EMPRESA AND Nombre = :NOMBRE");
const QString kSqlTipoIRPF =
    QStringLiteral("SELECT CtaCompras FROM TiposIRPF WHERE Empresa = :EMPRESA AND Codigo = :CODIGO");
// A null group counts as an empty one on both sides, so a line without a group can still find its
// account. When several rows match, the one with the lowest Contador is used, as the caller takes
// the first.
const QString kSqlGrupo = QStringLiteral(
    "SELECT CtaCompras FROM GruposContablesCtas "
    "WHERE Empresa = :EMPRESA AND COALESCE(GrupoContableNegocio, '') = :NEGOCIO "
    "AND COALESCE(GrupoContableProducto, '') = :PRODUCTO ORDER BY Contador");
const QString kSqlFormaPago =
    QStringLiteral("SELECT Contrapartida FROM FormasPago WHERE Empresa = :EMPRESA AND Codigo = :CODIGO");

// The invoices are marked only while no other posting has marked them
// since they were read (a desktop posting the same invoice at once):
// otherwise the posting is refused.
// The same for a batch of a run's invoices (kLote, the list padded with
// its last one): each invoice's year and entry, or its bills' book
// invoice, by its number.
QString PorNumero(const QString& columna, const QString& prefijo)
{
    // For the column Numero and the prefix E this gives "CASE Numero WHEN :N0 THEN CAST(:E0 AS
    // INTEGER) WHEN :N1 THEN CAST(:E1 AS INTEGER) ... END". Both arguments go into one arg call,
    // which replaces %1 and %2 in a single pass. Padding repeats a number in several branches; the
    // first match wins and the repeats carry the same value.
    QString texto = QStringLiteral("CASE ") + columna;
    for (int i = 0; i < kLote; ++i) texto += QStringLiteral(" WHEN :N%1 THEN CAST(:%2%1 AS INTEGER)").arg(QString::number(i), prefijo);
    return texto + QStringLiteral(" END");
}
// An invoice already at state 3 or above is left untouched and so is missing from the count of
// updated rows, which is how EscribirMarcas notices it.
const QString kSqlMarcarLote = QStringLiteral("UPDATE FacturasCompras SET Estado = 3, AsientoEjercicio = ") +
                               PorNumero(QStringLiteral("Numero"), QStringLiteral("E")) + QStringLiteral(", AsientoNumero = ") +
                               PorNumero(QStringLiteral("Numero"), QStringLiteral("A")) +
                               QStringLiteral(" WHERE Empresa = :EMPRESA AND Estado < 3 AND Numero IN ") + ListaParametros();
// There is no condition on state here: it must run after the invoices themselves were marked
// without a shortfall.
const QString kSqlEnlazarEfectosLote = QStringLiteral("UPDATE Efectos SET FraContableEjercicio = ") +
                                       PorNumero(QStringLiteral("Factura"), QStringLiteral("E")) +
                                       QStringLiteral(", FraContableLibro = ") + PorNumero(QStringLiteral("Factura"), QStringLiteral("L")) +
                                       QStringLiteral(", FraContableNumero = ") + PorNumero(QStringLiteral("Factura"), QStringLiteral("F")) +
                                       QStringLiteral(" WHERE Empresa = :EMPRESA AND Cartera = 1 AND Factura IN ") + ListaParametros();

// These three turn a null into empty text, a zero amount or 0, so columns from the outer joins can
// be read without a test. Where a null has a meaning of its own, as in aNumero or iNombre, the
// code asks IsNull first.
QString Texto(const Variant& v) { return v.IsNull() ? QString() : v.ToString(); }
Money Importe(const Variant& v) { return v.IsNull() ? Money() : v.ToMoney(); }
int Entero(const Variant& v) { return v.IsNull() ? 0 : v.ToInt(); }

// A two-character numeric code as its number, else `otro`.
int CodigoDosCifras(const QString& texto, int otro)
{
    // " 07 " gives 7, while "7", "123" and "A1" give the fallback.
    const QString t = texto.trimmed();
    if (t.size() == 2 && t.at(0).isDigit() && t.at(1).isDigit()) return t.toInt();
    return otro;
}

} // namespace

// ------------------------------------------------------------ TpuAsiento

struct TpuAsiento::TDatos {
    std::unique_ptr<accounting::TNURAsiento> Motor;
    TAsiento Asiento;
    accounting::TContrapartidasGrupos Grupos;
    accounting::TContrapartidas Contrapartidas;
    bool Anterior = false; // an invoice was handled in this run

    // Of the invoice last built.
    Row Factura;
    QString Proveedor;
    // Filled for cash invoices too, although the entry then carries no bills: Contabilizar looks
    // at it to decide whether there are bills to link.
    QList<Row> Efectos;

    // What a run reads again and again, read once: the suppliers, the
    // group pairs' accounts, the withholding and VAT types, the payment
    // methods' counterparts, the company of each series and the company
    // parameters.
    bool EnLote = false;
    // By supplier code. An invoice without a supplier is looked up as 0, and Construir refuses it
    // afterwards by testing the column itself.
    QHash<int, QList<Row>> Proveedores;
    // CuentasGrupo is keyed by the two group codes joined with a null character, the others by the
    // code or name that their statement searches for.
    QHash<QString, QList<Row>> CuentasGrupo, TiposIRPF, TiposIVA, FormasPago;
    QHash<int, int> EmpresasSerie;
    // Stays false outside a run, so that the parameters are then read again for each invoice.
    bool ParametrosLeidos = false;
    QString TipoIVAEmpresa, FormaPagoContado;

    // In a run that knows its invoices (FacturasDelProceso): the rows of
    // the next ones, read kLote at a time, each invoice's used once (an
    // invoice a step takes twice is read again and found posted).
    struct TLeida {
        Row Factura;
        QList<Row> Albaranes, IVAs, Efectos;
    };
    // By invoice number. It holds what is left of the last batch alone: Construir empties it
    // before reading the next one.
    QHash<QString, TLeida> Leidas;
    QHash<QString, qsizetype> Posiciones; // of FacturasDelProceso
    // More exactly the position just past the last batch, counted as if that batch were full, so
    // it can exceed the length of the list. Invoices placed before it start no new batch.
    qsizetype Leidos = 0;                 // how many of them were read
    void Precargar(TkxConnection& conn, int empresa, const QStringList& numeros);

    // The invoices posted and not yet marked, with their entry and their
    // bills' book invoice (Fra 0: none), marked kLote at a time.
    struct TMarca {
        QString Numero;
        int Ejercicio = 0, Asiento = 0, Libro = 0, Fra = 0;
    };
    QList<TMarca> Marcas;
    void EscribirMarcas(TkxConnection& conn, int empresa);

    // Forgets what was remembered, the rows read ahead and the marks not yet written. The entry,
    // the last invoice and EnLote are not touched; the callers see to those.
    void Vaciar()
    {
        Proveedores.clear();
        CuentasGrupo.clear();
        TiposIRPF.clear();
        TiposIVA.clear();
        FormasPago.clear();
        EmpresasSerie.clear();
        ParametrosLeidos = false;
        Leidas.clear();
        Posiciones.clear();
        Leidos = 0;
        Marcas.clear();
    }
    // Gives the rows for a key, from memory when a run has read them before. An empty result is
    // remembered as well, so a code that does not exist is asked for once in a run. Outside a run
    // nothing is stored or looked up, and changes in the master tables show at the next call.
    template <class K>
    QList<Row> Leer(TkxConnection& conn, QHash<K, QList<Row>>& guardadas, const K& clave, const QString& sql,
                    const QHash<QString, Variant>& params)
    {
        if (EnLote) {
            const auto it = guardadas.constFind(clave);
            if (it != guardadas.cend()) return *it;
        }
        QList<Row> rows = KxPreparedRows(conn, sql, params);
        if (EnLote) guardadas.insert(clave, rows);
        return rows;
    }
};

// Reads up to kLote invoices with four statements and deals the rows out by invoice. The headers
// must come first: the other rows are added to entries that already exist in Leidas, and those of
// an invoice without a header are dropped.
void TpuAsiento::TDatos::Precargar(TkxConnection& conn, int empresa, const QStringList& numeros)
{
    // The padding below takes the last number, which an empty list does not have.
    if (numeros.isEmpty()) return;
    QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), empresa}};
    // With three numbers and a kLote of 5, N0 to N4 become the first, the second and three times
    // the third. A repeated value in an IN list does not repeat rows.
    for (int i = 0; i < kLote; ++i)
        params.insert(QStringLiteral("N%1").arg(i), numeros.at(std::min<qsizetype>(i, numeros.size() - 1)));
    for (const Row& f : KxPreparedRows(conn, kSqlFacturaLote, params)) Leidas[Texto(f[fNumero])].Factura = f;
    // The last column tells the invoice and is cut off, which leaves each row laid out as the
    // single statement gives it. Rows are appended in the order they arrive, so the order set by
    // the statement holds within each invoice.
    const auto repartir = [&](const QString& sql, QList<Row> TLeida::*lista) {
        for (const Row& r : KxPreparedRows(conn, sql, params)) {
            const auto it = Leidas.find(Texto(r.last()));
            if (it != Leidas.end()) ((*it).*lista) << r.mid(0, r.size() - 1);
        }
    };
    repartir(kSqlAlbaranesLote, &TLeida::Albaranes);
    repartir(kSqlIVALote, &TLeida::IVAs);
    repartir(kSqlEfectosLote, &TLeida::Efectos);
}

// Writes the queued marks, invoices first and bills after, and throws EStop when an invoice turns
// out to be posted already. Called with a full batch from Contabilizar and with the remainder from
// BeforeCommit; an empty queue does nothing.
void TpuAsiento::TDatos::EscribirMarcas(TkxConnection& conn, int empresa)
{
    // The queue is emptied before the statements run, so that marks whose writing throws are not
    // left in it for a later call.
    const QList<TMarca> marcas = std::exchange(Marcas, {});
    if (marcas.isEmpty()) return;
    // Fills the parameters of a batch statement. Each pair joins a prefix with the field that
    // supplies it: "E" with Ejercicio gives E0, E1 and so on. Places beyond the end of the list
    // repeat the last mark, number and values alike, which keeps the CASE branches consistent.
    const auto parametros = [&](const QList<TMarca>& lista, const QList<std::pair<QString, int TMarca::*>>& valores) {
        QHash<QString, Variant> p{{QStringLiteral("EMPRESA"), empresa}};
        for (int i = 0; i < kLote; ++i) {
            const TMarca& m = lista.at(std::min<qsizetype>(i, lista.size() - 1));
            p.insert(QStringLiteral("N%1").arg(i), m.Numero);
            for (const auto& [prefijo, campo] : valores) p.insert(prefijo + QString::number(i), m.*campo);
        }
        return p;
    };
    // The count is of rows really changed: five marks give 5, but 4 when one of the invoices was
    // already posted. An invoice queued twice is one row, so it too makes the count fall short.
    const int64_t marcadas = KxPreparedExecute(
        conn, kSqlMarcarLote, parametros(marcas, {{QStringLiteral("E"), &TMarca::Ejercicio}, {QStringLiteral("A"), &TMarca::Asiento}}));
    if (marcadas != marcas.size()) {
        // Posted meanwhile by another desktop, or twice in this run: the
        // first whose entry is not the one its mark gives is refused.
        for (const TMarca& m : marcas) {
            // Read after the update, so invoices marked just now show the entry of their own mark.
            // For an invoice queued twice the CASE took its first mark, and the second one is
            // found not to agree.
            const QList<Row> r = KxPreparedRows(conn,
                                                QStringLiteral("SELECT AsientoEjercicio, AsientoNumero FROM FacturasCompras "
                                                               "WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                                                {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), m.Numero}});
            if (r.isEmpty() || Entero(r.first()[0]) != m.Ejercicio || Entero(r.first()[1]) != m.Asiento)
                throw EStop(m.Numero + QStringLiteral(" Esta factura ya esta asentada"));
        }
        // A short count is refused even when each row agrees with its mark; the message then names
        // the last invoice for want of a better one.
        throw EStop(marcas.last().Numero + QStringLiteral(" Esta factura ya esta asentada"));
    }
    // Bills are linked just for invoices that have both bills and a book invoice. The shorter list
    // is padded with its own last mark, so no invoice with Fra 0 slips into the statement.
    QList<TMarca> conLibro;
    for (const TMarca& m : marcas)
        if (m.Fra != 0) conLibro << m;
    if (conLibro.isEmpty()) return;
    KxPreparedExecute(conn, kSqlEnlazarEfectosLote,
                      parametros(conLibro, {{QStringLiteral("E"), &TMarca::Ejercicio},
                                            {QStringLiteral("L"), &TMarca::Libro},
                                            {QStringLiteral("F"), &TMarca::Fra}}));
}

// The unit works on a connection of its own, made like the one given or like the program's main
// one; with neither, it cannot be built and throws.
TpuAsiento::TpuAsiento(QObject* owner, TkxConnection* como) : TkxProcessUnit(owner), d(std::make_unique<TDatos>())
{
    ProcessName = QStringLiteral("Asientos");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);
    // Today at midnight: a QDateTime made from a valid date and a null time starts at 00:00. It
    // dates both the entry and the VAT book.
    FechaAsiento = QDateTime(CurrentDateTime().date(), QTime());
    // The engine shares the process connection, so its entries and the marks written here go
    // through the same one. It has no QObject owner because the unique_ptr deletes it.
    d->Motor = std::make_unique<accounting::TNURAsiento>(nullptr, ProcessConnection);
}

// Defined here because the unique_ptr needs the complete TDatos to delete it, and that type is
// known in this source file alone.
TpuAsiento::~TpuAsiento() = default;

// The three accessors give the working objects themselves, not copies: their contents are those of
// the invoice last built and change with the next Construir.
accounting::TAsiento& TpuAsiento::Asiento() { return d->Asiento; }
accounting::TContrapartidasGrupos& TpuAsiento::Grupos() { return d->Grupos; }
accounting::TContrapartidas& TpuAsiento::Contrapartidas() { return d->Contrapartidas; }

void TpuAsiento::BeforeProcess()
{
    // Whatever an earlier run or a direct Construir left is removed, so the first invoice starts
    // clean with Anterior false.
    d->Asiento.Clear();
    d->Grupos.Clear();
    d->Contrapartidas.Clear();
    d->Anterior = false;
    d->Vaciar();
    // A number listed twice keeps its last position. The read-ahead starts from the position of
    // the invoice asked for, so it serves best when the list follows the order of the steps.
    for (qsizetype i = 0; i < FacturasDelProceso.size(); ++i) d->Posiciones.insert(FacturasDelProceso.at(i), i);
    // Set after Vaciar and the positions, as from here on reads are remembered and the batches
    // look at both.
    d->EnLote = true;
    d->Motor->EmpezarLote();
}

void TpuAsiento::BeforeCommit()
{
    // The last marks, fewer than kLote, are still queued. Should one be refused, EnLote is still
    // on and AfterProcess tells the engine to drop its batch.
    d->EscribirMarcas(*ProcessConnection, CurrentCompany());
    // The lines and bases the engine gathered, written and checked.
    d->EnLote = false;
    // EnLote is already off at this point, so AfterProcess does not end the engine's batch a
    // second time.
    d->Motor->TerminarLote();
}

void TpuAsiento::AfterProcess()
{
    // A run rolled back drops what the engine still holds.
    if (d->EnLote) {
        // After a normal commit EnLote is off and this is skipped; it is still on when
        // BeforeCommit was not reached or threw while writing the marks.
        d->EnLote = false;
        d->Motor->TerminarLote(false);
    }
    // Marks still queued go too, along with the remembered master data, so the next run reads
    // everything afresh.
    d->Vaciar();
}

void TpuAsiento::ProcessStep()
{
    // An invoice that Construir turns down has left an incidence behind; it is neither posted nor
    // counted as progress.
    if (Construir(Factura)) Contabilizar(Factura);
}

// Fills the entry for one invoice without posting it. Returns false, with an incidence, when the
// invoice, its supplier or the company's VAT type for regime 4 is missing, and throws EStop when a
// purchase group has no account. After a false the entry may be half filled; the next call clears
// it if it got that far. It also works outside a run, reading everything directly.
bool TpuAsiento::Construir(const QString& numero)
{
    TkxConnection& conn = *ProcessConnection;
    const int empresa = CurrentCompany();
    const auto& registro = masters::RegistroEmpresaActiva();
    const int decimales = registro.Decimales;
    const QHash<QString, Variant> deFactura{{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), numero}};

    if (!d->ParametrosLeidos) {
        d->TipoIVAEmpresa = masters::GetParametroEmpresa(&conn, empresa, QStringLiteral("TipoIVA")).trimmed();
        d->FormaPagoContado = masters::GetParametroEmpresa(&conn, empresa, QStringLiteral("FormaPagoContado")).trimmed();
        // Counts as read within a run alone; otherwise the next call asks for the parameters
        // again.
        d->ParametrosLeidos = d->EnLote;
    }

    // 1. The invoice and its supplier (in a run that knows its invoices,
    // as their batch read them).
    TDatos::TLeida filas;
    bool precargada = false;
    if (d->EnLote) {
        auto it = d->Leidas.find(numero);
        const auto pos = d->Posiciones.constFind(numero);
        // A batch is read when the invoice is not in memory, belongs to the list and lies at or
        // beyond the last batch's end. With a kLote of 10 and Leidos at 10, the invoice at
        // position 10 loads positions 10 to 19 and moves Leidos to 20.
        if (it == d->Leidas.end() && pos != d->Posiciones.cend() && *pos >= d->Leidos) {
            d->Leidas.clear();
            d->Precargar(conn, empresa, FacturasDelProceso.mid(*pos, kLote));
            d->Leidos = *pos + kLote;
            it = d->Leidas.find(numero);
        }
        if (it != d->Leidas.end()) {
            // The rows are moved out and the entry erased, so asking for the same invoice again
            // goes to the database and sees its present state.
            filas = std::move(*it);
            d->Leidas.erase(it);
            precargada = true;
        }
    }
    // An invoice that its batch did not return is asked for singly here, and it is this read that
    // decides whether it exists.
    const QList<Row> facturas = precargada ? QList<Row>{filas.Factura} : KxPreparedRows(conn, kSqlFactura, deFactura);
    if (facturas.isEmpty()) {
        Incidences().Add(numero + QStringLiteral(" Número de factura inexistente"), kxIncidenceError);
        return false;
    }
    const Row f = facturas.first();
    const QString codigoProveedor = Texto(f[fProveedor]);
    const QList<Row> proveedores =
        d->Leer(conn, d->Proveedores, Entero(f[fProveedor]), kSqlProveedor,
                {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CODIGO"), Entero(f[fProveedor])}});
    // A null supplier was looked up as 0, so the column is tested as well: otherwise a supplier
    // with code 0 would be taken for it.
    if (f[fProveedor].IsNull() || proveedores.isEmpty()) {
        Incidences().Add(codigoProveedor + QStringLiteral(" Código de Proveedor inexistente"), kxIncidenceError);
        return false;
    }
    const Row& p = proveedores.first();
    // Kept for Contabilizar, which takes the series and the name from it.
    d->Factura = f;
    const QString cuentaProveedor = Texto(p[pCuentaContable]).trimmed();
    // The supplier's name is the text of every line of the entry, and his own invoice number is
    // its document, or ours when he gave none.
    const QString concepto = Texto(p[pNombre]);
    const QString documento =
        Texto(f[fFraProveedor]).trimmed().isEmpty() ? Texto(f[fNumero]) : Texto(f[fFraProveedor]);

    // 2. A clean entry at the posting date.
    TAsiento& asiento = d->Asiento;
    // Not needed for the first invoice, for which the objects are new or were emptied by
    // BeforeProcess.
    if (d->Anterior) {
        asiento.Clear();
        d->Grupos.Clear();
        d->Contrapartidas.Clear();
    }
    d->Anterior = true;
    asiento.SetFecha(FechaAsiento);

    // 3. The supplier's ledger account created or brought in line.
    {
        accounting::TAsientoCuenta* cuenta = asiento.GetCuentas()->Add();
        cuenta->SetCuenta(Texto(p[pCuentaContable]));
        QString comercial = Texto(p[pNombre]);
        QString titulo = Texto(p[pNombreFiscal]);
        // Each name stands in for the other: a blank fiscal name takes the trade name, and an
        // empty trade name takes the title.
        if (titulo.trimmed().isEmpty()) titulo = comercial;
        if (comercial.isEmpty()) comercial = titulo;
        cuenta->NombreComercial = comercial;
        cuenta->Titulo = titulo;
        cuenta->GestionFicha = 2;
        cuenta->GestionCodigo = Entero(p[pCodigo]);
        cuenta->Responsable = Texto(p[pResponsable]);
        cuenta->DirFiscal1 = Texto(p[pDirFiscal1]);
        cuenta->DirFiscal2 = Texto(p[pDirFiscal2]);
        cuenta->DireccionPostal = Texto(p[pDireccionPostal]);
        cuenta->Poblacion = Texto(p[pPoblacion]);
        cuenta->CPostal = Texto(p[pCPostal]);
        cuenta->Estado = Texto(p[pEstado]);
        cuenta->Pais = Texto(p[pPais]);
        cuenta->Telefono1 = Texto(p[pTelefono1]);
        cuenta->Telefono2 = Texto(p[pTelefono2]);
        cuenta->Telefono3 = Texto(p[pTelefono3]);
        cuenta->Fax = Texto(p[pFax]);
        cuenta->NIF = Texto(p[pNIF]);
        cuenta->EMail1 = Texto(p[pEMail1]);
        cuenta->RegimenIVA = Entero(p[pRegimenIVA]);
    }

    // 4. Purchase amounts by group from the notes' lines. The entry's
    // centre is the first analytic centre a note gives; the VAT
    // counterparts go with the centre of the last note read.
    QString centroAsiento, centroUltimo;
    {
        // A note with three lines comes as three rows with the same header, so the header is
        // handled when the number changes. The flag is needed for the first row, since the empty
        // starting text is no proof of a different note.
        QString albaranAnterior;
        bool primero = true;
        for (const Row& a : precargada ? filas.Albaranes : KxPreparedRows(conn, kSqlAlbaranes, deFactura)) {
            if (a[aNumero].IsNull()) continue; // the note no longer exists
            const QString albaran = Texto(a[aNumAlbaran]);
            if (primero || albaran != albaranAnterior) {
                primero = false;
                albaranAnterior = albaran;
                centroUltimo = Texto(a[aCentro]);
                // Asked of each new note until one gives a centre, and just with analytic
                // accounting active. The centre's accounting code is preferred; its plain code
                // serves when that is blank.
                if (centroAsiento.isEmpty() && registro.ContableAnaliticaActivada && !a[aCentroCodigo].IsNull()) {
                    const QString contable = Texto(a[aCentroContable]);
                    centroAsiento = contable.trimmed().isEmpty() ? Texto(a[aCentroCodigo]) : contable;
                }
            }
            // Tested after the header, so a note without lines can still supply the centres.
            if (a[aLinea].IsNull()) continue; // a note without lines
            d->Grupos.Add(Texto(a[aGrupoContable]), Texto(a[aLinGrupo]), Texto(a[aCentro]), Texto(a[aProyecto]),
                          Importe(a[aImporte]), Money(), Importe(a[aImporteRecargo]));
        }
    }

    const auto nuevaLinea = [&](const QString& cuenta, QChar signo, Money importe, const QString& doc) {
        TLineaAsiento* l = asiento.AddLinea();
        l->Cuenta = cuenta;
        l->Signo = signo;
        l->Importe = importe;
        l->Concepto = concepto;
        l->Documento = doc;
        return l;
    };

    // 5. The supplier line, credited with the invoice's total.
    const Money neto = Importe(f[fImporteNeto]);
    // A net of 1000, VAT 210, withholding 150, discount 20 and outlays 30 give 1000 + 210 - 150 -
    // 20 + 30 = 1070. The other lines then match it: debits 1000 + 210 + 30 = 1240, credits 1070 +
    // 150 + 20 = 1240. The total is worked out from these parts, not read from TotalFactura,
    // because the parts are what the other lines post.
    const Money irpf = Importe(f[fImporteIRPF]);
    const Money finan = Importe(f[fImporteFinan]);
    const Money suplidos = Importe(f[fImporteSuplidos]);
    const Money total = neto + Importe(f[fImporteIVA]) - irpf - finan + suplidos;
    TLineaAsiento* lineaProveedor = nuevaLinea(Texto(p[pCuentaContable]), u'H', total, documento);

    // 6. VAT by regime, with the book invoice of received invoices.
    const int regimen = Entero(f[fRegimenIVA]);
    // Fills the heading of the book invoice on the supplier line and returns it for its VAT lines.
    // It is called from the branches that need one, so an exempt invoice, or a normal one without
    // VAT rows, gets no heading.
    const auto libro = [&]() {
        TAsientoIVA* iva = lineaProveedor->GetAsientoIVA();
        iva->Libro = u'S';
        iva->RegimenIVA = regimen;
        iva->Cuenta = Texto(p[pCuentaContable]);
        iva->Nombre = Texto(f[fNombreFiscal]).trimmed().isEmpty() ? Texto(f[fNombre]) : Texto(f[fNombreFiscal]);
        iva->NIF = Texto(f[fNIF]);
        iva->TipoNIF = Entero(f[fTipoNIF]);
        iva->DescripcionOperacion = Texto(f[fDescripcionOperacion]);
        iva->Pais = Texto(f[fPais]);
        iva->Documento = documento;
        iva->Fecha = FechaAsiento;
        iva->FechaEmision = f[fFechaFra].IsNull() ? QDateTime() : f[fFechaFra].ToDateTime();
        iva->IRPFImporte = irpf;
        iva->IRPFBase = neto;
        iva->IRPFPorc = Importe(f[fPorcIRPF]);
        iva->Suplidos = suplidos;
        iva->ImporteFactura = Importe(f[fTotalFactura]);
        // The sign tells the two apart: 20 is stored as a prompt-payment discount of 20, while -15
        // is stored as financing and keeps its minus sign.
        if (finan > Money()) iva->PPagoImporte = finan;
        else iva->FinanciacionImporte = finan;
        return iva;
    };
    if (regimen == 2) {
        // Exempt: neither book invoice nor VAT lines.
    } else if (regimen == 4) {
        // The quota is worked out here from the company's VAT type, not from the invoice's VAT
        // rows. Without such a type the book invoice has a heading and no lines.
        TAsientoIVA* iva = libro();
        if (!d->TipoIVAEmpresa.isEmpty()) {
            const QList<Row> tipos = d->Leer(conn, d->TiposIVA, d->TipoIVAEmpresa, kSqlTipoIVA,
                                             {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NOMBRE"), d->TipoIVAEmpresa}});
            if (tipos.isEmpty()) {
                Incidences().Add(d->TipoIVAEmpresa + QStringLiteral(" Tipo IVA Inexistente para calculo IVA Intracomunitario"),
                                 kxIncidenceError);
                return false;
            }
            const Money porc = Importe(tipos.first()[0]);
            const QString soportado = Texto(tipos.first()[1]);
            // A net of 1000 at 21 gives 210, rounded to the company's decimals.
            const Money cuota = RoundCurr(decimales, neto * porc / 100);
            iva->AddLinea(soportado, neto, porc, cuota, Money(), Money());
            // Self-assessed: input and output VAT of the same quota.
            d->Contrapartidas.Add(soportado, centroUltimo, cuota, u'D');
            // The debit of 210 and this credit of 210 cancel out, so the supplier's total needs no
            // change.
            d->Contrapartidas.Add(Texto(tipos.first()[2]), centroUltimo, cuota, u'H');
        }
    } else if (regimen == 5) {
        // One book line with the whole total as its base, without account, rate or quota, and no
        // VAT counterpart.
        libro()->AddLinea(QString(), total, Money(), Money(), Money(), Money());
    } else {
        const QList<Row> ivas = precargada ? filas.IVAs : KxPreparedRows(conn, kSqlIVA, deFactura);
        if (!ivas.isEmpty()) {
            TAsientoIVA* iva = libro();
            for (const Row& r : ivas) {
                QString cuentaIVA;
                // Under regime 7 all the quotas go to the one account set in the accounting
                // options, whatever type the row names.
                if (regimen == 7) {
                    cuentaIVA = accounting::AccountingOptions().ContableCuentaIVASoportadoCriterioCaja;
                } else if (!Texto(r[iTipo]).trimmed().isEmpty()) {
                    // An unknown type is a warning and not a refusal: the quota is still posted,
                    // with an empty account, so the amounts go on balancing.
                    if (r[iNombre].IsNull())
                        Incidences().Add(Texto(r[iTipo]) + QStringLiteral(" Tipo IVA Inexistente"), kxIncidenceWarning);
                    else cuentaIVA = Texto(r[iCtaSoportado]);
                }
                // Quota and surcharge make one debit, 210 and 52 giving 262, while the book line
                // below keeps them apart.
                d->Contrapartidas.Add(cuentaIVA, centroUltimo, Importe(r[iCuotaIVA]) + Importe(r[iCuotaRE]), u'D');
                iva->AddLinea(cuentaIVA, Importe(r[iBase]), Importe(r[iPorcIVA]), Importe(r[iCuotaIVA]),
                              Importe(r[iPorcRE]), Importe(r[iCuotaRE]));
            }
        }
    }

    // 7. The last group takes what the groups miss of the net, or the
    // excess they carry over it, so that the entry balances.
    if (d->Grupos.Count() > 0) {
        // A net of 100.00 against three groups of 33.33 leaves 0.01, which makes the last group
        // 33.34. This must come before the purchase lines are made from the groups.
        const Money diferencia = neto - d->Grupos.TotalImporte();
        if (diferencia != Money()) d->Grupos.GetItem(d->Grupos.Count() - 1)->Importe += diferencia;
    }

    // 8. The payable bills on the supplier line (none when paid cash).
    const QString formaPago = Texto(f[fFormaPago]).trimmed();
    // A blank payment method is not cash, even when the company's cash method is blank too.
    const bool contado = !formaPago.isEmpty() && formaPago.compare(d->FormaPagoContado, Qt::CaseInsensitive) == 0;
    d->Efectos = precargada ? filas.Efectos
                            : KxPreparedRows(conn, kSqlEfectos, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("FACTURA"), numero}});
    if (!contado && !d->Efectos.isEmpty()) {
        TAsientoEfectos* lista = lineaProveedor->GetEfectos();
        lista->Cartera = u'P';
        lista->Documento = documento;
        lista->Clase = asiento.Clase();
        // The bills come by due date, so the date and account of the list are those of the
        // earliest. A blank account falls back to the supplier's.
        const Row& primero = d->Efectos.first();
        lista->FechaFactura = primero[eFechaFra].IsNull() ? QDateTime() : primero[eFechaFra].ToDateTime();
        const QString cuentaEfectos = Texto(primero[eCuenta]).trimmed();
        lista->Cuenta = cuentaEfectos.isEmpty() ? cuentaProveedor : cuentaEfectos;
        for (const Row& e : d->Efectos) {
            accounting::TAsientoEfecto* efecto = lista->Add();
            const QString ccc = Texto(e[eCCC]);
            const bool domiciliado = !ccc.trimmed().isEmpty();
            efecto->Numero = Entero(e[eNumero]);
            efecto->FechaVto = e[eFechaVto].ToDateTime();
            efecto->Importe = Importe(e[eImportePdte]);
            // "03" gives 3; without a two-digit code the type is 2 when the bill has a bank
            // account in CCC and 0 when it has none.
            efecto->TipoEfecto = CodigoDosCifras(Texto(e[eTipoEfecto]), domiciliado ? 2 : 0);
            efecto->Banco = CodigoDosCifras(Texto(e[eBanco]), 0);
            efecto->Domiciliado = domiciliado ? 1 : 0;
            efecto->Cancelado = Entero(e[eCancelado]) == 1;
            efecto->Comentario = Texto(e[eComentario]);
            efecto->CCC = ccc;
        }
    }

    // 9. Withholding.
    if (irpf != Money()) {
        const QString tipo = Texto(f[fTipoIRPF]);
        const QList<Row> tipos = d->Leer(conn, d->TiposIRPF, tipo, kSqlTipoIRPF,
                                         {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CODIGO"), tipo}});
        QString cuenta;
        // The line is added in either case, here with an empty account, since the total was
        // already reduced by the withholding.
        if (tipos.isEmpty()) Incidences().Add(tipo + QStringLiteral(" Tipo IRPF Inexistente"), kxIncidenceWarning);
        else cuenta = Texto(tipos.first()[0]);
        nuevaLinea(cuenta, u'H', irpf, numero);
    }

    // 10. Outlays.
    if (suplidos != Money()) nuevaLinea(Parametros.CuentaSuplidos, u'D', suplidos, numero);

    // 11. A prompt-payment discount received is a credit, financing
    // charged a debit.
    if (finan > Money()) nuevaLinea(Parametros.CuentaPPago, u'H', finan, documento)->Centro = centroAsiento;
    else if (finan < Money()) nuevaLinea(Parametros.CuentaFinan, u'D', -finan, documento)->Centro = centroAsiento;

    // 12. The VAT counterparts.
    for (int i = 0; i < d->Contrapartidas.Count(); ++i) {
        // Sign and amount were settled when the VAT was gathered in step 6; here each item becomes
        // a line.
        const accounting::TContrapartida* item = d->Contrapartidas.GetItem(i);
        nuevaLinea(item->Cuenta, item->Signo, item->Importe, documento);
    }

    // 13. The purchases by group pair.
    const Money totalGrupos = d->Grupos.TotalImporte();
    for (int i = 0; i < d->Grupos.Count(); ++i) {
        const accounting::TContrapartidaGrupo* g = d->Grupos.GetItem(i);
        // The null character keeps pairs apart that would join to the same text: "A" with "BC" and
        // "AB" with "C".
        const QList<Row> cuentas =
            d->Leer(conn, d->CuentasGrupo, g->GrupoNegocio + QChar(0) + g->GrupoProducto, kSqlGrupo,
                    {{QStringLiteral("EMPRESA"), empresa},
                     {QStringLiteral("NEGOCIO"), g->GrupoNegocio},
                     {QStringLiteral("PRODUCTO"), g->GrupoProducto}});
        // A pair without accounts matters when it carries an amount or a cost; an empty one is
        // passed over.
        if (cuentas.isEmpty()) {
            if (g->Importe != Money() || g->Coste != Money())
                throw EStop(QStringLiteral("Grupo de Cuentas no definidas: ") + g->GrupoNegocio + u'.' + g->GrupoProducto);
            continue;
        }
        // Groups at zero get no line while the groups together carry an amount. When their total
        // is zero the lines are kept, so such an entry still shows its purchase accounts.
        if (g->Importe == Money() && g->Coste == Money() && totalGrupos != Money()) continue;
        const QString ctaCompras = Texto(cuentas.first()[0]);
        if (ctaCompras.trimmed().isEmpty())
            throw EStop(QStringLiteral("Cuenta de Compras no definida para el Grupo de Cuentas: ") + g->GrupoNegocio +
                        u'.' + g->GrupoProducto);
        TLineaAsiento* l = nuevaLinea(ctaCompras, u'D', g->Importe, documento);
        // All purchase lines take the entry's single centre, whichever note they came from; the
        // project is the group's own.
        l->Centro = centroAsiento;
        l->Proyecto = g->Proyecto;
    }

    // 14. Paid cash: the supplier's balance cancelled against the method's
    // counterpart.
    if (contado) {
        // With a total of 1070 the supplier was credited 1070 in step 5, is debited 1070 here, and
        // the counterpart is credited 1070. A method that is not found leaves the counterpart's
        // account empty.
        const QList<Row> formas = d->Leer(conn, d->FormasPago, formaPago, kSqlFormaPago,
                                          {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CODIGO"), formaPago}});
        nuevaLinea(Texto(p[pCuentaContable]), u'D', total, documento);
        nuevaLinea(formas.isEmpty() ? QString() : Texto(formas.first()[0]), u'H', total, documento);
    }
    return true;
}

// Posts the entry that Construir left in d and must follow a successful call for the same number,
// since the series, the name and the bills are taken from there.
void TpuAsiento::Contabilizar(const QString& numero)
{
    TkxConnection& conn = *ProcessConnection;
    const int empresa = CurrentCompany();
    const Row& f = d->Factura;
    // The results are cleared first, so a posting that throws does not leave the previous
    // invoice's entry showing as this one's.
    Empresa = 0;
    Ejercicio = 0;
    Numero = 0;

    // 15. In the company of the series, as a draft.
    const int serie = Entero(f[fSerie]);
    // Each series' company is asked for once in a run; a 0 is remembered like any other answer.
    int destino = 0;
    if (d->EnLote && d->EmpresasSerie.contains(serie)) destino = d->EmpresasSerie.value(serie);
    else destino = accounting::GetEmpresaContable(serie);
    if (d->EnLote) d->EmpresasSerie.insert(serie, destino);
    accounting::TAsientoContabilizado resultado;
    d->Motor->ContabilizarEnEmpresa(destino, d->Asiento, 2, numero, resultado);
    // The company the engine reports comes first, then the one of the series, then the current
    // one.
    Empresa = resultado.Empresa != 0 ? resultado.Empresa : (destino != 0 ? destino : empresa);
    Ejercicio = resultado.Ejercicio;
    Numero = resultado.Numero;
    Fecha = d->Asiento.Fecha();
    Nombre = Texto(f[fNombre]);

    // The invoice marked posted and its bills pointed at the book invoice
    // (none for an exempt invoice), a batch at a time.
    d->Marcas << TDatos::TMarca{numero, resultado.Ejercicio, resultado.Numero, resultado.FacturaLibro,
                                d->Efectos.isEmpty() ? 0 : resultado.FacturaNumero};
    // Smaller batches wait for BeforeCommit, so an invoice already posted elsewhere may be refused
    // some steps after its own entry was made.
    if (d->Marcas.size() >= kLote) d->EscribirMarcas(conn, empresa);
    DoProgress();
}

} // namespace purchases
