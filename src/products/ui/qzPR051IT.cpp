/*
 * Prints product sheets in a technical and a commercial form. Diseno writes each form's layout as
 * text, and TqrReport creates the data sets that the layout refers to by name, so the names in
 * both places must agree. During a run BeforeExecute settles the copies, BeforeOutput prepares the
 * pictures and the text styles, and AcceptRecord selects each sheet and has CargarDatos fill the
 * other data sets from it. ImprimirFichaTecnica is the way in from other windows: it builds the
 * print window, limits it to one sheet and shows it.
 */
#include "products/ui/qzPR051IT.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxQuickReport.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmFichaTecnica.h"
#include "products/dmProductos.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/pcFichaTecnicaLineas.h"
#include "products/ui/kxFichaTecnicaParrafos.h"

#include <QFile>

namespace products {

namespace qzPR051IT {

namespace {

const QString kCodProducto = QStringLiteral("CodProducto");
const QString kRevision = QStringLiteral("Revision");

// The position in this list is the Grupo value that CargarDatos selects by, so dcFT_Claims at
// index 3 gets the texts of group 3. Reordering the names would put lines under the wrong data
// set.
const QStringList& NombresTextos()
{
    static const QStringList n = {QStringLiteral("dcFT_Descripcion"), QStringLiteral("dcFT_Ingredientes"),
                                  QStringLiteral("dcFT_ProcesoProductivo"), QStringLiteral("dcFT_Claims"),
                                  QStringLiteral("dcFT_GruposSensibles")};
    return n;
}
// The position is the GrupoCaracter value, from 0 for dcFT_CaracteresOrganolepticos to 7 for
// dcFT_Alergenos; a new name may only go at the end.
const QStringList& NombresCaracteres()
{
    static const QStringList n = {QStringLiteral("dcFT_CaracteresOrganolepticos"), QStringLiteral("dcFT_CaracteresFisicoQuimicos"),
                                  QStringLiteral("dcFT_CaracteresMicrobiologicos"), QStringLiteral("dcFT_UtilizacionConservacion"),
                                  QStringLiteral("dcFT_Envase"), QStringLiteral("dcFT_Embalaje"),
                                  QStringLiteral("dcFT_Paletizacion"), QStringLiteral("dcFT_Alergenos")};
    return n;
}
// The position is the GrupoNormas value that CargarDatos passes to CargarNormas together with the
// data set at the same index.
const QStringList& NombresNormas()
{
    static const QStringList n = {QStringLiteral("dcFT_InstruccionesEtiquetado"), QStringLiteral("dcFT_InstruccionesCalidad"),
                                  QStringLiteral("dcFT_OtrasNormas")};
    return n;
}
// CargarDatos pairs these fields by index with its list of file names, so both lists must keep the
// same order.
const QStringList& CamposImagenes()
{
    static const QStringList n = {QStringLiteral("Logo"), QStringLiteral("Imagen"), QStringLiteral("EsquemaPaletizacion"),
                                  QStringLiteral("InformacionNutricional")};
    return n;
}
// This is the printing order and must match the titles in Diseno. ProcesoProductivo comes last
// because the commercial sheet prints just the first three. It is not the order of the text
// groups, where ProcesoProductivo is 2 and Claims is 3.
const QStringList& CamposParrafos()
{
    static const QStringList n = {QStringLiteral("Descripcion"), QStringLiteral("Ingredientes"), QStringLiteral("Claims"),
                                  QStringLiteral("ProcesoProductivo")};
    return n;
}

// A field stored in a memory data set (not calculated).
template <class F>
void CampoGuardado(TkxMemoryDataComponent* owner, const QString& name, int size = 0)
{
    auto* f = new F(owner);
    f->SetFieldName(name);
    // With size 0 the field keeps the size its class gives it, as the picture blobs do.
    if (size > 0) f->SetSize(size);
    f->SetDataSet(owner->DataSet());
}

// Holds the norms of one group for printing. CargarNormas copies the fields by name from the
// stored norms, so a field added here is filled without further code if the source has one of the
// same name; Texto is the exception and comes from the catalogue.
class TdmNormas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("CodProducto"), 30);
        AddIntegerField(QStringLiteral("Revision"));
        AddSmallintField(QStringLiteral("GrupoNormas"));
        AddStringField(QStringLiteral("ClaveNorma"), 100);
        AddStringField(QStringLiteral("Detalles"), 255);
        AddStringField(QStringLiteral("Pais"), 50);
        AddIntegerField(QStringLiteral("Posicion"));
        AddStringField(QStringLiteral("Comentario"), 255);
        AddSmallintField(QStringLiteral("EstiloTexto"));
        // The length is the same 2000 at which CargarNormas cuts the catalogue text; change both
        // together.
        AddStringField(QStringLiteral("Texto"), 2000);
    }
};

