/*
 * Turns a sales invoice into a double-entry ledger entry, then posts it through the accounting
 * engine or writes it to an export file, and marks the invoice so that it is not taken twice.
 * ConstruirAsiento gathers the invoice, customer, delivery notes, VAT rows and bills into one
 * working entry in memory; AsentarFactura hands that entry on and records the result. A run over
 * many invoices goes through EmpezarLote, AsentarFacturasDelLote and TerminarLote, which
 * AsentarFacturas wraps in one transaction. During a run the state in TDatos holds rows read
 * ahead, repeated lookups and marks still to be written, and it is emptied when the run ends.
 */
#include "sales/qzAsientoVentas.h"

#include "accounting/accountingOptions.h"
#include "accounting/qzExportarAsiento.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxVariant.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/salesOptions.h"

#include <QHash>
#include <algorithm>
#include <utility>
#include <QList>

namespace sales {

using accounting::TAsiento;
using accounting::TAsientoEfectos;
using accounting::TAsientoIVA;
using accounting::TContrapartidas;
using accounting::TContrapartidasGrupos;
using accounting::TLineaAsiento;

// ------------------------------------------------------------ parameters

void TAsientoParametros::Cargar(TkxConnection* connection)
{
    // When the selection throws, the fields keep whatever they hold at that moment: nothing is
    // assigned before the return.
    TdcFormsUser vars(connection);
    try {
        vars.Select(ClaseVariables(), -1);
    } catch (const std::exception&) {
        return; // no variables: the defaults stand
    }
    // The fallback values come from a fresh object, not from the current fields, so loading again
    // does not carry over an account set earlier on this object.
    const TAsientoParametros def;
    CuentaPPago = vars.ReadString(QStringLiteral("CuentaPPago"), def.CuentaPPago);
    CuentaFinan = vars.ReadString(QStringLiteral("CuentaFinan"), def.CuentaFinan);
    CuentaIRPF = vars.ReadString(QStringLiteral("CuentaIRPF"), def.CuentaIRPF);
    CuentaSuplidos = vars.ReadString(QStringLiteral("CuentaSuplidos"), def.CuentaSuplidos);
    CuentaImpuestoEspecial = vars.ReadString(QStringLiteral("CuentaImpuestoEspecial"), def.CuentaImpuestoEspecial);
    // Kept as an integer: 0 or absent means off, and another value means on. Guardar writes it
    // back as 1 or 0.
    ContabilizarExistencias = vars.ReadInteger(QStringLiteral("ContabilizarExistencias"), 0) != 0;
}

// Stores the fields under the same names Cargar reads, so a field added to one must be added to
// the other. A selection that throws is swallowed, and the writes are still attempted.
void TAsientoParametros::Guardar(TkxConnection* connection) const
{
    TdcFormsUser vars(connection);
    try {
        vars.Select(ClaseVariables(), -1);
    } catch (const std::exception&) {
    }
    vars.WriteString(QStringLiteral("CuentaPPago"), CuentaPPago, false);
    vars.WriteString(QStringLiteral("CuentaFinan"), CuentaFinan, false);
    vars.WriteString(QStringLiteral("CuentaIRPF"), CuentaIRPF, false);
    vars.WriteString(QStringLiteral("CuentaSuplidos"), CuentaSuplidos, false);
    vars.WriteString(QStringLiteral("CuentaImpuestoEspecial"), CuentaImpuestoEspecial, false);
    vars.WriteInteger(QStringLiteral("ContabilizarExistencias"), ContabilizarExistencias ? 1 : 0);
}

// ------------------------------------------------------------ reads

namespace {

using Row = QList<Variant>;

// The statements of one invoice, each prepared once on the connection.
const QString kSqlFactura = QStringLiteral(
    "SELECT Numero, Serie, Fecha, Estado, Cliente, Nombre, NombreFiscal, NIF, TipoNIF, Pais, Proyecto, FormaPago, "
    "RegimenIVA, PreciosConIVAIncluido, ImporteNeto, ImporteIVA, ImporteFinan, TipoIRPF, PorcIRPF, ImporteIRPF, "
    "ImporteSuplidos, TotalFactura, ImporteCobrado, DescripcionOperacion "
    "FROM FacturasVentas WHERE Empresa = :EMPRESA AND Numero = :NUMERO");
// Positions of the columns of kSqlFactura. The rows are read by index, so a column added, removed
// or moved there must be changed here at the same place; kSqlFacturaLote derives from the same
// text and follows by itself.
enum {
    fNumero, fSerie, fFecha, fEstado, fCliente, fNombre, fNombreFiscal, fNIF, fTipoNIF, fPais, fProyecto, fFormaPago,
    fRegimenIVA, fPreciosConIVA, fImporteNeto, fImporteIVA, fImporteFinan, fTipoIRPF, fPorcIRPF, fImporteIRPF,
    fImporteSuplidos, fTotalFactura, fImporteCobrado, fDescripcionOperacion
};

// Codigo is selected although the single read already knows it: the batch read needs it to file
// each row under its customer, and the account's GestionCodigo is taken from it.
const QString kSqlCliente = QStringLiteral(
    "SELECT Codigo, CuentaContable, Nombre, NombreFiscal, Responsable, NIF, DirFiscal1, DirFiscal2, DireccionPostal, "
    "Poblacion, CPostal, Estado, Pais, Telefono1, Telefono2, Telefono3, Fax, EMail1, RegimenIVA, PartidaContable "
    "FROM Clientes WHERE Empresa = :EMPRESA AND Codigo = :CODIGO");
// Same order as the SELECT above; cNombre and fNombre, like the other pairs, belong to different
// rows and must not be mixed.
enum {
    cCodigo, cCuentaContable, cNombre, cNombreFiscal, cResponsable, cNIF, cDirFiscal1, cDirFiscal2,
    cDireccionPostal, cPoblacion, cCPostal, cEstado, cPais, cTelefono1, cTelefono2, cTelefono3, cFax, cEMail1,
    cRegimenIVA, cPartidaContable
};

// The delivery notes of the invoice with their lines and the accounting
// centre of each note's centre; a note that does not exist comes with a
// null header.
const QString kSqlAlbaranes = QStringLiteral(
    "SELECT fa.NumAlbaran, ac.Numero, ac.Centro, ac.Proyecto, ac.GrupoContable, ce.CentroContable, "
    "al.Linea, al.GrupoContable, al.Importe, al.ImporteRecargo, al.Cantidad, al.Producto, al.PrecioCosteDL, "
    "al.PrecioCosteManualDL "
    "FROM FacturasVentasAlba fa "
    "LEFT JOIN AlbaranesVentasCab ac ON ac.Empresa = fa.Empresa AND ac.Numero = fa.NumAlbaran "
    "LEFT JOIN Centros ce ON ce.Empresa = ac.Empresa AND ce.Codigo = ac.Centro "
    "LEFT JOIN AlbaranesVentasLin al ON al.Empresa = ac.Empresa AND al.Numero = ac.Numero "
    "WHERE fa.Empresa = :EMPRESA AND fa.Numero = :NUMERO "
    "ORDER BY fa.NumAlbaran, al.Linea");
// Valid for the single and the batch read alike: the batch adds the invoice's number after the
// last column, and Precargar removes it again, so no position here shifts.
enum {
    aNumAlbaran, aNumero, aCentro, aProyecto, aGrupoContable, aCentroContable, aLinea, aLinGrupo, aImporte,
    aImporteRecargo, aCantidad, aProducto, aPrecioCoste, aPrecioCosteManual
};

// The outer join keeps a VAT row whose type is not in TiposIVA. Its ti.Nombre is then null, which
// is how ConstruirAsiento tells a missing type from one with blank accounts.
const QString kSqlIVA = QStringLiteral(
    "SELECT fi.Tipo, fi.Base, fi.PorcIVA, fi.CuotaIVA, fi.PorcRE, fi.CuotaRE, ti.Nombre, ti.CtaRepercutido, "
    "ti.CtaRepercutidoRE "
    "FROM FacturasVentasIVA fi "
    "LEFT JOIN TiposIVA ti ON ti.Empresa = fi.Empresa AND ti.Nombre = fi.Tipo "
    "WHERE fi.Empresa = :EMPRESA AND fi.Numero = :NUMERO ORDER BY fi.Tipo");
// iTipo is the type the invoice states, iNombre the same name as found in TiposIVA, null when
// there is none.
enum { iTipo, iBase, iPorcIVA, iCuotaIVA, iPorcRE, iCuotaRE, iNombre, iCtaRepercutido, iCtaRepercutidoRE };

// The order matters beyond presentation: the invoice date and the account of the whole list of
// bills are taken from the first row, the earliest due.
const QString kSqlEfectos = QStringLiteral(
    "SELECT Numero, FechaVto, ImportePdte, TipoEfecto, Cancelado, Comentario, CCC, FechaFra, Cuenta "
    "FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = 0 AND Factura = :FACTURA ORDER BY FechaVto, Numero");
// Factura is not listed here: in the batch form it comes last and is removed before the rows are
// used.
enum { eNumero, eFechaVto, eImportePdte, eTipoEfecto, eCancelado, eComentario, eCCC, eFechaFra, eCuenta };

// One column, read as position 0: the account of the withholding line.
const QString kSqlTipoIRPF =
    QStringLiteral("SELECT CtaVentas FROM TiposIRPF WHERE Empresa = :EMPRESA AND Codigo = :CODIGO");
// A null group and an empty one count as the same, since the groups are passed as text. If a pair
// has several rows, the one with the lowest Contador is used, because only the first row is read.
const QString kSqlGrupo = QStringLiteral(
    "SELECT CtaVentas, CtaExistencias, CtaCostes FROM GruposContablesCtas "
    "WHERE Empresa = :EMPRESA AND COALESCE(GrupoContableNegocio, '') = :NEGOCIO "
    "AND COALESCE(GrupoContableProducto, '') = :PRODUCTO ORDER BY Contador");
// One column, position 0: the account debited for an amount collected on the spot.
const QString kSqlFormaPago =
    QStringLiteral("SELECT Contrapartida FROM FormasPago WHERE Empresa = :EMPRESA AND Codigo = :CODIGO");

// The same reads for a run's invoices in batches of kLote (the list padded
// with its last number, so that one statement serves every batch): the
// invoice's number ends each row of the notes, VAT rows and bills.
constexpr int kLote = TpuAsiento::kFacturasPorLectura;
// For the prefix N it gives ":N0, :N1, ..." up to kLote - 1. Precargar binds values under exactly
// these names, so the numbering and the prefixes must stay the same in both places.
QString ListaParametros(const QString& prefijo)
{
    QStringList p;
    for (int i = 0; i < kLote; ++i) p << QStringLiteral(":%1%2").arg(prefijo).arg(i);
    return p.join(QStringLiteral(", "));
}
// The batch form is made by replacing text of the single one. The searched text must match it to
// the letter, spaces included: otherwise replace changes nothing and the statement keeps its
// single parameter. These constants also need their base statement defined above them, since they
// are initialised in order of definition.
const QString kSqlFacturaLote = QString(kSqlFactura).replace(QStringLiteral("Numero = :NUMERO"),
                                                             QStringLiteral("Numero IN (") + ListaParametros(QStringLiteral("N")) + u')');
// Uses the prefix C, so customer codes are bound apart from the invoice numbers under N.
const QString kSqlClienteLote = QString(kSqlCliente).replace(QStringLiteral("Codigo = :CODIGO"),
                                                             QStringLiteral("Codigo IN (") + ListaParametros(QStringLiteral("C")) + u')');
// Three changes: the invoice's number added as last column, the list in place of one number, and
// the invoice first in the order. Within an invoice the order by note and line remains, which the
// choice of centre in ConstruirAsiento relies on, as it looks for a change of note.
const QString kSqlAlbaranesLote =
    QString(kSqlAlbaranes)
        .replace(QStringLiteral("al.PrecioCosteManualDL "), QStringLiteral("al.PrecioCosteManualDL, fa.Numero "))
        .replace(QStringLiteral("fa.Numero = :NUMERO"), QStringLiteral("fa.Numero IN (") + ListaParametros(QStringLiteral("N")) + u')')
        .replace(QStringLiteral("ORDER BY fa.NumAlbaran"), QStringLiteral("ORDER BY fa.Numero, fa.NumAlbaran"));
// The trailing space in the searched "ti.CtaRepercutidoRE " is part of the match and sets the
// place of the added column, right before FROM.
const QString kSqlIVALote =
    QString(kSqlIVA)
        .replace(QStringLiteral("ti.CtaRepercutidoRE "), QStringLiteral("ti.CtaRepercutidoRE, fi.Numero "))
        .replace(QStringLiteral("fi.Numero = :NUMERO"), QStringLiteral("fi.Numero IN (") + ListaParametros(QStringLiteral("N")) + u')')
        .replace(QStringLiteral("ORDER BY fi.Tipo"), QStringLiteral("ORDER BY fi.Numero, fi.Tipo"));
// Factura becomes the last column; within each invoice the bills remain in order of due date and
// number, so the first one is the same as in the single read.
const QString kSqlEfectosLote =
    QString(kSqlEfectos)
        .replace(QStringLiteral("Cuenta FROM"), QStringLiteral("Cuenta, Factura FROM"))
        .replace(QStringLiteral("Factura = :FACTURA"), QStringLiteral("Factura IN (") + ListaParametros(QStringLiteral("N")) + u')')
        .replace(QStringLiteral("ORDER BY FechaVto"), QStringLiteral("ORDER BY Factura, FechaVto"));

// The invoice is marked only while no other posting has marked it since it
// was read (a desktop posting the same invoice at once): otherwise no row is
// written and the posting is refused.
const QString kSqlMarcarExportada = QStringLiteral(
    "UPDATE FacturasVentas SET Estado = 3 WHERE Empresa = :EMPRESA AND Numero = :NUMERO AND Estado < 3");
// Same condition on Estado, and it also stores the year and number of the entry, which
// EscribirMarcas compares when fewer rows than expected were written.
const QString kSqlMarcarContabilizada = QStringLiteral(
    "UPDATE FacturasVentas SET Estado = 3, AsientoEjercicio = :EJERCICIO, AsientoNumero = :ASIENTO "
    "WHERE Empresa = :EMPRESA AND Numero = :NUMERO AND Estado < 3");
// Writes the same book record to all the invoice's bills in this Cartera, the ones kSqlEfectos
// reads.
const QString kSqlEnlazarEfectos = QStringLiteral(
    "UPDATE Efectos SET FraContableEjercicio = :EJERCICIO, FraContableLibro = :LIBRO, FraContableNumero = :FRA "
    "WHERE Empresa = :EMPRESA AND Cartera = 0 AND Factura = :FACTURA");

// The prepared statements of the connection, by parameter name.
QList<Row> Leer(TkxConnection& connection, const QString& sql, const QHash<QString, Variant>& params)
{
    return KxPreparedRows(connection, sql, params);
}
// Returns the number of rows written; the marking statements depend on it, as anything but 1 means
// the invoice was not marked.
int64_t Ejecutar(TkxConnection& connection, const QString& sql, const QHash<QString, Variant>& params)
{
    return KxPreparedExecute(connection, sql, params);
}

// These three turn a database null into an empty text, an amount of 0 or the number 0. The outer
// joins above give null columns regularly, so rows are read through them except where null itself
// is the answer sought.
QString Texto(const Variant& v) { return v.IsNull() ? QString() : v.ToString(); }
Money Importe(const Variant& v) { return v.IsNull() ? Money() : v.ToMoney(); }
int Entero(const Variant& v) { return v.IsNull() ? 0 : v.ToInt(); }

// The two-digit kind of a bill: its TipoEfecto when that is two digits,
// else 2 with a bank account and 0 without.
int TipoEfectoDe(const QString& tipo, bool domiciliado)
{
    // "05" gives 5 and "12" gives 12, with or without a bank account; "5", "AB" or an empty text
    // fall through to the line below. The caller trims the text first, since the length is tested.
    if (tipo.size() == 2 && tipo.at(0).isDigit() && tipo.at(1).isDigit()) return tipo.toInt();
    return domiciliado ? 2 : 0;
}

// The customer's ledger account as the invoice's entry lists it, from the
// customer's row (kSqlCliente).
void CuentaDelCliente(const Row& c, accounting::TAsientoCuenta& cuenta)
{
    // Both PrepararCuentas and ConstruirAsiento fill accounts through this function, so the
    // account prepared for a batch and the one its entry carries have the same content.
    cuenta.SetCuenta(Texto(c[cCuentaContable]));
    const QString nombre = Texto(c[cNombre]);
    const QString fiscal = Texto(c[cNombreFiscal]);
    // Each name stands in for the other when blank: with only a fiscal name, both fields get it,
    // and likewise with only a trade name. With both filled, the trade name goes here and the
    // fiscal name into Titulo.
    cuenta.NombreComercial = nombre.trimmed().isEmpty() ? fiscal : nombre;
    cuenta.Titulo = fiscal.trimmed().isEmpty() ? nombre : fiscal;
    cuenta.GestionFicha = 1;
    cuenta.GestionCodigo = Entero(c[cCodigo]);
    cuenta.Responsable = Texto(c[cResponsable]);
    cuenta.DirFiscal1 = Texto(c[cDirFiscal1]);
    cuenta.DirFiscal2 = Texto(c[cDirFiscal2]);
    cuenta.DireccionPostal = Texto(c[cDireccionPostal]);
    cuenta.Poblacion = Texto(c[cPoblacion]);
    cuenta.CPostal = Texto(c[cCPostal]);
    cuenta.Estado = Texto(c[cEstado]);
    cuenta.Pais = Texto(c[cPais]);
    cuenta.Telefono1 = Texto(c[cTelefono1]);
    cuenta.Telefono2 = Texto(c[cTelefono2]);
    cuenta.Telefono3 = Texto(c[cTelefono3]);
    cuenta.Fax = Texto(c[cFax]);
    cuenta.NIF = Texto(c[cNIF]);
    cuenta.EMail1 = Texto(c[cEMail1]);
    cuenta.RegimenIVA = Entero(c[cRegimenIVA]);
}

} // namespace

// ------------------------------------------------------------ TpuAsiento

struct TpuAsiento::TDatos {
    // Borrowed, not owned: it has to outlive this object. The engine is created on the same
    // connection, so its statements and the marks written here can share one transaction.
    TkxConnection* Connection = nullptr;
    std::unique_ptr<accounting::TNURAsiento> Motor;
    // The bills of the invoices marked in a batch linked to their book
    // records, by the invoice's number (one statement a batch on
    // PostgreSQL, arrays joined by key; a prepared statement a row on
    // SQLite).
    std::unique_ptr<TkxBulkUpdater> EnlazarEfectos;
    // The invoices of a batch marked posted, by key (the same way).
    std::unique_ptr<TkxBulkUpdater> MarcarContabilizadas;
    // Working objects reused for each invoice and emptied when the next one is built, so a
    // reference obtained through the accessors shows the invoice built last.
    TAsiento Asiento;
    // Net sales, cost and surcharge by business group, product group, centre and project, filled
    // from the note lines; Contrapartidas does the same for the VAT amounts.
    TContrapartidasGrupos Grupos;
    TContrapartidas Contrapartidas;
    // Of the invoice last built.
    Row Factura;
    // Series of the invoice last built; AsentarFactura derives from it the company to post in.
    int Serie = 0;

