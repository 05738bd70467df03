// Forms 340 and 349 of a year on SQLite and PostgreSQL, over the year of
// kxBenchForms340Db.h (100,000 invoices, 5,000 parties, one to three bases
// each, 20,000 cash movements, 5,000 intra-community invoices):
// - Model340/<backend>/100000: tax::TNURModelo340 Abrir, Generar and
//   CrearArchivo of the whole year (both books, the cash-criterion
//   collections, the cash per document) into a file.
// - Model340Raw/<backend>/100000, its baseline: the same rows read as the
//   program reads them, on sqlite3 or libpq: the invoices of both books
//   with their accounts by one prepared statement, their VAT lines by key
//   with another and the cash per document with a third; the same
//   500-character records built with plain string building and written to
//   a file.
// - Calc349/<backend>/100000: tax::TNUR349 Calcular of the year and its
//   file.
// - Calc349Raw/<backend>/100000, its baseline: the grouped statement and the
//   rectifications' statement read raw, the rows merged per key and
//   identifier in a hash, the records written with plain string building.
// Targets: each under 2 s and within 2 x of its baseline. The number of
// records of each file is checked against its baseline's.
#include "framework/data/kxCCC.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "tax/qzNURM340.h"
#include "tax/qzZEV349.h"
#include "tax/taxLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchForms340Db.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace forms340;

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// Values for the statements that compare with <= :HASTA, so the end is the last millisecond of the
// year and not the next 1 January, which would let in an invoice dated that day. The order is that
// of the placeholders: company, from, to.
QList<Variant> ValoresAno(TkxBackend backend)
{
    const bool lite = backend == TkxBackend::SQLite;
    return {Variant(1), Variant(lite ? QStringLiteral("2026-01-01 00:00:00.000") : QStringLiteral("2026-01-01 00:00:00")),
            Variant(lite ? QStringLiteral("2026-12-31 23:59:59.999") : QStringLiteral("2026-12-31 23:59:59.999"))};
}

// Counts records by their line feeds, so the last record has to end in one too. A file that cannot
// be opened gives -1, which MedirFicheros turns into an error.
int Lineas(const QString& fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(f.readAll().count('\n'));
}

