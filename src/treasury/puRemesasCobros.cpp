/*
 * Takes a collection remittance from draft (Estado 0) to processed (1) and posted (2), and back,
 * together with its bills. The header is edited through one TdcRemesasCobros component whose
 * events carry the rules set by InstalarReglas, while the bills are changed by direct statements
 * on Efectos. Lineas supplies the bills to the total, the bank files and the posting. Procesar and
 * Retroceder ask the questions and chain the steps. Those steps write inside Transaccion, and
 * m_ocupado lets them edit a remittance that is no longer a draft.
 */
#include "treasury/puRemesasCobros.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/dmCSB.h"
#include "portfolio/dmCSB_SEPA.h"
#include "portfolio/dmEfectos.h"
#include "portfolio/ficherosBancarios.h"
#include "treasury/qzAsientoCarteraVentas.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace treasury {

// The %s stands for the label of the earlier date field. BeforePost replaces it by hand, since
// QString::arg does not recognise that mark.
const QString kFechaInferior = QStringLiteral("El valor de este campo no puede ser inferior al campo %s");
const QString kNumeroInexistente = QStringLiteral("Numero Inexistente: ");

namespace {

// The busy flag set while the process changes the remittance's state.
struct TOcupado {
    bool& flag;
    // The value found is put back, not a plain false, so that a guard inside another one does not
    // end the outer one's permission early. The destructor does this on exceptions too.
    bool antes;
    explicit TOcupado(bool& f) : flag(f), antes(f) { flag = true; }
    ~TOcupado() { flag = antes; }
};

// The counter of the collection remittances.
constexpr uint8_t kContadorRemesasCobros = 16;

// The bills a remittance takes with one statement.
constexpr int kEfectosPorLote = 500;

using Params = QHash<QString, Variant>;

// A database null comes out as an empty text here and as an invalid QDate from FechaR, which the
// code below tests with isValid().
QString TextoR(const Variant& v) { return v.IsEmpty() ? QString() : v.ToString().trimmed(); }
QDate FechaR(const Variant& v) { return v.IsEmpty() ? QDate() : v.ToDateTime().date(); }

// The bills of a remittance with their customer, its country's fiscal
// code, and the ledger account with its country's: one query.
const QString kLineas = QStringLiteral(
    "SELECT e.Numero, e.Documento, e.NumeroVto, e.TipoEfecto, e.Cuenta, e.Nombre, e.CCC, e.Swift, e.FechaFra, "
    "e.FechaVto, e.ImportePdte, e.Cancelado, e.Comentario, e.SEPA_TipoMandato, e.SEPA_ReferenciaMandato, "
    "e.SEPA_FechaFirmaMandato, e.SEPA_TipoPago, e.SEPA_TipoAdeudo, e.SEPA_Sufijo, "
    "c.Codigo, c.NombreFiscal, c.DirFiscal1, c.DirFiscal2, c.CPostal, c.Poblacion, c.Pais, pc.CodigoFiscal, "
    "z.Cuenta, z.DirFiscal1, z.DirFiscal2, z.CPostal, z.Poblacion, z.Pais, pz.CodigoFiscal "
    "FROM Efectos e "
    "LEFT JOIN Clientes c ON c.Empresa = e.Empresa AND c.Codigo = e.ClienteProveedor AND e.ClienteProveedor > 0 "
    "LEFT JOIN Paises pc ON pc.Codigo = c.Pais "
    "LEFT JOIN ZEVCuentas z ON z.Empresa = e.Empresa AND z.Cuenta = e.Cuenta "
    "LEFT JOIN Paises pz ON pz.Codigo = z.Pais "
    "WHERE e.Empresa = :EMPRESA AND e.Remesa = :REMESA AND e.Cartera = 0 ORDER BY e.FechaVto, e.Numero");

} // namespace

// A bill without a country counts as Spanish. Otherwise the country's fiscal code is preferred and
// the country's own code is the fallback: "fr" without a fiscal code gives FR, "GR" with the
// fiscal code EL gives EL.
QString CodigoPaisISO(const QString& pais, const QString& codigoFiscal)
{
    if (pais.trimmed().isEmpty()) return QStringLiteral("ES");
    const QString fiscal = codigoFiscal.trimmed().toUpper();
    return fiscal.isEmpty() ? pais.trimmed().toUpper() : fiscal;
}

TpuRemesaCobros::TpuRemesaCobros(TkxConnection& connection, portfolio::TdcRemesasCobros* remesas)
    : m_connection(connection), m_remesas(remesas)
{
    // Without a component from the caller the object makes one and owns it through m_propio; a
    // component handed in stays the caller's.
    if (!m_remesas) {
        m_propio = std::make_unique<portfolio::TdcRemesasCobros>(nullptr, &connection);
        m_remesas = m_propio.get();
    }
    // The handlers hold this object, so it has to outlive any use of a component handed in. They
    // also replace whatever the dataset had in the events they use.
    InstalarReglas();
}

