/*
 * Finds products by a quick text, by the filters of the design view or by one given code, and
 * hands the chosen ones to the caller or to other modules. Each search rebuilds the running query
 * maker from the design one: conditions first, then the stock columns, the copied columns and
 * order, the joins, and last Prepare and Open. Values bound to the statement are gathered in
 * SQLParams next to the condition that names them. The actions on a row read its key from
 * ResultFields, so they need an open result.
 */
#include "products/ui/qzPR010.h"
#include "products/ui/qzPR010E.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/kxPrecios.h"
#include "stock/pcFichaProducto.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMenu>

namespace products {

namespace {

const QString kPR010Productos = QStringLiteral("Productos");
const QString kPR010StockAlmacen = QStringLiteral("StockAlmacen");
const QString kPR010Estatus = QStringLiteral("Estatus");
const QString kPR010PatternParam = QStringLiteral("pr010patron");
const QString kPR010AlmacenParam = QStringLiteral("pr010almacen");
const QString kPR010ConIVA = QStringLiteral("TarifaVentaConIVA");
const QString kPR010DesdeParam = QStringLiteral("pr010desde");
const QString kPR010HastaParam = QStringLiteral("pr010hasta");

// The stock columns offered: each one figure of the product's rows in a
// view, summed for the row shown (of one warehouse when given). The stock
// sums the movements themselves, as VistaProductosStocks does, through
// their index by company, product and warehouse: a grouped view is not
// narrowed to the row's product by every backend.
struct TStockColumnPR010 {
    const char* Source; // the name the column goes by
    const char* Name;
    const char* Caption;
    const char* View;
    const char* Sum;
};
// In the first figure movements of Tipo 0 add and those of Tipo 1 subtract: 10 units in and 4 out
// give 6, and a row of another Tipo counts as 0 on both sides. A product with no rows at all gives
// a null sum, not 0.
const TStockColumnPR010 kPR010StockColumns[] = {
    {"STOCKS", "StockActual", "Stock", "Movimientos",
     "SUM(CASE S.Tipo WHEN 0 THEN S.Unidades ELSE 0 END) - SUM(CASE S.Tipo WHEN 1 THEN S.Unidades ELSE 0 END)"},
    {"STOCKS_PdtRecibir", "UnidadesPdtRecibir", "Stock Pdte. Recibir", "VistaProductosPdtRecibir", "SUM(S.Unidades)"},
    {"STOCKS_PdtServir", "UnidadesPdtServir", "Stock Pdte. Servir", "VistaProductosPdtServir", "SUM(S.Unidades)"},
};

// An option that is missing, empty or blank gives an empty string, which the callers take as "no
// warehouse".
QString OptionTextPR010(const TkxInputFields& options, const QString& name)
{
    const TkxInputField* f = options.FindByName(name);
    return f && !f->GetValue().IsEmpty() ? f->GetValue().ToString().trimmed() : QString();
}

} // namespace

// Gives the half-open range, from first to second, that holds each code starting with the prefix:
// "Ab1*" gives "AB1" and "ab2". It gives nothing for a filter of any other form, so the caller
// adds no range then.
std::optional<std::pair<QString, QString>> PrefijoCodigo(const QString& filter)
{
    // Only a plain text of ASCII characters ended by one "*": no other
    // wildcard, operator, range or list of the filter syntax.
    static const QRegularExpression plain(QStringLiteral("^[\\x21-\\x7E]+\\*$"));
    // The last alternative refuses a "*" with anything after it, so only the closing one is left.
    // Since the first expression wants a character before that "*", the prefix has at least one
    // and back() below has something to raise; "*" alone gives no range.
    static const QRegularExpression syntax(QStringLiteral("[%_?|;<>=!\\\\]|\\.\\.|\\*."));
    const QString text = filter.trimmed();
    if (!plain.match(text).hasMatch() || syntax.match(text).hasMatch()) return std::nullopt;
    const QString prefix = text.chopped(1);
    // Every letter case of the prefix lies between its upper-case form and
    // its lower-case form with the last character raised by one.
    QString hasta = prefix.toLower();
    hasta.back() = QChar(static_cast<char16_t>(hasta.back().unicode() + 1));
    return std::pair{prefix.toUpper(), hasta};
}

// A "*" and any white space match any text, while the LIKE signs typed by the user stand for
// themselves: "mesa*roja 50%" becomes "%mesa%roja%50\%%". The backslash must be the ESCAPE
// character of the condition that uses the pattern.
QString BuscarProductosPattern(const QString& text)
{
    QString pattern;
    for (QChar c : text.trimmed()) {
        switch (c.unicode()) {
        case u'\\': pattern += QStringLiteral("\\\\"); break;
        case u'%': pattern += QStringLiteral("\\%"); break;
        case u'_': pattern += QStringLiteral("\\_"); break;
        case u'*': pattern += u'%'; break;
        default: pattern += c.isSpace() ? QChar(u'%') : c;
        }
    }
    return u'%' + pattern + u'%';
}

void TqzPR010Base::AddStockColumns(TkxQueryMaker& maker, const QString& almacen)
{
    // The columns are rebuilt on each call, because the warehouse is part of their SQL; without
    // clearing, every search would add another set.
    maker.CalculatedColumns.Clear();
    const QString format = masters::RegistroEmpresaActiva().FmtStocks;
    for (const TStockColumnPR010& c : kPR010StockColumns) {
        QString sql = QStringLiteral("(SELECT %1 FROM %2 S WHERE S.Empresa = Productos.Empresa AND S.Producto = Productos.Codigo")
                          .arg(QString::fromLatin1(c.Sum), QString::fromLatin1(c.View));
        // The parameter appears in all three subqueries under one name. BuildQuery supplies its
        // value under the same test, a warehouse that is not empty, so the statement and its
        // values agree.
        if (!almacen.isEmpty()) sql += QStringLiteral(" AND S.Almacen = :") + kPR010AlmacenParam;
        sql += u')';
        TkxQueryCol* col = maker.CalculatedColumns.AddExpression(QString::fromLatin1(c.Name), sql, QString::fromUtf8(c.Caption),
                                                                 TFieldType::BCD, format);
        // BuildQuery copies the design columns by table and field name, so a stock column must go
        // by the same pair, such as STOCKS and StockActual, in both query makers.
        col->TableName = QString::fromLatin1(c.Source);
        col->Aggregate = true;
    }
}

void TqzPR010Base::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Productos"));
    dcProductos = CreateDataComponent<TdcProductos>(this, MainConnection());
    dcCategorias = CreateDataComponent<TdcProductosCategorias>(this, MainConnection());
    dcTiposIVA = CreateDataComponent<masters::TdcTiposIVA>(this, MainConnection());
    // Both makers get the same sources and stock columns: the design one to offer them, the
    // running one to resolve what BuildQuery copies. No warehouse is known yet, so these first
    // columns sum over all of them.
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) {
        maker->Sources.Add(dcProductos);
        maker->Sources.Add(dcCategorias);
        maker->Sources.Add(dcTiposIVA);
        AddStockColumns(*maker, QString());
    }
    QueryMaker()->SetConnection(MainConnection());
    TkxInputField* almacen = Options().Add(QStringLiteral("Stock del Almacen"), kPR010StockAlmacen, ifText);
    almacen->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new TluAlmacenes(owner); };
    TkxInputField* estatus = Options().Add(kPR010Estatus, kPR010Estatus, ifList);
    estatus->GetItems() = QStringList{QStringLiteral("Solo Activos"), QStringLiteral("Todos")};
    // The value is the position in the list: 0 is "Solo Activos", the value BuildQuery tests for.
    estatus->SetValue(0);

    QMenu* menu = AddMenu(QStringLiteral("Producto"), QStringLiteral("mnuProducto"));
    actFicha = AddAction(QStringLiteral("Ficha"), menu, 0, QStringLiteral("actFicha"), QString(), [this] { AbrirFicha(); });
    actExplorar = AddAction(QStringLiteral("Explorar"), menu, 0, QStringLiteral("actExplorar"), QString(), [this] { Explorar(); });
    AddMenuSeparator(menu);
    actStocks = AddAction(QStringLiteral("Stocks"), menu, 0, QStringLiteral("actStocks"), QStringLiteral("Ctrl+S"), [this] { Stocks(); });
    AddMenuSeparator(menu);
    actPricol = AddAction(QStringLiteral("Pricol"), menu, 0, QStringLiteral("actPricol"), QStringLiteral("F9"), [this] { Pricol(); });
    SetBottomBarVisible(false);
    m_busquedaMedidas = stock::NombrePorMedidas();
}

