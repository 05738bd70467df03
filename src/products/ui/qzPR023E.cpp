/*
 * Prints one stock label for a product, from values typed on an options sheet or taken from a lot
 * picker. TqzPR023E reacts to changes of the options by refreshing the stock and the memo, with
 * m_changing keeping its own writes from setting the handlers off again. BeforeRun packs the
 * options into a single record, and TqrLiniaEtiquetas::AcceptRecord unpacks it in the same order,
 * selects the product and writes the row of "Calculados". The design finds its values by data set
 * and field name, so these names must agree with the constructor and with TdmCalculados.
 */
#include "products/ui/qzPR023E.h"
#include "products/ui/qzPR023.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxProcessGui.h"
#include "products/dmProductos.h"
#include "products/kxEtiquetasProductos.h"
#include "stock/dmMovimientos.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QLabel>

namespace products {

namespace qzPR023E {

namespace {

// AcceptRecord fills these fields by name, so a renamed field has to change there too. The shipped
// design shows only TextoEtiqueta, ProductoLoteYFechaCaducidad and Alergenos; the others are
// filled as well, though no control of that design prints them.
class TdmCalculados : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("TextoEtiqueta"), 4000)->SetDisplayLabel(QStringLiteral("TextoEtiqueta"));
        AddStringField(QStringLiteral("Almacen"), 12);
        AddStringField(QStringLiteral("Lote"), 20);
        AddDateTimeField(QStringLiteral("FechaCaducidad"));
        AddFloatField(QStringLiteral("Stock"));
        AddStringField(QStringLiteral("ProductoYLote"), 255)->SetDisplayLabel(QStringLiteral("Producto y Lote"));
        AddStringField(QStringLiteral("ProductoLoteYFechaCaducidad"), 255)
            ->SetDisplayLabel(QStringLiteral("Producto, Lote y Fecha Caducidad"));
        AddStringField(QStringLiteral("Alergenos"), 255);
    }
};

} // namespace

// The date of an expiry value; none when empty or not after day 0.
QDate FechaDe(const Variant& value)
{
    // An expiry left blank gives an invalid QDate, which callers recognise with isValid().
    if (value.IsEmpty()) return QDate();
    const QDateTime dt = value.ToDateTime();
    // Day 0 of the TDateTime count is 30 December 1899, so a stored zero counts as no date:
    // 1899-12-30 gives none, while 1899-12-31 is returned. The time of day is dropped.
    return dt.isValid() && dt.date() > QDate(1899, 12, 30) ? dt.date() : QDate();
}

// The controls are stacked inside the band without overlap: the texts start at 4, 26 and 48 and
// are 18 high, so the last ends at 66, and the barcode runs from 72 to 172 of the band's 180. A
// further line of text needs a taller band.
QString DisenoEtiquetaStock()
{
    using qzPR023::DesignText;
    return DesignText({
        "object EtiquetaStock_Form: TkxDesignReport",
        "  object Report: TkxQuickReport",
        "    Page.PaperSize = Custom",
        "    Page.Width = 100",
        "    Page.Length = 60",
        "    Page.LeftMargin = 5",
        "    Page.TopMargin = 5",
        "    Page.RightMargin = 5",
        "    Page.BottomMargin = 5",
        "    object Detalle: TkxQRBand",
        "      Height = 180",
        "      BandType = rbDetail",
        "      object qrTexto: TkxQRDBText",
        "        Left = 8",
        "        Top = 4",
        "        Width = 320",
        "        Height = 18",
        "        DataSet = Calculados",
        "        DataField = 'TextoEtiqueta'",
        "        DataSetName = 'Calculados'",
        "      end",
        "      object qrLote: TkxQRDBText",
        "        Left = 8",
        "        Top = 26",
        "        Width = 320",
        "        Height = 18",
        "        DataSet = Calculados",
        "        DataField = 'ProductoLoteYFechaCaducidad'",
        "        DataSetName = 'Calculados'",
        "      end",
        "      object qrAlergenos: TkxQRDBText",
        "        Left = 8",
        "        Top = 48",
        "        Width = 320",
        "        Height = 18",
        "        DataSet = Calculados",
        "        DataField = 'Alergenos'",
        "        DataSetName = 'Calculados'",
        "      end",
        "      object bcEAN: TkxQRDBBarcode",
        "        Left = 8",
        "        Top = 72",
        "        Width = 200",
        "        Height = 100",
        "        DataSet = dcProductos",
        "        DataField = 'CodBarras'",
        "        DataSetName = 'dcProductos'",
        "        BarType = bcEAN13",
        "      end",
        "    end",
        "  end",
        "  object Calculados: TkxDesignDataSet",
        "  end",
        "  object dcProductos: TkxDesignDataSet",
        "  end",
        "end",
    });
}

