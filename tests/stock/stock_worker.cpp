// Writes stock-moving lines of company 1 through the layer's prepared
// statements, as a desktop saving transfer or journal lines does; the tests of the
// stock kept in totals run several of these at once on one database, kill
// one half way, or rebuild the totals while one writes.
//
//   stock_worker sqlite|postgresql <file or schema> salidas|diario-salidas <program> <operations> <seed>
//   stock_worker sqlite|postgresql <file or schema> diario <lines> <signal>
//   stock_worker sqlite|postgresql <file or schema> sscc <program> <packages>
//   stock_worker sqlite|postgresql <file or schema> entrada|duplicar <line>
//   stock_worker sqlite|postgresql <file or schema> finalizar|editar <transfer>
//
// "salidas": the program makes its transfer "S<program>" and then, one
// transaction each, types lines that take product P out of warehouse ALM
// into TPV or CEN (units 1 to 5, no batch or batch L1 to L3), changes the
// units and batch of one of its lines, or deletes one, drawn from the seed;
// it ends writing "done <lines left>". "diario-salidas" does the same with
// the exits of its journal of entries and exits "J<program>" from ALM.
// "diario": one stock journal of
// entries and exits "K1" of <lines> lines (products K01 to K20, warehouse
// ALM, entries and exits in turn) in one transaction; once <signal> lines
// are written the program writes "posted <signal> movements <its
// movements>" and waits, inside the transaction, for the test to kill it.
// "sscc": the program makes its transfer "S<program>" and appends
// <packages> packages to it, one transaction each, each with a new SSCC
// drawn as "Palets" does; it ends writing "done <packages>".
// "entrada": transfer T1 of company 1 entered into company 2; "duplicar":
// T1 duplicated to the 11th of March; once the line <line> is written the
// program writes "posted <line>" and waits, inside the run's transaction,
// for the test to kill it.
// "lote-salidas": journal "K2" of exits of batch LB of product B from
// warehouse ALM, one line of 1 unit at a time through the journal lines'
// component, up to <lines> or until three are refused; it writes "started"
// after the first and ends writing "done <written> <refused>". "lote-bloquear":
// batch LB blocked with the reason "Reclamación"; it ends writing "blocked
// <the journal's lines it saw in the block's transaction>".
// "finalizar" and "editar": the transfer opened through its rules as the
// window does; "editar" then puts its line 10000 in edit and types 7 units.
// Each writes "ready" and waits for a line on its input, then "finalizar"
// finalises the transfer (answering Yes) and "editar" posts the line; each
// ends writing "done" or, when the rules said "TRASPASO FINALIZADO",
// "finalizado".
// PostgreSQL takes the server from libpq's environment. Any error is
// written to the error output and ends the program with exit code 1.
#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "products/dmProductosDescriptivos.h"
#include "stock/dmDiarios.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionTraspasos.h"
#include "stock/pcEmbalajesTraspasos.h"
#include "stock/puTraspasosEmpresas.h"
#include "stock/stockLibrary.h"
#include "support/kxWorkerDatabase.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <exception>
#include <memory>
#include <random>
#include <vector>

namespace {

const QString kLinea = QStringLiteral(
    "INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, NumeroSerie, AlmacenOrigen, AlmacenDestino, "
    "Unidades, Cantidad) VALUES (1, :NUMERO, :LINEA, :PRODUCTO, :LOTE, 'ALM', :DESTINO, :UNIDADES, :UNIDADES)");

void Cabecera(TkxConnection& c, const QString& numero)
{
    const Variant fecha(QDateTime(QDate(2026, 12, 18), QTime(0, 0)));
    KxPreparedExecute(c, QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) VALUES (1, :NUMERO, :FECHA, :FECHA)"),
                      {{QStringLiteral("NUMERO"), Variant(numero)}, {QStringLiteral("FECHA"), fecha}});
}

Variant Lote(int n) { return n == 0 ? Variant() : Variant(QStringLiteral("L%1").arg(n)); }

const QString kLineaDiario = QStringLiteral(
    "INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, Tipo, NumeroSerie, Unidades, "
    "Cantidad) VALUES (1, 0, :NUMERO, :LINEA, :PRODUCTO, 'ALM', 1, :LOTE, :UNIDADES, :UNIDADES)");

