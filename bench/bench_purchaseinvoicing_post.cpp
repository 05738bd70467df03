// The posting cases of the purchase-invoicing benchmark, over its input
// (benchPurchaseInvoicing.h): the 10,000 notes invoiced one per note
// (before any clock), the VAT and withholding types given their accounts,
// the fiscal year 2026 with a chart holding the purchase, VAT and
// withholding accounts and the suppliers' accounts. Every iteration starts
// from that state: the written tables are put back from copies outside the
// clock.
// - Post/<backend>/10000: the 10,000 invoices posted in one run through
//   purchases::TpuAsiento, as the batch posting window runs it.
// - PostBulk/<backend>/10000: the baseline: the same invoices, their VAT
//   rows, notes' lines and bills read by bare statements (kxBenchRaw.h);
//   the same entry headers and lines, book invoices with their VAT lines,
//   invoice states, bill stamps, suppliers' accounts and counters computed
//   in plain C++ and written straight on the client library in one
//   transaction: the new rows table by table (one prepared INSERT stepped
//   per row on SQLite, one COPY on PostgreSQL; headers and book invoices
//   before the lines, as the engine writes them, so that the journal's
//   balance triggers move each table's rows once), the invoices, bills,
//   accounts and counters by prepared UPDATEs.
// Both check what they wrote against each other (entries, lines, debit and
// credit sums, book invoices, posted invoices, bills stamped).
#include "benchPurchaseInvoicing.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxIncidences.h"
#include "portfolio/portfolioSchema.h"
#include "purchases/purchasesSchema.h"
#include "purchases/qzAsientoCompras.h"

#include "kxBenchRaw.h"

#include <map>
#include <set>
#include <stdexcept>

using namespace benchfc;