TpuRemesaCobros::~TpuRemesaCobros() = default;

portfolio::TdcRemesasCobros& TpuRemesaCobros::Remesas() { return *m_remesas; }

int TpuRemesaCobros::Empresa() const
{
    // The company of the record at hand goes first, so that the statements on the bills match the
    // remittance even when another company is open.
    const TField* empresa = m_remesas->GetCompanyField();
    return empresa && !empresa->IsNull() ? empresa->AsInteger() : CurrentCompany();
}

// Moves the component to that remittance, or returns false when there is none. Estado, Tipo and
// the steps below work on the record loaded here.
bool TpuRemesaCobros::Cargar(const QString& numero) { return m_remesas->SelectByPK(Variant(numero.trimmed())); }

QString TpuRemesaCobros::Numero() const { return m_remesas->FieldByName(QStringLiteral("Numero"))->AsString(); }
int TpuRemesaCobros::Estado() const { return m_remesas->FieldByName(QStringLiteral("Estado"))->AsInteger(); }
int TpuRemesaCobros::Tipo() const { return m_remesas->FieldByName(QStringLiteral("Tipo"))->AsInteger(); }

QString TpuRemesaCobros::Nueva(const QString& banco, int tipo, const QDate& fecha, const QDate& fechaDescuento, int serie)
{
    // The number is drawn in the insert's transaction: a failed insert
    // leaves no gap.
    RunInTransaction(m_connection, [&] {
        // Appending runs OnNewRecord, whose defaults (series 1, today) are then replaced by the
        // values given. Numero is not set here: BeforePost draws it during Post.
        m_remesas->AppendRecord();
        try {
            const auto f = [&](const char* name) { return m_remesas->FieldByName(QString::fromLatin1(name)); };
            f("Serie")->SetAsInteger(serie);
            f("Banco")->SetAsString(banco);
            f("Tipo")->SetAsInteger(tipo);
            f("Fecha")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
            // A null discount date makes BeforePost skip its date check and leaves the collection
            // date to each bill's due date in LlenarSEPA.
            if (fechaDescuento.isValid())
                f("FechaDescuento")->SetAsDateTime(QDateTime(fechaDescuento, QTime(0, 0)));
            else
                f("FechaDescuento")->Clear();
            m_remesas->Post();
        } catch (...) {
            if (m_remesas->GetState() == TDataSetState::Insert) m_remesas->Cancel();
            throw;
        }
    });
    // Read back as stored, for the edits that follow.
    const QString numero = Numero();
    Cargar(numero);
    return numero;
}

void TpuRemesaCobros::InstalarReglas()
{
    TDataSet* ds = m_remesas->DataSet();
    const auto f = [this](const char* name) { return m_remesas->FieldByName(QString::fromLatin1(name)); };
    ds->OnNewRecord = [f](TDataSet*) {
        f("Serie")->SetAsInteger(1);
        f("Fecha")->SetAsDateTime(QDateTime(CurrentDateTime().date(), QTime(0, 0)));
        // What the database would fill in, so that the saved record is the
        // one shown and the next edit finds it.
        f("Estado")->SetAsInteger(0);
        f("LibreNumerico1")->SetAsCurrency(Money());
    };
    ds->BeforePost = [this, f](TDataSet* d) {
        // A number filled in beforehand is kept; an empty one is drawn at the last moment, when
        // the record is about to be inserted.
        if (d->State() == TDataSetState::Insert && f("Numero")->AsString().trimmed().isEmpty()) AsignarNumero();
        const TField* descuento = f("FechaDescuento");
        // Equal dates pass: a remittance of 10 March may be discounted on 10 March but not on 9
        // March.
        if (!descuento->IsNull() && f("Fecha")->AsDateTime() > descuento->AsDateTime())
            RaiseFieldError(descuento, QString(kFechaInferior).replace(QStringLiteral("%s"), f("Fecha")->DisplayLabel()));
    };
    ds->BeforeEdit = [this, f](TDataSet*) {
        // A draft may be edited freely. Beyond that, the edit goes through while a step of this
        // class holds m_ocupado or when the PermitirEdicion hook agrees; without a hook it is
        // refused by an EAbort with no text.
        if (f("Estado")->AsInteger() == 0 || m_ocupado) return;
        if (PermitirEdicion && PermitirEdicion()) return;
        throw EAbort(QString());
    };
    ds->BeforeDelete = [this, f](TDataSet*) {
        // The refusal has to come before the statement below, or a processed remittance would lose
        // its bills although its own delete is stopped.
        if (f("Estado")->AsInteger() != 0) throw EAbort(QString());
        // The bills of a draft are set free with it (in the delete's
        // transaction when the caller holds one).
        KxPreparedExecute(m_connection,
                          QStringLiteral("UPDATE Efectos SET Remesa = NULL WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 0"),
                          {{QStringLiteral("EMPRESA"), Variant(Empresa())}, {QStringLiteral("REMESA"), Variant(Numero())}});
    };
}

