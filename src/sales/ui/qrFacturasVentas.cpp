/*
 * Builds and fills the printed report of one sales invoice. Two functions write the program's
 * designs, whose fields refer by name to data sets and columns that the constructor creates, so a
 * name changed on one side must change on the other. In a run, BeforeExecute picks the design,
 * loads the issuer and filters the query to Numero; AcceptRecord then selects the invoice in
 * dcFacturas and LeerFactura refills the memory data sets. Numero, Simplificada and the format
 * must therefore be set before the run starts. Amounts are taken as stored, not recalculated.
 */
#include "sales/ui/qrFacturasVentas.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "masters/qzParametrosEmpresa.h"
#include "sales/dmFacturasVentas.h"
#include "documents/ui/documentsPrint.h"

namespace sales {

using documents::PonerImporteInforme;
using documents::TDisenoInforme;

namespace {

const QString kTablaFactura = QStringLiteral("FacturasVentas");
const QString kFormatoFactura = QStringLiteral("Formato");
const QString kEstandarFactura = QStringLiteral("Estandard");
const QString kClaseFactura = QStringLiteral("TqrFacturasVentas");
// Names the issuer data set both for the design's fields in BloqueEmisor and for the component
// made in the constructor, which keeps the two in step.
const QString kDatosEmisor = QStringLiteral("EmisorFactura");


// Returns the component still closed, with just the BCD fields listed in `importes`, so the caller
// can go on adding fields; the constructor opens them all together once their columns are
// complete.
TkxMemoryDataComponent* MemoriaInformeFactura(QObject* owner, const QString& nombre, std::initializer_list<const char*> importes)
{
    auto* m = new TkxMemoryDataComponent(owner, nombre);
    m->Initialize();
    for (const char* campo : importes) m->AddBCDField(QString::fromLatin1(campo));
    return m;
}

// The issuer at the top of the first band, `ancho` wide from `x`, a line
// of height `alto` each: its name, tax identifier, address, postcode and
// town, and its province when asked.
void BloqueEmisor(TDisenoInforme& d, int x, int ancho, int alto, bool provincia)
{
    const QString& e = kDatosEmisor;
    d.Campo(x, 0, ancho, alto, e, QStringLiteral("Nombre"), false, true);
    // The label takes 40 units and the value the rest of the width: for x 340 and ancho 300 the
    // value starts at 380, is 260 wide and ends at 640, like the rows without a label.
    d.Etiqueta(x, alto, 40, alto, QStringLiteral("NIF:"), true);
    d.Campo(x + 40, alto, ancho - 40, alto, e, QStringLiteral("NIF"));
    d.Campo(x, 2 * alto, ancho, alto, e, QStringLiteral("Direccion"));
    d.Campo(x, 3 * alto, 80, alto, e, QStringLiteral("CPostal"));
    d.Campo(x + 80, 3 * alto, ancho - 80, alto, e, QStringLiteral("Poblacion"));
    // The province is a fifth row, so the caller must leave room for it: at alto 18 the block ends
    // at 90, just above the line that the full-page design draws at 96.
    if (provincia) d.Campo(x, 4 * alto, ancho, alto, e, QStringLiteral("Provincia"));
}

} // namespace

// A detail band per invoice with the title and the issuer (name, tax
// identifier and address), the number, date, payment method and the
// customer with its tax identifier and address; the lines of its notes;
// then its figures: the sum of
// the bases, the optional discounts, the VAT breakdown, the VAT, the
// optional withholding and outlays, the total and the due dates. The
// optional rows are child bands that print only when their figure is not
// empty.
QString DisenoFacturaVenta()
{
    TDisenoInforme d(QStringLiteral("FacturaVenta_Form"));
    const QString cab = QStringLiteral("dcFacturasVentas");
    const QString lin = QStringLiteral("LineasFactura");
    const QString tot = QStringLiteral("TotalesFactura");
    const QString desglose = QStringLiteral("DesgloseIVA");
    const QString vtos = QStringLiteral("Vencimientos");

    // Positions inside a band count from its own top. This band holds everything down to the
    // column titles, which start at 270 of its 290.
    d.Detalle(QStringLiteral("Cabecera"), 290);
    d.Etiqueta(0, 0, 300, 28, QStringLiteral("FACTURA"), true, 19);
    BloqueEmisor(d, 340, 300, 18, true);
    d.Linea(0, 96, 640);
    d.Etiqueta(0, 110, 90, 18, QString::fromUtf8("Nº Factura:"), true);
    d.Campo(90, 110, 120, 18, cab, QStringLiteral("Numero"));
    d.Etiqueta(220, 110, 50, 18, QStringLiteral("Fecha:"), true);
    d.Campo(270, 110, 100, 18, cab, QStringLiteral("Fecha"));
    d.Etiqueta(380, 110, 60, 18, QStringLiteral("Cliente:"), true);
    d.Campo(440, 110, 80, 18, cab, QStringLiteral("Cliente"));
    d.Campo(340, 140, 300, 18, cab, QStringLiteral("Nombre"), false, true);
    d.Campo(340, 158, 300, 18, cab, QStringLiteral("Direc1"));
    d.Campo(340, 176, 80, 18, cab, QStringLiteral("CPostal"));
    d.Campo(420, 176, 220, 18, cab, QStringLiteral("Poblacion"));
    d.Etiqueta(340, 194, 40, 18, QStringLiteral("NIF:"), true);
    d.Campo(380, 194, 160, 18, cab, QStringLiteral("NIF"));
    d.Etiqueta(0, 140, 100, 18, QStringLiteral("Forma Pago:"), true);
    d.Campo(100, 140, 230, 18, cab, QStringLiteral("FormaPago"));
    // Each column gives its start and width, and each starts where the one before ends: 0+80,
    // 80+80, 160+190, 350+70, 420+80, 500+50 and 550+90, which closes at 640, the length of the
    // header's line. Widening one means moving those after it. The last flag is true for the
    // numeric columns.
    d.ColumnasLineas(270, lin,
                     {{"Albarán", "Albaran", 0, 80, false},
                      {"Producto", "Producto", 80, 80, false},
                      {"Descripción", "Descripcion", 160, 190, false},
                      {"Cantidad", "Cantidad", 350, 70, true},
                      {"Precio", "PrecioVenta", 420, 80, true},
                      {"% Dto.", "DtoLinea1", 500, 50, true},
                      {"Importe", "Importe", 550, 90, true}});

    d.Pie(tot, QStringLiteral("Suma Bases:"), QStringLiteral("ImporteNeto"));
    // The optional rows hang from the band "Pie" by name, and their closing false marks them as
    // conditional; the child bands that print regardless, such as "Total", pass true.
    d.Hija(QStringLiteral("Descuentos"), 18, QStringLiteral("Pie"), false);
    d.Etiqueta(400, 0, 150, 18, QStringLiteral("Importe Dtos.:"));
    d.Campo(550, 0, 90, 18, tot, QStringLiteral("ImporteDtos"), true);
    d.FinBanda();
    // This row and the financing row show the same percentage, PorcFinan, but have separate
    // amounts. LeerFactura fills one of the two at most, according to the sign of ImporteFinan.
    d.Hija(QStringLiteral("ProntoPago"), 18, QStringLiteral("Pie"), false);
    d.Etiqueta(300, 0, 150, 18, QStringLiteral("Dto. Pronto Pago %:"));
    d.Campo(450, 0, 60, 18, tot, QStringLiteral("PorcFinan"), true);
    d.Campo(550, 0, 90, 18, tot, QStringLiteral("DtoProntoPago"), true);
    d.FinBanda();
    d.Hija(QStringLiteral("Financiacion"), 18, QStringLiteral("Pie"), false);
    d.Etiqueta(300, 0, 150, 18, QString::fromUtf8("Financiación %:"));
    d.Campo(450, 0, 60, 18, tot, QStringLiteral("PorcFinan"), true);
    d.Campo(550, 0, 90, 18, tot, QStringLiteral("Financiacion"), true);
    d.FinBanda();

    d.TitulosIVA();
    d.DesgloseIVA(desglose);

    // A second band over the totals data set, placed after the breakdown. As that data set holds
    // one record, the band comes once, and the rows from the withholding to the due-date titles
    // hang from it.
    d.SubDetalle(QStringLiteral("Impuestos"), 30, tot);
    d.Linea(400, 2, 240);
    d.Etiqueta(400, 8, 150, 18, QStringLiteral("Importe IVA:"), true);
    d.Campo(550, 8, 90, 18, tot, QStringLiteral("ImporteIVA"), true, true);
    d.FinBanda();
    d.Hija(QStringLiteral("Retencion"), 18, QStringLiteral("Impuestos"), false);
    d.Etiqueta(300, 0, 150, 18, QString::fromUtf8("Retención IRPF %:"));
    d.Campo(450, 0, 60, 18, tot, QStringLiteral("PorcIRPF"), true);
    d.Campo(550, 0, 90, 18, tot, QStringLiteral("ImporteIRPF"), true);
    d.FinBanda();
    d.Hija(QStringLiteral("Suplidos"), 18, QStringLiteral("Impuestos"), false);
    d.Etiqueta(400, 0, 150, 18, QStringLiteral("Suplidos:"));
    d.Campo(550, 0, 90, 18, tot, QStringLiteral("ImporteSuplidos"), true);
    d.FinBanda();
    d.Hija(QStringLiteral("Total"), 30, QStringLiteral("Impuestos"), true);
    d.Etiqueta(400, 6, 150, 22, QStringLiteral("Total Factura:"), true, 13);
    d.Campo(520, 6, 120, 22, tot, QStringLiteral("TotalFactura"), true, true, 13);
    d.FinBanda();
    // The titles are a child of the tax band and not part of the due-dates band, which repeats for
    // each receivable; that way they come once, ahead of the rows. The first 14 units are a gap,
    // then 18 of text reach the line at 32.
    d.Hija(QStringLiteral("TitulosVencimientos"), 34, QStringLiteral("Impuestos"), true);
    d.Etiqueta(0, 14, 120, 18, QStringLiteral("Vencimientos"), true);
    d.Etiqueta(120, 14, 100, 18, QStringLiteral("Importe"), true, 0, true);
    d.Linea(0, 32, 220);
    d.FinBanda();
    d.SubDetalle(QStringLiteral("LineasVencimientos"), 18, vtos);
    d.Campo(0, 0, 120, 18, vtos, QStringLiteral("FechaVto"));
    d.Campo(120, 0, 100, 18, vtos, QStringLiteral("Importe"), true);
    d.FinBanda();
    return d.Texto();
}

// The simplified invoice on an 80 mm ticket roll: the issuer (name, tax
// identifier and address), the title, number, date and payment method, the
// customer when the invoice names one, the lines
// (description, quantity and amount), the total, the VAT per rate and the
// taxes included (VAT and surcharge).
QString DisenoFacturaSimplificada()
{
    TDisenoInforme d(QStringLiteral("FacturaSimplificada_Form"), 80, 297, 3);
    const QString cab = QStringLiteral("dcFacturasVentas");
    const QString lin = QStringLiteral("LineasFactura");
    const QString tot = QStringLiteral("TotalesFactura");
    const QString desglose = QStringLiteral("DesgloseIVA");
    // The usable width of the ticket, which each row has to fill exactly: the line columns are
    // 158+50+70, the VAT columns 70+110+98, and the total row 78+110+90 counting its left margin,
    // 278 in each case. A change here means recalculating those fixed numbers too.
    constexpr int ancho = 278;

    d.Detalle(QStringLiteral("Cabecera"), 208);
    // Without the province the issuer takes four rows of 16 and ends at 64, which leaves it clear
    // of the line at 70.
    BloqueEmisor(d, 0, ancho, 16, false);
    d.Linea(0, 70, ancho);
    d.Etiqueta(0, 80, ancho, 20, QStringLiteral("FACTURA SIMPLIFICADA"), true, 14);
    d.Etiqueta(0, 104, 30, 16, QString::fromUtf8("Nº:"), true);
    d.Campo(30, 104, 110, 16, cab, QStringLiteral("Numero"));
    d.Etiqueta(150, 104, 45, 16, QStringLiteral("Fecha:"), true);
    d.Campo(195, 104, 83, 16, cab, QStringLiteral("Fecha"));
    d.Etiqueta(0, 122, 90, 16, QStringLiteral("Forma Pago:"), true);
    d.Campo(90, 122, 188, 16, cab, QStringLiteral("FormaPago"));
    // The customer's name and tax identifier carry no label, so an invoice without them leaves
    // blank space and not a label with nothing beside it.
    d.Campo(0, 140, ancho, 16, cab, QStringLiteral("Nombre"));
    d.Campo(0, 158, ancho, 16, cab, QStringLiteral("NIF"));
    d.Etiqueta(0, 186, 158, 16, QString::fromUtf8("Descripción"), true);
    d.Etiqueta(158, 186, 50, 16, QStringLiteral("Cant."), true, 0, true);
    d.Etiqueta(208, 186, 70, 16, QStringLiteral("Importe"), true, 0, true);
    d.Linea(0, 204, ancho);
    d.FinBanda();

    d.SubDetalle(QStringLiteral("Lineas"), 16, lin);
    d.Campo(0, 0, 158, 16, lin, QStringLiteral("Descripcion"));
    d.Campo(158, 0, 50, 16, lin, QStringLiteral("Cantidad"), true);
    d.Campo(208, 0, 70, 16, lin, QStringLiteral("Importe"), true);
    d.FinBanda();

    d.SubDetalle(QStringLiteral("Pie"), 30, tot);
    d.Linea(0, 2, ancho);
    d.Etiqueta(78, 8, 110, 20, QStringLiteral("Total Factura:"), true, 12);
    d.Campo(188, 8, 90, 20, tot, QStringLiteral("TotalFactura"), true, true, 12);
    d.FinBanda();
    d.Hija(QStringLiteral("TitulosIVA"), 34, QStringLiteral("Pie"), true);
    d.Etiqueta(0, 14, 70, 16, QStringLiteral("% IVA"), true, 0, true);
    d.Etiqueta(70, 14, 110, 16, QStringLiteral("Base"), true, 0, true);
    d.Etiqueta(180, 14, 98, 16, QStringLiteral("Cuota"), true, 0, true);
    d.Linea(0, 32, ancho);
    d.FinBanda();
    // One row per VAT record. The surcharge columns of the same data set, PorcRE and CuotaRE, are
    // not printed on the ticket.
    d.SubDetalle(QStringLiteral("Desglose"), 16, desglose);
    d.Campo(0, 0, 70, 16, desglose, QStringLiteral("PorcIVA"), true);
    d.Campo(70, 0, 110, 16, desglose, QStringLiteral("Base"), true);
    d.Campo(180, 0, 98, 16, desglose, QStringLiteral("CuotaIVA"), true);
    d.FinBanda();
    d.SubDetalle(QStringLiteral("Impuestos"), 20, tot);
    d.Etiqueta(0, 4, 188, 16, QStringLiteral("Impuestos incluidos:"));
    d.Campo(188, 4, 90, 16, tot, QStringLiteral("ImporteIVA"), true);
    d.FinBanda();
    return d.Texto();
}

TqrFacturasVentas::TqrFacturasVentas(QObject* owner, TkxConnection* connection)
    : TkxQueryPageReport(owner), m_connection(connection)
{
    ReportName = QStringLiteral("Factura");
    DesignAllowed = true;
    // A starting design only; BeforeExecute chooses again at each run, when the format and the
    // kind of invoice are known.
    Layout = DisenoFacturaVenta();
    // The component's name is also the name by which both designs look up the header's fields, so
    // it cannot be changed here alone.
    dcFacturas = CreateDataComponent<TdcFacturasVentas>(this, connection, QStringLiteral("dcFacturasVentas"));
    GetSources().Add(dcFacturas);
    // The number is the one result field added, and it is the key that AcceptRecord later uses to
    // find the invoice.
    GetResultFields().Add(kTablaFactura, QStringLiteral("Numero"));
    GetOrder().Add(kTablaFactura, QStringLiteral("Numero"));
    DataSets.Add(dcFacturas->Query());

    // Gets an empty list because its first columns are text; its amounts are added afterwards,
    // below.
    m_lineas = MemoriaInformeFactura(this, QStringLiteral("LineasFactura"), {});
    m_lineas->AddStringField(QStringLiteral("Albaran"), 20);
    m_lineas->AddIntegerField(QStringLiteral("Linea"));
    m_lineas->AddStringField(QStringLiteral("Producto"), 20);
    m_lineas->AddStringField(QStringLiteral("Descripcion"), 100);
    for (const char* campo : {"Cantidad", "PrecioVenta", "DtoLinea1", "Importe"}) m_lineas->AddBCDField(QString::fromLatin1(campo));
    m_desglose = MemoriaInformeFactura(this, QStringLiteral("DesgloseIVA"), {"Base", "PorcIVA", "CuotaIVA", "PorcRE", "CuotaRE"});
    m_totales = MemoriaInformeFactura(this, QStringLiteral("TotalesFactura"),
                        {"ImporteNeto", "ImporteDtos", "PorcFinan", "DtoProntoPago", "Financiacion", "ImporteIVA", "PorcIRPF",
                         "ImporteIRPF", "ImporteSuplidos", "TotalFactura"});
    m_vencimientos = MemoriaInformeFactura(this, QStringLiteral("Vencimientos"), {});
    m_vencimientos->AddDateTimeField(QStringLiteral("FechaVto"));
    m_vencimientos->AddBCDField(QStringLiteral("Importe"));
    m_emisor = MemoriaInformeFactura(this, kDatosEmisor, {});
    for (const char* campo : {"Nombre", "NIF", "Direccion", "CPostal", "Poblacion", "Provincia"})
        m_emisor->AddStringField(QString::fromLatin1(campo), 100);
    // Runs after every field has been added, since the columns must be defined before a data set
    // opens. Adding each to DataSets puts it within reach of the design.
    for (TkxMemoryDataComponent* m : {m_lineas, m_desglose, m_totales, m_vencimientos, m_emisor}) {
        m->DataSet()->Open();
        DataSets.Add(m->DataSet());
    }
    // SetFormato and Formato look this option up by name and use the result without checking it,
    // so it has to be added here, before either is called.
    Options.Add(kFormatoFactura, kFormatoFactura, ifText)->SetValue(Variant(kEstandarFactura));
}

TqrFacturasVentas::~TqrFacturasVentas() = default;

// Keeps the text as given; the blanks around it are removed when Formato reads it.
void TqrFacturasVentas::SetFormato(const QString& formato) { Options.FindByName(kFormatoFactura)->SetValue(Variant(formato)); }

// A format made only of blanks comes back empty, which BeforeExecute treats as none given.
QString TqrFacturasVentas::Formato() const { return Options.FindByName(kFormatoFactura)->GetAsString().trimmed(); }

// Selects nothing by itself: the restriction to Numero is made by the filter that BeforeExecute
// sets during this call.
void TqrFacturasVentas::RunSeleccion() { Execute(); }

void TqrFacturasVentas::BeforeExecute()
{
    // The format given, else the standard one.
    const QString formato = Formato().isEmpty() ? kEstandarFactura : Formato();
    if (Simplificada) {
        // The simplified invoice: the format's design for that kind, else
        // the program's ticket.
        Layout = DisenoFacturaSimplificada();
        // The ticket is put in Layout before the attempt. When reading the format's design raises
        // EStop the assignment does not happen, so the ticket stays; any other exception goes on
        // to the caller and ends the run.
        try {
            Layout = ReadDocumentFormatDesign(m_connection, formato, static_cast<int>(TDocumentKind::FacturaSimplificada));
        } catch (const EStop&) {
        }
    } else {
        // The report's stored design of that name, else the format's design
        // for invoices, else the program's.
        documents::CargarDisenoDocumento(*this, m_connection, kClaseFactura, formato, TDocumentKind::FacturaVentas,
                                         DisenoFacturaVenta());
    }
    // The issuer depends on the open company and not on the invoice, so it is read once per run,
    // outside AcceptRecord.
    LeerEmisor();
    // Exactly this invoice.
    Filters.Clear();
    // The filters were emptied first because the same report object can run again: otherwise the
    // number of the previous run would still be among them.
    Filters.Add(kTablaFactura, QStringLiteral("Numero"))->Expression = Numero;
}

void TqrFacturasVentas::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    // The key may arrive as an array or as a plain value; with an array, its first element is the
    // number.
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    // The null test comes first, so no search is made without a number. SelectByPK also has a
    // lasting effect: it leaves dcFacturas on the invoice, from which the header fields and the
    // totals are read. An invoice that is not found is skipped.
    skip = numero.IsNull() || !dcFacturas->SelectByPK(numero);
    // Later copies print from the memory data sets filled for the first one. With three copies,
    // LeerFactura runs for copy 1, while copies 2 and 3 only select the invoice again.
    if (skip || currentCopy > 1) return;
    LeerFactura(numero.ToString());
}