void TqzPR010Base::keyPressEvent(QKeyEvent* event)
{
    // The key is consumed only when the search by measures reports that it acted. If that search
    // is off or returns false, F3 goes on to the base class like other keys.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier && BuscarPorMedidas()) {
        event->accept();
        return;
    }
    TkxModuleFind::keyPressEvent(event);
}

bool TqzPR010Base::BuscarPorMedidas() { return m_busquedaMedidas && FiltroPorMedidas(*this, kPR010Productos); }

void TqzPR010Base::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Codigo", "Nombre", "Referencia", "Categoria"}) {
        design.Columns.Add(kPR010Productos, QString::fromLatin1(f));
        design.Filters.Add(kPR010Productos, QString::fromLatin1(f));
    }
    design.Order.Add(kPR010Productos, QStringLiteral("Codigo"));
}

// The main condition comes from the first source that applies: the preset code, then the value to
// locate, then the quick text or the advanced filters. The status, the access right and the
// warehouse are dealt with after that choice. The columns the VAT price needs are added even when
// the view lacks them.
void TqzPR010Base::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    // The company as it is now, not when the window was made.
    q.Company = CurrentCompany();
    // These lists are only appended to below, so what the last search left must go first, or its
    // parameters and joins would be repeated.
    q.SQLParams.clear();
    q.Joins.Clear();
    const QString text = edtTexto->text().trimmed();
    if (!m_presetKey.isEmpty()) {
        q.Filters.Add(kPR010Productos, QStringLiteral("Codigo"))->Expression = m_presetKey;
    } else if (!LocateValue().IsEmpty()) {
        q.Filters.Add(kPR010Productos, QStringLiteral("Codigo"))->Expression = LocateValue().ToString();
    } else if (SimpleMode()) {
        if (!text.isEmpty()) {
            // The pattern is bound, never written into the statement.
            const TkxDialect& dialect = q.Dialect();
            QStringList parts;
            for (const char* f : {"Codigo", "Nombre", "Alias", "CodBarras", "Referencia"})
                parts << dialect.LikeCI(kPR010Productos + u'.' + QString::fromLatin1(f), u':' + kPR010PatternParam) + QStringLiteral(" ESCAPE '\\'");
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            // The parentheses keep the five alternatives together as one condition; without them a
            // neighbouring AND would bind to the first or last LIKE only.
            f->Expression = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
            q.SQLParams.append({kPR010PatternParam, Variant(BuscarProductosPattern(text))});
        }
    } else {
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
            // A code prefix also bounds the codes on the key's index, so
            // that the rows in code order start at the first that matches.
            if (f->TableName.compare(kPR010Productos, Qt::CaseInsensitive) == 0 &&
                f->FieldName.compare(QStringLiteral("Codigo"), Qt::CaseInsensitive) == 0)
                if (const auto range = PrefijoCodigo(f->Expression)) {
                    // The range is added beside the code filter and does not replace it. It can
                    // let in codes that do not match: in a plain character order "Zz" lies between
                    // "AB" and "ac", the range of "Ab*", and the filter itself still drops it.
                    TkxQueryFilter* r = q.Filters.Add(QString(), QString());
                    r->ExpressionIsSQL = true;
                    r->Expression = QStringLiteral("Productos.Codigo >= :%1 AND Productos.Codigo < :%2")
                                        .arg(kPR010DesdeParam, kPR010HastaParam);
                    q.SQLParams.append({kPR010DesdeParam, Variant(range->first)});
                    q.SQLParams.append({kPR010HastaParam, Variant(range->second)});
                }
        }
    }
    const TkxInputField* estatus = Options().FindByName(kPR010Estatus);
    if (m_presetKey.isEmpty() && estatus && !estatus->GetValue().IsEmpty() && estatus->GetValue().ToInt() == 0)
        q.Filters.Add(kPR010Productos, QStringLiteral("Estatus"))->Expression = QStringLiteral("0");
    // Restricted products never reach a user without the right.
    if (SinAccesoRestringido()) q.Filters.Add(kPR010Productos, QStringLiteral("AccesoRestringido"))->Expression = QStringLiteral("<>1");

    const QString almacen = OptionTextPR010(Options(), kPR010StockAlmacen);
    // Done before the columns are copied, so that the stock columns chosen in the view use the
    // warehouse of this search.
    AddStockColumns(q, almacen);
    if (!almacen.isEmpty()) q.SQLParams.append({kPR010AlmacenParam, Variant(almacen)});
    q.Columns.Clear();
    q.Order.Clear();
    for (int i = 0; i < design.Columns.Count(); ++i) {
        const TkxQueryCol* c = design.Columns.Items(i);
        // An expression column has no table field to be looked up by, so its text, label, type and
        // format are copied along.
        if (c->ColType() == TkxQueryColType::qcExpression)
            q.Columns.AddExpression(c->FieldName, c->Expression(), c->DisplayLabel, c->DataType, c->DisplayFormat);
        else
            q.Columns.Add(c->TableName, c->FieldName);
    }
    // The VAT price is worked out from this field and from IVA, so both must be in the result;
    // each is added only if the view has not chosen it already.
    if (!q.Columns.Find(kPR010Productos, QStringLiteral("TVTarifaVenta"))) q.Columns.Add(kPR010Productos, QStringLiteral("TVTarifaVenta"));
    if (!q.Columns.Find(QStringLiteral("TiposIVA"), QStringLiteral("IVA")))
        q.Columns.AddTyped(QStringLiteral("TiposIVA"), QStringLiteral("IVA"), TFieldType::BCD, QStringLiteral("% IVA"));
    // The 0 only makes a column to hang the text on; the figure seen is written by the OnGetText
    // handler set after Open.
    q.Columns.AddExpression(kPR010ConIVA, QStringLiteral("0"), QStringLiteral("Precio Venta con IVA"), TFieldType::BCD);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.ResultFields.Clear();
    q.ResultFields.Add(kPR010Productos, QStringLiteral("Codigo"));
    // Left joins keep a product whose VAT type or category is empty or unknown. An inner join
    // would drop it from the search.
    q.Joins.AddSQLDirect(QStringLiteral("LEFT JOIN TiposIVA ON (Productos.Empresa = TiposIVA.Empresa AND Productos.TipoIVA = TiposIVA.Nombre)"));
    q.Joins.AddSQLDirect(QStringLiteral("LEFT JOIN ProductosCategorias ON (Productos.Empresa = ProductosCategorias.Empresa) "
                                        "AND (Productos.Categoria = ProductosCategorias.Codigo)"));
    q.Prepare();
    q.Open();
    // The VAT-inclusive price is shown, not read: the tariff with the
    // row's VAT, rounded to the company's decimals.
    if (TkxQuery* result = q.GetQuery()) {
        if (TField* conIVA = result->FindField(kPR010ConIVA)) {
            TField* tarifa = result->FindField(QStringLiteral("TVTarifaVenta"));
            TField* iva = result->FindField(QStringLiteral("IVA"));
            // The handler keeps pointers to fields of this same result, so it is set again after
            // each Open. Each time the text is asked for, it uses the values of the current row;
            // if either field is missing, the text is left as it came.
            conIVA->OnGetText = [tarifa, iva](TField*, QString& out, bool) {
                if (!tarifa || !iva) return;
                const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
                const Money precio = CalcPrecioConIVARounded(static_cast<uint8_t>(r.Decimales), tarifa->AsCurrency(), iva->AsCurrency(),
                                                             Money(), Money());
                out = FormatCurr(r.FmtPrecioVenta, precio);
            };
        }
    }
}

