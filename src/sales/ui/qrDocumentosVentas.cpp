/*
 * Prints one quotation or order; a single class serves both, and the document type decides the
 * titles, the design and half of the record key. DisenoDocumentoVenta writes the layout as text,
 * and the constructor registers the header query, the lines query and the VAT table it refers to.
 * On a run, BeforeExecute picks the design and filters on number and type, AcceptRecord loads the
 * header and lines and adds up the discounts, and CalcularTotales writes the figures to the
 * report's variables record and the VAT groups to their table. The lines are printed straight from
 * their query.
 */
#include "sales/ui/qrDocumentosVentas.h"

#include "documents/ui/documentsPrint.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/qzDesglosarBases.h"
#include "sales/salesEdicionControl_p.h"

#include <QHash>
#include <QStringList>

namespace sales {

namespace {

const QString kCab = QStringLiteral("DocumentosVentasCab");
const QString kFormato = QStringLiteral("Formato");
const QString kFormatoEstandar = QStringLiteral("Estandard");
const QString kDesglose = QStringLiteral("DesgloseIVA");

// Writes a string literal of the design text: inner quotes are doubled, so d'or becomes 'd''or'
// and does not end the literal early.
QString Quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

} // namespace

// The program's design, written as the designer stores it: a detail band
// per document (each on a new page) with the title, number, date and the
// customer, the column captions of the lines, a sub-detail over the lines
// and, after them, the totals: the sum of the amounts (with the lines'
// discounts and the outlays when there are any), the VAT breakdown, one
// row per VAT group, and the VAT amount and the total. Amounts stand right
// under the right-aligned captions of their columns.
QString DisenoDocumentoVenta(int tipoDoc)
{
    // Any other type is laid out as an order.
    const bool presupuesto = tipoDoc == kTipoDocPresupuesto;
    QStringList l;
    // One counter numbers labels, fields and rules alike, so object names stay unique in the whole
    // text: the first three are qrLabel1, qrLabel2 and qrDBText3.
    int n = 0;
    // Writes properties only, so it must be called between an object's opening line and its end.
    const auto pos = [&](int x, int y, int w, int h) {
        l << QStringLiteral("        Left = %1").arg(x) << QStringLiteral("        Top = %1").arg(y)
          << QStringLiteral("        Width = %1").arg(w) << QStringLiteral("        Height = %1").arg(h);
    };
    const auto fuente = [&](bool bold, int height) {
        // A height of 0 writes no font size and leaves the default in force; 19 writes Font.Height
        // = -19.
        if (height) l << QStringLiteral("        Font.Height = -%1").arg(height);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
    };
    const auto label = [&](int x, int y, int w, int h, const QString& caption, bool bold = false, int height = 0,
                           bool derecha = false) {
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n);
        pos(x, y, w, h);
        l << QStringLiteral("        AutoSize = False");
        if (derecha) l << QStringLiteral("        Alignment = taRightJustify");
        l << QStringLiteral("        Caption = ") + Quoted(caption);
        fuente(bold, height);
        l << QStringLiteral("      end");
    };
    const auto campo = [&](int x, int y, int w, int h, const QString& dataSet, const QString& field, bool derecha = false,
                           bool bold = false, int height = 0) {
        l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++n);
        pos(x, y, w, h);
        l << QStringLiteral("        AutoSize = False");
        if (derecha) l << QStringLiteral("        Alignment = taRightJustify");
        // The data set is written twice, as a reference and as a quoted name, and both come from
        // the same argument so they cannot differ.
        l << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + Quoted(field)
          << QStringLiteral("        DataSetName = ") + Quoted(dataSet);
        fuente(bold, height);
        l << QStringLiteral("      end");
    };
    const auto linea = [&](int x, int y, int w) {
        l << QStringLiteral("      object qrShape%1: TkxQRShape").arg(++n);
        pos(x, y, w, 2);
        l << QStringLiteral("        Shape = qrsHorLine") << QStringLiteral("      end");
    };
    // A band printed once after the lines (a sub-detail over the one header
    // record), or a child band of it.
    const auto banda = [&](const QString& nombre, int height, const QString& dataSet) {
        // Leaves the object open: the caller adds the controls and then the closing end line. The
        // same holds for hija.
        l << QStringLiteral("    object %1: TkxQRSubDetail").arg(nombre) << QStringLiteral("      Height = %1").arg(height)
          << QStringLiteral("      DataSet = ") + dataSet << QStringLiteral("      DataSetName = ") + Quoted(dataSet);
    };
    const auto hija = [&](const QString& nombre, int height, const QString& padre, bool siempre) {
        l << QStringLiteral("    object %1: TkxQRChildBand").arg(nombre) << QStringLiteral("      Height = %1").arg(height)
          << QStringLiteral("      ParentBand = ") + padre;
        // Without this property a child band is left out when its fields are empty, which is how
        // the discounts and outlays disappear when they are zero.
        if (siempre) l << QStringLiteral("      PrintIfEmpty = True");
    };
    const QString cab = QStringLiteral("dcDocumentosVentasCab");
    const QString lin = QStringLiteral("dcDocumentosVentasLin");
    const QString vars = QStringLiteral("VarsDataSet");
    const QString desglose = QStringLiteral("DesgloseIVA");
    // The two objects opened here stay open across all the bands and are closed by the last two
    // end lines.
    l << QStringLiteral("object DocumentoVenta_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
      << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20");

    // The document: title, number, date, customer and the column captions.
    l << QStringLiteral("    object Cabecera: TkxQRBand") << QStringLiteral("      Height = 200") << QStringLiteral("      BandType = rbDetail")
      << QStringLiteral("      ForceNewPage = True");
    label(0, 0, 400, 28, presupuesto ? QStringLiteral("PRESUPUESTO") : QStringLiteral("PEDIDO"), true, 19);
    label(0, 40, 90, 18, presupuesto ? QString::fromUtf8("Nº Presupuesto:") : QString::fromUtf8("Nº Pedido:"), true);
    campo(90, 40, 120, 18, cab, QStringLiteral("Numero"));
    label(220, 40, 50, 18, QStringLiteral("Fecha:"), true);
    campo(270, 40, 100, 18, cab, QStringLiteral("Fecha"));
    label(380, 40, 60, 18, QStringLiteral("Cliente:"), true);
    campo(440, 40, 80, 18, cab, QStringLiteral("VenCliente"));
    campo(340, 70, 300, 18, cab, QStringLiteral("VenNombre"), false, true);
    campo(340, 88, 300, 18, cab, QStringLiteral("VenDirec1"));
    campo(340, 106, 80, 18, cab, QStringLiteral("VenCPostal"));
    campo(420, 106, 220, 18, cab, QStringLiteral("VenPoblacion"));
    label(340, 124, 40, 18, QStringLiteral("NIF:"), true);
    campo(380, 124, 160, 18, cab, QStringLiteral("NIF"));
    label(0, 70, 100, 18, QStringLiteral("Su Referencia:"), true);
    campo(100, 70, 230, 18, cab, QStringLiteral("SuReferencia"));
    label(0, 180, 100, 18, QStringLiteral("Producto"), true);
    label(100, 180, 300, 18, QString::fromUtf8("Descripción"), true);
    // The columns run 0+100, 100+300, 400+70, 470+80 and 550+90 = 640, the length of the rule
    // below. Numeric captions are right-aligned to stand over their amounts.
    label(400, 180, 70, 18, QStringLiteral("Cantidad"), true, 0, true);
    label(470, 180, 80, 18, QStringLiteral("Precio"), true, 0, true);
    label(550, 180, 90, 18, QStringLiteral("Importe"), true, 0, true);
    linea(0, 198, 640);
    l << QStringLiteral("    end");

    // The lines.
    l << QStringLiteral("    object Lineas: TkxQRSubDetail") << QStringLiteral("      Height = 18") << QStringLiteral("      DataSet = ") + lin
      << QStringLiteral("      DataSetName = ") + Quoted(lin);
    // Lefts and widths repeat those of the captions in Cabecera; a column moved in one band has to
    // be moved in the other.
    campo(0, 0, 100, 18, lin, QStringLiteral("Producto"));
    campo(100, 0, 300, 18, lin, QStringLiteral("Descripcion"));
    campo(400, 0, 70, 18, lin, QStringLiteral("Cantidad"), true);
    campo(470, 0, 80, 18, lin, QStringLiteral("PrecioVenta"), true);
    campo(550, 0, 90, 18, lin, QStringLiteral("Importe"), true);
    l << QStringLiteral("    end");

    // After the lines: their sum, then the lines' discounts and the
    // outlays, each only when there are any.
    banda(QStringLiteral("Pie"), 30, cab);
    linea(0, 2, 640);
    label(400, 8, 150, 18, QStringLiteral("Suma Importes:"), true);
    campo(550, 8, 90, 18, vars, QStringLiteral("SumaImportes"), true, true);
    l << QStringLiteral("    end");
    hija(QStringLiteral("Descuentos"), 18, QStringLiteral("Pie"), false);
    label(400, 0, 150, 18, QStringLiteral("Importe Dtos.:"));
    // Reads the variables record, where CalcularTotales clears the field when the lines carry no
    // discount.
    campo(550, 0, 90, 18, vars, QStringLiteral("ImporteDtos"), true);
    l << QStringLiteral("    end");
    hija(QStringLiteral("Suplidos"), 18, QStringLiteral("Pie"), false);
    label(400, 0, 150, 18, QStringLiteral("Suma Suplidos:"));
    campo(550, 0, 90, 18, vars, QStringLiteral("SumaSuplidos"), true);
    l << QStringLiteral("    end");

    // The VAT breakdown: the captions, then one row per VAT group.
    const struct {
        const char* Campo;
        const char* Titulo;
        int Left, Width;
    } columnas[] = {
        {"Base", "Base Imponible", 210, 130}, {"PorcIVA", "% IVA", 340, 60},   {"CuotaIVA", "Cuota IVA", 400, 90},
        {"PorcRE", "% RE", 490, 60},          {"CuotaRE", "Cuota RE", 550, 90},
    };
    // This band holds captions and a rule but no data field, so it needs PrintIfEmpty to appear at
    // all.
    hija(QStringLiteral("TitulosIVA"), 34, QStringLiteral("Pie"), true);
    // The same table places the captions here and the fields of Desglose, so a change to it moves
    // both. The columns run from 210 through 340, 400, 490 and 550 to 640, hence the rule of 430
    // from 210.
    for (const auto& c : columnas) label(c.Left, 14, c.Width, 18, QString::fromUtf8(c.Titulo), true, 0, true);
    linea(210, 32, 430);
    l << QStringLiteral("    end");
    // Prints once per record of the in-memory VAT table, so a document without VAT groups has no
    // rows here.
    banda(QStringLiteral("Desglose"), 18, desglose);
    for (const auto& c : columnas) campo(c.Left, 0, c.Width, 18, desglose, QString::fromLatin1(c.Campo), true);
    l << QStringLiteral("    end");

    // The VAT of the document and its total.
    banda(QStringLiteral("Totales"), 54, cab);
    linea(400, 2, 240);
    label(400, 8, 150, 18, QStringLiteral("Importe IVA:"), true);
    campo(550, 8, 90, 18, vars, QStringLiteral("ImporteIVA"), true, true);
    label(400, 30, 150, 22, QStringLiteral("Total Con IVA:"), true, 13);
    campo(520, 30, 120, 22, vars, QStringLiteral("TotalConIVA"), true, true, 13);
    l << QStringLiteral("    end");
    l << QStringLiteral("  end") << QStringLiteral("end");
    // The join puts line ends only between lines, so the last one gets its own.
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TqrDocumentosVentas::TqrDocumentosVentas(QObject* owner, TkxConnection* connection, int tipoDoc)
    : TkxQueryPageReport(owner), m_connection(connection), m_tipoDoc(tipoDoc)
{
    ReportName = tipoDoc == kTipoDocPresupuesto ? QStringLiteral("Presupuesto") : QStringLiteral("Pedido");
    DesignAllowed = true;
    // A starting design only: BeforeExecute chooses again from the format on each run.
    Layout = DisenoDocumentoVenta(tipoDoc);
    dcCab = CreateDataComponent<TdcDocumentosVentasCab>(this, connection, QStringLiteral("dcDocumentosVentasCab"));
    dcCab->SetTipoDoc(tipoDoc);
    dcLin = CreateDataComponent<TdcDocumentosVentasLin>(this, connection, QStringLiteral("dcDocumentosVentasLin"));
    GetSources().Add(dcCab);
    // The order of these two fields fixes the key that AcceptRecord receives: type at index 0,
    // number at index 1.
    GetResultFields().Add(kCab, QStringLiteral("TipoDoc"));
    GetResultFields().Add(kCab, QStringLiteral("Numero"));
    GetOrder().Add(kCab, QStringLiteral("Numero"));
    DataSets.Add(dcCab->Query());
    DataSets.Add(dcLin->Query());
    m_desglose = new TkxMemoryDataComponent(this, kDesglose);
    m_desglose->Initialize();
    for (const char* campo : {"Base", "PorcIVA", "CuotaIVA", "PorcRE", "CuotaRE"})
        m_desglose->AddBCDField(QString::fromLatin1(campo));
    // The fields have to be declared before the set opens.
    m_desglose->DataSet()->Open();
    DataSets.Add(m_desglose->DataSet());
    // BeforeExecute uses this option without testing that it was found, so it is added here, with
    // its default.
    Options.Add(kFormato, kFormato, ifText)->SetValue(Variant(kFormatoEstandar));
}

// Placed where TTotalesFra is a complete type, which the unique_ptr member needs for its deletion.
TqrDocumentosVentas::~TqrDocumentosVentas() = default;

void TqrDocumentosVentas::DefineVariables(TkxMemoryDataComponent* vars)
{
    // Declares the fields that the layout reads from VarsDataSet and that CalcularTotales fills by
    // the same names; a name missing here would have no field to write to.
    for (const char* campo : {"SumaImportes", "ImporteDtos", "SumaSuplidos", "ImporteIVA", "TotalConIVA"})
        vars->AddBCDField(QString::fromLatin1(campo));
}

void TqrDocumentosVentas::BeforeExecute()
{
    // 1. The design of the format: the report's stored design of that name,
    // else the document format's, else the program's.
    documents::CargarDisenoDocumento(
        *this, m_connection, ClaseDiseno(), Options.FindByName(kFormato)->GetAsString(),
        m_tipoDoc == kTipoDocPresupuesto ? TDocumentKind::PresupuestoVentas : TDocumentKind::PedidoVentas, DisenoDocumentoVenta(m_tipoDoc));
    // 2. Exactly this document.
    Filters.Clear();
    // The record key is type plus number, so the number alone could also match a document of the
    // other type.
    Filters.Add(kCab, QStringLiteral("Numero"))->Expression = Numero;
    Filters.Add(kCab, QStringLiteral("TipoDoc"))->Expression = QString::number(m_tipoDoc);
}

void TqrDocumentosVentas::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    const VariantList key = keyValues.IsArray() ? keyValues.ToArray() : VariantList{keyValues};
    // Tested from left to right, so key[1] is read only when there are two parts. A short key, a
    // null number or a document that is not found skips the record.
    skip = key.size() < 2 || key[1].IsNull() || !dcCab->SelectByPK(Variant(key));
    // Further copies print from the lines and figures the first one loaded.
    if (skip || currentCopy > 1) return;
    // The two fields, the two parts of the key and the two operators correspond by position:
    // TipoDoc = key[0] and Numero = key[1], in line order.
    dcLin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(key),
                       VariantList{QStringLiteral("="), QStringLiteral("=")});
    Money descuentos;
    for (dcLin->First(); !dcLin->Eof(); dcLin->Next())
        descuentos += dcLin->FieldByName(QStringLiteral("ImporteDtos"))->AsCurrency();
    // The sum leaves the cursor past the last line, and the Lineas band prints from this same
    // query, so it has to go back to the start.
    dcLin->First();
    CalcularTotales(descuentos);
}