TqrLiniaEtiquetas::TqrLiniaEtiquetas(QObject* owner, TkxConnection* connection) : TkxQueryLabelPageReport(owner)
{
    ReportName = QStringLiteral("Etiqueta Stock Producto");
    DesignAllowed = true;
    Layout = DisenoEtiquetaStock();
    // The product to print comes from the list that BeforeRun fills; the memo text, lot and expiry
    // date travel with it.
    UseRecordsToPrint = true;
    dcProductos = CreateDataComponent<TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcStocks = CreateDataComponent<stock::TdcProductosStocks>(this, connection, QStringLiteral("dcProductosStocks"));
    dcCalculados = CreateMemoryDataComponent<TdmCalculados>(this, QStringLiteral("Calculados"));
    // Opened once here, because AcceptRecord appends to or edits this data set without opening it.
    dcCalculados->DataSet()->Open();
    GetSources().Add(dcProductos);
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    DataSets.Add(dcProductos->DataSet());
    DataSets.Add(dcStocks->DataSet());
    DataSets.Add(dcCalculados->DataSet());
}

// Loads everything one label needs, or sets skip to leave the label out. The copy arguments are
// unused, since the number of copies is already set on the record.
void TqrLiniaEtiquetas::AcceptRecord(const Variant& keyValues, int, int&, bool& skip)
{
    // Item 0 is enough: BeforeRun clears the list and adds exactly one record.
    TkxRecordToPrint* record = RecordsToPrint.GetItem(0);
    const QString codigo = keyValues.ToString();
    // The test for a record comes first, so that without one no product is looked up and the code
    // below can use the pointer.
    skip = !record || !dcProductos->SelectByPK(Variant(codigo));
    // Runs only once the product is selected, as the flag is read from its row. When
    // SinAccesoRestringido() holds, a product with AccesoRestringido = 1 gets no label.
    if (!skip && SinAccesoRestringido()) skip = dcProductos->FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger() == 1;
    if (skip) return;
    const VariantList extra = record->ExtraValues.ToArray();
    // The positions are those written by BeforeRun. value() gives an empty Variant past the end of
    // the list, so a shorter array leaves blanks.
    const Variant almacen = extra.value(0), lote = extra.value(1), caducidad = extra.value(2), stock = extra.value(3);
    // The result is not tested: a product without a row in this warehouse still gets its label.
    dcStocks->SelectByPK(VarArrayOf({Variant(codigo), almacen}));
    TDataSet* c = dcCalculados->DataSet();
    // Keeps "Calculados" at one row: the first label appends it and later ones overwrite it.
    if (c->IsEmpty())
        c->Append();
    else
        c->Edit();
    const QDate fecha = FechaDe(caducidad);
    const QString producto = dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString();
    c->FieldByName(QStringLiteral("TextoEtiqueta"))->SetValue(record->Text);
    c->FieldByName(QStringLiteral("Almacen"))->SetValue(almacen);
    c->FieldByName(QStringLiteral("Lote"))->SetValue(lote);
    // A date refused by FechaDe is stored as an empty value, and an accepted one at midnight, so
    // the field and the composed text below agree on whether there is an expiry date.
    c->FieldByName(QStringLiteral("FechaCaducidad"))->SetValue(fecha.isValid() ? Variant(QDateTime(fecha, QTime(0, 0))) : Variant());
    c->FieldByName(QStringLiteral("Stock"))->SetValue(stock);
    c->FieldByName(QStringLiteral("ProductoYLote"))->SetAsString(ProductoYLote(producto, lote.ToString()));
    c->FieldByName(QStringLiteral("ProductoLoteYFechaCaducidad"))
        ->SetAsString(ProductoLoteYFechaCaducidad(producto, lote.ToString(), fecha));
    c->FieldByName(QStringLiteral("Alergenos"))->SetAsString(AlergenosProducto(dcProductos->Connection(), producto));
    c->Post();
}

} // namespace qzPR023E

