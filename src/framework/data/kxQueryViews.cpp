/*
 * Turns the columns, filter fields and order of a query maker into named text designs and reads
 * them back. RegisterStoreProperties gives the component text reader and writer a getter and a
 * setter for each collection of the two store classes; ViewText and ReadViewText then only wrap a
 * maker in a short-lived store and convert it. Names read into a maker pass through Resolve, so a
 * view can't bring in a field that the maker's sources and catalogue don't have. A user's filter
 * values and options travel apart, in the user store, and are matched to the live filters and
 * fields by name. The classes must be registered before a conversion, so the conversion paths call
 * RegisterQueryViewClasses first.
 */
#include "framework/data/kxQueryViews.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"

#include <mutex>

const QString kxQueryViews::DefaultView = QStringLiteral("Estandard");
const QString kxQueryViews::ActiveModelVar = QStringLiteral("ActiveModel");
// This prefix and GridPrefix are joined with a view name to form the VarName of user rows, as in
// "UserData.Estandard". Rows already stored under the old spelling would no longer be found if
// either text changed.
const QString kxQueryViews::UserDataPrefix = QStringLiteral("UserData.");
const QString kxQueryViews::GridPrefix = QStringLiteral("Grid.");
const QString kxQueryViews::ReadingData = QStringLiteral("Leyendo Datos...");
const QString kxQueryViews::DeleteQuestion = QStringLiteral("¿Esta seguro que desea borrar la Vista: ");
const QString kxQueryViews::NameExists = QStringLiteral("Ya existe otra vista con este nombre");
const QString kxQueryViews::SelectViewFirst = QStringLiteral("Seleccione la vista a Modificar");