int Salidas(TkxConnection& c, int programa, int operaciones, unsigned semilla, bool diario)
{
    const QString numero = (diario ? QStringLiteral("J%1") : QStringLiteral("S%1")).arg(programa);
    const QString tabla = diario ? QStringLiteral("DiarioMovProductosLin") : QStringLiteral("TraspasosProductosLin");
    const QString clave = diario ? QStringLiteral("Empresa = 1 AND CodDiario = 0 AND Numero = :NUMERO AND Linea = :LINEA")
                                 : QStringLiteral("Empresa = 1 AND Numero = :NUMERO AND Linea = :LINEA");
    RunInTransaction(c, [&] {
        if (!diario) return Cabecera(c, numero);
        KxPreparedExecute(c, QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha, FechaCreado) "
                                            "VALUES (1, 0, :NUMERO, :FECHA, :FECHA)"),
                          {{QStringLiteral("NUMERO"), Variant(numero)},
                           {QStringLiteral("FECHA"), Variant(QDateTime(QDate(2026, 12, 18), QTime(0, 0)))}});
    });
    std::mt19937 azar(semilla);
    const auto hasta = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(azar); };
    std::vector<int> lineas;
    int ultima = 0;
    for (int n = 0; n < operaciones; ++n) {
        const int r = hasta(10);
        QHash<QString, Variant> v{{QStringLiteral("NUMERO"), Variant(numero)},
                                  {QStringLiteral("LOTE"), Lote(hasta(4))},
                                  {QStringLiteral("UNIDADES"), Variant(Money::FromInt(1 + hasta(5)))}};
        if (lineas.empty() || r < 5) {
            const int linea = ++ultima * 10000;
            v.insert(QStringLiteral("LINEA"), Variant(linea));
            v.insert(QStringLiteral("PRODUCTO"), Variant(QStringLiteral("P")));
            v.insert(QStringLiteral("DESTINO"), Variant(hasta(2) ? QStringLiteral("TPV") : QStringLiteral("CEN")));
            RunInTransaction(c, [&] { KxPreparedExecute(c, diario ? kLineaDiario : kLinea, v); });
            lineas.push_back(linea);
            continue;
        }
        const size_t i = static_cast<size_t>(hasta(static_cast<int>(lineas.size())));
        v.insert(QStringLiteral("LINEA"), Variant(lineas[i]));
        if (r < 8) {
            RunInTransaction(c, [&] {
                KxPreparedExecute(c, QStringLiteral("UPDATE %1 SET Unidades = :UNIDADES, Cantidad = :UNIDADES, NumeroSerie = :LOTE WHERE %2")
                                         .arg(tabla, clave),
                                  v);
            });
        } else {
            RunInTransaction(c, [&] {
                KxPreparedExecute(c, QStringLiteral("DELETE FROM %1 WHERE %2").arg(tabla, clave), v);
            });
            lineas.erase(lineas.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    std::printf("done %d\n", static_cast<int>(lineas.size()));
    return 0;
}

[[noreturn]] void Diario(TkxConnection& c, int lineas, int senal)
{
    c.BeginTrans();
    KxPreparedExecute(c, QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha, FechaCreado) "
                                        "VALUES (1, 0, 'K1', :FECHA, :FECHA)"),
                      {{QStringLiteral("FECHA"), Variant(QDateTime(QDate(2026, 12, 18), QTime(0, 0)))}});
    // Entries and exits in turn, as a journal of entries and exits has them.
    const QString linea = QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, "
                                         "Tipo, NumeroSerie, Unidades, Cantidad) VALUES (1, 0, 'K1', :LINEA, :PRODUCTO, 'ALM', :TIPO, "
                                         ":LOTE, :UNIDADES, :UNIDADES)");
    for (int n = 1; n <= lineas; ++n) {
        KxPreparedExecute(c, linea,
                          {{QStringLiteral("LINEA"), Variant(n * 10000)},
                           {QStringLiteral("PRODUCTO"), Variant(QStringLiteral("K%1").arg(1 + n % 20, 2, 10, QChar(u'0')))},
                           {QStringLiteral("TIPO"), Variant(n % 2)},
                           {QStringLiteral("LOTE"), Lote(n % 4)},
                           {QStringLiteral("UNIDADES"), Variant(Money::FromInt(1 + n % 7))}});
        // Held with the journal's movements written, as the program sees them.
        if (n == senal)
            KxHoldUntilKilled(QStringLiteral("posted %1 movements %2\n")
                                  .arg(senal)
                                  .arg(KxWorkerValue(c, "SELECT COUNT(*) FROM Movimientos WHERE Documento = 'K1'")));
    }
    c.CommitTrans();
    std::fprintf(stderr, "never stopped\n");
    std::exit(1);
}

