/*
 * Prints a label for each package through a query report whose calculated values live in a memory
 * table of one row. AfterOpenQuery counts the packages, and AcceptRecord then reads each one with
 * its note, carrier and contents and fills that row before the label prints. The design is plain
 * text that names fields and data sets by string, so a name changed in DefineFields or in the
 * report's constructor has to change in DisenoEtiquetasEmbalajes too. The window class creates the
 * report and hands it to its base.
 */
#include "sales/ui/qzVE303E.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxProcess.h"
#include "masters/dmTransporte.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/salesSSCC.h"

#include <QStringList>

#include <initializer_list>

namespace sales {

namespace qzVE303E {

namespace {

const QString kEmbalajes = QStringLiteral("AlbaranesVentasEmbalajes");
const QString kCopias = QStringLiteral("Copias");

QString Campo(TkxDataComponent* dc, const char* name) { return dc->FieldByName(QString::fromLatin1(name))->AsString(); }

} // namespace

// 0, -3 and 101 all give 1, while 1 and 100 pass as they are; a number too high is not cut down to
// 100.
int CopiasEtiquetasEmbalajes(int copias) { return copias < 1 || copias > 100 ? 1 : copias; }

QString DireccionEnvio(const TDireccionEnvio& d)
{
    QStringList l{d.Nombre};
    if (!d.Direc1.trimmed().isEmpty()) l << d.Direc1;
    if (!d.Direc2.trimmed().isEmpty()) l << d.Direc2;
    // This line is added whatever its parts hold, unlike the street lines and the country. "28901
    // ", Getafe and Madrid as the state give "28901 Getafe (Madrid)".
    QString poblacion = d.CPostal.trimmed() + u' ' + d.Poblacion;
    if (!d.Estado.trimmed().isEmpty()) poblacion += QStringLiteral(" (") + d.Estado + u')';
    l << poblacion;
    if (!d.Pais.trimmed().isEmpty()) l << d.Pais;
    return l.join(QStringLiteral("\r\n"));
}

// Builds the design in the object ... end form of a Delphi form file, one property per list entry.
// The lambdas append one object each, in the order of the calls, and the list is joined at the
// end.
QString DisenoEtiquetasEmbalajes()
{
    // A label of 100 x 150 mm: the package's number among the note's, its
    // code as a barcode (GS1-128 for an SSCC, EAN-13 for an EAN-13: each
    // prints only the codes of its kind) and as text, its containers, the
    // ship-to address, the carrier and the note.
    QStringList l;
    // One counter serves the objects of all classes, which keeps their names unique: the first
    // label is qrTkxQRLabel1 and the field after it qrTkxQRDBText2.
    int n = 0;
    // A quote inside the text is doubled, as in Pascal strings: d'Or becomes 'd''Or'.
    const auto quoted = [](const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; };
    // Leaves the object open. The caller adds its own properties and then the "end" line, without
    // which the nesting of the design breaks.
    const auto caja = [&](const char* clase, int x, int y, int w, int h) {
        l << QStringLiteral("      object qr%1%2: %1").arg(QString::fromLatin1(clase)).arg(++n) << QStringLiteral("        Left = %1").arg(x)
          << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = %1").arg(h);
    };
    const auto label = [&](int x, int y, int w, const QString& caption, bool bold = false) {
        caja("TkxQRLabel", x, y, w, 18);
        l << QStringLiteral("        AutoSize = False") << QStringLiteral("        Caption = ") + quoted(caption);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
        l << QStringLiteral("      end");
    };
    const auto field = [&](int x, int y, int w, int h, const QString& dataSet, const QString& name, bool bold = false) {
        caja("TkxQRDBText", x, y, w, h);
        l << QStringLiteral("        AutoSize = False");
        // 18 is the height of a one-line field here, so only a taller one, such as the address
        // with its 110, wraps its text.
        if (h > 18) l << QStringLiteral("        WordWrap = True");
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
        l << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + quoted(name)
          << QStringLiteral("        DataSetName = ") + quoted(dataSet) << QStringLiteral("      end");
    };
    const auto barcode = [&](int x, int y, int w, int h, const char* type) {
        caja("TkxQRDBBarcode", x, y, w, h);
        l << QStringLiteral("        DataSet = Calculados") << QStringLiteral("        DataField = 'SSCC'")
          << QStringLiteral("        BarType = %1").arg(QString::fromLatin1(type)) << QStringLiteral("        DataSetName = 'Calculados'")
          << QStringLiteral("      end");
    };
    l << QStringLiteral("object EtiquetasEmbalajes_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = Custom") << QStringLiteral("    Page.Width = 100") << QStringLiteral("    Page.Length = 150")
      << QStringLiteral("    Page.LeftMargin = 5") << QStringLiteral("    Page.TopMargin = 5") << QStringLiteral("    Page.RightMargin = 5")
      << QStringLiteral("    Page.BottomMargin = 5") << QStringLiteral("    object Detalle: TkxQRBand") << QStringLiteral("      Height = 500")
      << QStringLiteral("      BandType = rbDetail");
    label(0, 0, 60, QStringLiteral("Bulto"), true);
    field(60, 0, 40, 18, QStringLiteral("Calculados"), QStringLiteral("NumeroBulto"), true);
    label(100, 0, 25, QStringLiteral("de"), true);
    field(125, 0, 40, 18, QStringLiteral("Calculados"), QStringLiteral("TotalBultos"), true);
    label(180, 0, 70, QString::fromUtf8("Albarán:"));
    field(250, 0, 100, 18, QStringLiteral("dcAlbaranesVentasCab"), QStringLiteral("Numero"));
    label(0, 26, 90, QStringLiteral("Envases:"));
    field(90, 26, 100, 18, QStringLiteral("Calculados"), QStringLiteral("TotalEnvases"));
    label(0, 56, 90, QStringLiteral("Enviar a:"), true);
    field(0, 76, 350, 110, QStringLiteral("Calculados"), QStringLiteral("DireccionEnvio"));
    label(0, 196, 90, QStringLiteral("Transportista:"));
    field(90, 196, 260, 18, QStringLiteral("dcTransportistas"), QStringLiteral("Descripcion"));
    label(0, 226, 90, QStringLiteral("SSCC:"), true);
    // Both barcodes read the same field and share one area: the first spans 0 to 350 across, the
    // second 60 to 290, and both go from 248 down to 398. This relies on one of them at most
    // printing for a given code.
    barcode(0, 248, 350, 150, "bcGS1128");
    barcode(60, 248, 230, 150, "bcEAN13");
    // The lowest field, ending at 406 + 18 = 424 within the band's height of 500. One added below
    // it has to stay inside that height.
    field(0, 406, 350, 18, QStringLiteral("Calculados"), QStringLiteral("SSCCTexto"), true);
    l << QStringLiteral("    end") << QStringLiteral("  end");
    // Each data set that a field above names has to be declared here under the same name.
    for (const char* ds : {"dcAlbaranesVentasEmbalajes", "dcAlbaranesVentasCab", "Calculados", "dcTransportistas"})
        l << QStringLiteral("  object %1: TkxDesignDataSet").arg(QString::fromLatin1(ds)) << QStringLiteral("  end");
    l << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TdmCalculadosEmbalaje::DefineFields()
{
    AddIntegerField(QStringLiteral("TotalBultos"))->SetDisplayLabel(QStringLiteral("Total Bultos"));
    AddIntegerField(QStringLiteral("NumeroBulto"))->SetDisplayLabel(QString::fromUtf8("Número Bulto"));
    AddFloatField(QStringLiteral("TotalEnvases"))->SetDisplayLabel(QStringLiteral("Total Envases"));
    // Two fields for one code: SSCC feeds the barcodes and SSCCTexto the line printed under them,
    // so the text can carry a message while the barcode has no data.
    AddStringField(QStringLiteral("SSCC"), 255)->SetDisplayLabel(QStringLiteral("SSCC"));
    AddStringField(QStringLiteral("SSCCTexto"), 255)->SetDisplayLabel(QStringLiteral("SSCC Texto"));
    AddStringField(QStringLiteral("DireccionEnvio"), 255)->SetDisplayLabel(QString::fromUtf8("Dirección Envio"));
}

TqrEmbalajesEtiquetas::TqrEmbalajesEtiquetas(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    // release() gives up the smart pointer, and the connection then lives on with the report,
    // passed as its owner.
    if (!connection) connection = CreateFormsConnection(this).release();
    ReportName = QStringLiteral("Etiquetas Embalajes");
    DesignAllowed = true;
    Layout = DisenoEtiquetasEmbalajes();
    dcCabecera = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection, QStringLiteral("dcAlbaranesVentasCab"));
    dcEmbalajes = CreateDataComponent<TdcAlbaranesVentasEmbalajes>(this, connection, QStringLiteral("dcAlbaranesVentasEmbalajes"));
    dcContenido =
        CreateDataComponent<TdcAlbaranesVentasEmbalajesContenido>(this, connection, QStringLiteral("dcAlbaranesVentasEmbalajesContenido"));
    // The contents are only summed in AcceptRecord and are not among the DataSets below, so
    // nothing on the label has to follow their cursor.
    dcContenido->DisableControls();
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    dcCalculados = CreateMemoryDataComponent<TdmCalculadosEmbalaje>(this, QStringLiteral("Calculados"));
    // Opened once for the life of the report; AcceptRecord then replaces its row label by label.
    dcCalculados->DataSet()->Open();
    GetSources().Add(dcEmbalajes);
    for (const char* f : {"Numero", "Pos", "Nivel", "TipoEmbalaje", "TipoCodigoEAN", "EAN"})
        GetResultFields().Add(kEmbalajes, QString::fromLatin1(f));
    DataSets.Add(dcEmbalajes->DataSet());
    DataSets.Add(dcCabecera->DataSet());
    DataSets.Add(dcCalculados->DataSet());
    DataSets.Add(dcTransportistas->DataSet());
    Options.Add(kCopias, kCopias, ifInteger)->SetValue(Variant(1));
}

void TqrEmbalajesEtiquetas::PrepareOutput()
{
    TkxInputField* option = Options.FindByName(kCopias);
    const int copias = CopiasEtiquetasEmbalajes(option->GetValue().IsNull() ? 1 : option->GetValue().ToInt());
    // The corrected number goes back into the option, so that the option and the copies set agree:
    // 500 typed becomes 1 in both.
    option->SetValue(Variant(copias));
    SetCopies(copias);
}

void TqrEmbalajesEtiquetas::AfterOpenQuery(TkxQueryMaker* maker)
{
    // The count is the N of "Bulto n de N". Both numbers are set for each query, so a second run
    // starts again at package 1.
    m_totalBultos = maker->GetQuery()->RecordCount();
    m_numeroBulto = 0;
}

// Prepares all that a label shows, in an order that matters: the package gives the note's number,
// the note gives the address and the carrier's code, and the calculated row is posted last, once
// it holds all its values.
void TqrEmbalajesEtiquetas::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    // Later copies print what the first one prepared.
    skip = false;
    // The counter stays as it is too, so two copies of the second label both say 2.
    if (currentCopy > 1) return;
    const VariantList key = keyValues.IsArray() ? keyValues.ToArray() : VariantList{keyValues};
    // The size is tested first, so key[1] is not touched when the key is too short. A package that
    // is not found is skipped before the counter goes up, which leaves no gap in the printed
    // numbers.
    skip = key.size() < 2 ||
           !dcEmbalajes->SelectByPK(VarArrayOf({Variant(key[0].ToString()), Variant(static_cast<long long>(key[1].ToInt64()))}));
    if (skip) return;
    ++m_numeroBulto;