namespace {

// A null and an empty QString compare equal here, so a TableName left out of the text still
// matches an empty one in the program.
bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A table and field name of a stored view resolved against the maker: a
// stored field of one of its sources, or a column of its catalogue of
// calculated columns. The names come back as the program declares them.
struct TResolvedName {
    QString Table, Field;
};

// Sources are tried first, in their order, then the catalogue, so a stored field wins over a
// calculated column of the same name. Both names are trimmed; an empty field name resolves to
// nothing.
std::optional<TResolvedName> Resolve(const TkxCustomQueryMaker& maker, const QString& table, const QString& field)
{
    const QString t = table.trimmed(), f = field.trimmed();
    if (f.isEmpty()) return std::nullopt;
    for (int i = 0; i < maker.Sources.Count(); ++i) {
        const TkxDataComponent* dc = maker.Sources.Items(i)->DataComponent();
        if (!dc || !Same(dc->TableName(), t)) continue;
        const TField* fld = dc->FindField(f);
        // A source with the right table but without a stored field of that name doesn't end the
        // search: a calculated column may carry that table's name to stand in for the missing
        // field.
        if (fld && fld->FieldKind() == TFieldKind::Data) return TResolvedName{dc->TableName(), fld->FieldName()};
    }
    for (int i = 0; i < maker.CalculatedColumns.Count(); ++i) {
        const TkxQueryCol* c = maker.CalculatedColumns.Items(i);
        // Without a table the first column with that name is taken: "" and "total" find a column
        // Total of table Ventas. With a table given, the column's own table must match too.
        if (Same(c->FieldName, f) && (t.isEmpty() || Same(c->TableName, t))) return TResolvedName{c->TableName, c->FieldName};
    }
    return std::nullopt;
}

// Never returns, so callers may dereference the empty-checked result on the next line. The message
// ends in "Table.Field", or in the field alone when the table is blank.
[[noreturn]] void UnknownName(const QString& table, const QString& field)
{
    throw EkxException(QStringLiteral("La vista nombra un campo que no existe en la consulta: ") +
                       (table.trimmed().isEmpty() ? field : table + u'.' + field));
}

// A missing property reads as an empty string, the counterpart of Item, which leaves empty texts
// out. If a name occurs twice, the first one counts.
QString Prop(const TkxTextItem& item, const QString& name)
{
    for (const TkxTextProperty& p : item.properties)
        if (Same(p.name, name)) return DesignText(p.value);
    return QString();
}

// Absent and not readable as a boolean both give false.
bool BoolProp(const TkxTextItem& item, const QString& name)
{
    for (const TkxTextProperty& p : item.properties)
        if (Same(p.name, name)) return p.value.ToBoolean().value_or(false);
    return false;
}

// Empty texts are left out: a column without a label yields only TableName and FieldName, and Prop
// later gives the label back as empty.
TkxTextItem Item(std::initializer_list<std::pair<const char*, QString>> texts)
{
    TkxTextItem item;
    for (const auto& [name, value] : texts)
        if (!value.isEmpty()) item.properties.push_back({QString::fromLatin1(name), TkxTextValue::String(value)});
    return item;
}

TkxTextValue Collection(std::vector<TkxTextItem> items)
{
    TkxTextValue v;
    v.kind = TkxTextValue::Kind::Collection;
    v.items = std::move(items);
    return v;
}

// The reference points into value and must not outlive it.
const std::vector<TkxTextItem>& ItemsOf(const TkxTextValue& value)
{
    if (value.kind != TkxTextValue::Kind::Collection) InvalidDesignValue();
    return value.items;
}

// Used by the setters, which can't do their work without a maker and therefore throw. The getters
// treat the same state as "no value" and return nullopt.
TkxCustomQueryMaker& MakerOf(const QObject* component)
{
    auto* store = qobject_cast<const TkxModuleQueryStore*>(component);
    if (!store || !store->Maker) throw EkxException(QStringLiteral("La vista no está asociada a una consulta."));
    return *store->Maker;
}

// Each maker setter resolves all its names before it clears its collection, so a refusal leaves
// that one collection intact. Collections set earlier from the same text stay changed, which is
// why ReadViewText makes a trial run on a copy.
void RegisterStoreProperties()
{
    const QMetaObject& meta = TkxModuleQueryStore::staticMetaObject;
    // A store made by this factory has no maker yet: its getters give nothing and its setters
    // throw until Maker is set.
    RegisterComponentClass(meta, [](QObject* parent) { return new TkxModuleQueryStore(nullptr, parent); });
    RegisterComponentProperty(
        meta, {QStringLiteral("Columns"),
               [](const QObject* c) -> std::optional<TkxTextValue> {
                   auto* store = qobject_cast<const TkxModuleQueryStore*>(c);
                   if (!store || !store->Maker) return std::nullopt; // a record bound to nothing
                   const TkxCustomQueryMaker& m = *store->Maker;
                   std::vector<TkxTextItem> items;
                   for (int i = 0; i < m.Columns.Count(); ++i) {
                       const TkxQueryCol* col = m.Columns.Items(i);
                       items.push_back(Item({{"TableName", col->TableName},
                                             {"FieldName", col->FieldName},
                                             {"DisplayLabel", col->DisplayLabel}}));
                   }
                   return Collection(std::move(items));
               },
               [](QObject* c, const TkxTextValue& v) {
                   TkxCustomQueryMaker& m = MakerOf(c);
                   // Resolved first, so that a refused view leaves the columns alone.
                   std::vector<std::pair<TResolvedName, QString>> cols;
                   for (const TkxTextItem& item : ItemsOf(v)) {
                       const QString t = Prop(item, QStringLiteral("TableName")), f = Prop(item, QStringLiteral("FieldName"));
                       auto r = Resolve(m, t, f);
                       if (!r) UnknownName(t, f);
                       cols.emplace_back(*r, Prop(item, QStringLiteral("DisplayLabel")));
                   }
                   m.Columns.Clear();
                   for (const auto& [name, label] : cols) {
                       TkxQueryCol* col = m.Columns.Add(name.Table, name.Field);
                       // An empty label is not written over the column, whose display then falls
                       // back to its SQL text in GetDisplayLabel.
                       if (!label.isEmpty()) col->DisplayLabel = label;
                   }
               }});
    RegisterComponentProperty(
        meta, {QStringLiteral("Filters"),
               [](const QObject* c) -> std::optional<TkxTextValue> {
                   auto* store = qobject_cast<const TkxModuleQueryStore*>(c);
                   if (!store || !store->Maker) return std::nullopt; // a record bound to nothing
                   const TkxCustomQueryMaker& m = *store->Maker;
                   std::vector<TkxTextItem> items;
                   for (int i = 0; i < m.Filters.Count(); ++i) {
                       const TkxQueryFilter* f = m.Filters.Items(i);
                       // Program SQL filters belong to the window, not to the view.
                       if (f->ExpressionIsSQL) continue;
                       items.push_back(Item({{"TableName", f->TableName}, {"FieldName", f->FieldName}}));
                   }
                   return Collection(std::move(items));
               },
               [](QObject* c, const TkxTextValue& v) {
                   TkxCustomQueryMaker& m = MakerOf(c);
                   std::vector<TResolvedName> names;
                   for (const TkxTextItem& item : ItemsOf(v)) {
                       const QString t = Prop(item, QStringLiteral("TableName")), f = Prop(item, QStringLiteral("FieldName"));
                       auto r = Resolve(m, t, f);
                       if (!r) UnknownName(t, f);
                       names.push_back(*r);
                   }
                   m.Filters.Clear();
                   // Only the names are restored here. The user's values are not part of the view
                   // and come back through TkxModuleQueryUserStore::ApplyTo.
                   for (const TResolvedName& n : names) m.Filters.Add(n.Table, n.Field);
               }});
    RegisterComponentProperty(
        meta, {QStringLiteral("Order"),
               [](const QObject* c) -> std::optional<TkxTextValue> {
                   auto* store = qobject_cast<const TkxModuleQueryStore*>(c);
                   if (!store || !store->Maker) return std::nullopt; // a record bound to nothing
                   const TkxCustomQueryMaker& m = *store->Maker;
                   std::vector<TkxTextItem> items;
                   for (int i = 0; i < m.Order.Count(); ++i) {
                       const TkxQueryOrderItem* o = m.Order.Items(i);
                       // The stored item has room for names and a direction only, so an item
                       // ordered by an SQL expression can't be represented and is left out.
                       if (o->ColType() != TkxQueryColType::qcField) continue;
                       TkxTextItem item = Item({{"TableName", o->TableName}, {"FieldName", o->FieldName}});
                       // Written only when true; BoolProp reads its absence as ascending.
                       if (o->Descendent)
                           item.properties.push_back({QStringLiteral("Descendent"), TkxTextValue::Boolean(true)});
                       items.push_back(std::move(item));
                   }
                   return Collection(std::move(items));
               },
               [](QObject* c, const TkxTextValue& v) {
                   TkxCustomQueryMaker& m = MakerOf(c);
                   std::vector<std::pair<TResolvedName, bool>> order;
                   for (const TkxTextItem& item : ItemsOf(v)) {
                       const QString t = Prop(item, QStringLiteral("TableName")), f = Prop(item, QStringLiteral("FieldName"));
                       auto r = Resolve(m, t, f);
                       if (!r) UnknownName(t, f);
                       order.emplace_back(*r, BoolProp(item, QStringLiteral("Descendent")));
                   }
                   m.Order.Clear();
                   for (const auto& [n, desc] : order) m.Order.Add(n.Table, n.Field, desc);
               }});

    const QMetaObject& user = TkxModuleQueryUserStore::staticMetaObject;
    RegisterComponentClass(user, [](QObject* parent) { return new TkxModuleQueryUserStore(parent); });
    RegisterComponentProperty(
        user, {QStringLiteral("Filters"),
               [](const QObject* c) -> std::optional<TkxTextValue> {
                   auto* s = qobject_cast<const TkxModuleQueryUserStore*>(c);
                   std::vector<TkxTextItem> items;
                   // A filter with an empty Expression still gets its item, because ApplyTo pairs
                   // stored and live filters by position and a gap would shift the rest.
                   for (const auto& f : s->Filters)
                       items.push_back(Item({{"TableName", f.TableName},
                                             {"FieldName", f.FieldName},
                                             {"Expression", f.Expression}}));
                   return Collection(std::move(items));
               },
               [](QObject* c, const TkxTextValue& v) {
                   auto* s = qobject_cast<TkxModuleQueryUserStore*>(c);
                   // Names are kept as read, without Resolve, since this store knows no maker.
                   // ApplyTo compares them with the live filters before it uses a value.
                   s->Filters.clear();
                   for (const TkxTextItem& item : ItemsOf(v))
                       s->Filters.push_back({Prop(item, QStringLiteral("TableName")),
                                             Prop(item, QStringLiteral("FieldName")),
                                             Prop(item, QStringLiteral("Expression"))});
               }});
    RegisterComponentProperty(
        user, {QStringLiteral("Options"),
               [](const QObject* c) -> std::optional<TkxTextValue> {
                   auto* s = qobject_cast<const TkxModuleQueryUserStore*>(c);
                   // Without options the property has no value at all, unlike Filters, which gives
                   // an empty collection.
                   if (s->Options.isEmpty()) return std::nullopt;
                   std::vector<TkxTextItem> items;
                   for (const auto& [name, value] : s->Options) {
                       // Built by hand because Item would drop an empty Value; here an option
                       // keeps both properties even when it was left blank.
                       TkxTextItem item;
                       item.properties.push_back({QStringLiteral("Name"), TkxTextValue::String(name)});
                       item.properties.push_back({QStringLiteral("Value"), TkxTextValue::String(value)});
                       items.push_back(std::move(item));
                   }
                   return Collection(std::move(items));
               },
               [](QObject* c, const TkxTextValue& v) {
                   auto* s = qobject_cast<TkxModuleQueryUserStore*>(c);
                   s->Options.clear();
                   for (const TkxTextItem& item : ItemsOf(v))
                       s->Options.push_back({Prop(item, QStringLiteral("Name")), Prop(item, QStringLiteral("Value"))});
               }});
}

} // namespace