// Plain field building of the baselines.
QString Rel(const QString& s, int n) { return s.left(n).leftJustified(n, u' '); }
// Pads with zeros on the left to n digits but does not cut: a longer value widens the field and
// shifts the rest of the record.
QString Num(int64_t v, int n) { return QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')); }
// Rounds to two decimals, converts ten-thousandths into cents and drops the sign: 168399 units
// round to 168400 and give 1684.
QString Cents(Money m, int n)
{
    int64_t c = m.Rounded(2).Units() / 100;
    return Num(c < 0 ? -c : c, n);
}

// Converts line by line and joins all in memory, so the disk sees one write. The line break is
// added here; the callers pass records without it.
void Escribir(const QString& fichero, const QStringList& lineas)
{
    QFile f(fichero);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write the file");
    QByteArray bytes;
    for (const QString& l : lineas) {
        bytes += ToWindows1252(l);
        bytes += "\r\n";
    }
    f.write(bytes);
}

// ------------------------------------------------------------ form 340

struct TModelo340Raw {
    // Prepares the three statements once; Run executes them again each time, so the preparation is
    // not part of the timed side.
    TModelo340Raw(TkxBackend backend, const TBenchDatabase& db)
    {
        const TkxDialect& d = DialectOf(backend);
        // The invoices of the year with their accounts, in each book's
        // order, and the VAT lines of the year by key, as the program reads
        // them.
        facturas = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT C.Libro, C.Ejercicio, C.Numero, C.Fecha, C.Documento, C.HastaDocumento, C.Nombre, C.NIF, Cu.Pais, "
                           "C.Tipo, C.FechaEmision, C.ImporteMetalico, C.Pais, C.Naturaleza, C.TipoNIF FROM ZEVFacturasCab C "
                           "LEFT JOIN ZEVCuentas Cu ON Cu.Empresa = C.Empresa AND Cu.Cuenta = C.Cuenta "
                           "WHERE C.Empresa = :E AND C.Fecha >= :DESDE AND C.Fecha <= :HASTA "
                           "ORDER BY C.Libro, C.Ejercicio, C.Fecha, C.Numero"),
            ValoresAno(backend));
        // The order by invoice key matters: Run notes where an invoice's lines start and how many
        // there are, which works only if they come together. The year is selected by its number
        // here and not by date.
        lineas = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT I.Libro, I.Ejercicio, I.Numero, I.Base, I.PorcIVA, I.CuotaIVA, I.PorcRE, I.CuotaRE "
                           "FROM ZEVFacturasIVA I WHERE I.Empresa = :E AND I.Ejercicio = :EJ ORDER BY I.Libro, I.Ejercicio, I.Numero, I.Lin"),
            QList<Variant>{Variant(1), Variant(2026)});
        // Cash per document: operation type 0 adds and the others subtract, so a refund reduces
        // the sum. The condition on F.Tipo also discards movements whose outer joins found no
        // payment method.
        efectivo = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT D.Documento, %1 FROM CajasMovimientos M "
                           "LEFT JOIN CajasMovimientosDocumentos D ON D.Empresa = M.Empresa AND D.Numero = M.Numero "
                           "LEFT JOIN CajasMovimientosFormasPago P ON P.Empresa = M.Empresa AND P.Numero = M.Numero "
                           "LEFT JOIN CajasFormasPago F ON F.Empresa = M.Empresa AND F.Codigo = P.FormaPago "
                           "WHERE M.Empresa = :E AND M.Fecha >= :DESDE AND M.Fecha <= :HASTA AND M.TipoMovimiento = 0 "
                           "AND F.Tipo = 0 AND M.Estado = 1 GROUP BY D.Documento")
                .arg(d.SumMoney(QStringLiteral("CASE P.TipoOperacion WHEN 0 THEN P.Importe ELSE -P.Importe END"))),
            ValoresAno(backend));
    }
    // The fields appended as Windows-1252 bytes to the file's bytes, with
    // no text of their own.
    struct TRegistro {
        // Holds the bytes of the whole file and not of one record; each method appends one field
        // at the end.
        std::string s;
        // Appends exactly n bytes, cutting or padding with blanks. Characters below 0x80 and from
        // 0xA0 to 0xFF have the same code in Windows-1252 and are copied directly, which spares a
        // conversion for nearly all text.
        void Rel(QStringView t, int n)
        {
            const qsizetype k = std::min<qsizetype>(t.size(), n);
            for (qsizetype i = 0; i < k; ++i) {
                const char16_t c = t[i].unicode();
                // Between 0x80 and 0x9F Windows-1252 differs from Unicode, and above 0xFF a
                // character does not fit in a byte. The euro sign, U+20AC, is one that needs the
                // converter.
                if (c >= 0x80 && (c < 0xA0 || c > 0xFF)) {
                    const QByteArray b = ToWindows1252(t.first(k).toString());
                    // Takes back the i bytes already copied and converts the whole prefix again.
                    // In "AB€" the sign is met at i = 2, so A and B are removed and the three
                    // characters are written by the converter. The lengths are taken from its
                    // result, which need not equal k.
                    s.resize(s.size() - size_t(i));
                    s.append(b.constData(), size_t(std::min<qsizetype>(b.size(), n)));
                    s.append(size_t(n - std::min<qsizetype>(b.size(), n)), ' ');
                    return;
                }
                s += char(c);
            }
            s.append(size_t(n - k), ' ');
        }
        // Makes room for n bytes and lets the cleaning write straight into them, with no temporary
        // text. Nothing pads afterwards, so the call is relied on to fill the whole width.
        void Limpio(QStringView t, int n)
        {
            const size_t k = s.size();
            s.resize(k + size_t(n));
            AppendCleanTextForTaxFile(s.data() + k, t, n);
        }
        void Blancos(int n) { s.append(size_t(n), ' '); }
        // Appends the literal as it stands, with no padding, so its length has to be the width of
        // the field.
        void Lat(const char* t) { s.append(t); }
        // Zero-padded and never cut: Num(7, 4) gives 0007, but Num(12345, 4) gives five digits.
        // The buffer is enough for any 64-bit number, which takes at most 20 characters with its
        // sign.
        void Num(int64_t v, int n)
        {
            char b[24];
            const int k = int(std::to_chars(b, b + sizeof b, v).ptr - b);
            s.append(size_t(std::max(n - k, 0)), '0');
            s.append(b, size_t(k));
        }
        void Cents(Money m, int n)
        {
            const int64_t c = m.Rounded(2).Units() / 100;
            Num(c < 0 ? -c : c, n);
        }
        // The sign takes the first of the n positions and the digits the other n - 1. For -12.34
        // in 14 positions it writes N and 0000000001234.
        void Signed(Money m, int n)
        {
            s += m < Money() ? 'N' : ' ';
            Cents(m, n - 1);
        }
        // "yyyy-mm-dd ..." as yyyymmdd.
        void Dia(QStringView f)
        {
            // Skips positions 4 and 7, the dashes: 2026-03-05 becomes 20260305. The positions are
            // read without a check, so the text needs at least ten characters; an empty date must
            // not get here.
            for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) s += char(f[i].unicode());
        }
    };
    // Reads the cash, then the VAT lines, then the invoices, because each invoice record needs the
    // other two at hand. Totals are gathered on the way and go into the first record at the end.
    void Run(const QString& fichero)
    {
        QHash<QString, Money> caja;
        // Keyed by the document in capitals; the lookup below converts its side too, so the match
        // ignores case.
        efectivo->Run([&] { caja.insert(efectivo->Text(0).toUpper(), efectivo->Amount(1)); });
        // The file's bytes, the declarant's record first, written once it
        // has its totals.
        TRegistro r;
        // Room for about 200,000 records of 502 bytes, some 100 MB: 100,000 invoices with two
        // lines on average. Growing the string would copy all of it again.
        r.s.reserve(502 * 200100);
        // Keeps the place of the declarant's record, 500 bytes and its line break, until the
        // totals are known.
        r.s.append(502, ' ');
        Money bases, cuotas, totales;
        int contador[2] = {0, 0};
        int registros = 0;
        // The VAT lines by invoice, each invoice's together.
        struct TLinea {
            Money base, porc, cuota, porcRE, re;
        };
        std::vector<TLinea> ivas;
        ivas.reserve(210000);
        // For each invoice, the position of its first line in ivas and the number of lines.
        // Positions stay valid if the vector grows, where pointers would not.
        QHash<int64_t, std::pair<int, int>> porFactura;
        lineas->Run([&] {
            // Packs the key into one integer: book from bit 48, year from bit 32, number below. It
            // is unique while the number fits in 32 bits and the year in 16, and the lookup by
            // invoice has to pack it in the same way.
            const int64_t k = (lineas->Int(0) << 48) | (lineas->Int(1) << 32) | lineas->Int(2);
            auto it = porFactura.find(k);
            // The size before the push is the index of this first line; later lines of the invoice
            // only raise the count.
            if (it == porFactura.end()) it = porFactura.insert(k, {int(ivas.size()), 0});
            ++it->second;
            ivas.push_back({lineas->Amount(3), lineas->Amount(4), lineas->Amount(5), lineas->Amount(6), lineas->Amount(7)});
        });
        facturas->Run([&] {
            const int libro = int(facturas->Int(0));
            // An invoice without lines is not in the hash and gets a count of 0.
            const std::pair<int, int> suyas = porFactura.value((facturas->Int(0) << 48) | (facturas->Int(1) << 32) | facturas->Int(2), {0, 0});
            const QString paisFactura = facturas->Text(12);
            // The country written on the invoice wins over the account's; with neither, the party
            // is treated as Spanish.
            const QString pais = paisFactura.isEmpty() ? facturas->Text(8) : paisFactura;
            const bool es = pais.isEmpty() || pais == QLatin1String("ES");
            const QString nif = StripToAlphanumeric(facturas->Text(7).toUpper().trimmed());
            const QString nombre = facturas->Text(6), documento = facturas->Text(4), fecha = facturas->Text(3),
                          emision = facturas->Text(10);
            const Money metalicoFactura = facturas->Amount(11);
            const int tipo = int(facturas->Int(9)), naturaleza = int(facturas->Int(13)), tipoNIF = int(facturas->Int(14));
            // One record per VAT line, so an invoice with three rates gives three records. The max
            // keeps an invoice without lines in the file, as a single record with zero amounts.
            for (int i = 0; i < std::max(suyas.second, 1); ++i) {
                const TLinea l = suyas.second ? ivas[size_t(suyas.first + i)] : TLinea{};
                const Money base = l.base, cuota = l.cuota, re = l.re;
                bases += base;
                cuotas += cuota;
                totales += base + cuota + re;
                // The fields up to the running number take 235 bytes and either branch below adds
                // 265, so each record has 500. A change of one width has to be made up elsewhere
                // in the same branch.
                r.Lat("23402026B12345674");
                // A Spanish identifier goes in this field of 9 and a foreign one in the field of
                // 17 further on; the one not used stays blank.
                r.Rel(es ? nif : QString(), 9);
                r.Blancos(9);
                r.Limpio(nombre, 40);
                r.Rel(pais.isEmpty() ? QStringLiteral("ES") : pais, 2);
                if (es) r.Lat("1");
                else r.Num(tipoNIF, 1);
                r.Rel(es ? QString() : nif, 17);
                r.Lat("   ");
                r.Lat(libro == 0 ? "R" : "E");
                r.Lat(naturaleza == 1 ? "D" : " ");
                r.Dia(emision);
                r.Dia(fecha);
                r.Cents(l.porc, 5);
                r.Signed(base, 14);
                r.Signed(cuota, 14);
                r.Signed(base + cuota + re, 14);
                r.Signed(Money(), 14);
                r.Limpio(documento, 40);
                // Numbers the records of each book from 1, by line and not by invoice: an invoice
                // with two lines takes two numbers.
                r.Rel(QString::number(++contador[libro]), 18);
                if (libro == 1) {
                    // The invoice's own cash amount has priority; only when it is zero does the
                    // sum collected at the desk for the document count. A document that is not in
                    // the hash gives zero.
                    const Money metalico = metalicoFactura.IsZero() ? caja.value(documento.toUpper()) : metalicoFactura;
                    r.Num(1, 8);
                    r.Num(1, 2);
                    r.Blancos(120);
                    r.Cents(l.porcRE, 5);
                    r.Signed(re, 14);
                    r.Lat("0");
                    r.Blancos(25);
                    r.Cents(metalico, 15);
                    // The year goes with a cash amount; without one the field is 0000.
                    r.Num(metalico.IsZero() ? 0 : 2026, 4);
                    r.Num(0, 15);
                    r.Lat("00000000");
                    r.Cents(Money(), 13);
                    r.Blancos(35);
                } else {
                    r.Num(1, 18);
                    r.Num(1, 2);
                    r.Blancos(80);
                    // In book 0 an invoice of type 1 writes a zero here, although its quota has
                    // already been added to the totals and to its own field.
                    r.Signed(tipo == 1 ? Money() : cuota, 14);
                    r.Lat("00000000");
                    r.Cents(Money(), 13);
                    r.Blancos(130);
                }
                r.s += "\r\n";
                ++registros;
            }
        });
        // Marks where the detail ends. The declarant's record is appended after it with the same
        // field methods, copied over the blanks kept at the start and then cut off.
        const size_t fin = r.s.size();
        r.Lat("13402026B12345674");
        r.Rel(QStringLiteral("EMPRESA UNO"), 40);
        r.Lat("T");
        r.Blancos(49);
        r.Lat("3402026000001  ");
        r.Num(0, 13);
        r.Lat("0A");
        r.Num(registros, 9);
        r.Signed(bases, 18);
        r.Signed(cuotas, 18);
        r.Signed(totales, 18);
        r.Blancos(300);
        // The record has 500 bytes and the source begins at 502 or later, so the two ranges do not
        // overlap. Bytes 500 and 501 still hold blanks and get the line break below.
        std::copy(r.s.begin() + qsizetype(fin), r.s.end(), r.s.begin());
        r.s.resize(fin);
        r.s[500] = '\r';
        r.s[501] = '\n';
        // Written and synced to the disk, as the program's file is before
        // it takes its name.
        QFile f(fichero);
        // The order matters: flush hands Qt's buffer to the system, and only then can fsync carry
        // it to the disk. A short write counts as a failure as well.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(r.s.data(), qint64(r.s.size())) != qint64(r.s.size()) || !f.flush() ||
            ::fsync(f.handle()) != 0)
            throw std::runtime_error("cannot write the file");
    }
    std::unique_ptr<kxBenchRaw::TRawStatement> facturas, lineas, efectivo;
};

