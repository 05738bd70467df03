/*
 * Prints labels for the chosen products. The constructor makes five data components, offers their
 * datasets to the label design and adds the options; DefineQuery narrows the query. After the
 * records are collected, PrepareOutput sets the copies, and AcceptRecord moves the five components
 * to the product whose key it gets, or skips it. The design reads the components by name, so their
 * rows must stand on the right product before a label is drawn.
 */
#include "products/ui/qzPR023.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/dmProductosTarifas.h"
#include "products/kxEtiquetasProductos.h"
#include "purchases/dmProveedores.h"
#include "stock/dmMovimientos.h"

namespace products {

namespace qzPR023 {

namespace {

const QString kProductos = QStringLiteral("Productos");

} // namespace

// Joins the lines of a design, ending each with CR LF, the last one included.
QString DesignText(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// The margins leave 100 - 5 - 5 = 90 mm of the page's length, which is three labels of 30 mm. The
// dataset name in the text must stay the one the constructor gives the product component.
QString DisenoEtiquetasProductos()
{
    // Three labels of 30 mm on a page of 100 x 100 mm: name, code, price
    // and the EAN-13 of the product.
    return DesignText({
        "object EtiquetasProductos_Form: TkxDesignReport",
        "  object Report: TkxQuickReport",
        "    Page.PaperSize = Custom",
        "    Page.Width = 100",
        "    Page.Length = 100",
        "    Page.LeftMargin = 5",
        "    Page.TopMargin = 5",
        "    Page.RightMargin = 5",
        "    Page.BottomMargin = 5",
        "    object Detalle: TkxQRBand",
        "      Height = 113",
        "      BandType = rbDetail",
        "      object qrNombre: TkxQRDBText",
        "        Left = 8",
        "        Top = 4",
        "        Width = 320",
        "        Height = 18",
        "        DataSet = dcProductos",
        "        DataField = 'Nombre'",
        "        DataSetName = 'dcProductos'",
        "      end",
        "      object qrCodigo: TkxQRDBText",
        "        Left = 8",
        "        Top = 24",
        "        Width = 120",
        "        Height = 18",
        "        DataSet = dcProductos",
        "        DataField = 'Codigo'",
        "        DataSetName = 'dcProductos'",
        "      end",
        "      object qrPrecio: TkxQRDBText",
        "        Left = 8",
        "        Top = 44",
        "        Width = 120",
        "        Height = 18",
        "        DataSet = dcProductos",
        "        DataField = 'TVTarifaVenta'",
        "        DataSetName = 'dcProductos'",
        "      end",
        "      object bcEAN: TkxQRDBBarcode",
        "        Left = 150",
        "        Top = 22",
        "        Width = 200",
        "        Height = 88",
        "        DataSet = dcProductos",
        "        DataField = 'CodBarras'",
        "        DataSetName = 'dcProductos'",
        "        BarType = bcEAN13",
        "      end",
        "    end",
        "  end",
        "  object dcProductos: TkxDesignDataSet",
        "  end",
        "end",
    });
}

TqrProductosEtiquetas::TqrProductosEtiquetas(QObject* owner, TkxConnection* connection) : TkxQueryLabelPageReport(owner)
{
    // A report made without a connection creates its own; release() keeps it from being destroyed
    // at the end of this statement.
    if (!connection) connection = CreateFormsConnection(this).release();
    ReportName = QStringLiteral("Etiquetas Productos");
    DesignAllowed = true;
    Layout = DisenoEtiquetasProductos();
    // The last argument names the component for the design: the default layout refers to
    // "dcProductos", so renaming it here would break that link.
    dcProductos = CreateDataComponent<TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcTraducciones = CreateDataComponent<TdcProductosTraducciones>(this, connection, QStringLiteral("dcProductosTraducciones"));
    dcStocks = CreateDataComponent<stock::TdcProductosStocks>(this, connection, QStringLiteral("dcProductosStocks"));
    dcTarifas = CreateDataComponent<TdcProductosTarifas>(this, connection, QStringLiteral("dcProductosTarifas"));
    // Needs the product component, so it comes after that one is made.
    dcTarifas->SetProductos(dcProductos);
    dcProveedores = CreateDataComponent<purchases::TdcProveedores>(this, connection, QStringLiteral("dcProveedores"));
    // Only the products are a source of the query. The other four components are looked up for
    // each record in AcceptRecord.
    GetSources().Add(dcProductos);
    GetResultFields().Add(kProductos, QStringLiteral("Codigo"));
    GetOrder().Add(kProductos, QStringLiteral("Codigo"));
    // All five datasets are registered, so a changed design can also use the translation, stock,
    // tariff and supplier.
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcProductos, dcTraducciones, dcStocks, dcTarifas, dcProveedores})
        DataSets.Add(dc->DataSet());

