/*
 * Prints packing lists by adding the sales data to the packing list report of the stock module.
 * For each note AcceptRecord reads the header, settles the copies and the printed mark, opens the
 * lines and the packing rows, and fills a row of header values with address blocks composed by the
 * free functions. The customer is read on the first copy and serves the later ones. The design is
 * text that names the data sets by string, so it has to follow the names given in the constructor.
 * The window only creates the report and starts it with 0 copies, which leaves their number to
 * each note.
 */
#include "sales/ui/qzVE303PL.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmProyectos.h"
#include "masters/dmTransporte.h"
#include "masters/mastersContributions.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmVendedores.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE302Conexion_p.h"
#include "stock/qmStock.h"

#include <QDateTime>
#include <QStringList>

#include <initializer_list>

namespace sales {

namespace qzVE303PL {

namespace {

const QString kCab = QStringLiteral("AlbaranesVentasCab");
const QString kCrLf = QStringLiteral("\r\n");

bool NoBlanco(const QString& s) { return !s.trimmed().isEmpty(); }

QString Texto(TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo))->AsString(); }

// The name, then the fiscal name when it says something else.
QStringList Nombres(const QString& nombre, const QString& nombreFiscal)
{
    QStringList l{nombre};
    // Case and outer blanks do not count as a difference: "Casa Sol" and " CASA SOL" print one
    // line, and a blank fiscal name adds none.
    if (NoBlanco(nombreFiscal) && nombreFiscal.trimmed().compare(nombre.trimmed(), Qt::CaseInsensitive) != 0) l << nombreFiscal;
    return l;
}

} // namespace

// The code stands in for a missing description: ES with "España" gives "España", ES with an empty
// description gives "ES", and a blank code gives no line.
QString LineaPais(const QString& codigo, const QString& descripcion)
{
    if (!NoBlanco(codigo)) return QString();
    return descripcion.isEmpty() ? codigo : descripcion;
}

QString BloqueDireccion(const TDireccion& d, const QString& nombreFiscal)
{
    QStringList l = Nombres(d.Nombre, nombreFiscal);
    if (NoBlanco(d.Direc1)) l << d.Direc1;
    if (NoBlanco(d.Direc2)) l << d.Direc2;
    // Only the postal code is trimmed. "28901 ", Getafe and Madrid as the state give "28901 Getafe
    // (Madrid)"; without a state the parentheses go too.
    QString poblacion = d.CPostal.trimmed() + u' ' + d.Poblacion;
    if (NoBlanco(d.Estado)) poblacion += QStringLiteral(" (") + d.Estado + u')';
    l << poblacion;
    // Pais holds the finished line from LineaPais, not a code, and that line is empty for a blank
    // code, so emptiness is the test here.
    if (!d.Pais.isEmpty()) l << d.Pais;
    return l.join(kCrLf);
}

// A blank postal address falls back to the whole fiscal block. Otherwise only the names are kept,
// and the postal text goes under them as it stands, in place of the fiscal streets, town and
// country.
QString BloquePostal(const TDireccion& fiscal, const QString& nombreFiscal, const QString& direccionPostal)
{
    if (!NoBlanco(direccionPostal)) return BloqueDireccion(fiscal, nombreFiscal);
    return (Nombres(fiscal.Nombre, nombreFiscal) << direccionPostal).join(kCrLf);
}

// A positive option wins alone, and otherwise the other two are added: with 1 for the customer and
// 3 for the company, an option of 2 gives 2 and an option of 0 gives 4. A sum of 0 makes
// AcceptRecord skip the note.
int CopiasNota(int copiasOpcion, int copiasCliente, int copiasEmpresa)
{
    return copiasOpcion > 0 ? copiasOpcion : copiasCliente + copiasEmpresa;
}