void TpuRemesaCobros::AsignarNumero()
{
    TField* serie = m_remesas->FieldByName(QStringLiteral("Serie"));
    // The counter is drawn by series and date, so a zero series is refused first. Outside an
    // insert nothing more happens, which keeps the number of a stored remittance from changing.
    if (serie->AsInteger() == 0) RaiseFieldError(serie, QStringLiteral("No puede quedarse sin rellenar."));
    if (m_remesas->GetState() != TDataSetState::Insert) return;
    masters::TdcContadores contadores(nullptr, &m_connection);
    m_remesas->FieldByName(QStringLiteral("Numero"))
        ->SetAsString(contadores.GetNextNumber(kContadorRemesasCobros, serie->AsInteger(),
                                               m_remesas->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date()));
}

QList<TLineaRemesaCobro> TpuRemesaCobros::Lineas()
{
    const QDate fecha = m_remesas->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    const TField* descuento = m_remesas->FieldByName(QStringLiteral("FechaDescuento"));
    // The days of each bill run from the discount date, or from the remittance's own date when
    // there is none.
    const QDate desde = descuento->IsNull() ? fecha : descuento->AsDateTime().date();
    QList<TLineaRemesaCobro> out;
    const QList<VariantList> rows =
        KxPreparedRows(m_connection, kLineas, {{QStringLiteral("EMPRESA"), Variant(Empresa())}, {QStringLiteral("REMESA"), Variant(Numero())}});
    out.reserve(rows.size());
    for (const VariantList& v : rows) {
        TLineaRemesaCobro l;
        // The columns are read by position, so a change to the SELECT list of kLineas has to be
        // matched here.
        l.Numero = v.at(0).ToInt();
        l.Documento = TextoR(v.at(1));
        l.NumeroVto = v.at(2).ToInt();
        l.TipoEfecto = TextoR(v.at(3));
        l.Cuenta = TextoR(v.at(4));
        l.Nombre = TextoR(v.at(5));
        l.CCC = TextoR(v.at(6));
        l.BIC = TextoR(v.at(7));
        l.FechaFra = FechaR(v.at(8));
        l.FechaVto = FechaR(v.at(9));
        // From 10 March to a due date of 25 March this gives 15; a bill already due gives a
        // negative number, and one without a due date 0.
        l.Dias = l.FechaVto.isValid() && desde.isValid() ? static_cast<int>(desde.daysTo(l.FechaVto)) : 0;
        l.ImportePdte = v.at(10).ToMoney();
        l.Cancelado = v.at(11).ToInt();
        l.Comentario = TextoR(v.at(12));
        l.TipoMandato = v.at(13).ToInt();
        l.ReferenciaMandato = TextoR(v.at(14));
        l.FechaFirmaMandato = FechaR(v.at(15));
        l.TipoPago = v.at(16).ToInt();
        l.TipoAdeudo = TextoR(v.at(17));
        l.Sufijo = TextoR(v.at(18));
        l.NombreDeudor = l.Nombre;
        // Column 19 is the customer's code, null when the join found no customer. The customer's
        // fiscal name and address win. Failing that, the ledger account (column 27) gives the
        // address alone and the name stays the bill's own. With neither, the address is empty and
        // the country Spain.
        if (!v.at(19).IsEmpty()) {
            if (!TextoR(v.at(20)).isEmpty()) l.NombreDeudor = TextoR(v.at(20));
            l.Domicilio = (TextoR(v.at(21)) + u' ' + TextoR(v.at(22))).trimmed();
            l.CPostal = TextoR(v.at(23));
            l.Poblacion = TextoR(v.at(24));
            l.Pais = CodigoPaisISO(TextoR(v.at(25)), TextoR(v.at(26)));
        } else if (!v.at(27).IsEmpty()) {
            l.Domicilio = (TextoR(v.at(28)) + u' ' + TextoR(v.at(29))).trimmed();
            l.CPostal = TextoR(v.at(30));
            l.Poblacion = TextoR(v.at(31));
            l.Pais = CodigoPaisISO(TextoR(v.at(32)), TextoR(v.at(33)));
        } else {
            l.Pais = QStringLiteral("ES");
        }
        out << l;
    }
    return out;
}

Money TpuRemesaCobros::Total()
{
    Money total;
    // The bills are read again at each call, so one just added or excluded counts at once.
    for (const TLineaRemesaCobro& l : Lineas()) total += l.ImportePdte;
    return total;
}

void TpuRemesaCobros::Transaccion(const std::function<void()>& work)
{
    // Kept before the work starts, because after a failure the component may no longer stand on
    // the remittance.
    const QString numero = Numero();
    // A nested call leaves the reload to the outermost one: while the outer transaction is open
    // its rollback has not happened yet, and a read would still see the changes.
    const bool propia = !m_connection.InTransaction();
    try {
        RunInTransaction(m_connection, work);
    } catch (...) {
        // What the rolled-back transaction wrote is gone: the remittance is
        // read again as the database keeps it.
        if (propia && !numero.isEmpty()) Cargar(numero);
        throw;
    }
}