    dcCabecera->SelectByPKOrRaise(Variant(Campo(dcEmbalajes, "Numero")));
    TField* impreso = dcCabecera->FieldByName(QStringLiteral("ImpresoPackingList"));
    // The note is read again for each package, so with ten packages the first label writes the
    // mark and the other nine find it set.
    if (impreso->AsInteger() != 1) {
        dcCabecera->Edit();
        impreso->SetValue(Variant(1));
        dcCabecera->Post();
    }

    // The row of the previous package is removed before the new one is appended, so the design's
    // fields have a single row to read.
    TDataSet* c = dcCalculados->DataSet();
    while (!c->IsEmpty()) c->Delete();
    c->Append();
    c->FieldByName(QStringLiteral("TotalBultos"))->SetValue(Variant(m_totalBultos));
    c->FieldByName(QStringLiteral("NumeroBulto"))->SetValue(Variant(m_numeroBulto));
    // The code as stored: a code that fails its check prints its error and
    // no barcode.
    const TEtiquetaCodigo codigo =
        EtiquetaCodigoEmbalaje(Campo(dcEmbalajes, "EAN"), dcEmbalajes->FieldByName(QStringLiteral("TipoCodigoEAN"))->AsInteger());
    c->FieldByName(QStringLiteral("SSCC"))->SetValue(Variant(codigo.Datos));
    c->FieldByName(QStringLiteral("SSCCTexto"))->SetValue(Variant(codigo.Texto));
    c->FieldByName(QStringLiteral("DireccionEnvio"))
        ->SetValue(Variant(DireccionEnvio({Campo(dcCabecera, "EnvNombre"), Campo(dcCabecera, "EnvDirec1"), Campo(dcCabecera, "EnvDirec2"),
                                           Campo(dcCabecera, "EnvCPostal"), Campo(dcCabecera, "EnvPoblacion"),
                                           Campo(dcCabecera, "EnvEstado"), Campo(dcCabecera, "EnvPais")})));

