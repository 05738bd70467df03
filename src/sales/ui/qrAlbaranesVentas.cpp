/*
 * Prints one delivery note from a header query and three in-memory tables that the design's bands
 * read by name. The constructor builds and registers those tables. On a run, BeforeExecute picks
 * the design and narrows the query to Numero; AcceptRecord then loads the header, updates its
 * status and refills the tables through LeerLineas and CalcularTotales. Numero must be set before
 * the run, because the filter and both readings of the lines use it. Names in the layout text, the
 * tables and the computed figures have to agree.
 */
#include "sales/ui/qrAlbaranesVentas.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/qzDesglosarBases.h"
#include "sales/salesEdicionControl_p.h"
#include "documents/ui/documentsPrint.h"

#include <QHash>

namespace sales {

using documents::PonerImporteInforme;
using documents::TDisenoInforme;

namespace {

const QString kCabAlbaran = QStringLiteral("AlbaranesVentasCab");
const QString kFormatoAlbaran = QStringLiteral("Formato");
const QString kEstandarAlbaran = QStringLiteral("Estandard");
const QString kClaseAlbaran = QStringLiteral("TqrAlbaranesVentas");


} // namespace

// A detail band per note with the title, number, date, the customer and the
// ship-to address, the column captions and a sub-detail over the lines;
// after them the sum of the amounts (the discounts and outlays only when
// there are any), the VAT breakdown and the VAT and total. A note not
// valued leaves every figure empty, so those bands print nothing.
QString DisenoAlbaranVenta()
{
    TDisenoInforme d(QStringLiteral("AlbaranVenta_Form"));
    // These four names must equal the component names given in the constructor, since the layout
    // text finds its data sets through them.
    const QString cab = QStringLiteral("dcAlbaranesVentasCab");
    const QString lin = QStringLiteral("LineasAlbaran");
    const QString totales = QStringLiteral("TotalesAlbaran");
    const QString desglose = QStringLiteral("DesgloseIVA");

    d.Detalle(QStringLiteral("Cabecera"), 200);
    d.Etiqueta(0, 0, 400, 28, QString::fromUtf8("ALBARÁN"), true, 19);
    d.Etiqueta(0, 40, 90, 18, QString::fromUtf8("Nº Albarán:"), true);
    d.Campo(90, 40, 120, 18, cab, QStringLiteral("Numero"));
    d.Etiqueta(220, 40, 50, 18, QStringLiteral("Fecha:"), true);
    d.Campo(270, 40, 100, 18, cab, QStringLiteral("Fecha"));
    d.Etiqueta(380, 40, 60, 18, QStringLiteral("Cliente:"), true);
    d.Campo(440, 40, 80, 18, cab, QStringLiteral("VenCliente"));
    d.Campo(340, 70, 300, 18, cab, QStringLiteral("VenNombre"), false, true);
    d.Campo(340, 88, 300, 18, cab, QStringLiteral("VenDirec1"));
    d.Campo(340, 106, 80, 18, cab, QStringLiteral("VenCPostal"));
    d.Campo(420, 106, 220, 18, cab, QStringLiteral("VenPoblacion"));
    d.Etiqueta(340, 124, 40, 18, QStringLiteral("NIF:"), true);
    d.Campo(380, 124, 160, 18, cab, QStringLiteral("NIF"));
    d.Etiqueta(0, 70, 100, 18, QStringLiteral("Su Referencia:"), true);
    d.Campo(100, 70, 230, 18, cab, QStringLiteral("SuReferencia"));
    d.Etiqueta(0, 92, 100, 18, QString::fromUtf8("Enviar a:"), true);
    d.Campo(100, 92, 230, 18, cab, QStringLiteral("EnvNombre"));
    d.Campo(100, 110, 230, 18, cab, QStringLiteral("EnvDirec1"));
    d.Campo(100, 128, 60, 18, cab, QStringLiteral("EnvCPostal"));
    d.Campo(160, 128, 170, 18, cab, QStringLiteral("EnvPoblacion"));
    // Each left plus width gives the next left: 0+100, 100+250, 350+70, 420+80, 500+50. Importe
    // ends at 550+90 = 640, the same right edge as the amounts in the totals below.
    d.ColumnasLineas(180, lin,
                     {{"Producto", "Producto", 0, 100, false},
                      {"Descripción", "Descripcion", 100, 250, false},
                      {"Cantidad", "Cantidad", 350, 70, true},
                      {"Precio", "PrecioVenta", 420, 80, true},
                      {"% Dto.", "DtoLinea1", 500, 50, true},
                      {"Importe", "Importe", 550, 90, true}});

    d.Pie(totales, QStringLiteral("Suma Importes:"), QStringLiteral("SumaImportes"));
    // CalcularTotales clears ImporteDtos when it is zero, and that empty field is what keeps this
    // band off the paper; Suplidos below works the same way.
    d.Hija(QStringLiteral("Descuentos"), 18, QStringLiteral("Pie"), false);
    d.Etiqueta(400, 0, 150, 18, QStringLiteral("Importe Dtos.:"));
    d.Campo(550, 0, 90, 18, totales, QStringLiteral("ImporteDtos"), true);
    d.FinBanda();
    d.Hija(QStringLiteral("Suplidos"), 18, QStringLiteral("Pie"), false);
    d.Etiqueta(400, 0, 150, 18, QStringLiteral("Suma Suplidos:"));
    d.Campo(550, 0, 90, 18, totales, QStringLiteral("SumaSuplidos"), true);
    d.FinBanda();

    d.TitulosIVA();
    d.DesgloseIVA(desglose);

    // A sub-detail prints once per record of its data set, and TotalesAlbaran holds one record for
    // a valued note and none otherwise.
    d.SubDetalle(QStringLiteral("Totales"), 54, totales);
    d.Linea(400, 2, 240);
    d.Etiqueta(400, 8, 150, 18, QStringLiteral("Importe IVA:"), true);
    d.Campo(550, 8, 90, 18, totales, QStringLiteral("ImporteIVA"), true, true);
    d.Etiqueta(400, 30, 150, 22, QStringLiteral("Total Con IVA:"), true, 13);
    d.Campo(520, 30, 120, 22, totales, QStringLiteral("TotalConIVA"), true, true, 13);
    d.FinBanda();
    return d.Texto();
}

TqrAlbaranesVentas::TqrAlbaranesVentas(QObject* owner, TkxConnection* connection)
    : TkxQueryPageReport(owner), m_connection(connection)
{
    ReportName = QString::fromUtf8("Albarán");
    DesignAllowed = true;
    Layout = DisenoAlbaranVenta();
    dcCab = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection, QStringLiteral("dcAlbaranesVentasCab"));
    GetSources().Add(dcCab);
    // The selection returns the number alone, so AcceptRecord gets a single key value and has to
    // load the rest of the header itself.
    GetResultFields().Add(kCabAlbaran, QStringLiteral("Numero"));
    GetOrder().Add(kCabAlbaran, QStringLiteral("Numero"));
    DataSets.Add(dcCab->Query());
    m_lineas = new TkxMemoryDataComponent(this, QStringLiteral("LineasAlbaran"));
    m_lineas->Initialize();
    m_lineas->AddIntegerField(QStringLiteral("Linea"));
    m_lineas->AddStringField(QStringLiteral("Producto"), 20);
    m_lineas->AddStringField(QStringLiteral("Descripcion"), 100);
    for (const char* campo : {"Cantidad", "PrecioVenta", "DtoLinea1", "Importe"}) m_lineas->AddBCDField(QString::fromLatin1(campo));
    // Opened once its fields are declared; it stays open and empty until LeerLineas fills it.
    m_lineas->DataSet()->Open();
    DataSets.Add(m_lineas->DataSet());
    m_desglose = new TkxMemoryDataComponent(this, QStringLiteral("DesgloseIVA"));
    m_desglose->Initialize();
    for (const char* campo : {"Base", "PorcIVA", "CuotaIVA", "PorcRE", "CuotaRE"}) m_desglose->AddBCDField(QString::fromLatin1(campo));
    m_desglose->DataSet()->Open();
    DataSets.Add(m_desglose->DataSet());
    m_cifras = new TkxMemoryDataComponent(this, QStringLiteral("TotalesAlbaran"));
    m_cifras->Initialize();
    // The same five names serve as field names in the layout and as keys of the figures in
    // CalcularTotales.
    for (const char* campo : {"SumaImportes", "ImporteDtos", "SumaSuplidos", "ImporteIVA", "TotalConIVA"})
        m_cifras->AddBCDField(QString::fromLatin1(campo));
    m_cifras->DataSet()->Open();
    DataSets.Add(m_cifras->DataSet());
    // BeforeExecute looks this option up by name and uses the result directly, so it has to exist
    // from construction on.
    Options.Add(kFormatoAlbaran, kFormatoAlbaran, ifText)->SetValue(Variant(kEstandarAlbaran));
}