int Paquetes(TkxConnection& c, int programa, int paquetes)
{
    const QString numero = QStringLiteral("S%1").arg(programa);
    RunInTransaction(c, [&] { Cabecera(c, numero); });
    for (int n = 1; n <= paquetes; ++n)
        RunInTransaction(c, [&] {
            KxPreparedExecute(c, QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos, EAN) VALUES (1, :NUMERO, :POS, :EAN)"),
                              {{QStringLiteral("NUMERO"), Variant(numero)},
                               {QStringLiteral("POS"), Variant(n * 10000)},
                               {QStringLiteral("EAN"), Variant(stock::NuevoSSCC(&c))}});
        });
    std::printf("done %d\n", paquetes);
    return 0;
}

[[noreturn]] void Empresas(TkxConnection& c, const QString& modo, int senal)
{
    const auto parar = [senal](int linea) {
        if (linea == senal) KxHoldUntilKilled(QStringLiteral("posted %1\n").arg(linea));
    };
    if (modo == QLatin1String("entrada")) {
        stock::TpuEntradaTraspaso entrada(nullptr, &c);
        entrada.SetNumero(QStringLiteral("T1"));
        entrada.EmpresaDestino = 2;
        entrada.DespuesDeLinea = parar;
        entrada.Ejecutar();
    } else {
        stock::TpuDuplicarTraspaso copia(nullptr, &c);
        copia.Numero = QStringLiteral("T1");
        copia.Fecha = QDateTime(QDate(2026, 3, 11), QTime(0, 0));
        copia.DespuesDeLinea = parar;
        copia.Ejecutar();
    }
    std::fprintf(stderr, "never stopped\n");
    std::exit(1);
}

int Traspaso(TkxConnection& c, const QString& modo, const QString& numero)
{
    SetMessagePresenter([](const TkxMessageRequest&) { return int(mrYes); });
    stock::TpcEdicionTraspasos reglas(nullptr, &c);
    bool finalizado = false;
    reglas.MostrarInfo = [&finalizado](const QString& texto) { finalizado = finalizado || texto == QLatin1String("TRASPASO FINALIZADO"); };
    reglas.OpenTraspaso(numero);
    const bool editar = modo == QLatin1String("editar");
    if (editar) {
        reglas.Lin()->Edit();
        reglas.Lin()->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(Money::FromInt(7));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char linea[16];
    if (!std::fgets(linea, sizeof linea, stdin)) return 1;
    try {
        if (editar) reglas.Lin()->Post();
        else reglas.ToggleEstado();
    } catch (const EAbort&) {
    }
    std::printf(finalizado ? "finalizado\n" : "done\n");
    return 0;
}

// "lote-salidas": exits of batch LB of product B, one journal line each.
int SalidasLote(TkxConnection& c, int maximo)
{
    RunInTransaction(c, [&] {
        KxPreparedExecute(c, QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha, FechaCreado) "
                                            "VALUES (1, 0, 'K2', :FECHA, :FECHA)"),
                          {{QStringLiteral("FECHA"), Variant(QDateTime(QDate(2026, 12, 18), QTime(0, 0)))}});
    });
    std::unique_ptr<stock::TdcDiarioMovProductosLin> lin(CreateDataComponent<stock::TdcDiarioMovProductosLin>(nullptr, &c));
    lin->SelectWhere({QStringLiteral("Numero")}, 0, QString(), Variant(QStringLiteral("K2")), Variant(QStringLiteral("=")));
    int escritas = 0, rechazadas = 0;
    for (int n = 1; n <= maximo && rechazadas < 3; ++n) {
        lin->Append();
        const auto poner = [&](const char* campo, const Variant& v) { lin->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
        poner("CodDiario", Variant(0));
        poner("Numero", Variant(QStringLiteral("K2")));
        poner("Linea", Variant(n * 10000));
        poner("Producto", Variant(QStringLiteral("B")));
        poner("Almacen", Variant(QStringLiteral("ALM")));
        poner("Tipo", Variant(1));
        poner("NumeroSerie", Variant(QStringLiteral("LB")));
        poner("FechaCaducidad", Variant(QDateTime(QDate(2027, 6, 30), QTime(0, 0))));
        poner("Unidades", Variant(Money::FromInt(1)));
        poner("Cantidad", Variant(Money::FromInt(1)));
        try {
            lin->Post();
            if (++escritas == 1) {
                std::printf("started\n");
                std::fflush(stdout);
            }
        } catch (const EStop& e) {
            lin->Cancel();
            if (++rechazadas == 1 && !e.Message().startsWith(QStringLiteral("LOTE BLOQUEADO. Motivo: Reclamación"))) {
                std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
                return 1;
            }
        }
    }
    std::printf("done %d %d\n", escritas, rechazadas);
    return 0;
}

