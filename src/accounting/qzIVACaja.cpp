/*
 * Keeps the cash-basis VAT movements of invoices in step with their bills: a collection adds a
 * row, an unpaid return adds one of opposite sign, an undo deletes one. Each operation finds the
 * bill's invoice or movement, and the adding ones take the next free line and store it in the
 * bill, which is how a later return or undo finds its row. Two data components and the row caches
 * in TDatos are shared by all of this. Preparar and PrepararAnulacion may fill those caches before
 * a run over many bills; without them each invoice or movement is read on its own with the same
 * result.
 */
#include "accounting/qzIVACaja.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancos.h"

#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace accounting {

namespace {

// The bases and quotas of an invoice, and what its movements took so far,
// with the last line given.
const QString kSqlBases = QStringLiteral(
    "SELECT Base, CuotaIVA, CuotaRE FROM ZEVFacturasIVA "
    "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO AND Numero = :NUMERO");
// Read by position: r[0] is the line, r[1] the base and r[2] the VAT. Anadir appends rows to the
// cache in this same order, so a change here must be made there too.
const QString kSqlMovimientos = QStringLiteral(
    "SELECT Lin, Base, IVA FROM ZEVFacturasIVACaja "
    "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO AND Numero = :NUMERO");

// The same for the invoices of one book and year, a list of numbers bound
// as one parameter, each row led by its invoice's number.
const QString kSqlBasesLista = QStringLiteral(
    "SELECT Numero, Base, CuotaIVA, CuotaRE FROM ZEVFacturasIVA "
    "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO AND %1");
// Preparar strips the leading number from each row, which leaves the layout of kSqlMovimientos.
const QString kSqlMovimientosLista = QStringLiteral(
    "SELECT Numero, Lin, Base, IVA FROM ZEVFacturasIVACaja "
    "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO AND Libro = :LIBRO AND %1");

// A null amount counts as zero in the sums.
Money Importe(const Variant& v) { return v.IsNull() ? Money() : v.ToMoney(); }

// The key of the invoice a bill belongs to; none when the bill names none.
struct TClaveFactura {
    // The company is not part of the key; the queries take it from CurrentCompany().
    int Ejercicio = 0;
    int Libro = 0;
    int Numero = 0;
};
std::optional<TClaveFactura> FacturaDelEfecto(const portfolio::TdcEfectos& efectos)
{
    // A number of 0 means no invoice, the same as null.
    const TField* numero = efectos.FieldByName(QStringLiteral("FraContableNumero"));
    if (numero->IsNull() || numero->AsInteger() == 0) return std::nullopt;
    return TClaveFactura{efectos.FieldByName(QStringLiteral("FraContableEjercicio"))->AsInteger(),
                         efectos.FieldByName(QStringLiteral("FraContableLibro"))->AsInteger(), numero->AsInteger()};
}

QHash<QString, Variant> Parametros(const TClaveFactura& clave)
{
    return {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
            {QStringLiteral("EJERCICIO"), Variant(clave.Ejercicio)},
            {QStringLiteral("LIBRO"), Variant(clave.Libro)},
            {QStringLiteral("NUMERO"), Variant(clave.Numero)}};
}

// The condition of the invoices of some numbers in each year and book:
// integers of the program, written into the text.
QString CondicionFacturas(const std::map<std::pair<int, int>, std::set<int>>& grupos)
{
    // With numbers 5 and 7 of 2023, book 1, and 2 of 2024, book 1, the text is ((Ejercicio = 2023
    // AND Libro = 1 AND Numero IN (5,7)) OR (Ejercicio = 2024 AND Libro = 1 AND Numero IN (2))).
    // An empty map would give "()", which is not valid SQL, so both callers return before that.
    QStringList condiciones;
    for (const auto& [grupo, numeros] : grupos) {
        QStringList lista;
        for (const int n : numeros) lista << QString::number(n);
        condiciones << QStringLiteral("(Ejercicio = %1 AND Libro = %2 AND Numero IN (%3))")
                           .arg(grupo.first)
                           .arg(grupo.second)
                           .arg(lista.join(u','));
    }
    // The outer parentheses keep the ORs inside the "Empresa = ... AND" that precedes them;
    // without them the second group on would match other companies.
    return u'(' + condiciones.join(QStringLiteral(" OR ")) + u')';
}

Variant ClaveMovimiento(const TClaveFactura& clave, int lin)
{
    return Variant(VariantList{Variant(clave.Ejercicio), Variant(clave.Libro), Variant(clave.Numero), Variant(lin)});
}

} // namespace

