// Purchase invoicing at size, on SQLite and PostgreSQL, over the input of
// benchPurchaseInvoicing.h (10,000 notes of 1,000 suppliers). Every
// iteration starts from the same rows: the written tables are put back from
// their copies outside the clock.
// - Invoice/<backend>/10000: the invoicing wizard's run, one invoice per
//   note, in one run and transaction (TpuFacturar, one step per note).
// - InvoiceGrouped/<backend>/10000: the same notes, ten per invoice (each
//   supplier's notes in one invoice: 1,000 invoices).
// - InvoiceBulk/<backend>/10000: the baseline of Invoice: the same notes
//   and lines read by one bare statement (kxBenchRaw.h), the same rows
//   (headers, VAT rows, note links, bills by instalment) computed in plain
//   C++ and written by prepared INSERTs of 100 rows, the notes' new state
//   by one set-based update, the counter by one more, in one transaction.
// - Undo/<backend>/1000: the last 1,000 invoices of an Invoice run (made
//   before the clock) reversed in one run (TpuRetrocesoFacturacion, told
//   the run's invoices beforehand as the reversal wizard tells it).
// - OnTheSpot/<backend>/200: one note of 200 lines invoiced as the note
//   window's "Facturar..." runs it (the unit registered by class name, one
//   step), until the run commits.
// Each case checks what it wrote (the invoices, their totals and bills
// against the baseline's); the figures and ratios of the targets are
// printed at the end. Cases of the program's other files come through
// benchfc::TCasosFacturacionCompras.
#include "benchPurchaseInvoicing.h"

#include "documents/kxFacturacionDocumentos.h"
#include "documents/kxTotalesFra.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxUtils.h"
#include "purchases/pcFacturarAlbaranCompras.h"
#include "purchases/puFacturarCompras.h"
#include "purchases/purchasesLibrary.h"

#include "kxBenchRaw.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <stdexcept>

using namespace benchfc;