TqrPackingListBase::TqrPackingListBase(QObject* owner, TkxConnection* connection)
    : stock::TqrPackingList(owner, connection, QStringLiteral("AlbaranesVentas"))
{
    Layout = DisenoPackingList();
    // DisenoPackingList refers to these components by the names given here, so the two have to
    // change together.
    dcCabecera = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection, QStringLiteral("dcAlbaranesVentasCab"));
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection, QStringLiteral("dcAlbaranesVentasLin"));
    dcClientes = CreateDataComponent<TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    dcTraducciones = CreateDataComponent<products::TdcProductosTraducciones>(this, connection, QStringLiteral("dcProductosTraducciones"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    dcPortes = CreateDataComponent<masters::TdcPortes>(this, connection, QStringLiteral("dcPortes"));
    dcVendedores = CreateDataComponent<TdcVendedores>(this, connection, QStringLiteral("dcVendedores"));
    dcProyectos = CreateDataComponent<masters::TdcProyectos>(this, connection, QStringLiteral("dcProyectos"));
    dcPaises = CreateDataComponent<masters::TdcPaises>(this, connection, QStringLiteral("dcPaises"));

    GetSources().Add(dcCabecera);
    GetResultFields().Add(kCab, QStringLiteral("Numero"));
    GetOrder().Add(kCab, QStringLiteral("Numero"));
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcCabecera, dcLineas, dcClientes, dcTransportistas, dcPortes,
                                                                        dcVendedores, dcProyectos, dcTraducciones, dcPaises})
        DataSets.Add(dc->Query());
    EnlazarLineas(dcLineas);
}

void TqrPackingListBase::PrepareOutput()
{
    // Names TkxQueryPageReport directly, so an override in the stock class between them would not
    // run.
    TkxQueryPageReport::PrepareOutput();
    const Variant v = OpcionCopias();
    // A null option becomes 0, which is not "print nothing" but leaves the number to AcceptRecord,
    // note by note.
    SetCopies(v.IsNull() ? 0 : v.ToInt());
}

// Moves dcPaises to the country looked up, which AcceptRecord has to allow for when it calls this
// for two addresses. A code that is not found comes back as the code itself.
QString TqrPackingListBase::Pais(const QString& codigo)
{
    if (!NoBlanco(codigo)) return QString();
    const QString descripcion = dcPaises->SelectByPK(Variant(codigo)) ? Texto(dcPaises, "Descripcion") : QString();
    return LineaPais(codigo, descripcion);
}

void TqrPackingListBase::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    // The key comes as an array or as a single value; either way its first value is the note's
    // number.
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    skip = numero.IsNull() || !dcCabecera->SelectByPK(numero);
    if (skip) return;
    // Customer, copies, address for mail and printed mark are settled on the first copy only. The
    // later ones rely on dcClientes still standing on this note's customer.
    if (currentCopy == 1) {
        dcClientes->SelectByPKOrRaise(dcCabecera->FieldByName(QStringLiteral("VenCliente"))->Value());
        // Only 0 is replaced; a number set before is kept. The 0 passed on makes CopiasNota take
        // the sum, so 1 for the customer and 2 for the company print 3 copies.
        if (copies == 0)
            copies = CopiasNota(0, dcClientes->FieldByName(QStringLiteral("CopiasAlb"))->AsInteger(), SalesOptions().CopiasAlbaranesVentas);
        // Nothing of the note prints: it stays unmarked.
        if (copies <= 0) {
            skip = true;
            return;
        }
        EmailAddress = Texto(dcClientes, "EMail1");
        // Written only when the mark is not set yet, so printing a note again leaves its header
        // untouched.
        if (dcCabecera->FieldByName(QStringLiteral("ImpresoPackingList"))->AsInteger() != 1) {
            dcCabecera->Edit();
            dcCabecera->FieldByName(QStringLiteral("ImpresoPackingList"))->SetAsInteger(1);
            dcCabecera->Post();
        }
    }
    const QString num = Texto(dcCabecera, "Numero");
    dcLineas->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VariantList{Variant(num)},
                          VariantList{Variant(QStringLiteral("="))});
    AbrirPickingList(num);

    // The new row is still open for editing when it comes back: the address blocks below are set
    // in it, and Post stores them together with the values passed here.
    TDataSet* vars = NuevasCabeceraVars(currentCopy, dcCabecera->FieldByName(QStringLiteral("Operador"))->AsInteger(),
                                        Texto(dcCabecera, "LibreClave1"), Texto(dcCabecera, "LibreClave2"));
    // The results of these four reads are not tested, so a note without a carrier, carriage terms,
    // salesperson or project on file still prints.
    dcTransportistas->SelectByPK(Variant(Texto(dcCabecera, "Transportista")));
    dcPortes->SelectByPK(Variant(Texto(dcCabecera, "Portes")));
    dcVendedores->SelectByPK(Variant(Texto(dcCabecera, "Vendedor")));
    dcProyectos->SelectByPK(Variant(Texto(dcCabecera, "Proyecto")));
    const QString nombreFiscal = Texto(dcClientes, "NombreFiscal");
    // The braces fill TDireccion by position, so a member added or moved in that struct has to be
    // followed here and in envio. The country goes in as the text from Pais(), not as the code in
    // the header.
    const TDireccion fiscal{Texto(dcCabecera, "VenNombre"),    Texto(dcCabecera, "VenDirec1"),    Texto(dcCabecera, "VenDirec2"),
                            Texto(dcCabecera, "VenCPostal"),   Texto(dcCabecera, "VenPoblacion"), Texto(dcCabecera, "VenEstado"),
                            Pais(Texto(dcCabecera, "VenPais"))};
    const TDireccion envio{Texto(dcCabecera, "EnvNombre"),  Texto(dcCabecera, "EnvDirec1"),    Texto(dcCabecera, "EnvDirec2"),
                           Texto(dcCabecera, "EnvCPostal"), Texto(dcCabecera, "EnvPoblacion"), Texto(dcCabecera, "EnvEstado"),
                           Pais(Texto(dcCabecera, "EnvPais"))};
    vars->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(BloqueDireccion(fiscal, nombreFiscal));
    vars->FieldByName(QStringLiteral("DireccionPostal"))
        ->SetAsString(BloquePostal(fiscal, nombreFiscal, Texto(dcClientes, "DireccionPostal")));
    vars->FieldByName(QStringLiteral("DireccionEnvio"))->SetAsString(BloqueDireccion(envio));
    vars->Post();
    // Pais() reads nothing for a blank code, so with no ship-to country dcPaises would still stand
    // on the fiscal one. This read ties it to the ship-to code in either case.
    dcPaises->SelectByPK(Variant(Texto(dcCabecera, "EnvPais")));
    LlenarLineasVars();
}