void TpuRemesaCobros::Comprobar(bool borrar) const
{
    // A refusal raises, so the steps call this before they write anything.
    CheckDataAction(TkxDataAction::Edit, m_remesas->DataSet(), Empresa());
    // Deleting the entry asks what the entry window asks: the user's
    // delete right.
    if (borrar) CheckDataAction(TkxDataAction::Delete, m_remesas->DataSet(), Empresa());
}

void TpuRemesaCobros::Guardar(const std::function<void()>& cambios)
{
    // Edit stays outside the try: if BeforeEdit refuses, there is no open edit to cancel. After a
    // failed Post the pending values are dropped, so that the component is not left in edit state.
    m_remesas->Edit();
    try {
        cambios();
        m_remesas->Post();
    } catch (...) {
        if (m_remesas->GetState() == TDataSetState::Edit) m_remesas->Cancel();
        throw;
    }
}

void TpuRemesaCobros::AnadirEfectos(const QList<int>& efectos)
{
    // Bills join drafts alone, because processing writes the state and the bank into the bills
    // held at that moment and would not reach a later one.
    if (Estado() != 0) throw EStop(QStringLiteral("La Remesa no está en Borrador: ") + Numero());
    const QString remesa = Numero();
    const int empresa = Empresa();
    // Taken in the order of their numbers: two desktops adding overlapping
    // bills wait for each other instead of locking each other out.
    QList<int> orden = efectos;
    std::sort(orden.begin(), orden.end());
    // In batches of a fixed size (the list padded with nulls, so that one
    // prepared statement serves every batch): each batch's bills are read
    // and locked in number order, checked in that order (a bill taken only
    // while no remittance holds it: two desktops adding one bill at once
    // cannot both have it), then taken by one statement.
    const auto lista = [] {
        QStringList n;
        // Gives ":N0, :N1, ... :N499", the names that the batch loop fills in as N0 to N499.
        for (int i = 0; i < kEfectosPorLote; ++i) n << QStringLiteral(":N%1").arg(i);
        return n.join(QStringLiteral(", "));
    }();
    const QString leer = QStringLiteral("SELECT Numero, Documento, Remesa FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = 0 "
                                        "AND Numero IN (%1) ORDER BY Numero")
                             .arg(lista) +
                         m_connection.Dialect().ForUpdate();
    const QString tomar = QStringLiteral("UPDATE Efectos SET Remesa = :REMESA WHERE Empresa = :EMPRESA AND Cartera = 0 "
                                         "AND Numero IN (%1)")
                              .arg(lista);
    Transaccion([&] {
        // 1200 bills go in three batches of 500, 500 and 200, the last one with 300 nulls, which
        // match no row in an IN list. An error in a late batch undoes the earlier ones too, as
        // they share the transaction.
        for (qsizetype desde = 0; desde < orden.size(); desde += kEfectosPorLote) {
            const QList<int> lote = orden.mid(desde, kEfectosPorLote);
            Params p{{QStringLiteral("EMPRESA"), Variant(empresa)}};
            for (int i = 0; i < kEfectosPorLote; ++i)
                p.insert(QStringLiteral("N%1").arg(i), i < lote.size() ? Variant(lote.at(i)) : Variant());
            QHash<int, VariantList> filas;
            for (const VariantList& f : KxPreparedRows(m_connection, leer, p)) filas.insert(f.at(0).ToInt(), f);
            // Catches a number repeated within the batch, where the row was read before the update
            // and still shows no remittance. Repeats split over two batches, say at positions 499
            // and 500 of the sorted list, are caught by the read itself: the first batch has
            // already written the remittance into that row.
            QSet<int> vistos;
            for (int efecto : lote) {
                const auto f = filas.constFind(efecto);
                // A bill of the other portfolio ends up here as well, since the read is limited to
                // Cartera 0.
                if (f == filas.cend()) throw EkxDCRecordNotFound(QStringLiteral("No existe el Efecto: ") + QString::number(efecto));
                const QString tiene = TextoR(f->at(2));
                // A bill named twice is held by this remittance the second time.
                const QString enRemesa = vistos.contains(efecto) ? remesa : tiene;
                if (!enRemesa.isEmpty())
                    throw EStop(QStringLiteral("El Efecto ") + TextoR(f->at(1)) + QStringLiteral(" ya está en la Remesa: ") + enRemesa);
                vistos.insert(efecto);
            }
            p.insert(QStringLiteral("REMESA"), Variant(remesa));
            KxPreparedExecute(m_connection, tomar, p);
        }
        // No field is changed, yet the header is edited and posted, so that its BeforeEdit and
        // BeforePost rules run in the same transaction as the change of its bills.
        Guardar([] {});
    });
}