// Defined here because the header only forward-declares TTotalesFra, and the unique_ptr needs the
// complete type to delete it.
TqrAlbaranesVentas::~TqrAlbaranesVentas() = default;

void TqrAlbaranesVentas::Imprimir(const QString& numero)
{
    // Set before Execute, because BeforeExecute builds the filter from it.
    Numero = numero;
    Execute();
}

void TqrAlbaranesVentas::BeforeExecute()
{
    // The design of the format: the report's stored design of that name,
    // else the document format's, else the program's.
    documents::CargarDisenoDocumento(*this, m_connection, kClaseAlbaran, Options.FindByName(kFormatoAlbaran)->GetAsString(),
                                     TDocumentKind::AlbaranVentas, DisenoAlbaranVenta());
    // Exactly this note.
    Filters.Clear();
    // With the former filters cleared, a condition left by an earlier run cannot narrow this one.
    Filters.Add(kCabAlbaran, QStringLiteral("Numero"))->Expression = Numero;
}

void TqrAlbaranesVentas::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    // The key may come as an array or as a plain value. An empty array yields a default Variant,
    // and a null or unknown number makes the report skip the record.
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = numero.IsNull() || !dcCab->SelectByPK(numero);
    // Later copies reuse the lines and totals loaded for the first, so the status change and the
    // calculations happen once per note.
    if (skip || currentCopy > 1) return;
    // Printed on paper or to a file: a note in edition is printed now.
    if (Output != TkxPageReportOutput::proScreen && dcCab->FieldByName(QStringLiteral("Estado"))->AsInteger() == 0) {
        // Only Estado 0 is raised to 1. Printing the note again finds another value and posts
        // nothing.
        dcCab->Edit();
        dcCab->FieldByName(QStringLiteral("Estado"))->SetAsInteger(1);
        dcCab->Post();
    }
    const bool valorado = dcCab->FieldByName(QStringLiteral("ValorarAlbaran"))->AsInteger() != 0;
    LeerLineas(valorado);
    CalcularTotales(valorado);
}