    // In a run (AsentarFacturas): the rows of the run's invoices, read
    // together in batches and each used once; their customers;
    // and what the run reads again and again, read once: the group pairs'
    // accounts, the withholding types' accounts, the company of each series.
    struct TLeida {
        // The rows have the shape of the single reads, so ConstruirAsiento handles both sources
        // with the same code.
        Row Factura;
        QList<Row> Albaranes, IVAs, Efectos;
    };
    // Turns on the keeping of lookups in EmpresaDeSerie and LeerGuardado. Outside a run each
    // lookup goes to its source again, so changes made between two single postings are seen.
    bool EnLote = false;
    // By invoice number. ConstruirAsiento takes an entry out when it uses it.
    QHash<QString, TLeida> Leidas;
    // In AsentarFacturasDelLote: the invoices posted and not yet marked
    // (with their year and entry, and their bills' book record), marked
    // together at the end of each batch.
    struct TMarca {
        // Fra is 0 when the posting created no book record; the invoice is then marked but its
        // bills are left unlinked.
        QString Numero;
        int Ejercicio = 0, Asiento = 0, Libro = 0, Fra = 0;
    };
    // While true, AsentarFactura adds to Marcas instead of updating the invoice itself.
    bool MarcarEnBloque = false;
    QList<TMarca> Marcas;
    void EscribirMarcas(int empresa);
    // By customer code. Unlike Leidas, an entry stays after use, since several invoices of a run
    // may belong to one customer.
    QHash<int, Row> Clientes;
    // Lists of rows as read, an empty one included, by the key passed to LeerGuardado.
    QHash<QString, QList<Row>> CuentasGrupo, TiposIRPF;
    QHash<int, int> EmpresasSerie;