namespace {

const QDate kFechaAsiento{2026, 4, 30};

// The tables a posting run writes, put back before each iteration (an
// invoice's VAT rows and notes go with its row, so they come back after it).
const QStringList kTablas = {QStringLiteral("ZEVEjercicios"), QStringLiteral("ZEVCuentas"), QStringLiteral("FacturasCompras"),
                             QStringLiteral("FacturasComprasIVA"), QStringLiteral("FacturasComprasAlba"), QStringLiteral("Efectos"),       QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"),
                             QStringLiteral("ZEVFacturasCab"), QStringLiteral("ZEVFacturasIVA")};
const QString kPrefijo = QStringLiteral("kxpost_");

const QList<TkxTableDecl>& Declaradas()
{
    static const QList<TkxTableDecl> todas = [] {
        QList<TkxTableDecl> t;
        for (const QList<TkxTableDecl>& l : {accounting::AccountingTables(), purchases::PurchasesTables(), portfolio::PortfolioTables()})
            t << l;
        return t;
    }();
    return todas;
}

void Comprobar(bool bien, const std::string& que)
{
    if (!bien) throw std::runtime_error("check failed: " + que);
}

// What a posting wrote, for the checks.
std::string Firma(TkxConnection& c)
{
    const TFilas f = Leer(c, QStringLiteral(
                                 "SELECT (SELECT COUNT(*) FROM ZEVAsientosCab), (SELECT COUNT(*) FROM ZEVAsientosLin), "
                                 "(SELECT SUM(Debe) FROM ZEVAsientosLin), (SELECT SUM(Haber) FROM ZEVAsientosLin), "
                                 "(SELECT COUNT(*) FROM ZEVFacturasCab), (SELECT COUNT(*) FROM ZEVFacturasIVA), "
                                 "(SELECT SUM(CuotaIVA) FROM ZEVFacturasIVA), (SELECT COUNT(*) FROM FacturasCompras WHERE Estado = 3), "
                                 "(SELECT COUNT(*) FROM Efectos WHERE FraContableNumero IS NOT NULL), "
                                 "(SELECT ContadorAsientos FROM ZEVEjercicios WHERE Empresa = 1 AND Ejercicio = 2026)"));
    std::string s;
    for (const Variant& v : f.Filas.at(0)) s += (v.IsNull() ? std::string("-") : v.ToMoney().ToSqlText().toStdString()) + " ";
    return s;
}
std::map<std::string, std::string>& Firmas()
{
    static std::map<std::string, std::string> f;
    return f;
}

// The invoiced state both cases start from, made once per backend.
std::set<int>& Preparadas()
{
    static std::set<int> p;
    return p;
}
QStringList& Facturas()
{
    static QStringList f;
    return f;
}

void Preparar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    if (!Preparadas().insert(int(db.params.Backend)).second) {
        RestaurarTablas(db, Declaradas(), kTablas, kPrefijo, {});
        // Every iteration meets the journal as a company's first large run
        // does: its statistics taken while it was empty (not those the
        // server's own analysis may have taken after the last iteration).
        if (db.params.Backend == TkxBackend::PostgreSQL)
            c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE ZEVAsientosCab, ZEVAsientosLin, ZEVFacturasCab, ZEVFacturasIVA"));
        return;
    }
    Restaurar(db);
    Facturas() = Facturar(c, [] {
        QList<QStringList> g;
        for (const QString& a : Albaranes()) g << QStringList{a};
        return g;
    }());
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("UPDATE TiposIVA SET CtaSoportado = '472000' || SUBSTR(Nombre, 2, 2) WHERE Empresa = 1"));
        c.ExecuteDirect(QStringLiteral("UPDATE TiposIRPF SET CtaCompras = '47510001' WHERE Empresa = 1"));
        c.ExecuteDirect(QStringLiteral("DELETE FROM ZEVAsientosLin"));
        c.ExecuteDirect(QStringLiteral("DELETE FROM ZEVAsientosCab"));
        c.ExecuteDirect(QStringLiteral("DELETE FROM ZEVCuentas WHERE Empresa = 1"));
        c.ExecuteDirect(QStringLiteral("DELETE FROM ZEVEjercicios WHERE Empresa = 1"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, "
                                       "ContadorAsientos) VALUES (1, 2026, 0, %1, %2, 1)")
                            .arg(c.Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 1), QTime())),
                                 c.Dialect().DateTimeLiteral(QDateTime(QDate(2026, 12, 31), QTime()))));
        QStringList cuentas{QStringLiteral("60000001"), QStringLiteral("60000002"), QStringLiteral("60000003"),
                            QStringLiteral("47200021"), QStringLiteral("47200010"), QStringLiteral("47200004"),
                            QStringLiteral("47510001")};
        for (int p = 1; p <= kProveedores; ++p) cuentas << QStringLiteral("4%1").arg(p, 7, 10, QLatin1Char('0'));
        std::set<QString> todas;
        for (const QString& cu : cuentas)
            for (int n = 1; n <= cu.size(); ++n)
                if (n <= 4 || n == cu.size()) todas.insert(cu.left(n));
        TkxBulkInserter ins(c, QStringLiteral("ZEVCuentas"), {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")});
        for (const QString& cu : todas) ins.Add({Variant(1), Variant(cu), Variant(QStringLiteral("Cuenta ") + cu)});
        ins.Flush();
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
    CopiarTablas(c, Declaradas(), kTablas, kPrefijo);
}

// ------------------------------------------------------------ the baseline

struct TFacturaBulk {
    QString Numero, FraProveedor, NombreFiscal, NIF, TipoIRPF, Nombre;
    int Proveedor = 0, TipoNIF = 0;
    QDateTime FechaFra;
    Money Neto, IVA, IRPF, PorcIRPF, Finan, Suplidos, Total;
    struct TIVA {
        QString Cuenta;
        Money Base, Porc, Cuota, PorcRE, CuotaRE;
    };
    std::vector<TIVA> IVAs;
    std::vector<std::pair<QString, Money>> Grupos; // purchases account, amount, in first-seen order
};

void AsentarBulk(TBenchDatabase& db)
{
    using namespace kxBenchRaw;
    TRawConnection raw(db.params.Backend, Donde(db));
    raw.InTransaction([&] {
        // The masters, read whole.
        std::map<int, std::pair<QString, QString>> proveedores; // account, name
        {
            TRawPrepared q(raw, QStringLiteral("SELECT Codigo, CuentaContable, Nombre FROM Proveedores WHERE Empresa = 1"));
            q.Execute();
            while (q.Next()) proveedores[int(q.Int(0))] = {q.Text(1), q.Text(2)};
        }
        std::map<QString, QString> ctaIVA, ctaIRPF, ctaGrupo;
        {
            TRawPrepared q(raw, QStringLiteral("SELECT Nombre, CtaSoportado FROM TiposIVA WHERE Empresa = 1"));
            q.Execute();
            while (q.Next()) ctaIVA[q.Text(0)] = q.Text(1);
            TRawPrepared r(raw, QStringLiteral("SELECT Codigo, CtaCompras FROM TiposIRPF WHERE Empresa = 1"));
            r.Execute();
            while (r.Next()) ctaIRPF[r.Text(0)] = r.Text(1);
            TRawPrepared g(raw, QStringLiteral("SELECT GrupoContableProducto, CtaCompras FROM GruposContablesCtas WHERE Empresa = 1 "
                                               "AND GrupoContableNegocio = 'NAC'"));
            g.Execute();
            while (g.Next()) ctaGrupo[g.Text(0)] = g.Text(1);
        }
        // The invoices with their VAT rows and notes' lines.
        std::map<QString, TFacturaBulk> facturas;
        {
            TRawPrepared q(raw, QStringLiteral("SELECT Numero, FraProveedor, Proveedor, Nombre, NombreFiscal, NIF, TipoNIF, FechaFra, "
                                               "ImporteNeto, ImporteIVA, ImporteIRPF, PorcIRPF, ImporteFinan, ImporteSuplidos, "
                                               "TotalFactura, TipoIRPF FROM FacturasCompras WHERE Empresa = 1"));
            q.Execute();
            while (q.Next()) {
                TFacturaBulk& f = facturas[q.Text(0)];
                f.Numero = q.Text(0);
                f.FraProveedor = q.Text(1);
                f.Proveedor = int(q.Int(2));
                f.Nombre = q.Text(3);
                f.NombreFiscal = q.Text(4);
                f.NIF = q.Text(5);
                f.TipoNIF = int(q.Int(6));
                f.FechaFra = q.DateTime(7);
                f.Neto = q.Amount(8);
                f.IVA = q.Amount(9);
                f.IRPF = q.Amount(10);
                f.PorcIRPF = q.Amount(11);
                f.Finan = q.Amount(12);
                f.Suplidos = q.Amount(13);
                f.Total = q.Amount(14);
                f.TipoIRPF = q.Text(15);
            }
            TRawPrepared i(raw, QStringLiteral("SELECT Numero, Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE FROM FacturasComprasIVA "
                                               "WHERE Empresa = 1 ORDER BY Numero, Tipo"));
            i.Execute();
            while (i.Next())
                facturas[i.Text(0)].IVAs.push_back({ctaIVA[i.Text(1)], i.Amount(2), i.Amount(3), i.Amount(4), i.Amount(5), i.Amount(6)});
            TRawPrepared l(raw, QStringLiteral("SELECT fa.Numero, al.GrupoContable, al.Importe FROM FacturasComprasAlba fa "
                                               "JOIN AlbaranesComprasLin al ON al.Empresa = fa.Empresa AND al.Numero = fa.NumAlbaran "
                                               "WHERE fa.Empresa = 1 ORDER BY fa.Numero, fa.NumAlbaran, al.Linea"));
            l.Execute();
            while (l.Next()) {
                auto& grupos = facturas[l.Text(0)].Grupos;
                const QString cuenta = ctaGrupo[l.Text(1)];
                auto it = std::find_if(grupos.begin(), grupos.end(), [&](const auto& g) { return g.first == cuenta; });
                if (it == grupos.end()) grupos.push_back({cuenta, l.Amount(2)});
                else it->second += l.Amount(2);
            }
        }
        int asiento = 1, libro = 0;
        {
            TRawPrepared q(raw, QStringLiteral("SELECT ContadorAsientos, COALESCE(ContadorFrasCompra, 0) FROM ZEVEjercicios "
                                               "WHERE Empresa = 1 AND Ejercicio = 2026"));
            q.Execute();
            if (q.Next()) {
                asiento = int(q.Int(0));
                libro = int(q.Int(1));
            }
        }
        const Variant fecha(QDateTime(kFechaAsiento, QTime()));
        const Variant uno(1), ejercicio(2026), cero(0);
        // The entries' headers, lines, book invoices and their VAT lines
        // gathered, then written table by table (headers and book invoices
        // before the lines, as the engine writes them).
        std::vector<VariantList> cabs, lins, fras, ivas;
        TRawPrepared marca(raw, QStringLiteral("UPDATE FacturasCompras SET Estado = 3, AsientoEjercicio = 2026, AsientoNumero = :A "
                                               "WHERE Empresa = 1 AND Numero = :N AND Estado < 3"));
        TRawPrepared sello(raw, QStringLiteral("UPDATE Efectos SET FraContableEjercicio = 2026, FraContableLibro = 0, "
                                               "FraContableNumero = :F WHERE Empresa = 1 AND Cartera = 1 AND Factura = :N"));
        for (const QString& numero : Facturas()) {
            const TFacturaBulk& f = facturas.at(numero);
            const auto& [cuentaProveedor, nombre] = proveedores.at(f.Proveedor);
            const QString documento = f.FraProveedor.trimmed().isEmpty() ? f.Numero : f.FraProveedor;
            ++asiento;
            const bool conLibro = !f.IVAs.empty(); // regime 0: the book invoice of its VAT rows
            if (conLibro) ++libro;
            cabs.push_back({uno, ejercicio, Variant(asiento), cero, fecha, uno, Variant(4), Variant(2), Variant(numero), fecha, uno});
            int linea = 0;
            const auto apunte = [&](const QString& cuenta, bool debe, Money importe, const QString& doc, bool conLibro) {
                lins.push_back({uno, ejercicio, Variant(asiento), Variant((++linea) * 10000), Variant(cuenta), Variant(doc), Variant(nombre),
                                Variant(debe ? QStringLiteral("D") : QStringLiteral("H")), Variant(importe),
                                conLibro ? cero : Variant(), conLibro ? Variant(libro) : Variant()});
            };
            const Money total = f.Neto + f.IVA - f.IRPF - f.Finan + f.Suplidos;
            apunte(cuentaProveedor, false, total, documento, conLibro);
            if (f.IRPF != Money()) apunte(ctaIRPF[f.TipoIRPF], false, f.IRPF, f.Numero, false);
            for (const auto& v : f.IVAs) apunte(v.Cuenta, true, v.Cuota + v.CuotaRE, documento, false);
            Money grupos;
            for (const auto& g : f.Grupos) grupos += g.second;
            for (size_t g = 0; g < f.Grupos.size(); ++g) {
                Money importe = f.Grupos[g].second;
                if (g + 1 == f.Grupos.size()) importe += f.Neto - grupos; // the last takes the difference
                apunte(f.Grupos[g].first, true, importe, documento, false);
            }
            marca.BindAll(asiento, numero);
            if (marca.Execute() != 1) throw std::runtime_error("invoice posted already: " + numero.toStdString());
            if (!conLibro) continue;
            fras.push_back({uno, ejercicio, cero, Variant(libro), fecha, Variant(f.FechaFra), Variant(documento), Variant(cuentaProveedor),
                            Variant(f.NombreFiscal.trimmed().isEmpty() ? f.Nombre : f.NombreFiscal), Variant(f.TipoNIF), Variant(f.NIF),
                            Variant(f.PorcIRPF), Variant(f.Neto), Variant(f.IRPF), Variant(f.Total), Variant(asiento)});
            int l = 0;
            for (const auto& v : f.IVAs)
                ivas.push_back({uno, ejercicio, cero, Variant(libro), Variant(++l), Variant(v.Base), Variant(v.Porc), Variant(v.Cuota),
                                Variant(v.PorcRE), Variant(v.CuotaRE)});
            sello.BindAll(libro, numero);
            sello.Execute();
        }
        const auto escribir = [&](const char* tabla, const char* columnas, const std::vector<VariantList>& filas) {
            raw.Insert(ToRawRows(QString::fromLatin1(tabla), QString::fromLatin1(columnas).split(QStringLiteral(", ")), filas,
                                 raw.Backend()));
        };
        escribir("ZEVAsientosCab", "Empresa, Ejercicio, Numero, Estado, Fecha, Tipo, Mes, Origen, OrigenDocumento, FechaCreado, CreadoPor",
                 cabs);
        escribir("ZEVFacturasCab",
                 "Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Documento, Cuenta, Nombre, TipoNIF, NIF, IRPFPorc, IRPFBase, "
                 "IRPFImporte, ImporteFactura, Asiento",
                 fras);
        escribir("ZEVFacturasIVA", "Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE", ivas);
        escribir("ZEVAsientosLin",
                 "Empresa, Ejercicio, Numero, Linea, Cuenta, Documento, Concepto, Signo, Importe, FacturaLibro, FacturaNumero", lins);
        // The suppliers' accounts brought in line, the counters written once.
        TRawPrepared cuenta(raw, QStringLiteral("UPDATE ZEVCuentas SET Titulo = :T, NombreComercial = :N, GestionFicha = 2, "
                                                "GestionCodigo = :P WHERE Empresa = 1 AND Cuenta = :C"));
        std::set<int> vistos;
        for (const auto& [numero, f] : facturas) {
            if (!vistos.insert(f.Proveedor).second) continue;
            const auto& [cta, nombre] = proveedores.at(f.Proveedor);
            cuenta.BindAll(f.NombreFiscal, nombre, f.Proveedor, cta);
            cuenta.Execute();
        }
        TRawPrepared contadores(raw, QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = :A, ContadorFrasCompra = :L "
                                                    "WHERE Empresa = 1 AND Ejercicio = 2026"));
        contadores.BindAll(asiento, libro);
        contadores.Execute();
    });
}

