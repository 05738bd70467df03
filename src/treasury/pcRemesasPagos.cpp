/*
 * Takes a payment remittance through its states, 0 draft, 1 processed and 2 posted, and moves its
 * bills along with it. Bills join or leave only in the draft. Procesar confirms, sets state 1,
 * tries the bank file when Tipo is above 0 and goes on to the posting; Retroceder undoes these
 * states in reverse. The methods read the remittance from the database by its number, so none of
 * its data is kept in the object between calls. Rights are checked before each change of state,
 * and those changes run in transactions.
 */
#include "treasury/pcRemesasPagos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/kxCSBNorma34SEPA.h"
#include "treasury/qzAsientoCarteraPagos.h"

#include <memory>

namespace treasury {

const QString kConfirmaRemesa = QStringLiteral("¿Confirma Remesa?");
const QString kConfirmaBorrador = QStringLiteral("¿Confirma pasar Remesa al Borrador?");
const QString kConfirmaBorrarAsiento = QStringLiteral(
    "Esta Remesa esta contabilizada, si confirma el retroceso se borrara el asiento. ¿Desea Continuar?");

namespace {

// The document counter of the payment remittances.
constexpr uint8_t kContadorRemesasPagos = 17;

// Means of payment of a bill (MedioCobroPago).
constexpr int kMedioCuentaBancaria = 0;
constexpr int kMedioCheque = 1;

// Leer takes these columns by position, f[0] to f[8], so a column added or moved here must be
// followed there.
const QString kSqlRemesa = QStringLiteral(
    "SELECT Numero, Serie, Banco, Fecha, FechaPago, Tipo, Estado, AsientoEjercicio, AsientoNumero FROM RemesasPagos "
    "WHERE Empresa = :EMPRESA AND Numero = :NUMERO");
const QString kSqlEfectos = QStringLiteral(
    "SELECT Numero, Documento, Estado FROM Efectos WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 1 "
    "ORDER BY FechaVto, Numero");
// A bill joins the remittance only while it is in none.
const QString kSqlTomar = QStringLiteral(
    "UPDATE Efectos SET Remesa = :REMESA WHERE Empresa = :EMPRESA AND Numero = :NUMERO AND Cartera = 1 "
    "AND (Remesa IS NULL OR Remesa = '')");
const QString kSqlEfecto = QStringLiteral(
    "SELECT Documento, Remesa FROM Efectos WHERE Empresa = :EMPRESA AND Numero = :NUMERO AND Cartera = 1");
// The Remesa condition protects a bill that sits in another remittance: the update then finds no
// row and changes nothing.
const QString kSqlDejar = QStringLiteral(
    "UPDATE Efectos SET Remesa = NULL WHERE Empresa = :EMPRESA AND Numero = :NUMERO AND Remesa = :REMESA AND Cartera = 1");
const QString kSqlEstadoRemesa = QStringLiteral(
    "UPDATE RemesasPagos SET Estado = :ESTADO, FechaActualizada = :AHORA, Operador = :OPERADOR "
    "WHERE Empresa = :EMPRESA AND Numero = :NUMERO");
// The bills' Estado is written one above the remittance's own: 1 on return to the draft, 2 when
// processed and, through kSqlPagar, 3 when posted.
const QString kSqlRemitir = QStringLiteral(
    "UPDATE Efectos SET Estado = :ESTADO, Banco = :BANCO WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 1");
// Serves both directions: processing writes 1 with a date and a means of payment, the return to
// the draft writes 0 and two nulls.
const QString kSqlCancelar = QStringLiteral(
    "UPDATE Efectos SET Cancelado = :CANCELADO, FechaCancel = :FECHA, MedioCobroPago = :MEDIO "
    "WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 1");
// Posting writes 3 and the entry's date; undoing the posting writes 2 and a null date.
const QString kSqlPagar = QStringLiteral(
    "UPDATE Efectos SET Estado = :ESTADO, FechaCobroPago = :FECHA WHERE Empresa = :EMPRESA AND Remesa = :REMESA "
    "AND Cartera = 1");
const QString kSqlAsientoRemesa = QStringLiteral(
    "UPDATE RemesasPagos SET Estado = :ESTADO, AsientoEjercicio = :EJERCICIO, AsientoNumero = :ASIENTO, "
    "FechaActualizada = :AHORA, Operador = :OPERADOR WHERE Empresa = :EMPRESA AND Numero = :NUMERO");
// The lines of the file: each bill with its supplier and its ledger account.
const QString kSqlLineas = QStringLiteral(
    "SELECT e.Numero, e.Documento, e.Nombre, e.ImportePdte, e.CCC, e.Swift, e.ClienteProveedor, e.Cuenta, "
    "p.Codigo, p.NombreFiscal, p.DirFiscal1, p.DirFiscal2, p.Poblacion, p.CPostal, p.Pais, "
    "c.Cuenta, c.DirFiscal1, c.DirFiscal2, c.Poblacion, c.CPostal, c.Pais "
    "FROM Efectos e "
    "LEFT JOIN Proveedores p ON p.Empresa = e.Empresa AND p.Codigo = e.ClienteProveedor "
    "LEFT JOIN ZEVCuentas c ON c.Empresa = e.Empresa AND c.Cuenta = e.Cuenta "
    "WHERE e.Empresa = :EMPRESA AND e.Remesa = :REMESA AND e.Cartera = 1 ORDER BY e.FechaVto, e.Numero");
const QString kSqlBanco = QStringLiteral(
    "SELECT CCC, Swift, RemesaSufijo FROM Bancos WHERE Empresa = :EMPRESA AND Codigo = :CODIGO");

QDate Fecha(const Variant& v)
{
    return v.IsNull() ? QDate() : v.ToDateTime().date();
}

// Being noreturn, it lets callers test for an empty result, call this and then use the first row
// without an else branch.
[[noreturn]] void NoExiste(const QString& clave, const char* tabla)
{
    throw EkxDCRecordNotFound(
        QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(clave, QLatin1String(tabla)));
}

} // namespace

// A company of 0 or less means the current one. It is resolved once, here, so a later change of
// the current company does not affect this object.
TpcRemesasPagos::TpcRemesasPagos(TkxConnection& connection, int empresa)
    : m_connection(connection), m_empresa(empresa > 0 ? empresa : CurrentCompany())
{
}

// Raises the record-not-found error for an unknown number, so callers never have to handle an
// empty remittance.
TRemesaPagos TpcRemesasPagos::Leer(const QString& numero) const
{
    const QList<VariantList> filas = KxPreparedRows(
        m_connection, kSqlRemesa, {{QStringLiteral("EMPRESA"), Variant(m_empresa)}, {QStringLiteral("NUMERO"), Variant(numero)}});
    if (filas.isEmpty()) NoExiste(numero, "RemesasPagos");
    const VariantList& f = filas.first();
    TRemesaPagos r;
    r.Numero = f[0].ToString();
    r.Serie = f[1].ToInt();
    r.Banco = f[2].ToString().trimmed();
    r.Fecha = Fecha(f[3]);
    r.FechaPago = Fecha(f[4]);
    r.Tipo = f[5].ToInt();
    r.Estado = f[6].ToInt();
    // A remittance without an entry has nulls here, read as 0; DesContabilizar relies on that 0 to
    // know there is no entry to delete.
    r.AsientoEjercicio = f[7].IsNull() ? 0 : f[7].ToInt();
    r.AsientoNumero = f[8].IsNull() ? 0 : f[8].ToInt();
    return r;
}

QString TpcRemesasPagos::AsignarNumero(int serie, const QDate& fecha) const
{
    // Created without an owner, so the unique_ptr alone frees it.
    std::unique_ptr<masters::TdcContadores> contadores(
        CreateDataComponent<masters::TdcContadores>(nullptr, &m_connection));
    return contadores->GetNextNumber(kContadorRemesasPagos, serie, fecha, false, QString(), m_empresa);
}

// The rights are asked for m_empresa, which may differ from the current company. Nothing is
// returned, so a refusal can stop the caller only by an exception.
void TpcRemesasPagos::ComprobarDerechos(bool borrarAsiento) const
{
    CheckDataAction(TkxDataAction::Edit, nullptr, m_empresa);
    // The entry goes as the entry window deletes it: with the delete right.
    if (borrarAsiento) CheckDataAction(TkxDataAction::Delete, nullptr, m_empresa);
}

// The order, by due date and then number, is the one in which Contabilizar hands the bills to the
// entry builder.
QList<int> TpcRemesasPagos::Efectos(const QString& numero) const
{
    QList<int> efectos;
    for (const VariantList& f : KxPreparedRows(m_connection, kSqlEfectos,
                                               {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                                {QStringLiteral("REMESA"), Variant(numero)}}))
        efectos << f[0].ToInt();
    return efectos;
}

// Outside the draft state this returns without a message. In the draft it is all or nothing: if
// bills 10, 11 and 12 are given and 11 is already taken, the error also undoes the joining of 10.
void TpcRemesasPagos::AnadirEfectos(const QString& numero, const QList<int>& efectos)
{
    if (Leer(numero).Estado != 0) return;
    RunInTransaction(m_connection, [&] {
        for (int efecto : efectos) {
            const QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                                 {QStringLiteral("NUMERO"), Variant(efecto)},
                                                 {QStringLiteral("REMESA"), Variant(numero)}};
            // The update itself tests that the bill is free, so one changed row means it was
            // taken. With no row changed, the second query tells a missing bill from one already
            // in a remittance. A number repeated in the list, or a bill already in this same
            // remittance, ends in that second error too.
            if (KxPreparedExecute(m_connection, kSqlTomar, params) == 1) continue;
            const QList<VariantList> filas = KxPreparedRows(m_connection, kSqlEfecto, params);
            if (filas.isEmpty()) NoExiste(QString::number(efecto), "Efectos");
            throw EStop(QStringLiteral("El efecto ") + filas.first()[0].ToString().trimmed() +
                        QStringLiteral(" ya está en la Remesa: ") + filas.first()[1].ToString().trimmed());
        }
    });
}