void TqrAlbaranesVentas::LeerLineas(bool valorado)
{
    TdcAlbaranesVentasLin lineas(nullptr, m_connection);
    lineas.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(Numero), VariantList{QStringLiteral("=")});
    TDataSet* ds = m_lineas->DataSet();
    // Closing and reopening empties the in-memory set, so a second run does not append to the
    // lines of the former note.
    ds->Close();
    ds->Open();
    for (lineas.First(); !lineas.Eof(); lineas.Next()) {
        ds->Append();
        for (const char* campo : {"Linea", "Producto", "Descripcion", "Cantidad"})
            ds->FieldByName(QString::fromLatin1(campo))->SetValue(lineas.FieldByName(QString::fromLatin1(campo))->Value());
        // On a note not valued these three fields are never assigned and stay null after Append,
        // which prints as blank. On a valued one a zero discount is also blank, while a zero price
        // or amount is printed.
        if (valorado) {
            PonerImporteInforme(ds, QStringLiteral("PrecioVenta"), lineas.FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency(), false);
            PonerImporteInforme(ds, QStringLiteral("DtoLinea1"), lineas.FieldByName(QStringLiteral("DtoLinea1"))->AsCurrency(), true);
            PonerImporteInforme(ds, QStringLiteral("Importe"), lineas.FieldByName(QStringLiteral("Importe"))->AsCurrency(), false);
        }
        ds->Post();
    }
    // Appending leaves the cursor on the last line; printing has to begin at the first.
    ds->First();
}