void TpuRemesaCobros::ExcluirEfecto(int efecto)
{
    if (Estado() != 0) throw EStop(QStringLiteral("La Remesa no está en Borrador: ") + Numero());
    Transaccion([&] {
        // The condition on Remesa leaves alone a bill held by another remittance or by none; no
        // error is raised in that case.
        KxPreparedExecute(m_connection,
                          QStringLiteral("UPDATE Efectos SET Remesa = NULL WHERE Empresa = :EMPRESA AND Numero = :NUMERO "
                                         "AND Remesa = :REMESA AND Cartera = 0"),
                          {{QStringLiteral("EMPRESA"), Variant(Empresa())},
                           {QStringLiteral("NUMERO"), Variant(efecto)},
                           {QStringLiteral("REMESA"), Variant(Numero())}});
        Guardar([] {});
    });
}

void TpuRemesaCobros::Borrar()
{
    if (Estado() != 0) throw EStop(QStringLiteral("La Remesa no está en Borrador: ") + Numero());
    // The transaction makes one unit of the delete and the statement in BeforeDelete that frees
    // the bills.
    Transaccion([&] { m_remesas->Delete(); });
}

// The bills' states run one ahead of the remittance's: its 0, 1 and 2 go with their 1, 2 and 3.
// This method covers 0 and 1. State 2 belongs to Contabilizar, which makes the entry; passed here
// it would change the header alone.
void TpuRemesaCobros::CambiarEstado(int estado)
{
    TOcupado ocupado(m_ocupado);
    // Tested before the right, so that a call with nothing to change is not refused.
    if (Estado() == estado) return;
    Comprobar(false);
    const QString banco = m_remesas->FieldByName(QStringLiteral("Banco"))->AsString();
    Transaccion([&] {
        // The header goes first. If a statement on the bills fails afterwards, the rollback takes
        // this change back and Transaccion reloads the record.
        Guardar([&] { m_remesas->FieldByName(QStringLiteral("Estado"))->SetAsInteger(estado); });
        Params p{{QStringLiteral("EMPRESA"), Variant(Empresa())}, {QStringLiteral("REMESA"), Variant(Numero())}};
        const QString donde = QStringLiteral(" WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 0");
        // Processing counts the bills as settled at this moment, although the money is recorded
        // later, when Contabilizar writes FechaCobroPago.
        if (estado == 1) {
            p.insert(QStringLiteral("BANCO"), Variant(banco));
            p.insert(QStringLiteral("FECHA"), Variant(CurrentDateTime()));
            KxPreparedExecute(m_connection, QStringLiteral("UPDATE Efectos SET Estado = 2, Banco = :BANCO") + donde, p);
            KxPreparedExecute(m_connection,
                              QStringLiteral("UPDATE Efectos SET Cancelado = 1, FechaCancel = :FECHA, MedioCobroPago = 0") + donde, p);
        } else if (estado == 0) {
            // Takes back what processing wrote. MedioCobroPago returns to null and not to 0,
            // because 0 is the value that marks a bill settled by a remittance here.
            KxPreparedExecute(m_connection, QStringLiteral("UPDATE Efectos SET Estado = 1, Banco = ''") + donde, p);
            KxPreparedExecute(m_connection,
                              QStringLiteral("UPDATE Efectos SET Cancelado = 0, FechaCancel = NULL, MedioCobroPago = NULL") + donde, p);
        }
    });
}

namespace {

// The remittance's bank: CCC, Swift, RemesaSufijo, CuentaRiesgoCedente,
// IdentificadorCedente.
VariantList Banco(TkxConnection& connection, int empresa, const QString& banco)
{
    const QList<VariantList> rows = KxPreparedRows(
        connection,
        QStringLiteral("SELECT CCC, Swift, RemesaSufijo, CuentaRiesgoCedente, IdentificadorCedente FROM Bancos "
                       "WHERE Empresa = :EMPRESA AND Codigo = :CODIGO"),
        {{QStringLiteral("EMPRESA"), Variant(empresa)}, {QStringLiteral("CODIGO"), Variant(banco)}});
    // The callers index the columns without checking, so a missing bank stops here with its code
    // in the message.
    if (rows.isEmpty()) throw EkxDCRecordNotFound(QStringLiteral("No existe el Banco: ") + banco);
    return rows.first();
}

// The company's name and NIF.
QStringList EmpresaPresentadora(TkxConnection& connection, int empresa)
{
    const QList<VariantList> rows = KxPreparedRows(connection, QStringLiteral("SELECT Nombre, NIF FROM Empresa WHERE ID = :EMPRESA"),
                                                   {{QStringLiteral("EMPRESA"), Variant(empresa)}});
    // Two entries are returned even without a row, since the callers take at(0) and at(1)
    // directly.
    if (rows.isEmpty()) return {QString(), QString()};
    return {TextoR(rows.first().at(0)), TextoR(rows.first().at(1))};
}

QString Concepto(const TLineaRemesaCobro& l)
{
    // Document A-12 due on 5 March 2024 gives "FACTURA A-12 - VTO 05-03-24".
    return QStringLiteral("FACTURA ") + l.Documento + QStringLiteral(" - VTO ") + l.FechaVto.toString(QStringLiteral("dd-MM-yy"));
}

} // namespace