// Does nothing outside the draft, and raises no error when the bill is not in this remittance.
void TpcRemesasPagos::ExcluirEfecto(const QString& numero, int efecto)
{
    if (Leer(numero).Estado != 0) return;
    KxPreparedExecute(m_connection, kSqlDejar,
                      {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                       {QStringLiteral("NUMERO"), Variant(efecto)},
                       {QStringLiteral("REMESA"), Variant(numero)}});
}

// Writes state 1 (processing) or 0 (back to the draft) on the remittance and the matching values
// on its bills. It does not check which state it comes from, so a posted remittance must go
// through DesContabilizar first, as Retroceder does.
void TpcRemesasPagos::CambiarEstado(const QString& numero, int estado)
{
    ComprobarDerechos(false);
    // The remittance and its bills change together or not at all.
    RunInTransaction(m_connection, [&] {
        const TRemesaPagos r = Leer(numero);
        // Asking for the state it already has writes nothing, so a repeated call does not stamp a
        // new settlement date on the bills.
        if (r.Estado == estado) return;
        const QDateTime ahora = CurrentDateTime();
        KxPreparedExecute(m_connection, kSqlEstadoRemesa,
                          {{QStringLiteral("ESTADO"), Variant(estado)},
                           {QStringLiteral("AHORA"), Variant(ahora)},
                           {QStringLiteral("OPERADOR"), Variant(CurrentUserNumber())},
                           {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                           {QStringLiteral("NUMERO"), Variant(numero)}});
        const bool procesar = estado == 1;
        QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                       {QStringLiteral("REMESA"), Variant(numero)}};
        // Processing gives the bills state 2 and the remittance's bank; going back gives them
        // state 1 and an empty bank.
        params.insert(QStringLiteral("ESTADO"), Variant(procesar ? 2 : 1));
        params.insert(QStringLiteral("BANCO"), Variant(procesar ? r.Banco : QString()));
        KxPreparedExecute(m_connection, kSqlRemitir, params);
        params.insert(QStringLiteral("CANCELADO"), Variant(procesar ? 1 : 0));
        params.insert(QStringLiteral("FECHA"), procesar ? Variant(ahora) : Variant());
        // Tipo 0 is paid by cheque (1), the other types through the bank account (0). This agrees
        // with Procesar, which makes a bank file only for a Tipo above 0.
        params.insert(QStringLiteral("MEDIO"),
                      procesar ? Variant(r.Tipo == 0 ? kMedioCheque : kMedioCuentaBancaria) : Variant());
        KxPreparedExecute(m_connection, kSqlCancelar, params);
    });
}