    TkxInputField* f = Options.Add(QStringLiteral("Tarifa"), QStringLiteral("Tarifa"), ifText);
    f->LookupListClass = LookUpListClassByName(QStringLiteral("TluTarifas"));
    f = Options.Add(QStringLiteral("Idioma"), QStringLiteral("Idioma"), ifText);
    f->LookupListClass = LookUpListClassByName(QStringLiteral("TluIdiomas"));
    f = Options.Add(QStringLiteral("Almacen"), QStringLiteral("Almacen"), ifText);
    f->LookupListClass = LookUpListClassByName(QStringLiteral("TluAlmacenes"));
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

// Returns an option's text without surrounding blanks. The name must be one the constructor added,
// as the field found is used without a check.
QString TqrProductosEtiquetas::Option(const char* name) const
{
    return Options.FindByName(QString::fromLatin1(name))->GetAsString().trimmed();
}

void TqrProductosEtiquetas::DefineQuery(TkxQueryMaker* maker)
{
    // The condition is added only for users without the right; for others the query stays
    // unrestricted.
    if (SinAccesoRestringido()) maker->Filters.Add(kProductos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");
}

void TqrProductosEtiquetas::AfterCollectRecords()
{
    PrepareOutput();
}

void TqrProductosEtiquetas::PrepareOutput()
{
    // "Copias" labels of every record; out of 1 to 1000, one.
    TkxInputField* copias = Options.FindByName(QStringLiteral("Copias"));
    // The number is brought into range before use and written back to the option, so the option
    // shows what is printed: 3 stays 3, while 0 or 1001 becomes 1.
    const int n = CopiasEtiquetaProducto(static_cast<int>(copias->GetValue().ToInt()));
    copias->SetValue(Variant(n));
    // Records the user has not selected keep their own number of copies.
    for (int i = 0; i < RecordsToPrint.Count(); ++i)
        if (RecordsToPrint.GetItem(i)->Selected()) RecordsToPrint.GetItem(i)->SetCopies(n);
}

// Brings the data components to the record's product, or sets skip when the product isn't found or
// the user may not see it.
void TqrProductosEtiquetas::AcceptRecord(const Variant& keyValues, int, int&, bool& skip)
{
    // The key may come as an array, whose first element is the code, or as a single value.
    const QString codigo = keyValues.IsArray() ? keyValues.ToArray().value(0).ToString() : keyValues.ToString();
    skip = !dcProductos->SelectByPK(Variant(codigo));
    // The restriction is checked again on the product just read, independently of the query's
    // filter.
    if (!skip && SinAccesoRestringido()) skip = dcProductos->FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger() == 1;
    // Leaves before the other lookups, whose components then still stand on the previous product.
    if (skip) return;
    // The key is product first, then language. The results of this and the following lookups are
    // not tested, so a product without a translation, stock or tariff row still gets its label.
    dcTraducciones->SelectByPK(VarArrayOf({Variant(codigo), Variant(Option("Idioma"))}));
    dcStocks->SelectByPK(VarArrayOf({Variant(codigo), Variant(Option("Almacen"))}));
    // Both conditions are equalities: the rows of this product in the chosen tariff, ordered by
    // Contador.
    dcTarifas->SelectWhere({QStringLiteral("Producto"), QStringLiteral("Tarifa")}, 1, QStringLiteral("Contador"),
                           VarArrayOf({Variant(codigo), Variant(Option("Tarifa"))}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    // One supplier number is chosen from the product's last and habitual suppliers, and that
    // supplier is the one the design sees.
    const int proveedor = ProveedorEtiquetaProducto(dcProductos->FieldByName(QStringLiteral("ProveedorUltimo"))->AsInteger(),
                                                    dcProductos->FieldByName(QStringLiteral("PreveedorHabitual"))->AsInteger());
    dcProveedores->SelectByPK(Variant(proveedor));
}

} // namespace qzPR023

void TqzPR023::mfOnCreate()
{
    SetTitle(QStringLiteral("Etiquetas de Productos"));
    report = new qzPR023::TqrProductosEtiquetas(this);
    SetReport(report);
}

} // namespace products
