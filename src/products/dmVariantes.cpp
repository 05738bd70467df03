/*
 * Shows a product's variants as rows in memory and carries edits back to the tables. SetModo
 * builds the row table and its handlers, then CargarVariantes fills it from the stored values,
 * prices and stock. Rows are laid out in the chosen view order, but Clave keeps attribute order,
 * which links a row to its prices and typed quantities in any view. Flags such as m_cargando tell
 * the handlers whether a change comes from the user or from the code. In price mode, posting a row
 * saves it; in the selector, quantities stay in memory until Seleccion collects them. Free
 * functions at the end count dimensions and apply templates.
 */
#include "products/dmVariantes.h"
#include "products/pcDetallesProducto.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosVariantes.h"
#include "products/kxEAN.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "products/puGenerarEAN.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace products {

namespace {

// Field names of the rows in memory. Those of the prices, discounts, Referencia and CodBarras are
// also used as column names of the stored price rows, so they can't be renamed for one side alone.
const QString kClave = QStringLiteral("Clave");
const QString kMaster = QStringLiteral("Master");
const QString kVariante = QStringLiteral("Variante");
const QString kCodBarras = QStringLiteral("CodBarras");
const QString kReferencia = QStringLiteral("Referencia");
const QString kPrecioCoste = QStringLiteral("PrecioCoste");
const QString kDtoCoste1 = QStringLiteral("DtoCoste1");
const QString kDtoCoste2 = QStringLiteral("DtoCoste2");
const QString kPrecioVenta = QStringLiteral("PrecioVenta");
const QString kPrecioVentaConIVA = QStringLiteral("PrecioVentaConIVA");
const QString kDtoVenta = QStringLiteral("DtoVenta");
const QString kUnidades = QStringLiteral("Unidades");
const QString kStockTotal = QStringLiteral("StockTotal");
const QString kFormatoStock = QStringLiteral("#,##0.####;; ");

// The price fields of a row and the product's field each shows when the
// row's own is 0.
struct TCampoHeredado {
    // The address of the name is kept, not a copy, so this table does not depend on the order in
    // which the file's strings are initialised.
    const QString* Campo;
    const char* DelProducto;
};
const TCampoHeredado kHeredados[] = {
    {&kPrecioVenta, "TVTarifaVenta"}, {&kPrecioCoste, "CALCosteNeto"}, {&kPrecioVentaConIVA, "CALPrecioConIVA"},
    {&kDtoVenta, "TVDto"},            {&kDtoCoste1, "TCDto1"},         {&kDtoCoste2, "TCDto2"},
};

// The values of a price row a variant row takes.
struct TPreciosVariante {
    Money PrecioVenta, DtoVenta, PrecioCoste, DtoCoste1, DtoCoste2;
    QString Referencia, CodBarras;
};

// Runs the work with the flag set, clearing it also when the work fails.
template <class F> void WithFlag(bool& flag, F&& work)
{
    // The flag is cleared at the end, not put back to its former value. Do not nest two calls on
    // the same flag: the inner one would switch it off for the rest of the outer work.
    flag = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{flag};
    work();
}

void Decorate(TField* field, const QString& label, bool readOnly, bool code = false, int width = -1)
{
    field->SetDisplayLabel(label);
    if (width >= 0) field->SetDisplayWidth(width);
    // A field may have no annex, in which case only the label and width are set. A negative width
    // leaves the field's own.
    if (TkxFieldAnnex* annex = GetFieldAnnex(field)) {
        if (readOnly) annex->InputKind = 1;
        if (code) annex->SetIsCode(true);
    }
}

bool EditandoOInsertando(TDataSet* ds)
{
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

} // namespace

// ------------------------------------------------------------ TdcVariantes

TdcVariantes::TdcVariantes(QObject* owner, const QString& name, bool almacenes, TkxConnection* connection)
    : TkxMemoryDataComponent(owner, name)
{
    // DefineFields makes one stock column for each code read here, so the columns are fixed for
    // the life of this object. Calling SetModo again builds a new one with a fresh list.
    if (almacenes) FillCodigosAlmacenes(m_almacenes, connection);
}

void TdcVariantes::DefineFields()
{
    const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    Decorate(AddStringField(kClave, 50), QStringLiteral("Clave"), true, true);
    Decorate(AddSmallintField(kMaster), QStringLiteral("Master"), true);
    for (int n = 1; n <= 3; ++n) Decorate(AddStringField(QStringLiteral("V%1").arg(n), 12), QStringLiteral("V%1").arg(n), true, true);
    // These fields serve the code and not the user: Variante shows the values, while Clave, Master
    // and V1 to V3 identify the row.
    for (const QString& name : {kClave, kMaster, QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3")})
        DataSet()->FieldByName(name)->SetVisible(false);
    Decorate(AddStringField(kVariante, 54), QStringLiteral("Variante"), true, false, 30);
    Decorate(AddStringField(kCodBarras, 18), QStringLiteral("Cód. EAN"), false, true);
    Decorate(AddStringField(kReferencia, 20), QStringLiteral("Referéncia"), false, true);
    const auto money = [this](const QString& name, const QString& label, const QString& format) {
        TField* f = AddBCDField(name);
        Decorate(f, label, false);
        f->SetDisplayFormat(format);
    };
    money(kPrecioCoste, QStringLiteral("Precio Coste"), r.FmtPrecioCoste);
    money(kDtoCoste1, QStringLiteral("% Dto. Coste 1"), r.FmtDtos);
    money(kDtoCoste2, QStringLiteral("% Dto. Coste 2"), r.FmtDtos);
    money(kPrecioVenta, QStringLiteral("Precio Venta"), r.FmtPrecioVenta);
    money(kPrecioVentaConIVA, QStringLiteral("Precio Venta con IVA"),
          ProductsOptions().VentasConIVAIncluido ? QStringLiteral("#,##0.00##;; ") : QStringLiteral("#,##0.00;; "));
    money(kDtoVenta, QStringLiteral("% Dto. Venta"), r.FmtDtos);
    Decorate(AddFloatField(kUnidades), QStringLiteral("Unidades"), false);
    TField* total = AddFloatField(kStockTotal);
    Decorate(total, QStringLiteral("Stock Total"), true);
    total->SetDisplayFormat(kFormatoStock);
    // The prefix plus the warehouse code forms the field name, and AppendRow builds the same name
    // to store the stock. In price mode the list is empty and no such column is made.
    for (const QString& almacen : m_almacenes) {
        TField* f = AddFloatField(kPrefijoAlmacen + almacen);
        Decorate(f, QStringLiteral("Stock en ") + almacen, true);
        f->SetDisplayFormat(kFormatoStock);
    }
}

// ------------------------------------------------------------ TpcVariantes

TpcVariantes::TpcVariantes(QObject* owner, TdcProductos* productos)
    : QObject(owner),
      m_productos(productos),
      m_dcVariantes(CreateDataComponent<TdcProductosVariantes>(this, productos->Connection())),
      m_dcPrecios(CreateDataComponent<TdcProductosVariantesPrecios>(this, productos->Connection()))
{
    // These two components are only read and written from code, so their controls are off from the
    // start. Being children of this object, they share its lifetime.
    m_dcVariantes->DisableControls();
    m_dcPrecios->DisableControls();
}

TpcVariantes::~TpcVariantes() = default;

TDataSet* TpcVariantes::DataSet() const { return m_variantes ? m_variantes->DataSet() : nullptr; }

void TpcVariantes::SetModo(int modo)
{
    m_modo = modo;
    delete m_variantes;
    // Cleared before the new table is built, so that if building it throws, DataSet gives null and
    // not a deleted object.
    m_variantes = nullptr;
    m_variantes = CreateMemoryDataComponent<TdcVariantes>(this, QStringLiteral("Variantes"), modo != kModoPrecios,
                                                          m_productos->Connection());
    m_variantes->DataSet()->Open();
    // The handlers belong to the table just built, so they must be set again on each change of
    // mode. The table is still empty here; CargarVariantes fills it. Quantities typed in the
    // former table are gone with it.
    Wire();
}

// Out of range values go to the nearest end: 0 gives 1 and 5 gives 3. The rows do not change until
// the next CargarVariantes.
void TpcVariantes::SetPrimeraDimension(int dimension) { m_primera = std::clamp(dimension, 1, 3); }

QString TpcVariantes::CodigoProducto() const
{
    if (!m_productos->GetActive() || m_productos->IsEmpty()) return QString();
    return m_productos->FieldByName(QStringLiteral("Codigo"))->AsString();
}

std::array<QString, 3> TpcVariantes::AtributosDe(const QString& a, const QString& b, const QString& c) const
{
    // Turns values in view order into attribute order. View 2 shows dimensions 2, 1, 3 and view 3
    // shows 3, 1, 2, the same orders CargarVariantes and OpcionesVer use, so change them together.
    // In view 3, "Negro", "85", "B" become "85", "B", "Negro", with key "85:B:Negro".
    switch (m_primera) {
    case 2: return {b, a, c};
    case 3: return {b, c, a};
    default: return {a, b, c};
    }
}

QString TpcVariantes::GetClaveVariante(const QString& a, const QString& b, const QString& c) const
{
    const std::array<QString, 3> at = AtributosDe(a, b, c);
    return JoinAtributosVariante(at[0], at[1], at[2]);
}

void TpcVariantes::Wire()
{
    TDataSet* ds = m_variantes->DataSet();
    // The set of rows follows from the product's values, so only the loading code may add rows;
    // the same holds for deleting them.
    ds->BeforeInsert = [this](TDataSet*) {
        if (!m_cargando) throw EAbort(QString());
    };
    ds->BeforeDelete = [this](TDataSet*) {
        if (!m_cargando) throw EAbort(QString());
    };
    ds->BeforeEdit = [this](TDataSet* d) {
        // Loading has to pass before the read-only test, because it edits rows to put quantities
        // back even when SoloLectura is set.
        if (m_cargando) return;
        if (d->FieldByName(kMaster)->AsInteger() == 1 || SoloLectura) throw EAbort(QString());
    };
    ds->BeforePost = [this](TDataSet*) {
        // Saving happens before the row itself is posted, so an exception from it stops the post.
        // While loading it is skipped, or each row just read would be written back.
        if (!m_cargando && m_modo == kModoPrecios) GuardarPreciosVariante();
    };
    ds->FieldByName(kPrecioVenta)->OnChange = [this](TField*) { PrecioVentaChanged(); };
    ds->FieldByName(kPrecioVentaConIVA)->OnChange = [this](TField*) { PrecioConIVAChanged(); };
    for (const TCampoHeredado& h : kHeredados) {
        const QString producto = QString::fromLatin1(h.DelProducto);
        // The product's field name is captured by value because the handler outlives this loop. A
        // row's zero means "as the product": the grid shows the product's text, while the editor
        // starts blank and the row still holds 0. If the product's price is 12.50, an empty
        // variant shows 12.50 yet stores nothing. Master rows show no prices.
        ds->FieldByName(*h.Campo)->OnGetText = [this, producto](TField* f, QString& text, bool display) {
            text.clear();
            TDataSet* d = f->DataSet();
            if (d->FieldByName(kMaster)->AsInteger() == 1) return;
            const Money value = f->AsCurrency();
            if (!value.IsZero()) {
                text = display ? FormatCurr(f->DisplayFormat(), value) : f->AsString();
                return;
            }
            if (!display || m_cargando) return;
            if (!m_productos->GetActive() || m_productos->IsEmpty()) return;
            if (TField* p = m_productos->FindField(producto)) text = p->DisplayText();
        };
    }
    TField* ean = ds->FieldByName(kCodBarras);
    ean->OnValidate = [this](TField* f) { ValidarCodBarras(f); };
    if (TkxFieldAnnex* annex = GetFieldAnnex(ean)) annex->OnEditButton = [this](TkxFieldAnnex*) { AsignarCodBarras(); };
}

void TpcVariantes::PrecioVentaChanged()
{
    // The two sale prices update each other, so each handler ignores changes made by the other;
    // without this they would call each other back and the typed figure could be recalculated.
    // While loading, both prices are set directly.
    if (m_cargando || m_enPrecioConIVA) return;
    WithFlag(m_enPrecio, [this] {
        TDataSet* ds = DataSet();
        const Money precio = ds->FieldByName(kPrecioVenta)->AsCurrency();
        TField* conIVA = ds->FieldByName(kPrecioVentaConIVA);
        // No price means the product's is shown, so the other price is cleared too instead of
        // being calculated from 0.
        if (precio.IsZero()) {
            conIVA->Clear();
            return;
        }
        const Money iva = m_productos->FieldByName(QStringLiteral("CALIVA"))->AsCurrency();
        conIVA->SetAsCurrency(CalcPrecioConIVA(precio, iva, Money(), Money()));
    });
}

void TpcVariantes::PrecioConIVAChanged()
{
    if (m_cargando || m_enPrecio) return;
    WithFlag(m_enPrecioConIVA, [this] {
        TDataSet* ds = DataSet();
        const Money conIVA = ds->FieldByName(kPrecioVentaConIVA)->AsCurrency();
        TField* precio = ds->FieldByName(kPrecioVenta);
        if (conIVA.IsZero()) {
            precio->Clear();
            return;
        }
        // The inverse of the calculation above: the typed price with tax stays as entered and the
        // base is derived from it. Only the base goes to the price table.
        precio->SetAsCurrency(CalcBaseFromPrecioConIVA(conIVA, m_productos->GetPctIVA(), Money(), Money()));
    });
}

void TpcVariantes::CargarVariantes()
{
    if (!m_variantes) return;
    TDataSet* ds = m_variantes->DataSet();
    // Quantities typed in the selector, by variant key.
    QHash<QString, double> typed;
    if (m_modo == kModoSelector && ds->Active()) {
        // A quantity still being edited is posted first, so that it is collected too.
        if (EditandoOInsertando(ds)) ds->Post();
        TField* clave = ds->FieldByName(kClave);
        TField* master = ds->FieldByName(kMaster);
        TField* unidades = ds->FieldByName(kUnidades);
        for (int i = 0; i < ds->RecordCount(); ++i) {
            const int old = ds->PeekRecord(i);
            // Keys are in upper case here and in the searches below. As they keep attribute order,
            // 3 units typed on "M:Rojo" by size return to the same variant when the view changes
            // to colour first.
            if (unidades->AsFloat() != 0 && master->AsInteger() != 1) typed.insert(clave->AsString().toUpper(), unidades->AsFloat());
            // PeekRecord returned the former position; it is put back on each turn, so the current
            // row does not move.
            ds->PeekRecord(old);
        }
    }

    TDisableControlsScope controls(ds);
    WithFlag(m_cargando, [&] {
        const QString codigo = CodigoProducto();
        // Prices of the variants, by key without regard to case.
        QHash<QString, TPreciosVariante> precios;
        m_dcPrecios->SelectWhere({QStringLiteral("CodProducto")}, 0, QStringLiteral("ClaveVariante"), codigo,
                                 QStringLiteral("="));
        {
            TDataSet* p = m_dcPrecios->DataSet();
            for (p->First(); !p->Eof(); p->Next()) {
                TPreciosVariante v;
                v.PrecioVenta = p->FieldByName(kPrecioVenta)->AsCurrency();
                v.DtoVenta = p->FieldByName(kDtoVenta)->AsCurrency();
                v.PrecioCoste = p->FieldByName(kPrecioCoste)->AsCurrency();
                v.DtoCoste1 = p->FieldByName(kDtoCoste1)->AsCurrency();
                v.DtoCoste2 = p->FieldByName(kDtoCoste2)->AsCurrency();
                v.Referencia = p->FieldByName(kReferencia)->AsString();
                v.CodBarras = p->FieldByName(kCodBarras)->AsString();
                // Keys that differ only in letter case fall together, and the last one read wins.
                precios.insert(p->FieldByName(QStringLiteral("ClaveVariante"))->AsString().toUpper(), v);
            }
        }
        // The values of each dimension, ascending.
        std::array<QStringList, 3> porDimension;
        m_dcVariantes->SelectWhere({QStringLiteral("CodProducto")}, 0, QStringLiteral("NumVariante, Atributo"), codigo,
                                   QStringLiteral("="));
        {
            TDataSet* v = m_dcVariantes->DataSet();
            for (v->First(); !v->Eof(); v->Next()) {
                const int n = v->FieldByName(QStringLiteral("NumVariante"))->AsInteger();
                // Other dimension numbers are ignored, which also keeps the index inside the
                // array.
                if (n >= 1 && n <= 3) porDimension[static_cast<size_t>(n - 1)] << v->FieldByName(QStringLiteral("Atributo"))->AsString();
            }
        }
        // Sorts by character code whatever order the database gave. This is text order, not size
        // order: L, M, S, XL, XS, XXL, and "100" comes before "75".
        for (QStringList& l : porDimension) std::sort(l.begin(), l.end());
        m_dcVariantes->Close();
        const std::array<int, 3> orden = m_primera == 2 ? std::array<int, 3>{2, 1, 3}
                                         : m_primera == 3 ? std::array<int, 3>{3, 1, 2}
                                                          : std::array<int, 3>{1, 2, 3};
        // From here m_listas is in view order: list 0 is the outer level of the rows, not
        // dimension 1. OpcionesVer has to undo this.
        for (size_t i = 0; i < 3; ++i) m_listas[i] = porDimension[static_cast<size_t>(orden[i] - 1)];

        // The new rows are appended to the reopened table, so this relies on Close dropping the
        // old ones.
        ds->Close();
        ds->Open();
        // The stock callbacks are optional. Abrir comes before the rows because AppendRow asks for
        // the stock of each one.
        if (Stock.Abrir) Stock.Abrir(CurrentCompany(), codigo);

        // The rows.
        TField* fPrecioVenta = ds->FieldByName(kPrecioVenta);
        const auto append = [&](const QString& a, const QString& b, const QString& c, bool master) {
            // Leaves the row unposted with its key set, so that the prices can be found and filled
            // in before the single Post below.
            AppendRow(a, b, c, master);
            if (!master) {
                const auto it = precios.constFind(ds->FieldByName(kClave)->AsString().toUpper());
                if (it != precios.constEnd()) {
                    fPrecioVenta->SetAsCurrency(it->PrecioVenta);
                    ds->FieldByName(kDtoVenta)->SetAsCurrency(it->DtoVenta);
                    ds->FieldByName(kPrecioCoste)->SetAsCurrency(it->PrecioCoste);
                    ds->FieldByName(kDtoCoste1)->SetAsCurrency(it->DtoCoste1);
                    ds->FieldByName(kDtoCoste2)->SetAsCurrency(it->DtoCoste2);
                    ds->FieldByName(kReferencia)->SetAsString(it->Referencia);
                    ds->FieldByName(kCodBarras)->SetAsString(it->CodBarras);
                    // The price with tax is not among the values read, and the change handlers do
                    // nothing while loading, so it is calculated here. With a zero price it stays
                    // empty and the product's is shown.
                    if (!it->PrecioVenta.IsZero()) {
                        const Money iva = m_productos->FieldByName(QStringLiteral("CALIVA"))->AsCurrency();
                        ds->FieldByName(kPrecioVentaConIVA)->SetAsCurrency(CalcPrecioConIVA(it->PrecioVenta, iva, Money(), Money()));
                    }
                }
            }
            ds->Post();
        };
        // A row is a master when the next list has values, and only the last level holds real
        // variants. Sizes S, M with colours Azul, Rojo give six rows: S, S/Azul, S/Rojo, M,
        // M/Azul, M/Rojo, where S and M are masters. Without a second list, S and M are the
        // variants themselves.
        for (const QString& x : m_listas[0]) {
            append(x, QString(), QString(), !m_listas[1].isEmpty());
            for (const QString& y : m_listas[1]) {
                append(x, y, QString(), !m_listas[2].isEmpty());
                for (const QString& z : m_listas[2]) append(x, y, z, false);
            }
        }
        // The row with three empty values is the total. It comes last, and it is the only row of a
        // product without variants.
        if (m_modo == kModoStocks) append(QString(), QString(), QString(), true);
        ds->First();
        if (Stock.Cerrar) Stock.Cerrar();

        if (m_modo == kModoSelector) {
            // Quantities typed before, back on their variants.
            if (!typed.isEmpty()) {
                TField* clave = ds->FieldByName(kClave);
                TField* unidades = ds->FieldByName(kUnidades);
                for (ds->First(); !ds->Eof(); ds->Next()) {
                    const auto it = typed.constFind(clave->AsString().toUpper());
                    // Master rows have an empty key and are never in the list. Quantities of
                    // variants that no longer exist are dropped.
                    if (it == typed.constEnd()) continue;
                    ds->Edit();
                    unidades->SetAsFloat(*it);
                    ds->Post();
                }
            }
            // The line's own variant and quantity, on the first load only.
            bool placed = false;
            if (m_presetUnidades != 0 && !m_presetA1.isEmpty()) {
                // The preset values are already in attribute order, so they are joined directly;
                // GetClaveVariante would reorder them by the view. This runs after the typed
                // quantities and replaces one on the same variant.
                const QString key = JoinAtributosVariante(m_presetA1, m_presetA2, m_presetA3);
                if (ds->Locate(kClave, key, loCaseInsensitive)) {
                    ds->Edit();
                    ds->FieldByName(kUnidades)->SetAsFloat(m_presetUnidades);
                    ds->Post();
                    placed = true;
                }
            }
            if (!placed) {
                // Without a preset row, the selector starts on the first row that accepts a
                // quantity. With one, the cursor stays where Locate left it.
                for (ds->First(); !ds->Eof(); ds->Next())
                    if (ds->FieldByName(kMaster)->AsInteger() != 1) break;
            }
            // Clearing value 1 switches the preset off even if its variant was not found, so a
            // later reload does not bring back a quantity the user has changed.
            m_presetA1.clear();
        }
    });
}

void TpcVariantes::AppendRow(const QString& a, const QString& b, const QString& c, bool master)
{
    TDataSet* ds = m_variantes->DataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("V1"))->SetAsString(a);
    // V1 to V3 hold the values in view order. The shown text is replaced at each deeper level, so
    // a row reads as its last value, indented by 5 or 10 spaces under its parents.
    ds->FieldByName(kVariante)->SetAsString(a.isEmpty() ? kVarianteTotales : a);
    ds->FieldByName(kMaster)->SetAsInteger(master ? 1 : 0);
    if (!b.isEmpty()) {
        ds->FieldByName(QStringLiteral("V2"))->SetAsString(b);
        ds->FieldByName(kVariante)->SetAsString(QStringLiteral("     ") + b);
    }
    if (!c.isEmpty()) {
        ds->FieldByName(QStringLiteral("V3"))->SetAsString(c);
        ds->FieldByName(kVariante)->SetAsString(QStringLiteral("          ") + c);
    }
    // A master gets no key, which keeps it from matching a price row or a typed quantity.
    if (!master) ds->FieldByName(kClave)->SetAsString(GetClaveVariante(a, b, c));
    const std::array<QString, 3> at = AtributosDe(a, b, c);
    if (Stock.GetStock) {
        // An empty warehouse code asks for the figure of the total column. Values not set at this
        // level go empty too: with colour first, the master "Rojo" asks with values "", "Rojo",
        // "".
        ds->FieldByName(kStockTotal)->SetAsFloat(Stock.GetStock(QString(), at[0], at[1], at[2]).ToDouble());
        if (m_modo != kModoPrecios)
            for (const QString& almacen : m_variantes->Almacenes())
                ds->FieldByName(kPrefijoAlmacen + almacen)->SetAsFloat(Stock.GetStock(almacen, at[0], at[1], at[2]).ToDouble());
    }
}

QList<TOpcionVer> TpcVariantes::OpcionesVer() const
{
    QList<TOpcionVer> opciones;
    if (!m_productos->GetActive() || m_productos->IsEmpty()) return opciones;
    // Reads the dimension names from the product, so they follow the attribute number and not the
    // view.
    const auto nombre = [this](int n) { return m_productos->FieldByName(QStringLiteral("Atributo%1").arg(n))->AsString(); };
    // The value lists by dimension, whatever the order shown.
    std::array<bool, 4> tiene{};
    const std::array<int, 3> orden = m_primera == 2 ? std::array<int, 3>{2, 1, 3}
                                     : m_primera == 3 ? std::array<int, 3>{3, 1, 2}
                                                      : std::array<int, 3>{1, 2, 3};
    // Takes the lists back from view order to dimension numbers. It holds only while m_primera is
    // the one the rows were loaded with, so reload after SetPrimeraDimension before asking for the
    // options.
    for (size_t i = 0; i < 3; ++i) tiene[static_cast<size_t>(orden[i])] = !m_listas[i].isEmpty();
    QString first = QStringLiteral("por ") + nombre(1);
    if (tiene[2]) first += QStringLiteral(" y ") + nombre(2);
    if (tiene[3]) first += QStringLiteral(" y ") + nombre(3);
    // The number is the dimension shown first, as SetPrimeraDimension takes it. Talla and Color
    // give "por Talla y Color" with 1 and "por Color y Talla" with 2. The first option is offered
    // even when there are no values.
    opciones.append({first, 1});
    if (tiene[2]) {
        QString text = QStringLiteral("por ") + nombre(2) + QStringLiteral(" y ") + nombre(1);
        if (tiene[3]) text += QStringLiteral(" y ") + nombre(3);
        opciones.append({text, 2});
    }
    if (tiene[3]) {
        QString text = QStringLiteral("por ") + nombre(3) + QStringLiteral(" y ") + nombre(1);
        if (tiene[2]) text += QStringLiteral(" y ") + nombre(2);
        opciones.append({text, 3});
    }
    return opciones;
}

QString TpcVariantes::TextoVer(const QString& caption) const
{
    if (m_listas[0].isEmpty()) return kSinVariantes;
    return QStringLiteral("Ver: ") + caption;
}

void TpcVariantes::CheckModificable() const
{
    CheckPermisoProductos();
    if (SoloLectura) throw EAbort(QString());
}

void TpcVariantes::GuardarPreciosVariante()
{
    CheckModificable();
    TDataSet* ds = DataSet();
    const QString codigo = CodigoProducto();
    // V1 to V3 are in view order, so the key is rebuilt in attribute order and the same variant is
    // saved under one key in any view.
    const QString key = GetClaveVariante(ds->FieldByName(QStringLiteral("V1"))->AsString(),
                                         ds->FieldByName(QStringLiteral("V2"))->AsString(),
                                         ds->FieldByName(QStringLiteral("V3"))->AsString());
    const auto money = [ds](const QString& name) { return ds->FieldByName(name)->AsCurrency(); };
    // A row with nothing of its own has no reason to be stored. A discount of 10 alone is enough
    // to keep it, and its zero prices still show the product's.
    const bool vacia = money(kPrecioVenta).IsZero() && money(kPrecioCoste).IsZero() && money(kDtoVenta).IsZero() &&
                       money(kDtoCoste1).IsZero() && money(kDtoCoste2).IsZero() &&
                       ds->FieldByName(kReferencia)->AsString().trimmed().isEmpty() &&
                       ds->FieldByName(kCodBarras)->AsString().trimmed().isEmpty();
    const Variant pk = VarArrayOf({codigo, key});
    const bool existe = m_dcPrecios->SelectByPK(pk);
    if (vacia) {
        // Emptying the last filled field of a variant removes its stored row, and the variant goes
        // back to the product's data. If there was none, nothing is written.
        if (existe) m_dcPrecios->Delete();
        return;
    }
    if (existe) {
        m_dcPrecios->Edit();
    } else {
        m_dcPrecios->AppendRecord();
        m_dcPrecios->FieldByName(QStringLiteral("CodProducto"))->SetAsString(codigo);
        m_dcPrecios->FieldByName(QStringLiteral("ClaveVariante"))->SetAsString(key);
    }
    for (const QString& name : {kPrecioVenta, kDtoVenta, kPrecioCoste, kDtoCoste1, kDtoCoste2})
        m_dcPrecios->FieldByName(name)->SetAsCurrency(money(name));
    for (const QString& name : {kReferencia, kCodBarras}) {
        const QString text = ds->FieldByName(name)->AsString();
        // Blank text is stored as null, so an empty reference or barcode is not kept as spaces.
        if (text.trimmed().isEmpty())
            m_dcPrecios->FieldByName(name)->Clear();
        else
            m_dcPrecios->FieldByName(name)->SetAsString(text);
    }
    m_dcPrecios->Post();
}

QString TpcVariantes::NuevoEANVariante()
{
    if (!m_fabricanteLeido) {
        m_fabricante = masters::GetParametroEmpresa(m_productos->Connection(), CurrentCompany(), kParametroEANFabricante).trimmed();
        // Only a filled manufacturer code is remembered. While it is empty each call reads the
        // parameter again, so setting it takes effect without reopening.
        m_fabricanteLeido = !m_fabricante.isEmpty();
    }
    if (m_fabricante.isEmpty()) RaiseStop(kFaltaEANFabricante);
    if (!m_contadores) m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_productos->Connection());
    // Each call takes a number from the counter, so call this only when the code is going to be
    // used.
    const QString number = m_contadores->GetNextNumber(kContadorEAN, 0, QDate::currentDate());
    bool ok = false;
    const qint64 item = number.trimmed().toLongLong(&ok);
    if (!ok) RaiseStop(QStringLiteral("'%1' is not a valid integer value").arg(number));
    // EAN-13 has 12 digits before the check digit, so a longer manufacturer code leaves fewer for
    // the item: 7 digits leave 5.
    return CodigoEAN13(m_fabricante, item, static_cast<int>(m_fabricante.length()));
}

void TpcVariantes::AsignarCodBarras()
{
    TDataSet* ds = DataSet();
    if (!ds || ds->IsEmpty() || ds->FieldByName(kMaster)->AsInteger() == 1) return;
    CheckModificable();
    if (!ds->FieldByName(kCodBarras)->AsString().trimmed().isEmpty() && !ConfirmYesNo(kSustituirCodigo, QString(), 1)) return;
    // With the flag set, ValidarCodBarras leaves out the format warning but still looks for the
    // code in other products.
    WithFlag(m_generando, [&] {
        if (!EditandoOInsertando(ds)) ds->Edit();
        try {
            ds->FieldByName(kCodBarras)->SetAsString(NuevoEANVariante());
            // Posts at once, which in price mode also saves the variant through BeforePost,
            // together with any other change pending in the row.
            ds->Post();
        } catch (...) {
            // Takes the row out of editing with its former code before passing the error on; other
            // pending changes in it are lost as well.
            ds->Cancel();
            throw;
        }
    });
}

void TpcVariantes::GenerarCodigosBarras()
{
    TDataSet* ds = DataSet();
    if (!ds) return;
    CheckModificable();
    if (!ConfirmYesNo(kGenerarCodigos, QString(), 1)) return;
    TDisableControlsScope controls(ds);
    WithFlag(m_generando, [&] {
        TField* master = ds->FieldByName(kMaster);
        TField* ean = ds->FieldByName(kCodBarras);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Masters and variants that already have a code are left alone, so running this again
            // only fills the gaps.
            if (master->AsInteger() != 0 || !ean->AsString().trimmed().isEmpty()) continue;
            ds->Edit();
            try {
                ean->SetAsString(NuevoEANVariante());
                ds->Post();
            } catch (...) {
                // The first failure ends the run. Rows posted before it keep their new codes.
                ds->Cancel();
                throw;
            }
        }
    });
}