// Callable from several threads: one runs the registration while the others wait for it. If it
// throws, the next call tries again.
void RegisterQueryViewClasses()
{
    static std::once_flag once;
    std::call_once(once, RegisterStoreProperties);
}

// ------------------------------------------------------------ user store

void TkxModuleQueryUserStore::TakeFilters(const TkxQueryFilters& filters)
{
    Filters.clear();
    for (int i = 0; i < filters.Count(); ++i) {
        const TkxQueryFilter* f = filters.Items(i);
        if (f->ExpressionIsSQL) continue;
        Filters.push_back({f->TableName, f->FieldName, f->Expression});
    }
}

void TkxModuleQueryUserStore::ApplyTo(TkxQueryFilters& filters) const
{
    // Cleared first, so that values of an earlier view don't survive in filters that the stored
    // list doesn't reach.
    for (int i = 0; i < filters.Count(); ++i)
        if (!filters.Items(i)->ExpressionIsSQL) filters.Items(i)->Expression.clear();
    for (int i = 0; i < filters.Count() && i < Filters.size(); ++i) {
        TkxQueryFilter* f = filters.Items(i);
        const Filter& stored = Filters[i];
        // Pairing stops at the first difference. With user filters A, C, B and stored A, B, C,
        // only A gets its value; C and B stay empty, even though values for them are stored.
        if (!Same(stored.FieldName, f->FieldName) || !Same(stored.TableName, f->TableName)) break;
        f->Expression = stored.Expression;
    }
}