// Both sides run once before the clock and must write files of as many
// records; then the case times them in turn (the program's side with its
// file removed before each run).
template <typename Raw>
void MedirFicheros(benchmark::State& state, const std::string& caso, TkxBackend backend, const QString& fichero,
                   const QString& ficheroRaw, Raw& raw, const std::function<void()>& programa)
{
    const auto quitar = [&] { QFile::remove(fichero); };
    // Removed before the first run too, so that the count below cannot come from an older file.
    quitar();
    programa();
    raw.Run(ficheroRaw);
    // At least two records are asked for, the declarant's and one more, so two empty or unreadable
    // files do not pass as equal. The message takes the form's number from the last three letters
    // of the case: Model340 gives 340.
    if (Lineas(fichero) != Lineas(ficheroRaw) || Lineas(fichero) < 2)
        return state.SkipWithError(("the " + caso.substr(caso.size() - 3) + " file holds " + std::to_string(Lineas(fichero)) +
                                    " records, the baseline's " + std::to_string(Lineas(ficheroRaw)))
                                       .c_str());
    const std::string b = NombreMotor(backend);
    // ResumenModelos340y349 builds the same two names to find the measures, so a change of the
    // pattern has to be made in both places.
    MedirEnTurno(state, {SideWithSetUp(caso + "Raw/" + b, {}, [&] { raw.Run(ficheroRaw); }), SideWithSetUp(caso + "/" + b, quitar, programa)},
                 false);
}