void TqzPR010Base::SelectRecord()
{
    if (!ResultOpen()) return;
    // Picking one ("LOOKUP") or several ("MS") returns the keys.
    if (Link().Mode() == QStringLiteral("LOOKUP") || Link().Mode() == QStringLiteral("MS")) {
        // The number of marked rows decides the kind of the result, not the mode: two or more give
        // "MS" even under "LOOKUP". With none or one marked, the values of the result fields are
        // returned as "PK", even under "MS".
        if (gridQuery->SelectedRows().Count() >= 2) {
            ReturnSelectedKeys();
            Link().SetResultKind(QStringLiteral("MS"));
        } else {
            Link().ResultValue = QueryMaker()->ResultFields.GetValues();
            Link().SetResultKind(QStringLiteral("PK"));
        }
        SetModalResult(mrOk);
        return;
    }
    AbrirFicha();
}

void TqzPR010Base::AbrirFicha()
{
    // Without an open result there is no key to hand over. The key is put in the link before
    // ShowModule, so the new window finds it when it opens.
    if (!ResultOpen()) return;
    TkxModuleForm* ficha = CreateModule(QStringLiteral("TqzPR002"));
    ficha->Link().InputValue = QueryMaker()->ResultFields.GetValues();
    ficha->Link().SetInputKind(QStringLiteral("PK"));
    ficha->ShowModule();
}