void TkxModuleQueryUserStore::TakeOptions(const TkxInputFields& options)
{
    Options.clear();
    for (int i = 0; i < options.Count(); ++i) Options.push_back({options[i]->Name(), options[i]->GetAsString()});
}

// Matches by name, not by position: a stored option whose field is gone is ignored, and a field
// without a stored option keeps its current value.
void TkxModuleQueryUserStore::ApplyOptionsTo(TkxInputFields& options) const
{
    for (const auto& [name, value] : Options) {
        TkxInputField* field = options.FindByName(name);
        if (!field) continue;
        try {
            // An empty text is set as an empty Variant, so the field gets "no value" rather than
            // an empty string to convert.
            field->SetValue(value.isEmpty() ? Variant() : Variant(value));
        } catch (const EkxBase&) {
        }
    }
}

// ------------------------------------------------------------ views

TkxQueryViews::TkxQueryViews(TkxDCFormStore* store, const QString& classId, TkxCustomQueryMaker* design,
                             int viewType)
    : m_store(store), m_classId(classId), m_design(design), m_viewType(viewType)
{
    // Registers up front, so the classes are known before the first view is loaded or saved.
    RegisterQueryViewClasses();
}

QStringList TkxQueryViews::ViewNames()
{
    QStringList names;
    for (const TkxDCFormStore::Design& d : m_store->Designs(m_classId, m_viewType)) names << d.Name;
    return names;
}

// When no view exists, the import callback, if set, gets one chance, and the names are read again
// only if it reports success. The default is the first name listed; value(0) gives an empty string
// when there is still none.
QString TkxQueryViews::GetDefaultViewName()
{
    QStringList names = ViewNames();
    if (names.isEmpty() && ImportDefaultViews && ImportDefaultViews()) names = ViewNames();
    return names.value(0);
}

bool TkxQueryViews::ViewExists(const QString& name)
{
    TkxDCFormStore::Design d;
    return m_store->ReadDesign(m_classId, name, m_viewType, d);
}

// The text holds names, labels and directions only: no filter values and no program SQL.
QString TkxQueryViews::ViewText(TkxCustomQueryMaker* maker)
{
    RegisterQueryViewClasses();
    TkxModuleQueryStore store(maker);
    return ComponentToText(&store);
}