class TdmImagenes : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        for (const QString& n : CamposImagenes()) CampoGuardado<TkxBlobField>(this, n);
    }
};

// One record with a field per paragraph. The fields hold rich text, markup included, which also
// counts towards the 32000.
class TdmParrafos : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        for (const QString& n : CamposParrafos()) AddStringField(n, 32000);
    }
};

// Opens a one-record memory data set anew.
void UnRegistroVacio(TkxMemoryDataSet* ds)
{
    if (ds->Active()) ds->Close();
    ds->Open();
    ds->Append();
    ds->Post();
}

// Writes a string literal of the design text: inner quotes are doubled, so a'b becomes 'a''b'. The
// text is copied first because replace changes the string it is called on.
QString Quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// The shipped designs, written as the designer stores them: a detail band
// per sheet (each sheet, and each copy, on a new page) with the heading,
// the product, the lot and the paragraphs, then each section as a title
// band (a sub-detail over the sheet, which has one record) followed by the
// lines of its data set. The technical sheet also prints the logo.
QString Diseno(bool comercial)
{
    QStringList l;
    // One counter numbers labels, bound controls and section bands alike, which keeps the object
    // names unique. The technical design starts with qrLabel1, qrDBImage2 and qrLabel3.
    int n = 0;
    const auto pos = [&](int x, int y, int w, int h) {
        l << QStringLiteral("        Left = %1").arg(x) << QStringLiteral("        Top = %1").arg(y)
          << QStringLiteral("        Width = %1").arg(w) << QStringLiteral("        Height = %1").arg(h);
    };
    // A height of 0 writes no Font.Height line and leaves the size to the default. Heights are
    // written negative, which in this notation measures the characters without the extra line
    // spacing.
    const auto font = [&](bool bold, int height) {
        if (height) l << QStringLiteral("        Font.Height = -%1").arg(height);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
    };
    const auto label = [&](int x, int y, int w, int h, const QString& caption, bool bold = false, int height = 0) {
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n);
        pos(x, y, w, h);
        l << QStringLiteral("        AutoSize = False") << QStringLiteral("        Caption = ") + Quoted(caption);
        font(bold, height);
        l << QStringLiteral("      end");
    };
    const auto bound = [&](const char* kind, int x, int y, int w, int h, const QString& dataSet, const QString& field,
                           bool bold = false) {
        const QString k = QString::fromLatin1(kind);
        // Dropping the first five letters of the class gives the object name: TkxQRDBText becomes
        // qrDBText plus the number.
        l << QStringLiteral("      object qr%1%2: %3").arg(k.mid(5)).arg(++n).arg(k);
        pos(x, y, w, h);
        // The box keeps its given size and long text wraps inside it, so the columns of a section
        // stay in place.
        if (k == QStringLiteral("TkxQRDBText")) l << QStringLiteral("        AutoSize = False") << QStringLiteral("        WordWrap = True");
        if (k == QStringLiteral("TkxQRDBImage")) l << QStringLiteral("        Stretch = True");
        l << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + Quoted(field)
          << QStringLiteral("        DataSetName = ") + Quoted(dataSet);
        font(bold, 0);
        l << QStringLiteral("      end");
    };
    const QString ficha = QStringLiteral("dcProductosFichaTecnica");
    // Every data set that a band or control of the design names has to be listed here, since the
    // loop at the end declares them from this list. The commercial design leaves out the sections
    // it does not print and, having no logo, dcFT_Imagenes.
    QStringList dataSets = {ficha, QStringLiteral("dcProductos"), QStringLiteral("dcFT_TextosEnParrafos"),
                            QStringLiteral("dcFT_AnalisisNutricional"), QStringLiteral("dcFT_Alergenos"),
                            QStringLiteral("VarsDataSet")};
    if (!comercial)
        dataSets << QStringLiteral("dcFT_CaracteresOrganolepticos") << QStringLiteral("dcFT_CaracteresFisicoQuimicos")
                 << QStringLiteral("dcFT_CaracteresMicrobiologicos") << QStringLiteral("dcFT_UtilizacionConservacion")
                 << QStringLiteral("dcFT_InstruccionesEtiquetado") << QStringLiteral("dcFT_Imagenes");
    l << QStringLiteral("object FichaTecnica_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
      << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20");

    // The sheet: heading, product, revision, lot and the paragraphs.
    const QStringList titulos = {QStringLiteral("Descripción"), QStringLiteral("Ingredientes"), QStringLiteral("Claims"),
                                 QStringLiteral("Proceso Productivo")};
    const int parrafos = comercial ? 3 : 4;
    // The height follows the number of paragraphs: 104 + 3 * 76 = 332 for the commercial sheet and
    // 104 + 4 * 76 = 408 for the technical one. The paragraphs start at 90, so 14 units stay free
    // below the last.
    l << QStringLiteral("    object Cabecera: TkxQRBand") << QStringLiteral("      Height = %1").arg(104 + parrafos * 76)
      << QStringLiteral("      BandType = rbDetail") << QStringLiteral("      ForceNewPage = True");
    label(0, 0, 440, 28, comercial ? QStringLiteral("FICHA COMERCIAL") : QStringLiteral("FICHA TÉCNICA"), true, 19);
    if (!comercial) bound("TkxQRDBImage", 520, 0, 120, 60, QStringLiteral("dcFT_Imagenes"), QStringLiteral("Logo"));
    label(0, 36, 80, 18, QStringLiteral("Producto:"), true);
    bound("TkxQRDBText", 80, 36, 100, 18, ficha, QStringLiteral("CodProducto"));
    bound("TkxQRDBText", 180, 36, 330, 18, QStringLiteral("dcProductos"), QStringLiteral("Nombre"), true);
    label(0, 56, 80, 18, QStringLiteral("Revisión:"), true);
    bound("TkxQRDBText", 80, 56, 50, 18, ficha, QStringLiteral("Revision"));
    label(130, 56, 50, 18, QStringLiteral("Fecha:"), true);
    bound("TkxQRDBText", 180, 56, 100, 18, ficha, QStringLiteral("FechaRevision"));
    label(290, 56, 40, 18, QStringLiteral("Lote:"), true);
    bound("TkxQRDBText", 330, 56, 180, 18, QStringLiteral("VarsDataSet"), QStringLiteral("Lote"));
    int y = 90;
    for (int i = 0; i < parrafos; ++i) {
        // Each paragraph takes 76 units: a title of 18, a gap of 2, a text box of 52 and a gap of
        // 4 before the next title.
        label(0, y, 640, 18, titulos[i], true);
        bound("TkxQRDBRichText", 0, y + 20, 640, 52, QStringLiteral("dcFT_TextosEnParrafos"), CamposParrafos()[i]);
        y += 76;
    }
    l << QStringLiteral("    end");

    // A section: its title (and column captions), then its lines.
    const auto seccion = [&](const QString& dataSet, const QString& title, const QStringList& fields, const QList<int>& widths,
                             const QStringList& captions = {}) {
        // The title ends at 24, so 26 is enough without captions; with them a row from 24 to 42 is
        // added and the band grows to 44. The band is bound to the sheet and not to the section's
        // lines, so the title does not repeat for each line.
        l << QStringLiteral("    object Titulo%1: TkxQRSubDetail").arg(++n) << QStringLiteral("      Height = %1").arg(captions.isEmpty() ? 26 : 44)
          << QStringLiteral("      DataSet = ") + ficha << QStringLiteral("      DataSetName = ") + Quoted(ficha);
        label(0, 6, 640, 18, title, true);
        // Each column starts where the widths before it end. For the nutrition section the columns
        // begin at 0, 240, 340, 440 and 540, and the last ends at 640, the width of the title.
        for (int i = 0, x = 0; i < captions.size(); x += widths[i], ++i) label(x, 24, widths[i], 18, captions[i], true);
        l << QStringLiteral("    end");
        l << QStringLiteral("    object Lineas%1: TkxQRSubDetail").arg(++n) << QStringLiteral("      Height = 18")
          << QStringLiteral("      DataSet = ") + dataSet << QStringLiteral("      DataSetName = ") + Quoted(dataSet);
        // The lines use the same widths as the captions, which keeps values under their headings.
        // There must be a width for each field, and for each caption if there are any.
        for (int i = 0, x = 0; i < fields.size(); x += widths[i], ++i) bound("TkxQRDBText", x, 0, widths[i], 18, dataSet, fields[i]);
        l << QStringLiteral("    end");
    };
    const QStringList caracter = {QStringLiteral("ClaveCaracter"), QStringLiteral("Valor"), QStringLiteral("Detalles")};
    // The widths add up to 640, like those of the other sections.
    const QList<int> anchosCaracter = {220, 220, 200};
    if (!comercial) {
        seccion(QStringLiteral("dcFT_CaracteresOrganolepticos"), QStringLiteral("Caracteres Organolépticos"), caracter, anchosCaracter);
        seccion(QStringLiteral("dcFT_CaracteresFisicoQuimicos"), QStringLiteral("Caracteres Físico-Químicos"), caracter, anchosCaracter);
        seccion(QStringLiteral("dcFT_CaracteresMicrobiologicos"), QStringLiteral("Caracteres Microbiológicos"), caracter,
                anchosCaracter);
    }
    seccion(QStringLiteral("dcFT_AnalisisNutricional"), QStringLiteral("Análisis Nutricional"),
            {QStringLiteral("Clave"), QStringLiteral("Valor"), QStringLiteral("CAL_IR"), QStringLiteral("CAL_ValorRacion"),
             QStringLiteral("CAL_IR_Racion")},
            {240, 100, 100, 100, 100},
            {QStringLiteral("Nutriente"), QStringLiteral("Valor"), QStringLiteral("% I.R."), QStringLiteral("Valor Ración"),
             QStringLiteral("% I.R. Ración")});
    seccion(QStringLiteral("dcFT_Alergenos"), QStringLiteral("Alérgenos"), caracter, anchosCaracter);
    if (!comercial) {
        seccion(QStringLiteral("dcFT_UtilizacionConservacion"), QStringLiteral("Utilización y Conservación"), caracter,
                anchosCaracter);
        seccion(QStringLiteral("dcFT_InstruccionesEtiquetado"), QStringLiteral("Instrucciones de Etiquetado"),
                {QStringLiteral("ClaveNorma"), QStringLiteral("Texto")}, {200, 440});
    }
    l << QStringLiteral("  end");
    // The controls above refer to these objects by name; here each one is declared once, beside
    // the report and not inside it.
    for (const QString& ds : dataSets) l << QStringLiteral("  object %1: TkxDesignDataSet").arg(ds) << QStringLiteral("  end");
    l << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

QString DisenoFichaTecnica() { return Diseno(false); }
QString DisenoFichaComercial() { return Diseno(true); }

// Creates the data components under the names the design uses. The memory sets and queries added
// to DataSets are those a design can print from; the three components made after them are for
// internal reading.
TqrReport::TqrReport(QObject* owner, TkxConnection* connection, bool comercial) : TkxQueryPageReport(owner)
{
    ReportName = comercial ? QStringLiteral("Imprimir Ficha Comercial") : QStringLiteral("Imprimir Ficha Técnica");
    DesignAllowed = true;
    Layout = comercial ? DisenoFichaComercial() : DisenoFichaTecnica();
    dcProductosFichaTecnica = CreateDataComponent<TdcProductosFichaTecnica>(this, connection, QStringLiteral("dcProductosFichaTecnica"));
    dcProductos = CreateDataComponent<TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    GetSources().Add(dcProductosFichaTecnica);
    // These two fields form the key that AcceptRecord receives, code first and revision second,
    // which is the order SelectByPK takes.
    GetResultFields().Add(QStringLiteral("ProductosFichaTecnica"), kCodProducto);
    GetResultFields().Add(QStringLiteral("ProductosFichaTecnica"), kRevision);
    GetOrder().Add(QStringLiteral("ProductosFichaTecnica"), kCodProducto);
    GetOrder().Add(QStringLiteral("ProductosFichaTecnica"), kRevision);
    DataSets.Add(dcProductosFichaTecnica->Query());
    DataSets.Add(dcProductos->Query());
    // The components are appended in list order, so the index in dcTextos is the group number; the
    // two loops below keep the same rule for dcCaracteres and Normas.
    for (const QString& n : NombresTextos()) {
        TkxDataComponent* dc = CreateDataComponent<TdcProductosFichaTecnicaTextos>(this, connection, n);
        dcTextos << dc;
        DataSets.Add(dc->Query());
    }
    for (const QString& n : NombresCaracteres()) {
        TkxDataComponent* dc = CreateDataComponent<TdcProductosFichaTecnicaCaracteres>(this, connection, n);
        dcCaracteres << dc;
        DataSets.Add(dc->Query());
    }
    dcAnalisisNutricional = CreateDataComponent<TdcProductosFichaTecnicaAnalisisNutricional>(this, connection,
                                                                                              QStringLiteral("dcFT_AnalisisNutricional"));
    DataSets.Add(dcAnalisisNutricional->Query());
    for (const QString& n : NombresNormas()) {
        TkxMemoryDataSet* ds = CreateMemoryDataComponent<TdmNormas>(this, n)->DataSet();
        Normas << ds;
        DataSets.Add(ds);
    }
    Imagenes = CreateMemoryDataComponent<TdmImagenes>(this, QStringLiteral("dcFT_Imagenes"))->DataSet();
    DataSets.Add(Imagenes);
    TextosEnParrafos = CreateMemoryDataComponent<TdmParrafos>(this, QStringLiteral("dcFT_TextosEnParrafos"))->DataSet();
    DataSets.Add(TextosEnParrafos);
    // These work components are kept out of DataSets. CargarNormas and Parrafo select through them
    // again for each group, which would disturb a data set the bands are printing from;
    // m_textosParrafo therefore exists beside dcTextos, although both read the same kind of lines.
    m_catalogoNormas = CreateDataComponent<TdcFichaTecnicaNormas>(this, connection);
    m_normas = CreateDataComponent<TdcProductosFichaTecnicaNormas>(this, connection);
    m_textosParrafo = CreateDataComponent<TdcProductosFichaTecnicaTextos>(this, connection);
    SetTranslateTexts(true);
    // BeforeExecute, CargarDatos and AfterLoadView look these options up by name and use the
    // result unchecked, so neither name can change here alone.
    Options.Add(QStringLiteral("Lote"), QStringLiteral("Lote"), ifText);
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

// Adds the lot to the report's variables, where the design prints it as field Lote of VarsDataSet;
// CargarDatos fills it in.
void TqrReport::DefineVariables(TkxMemoryDataComponent* vars) { vars->AddStringField(QStringLiteral("Lote"), 255); }

void TqrReport::BeforeExecute()
{
    TkxInputField* option = Options.FindByName(QStringLiteral("Copias"));
    // An empty option counts as one copy, and CopiasFichaTecnica settles the number to print. The
    // result is written back so that the option shows the count actually used.
    const int copias = CopiasFichaTecnica(option->GetValue().IsNull() ? 1 : static_cast<int>(option->GetValue().ToInt()));
    option->SetValue(Variant(copias));
    SetCopies(copias);
}

void TqrReport::BeforeOutput()
{
    // Gives the picture set one blank record before output starts. CargarDatos later edits that
    // record for each sheet.
    if (HasDataImages()) UnRegistroVacio(Imagenes);
    AplicarEstilos();
}

// Hooks the text controls of the design in use, so that each printed value takes the style of its
// own record. It concerns controls bound to Texto, Valor or Detalles, and any other whose Tag is
// 2.
void TqrReport::AplicarEstilos()
{
    TkxDesignReport* host = DesignHost();
    if (!host) return;
    static const QStringList campos = {QStringLiteral("Texto"), QStringLiteral("Valor"), QStringLiteral("Detalles")};
    for (TkxQRDBText* control : host->findChildren<TkxQRDBText*>()) {
        if (!campos.contains(control->DataField()) && control->property("Tag").toInt() != 2) continue;
        // The design's font is kept by value, and every print starts from it. Otherwise the bold
        // of one line would carry over to the next.
        const QFont base = control->font();
        auto previous = control->OnPrint;
        control->OnPrint = [control, base, previous](QObject* sender, QString& text) {
            QFont font = base;
            TDataSet* ds = control->DataSet();
            // A data set without an EstiloTexto field prints in the design's font unchanged, while
            // an empty style counts as 0.
            TField* estilo = ds && ds->Active() ? ds->FindField(QStringLiteral("EstiloTexto")) : nullptr;
            if (estilo) {
                const TEstiloTexto e = EstiloDeTexto(estilo->IsNull() ? 0 : static_cast<int>(estilo->AsInteger()));
                // The style replaces the design's bold, underline and italic instead of adding to
                // them; a bold control prints plain when the line's style is not bold. Family and
                // size stay as designed.
                font.setBold(e.Negrita);
                font.setUnderline(e.Subrayado);
                font.setItalic(e.Cursiva);
            }
            control->setFont(font);
            // A handler set earlier still runs, after the font is applied, and can still change
            // the text.
            if (previous) previous(sender, text);
        };
    }
}

// Selects the sheet of the given key and loads its data, or skips the record. Later copies return
// at once and print from what the first copy loaded: two sheets with three copies each load the
// data twice, not six times.
void TqrReport::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    const VariantList key = keyValues.IsArray() ? keyValues.ToArray() : VariantList{keyValues};
    if (currentCopy > 1) return;
    // A key without a revision, with a null code or of a sheet that is no longer there is skipped.
    // The tests run in this order so that key[0] is read only when it exists. On success the sheet
    // stays selected, which CargarDatos relies on.
    skip = key.size() < 2 || key[0].IsNull() || !dcProductosFichaTecnica->SelectByPK(Variant(key));
    if (skip) return;
    CargarDatos();
}

// Fills every data set the design may print from the sheet that dcProductosFichaTecnica is on.
// That sheet must be selected beforehand, since its code and revision are the condition of all the
// selections below.
void TqrReport::CargarDatos()
{
    ++CargasDatos;
    // 1. The sheet is selected; its product.
    const QString codigo = dcProductosFichaTecnica->FieldByName(kCodProducto)->AsString();
    const int revision = static_cast<int>(dcProductosFichaTecnica->FieldByName(kRevision)->AsInteger());
    dcProductos->SelectByPK(Variant(codigo));
    // 2. The lot.
    if (TkxMemoryDataSet* vars = VarsDataSet(); vars && vars->Active()) {
        // Edit is called just from the browse state; a record already being edited or inserted
        // takes the value directly.
        if (vars->State() == TDataSetState::Browse) vars->Edit();
        vars->FieldByName(QStringLiteral("Lote"))->SetAsString(Options.FindByName(QStringLiteral("Lote"))->GetAsString());
        vars->Post();
    }
    // 3. The pictures, only when the design binds one.
    if (HasDataImages()) {
        ++LecturasImagenes;
        // Covers a set that BeforeOutput has not opened. If it is open already, its single record
        // is used again.
        if (!Imagenes->Active()) UnRegistroVacio(Imagenes);
        Imagenes->First();
        Imagenes->Edit();
        const QStringList archivos = {QStringLiteral("Logo.jpg"), QStringLiteral("Imagen.jpg"),
                                      QStringLiteral("EsquemaPaletizacion.jpg"), QStringLiteral("InformacionNutricional.jpg")};
        for (int i = 0; i < archivos.size(); ++i) {
            QByteArray bytes;
            // A picture that is missing, unreadable or whose path cannot be worked out leaves
            // bytes empty. The sheet then prints without that picture instead of stopping the
            // report.
            try {
                QFile file(LinkedFilePath(CarpetaFichaTecnica(codigo, revision), archivos[i]));
                if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
            } catch (const std::exception&) {
            }
            TField* f = Imagenes->FieldByName(CamposImagenes()[i]);
            // Clearing matters because the record is shared by all sheets: without it a sheet
            // lacking a logo would print the logo of the sheet before it.
            if (bytes.isEmpty()) f->Clear();
            else f->SetValue(Variant(bytes));
        }
        Imagenes->Post();
    }
    // 4. The lines.
    const VariantList eq3{QStringLiteral("="), QStringLiteral("="), QStringLiteral("=")};
    // The index g is the group selected. Lines come in the order of Posicion, and id settles equal
    // positions so that the order is the same each time.
    for (int g = 0; g < dcTextos.size(); ++g)
        dcTextos[g]->SelectWhere({kCodProducto, kRevision, QStringLiteral("Grupo")}, 0, QStringLiteral("Posicion,id"),
                                 VariantList{Variant(codigo), Variant(revision), Variant(g)}, eq3);
    for (int g = 0; g < dcCaracteres.size(); ++g)
        dcCaracteres[g]->SelectWhere({kCodProducto, kRevision, QStringLiteral("GrupoCaracter")}, 0,
                                     QStringLiteral("Posicion,ClaveCaracter"),
                                     VariantList{Variant(codigo), Variant(revision), Variant(g)}, eq3);
    dcAnalisisNutricional->FichaTecnica = dcProductosFichaTecnica;
    dcAnalisisNutricional->SelectWhere({kCodProducto, kRevision}, 0, QStringLiteral("Posicion,Clave"),
                                       VariantList{Variant(codigo), Variant(revision)},
                                       VariantList{QStringLiteral("="), QStringLiteral("=")});
    // 5. The norms with their catalogue text.
    CargarNormas(1, Normas[1]);
    CargarNormas(0, Normas[0]);
    CargarNormas(2, Normas[2]);
    // 6. The paragraphs.
    UnRegistroVacio(TextosEnParrafos);
    TextosEnParrafos->Edit();
    // The argument is the text group, not the position on the page: Claims reads group 3 and
    // ProcesoProductivo group 2. Group 4, dcFT_GruposSensibles, has no paragraph and is available
    // just as lines.
    TextosEnParrafos->FieldByName(QStringLiteral("Descripcion"))->SetAsString(Parrafo(0));
    TextosEnParrafos->FieldByName(QStringLiteral("Ingredientes"))->SetAsString(Parrafo(1));
    TextosEnParrafos->FieldByName(QStringLiteral("Claims"))->SetAsString(Parrafo(3));
    TextosEnParrafos->FieldByName(QStringLiteral("ProcesoProductivo"))->SetAsString(Parrafo(2));
    TextosEnParrafos->Post();
}

// Copies the norms of one group of the current sheet into destino and adds the catalogue text to
// each. destino is closed and opened again first, so that it starts without the norms of the sheet
// before.
void TqrReport::CargarNormas(int grupo, TkxMemoryDataSet* destino)
{
    const QString codigo = dcProductosFichaTecnica->FieldByName(kCodProducto)->AsString();
    const int revision = static_cast<int>(dcProductosFichaTecnica->FieldByName(kRevision)->AsInteger());
    m_normas->SelectWhere({kCodProducto, kRevision, QStringLiteral("GrupoNormas")}, 0, QStringLiteral("Posicion,ClaveNorma"),
                          VariantList{Variant(codigo), Variant(revision), Variant(grupo)},
                          VariantList{QStringLiteral("="), QStringLiteral("="), QStringLiteral("=")});
    if (destino->Active()) destino->Close();
    destino->Open();
    for (m_normas->First(); !m_normas->Eof(); m_normas->Next()) {
        destino->Append();
        for (TField* f : destino->Fields()) {
            if (f->FieldName() == QStringLiteral("Texto")) continue;
            // Fields that the stored norm does not have are passed over and stay empty.
            if (TField* src = m_normas->FindField(f->FieldName())) f->SetValue(src->Value());
        }
        // The catalogue is keyed by group and ClaveNorma together. A norm not found there is still
        // printed, with an empty Texto.
        const Variant key{VariantList{Variant(grupo), m_normas->FieldByName(QStringLiteral("ClaveNorma"))->Value()}};
        if (m_catalogoNormas->SelectByPK(key))
            destino->FieldByName(QStringLiteral("Texto"))->SetAsString(m_catalogoNormas->FieldByName(QStringLiteral("Texto"))->AsString().left(2000));
        destino->Post();
    }
    // Appending leaves the set on its last record, so it is put back on the first.
    destino->First();
}

// Joins the lines of one text group into a single rich text. It reads through m_textosParrafo, so
// the lines selected in dcTextos keep their place.
QString TqrReport::Parrafo(int grupo)
{
    const QString codigo = dcProductosFichaTecnica->FieldByName(kCodProducto)->AsString();
    const int revision = static_cast<int>(dcProductosFichaTecnica->FieldByName(kRevision)->AsInteger());
    m_textosParrafo->SelectWhere({kCodProducto, kRevision, QStringLiteral("Grupo")}, 0, QStringLiteral("Posicion,id"),
                                 VariantList{Variant(codigo), Variant(revision), Variant(grupo)},
                                 VariantList{QStringLiteral("="), QStringLiteral("="), QStringLiteral("=")});
    QList<TLineaParrafo> lineas;
    for (m_textosParrafo->First(); !m_textosParrafo->Eof(); m_textosParrafo->Next())
        lineas.append({m_textosParrafo->FieldByName(QStringLiteral("Texto"))->AsString(),
                       static_cast<int>(m_textosParrafo->FieldByName(QStringLiteral("EstiloTexto"))->AsInteger())});
    // The lines are passed on with their style numbers and a translator, so the text goes through
    // the report's TranslateText before it becomes rich text.
    return ParrafoRichText(TramosParrafo(lineas, [this](const QString& t) { return TranslateText(t); }));
}

} // namespace qzPR051IT

