/*
 * Turns a quick text, a handed-in code or the filters of the user's view into a customer query,
 * then acts on the rows found. mfOnCreate registers the Clientes source with two query makers: the
 * design one holds the view and is only read by a search, while BuildQuery fills and opens the
 * running one. SelectRecord, Ficha and Explorar work on that open result and do nothing without
 * it. A selection either goes back to the caller through Link() or opens the customer's card.
 */
#include "sales/ui/qzVE010.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxGrids.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmClientes.h"
#include "sales/ui/qzVE015.h"

#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

namespace sales {

namespace {
const QString kClientesTable = QStringLiteral("Clientes");
const QString kClientesEstatus = QStringLiteral("Estatus");
const QString kClientesPatternParam = QStringLiteral("clipatron");
const QString kClientesCodeParam = QStringLiteral("clicodigo");
const QString kClientesAgentParam = QStringLiteral("clivendedor");
} // namespace

// A text such as " juan perez*sa " becomes "%juan%perez%sa%", so the words must appear in that
// order but may have anything between them. An empty text would give "%%", which excludes no
// filled-in value; BuildQuery calls this only with a text that is not empty.
QString ClientesSearchPattern(const QString& text)
{
    QString words = text.trimmed();
    static const QRegularExpression blanks(QStringLiteral("[\\s*]"));
    words.replace(blanks, QStringLiteral("%"));
    return u'%' + words + u'%';
}

void TqzVE010Base::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Clientes"));
    dcClientes = CreateDataComponent<TdcClientes>(this, MainConnection());
    DesignQueryMaker()->Sources.Add(dcClientes);
    QueryMaker()->SetConnection(MainConnection());
    QueryMaker()->Sources.Add(dcClientes);
    TkxInputField* estatus = Options().Add(kClientesEstatus, kClientesEstatus, ifList);
    estatus->GetItems() = QStringList{QStringLiteral("Solo Activos"), QStringLiteral("Todos")};
    // The value is the position in the list above: 0 is "Solo Activos". BuildQuery tests for that
    // number, so the order of the two texts matters.
    estatus->SetValue(0);
    QMenu* menu = AddMenu(QStringLiteral("Cliente"), QStringLiteral("mnuCliente"));
    AddAction(QStringLiteral("Ficha"), menu, 0, QStringLiteral("actFicha"), QString(), [this] { Ficha(); });
    AddAction(QStringLiteral("Explorar"), menu, 0, QStringLiteral("actExplorar"), QString(), [this] { Explorar(); });
}

void TqzVE010Base::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Codigo", "Nombre", "Responsable", "Poblacion", "Telefono1", "Telefono2", "NombreFiscal"})
        design.Columns.Add(kClientesTable, QString::fromLatin1(f));
    // These filters name fields but carry no condition yet; BuildQuery copies whatever Expression
    // each one has been given by then.
    for (const char* f : {"Codigo", "Nombre", "NombreFiscal", "Responsable", "Poblacion"})
        design.Filters.Add(kClientesTable, QString::fromLatin1(f));
    design.Order.Add(kClientesTable, QStringLiteral("Nombre"));
}