struct TqzZEVRegistrarMovimientoIVACaja::TDatos {
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcZEVFacturasCab> Facturas;
    std::unique_ptr<TdcZEVFacturasIVACaja> Movimientos;

    // What Preparar read: where each invoice asked for lies among the rows
    // of Facturas (0: it does not exist), and the bases and movements of
    // the cash-basis ones (rows as kSqlBases and kSqlMovimientos give them).
    using TClave = std::tuple<int, int, int>;
    static TClave Clave(const TClaveFactura& c) { return {c.Ejercicio, c.Libro, c.Numero}; }
    // A key missing here was never asked for and leads to a read of its own; a key with 0 is a
    // final answer and costs no query.
    std::map<TClave, int> filas;
    struct TLeidas {
        QList<VariantList> Bases, Movimientos;
    };
    // An entry with empty lists is also an answer: the invoice has no such rows. Anadir must keep
    // the movements current, because several bills of a run can belong to one invoice.
    std::map<TClave, TLeidas> leidas;
    // What PrepararAnulacion read: where each bill's last movement lies
    // among the rows of Movimientos (0: it does not exist).
    std::map<std::tuple<int, int, int, int>, int> movimientosLeidos;

    // A row that a read together found (`fila`, 0: the read found none):
    // false when there is none, true once the component stands on it and
    // `es` says it is still the one sought; nothing when it must be read
    // on its own (the component read again since, its rows moved).
    template <class Es>
    static std::optional<bool> EnFilaLeida(TkxDataComponent& componente, int fila, Es es)
    {
        // A closed component has no rows to stand on, so this comes before the 0 test and sends
        // the caller to a read of its own.
        if (!componente.GetActive()) return std::nullopt;
        if (fila == 0) return false;
        TDataSet* ds = componente.DataSet();
        ds->SetRecNo(fila);
        // The position alone proves nothing once the rows may have changed, so the key is compared
        // too.
        if (ds->RecNo() == fila && es()) return true;
        return std::nullopt;
    }
    bool EnFactura(const TClaveFactura& clave) const
    {
        return Facturas->FieldByName(QStringLiteral("Ejercicio"))->AsInteger() == clave.Ejercicio &&
               Facturas->FieldByName(QStringLiteral("Libro"))->AsInteger() == clave.Libro &&
               Facturas->FieldByName(QStringLiteral("Numero"))->AsInteger() == clave.Numero;
    }
    // Facturas() on the invoice; false when it does not exist.
    bool Seleccionar(const TClaveFactura& clave)
    {
        // Consecutive bills of one invoice stop here without moving or reading anything. The
        // emptiness test comes before EnFactura, which needs a current row.
        if (Facturas->GetActive() && !Facturas->IsEmpty() && EnFactura(clave)) return true;
        const auto fila = filas.find(Clave(clave));
        if (fila != filas.end()) {
            // Only an undecided answer falls through to the read below; a false is returned as it
            // is.
            if (const auto leida = EnFilaLeida(*Facturas, fila->second, [&] { return EnFactura(clave); })) return *leida;
        }
        // A read of its own replaces the rows read together.
        filas.clear();
        return Facturas->SelectByPK(
            Variant(VariantList{Variant(clave.Ejercicio), Variant(clave.Libro), Variant(clave.Numero)}));
    }
    // The bases and the movements so far of an invoice.
    QList<VariantList> Bases(const TClaveFactura& clave) const
    {
        const auto it = leidas.find(Clave(clave));
        return it != leidas.end() ? it->second.Bases : KxPreparedRows(*Connection, kSqlBases, Parametros(clave));
    }
    QList<VariantList> MovimientosDe(const TClaveFactura& clave) const
    {
        // From the cache this includes the movements Anadir has added since Preparar.
        const auto it = leidas.find(Clave(clave));
        return it != leidas.end() ? it->second.Movimientos : KxPreparedRows(*Connection, kSqlMovimientos, Parametros(clave));
    }
    TClaveFactura ClaveActual() const
    {
        return {Facturas->FieldByName(QStringLiteral("Ejercicio"))->AsInteger(),
                Facturas->FieldByName(QStringLiteral("Libro"))->AsInteger(),
                Facturas->FieldByName(QStringLiteral("Numero"))->AsInteger()};
    }
    int UltimaLinea(const TClaveFactura& clave) const
    {
        int lin = 0;
        for (const VariantList& r : MovimientosDe(clave)) lin = std::max(lin, r[0].ToInt());
        return lin;
    }
    // Appends a movement of the invoice and returns its line; a collection
    // or payment has its date checked first. A refused movement is not
    // left pending in the component.
    int Anadir(const TClaveFactura& clave, const QDate& fecha, Money importe, const TProporcionIVACaja& parte, int medio,
               const portfolio::TdcEfectos& efectos, const QString& comentario, bool comprobarFecha)
    {
        // The line is worked out before the append. The positions noted by PrepararAnulacion are
        // dropped because the new row changes the set they refer to.
        const int lin = UltimaLinea(clave) + 1;
        movimientosLeidos.clear();
        TdcZEVFacturasIVACaja& m = *Movimientos;
        m.AppendRecord();
        m.FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(clave.Ejercicio);
        m.FieldByName(QStringLiteral("Libro"))->SetAsInteger(clave.Libro);
        m.FieldByName(QStringLiteral("Numero"))->SetAsInteger(clave.Numero);
        m.FieldByName(QStringLiteral("Lin"))->SetAsInteger(lin);
        // An invalid date is stored as null; ComprobarFecha lets it through as well.
        m.FieldByName(QStringLiteral("Fecha"))->SetValue(fecha.isValid() ? Variant(QDateTime(fecha, QTime()))
                                                                         : Variant::Null());
        m.FieldByName(QStringLiteral("Importe"))->SetAsCurrency(importe);
        m.FieldByName(QStringLiteral("Base"))->SetAsCurrency(parte.Base);
        m.FieldByName(QStringLiteral("IVA"))->SetAsCurrency(parte.IVA);
        m.FieldByName(QStringLiteral("Medio"))->SetAsInteger(medio);
        m.FieldByName(QStringLiteral("IBAN"))->SetValue(efectos.FieldByName(QStringLiteral("CCC"))->Value());
        m.FieldByName(QStringLiteral("Efecto"))->SetAsInteger(efectos.FieldByName(QStringLiteral("Numero"))->AsInteger());
        if (!comentario.isEmpty()) m.FieldByName(QStringLiteral("Comentario"))->SetAsString(comentario);
        // The date check sits inside the try so that a refused date cancels the appended record
        // just as a failed Post does.
        try {
            if (comprobarFecha) ComprobarFecha(fecha);
            m.Post();
        } catch (...) {
            m.Cancel();
            throw;
        }
        // Done only after Post succeeds. Without it the next bill of the same invoice would
        // compute the same line again and see too much VAT still pending.
        const auto leida = leidas.find(Clave(clave));
        if (leida != leidas.end())
            leida->second.Movimientos.append(VariantList{Variant(lin), Variant(parte.Base), Variant(parte.IVA)});
        return lin;
    }
    // The movement's date against the invoice's issue date: not before it,
    // nor after the end of the year that follows it.
    void ComprobarFecha(const QDate& fecha) const
    {
        // An invoice issued on 15/03/2023 accepts dates from 15/03/2023 to 31/12/2024, both
        // included. If either date is missing nothing is checked. Facturas must stand on the
        // movement's invoice.
        const QDate emision = Facturas->FieldByName(QStringLiteral("FechaEmision"))->AsDateTime().date();
        if (!fecha.isValid() || !emision.isValid()) return;
        const TField* campo = Movimientos->FieldByName(QStringLiteral("Fecha"));
        const TField* documento = Facturas->FieldByName(QStringLiteral("Documento"));
        const QDate limite(emision.year() + 1, 12, 31);
        if (fecha > limite)
            RaiseFieldError(campo,
                            QStringLiteral("La Fecha del registro del IVA de Caja no puede ser superior a ") +
                                limite.toString(QStringLiteral("dd/MM/yyyy")),
                            documento);
        if (fecha < emision)
            RaiseFieldError(campo,
                            QStringLiteral("La Fecha del registro del IVA de Caja no puede ser inferior a la Fecha de "
                                           "Emisión"),
                            documento);
    }
    // The bill's last movement; false when it has none.
    bool Movimiento(const TClaveFactura& clave, const portfolio::TdcEfectos& efectos)
    {
        // On success Movimientos is left standing on the row, which Impagar then reads and Anular
        // deletes.
        const TField* linea = efectos.FieldByName(QStringLiteral("FraContableIVACajaLinea"));
        if (linea->IsNull()) return false;
        const auto leido = movimientosLeidos.find({clave.Ejercicio, clave.Libro, clave.Numero, linea->AsInteger()});
        if (leido != movimientosLeidos.end()) {
            const int lin = linea->AsInteger();
            if (const auto leida = EnFilaLeida(*Movimientos, leido->second, [&] { return EnMovimiento(clave, lin); })) return *leida;
        }
        // A read of its own replaces the rows read together.
        movimientosLeidos.clear();
        return Movimientos->SelectByPK(ClaveMovimiento(clave, linea->AsInteger()));
    }
    bool EnMovimiento(const TClaveFactura& clave, int lin) const
    {
        return Movimientos->FieldByName(QStringLiteral("Ejercicio"))->AsInteger() == clave.Ejercicio &&
               Movimientos->FieldByName(QStringLiteral("Libro"))->AsInteger() == clave.Libro &&
               Movimientos->FieldByName(QStringLiteral("Numero"))->AsInteger() == clave.Numero &&
               Movimientos->FieldByName(QStringLiteral("Lin"))->AsInteger() == lin;
    }
    // The movement Movimientos stands on deleted; the rows after it move up.
    void BorrarMovimiento()
    {
        // The row number is taken before the delete, since the cursor stands elsewhere afterwards.
        // Deleting row 3 drops the entry that pointed to it and turns 4 into 3 and 5 into 4;
        // entries at 0 stay as they are.
        const int fila = Movimientos->DataSet()->RecNo();
        Movimientos->Delete();
        for (auto it = movimientosLeidos.begin(); it != movimientosLeidos.end();) {
            if (it->second == fila) {
                // erase already returns the next entry, so the loop must not advance again.
                it = movimientosLeidos.erase(it);
                continue;
            }
            if (it->second > fila) --it->second;
            ++it;
        }
    }
    // Posts the bill at once; a null line unlinks it.
    static void Enlazar(portfolio::TdcEfectos& efectos, const Variant& linea)
    {
        efectos.Edit();
        efectos.FieldByName(QStringLiteral("FraContableIVACajaLinea"))->SetValue(linea);
        efectos.Post();
    }
};