void Model340(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    QTemporaryDir dir;
    const QString carpeta = dir.filePath(QStringLiteral("340"));
    // CrearArchivo gets just the folder and chooses the name itself, so this path has to match its
    // choice. If it did not, the count of records would be -1 and the case would end with an
    // error.
    const QString fichero = carpeta + QStringLiteral("/B12345674_2026_.340");
    const QString ficheroRaw = dir.filePath(QStringLiteral("raw.340"));
    tax::TNURModelo340 modelo(nullptr, db->conn.get());
    TModelo340Raw raw(backend, *db);
    // The three steps run in each iteration, so opening the year and generating the rows are timed
    // together with the file.
    const auto generar = [&] {
        modelo.Abrir(kAno);
        modelo.Generar(1, 2026, QString(), QString(), QStringLiteral("Empresa Uno"), QStringLiteral("B12345674"), QString());
        QString justificante, nombre;
        modelo.CrearArchivo(carpeta, justificante, nombre);
    };
    MedirFicheros(state, "Model340", backend, fichero, ficheroRaw, raw, generar);
    // KX_BENCH_KEEP names a folder that keeps the program's last file, to
    // compare it byte for byte with another build's (and the baseline's
    // beside it, ".raw").
    if (const QString keep = qEnvironmentVariable("KX_BENCH_KEEP"); !keep.isEmpty()) {
        const QString copia = keep + QStringLiteral("/Model340_") + QString::fromStdString(NombreMotor(backend)) + QStringLiteral(".340");
        // QFile::copy does not overwrite an existing file, so without this the copy of an earlier
        // run would stay in place.
        QFile::remove(copia);
        QFile::copy(fichero, copia);
        QFile::remove(copia + QStringLiteral(".raw"));
        QFile::copy(ficheroRaw, copia + QStringLiteral(".raw"));
    }
}