// The issuer: the open company's name for tax purposes (its name when it
// has none), its tax identifier and its fiscal address, from its row.
void TqrFacturasVentas::LeerEmisor()
{
    TkxQuery q;
    q.SetConnection(m_connection);
    q.SetSQLText(QStringLiteral("SELECT Nombre, NIF, Parametros FROM Empresa WHERE ID = :PARAM_EMPRESA"));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.Open();
    TDataSet* emisor = m_emisor->DataSet();
    // Closing and reopening starts the data set afresh, so a second run does not add a second
    // issuer to the first.
    emisor->Close();
    emisor->Open();
    // The record is appended before looking at the query's result: if the company's row is
    // missing, the design still finds one issuer record, with its fields blank.
    emisor->Append();
    if (!q.Eof()) {
        // The address and the fiscal name have no columns of their own in this query: they are
        // named values inside the text of Parametros.
        const masters::TListaParametros parametros(q.FieldByName(QStringLiteral("Parametros"))->AsString());
        const QString fiscal = parametros.Value(QStringLiteral("NombreFiscal")).trimmed();
        const auto poner = [emisor](const char* campo, const QString& valor) {
            emisor->FieldByName(QString::fromLatin1(campo))->SetAsString(valor.trimmed());
        };
        // The fiscal name was trimmed before this test, so one made only of blanks also falls back
        // to the company's name.
        poner("Nombre", fiscal.isEmpty() ? q.FieldByName(QStringLiteral("Nombre"))->AsString() : fiscal);
        poner("NIF", q.FieldByName(QStringLiteral("NIF"))->AsString());
        poner("Direccion", parametros.Value(QStringLiteral("DomicilioFiscal")));
        poner("CPostal", parametros.Value(QStringLiteral("CPostal")));
        poner("Poblacion", parametros.Value(QStringLiteral("Poblacion")));
        // The province is kept in the parameters under the name "Estado".
        poner("Provincia", parametros.Value(QStringLiteral("Estado")));
    }
    emisor->Post();
    emisor->First();
}