// Puts dcTraducciones on the product's texts in the customer's language; the key is the product
// first and the language second. With no customer read there is no language to look for, and
// nothing moves.
void TqrPackingListBase::LineaMostrada(const QString& producto)
{
    if (dcClientes->DataSet()->Active() && !dcClientes->DataSet()->IsEmpty())
        dcTraducciones->SelectByPK(VariantList{Variant(producto), Variant(Texto(dcClientes, "Idioma"))});
}

// Builds the default design as text, one property per list entry: a detail band with the header of
// the note and the column headings, and a sub-detail band for its packing rows.
QString DisenoPackingList()
{
    QStringList l;
    // Labels and fields share this counter, so no number comes twice: qrLabel1 and qrLabel2 are
    // followed by qrDBText3.
    int n = 0;
    const auto quoted = [](const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; };
    // Adds the properties common to labels and fields. It has to be called right after the
    // "object" line, since it opens no object itself.
    const auto pos = [&](int x, int y, int w, int h) {
        l << QStringLiteral("        Left = %1").arg(x) << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = %1").arg(h) << QStringLiteral("        AutoSize = False");
    };
    const auto label = [&](int x, int y, int w, const QString& caption, bool bold = false) {
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n);
        pos(x, y, w, 18);
        l << QStringLiteral("        Caption = ") + quoted(caption);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
        l << QStringLiteral("      end");
    };
    const auto field = [&](int x, int y, int w, int h, const QString& dataSet, const QString& name) {
        l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++n);
        pos(x, y, w, h);
        l << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + quoted(name)
          << QStringLiteral("        DataSetName = ") + quoted(dataSet) << QStringLiteral("      end");
    };
    const QString cab = QStringLiteral("dcAlbaranesVentasCab");
    const QString vars = QStringLiteral("CabeceraVars");
    const QString pl = QStringLiteral("dcPickingList");
    const QString lin = QStringLiteral("dcAlbaranesVentasLin");
    l << QStringLiteral("object PackingList_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
      << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20");
    // ForceNewPage starts each note on a page of its own.
    l << QStringLiteral("    object Cabecera: TkxQRBand") << QStringLiteral("      Height = 200") << QStringLiteral("      BandType = rbDetail")
      << QStringLiteral("      ForceNewPage = True");
    label(0, 0, 300, QStringLiteral("PACKING LIST"), true);
    label(400, 0, 60, QStringLiteral("Copia:"));
    field(460, 0, 40, 18, vars, QStringLiteral("Copia"));
    label(520, 0, 60, QStringLiteral("Página:"));
    field(580, 0, 40, 18, vars, QStringLiteral("Pagina"));
    label(0, 26, 90, QStringLiteral("Albarán:"), true);
    field(90, 26, 140, 18, cab, QStringLiteral("Numero"));
    label(260, 26, 60, QStringLiteral("Fecha:"), true);
    field(320, 26, 140, 18, cab, QStringLiteral("Fecha"));
    field(470, 26, 85, 18, vars, QStringLiteral("Clave1Descripcion"));
    field(555, 26, 85, 18, vars, QStringLiteral("Clave2Descripcion"));
    label(0, 56, 200, QStringLiteral("Dirección Fiscal"), true);
    // The three address blocks are 210 wide and start at 0, 215 and 430, so the row ends at 640.
    // They reach down to 74 + 108 = 182, where the column headings begin, and those end at 200,
    // the height of the band. A taller block has to push both along.
    field(0, 74, 210, 108, vars, QStringLiteral("DireccionFiscal"));
    label(215, 56, 200, QStringLiteral("Dirección Postal"), true);
    field(215, 74, 210, 108, vars, QStringLiteral("DireccionPostal"));
    label(430, 56, 200, QStringLiteral("Dirección de Envío"), true);
    field(430, 74, 210, 108, vars, QStringLiteral("DireccionEnvio"));
    label(0, 182, 160, QStringLiteral("Embalaje"), true);
    label(160, 182, 60, QStringLiteral("Línea"), true);
    label(220, 182, 120, QStringLiteral("Producto"), true);
    label(340, 182, 125, QStringLiteral("Descripción"), true);
    label(465, 182, 100, QStringLiteral("Clasificación"), true);
    label(570, 182, 70, QStringLiteral("Cantidad"), true);
    l << QStringLiteral("    end");
    l << QStringLiteral("    object Contenido: TkxQRSubDetail") << QStringLiteral("      Height = 18") << QStringLiteral("      DataSet = ") + pl
      << QStringLiteral("      DataSetName = ") + quoted(pl);
    // Each field repeats the left edge and width of its heading in the band above: 0, 160, 220,
    // 340, 465 and 570. A column moved in one band has to be moved in the other.
    field(0, 0, 160, 18, pl, QStringLiteral("EAN"));
    field(160, 0, 60, 18, pl, QStringLiteral("Linea"));
    // Product and description come from the note's lines, while the code, line number and quantity
    // come from the packing rows. The row reads right only while the lines component stands on the
    // line of the packing row being printed.
    field(220, 0, 120, 18, lin, QStringLiteral("Producto"));
    field(340, 0, 125, 18, lin, QStringLiteral("Descripcion"));
    field(465, 0, 100, 18, QStringLiteral("LineasVars"), QStringLiteral("Clave1Descripcion"));
    field(570, 0, 70, 18, pl, QStringLiteral("Cantidad"));
    l << QStringLiteral("    end") << QStringLiteral("  end");
    // Declares the data sets that the fields above name, outside the Report object, which the
    // previous line has closed.
    for (const char* ds : {"dcPickingList", "dcAlbaranesVentasCab", "dcAlbaranesVentasLin", "dcClientes", "dcProductos", "CabeceraVars",
                           "LineasVars"})
        l << QStringLiteral("  object %1: TkxDesignDataSet").arg(QString::fromLatin1(ds)) << QStringLiteral("  end");
    l << QStringLiteral("end");
    // Every line ends in CR LF, the last one included.
    return l.join(kCrLf) + kCrLf;
}

} // namespace qzVE303PL

void TqzVE303PL::mfOnCreate()
{
    SetTitle(QStringLiteral("Impresión Packing List"));
    // The window's connection goes through VE302ConexionPropia, and the report works on the one it
    // returns.
    report = new qzVE303PL::TqrPackingListBase(this, VE302ConexionPropia(this, Connection()));
    report->SetCopies(0);
    SetReport(report);
}

} // namespace sales