// ------------------------------------------------------------ form 349

struct TCalc349Raw {
    TCalc349Raw(TkxBackend backend, const TBenchDatabase& db)
    {
        const TkxDialect& d = DialectOf(backend);
        // Tables and conditions shared by both statements, so that they work on the same invoices:
        // types 2 and 9 of book 0, type 4 of the others. It ends inside the WHERE with a blank,
        // and each statement goes on with its own AND on C.Naturaleza, which splits the invoices
        // between the two.
        const QString comun = QStringLiteral(
            "FROM ZEVFacturasCab C LEFT JOIN ZEVFacturasIVA I ON I.Empresa = C.Empresa AND I.Libro = C.Libro AND I.Ejercicio = C.Ejercicio "
            "AND I.Numero = C.Numero LEFT JOIN ZEVCuentas Cu ON Cu.Empresa = C.Empresa AND Cu.Cuenta = C.Cuenta "
            "LEFT JOIN Paises P ON P.Codigo = C.Pais WHERE C.Empresa = :E AND C.FechaEmision >= :DESDE AND C.FechaEmision <= :HASTA "
            "AND ((C.Libro = 0 AND C.Tipo IN (2, 9)) OR (C.Libro <> 0 AND C.Tipo = 4)) ");
        // Groups more finely than the form needs, by account, type, name and country as well; Run
        // merges the rows that share key and identifier.
        grupos = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT C.Libro, C.NIF, Cu.NIF, C.Cuenta, C.Nombre, %1, P.CodigoFiscal, C.TipoOperacion349 ")
                    .arg(d.SumMoney(QStringLiteral("I.Base"))) +
                comun +
                QStringLiteral("AND C.Naturaleza <> 1 GROUP BY C.Libro, C.Cuenta, C.NIF, Cu.NIF, C.Tipo, C.Nombre, C.Pais, "
                               "P.CodigoFiscal, C.TipoOperacion349 ORDER BY C.Libro, C.Cuenta, C.NIF, Cu.NIF, C.Tipo, C.Nombre, "
                               "C.Pais, P.CodigoFiscal, C.TipoOperacion349"),
            ValoresAno(backend));
        // Ungrouped, one row per VAT line, so C.Rectificativa349Base is repeated on each line of
        // an invoice. Run adds up the bases but takes that amount once.
        rect = std::make_unique<kxBenchRaw::TRawStatement>(
            backend, Donde(db),
            QStringLiteral("SELECT C.Libro, C.NIF, Cu.NIF, C.Cuenta, C.Nombre, I.Base, C.Rectificativa349Base, C.Ejercicio, C.Numero ") +
                comun + QStringLiteral("AND C.Naturaleza = 1 ORDER BY C.Libro, C.Ejercicio, C.Numero"),
            ValoresAno(backend));
    }
    // One record to be written, from either statement. Rect tells them apart, and RectBase has a
    // value just for the rectifications.
    struct TFila {
        QString Pais, NIF, Nombre;
        int Clave = 0;
        Money Importe, RectBase;
        bool Rect = false;
    };
    void Run(const QString& fichero)
    {
        std::vector<TFila> filas;
        QHash<QString, size_t> indice;
        grupos->Run([&] {
            // An operation type on the invoice decides the key; without one the book does, 1 for
            // book 0 and 2 for the other.
            const int clave = grupos->Int(7) > 0 ? int(grupos->Int(7)) : grupos->Int(0) == 0 ? 1 : 2;
            const QString nif = StripToAlphanumeric(grupos->Text(1).isEmpty() ? grupos->Text(2) : grupos->Text(1));
            const QString llave = QString::number(clave) + u'|' + nif;
            const auto it = indice.constFind(llave);
            // Rows with the same key and identifier are added to the first, which keeps its name.
            // An empty identifier does not say that two parties are the same, so such rows are not
            // merged and each gives its own record.
            if (!nif.isEmpty() && it != indice.cend()) {
                filas[*it].Importe += grupos->Amount(5);
                return;
            }
            // The index is taken before the push, when the size is the position the new row will
            // have.
            indice.insert(llave, filas.size());
            // The first two characters are the country and the rest the number: FR00010000010 is
            // split into FR and 00010000010.
            filas.push_back({nif.left(2), nif.mid(2), grupos->Text(4), clave, grupos->Amount(5), Money(), false});
        });
        QHash<QString, size_t> facturas;
        rect->Run([&] {
            // Identifies the invoice by book, year and number, with a separator so that 1 and 12
            // cannot be confused with 11 and 2.
            const QString llave = rect->Text(0) + u'|' + rect->Text(7) + u'|' + rect->Text(8);
            const auto it = facturas.constFind(llave);
            // A further line of a known invoice adds its base and leaves RectBase alone, which
            // would otherwise be counted once per line.
            if (it != facturas.cend()) {
                filas[*it].Importe += rect->Amount(5);
                return;
            }
            facturas.insert(llave, filas.size());
            const QString nif = StripToAlphanumeric(rect->Text(1).isEmpty() ? rect->Text(2) : rect->Text(1));
            filas.push_back({nif.left(2), nif, rect->Text(4), rect->Int(0) == 0 ? 1 : 2, rect->Amount(5), rect->Amount(6), true});
        });
        // Orders by key and then identifier; being stable, rows equal in both keep the order in
        // which they were read, and the file is the same on each run.
        std::stable_sort(filas.begin(), filas.end(),
                         [](const TFila& a, const TFila& b) { return std::tie(a.Clave, a.NIF) < std::tie(b.Clave, b.NIF); });
        // The first entry is an empty place for the declarant's record, filled once the counts and
        // totals are known.
        QStringList lineas{QString()};
        int n1 = 0, n2 = 0;
        Money s1, s2;
        // Two passes over the sorted rows write first the operations and then the rectifications,
        // each group in order, without a second list.
        for (int pasada = 0; pasada < 2; ++pasada) {
            for (const TFila& f : filas) {
                if (f.Rect != (pasada == 1)) continue;
                // The part common to both kinds takes 133 characters. An operation adds 13 + 354
                // and a rectification 13 + 4 + 2 + 13 + 13 + 322, so both reach 500.
                const QString comun = QStringLiteral("23492026B12345674") + Rel(QString(), 58) + Rel(f.Pais, 2) + Rel(f.NIF, 15) +
                                      Rel(CleanTextForTaxFile(f.Nombre), 40) + QString(QChar(f.Clave == 1 ? u'A' : u'E'));
                if (pasada == 0) {
                    ++n1;
                    s1 += f.Importe;
                    lineas << comun + Cents(f.Importe, 13) + Rel(QString(), 354);
                } else {
                    ++n2;
                    // The second total adds the rectified bases and not the amounts, which appear
                    // in the record alone.
                    s2 += f.RectBase;
                    lineas << comun + Rel(QString(), 13) + QStringLiteral("2025") + QStringLiteral("4T") + Cents(f.Importe, 13) +
                                  Cents(f.RectBase, 13) + Rel(QString(), 322);
                }
            }
        }
        // Its fields also add up to 500, with the count and sum of operations before those of
        // rectifications.
        lineas[0] = QStringLiteral("13492026B12345674") + Rel(QStringLiteral("EMPRESA UNO"), 40) + QStringLiteral("T") + Num(0, 9) +
                    Rel(QString(), 40) + QStringLiteral("349") + Num(0, 10) + QStringLiteral("  ") + Num(0, 13) + QStringLiteral("0A") +
                    Num(n1, 9) + Cents(s1, 15) + Num(n2, 9) + Cents(s2, 15) + Rel(QString(), 315);
        Escribir(fichero, lineas);
    }
    std::unique_ptr<kxBenchRaw::TRawStatement> grupos, rect;
};

