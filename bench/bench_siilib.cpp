// The tax-agency library on a record-set file of 10,000 issued invoices
// (the agency's most per request), one to four bases, national and foreign
// customers, made before the clock runs:
//   BuildIssued/recordset/10000: the file loaded, the whole request written
//     and validated against the agency's schemas (libxml2), timed in turn
//     with its baseline BuildIssuedRaw: the same records read from the same
//     file with sqlite3, the same bytes written by plain string building
//     and validated the same way (the ratio);
//   AnswerIssued/recordset/10000: an answer of 10,000 lines written back
//     into the records, the file saved;
//   SubmitIssued/recordset/10000: the whole export call of libveltrix.so
//     against the agency's stand-in of the tests (HTTPS on loopback, with
//     the holder's certificate made at run time), and the stand-in's share
//     of that time (its processor time during the call).
#include "taxlib/records/dmSII.h"
#include "taxlib/siiFactEmitidas.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxUtils.h"

#include "kxBenchAlternate.h"
#include "kxBenchSmoke.h"
#include "support/sii/siiStandIn.h"
#include "taxlib/veltrix/veltrix.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace taxlib;

namespace {

// The input file, the lines of the answer, the checks after a run and the benchmarks' names take
// their size from this one constant, so they stay in step when it changes.
const int kRecords = BenchSize(10000, 50);

// Created at the first call and deleted with its contents when the program's static objects are
// destroyed. The input file and the working copies of AnswerIssued and SubmitIssued live here.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// MakeFile writes this file once; after that it is read or copied. A case that changes records
// must work on a copy, or the cases after it would start from other data.
QString SourceFile()
{
    return Folder().filePath(QStringLiteral("SII_source"));
}

Money M(int units) { return Money::FromInt(units); }

// The input file: invoice k has 1 + k % 4 goods bases; every fifth is foreign.
void MakeFile()
{
    // The data module has no owner (the nullptr), so the unique_ptr is what frees it.
    std::unique_ptr<TdmFrasEmitidasSII> rs(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    rs->OpenEmpty();
    TDataSet* ds = rs->DataSet();
    for (int k = 1; k <= kRecords; ++k) {
        ds->Append();
        // Writes a field of the current record, looked up by name, so it may be used only between
        // the Append and the Post of an invoice.
        auto set = [&](const QString& f, const Variant& v) { ds->FieldByName(f)->SetValue(v); };
        set(QStringLiteral("NumFra"), QStringLiteral("A-%1").arg(k));
        set(QStringLiteral("FechaExpedicion"), QDateTime(QDate(2019, 1, 1 + k % 28), QTime(0, 0)));
        set(QStringLiteral("PeriodoEjercicio"), 2019);
        set(QStringLiteral("PeriodoMes"), 1);
        set(QStringLiteral("TipoFra"), QStringLiteral("F1"));
        set(QStringLiteral("ContraParteNombre"), QStringLiteral("Cliente %1").arg(k));
        set(QStringLiteral("ClaveOrigen"), QStringLiteral("1|%1").arg(k));
        set(QStringLiteral("DescripcionOperacion"), QStringLiteral("Venta"));
        // The baseline tells the two kinds apart by these fields: it takes a customer as national
        // when both ContraPartePais and ContraParteOtroID are empty. A foreign invoice therefore
        // sets those and no NIF, and a national one sets the NIF alone.
        if (k % 5 == 0) {
            set(QStringLiteral("ContraPartePais"), QStringLiteral("FR"));
            set(QStringLiteral("ContraParteTipoID"), QStringLiteral("02"));
            set(QStringLiteral("ContraParteOtroID"), QStringLiteral("FR44732829320"));
        } else {
            set(QStringLiteral("ContraParteNIF"), QStringLiteral("B12345674"));
        }
        // Sums base and tax of the bases written below. For k = 3 there are 1 + 3 % 4 = 4 bases of
        // 100, 200, 300 and 400 with 21, 42, 63 and 84 of tax, a total of 1210; for k = 4 there is
        // one base and the total is 121.
        Money total;
        for (int n = 1; n <= 1 + k % 4; ++n) {
            set(QStringLiteral("Base%1").arg(n), M(100 * n));
            set(QStringLiteral("Tipo%1").arg(n), M(21));
            set(QStringLiteral("Cuota%1").arg(n), M(21 * n));
            total += M(121 * n);
        }
        set(QStringLiteral("ImporteTotal"), total);
        ds->Post();
        rs->SetClaseFactura(cfeComun);
        ds->Post();
    }
    // The saved file is also a SQLite database with the records in a table RecordSet, which is how
    // BuildIssuedRaw can read the same input without the library.
    rs->SaveToFile(SourceFile());
}

// The agency's schemas, read once.
xmlSchemaPtr Schemas()
{
    // The static's initialiser runs at the first call only, and the schema is kept until the
    // program ends. BuildIssued validates one request before its timed runs, so the cost of
    // parsing the schemas falls outside them.
    static xmlSchemaPtr schema = [] {
        const QByteArray base = "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/";
        const QByteArray folder = KX_SII_SCHEMAS;
        const QByteArray wrapper = "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><import namespace=\"" + base +
                                   "SuministroLR.xsd\" schemaLocation=\"file://" + folder + "/SuministroLR.xsd\"/></schema>";
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(wrapper.constData(), static_cast<int>(wrapper.size()));
        xmlSchemaPtr s = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        return s;
    }();
    return schema;
}

// The SOAP body's element validated on its own: 0 when valid.
int Validate(const QByteArray& request)
{
    // Text that is not well-formed XML gives no document and so -1, which callers comparing with 0
    // count as invalid. XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(request.constData(), static_cast<int>(request.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return -1;
    // Looks for Body among the children of the envelope by local name, whatever its prefix, then
    // for the first element inside it, stepping over text nodes such as line breaks.
    xmlNodePtr body = xmlDocGetRootElement(doc)->children;
    while (body && !(body->type == XML_ELEMENT_NODE && xmlStrEqual(body->name, BAD_CAST "Body"))) body = body->next;
    xmlNodePtr op = body ? body->children : nullptr;
    while (op && op->type != XML_ELEMENT_NODE) op = op->next;
    xmlDocPtr alone = xmlNewDoc(BAD_CAST "1.0");
    // The schemas describe the request and not the SOAP envelope, so the operation becomes the
    // root of a document of its own. It is a deep copy (the 1), which leaves the parsed document
    // whole, and each document is freed separately below.
    xmlDocSetRootElement(alone, xmlDocCopyNode(op, alone, 1));
    xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(Schemas());
    // libxml2 returns 0 for a valid document, a positive error code for an invalid one and -1 for
    // an internal error.
    const int result = xmlSchemaValidateDoc(ctx, alone);
    xmlSchemaFreeValidCtxt(ctx);
    xmlFreeDoc(alone);
    xmlFreeDoc(doc);
    return result;
}

// --- The baseline: the request of the file's records by plain string
// building over sqlite3, for the kind of invoice the input holds (F1 not
// exempt, goods bases without surcharge, national NIF or foreign IDOtro).

const char* const kNsSoap = "http://schemas.xmlsoap.org/soap/envelope/";
// Followed by a schema's file name this gives that schema's namespace. It must stay equal to the
// base in Schemas, or the baseline's elements would not be the ones the schemas declare.
const char* const kNsBase = "https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/";

// Escapes what element text needs; quotes are left as they are, so this does not serve for
// attribute values. Bytes of multi-byte UTF-8 characters pass through unchanged, and a null
// pointer (a NULL column) adds nothing.
void AppendEscaped(std::string& out, const unsigned char* text)
{
    if (!text) return;
    for (const unsigned char* p = text; *p; ++p) {
        switch (*p) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += static_cast<char>(*p);
        }
    }
}

// An amount column (whole amounts are stored as integers, others as
// doubles) as the agency writes it: "0", or two to four decimals.
void AppendAmount(std::string& out, sqlite3_stmt* st, int column)
{
    // Counting in whole ten-thousandths lets the digits be worked out with integers. An integer
    // column is scaled exactly; a double is rounded to the nearest unit, since 10,000 times a
    // decimal amount held in binary can land just below the whole number.
    long long units = 0; // ten-thousandths
    if (sqlite3_column_type(st, column) == SQLITE_INTEGER) units = sqlite3_column_int64(st, column) * 10000;
    else units = std::llround(sqlite3_column_double(st, column) * 10000);
    // Tested after rounding, so an amount too small for four decimals, such as -0.00001, is also
    // written as "0" and without a sign.
    if (units == 0) {
        out += '0';
        return;
    }
    // The sign goes out first because the quotient loses it for amounts between -1 and 0: -0.5 is
    // -5000 units, and -5000 / 10000 is 0.
    if (units < 0) {
        out += '-';
        units = -units;
    }
    char buf[48];
    int fraction = static_cast<int>(units % 10000);
    int digits = 4;
    // Drops trailing zeros but keeps at least two decimals. 12.345 is 123450 units with fraction
    // 3450, which becomes 345 with three digits; 121 has fraction 0, which stays 0 while digits
    // goes down to 2, giving "121.00".
    while (digits > 2 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    // The width given by digits puts back the leading zeros that the integer fraction has lost:
    // 5.05 has fraction 500, cut to 5 with two digits, and is printed as "5.05" and not "5.5".
    std::snprintf(buf, sizeof buf, "%lld.%0*d", units / 10000, digits, fraction);
    out += buf;
}

// <tag>amount</tag> of a column that is not null; nothing for a null.
void AmountElement(std::string& out, const char* tag, sqlite3_stmt* st, int column)
{
    if (sqlite3_column_type(st, column) == SQLITE_NULL) return;
    out += '<';
    out += tag;
    out += '>';
    AppendAmount(out, st, column);
    out += "</";
    out += tag;
    out += '>';
}

// SQL NULL and zero-length text both count as empty.
bool Empty(sqlite3_stmt* st, int column)
{
    const unsigned char* t = sqlite3_column_text(st, column);
    return !t || !*t;
}

// Unlike AmountElement it writes the tags even when there is no text, so a NULL column becomes an
// empty element. The tag goes out as it is; only the text is escaped.
void Element(std::string& out, const char* tag, const unsigned char* text)
{
    out += '<';
    out += tag;
    out += '>';
    AppendEscaped(out, text);
    out += "</";
    out += tag;
    out += '>';
}

void Element(std::string& out, const char* tag, const char* text)
{
    Element(out, tag, reinterpret_cast<const unsigned char*>(text));
}

// Makes one pass over the table, appending to a single string. It opens the file anew at each
// call, as the library side loads it anew, so both timings include the reading. The query has no
// ORDER BY: the rows come in SQLite's own order, and the comparison in BuildIssued holds only
// while the library writes them in that order too. A file that cannot be opened gives an empty
// string.
std::string BuildIssuedRaw(const QString& file, const char* nif, const char* nombre)
{
    // Column positions in the SELECT below; the two lists must be changed together. cSlots is 15,
    // the first of four groups of base, rate and tax, so group n starts at 15 + 3 * n and the last
    // one (n = 3) takes columns 24 to 26.
    enum {
        cNumFra, cFecha, cEjercicio, cMes, cTipoFra, cRegimen, cTotal, cDescripcion, cRef, cNombre, cNIF, cPais,
        cTipoID, cOtroID, cNoExenta, cSlots
    };
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails, and it has to be closed
        // as well.
        sqlite3_close(db);
        return {};
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT NumFra, FechaExpedicion, PeriodoEjercicio, PeriodoMes, TipoFra, Regimen, ImporteTotal,"
                       " DescripcionOperacion, ClaveOrigen, ContraParteNombre, ContraParteNIF, ContraPartePais,"
                       " ContraParteTipoID, ContraParteOtroID, TipoNoExenta, Base1, Tipo1, Cuota1, Base2, Tipo2, Cuota2,"
                       " Base3, Tipo3, Cuota3, Base4, Tipo4, Cuota4 FROM RecordSet",
                       -1, &st, nullptr);
    std::string out;
    // Room for 1400 bytes a record, 14 million for 10,000, so that the string is not moved again
    // and again as it grows. It is only a reservation: longer records still fit.
    out.reserve(static_cast<size_t>(kRecords) * 1400);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"";
    out += kNsSoap;
    out += "\" xmlns:siiLR=\"";
    out += kNsBase;
    out += "SuministroLR.xsd\" xmlns:siiLRC=\"";
    out += kNsBase;
    out += "ConsultaLR.xsd\" xmlns:sii=\"";
    out += kNsBase;
    out += "SuministroInformacion.xsd\"><soapenv:Header/><soapenv:Body><siiLR:SuministroLRFacturasEmitidas>"
           "<sii:Cabecera><sii:IDVersionSii>1.1</sii:IDVersionSii><sii:Titular>";
    Element(out, "sii:NombreRazon", nombre);
    Element(out, "sii:NIF", nif);
    out += "</sii:Titular><sii:TipoComunicacion>A0</sii:TipoComunicacion></sii:Cabecera>";
    char buf[32];
    // If the query could not be prepared st is null and no record is written; the byte comparison
    // in BuildIssued then reports the difference.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const bool nacional = Empty(st, cOtroID) && Empty(st, cPais);
        // SQLite owns this text and keeps it until the next step, which is long enough for its
        // second use in the NIF element below.
        const unsigned char* nifCliente = sqlite3_column_text(st, cNIF);
        // Decides which of two breakdowns wraps the amounts. A foreign customer, or a national one
        // whose NIF starts with N, gets DesgloseTipoOperacion with Entrega; others get
        // DesgloseFactura. In the input, invoice 5 takes the first form and invoice 1, with
        // B12345674, the second. The opening and closing tags below must test the same flag.
        const bool porOperacion = !nacional || (nifCliente && (*nifCliente == 'N' || *nifCliente == 'n'));
        // "yyyy-mm-dd..." as "dd-mm-yyyy".
        const char* f = reinterpret_cast<const char*>(sqlite3_column_text(st, cFecha));
        // Picks the characters by position, so the column must hold at least the ten of the date:
        // "2019-01-06" becomes "06-01-2019". The last element ends the string.
        const char fecha[11] = {f[8], f[9], '-', f[5], f[6], '-', f[0], f[1], f[2], f[3], 0};
        out += "<siiLR:RegistroLRFacturasEmitidas><sii:PeriodoLiquidacion>";
        std::snprintf(buf, sizeof buf, "%d", sqlite3_column_int(st, cEjercicio));
        Element(out, "sii:Ejercicio", buf);
        std::snprintf(buf, sizeof buf, "%02d", sqlite3_column_int(st, cMes));
        Element(out, "sii:Periodo", buf);
        out += "</sii:PeriodoLiquidacion><siiLR:IDFactura><sii:IDEmisorFactura>";
        Element(out, "sii:NIF", nif);
        out += "</sii:IDEmisorFactura>";
        Element(out, "sii:NumSerieFacturaEmisor", sqlite3_column_text(st, cNumFra));
        Element(out, "sii:FechaExpedicionFacturaEmisor", fecha);
        out += "</siiLR:IDFactura><siiLR:FacturaExpedida>";
        Element(out, "sii:TipoFactura", sqlite3_column_text(st, cTipoFra));
        Element(out, "sii:ClaveRegimenEspecialOTrascendencia", sqlite3_column_text(st, cRegimen));
        AmountElement(out, "sii:ImporteTotal", st, cTotal);
        Element(out, "sii:DescripcionOperacion", sqlite3_column_text(st, cDescripcion));
        Element(out, "sii:RefExterna", sqlite3_column_text(st, cRef));
        out += "<sii:Contraparte>";
        Element(out, "sii:NombreRazon", sqlite3_column_text(st, cNombre));
        if (nacional) {
            Element(out, "sii:NIF", nifCliente);
        } else {
            out += "<sii:IDOtro>";
            Element(out, "sii:CodigoPais", sqlite3_column_text(st, cPais));
            Element(out, "sii:IDType", sqlite3_column_text(st, cTipoID));
            Element(out, "sii:ID", sqlite3_column_text(st, cOtroID));
            out += "</sii:IDOtro>";
        }
        out += "</sii:Contraparte><sii:TipoDesglose>";
        out += porOperacion ? "<sii:DesgloseTipoOperacion><sii:Entrega>" : "<sii:DesgloseFactura>";
        out += "<sii:Sujeta><sii:NoExenta>";
        Element(out, "sii:TipoNoExenta", Empty(st, cNoExenta) ? reinterpret_cast<const unsigned char*>("S1")
                                                              : sqlite3_column_text(st, cNoExenta));
        out += "<sii:DesgloseIVA>";
        for (int n = 0; n < 4; ++n) {
            const int base = cSlots + 3 * n;
            // A group without a base leaves out its whole DetalleIVA, so invoice 4, with one base,
            // writes one line and skips three.
            if (sqlite3_column_type(st, base) == SQLITE_NULL) continue;
            out += "<sii:DetalleIVA>";
            // The rate goes before the base, although the query returns the base first; the order
            // of the elements is part of the bytes compared.
            AmountElement(out, "sii:TipoImpositivo", st, base + 1);
            AmountElement(out, "sii:BaseImponible", st, base);
            AmountElement(out, "sii:CuotaRepercutida", st, base + 2);
            out += "</sii:DetalleIVA>";
        }
        out += "</sii:DesgloseIVA></sii:NoExenta></sii:Sujeta>";
        out += porOperacion ? "</sii:Entrega></sii:DesgloseTipoOperacion>" : "</sii:DesgloseFactura>";
        out += "</sii:TipoDesglose></siiLR:FacturaExpedida></siiLR:RegistroLRFacturasEmitidas>";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    out += "</siiLR:SuministroLRFacturasEmitidas></soapenv:Body></soapenv:Envelope>\n";
    return out;
}

// The holder given to both builders and to the export call. Answer repeats this NIF inside its
// text, so a change here has to be made there too.
const char* const kTitularNIF = "12345678Z";
const char* const kTitularNombre = "EMPRESA DE PRUEBA SL";

// Uses a new client each time, so the loading of the file is part of every call and nothing is
// carried over from the one before.
QByteArray BuildIssuedLibrary()
{
    TSII_FactEmitidas client;
    client.TitularNIF = QString::fromLatin1(kTitularNIF);
    client.TitularNombre = QString::fromLatin1(kTitularNombre);
    client.FicheroDataSet = SourceFile();
    client.LoadRecordSet();
    return client.BuildSuministro(ftcAlta);
}

// Where two requests first differ, for the message of a failed check.
std::string FirstDifference(const std::string& a, const QByteArray& b)
{
    // When one request is the beginning of the other, k stops at the length of the shorter one.
    size_t k = 0;
    while (k < a.size() && k < static_cast<size_t>(b.size()) && a[k] == b[static_cast<qsizetype>(k)]) ++k;
    // Shows up to 80 bytes before the difference as context: for k = 200 the two extracts run from
    // byte 120 up to 280, and for k = 50 they start at 0.
    const size_t from = k > 80 ? k - 80 : 0;
    return "at byte " + std::to_string(k) + ": baseline \"" + a.substr(from, 160) + "\", library \"" +
           b.mid(static_cast<qsizetype>(from), 160).toStdString() + "\"";
}

void BuildIssued(benchmark::State& state)
{
    // Both sides write the same bytes, and they are valid.
    const QByteArray library = BuildIssuedLibrary();
    // The times are comparable only if both sides do the same work, so a differing byte or an
    // invalid request ends the case before anything is timed.
    const std::string raw = BuildIssuedRaw(SourceFile(), kTitularNIF, kTitularNombre);
    if (raw != library.toStdString()) {
        state.SkipWithError(("the baseline does not write the library's bytes " + FirstDifference(raw, library)).c_str());
        return;
    }
    if (Validate(library) != 0) {
        state.SkipWithError("the request is not valid by the agency's schemas");
        return;
    }
    // Shared by both timed sides. Once a request has failed, the && skips the later validations;
    // the times are then of no use, and the case is reported as failed after the runs.
    bool valid = true;
    RunAlternating(
        state, TimedSide("BuildIssuedRaw", [&] {
            const std::string request = BuildIssuedRaw(SourceFile(), kTitularNIF, kTitularNombre);
            // Wraps the string's bytes without copying them, so the baseline is not charged for a
            // copy; request outlives the wrapper.
            valid = valid && Validate(QByteArray::fromRawData(request.data(), static_cast<qsizetype>(request.size()))) == 0;
        }),
        TimedSide("BuildIssued", [&] {
            const QByteArray request = BuildIssuedLibrary();
            valid = valid && Validate(request) == 0;
        }),
        false);
    if (!valid) state.SkipWithError("a request was not valid by the agency's schemas");
}

// How many records of the file the agency has confirmed.
int Confirmed(const QString& file)
{
    std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    back->LoadFromFile(file);
    TDataSet* ds = back->DataSet();
    int confirmed = 0;
    // The records are read back from the saved file, not from the client's memory, so the sum also
    // proves the saving. It is a count because the field holds 1 for a confirmed record and 0 for
    // others.
    for (ds->First(); !ds->Eof(); ds->Next()) confirmed += ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsInteger();
    return confirmed;
}

// A 10,000-line answer naming every invoice, built before the clock.
QByteArray Answer()
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "<env:Body><siiR:RespuestaLRFacturasEmitidas xmlns:siiR=\"r\" xmlns:sii=\"s\"><siiR:CSV>CSVBENCH</siiR:CSV>"
                     "<siiR:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador><sii:TimestampPresentacion>"
                     "18-12-2026 10:20:30</sii:TimestampPresentacion></siiR:DatosPresentacion>"
                     "<siiR:EstadoEnvio>ParcialmenteCorrecto</siiR:EstadoEnvio>";
    // Number and date repeat what MakeFile gave invoice k, so that each line names an existing
    // record. Every seventh line is refused: k = 28 gives A-28, 01-01-2019 and "Incorrecto". That
    // is why the answer as a whole says ParcialmenteCorrecto.
    for (int k = 1; k <= kRecords; ++k)
        out += QStringLiteral("<siiR:RespuestaLinea><siiR:IDFactura><sii:IDEmisorFactura><sii:NIF>12345678Z</sii:NIF>"
                              "</sii:IDEmisorFactura><sii:NumSerieFacturaEmisor>A-%1</sii:NumSerieFacturaEmisor>"
                              "<sii:FechaExpedicionFacturaEmisor>%2-01-2019</sii:FechaExpedicionFacturaEmisor></siiR:IDFactura>"
                              "<siiR:EstadoRegistro>%3</siiR:EstadoRegistro></siiR:RespuestaLinea>")
                   .arg(k)
                   .arg(1 + k % 28, 2, 10, QLatin1Char('0'))
                   .arg(k % 7 ? QStringLiteral("Correcto") : QStringLiteral("Incorrecto"))
                   .toUtf8();
    out += "</siiR:RespuestaLRFacturasEmitidas></env:Body></env:Envelope>";
    return out;
}