    // The result is not tested, unlike the read of the note above, which has to succeed: a carrier
    // that is not found does not stop the label.
    dcTransportistas->SelectByPK(Variant(Campo(dcCabecera, "Transportista")));

    Money envases;
    // Adds Cantidad over the lines of this package, so that 4, 2.5 and 1 give 7.5. The sum is kept
    // as Money and turned into a double once, for the float field.
    dcContenido->SelectWhere({QStringLiteral("Numero"), QStringLiteral("Pos")}, 0, QStringLiteral("Linea"),
                             VarArrayOf({Variant(Campo(dcEmbalajes, "Numero")),
                                         Variant(static_cast<long long>(dcEmbalajes->FieldByName(QStringLiteral("Pos"))->AsInteger()))}),
                             VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    TDataSet* contenido = dcContenido->DataSet();
    for (contenido->First(); !contenido->Eof(); contenido->Next())
        envases += contenido->FieldByName(QStringLiteral("Cantidad"))->AsCurrency();
    c->FieldByName(QStringLiteral("TotalEnvases"))->SetValue(Variant(envases.ToDouble()));
    c->Post();
}

} // namespace qzVE303E

void TqzVE303E::mfOnCreate()
{
    SetTitle(QStringLiteral("Etiquetas Embalajes"));
    // Created with the window as owner and without a connection, so the report opens its own
    // instead of using the window's.
    report = new qzVE303E::TqrEmbalajesEtiquetas(this);
    report->ReportName = Title();
    AskPrinter = false;
    SetReport(report);
}

} // namespace sales