    // Drops marks not yet written as well, so EscribirMarcas must have run before this on the way
    // to a commit. The two bulk updaters are kept for the next run.
    void VaciarLote()
    {
        Marcas.clear();
        Leidas.clear();
        Clientes.clear();
        CuentasGrupo.clear();
        TiposIRPF.clear();
        EmpresasSerie.clear();
    }
    // Reads the invoices `numeros` (at most kLote) of the company together,
    // adding them to those read before.
    void Precargar(int empresa, const QStringList& numeros);
    // The company an invoice of the series is posted in (kept in a run).
    int EmpresaDeSerie(int serie)
    {
        // The run's value is reused even if the series were assigned to another company meanwhile,
        // so one series goes to one company throughout the run.
        if (EnLote && EmpresasSerie.contains(serie)) return EmpresasSerie.value(serie);
        const int empresa = accounting::GetEmpresaContable(serie);
        if (EnLote) EmpresasSerie.insert(serie, empresa);
        return empresa;
    }
    // Before the invoices `numeros`, read by Precargar, are posted in the
    // open company: their customers' accounts read and written together.
    void PrepararCuentas(const QStringList& numeros);
    // A read of the run's kept ones, or of the database.
    QList<Row> LeerGuardado(QHash<QString, QList<Row>>& guardadas, const QString& clave, const QString& sql,
                            const QHash<QString, Variant>& params)
    {
        // An empty result is kept too, so a missing row is looked up once in a run. The key must
        // contain everything that varies in the parameters; the company is not part of it, so the
        // active company has to stay the same until the run ends.
        if (EnLote) {
            const auto it = guardadas.constFind(clave);
            if (it != guardadas.cend()) return *it;
        }
        QList<Row> rows = Leer(*Connection, sql, params);
        if (EnLote) guardadas.insert(clave, rows);
        return rows;
    }
};

void TpuAsiento::TDatos::Precargar(int empresa, const QStringList& numeros)
{
    // With no numbers there is no last one to pad with, and the index below would be -1.
    if (numeros.isEmpty()) return;
    TkxConnection& conn = *Connection;
    QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), empresa}};
    // With three numbers, N0 to N2 take them and every further parameter repeats the third.
    // Repeating a value inside IN does not return its row twice.
    for (int i = 0; i < kLote; ++i)
        params.insert(QStringLiteral("N%1").arg(i), numeros.at(std::min<int>(i, static_cast<int>(numeros.size()) - 1)));
    QList<int> clientes;
    // An entry is created only for an invoice that was found. A number without one is read singly
    // by ConstruirAsiento, which then reports it as nonexistent.
    for (const Row& f : Leer(conn, kSqlFacturaLote, params)) {
        Leidas[Texto(f[fNumero])].Factura = f;
        // Each customer once, however many invoices of the batch are theirs; an invoice without a
        // customer adds none.
        if (!f[fCliente].IsNull() && !clientes.contains(Entero(f[fCliente]))) clientes << Entero(f[fCliente]);
    }
    // Each row of a batch's notes, VAT rows and bills ends with its
    // invoice's number, taken off as the row goes to its invoice.
    const auto repartir = [&](const QString& sql, QList<Row> TLeida::*lista) {
        // The pointer to member selects which of the three lists receives the rows. Taking off the
        // last column gives the row back the layout its enum describes. A row whose invoice is not
        // among those read is passed over.
        for (Row& fila : Leer(conn, sql, params)) {
            const auto it = Leidas.find(Texto(fila.last()));
            if (it == Leidas.end()) continue;
            fila.removeLast();
            ((*it).*lista) << std::move(fila);
        }
    };
    // These come after the invoices because rows are only added to entries that already exist.
    repartir(kSqlAlbaranesLote, &TLeida::Albaranes);
    repartir(kSqlIVALote, &TLeida::IVAs);
    repartir(kSqlEfectosLote, &TLeida::Efectos);
    if (clientes.isEmpty()) return;
    QHash<QString, Variant> codigos{{QStringLiteral("EMPRESA"), empresa}};
    for (int i = 0; i < kLote; ++i)
        codigos.insert(QStringLiteral("C%1").arg(i), clientes.at(std::min<int>(i, static_cast<int>(clientes.size()) - 1)));
    // Takes the codes kLote at a time starting at desde, padding with the last one as for the
    // invoices. A customer already read for an earlier batch is simply replaced by the newer row.
    for (int desde = 0; desde < clientes.size(); desde += kLote) {
        for (int i = 0; i < kLote; ++i)
            codigos.insert(QStringLiteral("C%1").arg(i),
                           clientes.at(std::min<int>(desde + i, static_cast<int>(clientes.size()) - 1)));
        for (const Row& c : Leer(conn, kSqlClienteLote, codigos)) Clientes.insert(Entero(c[cCodigo]), c);
    }
}