void AnswerIssued(benchmark::State& state)
{
    const QByteArray answer = Answer();
    const QString target = Folder().filePath(QStringLiteral("SII_answer"));
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite an existing file, so the last iteration's copy has to go
        // first; otherwise the new one would start with records already answered.
        QFile::remove(target);
        QFile::copy(SourceFile(), target);
        TSII_FactEmitidas client;
        client.FicheroDataSet = target;
        client.LoadRecordSet();
        state.ResumeTiming();
        // The parsing of the answer is inside the clock, along with writing it into the records
        // and saving them; copying, loading and checking are not.
        client.ApplyAnswer(*ReadSoapBody(answer));
        client.RecordSet().SaveToFile(target);
        state.PauseTiming();
        // Refused lines count too: the field is expected in every record the answer names, with
        // "Correcto" or "Incorrecto".
        if (Confirmed(target) != kRecords) state.SkipWithError("not every record was answered");
        state.ResumeTiming();
    }
}

// --- The whole export call against the stand-in.

using SubmissionFn = int32_t (*)(uint8_t, const char*, const char*, const char*, const char*, const char*, uint8_t, char*,
                                 int32_t, char*, int32_t);

// The processor time (seconds) the stand-in, a child of this program, has
// used so far: its threads' user and system time.
double StandInSeconds()
{
    const pid_t self = getpid();
    double seconds = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        if (!number) continue;
        std::ifstream in(("/proc/" + entry + "/stat").toStdString());
        std::string line;
        // A process may end between the listing and the reading; it is then passed over.
        if (!std::getline(in, line)) continue;
        // After the command's closing parenthesis: state, ppid, ... utime (14th), stime (15th).
        const size_t close = line.rfind(')');
        // The command stands in parentheses and may itself contain spaces or parentheses, so the
        // fields are counted from the last one. Children that are not Python processes are left
        // out.
        if (close == std::string::npos || line.find("python") == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long long ppid = 0, skip = 0, utime = 0, stime = 0;
        rest >> state >> ppid;
        if (ppid != self) continue;
        // With state and ppid (fields 3 and 4) read, nine more, 5 to 13, stand before utime.
        for (int k = 0; k < 9; ++k) rest >> skip;
        rest >> utime >> stime;
        // The kernel counts in clock ticks: at 100 a second, 250 ticks are 2.5 seconds. Shorter
        // use than a tick does not show.
        seconds += static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

void SubmitIssued(benchmark::State& state)
{
    TSIIStandIn& standIn = TSIIStandIn::Instance();
    if (!standIn.Ready()) {
        state.SkipWithError(("the stand-in did not start: " + standIn.Error().toStdString()).c_str());
        return;
    }
    QLibrary library(QStringLiteral(KX_VELTRIX));
    using InitFn = uint8_t (*)(const char*);
    // Resolving a symbol loads the library if needed and gives null on failure. Init has to accept
    // the version before the export is called.
    const auto init = reinterpret_cast<InitFn>(library.resolve("Init"));
    const auto submit = reinterpret_cast<SubmissionFn>(library.resolve("LRFacturasEmitidas"));
    if (!init || !submit || !init("1.5")) {
        state.SkipWithError(("libveltrix.so: " + library.errorString().toStdString()).c_str());
        return;
    }
    const QString target = Folder().filePath(QStringLiteral("SII_submit"));
    // These arrays hold the UTF-8 bytes whose addresses go to the C call, so they must live as
    // long as the loop.
    const QByteArray file = target.toUtf8();
    const QByteArray certificate = standIn.HolderP12().toUtf8();
    const QByteArray password = TSIIStandIn::Password().toUtf8();
    std::vector<double> times, shares;
    std::string failure;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(SourceFile(), target);
        standIn.Reset();
        char error[4096] = "";
        char aviso[1024] = "";
        // Read before the clock starts, and again after it stops, so that the walk through /proc
        // is not counted in the call.
        const double before = StandInSeconds();
        TBenchClock clock;
        state.ResumeTiming();
        clock.Start();
        const int32_t result = submit(0, kTitularNIF, kTitularNombre, certificate.constData(), password.constData(),
                                      file.constData(), 1, error, sizeof error, aviso, sizeof aviso);
        clock.Stop();
        state.PauseTiming();
        const double inStandIn = StandInSeconds() - before;
        times.push_back(clock.Seconds());
        // Processor time over elapsed time: 0.6 s used during a call of 2 s is 0.3.
        shares.push_back(clock.Seconds() > 0 ? inStandIn / clock.Seconds() : 0);
        // Every record answered "Correcto", the one request valid by the schemas.
        const int confirmed = Confirmed(target);
        // Only the first failure is kept, as the later ones often follow from it; it is reported
        // once, after the loop. The tests go from the call's own result to the state of the saved
        // file.
        if (failure.empty() && result != 0) failure = "the submission returned " + std::to_string(result) + ": " + error;
        if (failure.empty() && !standIn.Invalid().isEmpty()) failure = "the stand-in refused: " + standIn.Invalid().toStdString();
        if (failure.empty() && standIn.Requests().size() != 1) failure = "not one request";
        if (failure.empty() && confirmed != kRecords) failure = "not every record was confirmed";
        state.ResumeTiming();
    }
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    state.counters["call_ms"] = BenchMedian(times) * 1e3;
    state.counters["standin_share"] = BenchMedian(shares);
}

// Timed by hand, because one iteration runs both sides and the library's own clock would add them
// together. The names use kRecords during static initialisation, which works because it is defined
// earlier in this same file.
BENCHMARK(BuildIssued)->Name("BuildIssued/recordset/" + std::to_string(kRecords))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(6));
BENCHMARK(AnswerIssued)->Name("AnswerIssued/recordset/" + std::to_string(kRecords))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(SubmitIssued)->Name("SubmitIssued/recordset/" + std::to_string(kRecords))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

// The input is made once, before the benchmarks run, and needs the application object and time
// zone set up first. Each case finds it through SourceFile.
int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    MakeFile();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    return BenchExitCode();
}