// Fills the header from the remittance, its bank and the company, then adds one line for each
// bill. A missing bank, or a bill with neither a supplier nor a ledger account, raises the
// record-not-found error and leaves the archive partly filled.
void TpcRemesasPagos::Rellenar(const QString& numero, portfolio::TCSBNorma34SEPA& archivo) const
{
    const TRemesaPagos r = Leer(numero);
    const QList<VariantList> bancos = KxPreparedRows(
        m_connection, kSqlBanco, {{QStringLiteral("EMPRESA"), Variant(m_empresa)}, {QStringLiteral("CODIGO"), Variant(r.Banco)}});
    if (bancos.isEmpty()) NoExiste(r.Banco, "Bancos");
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    const auto parametro = [this](const char* clave) {
        return masters::GetParametroEmpresa(&m_connection, m_empresa, QString::fromLatin1(clave));
    };
    // The archive belongs to the caller and may hold earlier data, so it is emptied before the
    // first value is set.
    archivo.Clear();
    archivo.NumeroRemesa = r.Numero;
    archivo.FechaPresentacion = r.Fecha;
    archivo.FechaPago = r.FechaPago;
    archivo.SetNIFPresentador(empresa.NIF);
    archivo.NombrePresentador = empresa.Nombre;
    archivo.IBANPresentador = bancos.first()[0].ToString().trimmed();
    archivo.BICPresentador = bancos.first()[1].ToString().trimmed();
    archivo.Sufijo = bancos.first()[2].ToString().trimmed();
    archivo.DomicilioPresentador = parametro("DomicilioFiscal");
    archivo.PoblacionPresentador = parametro("Poblacion");
    archivo.CPostalPresentador = parametro("CPostal");
    archivo.PaisPresentador = QStringLiteral("ES");

    for (const VariantList& f : KxPreparedRows(m_connection, kSqlLineas,
                                               {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                                {QStringLiteral("REMESA"), Variant(numero)}})) {
        portfolio::TCSBNorma34SEPALin& l = archivo.Add();
        const QString documento = f[1].ToString().trimmed();
        // This is the bill's pending amount (ImportePdte).
        l.Importe = f[3].ToMoney();
        // The bill's own name stands unless a supplier is found below with a fiscal name that is
        // not blank.
        l.Nombre = f[2].ToString().trimmed();
        // The supplier's addresses, else the ledger account's (which must
        // exist).
        int desde = 10;
        // A supplier code of 0 or less names no supplier.
        if (!f[8].IsNull() && f[6].ToInt() > 0) {
            const QString fiscal = f[9].ToString().trimmed();
            if (!fiscal.isEmpty()) l.Nombre = fiscal;
        } else {
            if (f[15].IsNull()) NoExiste(f[7].ToString().trimmed(), "ZEVCuentas");
            desde = 16;
        }
        // The supplier and the ledger account list their address columns in the same order, so one
        // start index serves both: from 10 the country is f[14], from 16 it is f[20]. A change to
        // the columns of kSqlLineas must keep the two blocks parallel and correct both indexes.
        l.Domicilio = (f[desde].ToString() + u' ' + f[desde + 1].ToString()).trimmed();
        l.Poblacion = f[desde + 2].ToString().trimmed();
        l.CPostal = f[desde + 3].ToString().trimmed();
        // A blank country counts as Spain; others are put in upper case.
        const QString pais = f[desde + 4].ToString().trimmed().toUpper();
        l.Pais = pais.isEmpty() ? QStringLiteral("ES") : pais;
        l.IBAN = f[4].ToString().trimmed();
        l.BIC = f[5].ToString().trimmed();
        l.Concepto = documento + QStringLiteral(" - ") + empresa.Nombre;
        // A bill without a document is referred to by its number, so the reference is not left
        // blank.
        l.Referencia = documento.isEmpty() ? f[0].ToString() : documento;
    }
}