// Creates the report first, because the options sheet is the report's own Options list. The second
// argument of each Add is the name by which Value and SetValue find the option.
void TqzPR023E::mfOnCreate()
{
    SetTitle(QStringLiteral("Etiqueta Stock Producto"));
    EditablePanel->setFixedHeight(80);
    lblMemoLabel->hide();
    report = new qzPR023E::TqrLiniaEtiquetas(this, MainConnection());
    TkxInputFields& o = report->Options;
    const QString producto = QStringLiteral("Producto");
    TkxInputField* f = o.Add(QStringLiteral("Código"), QStringLiteral("Codigo"), ifText, producto, producto);
    f->LookupModule = QStringLiteral("TqzPR010");
    f->OnChange = [this](TkxDataSheetNode*) { CodigoChanged(); };
    f = o.Add(QStringLiteral("Almacén"), QStringLiteral("Almacen"), ifText, producto, producto);
    f->LookupListClass = LookUpListClassByName(QStringLiteral("TluAlmacenes"));
    // Warehouse, lot and expiry date share one handler, which drops the stock shown. "Stock" has
    // no handler, so Rebuild can write it without starting another round.
    f->OnChange = [this](TkxDataSheetNode*) { StockKeyChanged(); };
    f = o.Add(QStringLiteral("Lote"), QStringLiteral("Lote"), ifText, producto, producto);
    f->OnButtonClick = [this](TkxDataSheetNode*) { PickLote(); };
    f->OnChange = [this](TkxDataSheetNode*) { StockKeyChanged(); };
    f = o.Add(QStringLiteral("Fecha Caducidad"), QStringLiteral("FechaCaducidad"), ifDate, producto, producto);
    f->OnChange = [this](TkxDataSheetNode*) { StockKeyChanged(); };
    o.Add(QStringLiteral("Stock"), QStringLiteral("Stock"), ifFloat, producto, producto);
    const QString impresora = QStringLiteral("Impresora");
    // One copy unless the user changes it; BeforeRun hands the number to SetCopies.
    o.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger, impresora, impresora)->SetValue(Variant(1));
    SetReport(report);
}

void TqzPR023E::BeforeShowModule()
{
    TkxModulePrintFreeLabel::BeforeShowModule();
    const Variant link = Link().InputValue;
    if (link.IsNull()) return;
    // The link may be a bare product code or an array that starts with it; without a link the
    // sheet stays as mfOnCreate left it.
    SetValue("Codigo", link.IsArray() ? link.ToArray().value(0) : link);
    CodigoChanged();
}

Variant TqzPR023E::Value(const char* name) const
{
    // The option is used without a null check, so the name must be one added in mfOnCreate. The
    // same holds for SetValue.
    return report->Options.FindByName(QString::fromLatin1(name))->GetValue();
}

void TqzPR023E::SetValue(const char* name, const Variant& value)
{
    report->Options.FindByName(QString::fromLatin1(name))->SetValue(value);
}