void TqzPR010Base::Explorar()
{
    if (!ResultOpen()) return;
    // The explorer takes product and warehouse as the first elements of the
    // key, and runs at once.
    TkxModuleForm* explorer = CreateModule(QStringLiteral("TqzPR011"));
    // The key has one element, or two when a warehouse is chosen, product first. It is made an
    // array even with one element, so the receiver can read it by position in both cases.
    VariantList key{QueryMaker()->ResultFields.GetValues()};
    const QString almacen = OptionTextPR010(Options(), kPR010StockAlmacen);
    if (!almacen.isEmpty()) key << Variant(almacen);
    explorer->Link().InputValue = VarArrayOf(key);
    explorer->Link().SetInputKind(QStringLiteral("PK"));
    explorer->ShowModule();
}

void TqzPR010Base::Stocks()
{
    if (!ResultOpen()) return;
    TkxHourglass wait;
    // Runs as a dialog owned by this window and is freed once it closes, unlike AbrirFicha and
    // Explorar, which show their module and return.
    TkxModuleForm* stocks = CreateModule(QStringLiteral("TqzPR032"), this);
    stocks->Link().SetMode(QStringLiteral("LOOKUP"));
    stocks->Link().InputValue = QueryMaker()->ResultFields.GetValues();
    stocks->Link().SetInputKind(QStringLiteral("PK"));
    stocks->ShowModuleDialog();
    FreeModule(stocks);
}