void TpuRemesaCobros::LlenarSEPA(portfolio::TCSBRemesaSEPA& sepa)
{
    const int tipo = Tipo();
    sepa.Clear();
    // Types 1 and 5 share scheme 1, types 2 and 6 scheme 2, and the others take 0. Types up to 2
    // are written as XML and the higher ones as text, so 1 and 5 have the same scheme in two
    // formats.
    sepa.Esquema = (tipo == 1 || tipo == 5) ? 1 : (tipo == 2 || tipo == 6) ? 2 : 0;
    sepa.FormatoXML = tipo <= 2;
    const QDate fecha = m_remesas->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    const TField* descuento = m_remesas->FieldByName(QStringLiteral("FechaDescuento"));
    const QDate cobro = descuento->IsNull() ? QDate() : descuento->AsDateTime().date();
    sepa.FechaPresentacion = fecha;
    sepa.FechaCobro = cobro;
    // Without a discount date there is no common collection date and each line gets its own. With
    // a presentation on 10 March, a bill due on the 25th is collected on the 25th, and one due on
    // the 1st on the 10th.
    sepa.SinFechaCobro = !cobro.isValid();
    const QStringList empresa = EmpresaPresentadora(m_connection, Empresa());
    sepa.NombrePresentador = empresa.at(0);
    sepa.SetNIFPresentador(empresa.at(1));
    const masters::TqzParametrosEmpresa parametros(&m_connection, Empresa());
    sepa.PoblacionPresentador = parametros.GetPoblacion();
    sepa.DomicilioPresentador = parametros.GetDomicilioFiscal();
    sepa.CPostalPresentador = parametros.GetCPostal();
    sepa.PaisPresentador = QStringLiteral("ES");
    const VariantList banco = Banco(m_connection, Empresa(), m_remesas->FieldByName(QStringLiteral("Banco"))->AsString());
    sepa.IBANPresentador = TextoR(banco.at(0));
    sepa.BICPresentador = TextoR(banco.at(1));
    sepa.Sufijo = TextoR(banco.at(2));
    for (const TLineaRemesaCobro& l : Lineas()) {
        portfolio::TCSBRemesaSEPALin& s = sepa.Add();
        s.Nombre = l.NombreDeudor;
        s.IBAN = l.CCC;
        s.BIC = l.BIC;
        s.Domicilio = l.Domicilio;
        s.CPostal = l.CPostal;
        s.Poblacion = l.Poblacion;
        s.Pais = l.Pais;
        s.Importe = l.ImportePdte;
        s.Documento = l.Documento;
        s.NumeroVto = l.NumeroVto;
        // A due date before the presentation is collected on the
        // presentation date.
        s.FechaCobro = cobro.isValid() ? cobro : std::max(l.FechaVto, fecha);
        s.Concepto = Concepto(l);
        s.ReferenciaMandato = l.ReferenciaMandato;
        // A bill without a signing date or a debit type still goes out with both filled in: this
        // fixed date, and RCUR, the SEPA code of a recurring debit.
        s.FechaFirmaMandato = l.FechaFirmaMandato.isValid() ? l.FechaFirmaMandato : QDate(2009, 10, 31);
        s.TipoAdeudo = l.TipoAdeudo.isEmpty() ? QStringLiteral("RCUR") : l.TipoAdeudo;
    }
}

void TpuRemesaCobros::LlenarCSB(portfolio::TCSBRemesa& csb)
{
    csb.Clear();
    // GenerarArchivoBancario brings types 7 and 8 here, so this flag is what tells them apart.
    csb.Norma58 = Tipo() == 8;
    csb.RegistrosOpcionales = true;
    csb.NumeroRemesa = Numero();
    csb.FechaPresentacion = m_remesas->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    const TField* descuento = m_remesas->FieldByName(QStringLiteral("FechaDescuento"));
    csb.FechaCargo = descuento->IsNull() ? QDate() : descuento->AsDateTime().date();
    const QStringList empresa = EmpresaPresentadora(m_connection, Empresa());
    csb.NombrePresentador = empresa.at(0);
    csb.SetNIFPresentador(empresa.at(1));
    const masters::TqzParametrosEmpresa parametros(&m_connection, Empresa());
    csb.PoblacionPresentador = parametros.GetPoblacion();
    // The first two digits of a Spanish postal code are its province: 28013 gives 28.
    csb.CodigoProvincia = parametros.GetCPostal().left(2);
    const VariantList banco = Banco(m_connection, Empresa(), m_remesas->FieldByName(QStringLiteral("Banco"))->AsString());
    // The bank's account and the debtors' go through CuentaCSB for this file, while LlenarSEPA
    // passes on the stored account trimmed but otherwise unchanged.
    csb.CuentaPresentador = portfolio::CuentaCSB(TextoR(banco.at(0)));
    csb.Sufijo = TextoR(banco.at(2));
    csb.CuentaRiesgo = TextoR(banco.at(3));
    csb.IdentificadorCedente = TextoR(banco.at(4));
    for (const TLineaRemesaCobro& l : Lineas()) {
        portfolio::TCSBRemesaLin& c = csb.Add();
        c.Cuenta = l.Cuenta;
        c.Nombre = l.NombreDeudor;
        c.CuentaBancaria = portfolio::CuentaCSB(l.CCC);
        c.Domicilio = l.Domicilio;
        c.CPostal = l.CPostal;
        c.Poblacion = l.Poblacion;
        c.Importe = l.ImportePdte;
        c.Documento = l.Documento;
        c.NumeroVto = l.NumeroVto;
        c.FechaFactura = l.FechaFra;
        // The due date goes in as stored, even when it falls before the presentation; LlenarSEPA
        // moves such a date forward.
        c.FechaVto = l.FechaVto;
        c.Concepto = Concepto(l);
    }
}