TqzZEVRegistrarMovimientoIVACaja::TqzZEVRegistrarMovimientoIVACaja(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->Connection = connection;
    // Created without an owner because the unique_ptr deletes them.
    d->Facturas.reset(CreateDataComponent<TdcZEVFacturasCab>(nullptr, connection));
    d->Movimientos.reset(CreateDataComponent<TdcZEVFacturasIVACaja>(nullptr, connection));
    d->Facturas->DisableControls();
    d->Movimientos->DisableControls();
}

// Defined here because unique_ptr needs the complete TDatos to destroy it.
TqzZEVRegistrarMovimientoIVACaja::~TqzZEVRegistrarMovimientoIVACaja() = default;

// The live component, on whatever row the last operation left it; the next call may move or
// re-read it.
TdcZEVFacturasCab& TqzZEVRegistrarMovimientoIVACaja::Facturas() { return *d->Facturas; }
TdcZEVFacturasIVACaja& TqzZEVRegistrarMovimientoIVACaja::Movimientos() { return *d->Movimientos; }

void TqzZEVRegistrarMovimientoIVACaja::CalcularProporcion(TProporcionIVACaja& proporcion, Money importe)
{
    // Facturas must already stand on the invoice. For a total of 1210 with base 1000 and VAT 210,
    // an amount of 605 is 50 per cent and gives base 500 and VAT 105. If earlier movements took
    // 800 and 168, the result is cut to the remaining 200 and 42. Each early return leaves both
    // parts at zero.
    proporcion = {};
    const Money importeFactura = d->Facturas->FieldByName(QStringLiteral("ImporteFactura"))->AsCurrency();
    if (importe.IsZero() || importeFactura.IsZero()) return;
    const TClaveFactura clave = d->ClaveActual();
    Money totalBase, totalCuota, sumaBase, sumaIVA;
    for (const VariantList& r : d->Bases(clave)) {
        totalBase += Importe(r[0]);
        totalCuota += Importe(r[1]) + Importe(r[2]);
    }
    for (const VariantList& r : d->MovimientosDe(clave)) {
        sumaBase += Importe(r[1]);
        sumaIVA += Importe(r[2]);
    }
    // Signed sums: a movement of 105 and its return of -105 cancel out, so that VAT is pending
    // again.
    const Money pendienteIVA = totalCuota - sumaIVA;
    if (pendienteIVA.IsZero()) return;
    const int decimales = masters::RegistroEmpresaActiva().Decimales;
    const Money cien = Money::FromInt(100);
    const Money p = importe * cien / importeFactura;
    // Sizes are compared, not signed values, so that the limit also works on negative invoices:
    // -500 against a remaining -200 must be cut, yet -500 > -200 is false.
    const auto abs = [](Money m) { return m < Money() ? -m : m; };
    proporcion.Base = RoundCurr(decimales, totalBase * p / cien);
    if (abs(proporcion.Base) > abs(totalBase - sumaBase)) proporcion.Base = totalBase - sumaBase;
    proporcion.IVA = RoundCurr(decimales, totalCuota * p / cien);
    if (abs(proporcion.IVA) > abs(pendienteIVA)) proporcion.IVA = pendienteIVA;
}