void TqzPR010Base::Pricol()
{
    // Needs no open result, since it starts from the typed text and not from a row.
    TkxModuleForm* catalogue = CreateModule(QStringLiteral("TqzPR410"), this);
    catalogue->Link().SetMode(QStringLiteral("LOOKUP"));
    catalogue->Link().SetInputKind(Link().InputKind());
    if (!edtTexto->text().trimmed().isEmpty()) catalogue->Link().InputValue = Variant(edtTexto->text().trimmed());
    const bool ok = catalogue->ShowModuleDialog() == mrOk;
    // The result and its kind are copied out before FreeModule, because the link that holds them
    // belongs to the catalogue window.
    const Variant result = catalogue->Link().ResultValue;
    const QString kind = catalogue->Link().ResultKind();
    FreeModule(catalogue);
    if (!ok) return;
    // A caller waiting for a product gets the catalogue's choice as if it had been picked here. In
    // the other modes the choice becomes a search in this window.
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = result;
        Link().SetResultKind(kind);
        SetModalResult(mrOk);
        return;
    }
    // The preset holds for this one search: BuildQuery puts it before the typed text and the
    // filters. It is cleared right after, or each later search would go on finding the same
    // product.
    m_presetKey = result.ToString();
    Search();
    m_presetKey.clear();
}

void TqzPR010::mfOnCreate()
{
    // The base part goes first, as it makes the data components, the query sources and the product
    // menu; the select menu is added to that.
    TqzPR010Base::mfOnCreate();
    AddSelectMenu();
    SetBottomBarVisible(false);
}

} // namespace products