// Comercial() is virtual, so title and report are made here and not in a constructor, where the
// call would not reach the override in TqzPR051IC.
void TqzPR051IT::mfOnCreate()
{
    SetTitle(Comercial() ? QStringLiteral("Imprimir Ficha Comercial") : QStringLiteral("Imprimir Ficha Técnica"));
    // The report goes on using the connection after this statement, so the smart pointer has to
    // give it up; otherwise it would delete it at once.
    report = new qzPR051IT::TqrReport(this, CreateFormsConnection(this).release(), Comercial());
    SetReport(report);
}

void TqzPR051IT::AfterLoadView()
{
    TkxModulePageReport::AfterLoadView();
    // Runs after the base class, so a lot that came with the view is emptied too. The test covers
    // a view loaded before mfOnCreate has made the report.
    if (report) report->Options.FindByName(QStringLiteral("Lote"))->SetValue(Variant());
}

void ImprimirFichaTecnica(QObject* caller, const QString& producto, int revision, bool comercial)
{
    // Declared outside the block because the window outlives it: the hourglass must end before the
    // modal window waits for the user.
    TqzPR051IT* window = nullptr;
    {
        TkxHourglass wait;
        QString formato;
        {
            // The sheet is read just for its FormatoImpresion and released before the window is
            // made. If the sheet is not found or names no format, formato stays empty and the
            // window keeps its default view.
            std::unique_ptr<TdcProductosFichaTecnica> ficha(CreateDataComponent<TdcProductosFichaTecnica>(nullptr, MainConnection()));
            if (ficha->SelectByPK(Variant(VariantList{Variant(producto), Variant(revision)})))
                formato = ficha->FieldByName(QStringLiteral("FormatoImpresion"))->AsString().trimmed();
        }
        // The smart pointer owns the window until AfterConstruction has finished, so an exception
        // there does not leave it behind.
        std::unique_ptr<TqzPR051IT> made(comercial ? new qzPR051IT::TqzPR051IC(caller) : new TqzPR051IT(caller));
        // The window is made directly by class, so its class name is set by hand, before
        // AfterConstruction, which can then already use it. Each kind has its own name.
        made->SetClassName(comercial ? QStringLiteral("TqzPR051IC") : QStringLiteral("TqzPR051IT"));
        made->AfterConstruction();
        window = made.release();
        if (!formato.isEmpty()) window->SelectView(formato);
        window->GetFieldFilters().Add(QStringLiteral("ProductosFichaTecnica"), qzPR051IT::kCodProducto, producto);
        window->GetFieldFilters().Add(QStringLiteral("ProductosFichaTecnica"), qzPR051IT::kRevision, QString::number(revision));
    }
    // Frees the window through FreeModule when the function ends, also when ShowModuleModal leaves
    // by an exception.
    struct Free {
        TkxModuleForm* w;
        ~Free() { FreeModule(w); }
    } free{window};
    window->ShowModuleModal();
}

} // namespace products