void TqzZEVRegistrarMovimientoIVACaja::Preparar(portfolio::TdcEfectos& efectos)
{
    // The walk below leaves efectos at its end, so the caller has to position it again before
    // registering bills.
    Olvidar();
    // A customer's script on the invoices sees each one read on its own.
    if (d->Facturas->HasCustomEvents()) return;
    // The invoices of the bills by year and book, each once.
    std::map<std::pair<int, int>, std::set<int>> grupos;
    TDataSet* ds = efectos.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (const auto clave = FacturaDelEfecto(efectos)) grupos[{clave->Ejercicio, clave->Libro}].insert(clave->Numero);
    if (grupos.empty()) return;
    const int empresa = CurrentCompany();
    // The invoices in one read.
    d->Facturas->SelectSQL(
        QStringLiteral("Select * From ZEVFacturasCab Where Empresa = %1 AND %2").arg(empresa).arg(CondicionFacturas(grupos)));
    // Every invoice asked for starts at 0; those the read returns get their row number below, and
    // the rest stay marked as nonexistent.
    for (const auto& [grupo, numeros] : grupos)
        for (const int n : numeros) d->filas.emplace(TDatos::TClave{grupo.first, grupo.second, n}, 0);
    std::map<std::pair<int, int>, QStringList> deCaja;
    TDataSet* facturas = d->Facturas->DataSet();
    for (facturas->First(); !facturas->Eof(); facturas->Next()) {
        const TClaveFactura clave = d->ClaveActual();
        const auto fila = d->filas.find(TDatos::Clave(clave));
        if (fila == d->filas.end()) continue;
        fila->second = facturas->RecNo();
        // Other invoices keep only their row: Registrar leaves before it needs their bases.
        if (!d->Facturas->EsCriterioCaja()) continue;
        // Created before its rows are read, so an invoice with no movements yet still answers from
        // the cache with an empty list.
        d->leidas.emplace(fila->first, TDatos::TLeidas{});
        deCaja[{clave.Ejercicio, clave.Libro}] << QString::number(clave.Numero);
    }
    // The bases and movements of the cash-basis ones, one read each per
    // year and book.
    const TkxDialect& dialecto = d->Connection->Dialect();
    const QString sqlBases = kSqlBasesLista.arg(dialecto.InIntegerList(QStringLiteral("Numero"), QStringLiteral(":NUMEROS")));
    const QString sqlMovimientos =
        kSqlMovimientosLista.arg(dialecto.InIntegerList(QStringLiteral("Numero"), QStringLiteral(":NUMEROS")));
    for (const auto& [grupo, numeros] : deCaja) {
        const QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(empresa)},
                                             {QStringLiteral("EJERCICIO"), Variant(grupo.first)},
                                             {QStringLiteral("LIBRO"), Variant(grupo.second)},
                                             {QStringLiteral("NUMEROS"), Variant(dialecto.TextListValue(numeros))}};
        // The member pointer chooses which list to fill. For movements, a row {7, 2, 100, 21} goes
        // to invoice 7 as {2, 100, 21}: line, base, VAT.
        const auto anadir = [&](const QString& sql, QList<VariantList> TDatos::TLeidas::*lista) {
            for (VariantList& r : KxPreparedRows(*d->Connection, sql, params)) {
                const auto leida = d->leidas.find(TDatos::TClave{grupo.first, grupo.second, r[0].ToInt()});
                if (leida == d->leidas.end()) continue;
                r.removeFirst();
                (leida->second.*lista).append(std::move(r));
            }
        };
        anadir(sqlBases, &TDatos::TLeidas::Bases);
        anadir(sqlMovimientos, &TDatos::TLeidas::Movimientos);
    }
}