// The figures of the document's window: the stored VAT groups of its lines
// summed by the same rule (CalcularTotalesDocumento); a zero discount or
// outlay and a zero surcharge print nothing.
void TqrDocumentosVentas::CalcularTotales(Money descuentos)
{
    // Made on the first document and reused afterwards; m_desglosar is created in the same step,
    // so one test covers both.
    if (!m_totales) {
        m_totales = std::make_unique<TTotalesFra>(m_connection);
        m_desglosar = new TqzDesglosarBasesDocumentosVentas(this, m_connection);
    }
    QHash<QString, Money> cifras;
    // The first callback adds the type, which CalcularTotalesDocumento does not pass, and loads
    // the VAT groups into m_totales. The second collects the figures by name.
    CalcularTotalesDocumento(
        *dcCab, *m_totales, [this](const QString& numero) { m_desglosar->Execute(numero, m_tipoDoc, *m_totales); },
        QStringLiteral("TotalConIVA"), [&cifras](const QString& nombre, Money valor) { cifras.insert(nombre, valor); });
    cifras.insert(QStringLiteral("ImporteDtos"), descuentos);
    // Clearing makes the field null, so it prints nothing, whereas a stored zero prints as a
    // figure: zero with vacioSiCero gives a blank, without it a 0.
    const auto poner = [](TDataSet* ds, const QString& campo, Money valor, bool vacioSiCero) {
        TField* f = ds->FieldByName(campo);
        if (vacioSiCero && valor.IsZero())
            f->Clear();
        else
            f->SetAsCurrency(valor);
    };
    // When the variables record is absent or closed, its figures are skipped and the VAT table is
    // still filled.
    if (TkxMemoryDataSet* vars = VarsDataSet(); vars && vars->Active()) {
        // A record already being edited or inserted is used as it is; only a browsed one has to be
        // switched to editing before its fields are set.
        if (vars->State() == TDataSetState::Browse) vars->Edit();
        for (const char* campo : {"SumaImportes", "ImporteIVA", "TotalConIVA"})
            poner(vars, QString::fromLatin1(campo), cifras.value(QString::fromLatin1(campo)), false);
        for (const char* campo : {"ImporteDtos", "SumaSuplidos"})
            poner(vars, QString::fromLatin1(campo), cifras.value(QString::fromLatin1(campo)), true);
        vars->Post();
    }
    TDataSet* desglose = m_desglose->DataSet();
    // Reopening drops the rows of the document handled before.
    desglose->Close();
    desglose->Open();
    for (int i = 0; i < m_totales->Bases.Count(); ++i) {
        const documents::TBaseIVA& base = m_totales->Bases.GetItem(i);
        desglose->Append();
        poner(desglose, QStringLiteral("Base"), base.Base, false);
        poner(desglose, QStringLiteral("PorcIVA"), base.PorcIVA, false);
        poner(desglose, QStringLiteral("CuotaIVA"), base.CuotaIVA, false);
        poner(desglose, QStringLiteral("PorcRE"), base.PorcRE, true);
        // The rate decides, not the amount: with a rate present an amount of 0.00 is still
        // printed, and without one both surcharge columns stay blank.
        poner(desglose, QStringLiteral("CuotaRE"), base.CuotaRE, base.PorcRE.IsZero());
        desglose->Post();
    }
    // Back to the first group, since the appends left the cursor on the last.
    desglose->First();
}

// Only fixes the document type, from which the base constructor derives the title, the starting
// design and the header's type.
TqrPresupuestosVentas::TqrPresupuestosVentas(QObject* owner, TkxConnection* connection)
    : TqrDocumentosVentas(owner, connection, kTipoDocPresupuesto)
{
}

TqrPedidosVentas::TqrPedidosVentas(QObject* owner, TkxConnection* connection)
    : TqrDocumentosVentas(owner, connection, kTipoDocPedido)
{
}

} // namespace sales