void TpuAsiento::TDatos::PrepararCuentas(const QStringList& numeros)
{
    const int empresa = CurrentCompany();
    std::vector<accounting::TAsientoCuenta> cuentas;
    QList<QDate> fechas;
    for (const QString& numero : numeros) {
        // Only looked up, not taken out: the rows are still needed when the invoice is built.
        const auto leida = Leidas.constFind(numero);
        if (leida == Leidas.cend()) continue;
        const Row& f = leida->Factura;
        const auto cliente = Clientes.constFind(Entero(f[fCliente]));
        // Nothing is reported here. An invoice whose customer is missing or which is already
        // posted is refused when its turn comes, and one whose series belongs to another company
        // has its account handled when it is posted there.
        if (cliente == Clientes.cend() || Entero(f[fEstado]) > 2 || EmpresaDeSerie(Entero(f[fSerie])) != empresa) continue;
        // A customer with several invoices is added once for each of them; only the dates are kept
        // distinct.
        CuentaDelCliente(*cliente, cuentas.emplace_back());
        const QDate fecha = f[fFecha].ToDateTime().date();
        if (!fechas.contains(fecha)) fechas << fecha;
    }
    // Called once for the whole batch; without eligible invoices the engine is not called.
    if (!cuentas.empty()) Motor->PrepararCuentas(empresa, fechas, cuentas);
}