void TqzZEVRegistrarMovimientoIVACaja::PrepararAnulacion(portfolio::TdcEfectos& efectos)
{
    // Like Preparar, this walks efectos to its end.
    Olvidar();
    // With custom events on the movements, each one is read on its own.
    if (d->Movimientos->HasCustomEvents()) return;
    // The last movements of the bills, by their invoices' year and book.
    std::map<std::pair<int, int>, std::set<int>> grupos;
    TDataSet* ds = efectos.DataSet();
    const TField* linea = efectos.FieldByName(QStringLiteral("FraContableIVACajaLinea"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const auto clave = FacturaDelEfecto(efectos);
        if (!clave || linea->IsNull()) continue;
        grupos[{clave->Ejercicio, clave->Libro}].insert(clave->Numero);
        // Starts at 0, meaning not found, until the read below meets the row.
        d->movimientosLeidos.emplace(std::tuple{clave->Ejercicio, clave->Libro, clave->Numero, linea->AsInteger()}, 0);
    }
    if (grupos.empty()) return;
    // Every movement of their invoices in one read.
    d->Movimientos->SelectSQL(
        QStringLiteral("Select * From ZEVFacturasIVACaja Where Empresa = %1 AND %2 Order By Ejercicio, Libro, Numero, Lin")
            .arg(CurrentCompany())
            .arg(CondicionFacturas(grupos)));
    TDataSet* filas = d->Movimientos->DataSet();
    const auto campo = [&](const char* nombre) { return d->Movimientos->FieldByName(QString::fromLatin1(nombre))->AsInteger(); };
    for (filas->First(); !filas->Eof(); filas->Next()) {
        // Rows that are no bill's last movement are passed over, but they still count in RecNo.
        const auto leido = d->movimientosLeidos.find({campo("Ejercicio"), campo("Libro"), campo("Numero"), campo("Lin")});
        if (leido != d->movimientosLeidos.end()) leido->second = filas->RecNo();
    }
}

// Only the caches go. The components stay open on their rows, so Seleccionar can still answer from
// the current one.
void TqzZEVRegistrarMovimientoIVACaja::Olvidar()
{
    d->filas.clear();
    d->leidas.clear();
    d->movimientosLeidos.clear();
}

Money TqzZEVRegistrarMovimientoIVACaja::Registrar(portfolio::TdcEfectos& efectos)
{
    const auto clave = FacturaDelEfecto(efectos);
    // The order matters: Seleccionar puts Facturas on the invoice, and both EsCriterioCaja and
    // CalcularProporcion read that row.
    if (!clave || !d->Seleccionar(*clave) || !d->Facturas->EsCriterioCaja()) return Money();
    const Money importe = efectos.FieldByName(QStringLiteral("ImportePdte"))->AsCurrency();
    TProporcionIVACaja parte;
    CalcularProporcion(parte, importe);
    // With no VAT left to register, the user is not asked anything and the bill stays unlinked.
    if (parte.IVA.IsZero()) return Money();

    int medio = 0;
    const TField* medioEfecto = efectos.FieldByName(QStringLiteral("MedioCobroPago"));
    if (!medioEfecto->IsNull()) {
        medio = medioEfecto->AsInteger();
    } else {
        TkxOptionsRequest pregunta;
        pregunta.message = QStringLiteral("¿Medio de Pago o Cobro?");
        pregunta.caption = QStringLiteral("Medio Pago/Cobro Factura");
        pregunta.options = {QStringLiteral("Cuenta Bancaria"), QStringLiteral("Cheque"), QStringLiteral("Otros")};
        pregunta.optionIndex = 0;
        medio = AskOptions(pregunta);
        // Cancelling the question aborts before anything is written.
        if (medio < 0) throw EAbort(QString());
    }

    const QDate fecha = efectos.FieldByName(QStringLiteral("FechaCobroPago"))->AsDateTime().date();
    // The movement goes first because the link needs its line; if it is refused, the exception
    // leaves the bill untouched.
    const int lin = d->Anadir(*clave, fecha, importe, parte, medio, efectos, QString(), true);
    TDatos::Enlazar(efectos, Variant(lin));
    return parte.IVA;
}

Money TqzZEVRegistrarMovimientoIVACaja::Impagar(portfolio::TdcEfectos& efectos)
{
    // Makes the movement and the last line come from the tables rather than from an earlier bulk
    // read.
    Olvidar();
    const auto clave = FacturaDelEfecto(efectos);
    if (!clave || !d->Movimiento(*clave, efectos)) return Money();
    // A movement whose invoice is gone is an error here, whereas Registrar just returns zero for a
    // missing invoice.
    if (!d->Seleccionar(*clave))
        throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".")
                                      .arg(QStringLiteral("%1;%2;%3").arg(clave->Ejercicio).arg(clave->Libro).arg(clave->Numero),
                                           QStringLiteral("ZEVFacturasCab")));
    const TdcZEVFacturasIVACaja& m = *d->Movimientos;
    // Taken before Anadir, whose append moves the component off this row. A movement of 605, 500
    // and 105 gives -605, -500 and -105.
    const Money importe = -m.FieldByName(QStringLiteral("Importe"))->AsCurrency();
    const TProporcionIVACaja parte{-m.FieldByName(QStringLiteral("Base"))->AsCurrency(),
                                   -m.FieldByName(QStringLiteral("IVA"))->AsCurrency()};
    const QDate fecha = efectos.FieldByName(QStringLiteral("FechaImpago"))->AsDateTime().date();
    // The date is not checked, so a return may be dated later than a collection could be.
    const int lin = d->Anadir(*clave, fecha, importe, parte, static_cast<int>(TMedioCobroPago::Otros), efectos,
                              QStringLiteral("Impagado"), false);
    // The bill now points to the reversal, so a later Anular deletes that row and leaves the
    // collection's in place.
    TDatos::Enlazar(efectos, Variant(lin));
    return parte.IVA;
}

