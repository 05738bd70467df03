// The tax-agency library on a record-set file of 10,000 issued invoices
// (the agency's most per request), one to four bases, national and foreign
// customers, made before the clock runs:
//   BuildIssued/recordset/10000: the file loaded, the whole request written
//     and validated against the agency's schemas (libxml2);
//   AnswerIssued/recordset/10000: an answer of 10,000 lines written back
//     into the records, the file saved.
#include "taxlib/records/dmSII.h"
#include "taxlib/siiFactEmitidas.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxUtils.h"

#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <memory>

using namespace taxlib;

namespace {

const int kRecords = BenchSize(10000, 50);

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString SourceFile()
{
    return Folder().filePath(QStringLiteral("SII_source"));
}

Money M(int units) { return Money::FromInt(units); }

// The input file: invoice k has 1 + k % 4 goods bases; every fifth is foreign.
void MakeFile()
{
    std::unique_ptr<TdmFrasEmitidasSII> rs(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    rs->OpenEmpty();
    TDataSet* ds = rs->DataSet();
    for (int k = 1; k <= kRecords; ++k) {
        ds->Append();
        auto set = [&](const QString& f, const Variant& v) { ds->FieldByName(f)->SetValue(v); };
        set(QStringLiteral("NumFra"), QStringLiteral("A-%1").arg(k));
        set(QStringLiteral("FechaExpedicion"), QDateTime(QDate(2019, 1, 1 + k % 28), QTime(0, 0)));
        set(QStringLiteral("PeriodoEjercicio"), 2019);
        set(QStringLiteral("PeriodoMes"), 1);
        set(QStringLiteral("TipoFra"), QStringLiteral("F1"));
        set(QStringLiteral("ContraParteNombre"), QStringLiteral("Cliente %1").arg(k));
        set(QStringLiteral("ClaveOrigen"), QStringLiteral("1|%1").arg(k));
        set(QStringLiteral("DescripcionOperacion"), QStringLiteral("Venta"));
        if (k % 5 == 0) {
            set(QStringLiteral("ContraPartePais"), QStringLiteral("FR"));
            set(QStringLiteral("ContraParteTipoID"), QStringLiteral("02"));
            set(QStringLiteral("ContraParteOtroID"), QStringLiteral("FR44732829320"));
        } else {
            set(QStringLiteral("ContraParteNIF"), QStringLiteral("B12345674"));
        }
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
    rs->SaveToFile(SourceFile());
}

// The agency's schemas, read once.
xmlSchemaPtr Schemas()
{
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
    xmlDocPtr doc = xmlReadMemory(request.constData(), static_cast<int>(request.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return -1;
    xmlNodePtr body = xmlDocGetRootElement(doc)->children;
    while (body && !(body->type == XML_ELEMENT_NODE && xmlStrEqual(body->name, BAD_CAST "Body"))) body = body->next;
    xmlNodePtr op = body ? body->children : nullptr;
    while (op && op->type != XML_ELEMENT_NODE) op = op->next;
    xmlDocPtr alone = xmlNewDoc(BAD_CAST "1.0");
    xmlDocSetRootElement(alone, xmlDocCopyNode(op, alone, 1));
    xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(Schemas());
    const int result = xmlSchemaValidateDoc(ctx, alone);
    xmlSchemaFreeValidCtxt(ctx);
    xmlFreeDoc(alone);
    xmlFreeDoc(doc);
    return result;
}

void BuildIssued(benchmark::State& state)
{
    for (auto _ : state) {
        TSII_FactEmitidas client;
        client.TitularNIF = QStringLiteral("12345678Z");
        client.TitularNombre = QStringLiteral("EMPRESA DE PRUEBA SL");
        client.FicheroDataSet = SourceFile();
        client.LoadRecordSet();
        const QByteArray request = client.BuildSuministro(ftcAlta);
        if (Validate(request) != 0) {
            state.SkipWithError("the request is not valid by the agency's schemas");
            return;
        }
        benchmark::DoNotOptimize(request.size());
    }
}

// A 10,000-line answer naming every invoice, built before the clock.
QByteArray Answer()
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "<env:Body><siiR:RespuestaLRFacturasEmitidas xmlns:siiR=\"r\" xmlns:sii=\"s\"><siiR:CSV>CSVBENCH</siiR:CSV>"
                     "<siiR:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador><sii:TimestampPresentacion>"
                     "18-12-2026 10:20:30</sii:TimestampPresentacion></siiR:DatosPresentacion>"
                     "<siiR:EstadoEnvio>ParcialmenteCorrecto</siiR:EstadoEnvio>";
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
        QFile::remove(target);
        QFile::copy(SourceFile(), target);
        TSII_FactEmitidas client;
        client.FicheroDataSet = target;
        client.LoadRecordSet();
        state.ResumeTiming();
        client.ApplyAnswer(answer);
        client.RecordSet().SaveToFile(target);
        state.PauseTiming();
        std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
        back->LoadFromFile(target);
        TDataSet* ds = back->DataSet();
        int confirmed = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) confirmed += ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsInteger();
        if (confirmed != kRecords) state.SkipWithError("not every record was answered");
        state.ResumeTiming();
    }
}

BENCHMARK(BuildIssued)->Name("BuildIssued/recordset/" + std::to_string(kRecords))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(AnswerIssued)->Name("AnswerIssued/recordset/" + std::to_string(kRecords))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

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