// Validates before asking for a folder, so nothing is written if the user stops at the incidents.
// An empty result means no file was made: the user stopped, cancelled the folder, or the
// PedirCarpeta hook is not set. The remittance's state is neither checked nor changed.
QString TpcRemesasPagos::GenerarArchivoBancario(const QString& numero)
{
    portfolio::TCSBNorma34SEPA archivo;
    Rellenar(numero, archivo);
    if (!portfolio::ContinuarConIncidencias(archivo.Validar(), MostrarIncidencias)) return QString();
    QString carpeta;
    if (!PedirCarpeta || !PedirCarpeta(carpeta)) return QString();
    const QString nombre = archivo.GenerarFichero(carpeta);
    if (ArchivoGenerado) ArchivoGenerado(nombre);
    return nombre;
}

// Posts a processed remittance and returns the entry's number, or 0 when it is not in state 1 or
// no date is accepted. The date is asked before the transaction opens, so the dialog does not hold
// it open.
int TpcRemesasPagos::Contabilizar(const QString& numero)
{
    ComprobarDerechos(false);
    const TRemesaPagos r = Leer(numero);
    if (r.Estado != 1) return 0;
    // The payment date is only the proposal; the accepted date goes both to the entry and to the
    // bills' FechaCobroPago.
    QDate fecha = r.FechaPago;
    if (!PedirFechaAsiento || !PedirFechaAsiento(fecha)) return 0;
    TAsientoPago asiento(nullptr, &m_connection);
    asiento.Banco = r.Banco;
    asiento.Fecha = fecha;
    asiento.EsRemesa = true;
    asiento.BancoPorEfecto = true;
    asiento.Documento = numero;
    int resultado = 0;
    RunInTransaction(m_connection, [&] {
        // The bills are read inside the transaction that marks and posts them.
        const QList<int> efectos = Efectos(numero);
        for (int e : efectos) asiento.Efectos << QString::number(e);
        KxPreparedExecute(m_connection, kSqlPagar,
                          {{QStringLiteral("ESTADO"), Variant(3)},
                           {QStringLiteral("FECHA"), Variant(fecha)},
                           {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                           {QStringLiteral("REMESA"), Variant(numero)}});
        asiento.Contabilizar();
        resultado = asiento.Resultado.Numero;
        // Comes after the posting because the year and number of the entry are known only then.
        // They are the link DesContabilizar later uses to delete it.
        KxPreparedExecute(m_connection, kSqlAsientoRemesa,
                          {{QStringLiteral("ESTADO"), Variant(2)},
                           {QStringLiteral("EJERCICIO"), Variant(static_cast<int>(asiento.Resultado.Ejercicio))},
                           {QStringLiteral("ASIENTO"), Variant(asiento.Resultado.Numero)},
                           {QStringLiteral("AHORA"), Variant(CurrentDateTime())},
                           {QStringLiteral("OPERADOR"), Variant(CurrentUserNumber())},
                           {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                           {QStringLiteral("NUMERO"), Variant(numero)}});
    });
    return resultado;
}

// The reverse of Contabilizar: bills from 3 to 2, entry deleted, remittance from 2 to 1 with its
// link cleared. Needs the delete right as well as the edit right, and does nothing in another
// state.
void TpcRemesasPagos::DesContabilizar(const QString& numero)
{
    ComprobarDerechos(true);
    RunInTransaction(m_connection, [&] {
        const TRemesaPagos r = Leer(numero);
        if (r.Estado != 2) return;
        TAsientoPago asiento(nullptr, &m_connection);
        for (const VariantList& f : KxPreparedRows(m_connection, kSqlEfectos,
                                                   {{QStringLiteral("EMPRESA"), Variant(m_empresa)},
                                                    {QStringLiteral("REMESA"), Variant(numero)}})) {
            // One bill not in state 3 stops the whole operation. The loop runs before the first
            // write, so at that point nothing has been changed.
            if (f[2].ToInt() != 3)
                throw EStop(QStringLiteral("Error: El efecto ") + f[1].ToString().trimmed() +
                            QStringLiteral(" No esta conatbilizado"));
            asiento.Efectos << f[0].ToString();
        }
        KxPreparedExecute(m_connection, kSqlPagar,
                          {{QStringLiteral("ESTADO"), Variant(2)},
                           {QStringLiteral("FECHA"), Variant()},
                           {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                           {QStringLiteral("REMESA"), Variant(numero)}});
        // Without a linked entry there is nothing to delete, yet the states still go back.
        if (r.AsientoNumero > 0) asiento.Anular(m_empresa, r.AsientoEjercicio, r.AsientoNumero);
        KxPreparedExecute(m_connection, kSqlAsientoRemesa,
                          {{QStringLiteral("ESTADO"), Variant(1)},
                           {QStringLiteral("EJERCICIO"), Variant()},
                           {QStringLiteral("ASIENTO"), Variant()},
                           {QStringLiteral("AHORA"), Variant(CurrentDateTime())},
                           {QStringLiteral("OPERADOR"), Variant(CurrentUserNumber())},
                           {QStringLiteral("EMPRESA"), Variant(m_empresa)},
                           {QStringLiteral("NUMERO"), Variant(numero)}});
    });
}

// Runs the whole way from draft to posted, but each step commits by itself. If the user declines
// the posting date, the result is 0 while the remittance stays in state 1 with its bills settled;
// Contabilizar can then be called on its own.
int TpcRemesasPagos::Procesar(const QString& numero)
{
    if (Leer(numero).Estado != 0) return 0;
    if (!ConfirmYesNo(kConfirmaRemesa)) return 0;
    CambiarEstado(numero, 1);
    // A declined or cancelled file does not stop the posting.
    if (Leer(numero).Tipo > 0) GenerarArchivoBancario(numero);
    return Contabilizar(numero);
}

// Returns a processed or posted remittance to the draft; a draft is left alone without a question.
// A posted one needs a second confirmation, because its entry is deleted.
void TpcRemesasPagos::Retroceder(const QString& numero)
{
    const TRemesaPagos r = Leer(numero);
    if (r.Estado == 0) return;
    // Comes before the questions, so a user without the right is not asked to confirm. The delete
    // right is needed only when there is a posting to undo.
    ComprobarDerechos(r.Estado == 2);
    if (!ConfirmYesNo(kConfirmaBorrador)) return;
    if (r.Estado == 2 && !ConfirmYesNo(kConfirmaBorrarAsiento)) return;
    // A posted remittance goes down in two steps, 2 to 1 and then 1 to 0, its bills from 3 to 2 to
    // 1. The order matters: CambiarEstado alone would leave the entry and its link in place. The
    // outer transaction encloses both steps, which also open their own.
    RunInTransaction(m_connection, [&] {
        if (r.Estado == 2) DesContabilizar(numero);
        CambiarEstado(numero, 0);
    });
}

} // namespace treasury