void TpcVariantes::ValidarCodBarras(TField* field)
{
    // Codes read from the table are not checked again, so loading neither warns nor stops on old
    // data.
    if (m_cargando) return;
    const QString codigo = field->AsString().trimmed();
    if (codigo.isEmpty()) return;
    if (!m_generando && !IsValidEAN(codigo)) ConfirmFieldWarning(field, kValorIncorrecto, 1);
    // Without the callback no duplicate is looked for. A match in the same product is accepted, so
    // a code already held by this product or another of its variants passes.
    const QString otro = ProductoDeCodBarras ? ProductoDeCodBarras(codigo) : QString();
    if (!otro.isEmpty() && otro.compare(CodigoProducto(), Qt::CaseInsensitive) != 0)
        RaiseStop(QStringLiteral("Código Duplicado. El Producto: ") + otro + QStringLiteral(" tiene el mismo Código de Barras."));
}

void TpcVariantes::SetDatosLinea(const QString& a1, const QString& a2, const QString& a3, double unidades)
{
    // Only stores the values, in attribute order. They take effect in the next CargarVariantes in
    // selector mode, and only when value 1 is filled and the quantity is not 0.
    m_presetA1 = a1;
    m_presetA2 = a2;
    m_presetA3 = a3;
    m_presetUnidades = unidades;
}