// "lote-bloquear": batch LB blocked through its data component, as "Bloqueo
// Lotes" saves it; in the same transaction, after the block is written, the
// exits of the batch it sees.
int BloquearLote(TkxConnection& c)
{
    std::unique_ptr<products::TdcProductosLotes> lotes(CreateDataComponent<products::TdcProductosLotes>(nullptr, &c));
    lotes->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Lote")}, 0, QString(),
                       Variant(VariantList{Variant(QStringLiteral("B")), Variant(QStringLiteral("LB"))}),
                       Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    QString vistas;
    RunInTransaction(c, [&] {
        lotes->Edit();
        lotes->FieldByName(QStringLiteral("Bloqueado"))->SetAsInteger(1);
        lotes->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime::currentDateTime());
        lotes->FieldByName(QStringLiteral("Motivo"))->SetAsString(QStringLiteral("Reclamación"));
        lotes->Post();
        vistas = KxWorkerValue(c, "SELECT COUNT(*) FROM DiarioMovProductosLin WHERE Numero = 'K2'");
    });
    std::printf("blocked %s\n", vistas.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool salidas = args.size() == 7 && (args[3] == QLatin1String("salidas") || args[3] == QLatin1String("diario-salidas"));
    const bool diario = args.size() == 6 && args[3] == QLatin1String("diario");
    const bool sscc = args.size() == 6 && args[3] == QLatin1String("sscc");
    const bool empresas = args.size() == 5 && (args[3] == QLatin1String("entrada") || args[3] == QLatin1String("duplicar"));
    const bool traspaso = args.size() == 5 && (args[3] == QLatin1String("finalizar") || args[3] == QLatin1String("editar"));
    const bool salidasLote = args.size() == 5 && args[3] == QLatin1String("lote-salidas");
    const bool bloquearLote = args.size() == 4 && args[3] == QLatin1String("lote-bloquear");
    if (!salidas && !diario && !sscc && !empresas && !traspaso && !salidasLote && !bloquearLote) {
        std::fprintf(stderr, "usage: stock_worker sqlite|postgresql <file or schema> salidas|diario-salidas <program> <operations> <seed>\n"
                             "       stock_worker sqlite|postgresql <file or schema> diario <lines> <signal>\n"
                             "       stock_worker sqlite|postgresql <file or schema> sscc <program> <packages>\n"
                             "       stock_worker sqlite|postgresql <file or schema> entrada|duplicar <line>\n"
                             "       stock_worker sqlite|postgresql <file or schema> finalizar|editar <transfer>\n"
                             "       stock_worker sqlite|postgresql <file or schema> lote-salidas <lines>\n"
                             "       stock_worker sqlite|postgresql <file or schema> lote-bloquear\n");
        return 2;
    }
    try {
        TkxConnection connection;
        KxStartWorker(connection, args[1], args[2], {&stock::Library()});
        if (diario) Diario(connection, args[4].toInt(), args[5].toInt());
        if (sscc) return Paquetes(connection, args[4].toInt(), args[5].toInt());
        if (empresas) Empresas(connection, args[3], args[4].toInt());
        if (traspaso) return Traspaso(connection, args[3], args[4]);
        if (salidasLote) return SalidasLote(connection, args[4].toInt());
        if (bloquearLote) return BloquearLote(connection);
        return Salidas(connection, args[4].toInt(), args[5].toInt(), args[6].toUInt(), args[3] == QLatin1String("diario-salidas"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