// The figures of the note's window (CalcularTotalesDocumento over its
// stored VAT groups) in the one record of TotalesAlbaran; a note not valued
// has neither that record nor a VAT breakdown.
void TqrAlbaranesVentas::CalcularTotales(bool valorado)
{
    // Both tables are emptied before valorado is tested, so a note not valued cannot show the
    // figures of the one printed before it.
    TDataSet* desglose = m_desglose->DataSet();
    desglose->Close();
    desglose->Open();
    TDataSet* totales = m_cifras->DataSet();
    totales->Close();
    totales->Open();
    if (!valorado) return;
    // Created for the first valued note and kept for later ones. Both objects are made together,
    // so testing m_totales covers m_desglosar too.
    if (!m_totales) {
        m_totales = std::make_unique<TTotalesFra>(m_connection);
        m_desglosar = new TqzDesglosarBasesAlbaran(this, m_connection);
    }
    QHash<QString, Money> cifras;
    // The first callback loads the note's VAT groups into m_totales; the second receives each
    // figure by name. The figures wait in a hash because the discounts still have to be added
    // before the record is written.
    CalcularTotalesDocumento(
        *dcCab, *m_totales, [this](const QString& numero) { m_desglosar->Execute(numero, *m_totales); },
        QStringLiteral("TotalConIVA"), [&cifras](const QString& nombre, Money valor) { cifras.insert(nombre, valor); });
    Money descuentos;
    TdcAlbaranesVentasLin lineas(nullptr, m_connection);
    lineas.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(Numero), VariantList{QStringLiteral("=")});
    // The lines are read again because LineasAlbaran has no ImporteDtos field. Discounts of 5.00
    // and 2.50 give 7.50.
    for (lineas.First(); !lineas.Eof(); lineas.Next()) descuentos += lineas.FieldByName(QStringLiteral("ImporteDtos"))->AsCurrency();
    cifras.insert(QStringLiteral("ImporteDtos"), descuentos);
    totales->Append();
    // A figure that was not delivered comes out of the hash as a default Money. These three are
    // printed even when zero; the two after them are left empty.
    for (const char* campo : {"SumaImportes", "ImporteIVA", "TotalConIVA"})
        PonerImporteInforme(totales, QString::fromLatin1(campo), cifras.value(QString::fromLatin1(campo)), false);
    for (const char* campo : {"ImporteDtos", "SumaSuplidos"})
        PonerImporteInforme(totales, QString::fromLatin1(campo), cifras.value(QString::fromLatin1(campo)), true);
    totales->Post();
    totales->First();
    // Bases was filled by m_desglosar during CalcularTotalesDocumento, so this loop has to follow
    // that call.
    for (int i = 0; i < m_totales->Bases.Count(); ++i) {
        const documents::TBaseIVA& base = m_totales->Bases.GetItem(i);
        desglose->Append();
        PonerImporteInforme(desglose, QStringLiteral("Base"), base.Base, false);
        PonerImporteInforme(desglose, QStringLiteral("PorcIVA"), base.PorcIVA, false);
        PonerImporteInforme(desglose, QStringLiteral("CuotaIVA"), base.CuotaIVA, false);
        PonerImporteInforme(desglose, QStringLiteral("PorcRE"), base.PorcRE, true);
        // Whether the surcharge amount is blank depends on the rate, not on the amount: a group
        // with a rate whose amount rounds to 0.00 prints 0.00, while a zero rate leaves both
        // columns empty.
        PonerImporteInforme(desglose, QStringLiteral("CuotaRE"), base.CuotaRE, base.PorcRE.IsZero());
        desglose->Post();
    }
    desglose->First();
}

} // namespace sales