// Calculation and file are timed together, as the baseline's Run reads, merges and writes in one
// go. The path is passed to GenerarArchivo, so here the name is free.
void Calc349(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("B12345674_20260A.349"));
    const QString ficheroRaw = dir.filePath(QStringLiteral("raw.349"));
    tax::TNUR349 modelo(nullptr, db->conn.get());
    TCalc349Raw raw(backend, *db);
    const auto calcular = [&] {
        modelo.Calcular(kAno);
        modelo.GenerarArchivo(fichero, 2026, QString(), QString(), QStringLiteral("Empresa Uno"), QStringLiteral("B12345674"),
                              QStringLiteral("0A"));
    };
    MedirFicheros(state, "Calc349", backend, fichero, ficheroRaw, raw, calcular);
}

} // namespace

// The cases of forms 340 and 349, registered into the forms' program
// (bench_forms.cpp) beside those of form 347.
void RegistrarCasosModelos340y349()
{
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        // The size belongs to the registered name alone; the measures are kept without it.
        const std::string n = "/" + std::to_string(kFacturas);
        RegistrarCaso("Model340/" + b + n, &Model340, backend, 5);
        RegistrarCaso("Calc349/" + b + n, &Calc349, backend, 5);
    }
}

// Has to be called after the cases have run, when Medidas holds their times in seconds; they are
// printed in milliseconds.
void ResumenModelos340y349(const std::string& b)
{
    const auto& m = Medidas();
    for (const char* caso : {"Model340", "Calc349"}) {
        const std::string k = std::string(caso) + "/" + b;
        const std::string r = std::string(caso) + "Raw/" + b;
        // Without both measures there is no ratio to give, as when a filter left the case out, and
        // the line is skipped.
        if (!m.count(k) || !m.count(r)) continue;
        std::printf("%-22s %10.2f ms (under 2 s)   %6.2f x the baseline (%.2f ms, within 2 x)\n", (std::string(caso) + ", " + b).c_str(),
                    m.at(k) * 1e3, m.at(k) / m.at(r), m.at(r) * 1e3);
    }
}