namespace {

// Undo takes this many invoices from the end of the list its setup run returns, so it must not
// exceed the number of invoices that run makes.
const int kDeshacer = BenchSize(1000, 10);

// What a run wrote, for the checks: invoices, their totals, VAT rows,
// links, bills and their amounts, notes invoiced.
std::string Firma(TkxConnection& c)
{
    // Each subquery yields one value, so the result is a single row whatever the tables hold.
    // These are counts and sums: two equal signatures mean equal totals, not equality row by row.
    const TFilas f = Leer(c, QStringLiteral(
                                 "SELECT (SELECT COUNT(*) FROM FacturasCompras), (SELECT SUM(TotalFactura) FROM FacturasCompras), "
                                 "(SELECT SUM(ImporteIVA) FROM FacturasCompras), (SELECT COUNT(*) FROM FacturasComprasIVA), "
                                 "(SELECT COUNT(*) FROM FacturasComprasAlba), (SELECT COUNT(*) FROM Efectos), "
                                 "(SELECT SUM(ImporteInicial) FROM Efectos), (SELECT COUNT(*) FROM AlbaranesComprasCab WHERE Estado = 2)"));
    std::string s;
    // SUM over no rows is NULL and is written as "-", so an empty table differs from one whose
    // amounts add up to zero. Counts go through Money as well, which gives both engines' numbers
    // the same text form.
    for (const Variant& v : f.Filas.at(0)) s += (v.IsNull() ? std::string("-") : v.ToMoney().ToSqlText().toStdString()) + " ";
    return s;
}

// It throws instead of returning a result, so the statements after a failed check do not run.
// Invoice relies on this: a wrong invoice count leaves no signature for InvoiceBulk to compare
// with.
void Comprobar(bool bien, const std::string& que)
{
    if (!bien) throw std::runtime_error("check failed: " + que);
}

// Signatures by "case/engine", for instance "Invoice/sqlite". The map outlives the single
// benchmark because InvoiceBulk compares its own signature with the one Invoice left here.
std::map<std::string, std::string>& Firmas()
{
    static std::map<std::string, std::string> f;
    return f;
}

// ------------------------------------------------------------ the baseline

struct TLineaBulk {
    // The struct serves twice in FacturarBulk: as a line of a note, and as the running base of a
    // VAT type, where Importe is the sum of that type's lines.
    QString Tipo;
    Money PorcIVA, PorcRE, Importe;
};
// Filled by position in FacturarBulk, so a change in the order of the fields must be repeated
// there. TipoNIF comes after the strings here although the query returns it before some of them.
struct TNotaBulk {
    QString Numero;
    int Proveedor = 0;
    QString Nombre, NIF, FormaPago, TipoIRPF, GrupoContable;
    int TipoNIF = 0;
    std::vector<TLineaBulk> Lineas;
};

// Rows of a table written by prepared multi-row INSERTs, kRows a statement
// (the last statement of its own size).
class TInsercion {
public:
    // The number of bound values grows with the columns: 100 headers of 27 columns are 2,700
    // parameters in one statement, which has to stay within the engine's limit.
    static constexpr int kFilas = 100;
    // The connection is held by reference, so it must outlive this object and the statements it
    // prepares.
    TInsercion(kxBenchRaw::TRawConnection& raw, QString tabla, QStringList columnas)
        : m_raw(raw), m_tabla(std::move(tabla)), m_columnas(std::move(columnas)) {}
    // The row needs one value for each column, in the order of the column list. Values are bound
    // purely by position, so a missing one would shift all those after it.
    void Add(VariantList fila)
    {
        m_filas.push_back(std::move(fila));
        if (m_filas.size() == kFilas) Escribir();
    }
    // Callers must call this once more after the last Add, since no destructor writes the
    // remainder. With 250 rows, Add writes two blocks of 100 and the final call writes 50. With
    // nothing pending it returns, as an INSERT without rows is not valid SQL.
    void Escribir()
    {
        if (m_filas.empty()) return;
        const int n = int(m_filas.size());
        // Statements are kept by their number of rows, so the full block is prepared once and
        // reused, and a shorter last block gets its own entry.
        std::unique_ptr<kxBenchRaw::TRawPrepared>& st = m_sentencias[n];
        if (!st) {
            QStringList filas;
            int p = 0;
            // Parameters are numbered straight through the rows: two rows of three columns give
            // (:P0, :P1, :P2), (:P3, :P4, :P5).
            for (int f = 0; f < n; ++f) {
                QStringList v;
                for (int c = 0; c < m_columnas.size(); ++c) v << QStringLiteral(":P%1").arg(p++);
                filas << u'(' + v.join(QStringLiteral(", ")) + u')';
            }
            st = std::make_unique<kxBenchRaw::TRawPrepared>(
                m_raw, QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(m_tabla, m_columnas.join(QStringLiteral(", ")), filas.join(QStringLiteral(", "))));
        }
        // Binding walks rows and then columns, the same order in which the placeholders were
        // numbered.
        int p = 0;
        for (const VariantList& f : m_filas)
            for (const Variant& v : f) st->Bind(p++, v);
        st->Execute();
        m_filas.clear();
    }

private:
    kxBenchRaw::TRawConnection& m_raw;
    QString m_tabla;
    QStringList m_columnas;
    std::vector<VariantList> m_filas;
    std::map<int, std::unique_ptr<kxBenchRaw::TRawPrepared>> m_sentencias;
};

// The invoicing of Invoice with bare statements: one invoice per note.
void FacturarBulk(TBenchDatabase& db)
{
    using namespace kxBenchRaw;
    // The connection is made on each call, so its construction counts in the measured time. Each
    // reader below sits in its own block, which destroys its statement before the next one is
    // prepared.
    TRawConnection raw(db.params.Backend, Donde(db));
    raw.InTransaction([&] {
        // The masters the invoices take, read whole.
        std::map<int, std::pair<QString, QString>> proveedores; // NombreFiscal, CuentaContable
        {
            TRawPrepared q(raw, QStringLiteral("SELECT Codigo, NombreFiscal, CuentaContable FROM Proveedores WHERE Empresa = 1"));
            q.Execute();
            while (q.Next()) proveedores[int(q.Int(0))] = {q.Text(1), q.Text(2)};
        }
        // Plazos, Primero and Resto are handed to PlazosFactura in this order to split the invoice
        // total into instalments.
        struct TForma {
            int Plazos, Primero, Resto;
            QString TipoEfecto;
        };
        std::map<QString, TForma> formas;
        {
            TRawPrepared q(raw, QStringLiteral("SELECT Codigo, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto FROM FormasPago WHERE Empresa = 1"));
            q.Execute();
            while (q.Next()) formas[q.Text(0)] = {int(q.Int(1)), int(q.Int(2)), int(q.Int(3)), q.Text(4)};
        }
        std::map<QString, Money> irpf;
        {
            TRawPrepared q(raw, QStringLiteral("SELECT Codigo, PorcIRPF FROM TiposIRPF WHERE Empresa = 1"));
            q.Execute();
            while (q.Next()) irpf[q.Text(0)] = q.Amount(1);
        }
        QString ultimo;
        {
            TRawPrepared q(raw, QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 6 AND Serie = 1"));
            q.Execute();
            if (q.Next()) ultimo = q.Text(0);
        }
        // The last bill number used. MAX over an empty table still returns one row, holding NULL,
        // hence the IsNull test; the number then stays 0 and the first bill is 1.
        int efecto = 0;
        {
            TRawPrepared q(raw, QStringLiteral("SELECT MAX(Numero) FROM Efectos WHERE Empresa = 1"));
            q.Execute();
            if (q.Next() && !q.IsNull(0)) efecto = int(q.Int(0));
        }
        // The notes with their lines, in one statement.
        std::vector<TNotaBulk> notas;
        {
            // The order by note number is what lets the loop below group lines by comparing with
            // the previous note. The line order within a note decides the order of its VAT rows.
            // Being an inner join, it returns nothing for a note without lines.
            TRawPrepared q(raw, QStringLiteral("SELECT c.Numero, c.FrarProveedor, c.ComNombre, c.NIF, c.TipoNIF, c.FormaPago, c.TipoIRPF, "
                                               "c.GrupoContable, l.TipoIVA, l.IVA, l.RE, l.Importe FROM AlbaranesComprasCab c JOIN "
                                               "AlbaranesComprasLin l ON l.Empresa = c.Empresa AND l.Numero = c.Numero WHERE c.Empresa = 1 "
                                               "AND c.Numero BETWEEN 'AC00001' AND 'AC99999' AND c.Estado < 2 ORDER BY c.Numero, l.Linea"));
            q.Execute();
            while (q.Next()) {
                const QString numero = q.Text(0);
                // A change of number starts a new note: rows for AC00001, AC00001 and AC00002 give
                // two notes, the first with two lines. A NULL TipoIRPF becomes an empty string,
                // which stands for no withholding from here on.
                if (notas.empty() || notas.back().Numero != numero)
                    notas.push_back({numero, int(q.Int(1)), q.Text(2), q.Text(3), q.Text(5), q.IsNull(6) ? QString() : q.Text(6), q.Text(7),
                                     int(q.Int(4)), {}});
                notas.back().Lineas.push_back({q.Text(8), q.Amount(9), q.Amount(10), q.Amount(11)});
            }
        }
        // The counter is a two-character prefix and a zero-padded number. From "AB00041" come the
        // prefix AB, 5 digits and the value 41, so the first invoice is AB00042.
        const int digitos = int(ultimo.size()) - 2;
        int siguiente = ultimo.mid(2).toInt();
        const QString prefijo = ultimo.left(2);
        // Read once, so all the rows of a run carry the same creation and update time.
        const QDateTime ahora = QDateTime::currentDateTime();
        const Variant uno(1);
        const Variant fechaFra(QDateTime(kFechaFactura, QTime(0, 0))), registro(QDateTime(kFechaRegistro, QTime(0, 0)));
        // Each table's rows gathered, then written table by table (a
        // header before its rows).
        std::vector<VariantList> cabeceras, ivas, albas, efectosFilas;
        for (const TNotaBulk& n : notas) {
            // Incremented before use: siguiente holds the last number given out, which is the
            // value the counter takes at the end.
            const QString numero = prefijo + QStringLiteral("%1").arg(++siguiente, digitos, 10, QLatin1Char('0'));
            // The VAT rows in the order the types first appear.
            std::vector<TLineaBulk> bases;
            Money neto;
            for (const TLineaBulk& l : n.Lineas) {
                neto += l.Importe;
                // The first line of a type is copied whole, with its percentages, and later ones
                // add just their amount. Lines of 100 at 21%, 50 at 10% and 30 at 21% give two
                // bases, 130 and 50.
                auto b = std::find_if(bases.begin(), bases.end(), [&](const TLineaBulk& x) { return x.Tipo == l.Tipo; });
                if (b == bases.end()) bases.push_back(l);
                else b->Importe += l.Importe;
            }
            Money cuotas, base;
            std::vector<std::pair<Money, Money>> cuotasTipo;
            for (const TLineaBulk& b : bases) {
                // Both charges are worked out on the summed base of the type, not line by line,
                // because rounding each line could give another total. The pairs stay parallel to
                // bases, and the VAT rows below read both by the same index.
                cuotasTipo.emplace_back(documents::CalcPorcentaje(2, b.Importe, b.PorcIVA), documents::CalcPorcentaje(2, b.Importe, b.PorcRE));
                cuotas += cuotasTipo.back().first + cuotasTipo.back().second;
                base += b.Importe;
            }
            const Money porcIRPF = n.TipoIRPF.isEmpty() ? Money() : irpf.at(n.TipoIRPF);
            const Money retencion = documents::CalcPorcentaje(2, base, porcIRPF);
            // Continuing the example without RE: 130 at 21% is 27.30 and 50 at 10% is 5.00, so the
            // VAT is 32.30. With a 15% withholding of 27.00 on the base of 180, the total is 180 +
            // 32.30 - 27.00 = 185.30.
            const Money total = neto + cuotas - retencion;
            // A supplier that was not read makes at() throw, which leaves the lambda before
            // anything is written. The same holds for an unknown payment form or withholding type.
            const auto& [nombreFiscal, cuenta] = proveedores.at(n.Proveedor);
            // The 27 values follow the column list given to escribir for FacturasCompras; a change
            // in one needs the same change in the other. An empty TipoIRPF goes back to NULL here.
            cabeceras.push_back({uno, Variant(numero), uno, registro, fechaFra, Variant(QStringLiteral("F-ABRIL")), uno, Variant(n.Proveedor),
                                 Variant(nombreFiscal), Variant(n.Nombre), Variant(n.NIF), Variant(n.TipoNIF), Variant(n.FormaPago), Variant(0),
                                 Variant(n.GrupoContable), n.TipoIRPF.isEmpty() ? Variant() : Variant(n.TipoIRPF), Variant(porcIRPF), Variant(2),
                                 Variant(neto), Variant(cuotas), Variant(retencion), Variant(total),
                                 Variant(QStringLiteral("Material 1\nMaterial 2\nMaterial 3\nMaterial 4\nMaterial 5")), Variant(0),
                                 Variant(ahora), Variant(ahora), uno});
            for (size_t k = 0; k < bases.size(); ++k) {
                const TLineaBulk& b = bases[k];
                ivas.push_back({uno, Variant(numero), Variant(b.Tipo), Variant(b.Importe), Variant(b.PorcIVA), Variant(cuotasTipo[k].first),
                                Variant(b.PorcRE), Variant(cuotasTipo[k].second)});
            }
            // This link is more than a record: the update of the notes near the end finds each
            // note's invoice number through it.
            albas.push_back({uno, Variant(numero), Variant(n.Numero)});
            const TForma& forma = formas.at(n.FormaPago);
            const QList<std::pair<QDate, Money>> plazos =
                documents::PlazosFactura(total, kFechaFactura, {forma.Plazos, forma.Primero, forma.Resto}, {});
            for (int i = 0; i < plazos.size(); ++i) {
                // The bill number runs on through all invoices while NumeroVto restarts at 1. If
                // the last bill was 40, an invoice of two instalments takes 41 and 42 with due
                // numbers 1 and 2, and the next invoice starts at 43. The initial and the pending
                // amount are equal because nothing has been paid yet.
                efectosFilas.push_back({uno, Variant(++efecto), uno, Variant(0), Variant(0), Variant(QStringLiteral("F-ABRIL")), Variant(numero),
                                        Variant(i + 1), Variant(0), uno, Variant(n.Proveedor), Variant(cuenta), Variant(n.Nombre), Variant(1.0),
                                        Variant(plazos.at(i).second), Variant(plazos.at(i).second), fechaFra,
                                        Variant(QDateTime(plazos.at(i).first, QTime(0, 0))), Variant(forma.TipoEfecto), Variant(n.FormaPago), uno,
                                        Variant(ahora), Variant(ahora)});
            }
        }
        // The column text is split at a comma followed by one space, so the lists below must keep
        // exactly that separator. The closing Escribir writes the block that did not reach 100
        // rows.
        const auto escribir = [&](const char* tabla, const char* columnas, const std::vector<VariantList>& filas) {
            TInsercion ins(raw, QString::fromLatin1(tabla), QString::fromLatin1(columnas).split(QStringLiteral(", ")));
            for (const VariantList& f : filas) ins.Add(f);
            ins.Escribir();
        };
        escribir("FacturasCompras",
                 "Empresa, Numero, Serie, FechaRegistro, FechaFra, FraProveedor, Estado, Proveedor, NombreFiscal, Nombre, NIF, TipoNIF, "
                 "FormaPago, RegimenIVA, GrupoContable, TipoIRPF, PorcIRPF, MonedaDecimales, ImporteNeto, ImporteIVA, ImporteIRPF, "
                 "TotalFactura, DescripcionOperacion, AsientoNumero, FechaCreado, FechaActualizado, Operador",
                 cabeceras);
        escribir("FacturasComprasIVA", "Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE", ivas);
        escribir("FacturasComprasAlba", "Empresa, Numero, NumAlbaran", albas);
        escribir("Efectos",
                 "Empresa, Numero, Cartera, Cancelado, Estado, Documento, Factura, NumeroVto, Situacion, Serie, ClienteProveedor, Cuenta, "
                 "Nombre, Cotizacion, ImporteInicial, ImportePdte, FechaFra, FechaVto, TipoEfecto, FormaPago, Conforme, FechaCreado, "
                 "FechaActualizado",
                 efectosFilas);
        // The notes' new state by one statement, and the counter.
        raw.Exec(QStringLiteral("UPDATE AlbaranesComprasCab SET Estado = 2, NumFactura = a.Numero FROM FacturasComprasAlba a WHERE "
                                "a.Empresa = 1 AND AlbaranesComprasCab.Empresa = 1 AND AlbaranesComprasCab.Numero = a.NumAlbaran"));
        // Written in the same transaction as the invoices, so the counter and the numbers it
        // accounts for are committed together. With no notes to invoice it writes back the number
        // it read.
        TRawPrepared contador(raw, QStringLiteral("UPDATE Contadores SET UltimoUsado = :U WHERE Empresa = 1 AND Codigo = 6 AND Serie = 1"));
        contador.BindAll(prefijo + QStringLiteral("%1").arg(siguiente, digitos, 10, QLatin1Char('0')));
        contador.Execute();
    });
}

// ------------------------------------------------------------ the cases

QList<QStringList> UnaPorAlbaran()
{
    // Each inner list is the set of notes of one invoice, so lists of a single note give one
    // invoice per note.
    QList<QStringList> g;
    for (const QString& a : Albaranes()) g << QStringList{a};
    return g;
}

void Invoice(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const QList<QStringList> grupos = UnaPorAlbaran();
    QStringList hechas;
    // The three lambdas are the reset, the measured work and the checks. The reset is needed
    // before each pass because invoicing moves the notes to Estado 2.
    MedirConLecturas(state, *db, "Invoice/" + NombreMotor(backend), [&] { Restaurar(*db); }, [&] { hechas = Facturar(*db->conn, grupos); }, [&] {
        Comprobar(hechas.size() == kAlbaranes, "one invoice per note");
        Firmas()["Invoice/" + NombreMotor(backend)] = Firma(*db->conn);
    });
    // The measurement is the seconds of one iteration, so 10,000 notes in 8 s would show as 1,250
    // invoices/s. It has to be read after MedirConLecturas, since at() throws for a case not yet
    // measured.
    state.counters["invoices/s"] = kAlbaranes / Medidas().at("Invoice/" + NombreMotor(backend));
}

void InvoiceGrouped(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    QStringList hechas;
    MedirConLecturas(state, *db, "InvoiceGrouped/" + NombreMotor(backend), [&] { Restaurar(*db); },
          [&] { hechas = Facturar(*db->conn, AlbaranesPorProveedor()); }, [&] {
              Comprobar(hechas.size() == kProveedores, "one invoice per supplier");
              // The number of invoices alone would not reveal a note left out of its supplier's
              // group, so the notes are counted as well.
              Comprobar(Contar(*db->conn, QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasCab WHERE Estado = 2")) == kAlbaranes,
                        "every note invoiced");
          });
    state.counters["invoices/s"] = kProveedores / Medidas().at("InvoiceGrouped/" + NombreMotor(backend));
}

void InvoiceBulk(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const std::string b = NombreMotor(backend);
    MedirConLecturas(state, *db, "InvoiceBulk/" + b, [&] { Restaurar(*db); }, [&] { FacturarBulk(*db); }, [&] {
        const std::string firma = Firma(*db->conn);
        Firmas()["InvoiceBulk/" + b] = firma;
        // The baseline wrote what the unit writes.
        if (Firmas().count("Invoice/" + b)) Comprobar(Firmas().at("Invoice/" + b) == firma, "the baseline's rows are the unit's: " + firma);
    });
    state.counters["invoices/s"] = kAlbaranes / Medidas().at("InvoiceBulk/" + b);
}

void Undo(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const QList<QStringList> grupos = UnaPorAlbaran();
    QStringList ultimas;
    MedirConLecturas(state, *db, "Undo/" + NombreMotor(backend),
          [&] {
              // Each pass needs fresh invoices to reverse, so the setup restores the tables and
              // repeats the whole invoicing, even though only the last kDeshacer invoices are
              // used.
              Restaurar(*db);
              const QStringList hechas = Facturar(*db->conn, grupos);
              // The run has just filled tables that were restored, so PostgreSQL's planner
              // statistics are renewed before the measured reversal.
              if (backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(*db->conn);
              ultimas.clear();
              // Newest first: with 10,000 invoices and 1,000 to undo, it takes indexes 9,999 down
              // to 9,000. The index is signed, so the loop also ends properly when the whole list
              // is taken and i drops to -1.
              for (qsizetype i = hechas.size() - 1; i >= hechas.size() - kDeshacer; --i) ultimas << hechas.at(i);
          },
          [&] {
              purchases::TpuRetrocesoFacturacion pu(nullptr, db->conn.get());
              pu.ShowIncidencesAtEnd = false;
              pu.FacturasDelProceso = ultimas;
              qsizetype siguiente = 0;
              // The unit pulls its work through this callback. done is set before the list is
              // indexed, so the call after the last invoice reads nothing. It captures locals by
              // reference and is therefore valid just within this pass.
              pu.OnNextItem = [&](TkxProcessUnit*, bool& done) {
                  done = siguiente >= ultimas.size();
                  if (!done) pu.Factura = ultimas.at(siguiente++);
              };
              Comprobar(pu.Execute(false), "the undo was committed");
          },
          [&] {
              Comprobar(Contar(*db->conn, QStringLiteral("SELECT COUNT(*) FROM FacturasCompras")) == kAlbaranes - kDeshacer,
                        "the invoices reversed are gone");
              // The one extra is a note at Estado 0 that the invoicing groups do not include; with
              // 1,000 invoices undone the count must be 1,001.
              Comprobar(Contar(*db->conn, QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasCab WHERE Estado = 0")) ==
                            kDeshacer + 1,
                        "their notes are editable again");
              Comprobar(Contar(*db->conn, QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasCab WHERE Estado = 0 AND NumFactura IS "
                                                         "NOT NULL")) == 0,
                        "their notes name no invoice");
              // Three counts of rows whose invoice no longer exists are added together. None can
              // be negative, so a sum of zero proves that each is zero. Cartera = 1 is the value
              // the baseline writes in its purchase bills.
              Comprobar(Contar(*db->conn, QStringLiteral("SELECT (SELECT COUNT(*) FROM Efectos WHERE Cartera = 1 AND Factura NOT IN "
                                                         "(SELECT Numero FROM FacturasCompras)) + (SELECT COUNT(*) FROM "
                                                         "FacturasComprasIVA WHERE Numero NOT IN (SELECT Numero FROM FacturasCompras)) "
                                                         "+ (SELECT COUNT(*) FROM FacturasComprasAlba WHERE Numero NOT IN (SELECT "
                                                         "Numero FROM FacturasCompras))")) == 0,
                        "their bills, VAT rows and note links are gone");
          });
    state.counters["invoices/s"] = kDeshacer / Medidas().at("Undo/" + NombreMotor(backend));
}

void OnTheSpot(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    MedirConLecturas(state, *db, "OnTheSpot/" + NombreMotor(backend), [&] { Restaurar(*db); },
          [&] {
              // The unit is created, configured and destroyed within the measured step, so the
              // figure covers its whole life and not just Execute. The notes, supplier's number
              // and date must be set before Execute, which takes no such data itself.
              std::unique_ptr<purchases::TkxFacturarAlbaranesCompras> u(
                  purchases::CrearFacturarCompras(purchases::kClaseFacturarCompras, nullptr, db->conn.get()));
              u->ShowIncidencesAtEnd = false;
              u->SetAlbaranes({kAlbaranAlInstante});
              u->SetNumeroFacturaProveedor(QStringLiteral("F-1"));
              u->SetFechaFactura(kFechaFactura);
              Comprobar(u->Execute(true), "the note was invoiced");
          },
          [&] {
              // Filtering by number and state makes the expected count exactly 1, which fails both
              // when the note is missing and when it was not invoiced.
              Comprobar(Contar(*db->conn, QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasCab WHERE Numero = '%1' AND Estado = 2")
                                              .arg(kAlbaranAlInstante)) == 1,
                        "the note is invoiced");
          });
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    // Comes before the cases run because OnTheSpot creates its unit by class name, which has to be
    // registered by then.
    RegisterLibraries({&purchases::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        const std::string n = std::to_string(kAlbaranes);
        // Invoice is registered ahead of InvoiceBulk so that its signature is there when the
        // baseline checks itself against it.
        RegistrarCaso("Invoice/" + b + "/" + n, &Invoice, backend, 3);
        RegistrarCaso("InvoiceBulk/" + b + "/" + n, &InvoiceBulk, backend, 3);
        RegistrarCaso("InvoiceGrouped/" + b + "/" + n, &InvoiceGrouped, backend, 3);
        RegistrarCaso("Undo/" + b + "/" + std::to_string(kDeshacer), &Undo, backend, 3);
        RegistrarCaso("OnTheSpot/" + b + "/" + std::to_string(kLineasAlInstante), &OnTheSpot, backend, 10);
        // The cases of the program's other files (the posting's).
        TCasosFacturacionCompras::RegistrarTodos(backend);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    const auto& m = Medidas();
    // These names form the keys of the measurements, so they must match the text NombreMotor
    // returns.
    for (const std::string b : {"sqlite", "postgresql"}) {
        // A filter may have left cases out, so a missing measurement gives 0 instead of making
        // at() throw. The callers below test for the case first and print no line for one that did
        // not run.
        const auto porSegundo = [&](const std::string& caso, int n) { return m.count(caso + "/" + b) ? n / m.at(caso + "/" + b) : 0.0; };
        if (m.count("Invoice/" + b))
            std::printf("%-28s %10.0f invoices/s (>= %d)\n", ("Invoice, " + b).c_str(), porSegundo("Invoice", kAlbaranes),
                        b == "sqlite" ? 1000 : 500);
        // A ratio of times, not of speeds: 8 s for Invoice against 2 s for InvoiceBulk prints
        // 4.00. The limit is part of the printed text and is not tested here.
        if (m.count("Invoice/" + b) && m.count("InvoiceBulk/" + b))
            std::printf("%-28s %10.2f x InvoiceBulk (<= 10; bulk %.0f invoices/s)\n", ("Invoice, " + b).c_str(),
                        m.at("Invoice/" + b) / m.at("InvoiceBulk/" + b), porSegundo("InvoiceBulk", kAlbaranes));
        if (m.count("InvoiceGrouped/" + b))
            std::printf("%-28s %10.0f invoices/s\n", ("InvoiceGrouped, " + b).c_str(), porSegundo("InvoiceGrouped", kProveedores));
        // The two cases handle different numbers of invoices, so each time is divided by its own
        // count first. An Undo of 0.6 s for 1,000 is 0.6 ms each; against an Invoice of 8 s for
        // 10,000, 0.8 ms each, the ratio is 0.75.
        if (m.count("Undo/" + b) && m.count("Invoice/" + b))
            std::printf("%-28s %10.0f invoices/s, %.2f x Invoice's time per invoice (<= 1)\n", ("Undo, " + b).c_str(),
                        porSegundo("Undo", kDeshacer), (m.at("Undo/" + b) / kDeshacer) / (m.at("Invoice/" + b) / kAlbaranes));
        Objetivo("OnTheSpot", b, b == "sqlite" ? 100 : 200);
    }
    return BenchExitCode();
}