// A code handed in through LocateValue comes first: the text, the view's filters and Estatus are
// then ignored, so an inactive customer can still be located. Without one, simple mode uses the
// quick text and the other mode the view's filters. The limit to the user's own agent stands after
// both branches, so it applies whichever was taken.
void TqzVE010Base::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    const TkxDialect& dialect = design.Dialect();
    q.Company = CurrentCompany();
    q.SQLParams.clear();
    q.ResultFields.Clear();
    q.ResultFields.Add(kClientesTable, QStringLiteral("Codigo"));
    // The filter has no table or field and its expression is taken as SQL. Text typed by the user
    // must therefore not be put in it: only parameter names go here, and the values go into
    // SQLParams.
    const auto sqlFilter = [&q](const QString& expression) {
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = expression;
    };
    const QString text = edtTexto->text().trimmed();
    if (!LocateValue().IsEmpty()) {
        // The code handed in, bound.
        sqlFilter(QStringLiteral("Clientes.Codigo = :") + kClientesCodeParam);
        q.SQLParams.append({kClientesCodeParam, Variant(static_cast<long long>(LocateValue().ToString().trimmed().toLongLong()))});
    } else {
        if (SimpleMode()) {
            // One to nine digits count as a code, at most 999999999, which fits a 32-bit integer.
            // "00123" finds customer 123, while a ten-digit number is searched as text.
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
            if (digits.match(text).hasMatch()) {
                sqlFilter(QStringLiteral("Clientes.Codigo = :") + kClientesCodeParam);
                q.SQLParams.append({kClientesCodeParam, Variant(static_cast<long long>(text.toLongLong()))});
            } else if (!text.isEmpty()) {
                QStringList fields{QStringLiteral("Nombre"), QStringLiteral("NombreFiscal"), QStringLiteral("Poblacion"),
                                   QStringLiteral("Responsable"), QStringLiteral("Alias")};
                if (text.size() > 5) fields << QStringLiteral("NIF");
                QStringList parts;
                // The fields all compare with the same named parameter, so the pattern is bound
                // once however many of them are joined by OR.
                for (const QString& field : fields) parts << dialect.LikeCI(kClientesTable + u'.' + field, u':' + kClientesPatternParam);
                sqlFilter(parts.join(QStringLiteral(" OR ")));
                q.SQLParams.append({kClientesPatternParam, Variant(ClientesSearchPattern(text))});
            }
        } else {
            for (int i = 0; i < design.Filters.Count(); ++i) {
                const TkxQueryFilter* f = design.Filters.Items(i);
                q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
            }
        }
        const TkxInputField* estatus = Options().FindByName(kClientesEstatus);
        // The empty option is ruled out before the number is read, so that it does not pass for 0.
        // Without a value, inactive customers are included.
        if (estatus && !estatus->GetValue().IsEmpty() && estatus->GetValue().ToInt() == 0)
            sqlFilter(QStringLiteral("Clientes.Estatus = 0"));
        // Prospects have negative codes.
        sqlFilter(QStringLiteral("Clientes.Codigo >= 0"));
    }
    // A user limited to his own sales agent's customers, in every mode.
    if (Session().CRMOwnCustomersOnly) {
        sqlFilter(dialect.EqualsCI(QStringLiteral("Clientes.Vendedor"), u':' + kClientesAgentParam));
        q.SQLParams.append({kClientesAgentParam, Variant(Session().UserSalesAgent)});
    }
    // Columns and order are emptied before the view's are copied, otherwise a second search would
    // repeat them.
    q.Columns.Clear();
    q.Order.Clear();
    for (int i = 0; i < design.Columns.Count(); ++i)
        q.Columns.Add(design.Columns.Items(i)->TableName, design.Columns.Items(i)->FieldName);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.Prepare();
    q.Open();
}

void TqzVE010Base::SelectRecord()
{
    if (!ResultOpen()) return;
    if (MultiSelect() || Link().Mode() == QStringLiteral("LOOKUP") || Link().Mode() == QStringLiteral("MS")) {
        const QString keys = ReturnSelectedKeys();
        // A bar means that several rows were selected. "12" goes back as the number 12 with kind
        // "PK"; "12|15" cannot be read as one number and is marked "MS".
        if (keys.contains(u'|')) {
            Link().SetResultKind(QStringLiteral("MS"));
        } else {
            Link().ResultValue = Variant(static_cast<long long>(keys.toLongLong()));
            Link().SetResultKind(QStringLiteral("PK"));
        }
        SetModalResult(mrOk);
        return;
    }
    Ficha();
}

// The result is Null and not 0 when there is no grid, data set or row, because 0 passes the
// search's own test for a customer code.
Variant TqzVE010Base::CurrentCode() const
{
    TDataSet* ds = gridQuery ? gridQuery->DataSet() : nullptr;
    if (!ds || ds->IsEmpty()) return Variant();
    return Variant(static_cast<long long>(ds->FieldByName(QStringLiteral("Codigo"))->AsInteger()));
}

void TqzVE010Base::Ficha()
{
    if (!ResultOpen()) return;
    TkxModuleForm* card = CreateModule(QStringLiteral("TqzVE002"));
    card->Link().InputValue = CurrentCode();
    card->Link().SetInputKind(QStringLiteral("PK"));
    card->ShowModule();
}

void TqzVE010Base::Explorar()
{
    if (!ResultOpen()) return;
    TkxHourglass wait;
    auto* explorer = dynamic_cast<TqzVE015*>(CreateModule(QStringLiteral("TqzVE015")));
    if (!explorer) return;
    explorer->SetFiltroCliente(CurrentCode().ToString());
    explorer->ShowModule();
    // Setting the filter does not run the explorer, so this call is what fills its grid, and it
    // must follow SetFiltroCliente.
    explorer->RefreshData();
}

void TqzVE010::mfOnCreate()
{
    TqzVE010Base::mfOnCreate();
    AddSelectMenu();
}

} // namespace sales