// ------------------------------------------------------------ the cases

void Post(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const std::string b = NombreMotor(backend);
    MedirConLecturas(state, *db, "Post/" + b, [&] { Preparar(*db); },
          [&] {
              purchases::TpuAsiento pu(nullptr, db->conn.get());
              pu.ShowIncidencesAtEnd = false;
              pu.FechaAsiento = QDateTime(kFechaAsiento, QTime());
              pu.FacturasDelProceso = Facturas();
              qsizetype siguiente = 0;
              pu.OnNextItem = [&](TkxProcessUnit*, bool& done) {
                  done = siguiente >= Facturas().size();
                  if (!done) pu.Factura = Facturas().at(siguiente++);
              };
              if (!pu.Execute(false)) {
                  QString texto;
                  for (int i = 0; i < pu.Incidences().Count() && i < 20; ++i) texto += pu.Incidences().GetItem(i).Text + u'\n';
                  throw std::runtime_error(("the posting run was rolled back:\n" + texto).toStdString());
              }
          },
          [&] {
              Comprobar(Contar(*db->conn, QStringLiteral("SELECT COUNT(*) FROM FacturasCompras WHERE Estado = 3")) == kAlbaranes,
                        "every invoice posted");
              Firmas()["Post/" + b] = Firma(*db->conn);
          });
    state.counters["invoices/s"] = kAlbaranes / Medidas().at("Post/" + b);
}

void PostBulk(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const std::string b = NombreMotor(backend);
    MedirConLecturas(state, *db, "PostBulk/" + b, [&] { Preparar(*db); }, [&] { AsentarBulk(*db); }, [&] {
        const std::string firma = Firma(*db->conn);
        Firmas()["PostBulk/" + b] = firma;
        // The baseline wrote what the unit writes.
        if (Firmas().count("Post/" + b)) Comprobar(Firmas().at("Post/" + b) == firma, "the baseline's rows are the unit's: " + firma +
                                                                                        " against " + Firmas().at("Post/" + b));
    });
    state.counters["invoices/s"] = kAlbaranes / Medidas().at("PostBulk/" + b);
}

const TCasosFacturacionCompras kCasos([](TkxBackend backend) {
    const std::string b = NombreMotor(backend);
    const std::string n = std::to_string(kAlbaranes);
    RegistrarCaso("Post/" + b + "/" + n, &Post, backend, 3);
    RegistrarCaso("PostBulk/" + b + "/" + n, &PostBulk, backend, 3);
});

} // namespace