void TqzZEVRegistrarMovimientoIVACaja::Anular(portfolio::TdcEfectos& efectos)
{
    // Starts empty, so this form reads the settlement date for each bill it deletes a movement
    // for; a run over many bills should use the other one.
    std::optional<QDate> liquidacion;
    Anular(efectos, liquidacion);
}

void TqzZEVRegistrarMovimientoIVACaja::Anular(portfolio::TdcEfectos& efectos, std::optional<QDate>& leida)
{
    // What a collection read is not trusted here; the movements an undo
    // read together are.
    d->filas.clear();
    d->leidas.clear();
    const auto clave = FacturaDelEfecto(efectos);
    if (!clave || !d->Movimiento(*clave, efectos)) return;
    // The first bill that gets here fills the caller's variable and the following ones reuse it. A
    // date read as invalid also counts as read.
    if (!leida) leida = masters::GetLiquidacionIVAHastaFecha(d->Connection, CurrentCompany()).date();
    const QDate liquidacion = *leida;
    const QDate fecha = d->Movimientos->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
    // The closing day itself is closed: with a settlement up to 31/03/2024, a movement of that day
    // stops and one of 01/04/2024 can be deleted. If either date is missing there is no limit.
    if (liquidacion.isValid() && fecha.isValid() && fecha <= liquidacion) throw EStop(MensajePeriodoCerrado(liquidacion));
    d->BorrarMovimiento();
    // The link must go too, because the deleted line number can be given to the invoice's next
    // movement and the bill would then point to that one.
    TDatos::Enlazar(efectos, Variant::Null());
}

} // namespace accounting