void TpuAsiento::TDatos::EscribirMarcas(int empresa)
{
    // The marks are taken out before anything is written, so a failure below leaves none behind
    // and calling again with nothing new does nothing.
    const QList<TMarca> marcas = std::exchange(Marcas, {});
    if (marcas.isEmpty()) return;
    // Each invoice its year and entry, by its key, only while no other
    // posting has marked it since it was read (as kSqlMarcarContabilizada).
    if (!MarcarContabilizadas)
        MarcarContabilizadas = std::make_unique<TkxBulkUpdater>(
            *Connection, QStringLiteral("FacturasVentas"), QStringList{QStringLiteral("Empresa"), QStringLiteral("Numero")},
            QStringList{QStringLiteral("Estado"), QStringLiteral("AsientoEjercicio"), QStringLiteral("AsientoNumero")},
            QStringList{}, QStringLiteral("Estado < 3"));
    int64_t marcadas = 0;
    try {
        // The values follow the columns given to the updater: first the keys Empresa and Numero,
        // then Estado, AsientoEjercicio and AsientoNumero.
        for (const TMarca& m : marcas)
            MarcarContabilizadas->Add(
                {Variant(empresa), Variant(m.Numero), Variant(3), Variant(m.Ejercicio), Variant(m.Asiento)});
        marcadas = MarcarContabilizadas->Flush();
    } catch (...) {
        // The updater outlives this call, so rows left in it would be written together with a
        // later batch.
        MarcarContabilizadas->Clear(); // on the way to the run's rollback
        throw;
    }
    // One row is expected for each mark: with 50 marks and 49 rows written, one invoice did not
    // meet Estado < 3, and the loop looks for it to name it in the message.
    if (marcadas != marcas.size()) {
        // Another posting marked one of them since it was read (or the
        // batch lists one twice): the first whose entry is not the one its
        // mark gives is refused (the run is rolled back).
        for (const TMarca& m : marcas) {
            // Read back on the same connection, so the marks just written by this batch are
            // visible and match their own entry.
            const QList<Row> r = Leer(*Connection,
                                      QStringLiteral("SELECT AsientoEjercicio, AsientoNumero FROM FacturasVentas "
                                                     "WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                                      {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), m.Numero}});
            if (r.isEmpty() || Entero(r.first()[0]) != m.Ejercicio || Entero(r.first()[1]) != m.Asiento)
                throw EStop(m.Numero + QStringLiteral(" Esta factura ya esta asentada"));
        }
        // Reached when every invoice shows the expected entry although the count fell short: the
        // run is refused all the same, naming the first invoice.
        throw EStop(marcas.first().Numero + QStringLiteral(" Esta factura ya esta asentada"));
    }
    // The links are written only after all the marks were accepted.
    if (!EnlazarEfectos)
        EnlazarEfectos = std::make_unique<TkxBulkUpdater>(
            *Connection, QStringLiteral("Efectos"),
            QStringList{QStringLiteral("Empresa"), QStringLiteral("Cartera"), QStringLiteral("Factura")},
            QStringList{QStringLiteral("FraContableEjercicio"), QStringLiteral("FraContableLibro"), QStringLiteral("FraContableNumero")});
    try {
        // The key is company, Cartera and invoice, so one added row can update several bills.
        for (const TMarca& m : marcas)
            if (m.Fra != 0)
                EnlazarEfectos->Add(
                    {Variant(empresa), Variant(0), Variant(m.Numero), Variant(m.Ejercicio), Variant(m.Libro), Variant(m.Fra)});
        // The count is not compared here: an invoice may have no bills or many, so no fixed number
        // of rows can be expected.
        EnlazarEfectos->Flush();
    } catch (...) {
        EnlazarEfectos->Clear(); // on the way to the run's rollback
        throw;
    }
}

TpuAsiento::TpuAsiento(QObject* owner, TkxConnection* connection) : QObject(owner), d(std::make_unique<TDatos>())
{
    d->Connection = connection;
    d->Motor = std::make_unique<accounting::TNURAsiento>(nullptr, connection);
    // Read at creation; building an entry uses these values without loading them again.
    m_parametros.Cargar(connection);
}

// Defined here rather than inline because destroying the unique_ptr needs the complete TDatos,
// which only this source file has.
TpuAsiento::~TpuAsiento() = default;

// References to the working objects, not copies: the next ConstruirAsiento empties and refills
// them.
accounting::TAsiento& TpuAsiento::Asiento() { return d->Asiento; }
accounting::TContrapartidasGrupos& TpuAsiento::Grupos() { return d->Grupos; }
accounting::TContrapartidas& TpuAsiento::Contrapartidas() { return d->Contrapartidas; }
accounting::TNURAsiento& TpuAsiento::Motor() { return *d->Motor; }

// Writes nothing through its own statements: it reads, fills the working entry and throws when
// something needed is missing. After an exception the entry may be half built, and the next call
// clears it. The lines balance. With net 1000, VAT 210, withholding 150, discount 20 and outlays
// 30, the customer owes 1070; debits are 1070 + 150 + 20 = 1240 and credits 1000 + 210 + 30 =
// 1240.
void TpuAsiento::ConstruirAsiento(const QString& numero)
{
    TkxConnection& conn = *d->Connection;
    const int empresa = CurrentCompany();
    const auto& registro = masters::RegistroEmpresaActiva();
    const int decimales = registro.Decimales;

    // 1. The invoice and its customer (in a run, as its batch read them;
    // each invoice's rows are used once, so that a number listed twice is
    // read again and found posted).
    const auto leida = d->Leidas.constFind(numero);
    // Remembered in a variable because erasing the entry below invalidates the iterator; the rows
    // are copied out before that for the same reason.
    const bool precargada = leida != d->Leidas.cend();
    TDatos::TLeida filas;
    if (precargada) {
        filas = *leida;
        d->Leidas.erase(leida);
    }
    const QList<Row> facturas =
        precargada ? QList<Row>{filas.Factura}
                   : Leer(conn, kSqlFactura, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), numero}});
    if (facturas.isEmpty()) throw EStop(numero + QStringLiteral(" Número de factura inexistente"));
    const Row& f = facturas.first();
    // Covers state 3, which both marking statements set, and anything above it. It is only an
    // early check: the condition in the update decides if another posting comes in between.
    if (Entero(f[fEstado]) > 2) throw EStop(numero + QStringLiteral(" Esta factura ya esta asentada"));
    const QString cliente = Texto(f[fCliente]);
    // The row kept by the run is used only for an invoice that came from the run as well; in other
    // cases the customer is read afresh.
    const auto clienteLeido = d->Clientes.constFind(Entero(f[fCliente]));
    const QList<Row> clientes =
        precargada && clienteLeido != d->Clientes.cend()
            ? QList<Row>{*clienteLeido}
            : Leer(conn, kSqlCliente, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CODIGO"), Entero(f[fCliente])}});
    if (clientes.isEmpty()) throw EStop(cliente + QStringLiteral(" Código de Cliente inexistente"));
    const Row& c = clientes.first();
    // Copied because the local rows end with this method, while AsentarFactura still needs the
    // name and the series afterwards.
    d->Factura = f;
    d->Serie = Entero(f[fSerie]);
    const QString concepto = Texto(f[fNombre]);
    const QString proyecto = Texto(f[fProyecto]);
    const QString cuentaCliente = Texto(c[cCuentaContable]).trimmed();

    // 2. A clean entry.
    TAsiento& asiento = d->Asiento;
    // All three are emptied together: groups or counterparts left from the previous invoice would
    // be added to this one.
    asiento.Clear();
    d->Grupos.Clear();
    d->Contrapartidas.Clear();
    // Only the first character counts, and an empty class means 'A', the one for which a VAT-book
    // record is made.
    asiento.SetClase(Clase.isEmpty() ? QChar(u'A') : Clase.at(0));
    asiento.SetFecha(f[fFecha].ToDateTime());

    // 3. The customer's account kept in line.
    CuentaDelCliente(c, *asiento.GetCuentas()->Add());

    // 4. Sales groups of the delivery notes' lines.
    const QList<Row> albaranes =
        precargada ? filas.Albaranes
                   : Leer(conn, kSqlAlbaranes, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), numero}});
    // Set anew at each change of note, so after the loop it holds the centre of the last note. The
    // VAT counterparts and the financing line use that value; the sales lines use the centre
    // stored with their group.
    QString centro;
    Money sumaLineas;
    QString albaranAnterior;
    bool primero = true;
    for (const Row& a : albaranes) {
        // The outer join returned the link but no header. Stopping here keeps the entry from being
        // posted without that note's sales.
        if (a[aNumero].IsNull())
            throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".")
                                          .arg(Texto(a[aNumAlbaran]), QStringLiteral("AlbaranesVentasCab")));
        const QString albaran = Texto(a[aNumAlbaran]);
        // The separate flag is needed for the first row: comparing with the initial empty text
        // alone would miss a note whose number is empty.
        if (primero || albaran != albaranAnterior) {
            primero = false;
            albaranAnterior = albaran;
            // In order of preference: no centre when analytic accounting is off, then the
            // customer's own PartidaContable, then the accounting centre of the note's centre, and
            // last the plain centre code.
            if (!registro.ContableAnaliticaActivada) centro.clear();
            else if (!Texto(c[cPartidaContable]).trimmed().isEmpty()) centro = Texto(c[cPartidaContable]);
            else {
                centro = Texto(a[aCentro]);
                if (!Texto(a[aCentroContable]).trimmed().isEmpty()) centro = Texto(a[aCentroContable]);
            }
        }
        if (a[aLinea].IsNull()) continue; // a note without lines
        const Money cantidad = Importe(a[aCantidad]);
        Money coste;
        // A line without quantity costs nothing. Otherwise 3 units at a unit cost of 12.50 give
        // 37.50, with the unit cost taken from the manual column when the line has no product.
        if (cantidad != Money()) {
            const bool conProducto = !Texto(a[aProducto]).trimmed().isEmpty();
            coste = cantidad * Importe(conProducto ? a[aPrecioCoste] : a[aPrecioCosteManual]);
        }
        const Money importe = Importe(a[aImporte]);
        // The cost is rounded to the company's decimals line by line, before the groups add it up,
        // so the group total is a sum of rounded amounts.
        d->Grupos.Add(Texto(a[aGrupoContable]), Texto(a[aLinGrupo]), centro, Texto(a[aProyecto]), importe,
                      RoundCurr(decimales, coste), Importe(a[aImporteRecargo]));
        sumaLineas += importe;
    }

    // 5. VAT-inclusive prices: a difference below 0.51 goes to the first group.
    if (Entero(f[fPreciosConIVA]) != 0 && !albaranes.isEmpty() && d->Grupos.Count() > 0) {
        // Lines adding up to 99.98 on an invoice of 100.00 net give 0.02, which is added to the
        // first group so that the sales match the net amount used in the customer line.
        const Money diferencia = Importe(f[fImporteNeto]) - sumaLineas;
        const Money limite = *Money::FromSqlText(u"0.51");
        // Compared by magnitude, so a negative difference is corrected too. 0.50 is still
        // absorbed; 0.51 is not, and the groups then stay as the lines gave them.
        if (diferencia != Money() && (diferencia < Money() ? -diferencia : diferencia) < limite)
            d->Grupos.GetItem(0)->Importe += diferencia;
    }

    // 6. The customer line.
    if (cuentaCliente.isEmpty())
        throw EStop(QStringLiteral("No ha definido la cuenta Contable de Cliente: ") + cliente);
    // Every line of the entry is made here, with the invoice's name as concept and its number as
    // document. The pointer returned lets the caller set the centre, which stays unset otherwise.
    const auto nuevaLinea = [&](const QString& cuenta, QChar signo, Money importe) {
        TLineaAsiento* l = asiento.AddLinea();
        l->Cuenta = cuenta;
        l->Signo = signo;
        l->Importe = importe;
        l->Concepto = concepto;
        l->Documento = numero;
        l->Proyecto = proyecto;
        return l;
    };
    // What the customer owes: withholding and discount reduce it, outlays raise it. Each term has
    // its counterpart line in a later step, so changing one means changing the other.
    const Money total = Importe(f[fImporteNeto]) + Importe(f[fImporteIVA]) - Importe(f[fImporteIRPF]) -
                        Importe(f[fImporteFinan]) + Importe(f[fImporteSuplidos]);
    // The pointer is kept because the VAT record and the bills are attached to this line.
    TLineaAsiento* lineaCliente = nuevaLinea(cuentaCliente, u'D', total);

    // 7. The VAT-book record.
    const QList<Row> ivas =
        precargada ? filas.IVAs : Leer(conn, kSqlIVA, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), numero}});
    if (asiento.Clase() == u'A' && !ivas.isEmpty()) {
        TAsientoIVA* iva = lineaCliente->GetAsientoIVA();
        iva->Libro = u'R';
        iva->RegimenIVA = Entero(f[fRegimenIVA]);
        iva->Cuenta = cuentaCliente;
        iva->Nombre = Texto(f[fNombreFiscal]).trimmed().isEmpty() ? Texto(f[fNombre]) : Texto(f[fNombreFiscal]);
        iva->NIF = Texto(f[fNIF]);
        iva->TipoNIF = Entero(f[fTipoNIF]);
        iva->Pais = Texto(f[fPais]);
        // Series 1 becomes A, 2 becomes B, 3 becomes C; a series below 1 gives an empty text.
        iva->Serie = d->Serie >= 1 ? QString(QChar(u'A' + d->Serie - 1)) : QString();
        iva->Documento = numero;
        iva->Fecha = f[fFecha].ToDateTime();
        iva->FechaEmision = iva->Fecha;
        iva->IRPFImporte = Importe(f[fImporteIRPF]);
        iva->IRPFBase = Importe(f[fImporteNeto]);
        iva->IRPFPorc = Importe(f[fPorcIRPF]);
        iva->Suplidos = Importe(f[fImporteSuplidos]);
        iva->ImporteFactura = Importe(f[fTotalFactura]);
        // The first test is needed because 0 stands for no credit-note series set up: without it,
        // an invoice of series 0 would count as a credit note.
        iva->Rectificativa = SalesOptions().SerieAbonos != 0 && d->Serie == SalesOptions().SerieAbonos;
        iva->DescripcionOperacion = Texto(f[fDescripcionOperacion]);
        // Under regime 7 the account comes from the accounting options instead of the VAT type,
        // and the surcharge account stays empty, so the surcharge goes to that same account below.
        const bool criterioCaja = Entero(f[fRegimenIVA]) == 7;
        for (const Row& r : ivas) {
            QString cuentaIVA, cuentaRE;
            if (criterioCaja) {
                cuentaIVA = accounting::AccountingOptions().ContableCuentaIVARepercutidoCriterioCaja;
            } else if (!Texto(r[iTipo]).trimmed().isEmpty()) {
                // Only a type that is stated but not found is refused; a row with a blank type
                // passes without accounts.
                if (r[iNombre].IsNull()) throw EStop(Texto(r[iTipo]) + QStringLiteral(" Tipo IVA Inexistente"));
                cuentaIVA = Texto(r[iCtaRepercutido]);
                cuentaRE = Texto(r[iCtaRepercutidoRE]);
            }
            iva->AddLinea(cuentaIVA, Importe(r[iBase]), Importe(r[iPorcIVA]), Importe(r[iCuotaIVA]),
                          Importe(r[iPorcRE]), Importe(r[iCuotaRE]));
            // The book record gets every VAT row, the ledger only amounts other than 0. A base of
            // 100 with 21 of VAT and 5.20 of surcharge gives two counterparts, 21 and 5.20; with a
            // rate of 0 there is none.
            if (Importe(r[iCuotaIVA]) != Money()) d->Contrapartidas.Add(cuentaIVA, centro, Importe(r[iCuotaIVA]), u'H');
            // Without its own account the surcharge is posted to the VAT account, so its amount is
            // not lost from the entry.
            if (Importe(r[iCuotaRE]) != Money())
                d->Contrapartidas.Add(cuentaRE.trimmed().isEmpty() ? cuentaIVA : cuentaRE, centro,
                                      Importe(r[iCuotaRE]), u'H');
        }
    }

    // 8. The bills, linked to the book invoice once posted.
    const QList<Row> efectos =
        precargada ? filas.Efectos
                   : Leer(conn, kSqlEfectos, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("FACTURA"), numero}});
    if (!efectos.isEmpty()) {
        TAsientoEfectos* lista = lineaCliente->GetEfectos();
        lista->Cartera = u'C';
        lista->Documento = numero;
        lista->Clase = asiento.Clase();
        // One date and one account serve all the bills, taken from the first; when that bill names
        // no account, the customer's is used.
        lista->FechaFactura = efectos.first()[eFechaFra].ToDateTime();
        const QString cuentaEfectos = Texto(efectos.first()[eCuenta]).trimmed();
        lista->Cuenta = cuentaEfectos.isEmpty() ? cuentaCliente : cuentaEfectos;
        for (const Row& e : efectos) {
            accounting::TAsientoEfecto* efecto = lista->Add();
            const QString ccc = Texto(e[eCCC]);
            // A bill counts as bank-collected when it carries an account number, blanks not
            // counting. The same test decides the kind of a bill whose own type is not two digits.
            const bool domiciliado = !ccc.trimmed().isEmpty();
            efecto->FechaVto = e[eFechaVto].ToDateTime();
            // The amount still outstanding on the bill, not the one it was issued for.
            efecto->Importe = Importe(e[eImportePdte]);
            efecto->TipoEfecto = TipoEfectoDe(Texto(e[eTipoEfecto]).trimmed(), domiciliado);
            efecto->Domiciliado = domiciliado ? 1 : 0;
            efecto->Banco = 0;
            efecto->Cancelado = Entero(e[eCancelado]) == 1;
            efecto->Comentario = Texto(e[eComentario]);
            efecto->CCC = ccc;
        }
    }

    // 9. Withholding.
    if (Importe(f[fImporteIRPF]) != Money()) {
        // The general account applies when the invoice names no withholding type; a named type
        // replaces it with its own account, and must exist.
        QString cuenta = m_parametros.CuentaIRPF;
        const QString tipo = Texto(f[fTipoIRPF]);
        if (!tipo.trimmed().isEmpty()) {
            const QList<Row> tipos = d->LeerGuardado(d->TiposIRPF, tipo, kSqlTipoIRPF,
                                                     {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CODIGO"), tipo}});
            if (tipos.isEmpty()) throw EStop(tipo + QStringLiteral(" Tipo IRPF Inexistente"));
            cuenta = Texto(tipos.first()[0]);
        }
        // A debit, because the same amount was subtracted from the customer's line.
        nuevaLinea(cuenta, u'D', Importe(f[fImporteIRPF]));
    }

    // 10. Outlays.
    if (Importe(f[fImporteSuplidos]) != Money())
        nuevaLinea(m_parametros.CuentaSuplidos, u'H', Importe(f[fImporteSuplidos]));

    // 11. Financing: a discount granted is a debit, financing charged a credit.
    const Money finan = Importe(f[fImporteFinan]);
    // The amount is posted positive on either side: a stored 20 is a debit of 20 to CuentaPPago, a
    // stored -20 a credit of 20 to CuentaFinan. With 0 no line is made.
    if (finan > Money()) nuevaLinea(m_parametros.CuentaPPago, u'D', finan)->Centro = centro;
    else if (finan < Money()) nuevaLinea(m_parametros.CuentaFinan, u'H', -finan)->Centro = centro;

    // 12. VAT lines, without centre.
    for (int i = 0; i < d->Contrapartidas.Count(); ++i) {
        const accounting::TContrapartida* item = d->Contrapartidas.GetItem(i);
        // Both must be missing for the item to be skipped: an amount without an account still gets
        // its line, so it is not dropped silently.
        if (item->Cuenta.trimmed().isEmpty() && item->Importe == Money()) continue;
        nuevaLinea(item->Cuenta, u'H', item->Importe);
    }

    // 13. Sales lines per group pair.
    const Money totalGrupos = d->Grupos.TotalImporte();
    for (int i = 0; i < d->Grupos.Count(); ++i) {
        const accounting::TContrapartidaGrupo* g = d->Grupos.GetItem(i);
        // The null character between the two groups keeps the keys apart: without it, "A" with
        // "BC" and "AB" with "C" would share one entry.
        const QList<Row> cuentas = d->LeerGuardado(d->CuentasGrupo, g->GrupoNegocio + QChar(0) + g->GrupoProducto, kSqlGrupo,
                                                   {{QStringLiteral("EMPRESA"), empresa},
                                                    {QStringLiteral("NEGOCIO"), g->GrupoNegocio},
                                                    {QStringLiteral("PRODUCTO"), g->GrupoProducto}});
        // A pair without accounts stops the posting only if it carries sales or cost; otherwise
        // there is nothing to post for it.
        if (cuentas.isEmpty()) {
            if (g->Importe != Money() || g->Coste != Money())
                throw EStop(QStringLiteral("Grupo de Cuentas no definidas: ") + g->GrupoNegocio + u'.' +
                            g->GrupoProducto);
            continue;
        }
        // Empty groups are left out while other groups have a total. When the total is 0, as on an
        // invoice given free of charge, their lines of 0 are kept, so the entry still shows its
        // sales accounts.
        if (g->Importe == Money() && g->Coste == Money() && totalGrupos != Money()) continue;
        const QString ctaVentas = Texto(cuentas.first()[0]);
        if (ctaVentas.trimmed().isEmpty())
            throw EStop(QStringLiteral("Cuenta de Ventas no definida para el Grupo de Cuentas: ") + g->GrupoNegocio +
                        u'.' + g->GrupoProducto);
        Money ventas = g->Importe;
        // The surcharge is part of the line amount, so it is taken out of sales: with 100 of which
        // 4 surcharge, 4 go to the special tax account and 96 to sales. Without that account, the
        // full 100 go to sales.
        if (g->Recargo != Money() && !m_parametros.CuentaImpuestoEspecial.trimmed().isEmpty()) {
            nuevaLinea(m_parametros.CuentaImpuestoEspecial, u'H', g->Recargo);
            ventas = g->Importe - g->Recargo;
        }
        nuevaLinea(ctaVentas, u'H', ventas)->Centro = g->Centro;
        // The cost is moved from stock to cost of sales: column 2 is CtaCostes, column 1
        // CtaExistencias. Both lines carry the same amount, so they do not affect the balance.
        if (m_parametros.ContabilizarExistencias) {
            nuevaLinea(Texto(cuentas.first()[2]), u'D', g->Coste)->Centro = g->Centro;
            nuevaLinea(Texto(cuentas.first()[1]), u'H', g->Coste)->Centro = g->Centro;
        }
    }

    // 14. The amount collected on the spot.
    const Money cobrado = Importe(f[fImporteCobrado]);
    // Two lines of equal amount: the customer is credited for what was already paid, and the
    // account of the payment method is debited. With 121 owed and 121 collected, the customer's
    // account ends at 0.
    if (cobrado != Money()) {
        nuevaLinea(cuentaCliente, u'H', cobrado);
        QString contrapartida;
        const QString forma = Texto(f[fFormaPago]);
        if (!forma.trimmed().isEmpty()) {
            const QList<Row> formas =
                Leer(conn, kSqlFormaPago, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CODIGO"), forma}});
            if (!formas.isEmpty()) contrapartida = Texto(formas.first()[0]);
        }
        nuevaLinea(contrapartida, u'D', cobrado);
    }
}

// Opens no transaction itself; for a run, AsentarFacturas provides it. The result is left in the
// object's public fields, which the next call overwrites.
void TpuAsiento::AsentarFactura(const QString& numero)
{
    TkxConnection& conn = *d->Connection;
    const int empresa = CurrentCompany();
    // Reset before building, so that after an exception they do not show the entry or file of the
    // previous invoice.
    Empresa = 0;
    Ejercicio = 0;
    Numero = 0;
    FicheroExportado.clear();
    ConstruirAsiento(numero);
    // Refers to the copy in TDatos, so it is valid only until another invoice is built.
    const Row& f = d->Factura;
    Fecha = d->Asiento.Fecha();
    Titulo = Texto(f[fNombre]);

    // Mode 1 writes the text file and mode 2 the Suenlace one; with another value the entry is
    // posted.
    if (ModoExportacion == 1 || ModoExportacion == 2) {
        if (ModoExportacion == 1) accounting::ExportarAsientoTexto(&d->Asiento, CarpetaExportacion, FicheroExportado);
        else
            accounting::ExportarAsientoSuenlace(&d->Asiento, CarpetaExportacion, EmpresaExportacion, FicheroExportado,
                                                DigitosCuenta);
        Empresa = empresa;
        Ejercicio = 0;
        Numero = 0;
        // Marked at once, also in a run, and without year or entry number, as no ledger entry
        // exists. The return below also skips the linking of the bills.
        if (Ejecutar(conn, kSqlMarcarExportada, {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("NUMERO"), numero}}) != 1)
            throw EStop(numero + QStringLiteral(" Esta factura ya esta asentada"));
        return;
    }

    // The company posted in may differ from the active one. The updates of the invoice and its
    // bills below use the active company, where those rows are.
    Empresa = d->EmpresaDeSerie(d->Serie);
    accounting::TAsientoContabilizado resultado;
    if (ConDiagnosis) d->Motor->ContabilizarYDiagnosticar(Empresa, d->Asiento, 1, numero, resultado);
    else d->Motor->ContabilizarEnEmpresa(Empresa, d->Asiento, 1, numero, resultado);
    // The company the engine reports has priority, then the one of the series, and if that is 0
    // the active one.
    if (resultado.Empresa != 0) Empresa = resultado.Empresa;
    else if (Empresa == 0) Empresa = empresa;
    Ejercicio = resultado.Ejercicio;
    Numero = resultado.Numero;
    // In a run the update waits for EscribirMarcas; the year, entry and book record are kept now
    // because the fields are overwritten by the next invoice.
    if (d->MarcarEnBloque) {
        d->Marcas << TDatos::TMarca{numero, resultado.Ejercicio, resultado.Numero, resultado.FacturaLibro, resultado.FacturaNumero};
        return;
    }
    // No row written means another posting marked the invoice after it was read. The exception
    // tells the caller to undo the entry just made.
    if (Ejecutar(conn, kSqlMarcarContabilizada,
                 {{QStringLiteral("EMPRESA"), empresa},
                  {QStringLiteral("NUMERO"), numero},
                  {QStringLiteral("EJERCICIO"), static_cast<int>(resultado.Ejercicio)},
                  {QStringLiteral("ASIENTO"), resultado.Numero}}) != 1)
        throw EStop(numero + QStringLiteral(" Esta factura ya esta asentada"));
    // Without a book record there is nothing for the bills to point to.
    if (resultado.FacturaNumero != 0)
        Ejecutar(conn, kSqlEnlazarEfectos,
                 {{QStringLiteral("EMPRESA"), empresa},
                  {QStringLiteral("FACTURA"), numero},
                  {QStringLiteral("EJERCICIO"), static_cast<int>(resultado.Ejercicio)},
                  {QStringLiteral("LIBRO"), static_cast<int>(resultado.FacturaLibro)},
                  {QStringLiteral("FRA"), resultado.FacturaNumero}});
}

QList<TAsientoGenerado> TpuAsiento::AsentarFacturas(const QStringList& numeros,
                                                    const std::function<void(const QString&)>& alEmpezar)
{
    TkxConnection& conn = *d->Connection;
    QList<TAsientoGenerado> lista;
    // What the run reads once and keeps lives as long as its transaction.
    struct TFinLote {
        // Runs on success and on failure alike. After an exception it discards the gathered lines
        // without writing them; after TerminarLote() the lines are already written and it only
        // repeats the cleaning.
        TpuAsiento& a;
        ~TFinLote() { a.TerminarLote(false); }
    };
    conn.BeginTrans();
    try {
        {
            // The inner block ends the run before the commit. On an exception the guard is
            // destroyed before the handler starts, so the engine has dropped its lines by the time
            // of the rollback.
            TFinLote fin{*this};
            EmpezarLote();
            AsentarFacturasDelLote(numeros, alEmpezar, &lista);
            // Has to come before the commit: what the engine still holds is written here, inside
            // the transaction.
            TerminarLote(); // the gathered lines and bases
        }
        conn.CommitTrans();
    } catch (...) {
        // Tested first because the transaction may already have ended, for instance when the
        // commit itself failed; the original exception is then passed on unchanged.
        if (conn.InTransaction()) conn.RollbackTrans();
        throw;
    }
    return lista;
}

// Expects EmpezarLote before it and a transaction held by the caller, since a refusal here can
// come after earlier invoices were posted. It does not end the run: the caller does that with
// TerminarLote.
void TpuAsiento::AsentarFacturasDelLote(const QStringList& numeros, const std::function<void(const QString&)>& alEmpezar,
                                        QList<TAsientoGenerado>* generados)
{
    const int empresa = CurrentCompany();
    // Every invoice is read before the first is posted: the reads of
    // desktops posting at once overlap, while their writes wait for each
    // other at the year's counter.
    // Then, out of exporting mode, the customers' accounts of each batch of
    // invoices are read and written together.
    for (qsizetype desde = 0; desde < numeros.size(); desde += kLote) d->Precargar(empresa, numeros.mid(desde, kLote));
    if (ModoExportacion != 1 && ModoExportacion != 2)
        for (qsizetype desde = 0; desde < numeros.size(); desde += kLote) d->PrepararCuentas(numeros.mid(desde, kLote));
    // The invoices are marked posted, and their bills linked, a batch at a
    // time (in exporting mode each at once).
    struct TMarcarEnBloque {
        // Resets the flag also when an invoice throws; left on, a later single AsentarFactura
        // would only queue its mark and never write it.
        TDatos& d;
        ~TMarcarEnBloque() { d.MarcarEnBloque = false; }
    } enBloque{*d};
    d->MarcarEnBloque = true;
    for (const QString& numero : numeros) {
        // Called before the invoice is posted, so on a failure the last number announced is the
        // one that failed.
        if (alEmpezar) alEmpezar(numero);
        AsentarFactura(numero);
        // Copied at once, as the fields hold only the latest invoice.
        if (generados) *generados << TAsientoGenerado{Empresa, Ejercicio, Titulo, Fecha, Numero};
        // With 2 × kLote + 3 postings, marks are written after kLote, after 2 × kLote, and the
        // last 3 after the loop. In exporting mode the list stays empty and nothing is written
        // here.
        if (d->Marcas.size() >= kLote) d->EscribirMarcas(empresa);
    }
    d->EscribirMarcas(empresa);
}

// Starts from empty lists, so rows left from earlier reads are not taken for current ones. Each
// call needs a TerminarLote, or later single postings would go on using the kept lookups.
void TpuAsiento::EmpezarLote()
{
    d->VaciarLote();
    d->EnLote = true;
    d->Motor->EmpezarLote();
}

// Writes what the engine has gathered so far and leaves the run open; outside a run it does
// nothing.
void TpuAsiento::VolcarLote()
{
    if (d->EnLote) d->Motor->VolcarLote();
}

// The flag and the lists are reset before the engine is called, so they are clean even if its
// writing throws. Outside a run, a call that asks to write does nothing, while one that asks to
// discard still reaches the engine, which is what lets the guard in AsentarFacturas call it again.
void TpuAsiento::TerminarLote(bool escribir)
{
    const bool enLote = d->EnLote;
    d->EnLote = false;
    d->VaciarLote();
    if (enLote || !escribir) d->Motor->TerminarLote(escribir);
}

} // namespace sales