QList<TVarianteSeleccionada> TpcVariantes::Seleccion() const
{
    QList<TVarianteSeleccionada> result;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return result;
    TField* clave = ds->FieldByName(kClave);
    TField* master = ds->FieldByName(kMaster);
    TField* unidades = ds->FieldByName(kUnidades);
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const int old = ds->PeekRecord(i);
        // Any quantity other than 0 counts, negative ones too. A row with key "M:Rojo" and 3 units
        // gives "M", "Rojo", an empty value and 3.
        if (master->AsInteger() == 0 && unidades->AsFloat() != 0) {
            // The key holds the values in attribute order whatever the view.
            const std::array<QString, 3> at = SplitClaveVariante(clave->AsString());
            result.append({at[0], at[1], at[2], unidades->AsFloat()});
        }
        ds->PeekRecord(old);
    }
    return result;
}

} // namespace products

namespace products {

int DimensionesVariantes(const QString& atributo1, const QString& atributo2, const QString& atributo3)
{
    // Names count from the left and a gap ends the count: "Talla", "", "Color" gives 1, and an
    // empty first name gives 0 whatever follows.
    const bool a1 = !atributo1.trimmed().isEmpty(), a2 = !atributo2.trimmed().isEmpty(), a3 = !atributo3.trimmed().isEmpty();
    if (a1 && a2 && a3) return 3;
    if (a1 && a2) return 2;
    return a1 ? 1 : 0;
}

bool TieneValoresVariantes(TkxConnection* connection, const QString& producto)
{
    TkxQuery query;
    query.SetConnection(connection ? connection : MainConnection());
    query.SetSQL({QStringLiteral("SELECT COUNT(*) FROM ProductosVariantes WHERE Empresa = :PARAM_EMPRESA AND CodProducto = :PARAM_PRODUCTO")});
    query.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    query.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    query.Open();
    // COUNT gives a row even when nothing matches, so the figure is what decides.
    return !query.IsEmpty() && query.Fields()[0]->AsInteger() > 0;
}

void AplicarPlantillaVariantes(TdcProductos* productos, const QString& plantilla)
{
    TkxConnection* connection = productos->Connection();
    std::unique_ptr<TdcProductosVariantesPlantillas> plantillas(
        CreateDataComponent<TdcProductosVariantesPlantillas>(nullptr, connection));
    plantillas->DisableControls();
    // An unknown template raises here, before the product is touched.
    plantillas->SelectByPKOrRaise(plantilla);
    TDataSet* producto = productos->DataSet();
    // A product already being edited is used as it is, so its pending changes are posted along
    // with the new names.
    if (!EditandoOInsertando(producto)) productos->Edit();
    for (int n = 1; n <= 3; ++n) {
        const QString nombre = plantillas->FieldByName(QStringLiteral("Variante%1Definicion").arg(n))->AsString();
        TField* f = productos->FieldByName(QStringLiteral("Atributo%1").arg(n));
        // The template replaces the three names: one with a single dimension clears names 2 and 3.
        // Values the product already has are not deleted.
        if (nombre.isEmpty()) f->Clear(); else f->SetAsString(nombre);
    }
    productos->Post();
    const QString codigo = productos->FieldByName(QStringLiteral("Codigo"))->AsString();
    const QString codigoPlantilla = plantillas->FieldByName(QStringLiteral("Codigo"))->AsString();

    std::unique_ptr<TdcProductosVariantesPlantillasAtributos> valores(
        CreateDataComponent<TdcProductosVariantesPlantillasAtributos>(nullptr, connection));
    std::unique_ptr<TdcProductosVariantes> variantes(CreateDataComponent<TdcProductosVariantes>(nullptr, connection));
    valores->DisableControls();
    variantes->DisableControls();
    // The product's own values, which the template's do not repeat.
    QSet<QString> existentes;
    // The separator keeps number and value apart in one text. The comparison is exact, so "rojo"
    // in the product does not stop "Rojo" from being tried.
    variantes->SelectWhere({QStringLiteral("CodProducto")}, 0, QString(), codigo, QStringLiteral("="));
    for (variantes->First(); !variantes->Eof(); variantes->Next())
        existentes.insert(variantes->FieldByName(QStringLiteral("NumVariante"))->AsString() + u'\x1f' +
                          variantes->FieldByName(QStringLiteral("Atributo"))->AsString());
    // Adds dimension n; true when the template has values for it.
    const auto agregar = [&](int n) {
        valores->SelectWhere({QStringLiteral("CodPlantilla"), QStringLiteral("NumVariante")}, 0, QStringLiteral("Atributo"),
                             VarArrayOf({codigoPlantilla, n}), VarArrayOf({QStringLiteral("="), QStringLiteral("=")}));
        // The values are gathered first and then appended. The result tells whether the template
        // has values for the dimension, even if the product had them already and nothing was
        // added.
        QStringList lista;
        for (valores->First(); !valores->Eof(); valores->Next()) lista << valores->FieldByName(QStringLiteral("Atributo"))->AsString();
        for (const QString& valor : lista) {
            if (existentes.contains(QString::number(n) + u'\x1f' + valor)) continue;
            // Each value is tried on its own, so one that fails does not keep the others out.
            try {
                variantes->AppendRecord();
                variantes->FieldByName(QStringLiteral("CodProducto"))->SetAsString(codigo);
                variantes->FieldByName(QStringLiteral("NumVariante"))->SetAsInteger(n);
                variantes->FieldByName(QStringLiteral("Atributo"))->SetAsString(valor);
                variantes->Post();
            } catch (const std::exception&) {
                // A value that cannot be stored is skipped.
                if (EditandoOInsertando(variantes->DataSet())) variantes->Cancel();
            }
        }
        return !lista.isEmpty();
    };
    const auto nombre = [productos](int n) { return productos->FieldByName(QStringLiteral("Atributo%1").arg(n))->AsString(); };
    // Dimensions are added in order and stop at the first without a name or without template
    // values, so the template never adds values to dimension 3 when it has none for dimension 2.
    if (nombre(1).isEmpty()) return;
    if (!agregar(1) || nombre(2).isEmpty()) return;
    if (!agregar(2) || nombre(3).isEmpty()) return;
    agregar(3);
}

} // namespace products