void TkxQueryViews::ReadViewText(const QString& text, TkxCustomQueryMaker* maker)
{
    RegisterQueryViewClasses();
    // Read into a copy first, so that a view refused half way leaves the
    // design as it was.
    TkxQueryMaker copy;
    // Resolve looks at nothing but the sources and the calculated columns, so with these two
    // copied the trial accepts and refuses the same names as the real maker.
    for (int i = 0; i < maker->Sources.Count(); ++i) {
        const TkxQuerySource* s = maker->Sources.Items(i);
        copy.Sources.Add(s->DataComponent(), s->GetCaption());
    }
    for (int i = 0; i < maker->CalculatedColumns.Count(); ++i) {
        const TkxQueryCol* c = maker->CalculatedColumns.Items(i);
        // AddExpression sets the kind and the SQL but takes no table; Assign then brings the
        // TableName, which Resolve compares, along with label, type and format.
        copy.CalculatedColumns.AddExpression(c->FieldName, c->Expression())->Assign(*c);
    }
    {
        // The trial run: an exception leaves from here with maker untouched. Without it, a text
        // with good Columns and an unknown name in Order would replace the columns and then fail.
        TkxModuleQueryStore store(&copy);
        TextToComponent(text, &store);
    }
    TkxModuleQueryStore store(maker);
    TextToComponent(text, &store);
}

// False means only that the view wasn't found; a text that can't be applied throws instead.
bool TkxQueryViews::LoadView(const QString& name)
{
    TkxDCFormStore::Design d;
    if (!m_store->ReadDesign(m_classId, name, m_viewType, d)) return false;
    // A view stored with blank text counts as found and empty, so the design is cleared without a
    // conversion.
    if (d.Object.trimmed().isEmpty()) {
        m_design->Columns.Clear();
        m_design->Filters.Clear();
        m_design->Order.Clear();
        return true;
    }
    ReadViewText(d.Object, m_design);
    return true;
}

// A blank name is ignored without an error, while a failed write throws with the store's last
// message.
void TkxQueryViews::SaveView(const QString& name)
{
    if (name.trimmed().isEmpty()) return;
    if (!m_store->WriteDesign(m_classId, name, ViewText(m_design), m_viewType))
        throw EkxException(m_store->LastError());
}

// False means the name is taken and nothing was written. The text is stored as given; its names
// are first checked when the view is loaded.
bool TkxQueryViews::InsertView(const QString& name, const QString& objectText)
{
    if (ViewExists(name)) return false;
    if (!m_store->WriteDesign(m_classId, name, objectText, m_viewType)) throw EkxException(m_store->LastError());
    return true;
}

// Removes only the design record; the users' variables for the view are the task of
// DeleteViewUserVariables.
bool TkxQueryViews::DeleteView(const QString& name)
{
    if (!m_store->SelectByPK(VarArrayOf({m_classId, name, m_viewType}))) return false;
    m_store->Delete();
    return true;
}

void TkxQueryViews::DeleteViewUserVariables(const QString& name)
{
    TdcFormsUser users(m_store->Connection());
    users.SelectWhere({QStringLiteral("ID")}, 0, QStringLiteral("Usr"), VarArrayOf({m_classId}),
                      VarArrayOf({QStringLiteral("=")}));
    // For a view "Ventas" these are "Grid.Ventas" and "UserData.Ventas", compared below without
    // regard to letter case.
    const QStringList doomed = {kxQueryViews::GridPrefix + name, kxQueryViews::UserDataPrefix + name};
    TDataSet* ds = users.Query();
    ds->First();
    while (!ds->Eof()) {
        const QString var = ds->FieldByName(QStringLiteral("VarName"))->AsString();
        // The loop steps on only when the row is kept: it relies on a deletion to bring the
        // following row under the cursor, and a Next after it would skip that row.
        if (doomed.contains(var, Qt::CaseInsensitive))
            users.Delete();
        else
            ds->Next();
    }
}

// The new name must be free, so renaming a view to its present name also returns false. False is
// returned as well when the old view isn't found.
bool TkxQueryViews::RenameView(const QString& oldName, const QString& newName)
{
    if (ViewExists(newName)) return false;
    if (!m_store->SelectByPK(VarArrayOf({m_classId, oldName, m_viewType}))) return false;
    // Edits the record in place, so its text and other fields are kept without being written
    // again.
    m_store->Query()->Edit();
    m_store->FieldByName(QStringLiteral("Name"))->SetAsString(newName);
    m_store->Query()->Post();
    return true;
}