// A new product makes the lot, expiry date and stock of the former one meaningless, so they are
// cleared, while the warehouse is kept and Rebuild looks up the stock there. The flag is lowered
// before Rebuild, which writes only "Stock" and the memo.
void TqzPR023E::CodigoChanged()
{
    if (m_changing) return;
    m_changing = true;
    ReadOptionsSheet();
    for (const char* name : {"Lote", "FechaCaducidad", "Stock"}) SetValue(name, Variant());
    m_changing = false;
    Rebuild();
}

// Unlike CodigoChanged, clears only the stock, so the lot and date just typed survive.
void TqzPR023E::StockKeyChanged()
{
    if (m_changing) return;
    m_changing = true;
    ReadOptionsSheet();
    SetValue("Stock", Variant());
    m_changing = false;
    Rebuild();
}

// Looks the stock up by product and warehouse; if no row is found, "Stock" keeps the value its
// caller left. The memo is refilled with the product's name each time, which replaces a text typed
// before the change.
void TqzPR023E::Rebuild()
{
    const QString codigo = Value("Codigo").ToString().trimmed();
    const QString almacen = Value("Almacen").ToString().trimmed();
    if (!almacen.isEmpty() && report->dcStocks->SelectByPK(VarArrayOf({Variant(codigo), Variant(almacen)})))
        SetValue("Stock", report->dcStocks->FieldByName(QStringLiteral("StockActual"))->Value());
    MemoLabel->clear();
    if (!codigo.isEmpty() && report->dcProductos->SelectByPK(Variant(codigo)))
        MemoLabel->setPlainText(report->dcProductos->FieldByName(QStringLiteral("Nombre"))->AsString());
}

// Passes the product and warehouse to the picker and copies its choice into the options. Rebuild
// is not called afterwards, so the picked stock stays as returned.
void TqzPR023E::PickLote()
{
    // The stock-by-lot picker of the stock area, when the program has it.
    const QString picker = QStringLiteral("TqzPR002F");
    if (!IsModuleClassRegistered(picker)) return;
    ReadOptionsSheet();
    TkxModuleForm* window = CreateModule(picker, this);
    window->Link().InputValue = VarArrayOf({Value("Codigo"), Value("Almacen")});
    window->Link().SetInputKind(QStringLiteral("LOOKUP"));
    const bool ok = window->ShowModuleModal() == 1;
    // Read before FreeModule, because the link belongs to the window.
    const VariantList chosen = window->Link().ResultValue.ToArray();
    FreeModule(window);
    // Four values are needed, in the order lot, warehouse, stock, expiry date; a cancelled picker
    // or a shorter answer changes nothing.
    if (!ok || chosen.size() < 4) return;
    // Without the flag, writing the lot, warehouse or date could run StockKeyChanged and wipe the
    // stock just picked.
    m_changing = true;
    SetValue("Lote", chosen.at(0));
    SetValue("Almacen", chosen.at(1));
    SetValue("Stock", chosen.at(2));
    SetValue("FechaCaducidad", qzPR023E::FechaDe(chosen.at(3)).isValid() ? chosen.at(3) : Variant());
    m_changing = false;
}

// Clearing the list first keeps an earlier run's label from being printed again. The order of
// ExtraValues is the one AcceptRecord reads by position.
void TqzPR023E::BeforeRun()
{
    report->RecordsToPrint.Clear();
    TkxRecordToPrint* r = report->RecordsToPrint.Add();
    r->KeyValues = Variant(Value("Codigo").ToString().trimmed());
    r->Text = Variant(MemoLabel->toPlainText());
    r->SetCopies(static_cast<int>(Value("Copias").ToInt()));
    r->ExtraValues = VarArrayOf({Value("Almacen"), Value("Lote"), Value("FechaCaducidad"), Value("Stock")});
}

} // namespace products