QString TpuRemesaCobros::SufijoBanco()
{
    // A remittance whose bank does not exist raises an error here, whereas NombreBanco answers an
    // unknown code with an empty name.
    return TextoR(Banco(m_connection, Empresa(), m_remesas->FieldByName(QStringLiteral("Banco"))->AsString()).at(2));
}

QString TpuRemesaCobros::NombreBanco(const QString& banco)
{
    const QList<VariantList> rows =
        KxPreparedRows(m_connection, QStringLiteral("SELECT Nombre FROM Bancos WHERE Empresa = :EMPRESA AND Codigo = :CODIGO"),
                       {{QStringLiteral("EMPRESA"), Variant(Empresa())}, {QStringLiteral("CODIGO"), Variant(banco.trimmed())}});
    return rows.isEmpty() ? QString() : TextoR(rows.first().at(0));
}

bool TpuRemesaCobros::GenerarArchivoBancario(const QString& carpeta, QString* fichero)
{
    const int tipo = Tipo();
    // Type 3 has no bank file. That counts as done, so the caller can go on, and fichero keeps the
    // value it had.
    if (tipo == 3) return true;
    QString nombre;
    if (tipo == 7 || tipo == 8) {
        portfolio::TCSBRemesa csb;
        LlenarCSB(csb);
        // False is returned when the incidences are not accepted, before any file is written;
        // Procesar then ends without posting.
        if (!portfolio::ContinuarConIncidencias(csb.Validar())) return false;
        // The CSB object chooses the file's name and returns it. For SEPA the name is made in this
        // method, with the extension that goes with FormatoXML.
        nombre = csb.GenerarFichero(carpeta);
    } else {
        portfolio::TCSBRemesaSEPA sepa;
        LlenarSEPA(sepa);
        if (!portfolio::ContinuarConIncidencias(sepa.Validar())) return false;
        nombre = portfolio::NombreFicheroRemesa(carpeta, QStringLiteral("REMESA_"), Numero(),
                                                sepa.FormatoXML ? QStringLiteral(".xml") : QStringLiteral(".TXT"));
        sepa.GenerarFichero(nombre);
    }
    ShowMessageKind(QStringLiteral("Archivo Generado: ") + nombre, QString(), TMsgDlgType::mtInformation);
    if (fichero) *fichero = nombre;
    return true;
}

int TpuRemesaCobros::Contabilizar(const QDate& fecha, bool deudasPorEfectos)
{
    TOcupado ocupado(m_ocupado);
    Comprobar(false);
    // Posting starts from the processed state alone, so a second call on a posted remittance stops
    // here instead of making another entry.
    if (Estado() != 1) throw EStop(QStringLiteral("La Remesa no está Procesada: ") + Numero());
    const QList<TLineaRemesaCobro> lineas = Lineas();
    TAsientoCobro asiento(nullptr, &m_connection);
    asiento.Banco = m_remesas->FieldByName(QStringLiteral("Banco"))->AsString();
    asiento.Fecha = fecha;
    asiento.Remesa = Numero();
    asiento.FechaRemesa = fecha;
    asiento.Descuento = deudasPorEfectos;
    for (const TLineaRemesaCobro& l : lineas) asiento.Efectos << QString::number(l.Numero);
    Transaccion([&] {
        // The bills are marked first and the header is saved last, because the entry's year and
        // number are in Resultado once asiento.Contabilizar has run. An error at any point takes
        // back all of it.
        KxPreparedExecute(m_connection,
                          QStringLiteral("UPDATE Efectos SET Estado = 3, FechaCobroPago = :FECHA "
                                         "WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 0"),
                          {{QStringLiteral("EMPRESA"), Variant(Empresa())},
                           {QStringLiteral("REMESA"), Variant(Numero())},
                           {QStringLiteral("FECHA"), Variant(fecha)}});
        asiento.Contabilizar();
        Guardar([&] {
            m_remesas->FieldByName(QStringLiteral("Estado"))->SetAsInteger(2);
            m_remesas->FieldByName(QStringLiteral("AsientoEjercicio"))->SetAsInteger(asiento.Resultado.Ejercicio);
            m_remesas->FieldByName(QStringLiteral("AsientoNumero"))->SetAsInteger(asiento.Resultado.Numero);
        });
    });
    return asiento.Resultado.Numero;
}