// The lines of its notes, its VAT rows, its figures and its receivables.
void TqrFacturasVentas::LeerFactura(const QString& numero)
{
    // One query object serves the three statements in turn. The totals do not come from it but
    // from the record selected in dcFacturas, so AcceptRecord must have selected this same invoice
    // before the call.
    TkxQuery q;
    q.SetConnection(m_connection);
    // Closes the previous statement before replacing its text. It sets both parameters by name, so
    // any statement passed here has to contain PARAM_EMPRESA and PARAM_FACTURA.
    const auto abrir = [&](const QStringList& sql) {
        q.Close();
        q.SetSQL(sql);
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_FACTURA")).SetAsString(numero);
        q.Open();
    };
    // Leaves the data set open and ready to be filled again, without the rows of the invoice read
    // before.
    const auto nuevo = [](TkxMemoryDataComponent* m) {
        TDataSet* ds = m->DataSet();
        ds->Close();
        ds->Open();
        return ds;
    };

    TDataSet* lineas = nuevo(m_lineas);
    // Goes from the invoice to its delivery notes and from these to their lines, always within the
    // same company. Being an inner join, a note without lines adds no row. The order keeps the
    // lines of each note together.
    abrir({QStringLiteral("SELECT l.Numero, l.Linea, l.Producto, l.Descripcion, l.Cantidad, l.PrecioVenta, l.DtoLinea1, l.Importe"),
           QStringLiteral("FROM FacturasVentasAlba a JOIN AlbaranesVentasLin l ON l.Empresa = a.Empresa AND l.Numero = a.NumAlbaran"),
           QStringLiteral("WHERE a.Empresa = :PARAM_EMPRESA AND a.Numero = :PARAM_FACTURA ORDER BY l.Numero, l.Linea")});
    for (q.First(); !q.Eof(); q.Next()) {
        lineas->Append();
        lineas->FieldByName(QStringLiteral("Albaran"))->SetAsString(q.FieldByName(QStringLiteral("Numero"))->AsString());
        // These are copied as values, not as amounts, so they do not go through
        // PonerImporteInforme and its handling of zeros.
        for (const char* campo : {"Linea", "Producto", "Descripcion", "Cantidad"})
            lineas->FieldByName(QString::fromLatin1(campo))->SetValue(q.FieldByName(QString::fromLatin1(campo))->Value());
        // The last argument says whether a zero is left empty. A line with price 0 and discount 0
        // shows the price as zero and nothing under the discount.
        PonerImporteInforme(lineas, QStringLiteral("PrecioVenta"), q.FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency(), false);
        PonerImporteInforme(lineas, QStringLiteral("DtoLinea1"), q.FieldByName(QStringLiteral("DtoLinea1"))->AsCurrency(), true);
        PonerImporteInforme(lineas, QStringLiteral("Importe"), q.FieldByName(QStringLiteral("Importe"))->AsCurrency(), false);
        lineas->Post();
    }
    // After the last Post the cursor is on the final row; First takes it back so that printing
    // starts from the top. The other data sets end the same way.
    lineas->First();

    TDataSet* desglose = nuevo(m_desglose);
    // The highest rate goes first, for example 21, 10 and 4; Tipo fixes the order between rows
    // that share a rate.
    abrir({QStringLiteral("SELECT Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE FROM FacturasVentasIVA"),
           QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Numero = :PARAM_FACTURA ORDER BY PorcIVA DESC, Tipo")});
    for (q.First(); !q.Eof(); q.Next()) {
        const Money porcRE = q.FieldByName(QStringLiteral("PorcRE"))->AsCurrency();
        desglose->Append();
        for (const char* campo : {"Base", "PorcIVA", "CuotaIVA"})
            PonerImporteInforme(desglose, QString::fromLatin1(campo), q.FieldByName(QString::fromLatin1(campo))->AsCurrency(), false);
        PonerImporteInforme(desglose, QStringLiteral("PorcRE"), porcRE, true);
        // Whether a zero is left empty depends here on the rate, not on the amount: with a rate of
        // 5.2 a surcharge of 0 still prints, while with no rate both columns stay empty.
        PonerImporteInforme(desglose, QStringLiteral("CuotaRE"), q.FieldByName(QStringLiteral("CuotaRE"))->AsCurrency(), porcRE.IsZero());
        desglose->Post();
    }
    desglose->First();

    // The early-payment discount lowers the total (ImporteFinan above 0);
    // financing raises it (below 0).
    TDataSet* totales = nuevo(m_totales);
    const auto importe = [this](const char* campo) { return dcFacturas->FieldByName(QString::fromLatin1(campo))->AsCurrency(); };
    const Money finan = importe("ImporteFinan");
    totales->Append();
    PonerImporteInforme(totales, QStringLiteral("ImporteNeto"), importe("ImporteNeto"), false);
    PonerImporteInforme(totales, QStringLiteral("ImporteDtos"), importe("ImporteDtos"), true);
    PonerImporteInforme(totales, QStringLiteral("PorcFinan"), importe("PorcFinan"), true);
    // The sign is turned round to show the effect on the total. An ImporteFinan of 12.50 gives a
    // discount of -12.50 and no financing; one of -8.00 gives financing of 8.00 and no discount;
    // zero leaves both empty.
    PonerImporteInforme(totales, QStringLiteral("DtoProntoPago"), finan > Money() ? -finan : Money(), true);
    PonerImporteInforme(totales, QStringLiteral("Financiacion"), finan < Money() ? -finan : Money(), true);
    PonerImporteInforme(totales, QStringLiteral("ImporteIVA"), importe("ImporteIVA"), false);
    PonerImporteInforme(totales, QStringLiteral("PorcIRPF"), importe("PorcIRPF"), true);
    // Printed with the opposite sign, as an amount taken off the total: a stored 150 appears as
    // -150, and zero stays empty.
    PonerImporteInforme(totales, QStringLiteral("ImporteIRPF"), -importe("ImporteIRPF"), true);
    PonerImporteInforme(totales, QStringLiteral("ImporteSuplidos"), importe("ImporteSuplidos"), true);
    // The total is the stored one and not the sum of the rows above, so the paper agrees with the
    // invoice record.
    PonerImporteInforme(totales, QStringLiteral("TotalFactura"), importe("TotalFactura"), false);
    totales->Post();
    totales->First();

    TDataSet* vencimientos = nuevo(m_vencimientos);
    // Receivables that fall due on the same day are ordered by NumeroVto, which keeps the list the
    // same from one print to the next.
    abrir({QStringLiteral("SELECT FechaVto, ImporteInicial, ImportePdte FROM Efectos"),
           QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cartera = 0 AND Factura = :PARAM_FACTURA ORDER BY FechaVto, NumeroVto")});
    for (q.First(); !q.Eof(); q.Next()) {
        const Money inicial = q.FieldByName(QStringLiteral("ImporteInicial"))->AsCurrency();
        vencimientos->Append();
        vencimientos->FieldByName(QStringLiteral("FechaVto"))->SetValue(q.FieldByName(QStringLiteral("FechaVto"))->Value());
        // The initial amount is preferred, and the pending one stands in only when the initial is
        // zero. Initial 300 with 100 pending prints 300; initial 0 with 100 pending prints 100.
        PonerImporteInforme(vencimientos, QStringLiteral("Importe"),
              inicial.IsZero() ? q.FieldByName(QStringLiteral("ImportePdte"))->AsCurrency() : inicial, false);
        vencimientos->Post();
    }
    vencimientos->First();
}

} // namespace sales