void TpuRemesaCobros::DesContabilizar()
{
    TOcupado ocupado(m_ocupado);
    Comprobar(true);
    // Retroceder calls this for a processed remittance as well; there is no entry to undo then,
    // and the method leaves quietly.
    if (Estado() != 2) return;
    Transaccion([&] {
        TAsientoCobro asiento(nullptr, &m_connection);
        for (const TLineaRemesaCobro& l : Lineas()) {
            const QList<VariantList> estado =
                KxPreparedRows(m_connection, QStringLiteral("SELECT Estado FROM Efectos WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                               {{QStringLiteral("EMPRESA"), Variant(Empresa())}, {QStringLiteral("NUMERO"), Variant(l.Numero)}});
            // The state is read again inside the transaction. A bill that is no longer in state 3,
            // or has no row, stops the undo with its document before the entry is touched.
            if (estado.isEmpty() || estado.first().at(0).ToInt() != 3)
                throw EStop(QStringLiteral("Error: El efecto ") + l.Documento + QStringLiteral(" No esta conatbilizado"));
            asiento.Efectos << QString::number(l.Numero);
        }
        // The entry is found by the year and number that Contabilizar stored, so this has to come
        // before they are cleared below.
        asiento.Anular(Empresa(), m_remesas->FieldByName(QStringLiteral("AsientoEjercicio"))->AsInteger(),
                       m_remesas->FieldByName(QStringLiteral("AsientoNumero"))->AsInteger());
        // The bills return to state 2 and not to 1: the remittance is still processed, and they
        // keep their bank and their Cancelado until CambiarEstado(0).
        KxPreparedExecute(m_connection,
                          QStringLiteral("UPDATE Efectos SET Estado = 2, FechaCobroPago = NULL "
                                         "WHERE Empresa = :EMPRESA AND Remesa = :REMESA AND Cartera = 0"),
                          {{QStringLiteral("EMPRESA"), Variant(Empresa())}, {QStringLiteral("REMESA"), Variant(Numero())}});
        Guardar([&] {
            m_remesas->FieldByName(QStringLiteral("Estado"))->SetAsInteger(1);
            m_remesas->FieldByName(QStringLiteral("AsientoEjercicio"))->Clear();
            m_remesas->FieldByName(QStringLiteral("AsientoNumero"))->Clear();
        });
    });
}

void TpuRemesaCobros::Procesar(const TDialogosRemesaCobros& dialogos)
{
    if (Estado() != 0) return;
    if (!ConfirmYesNo(QStringLiteral("¿Confirma Remesa?"))) return;
    // This step is complete in itself, so the remittance stays processed when the user stops
    // later, at the file or at the posting.
    CambiarEstado(1);
    if (Tipo() != 3) {
        QString carpeta;
        // A cancelled folder skips the file and goes on to the posting, while declining the
        // incidences of a file ends the run.
        if (dialogos.Carpeta && dialogos.Carpeta(carpeta) && !GenerarArchivoBancario(carpeta)) return;
    }
    const TField* descuento = m_remesas->FieldByName(QStringLiteral("FechaDescuento"));
    // The discount date is the one proposed, or an invalid date when there is none; the hook may
    // change it and also sets deudas. Without a hook, or when it returns false, nothing is posted.
    QDate fecha = descuento->IsNull() ? QDate() : descuento->AsDateTime().date();
    bool deudas = false;
    if (!dialogos.Contabilizar || !dialogos.Contabilizar(fecha, deudas)) return;
    Contabilizar(fecha, deudas);
}

void TpuRemesaCobros::Retroceder()
{
    if (Estado() == 0) return;
    if (!ConfirmYesNo(QStringLiteral("¿Confirma pasar Remesa al Borrador?"))) return;
    // The second question is for a posted remittance, which will lose its entry. Both are asked
    // before the transaction starts, so that it does not stay open while the user decides.
    if (Estado() == 2 &&
        !ConfirmYesNo(QStringLiteral("Esta Remesa esta contabilizada, si confirma el retroceso se borrara el asiento. "
                                     "¿Desea Continuar?")))
        return;
    // A posted remittance goes from 2 through 1 to 0, and its bills from 3 through 2 to 1. The
    // outer transaction joins both steps: if CambiarEstado fails, the deletion of the entry is
    // undone too and the record is reloaded.
    Transaccion([&] {
        DesContabilizar();
        CambiarEstado(0);
    });
}

} // namespace treasury
