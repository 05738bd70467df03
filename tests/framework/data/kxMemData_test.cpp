/*
 * Checks TkxMemoryDataComponent, which holds an in-memory dataset whose fields a subclass declares
 * in DefineFields. The tests use one subclass with valid fields and one whose declaration fails
 * half way. Ownership is split: the dataset is a child of the component, while the fields are
 * children of the component's owner. Many tests therefore look at the owner's children or hold
 * QPointers, to see what stays and what goes when a declaration fails, the fields are rebuilt or
 * an object is deleted.
 */
#include "framework/data/kxMemData.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A stock summary: code, description, quantity, amount, date; with
// WithNotes a notes column after the amount.
class TdsStock : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

    // Read each time the fields are declared, so a change takes effect only with the next
    // RebuildFields.
    bool WithNotes = false;
    // Counts the runs of DefineFields, which lets a test see that a rebuild did nothing.
    int Declarations = 0;
    // These pointers own nothing and are assigned again on every declaration, so after a rebuild
    // they name the current fields.
    TkxIntegerField* Code = nullptr;
    TkxStringField* Description = nullptr;
    TkxBCDField* Amount = nullptr;

protected:
    void DefineFields() override
    {
        ++Declarations;
        Code = AddIntegerField(QStringLiteral("Codigo"));
        Description = AddStringField(QStringLiteral("Descripcion"), 40);
        Description->SetDisplayLabel(QStringLiteral("Descripción"));
        AddSmallintField(QStringLiteral("Almacen"));
        AddLargeintField(QStringLiteral("Unidades"));
        AddFloatField(QStringLiteral("Peso"));
        Amount = AddBCDField(QStringLiteral("Importe"));
        // Declared before the date on purpose: on a rebuild the new field has to be placed between
        // two existing ones, not added at the end.
        if (WithNotes) AddStringField(QStringLiteral("Notas"), 200);
        AddDateTimeField(QStringLiteral("Fecha"));
    }
};

// Declares a string field without a size after a valid field.
class TdsBroken : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        // The valid field comes first so that something already exists when the next line throws.
        AddIntegerField(QStringLiteral("Codigo"));
        AddStringField(QStringLiteral("Nombre"), 0);
    }
};

QStringList FieldNames(const TDataSet* ds)
{
    QStringList names;
    for (const TField* f : ds->Fields()) names << f->FieldName();
    return names;
}

// Needs an open dataset. The amount is SQL text with a decimal point and must be readable as
// money, because the result is dereferenced at once. The fields not named here are left unset.
void AddRow(TDataSet* ds, int code, const QString& text, const char* amount)
{
    ds->Append();
    ds->FieldByName(QStringLiteral("Codigo"))->SetValue(code);
    ds->FieldByName(QStringLiteral("Descripcion"))->SetAsString(text);
    ds->FieldByName(QStringLiteral("Importe"))->SetValue(*Money::FromSqlText(QString::fromLatin1(amount)));
    ds->Post();
}

class MemData : public ::testing::Test {
protected:
    // Declared before stock, whose initializer takes its address. Each test has a fixture of its
    // own and so starts with a new, closed dataset.
    QObject owner;
    TdsStock* stock = CreateMemoryDataComponent<TdsStock>(&owner, QStringLiteral("dsStock"));
};

} // namespace

TEST_F(MemData, DeclaresFrameworkFieldsOwnedByTheOwner)
{
    TkxMemoryDataSet* ds = stock->DataSet();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(stock->objectName(), QStringLiteral("dsStock"));
    EXPECT_EQ(ds->Name(), QStringLiteral("dsStock"));
    EXPECT_EQ(ds->parent(), stock);
    EXPECT_FALSE(ds->Active());
    // The fields are there before the dataset is opened, in the order of their declaration.
    EXPECT_EQ(FieldNames(ds), QStringList({"Codigo", "Descripcion", "Almacen", "Unidades", "Peso", "Importe", "Fecha"}));

    const struct {
        const char* name;
        TFieldType type;
    } cases[] = {
        {"Codigo", TFieldType::Integer}, {"Descripcion", TFieldType::String}, {"Almacen", TFieldType::Smallint},
        {"Unidades", TFieldType::Largeint}, {"Peso", TFieldType::Float}, {"Importe", TFieldType::BCD},
        {"Fecha", TFieldType::DateTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TField* f = ds->FieldByName(QString::fromLatin1(c.name));
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->parent(), &owner);
        // Framework fields carry their annex.
        EXPECT_NE(GetFieldAnnex(f), nullptr);
    }
    EXPECT_EQ(stock->Description->Size(), 40);
}

TEST_F(MemData, WorksAsAMemoryTable)
{
    TkxMemoryDataSet* ds = stock->DataSet();
    ds->Open();
    AddRow(ds, 3, QStringLiteral("Tornillo"), "1.5");
    AddRow(ds, 1, QStringLiteral("Ñandú"), "10.1234");
    AddRow(ds, 2, QStringLiteral("Arandela"), "-7");
    EXPECT_EQ(ds->RecordCount(), 3);

    ds->SortBy(QStringLiteral("Codigo"));
    // The rows went in as 3, 1, 2. After sorting, the current row is the first one, code 1 with
    // the amount 10.1234, whose four decimals must survive.
    EXPECT_EQ(stock->Code->AsInteger(), 1);
    EXPECT_EQ(stock->Amount->AsCurrency(), *Money::FromSqlText(u"10.1234"));

    // Moves to the row with code 3, which the edit and the deletion below then act on.
    ASSERT_TRUE(ds->Locate(QStringLiteral("Descripcion"), QStringLiteral("tornillo"), loCaseInsensitive));
    ds->Edit();
    // Text set on the field uses a decimal comma, unlike the SQL text: "2,25" is read as 2.25.
    stock->Amount->SetAsString(QStringLiteral("2,25"));
    ds->Post();
    EXPECT_EQ(stock->Amount->AsCurrency(), *Money::FromSqlText(u"2.25"));

    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_FALSE(ds->Locate(QStringLiteral("Codigo"), 3));
}

TEST_F(MemData, StringFieldWithoutSizeCannotBeConstructed)
{
    // The fixture's own component and fields are already children here, so the lists are compared
    // instead of expecting an empty one.
    const QObjectList before = owner.children();
    try {
        CreateMemoryDataComponent<TdsBroken>(&owner, QStringLiteral("dsBroken"));
        FAIL() << "no exception";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nombre: No se ha indicado la longitud del campo"));
    }
    // Nothing of the failed component (nor its integer field) stays with the owner.
    EXPECT_EQ(owner.children(), before);
}

TEST_F(MemData, AddFieldGivesTheExistingOrACalculatedField)
{
    TkxMemoryDataSet* ds = stock->DataSet();
    // The name is found without regard to case, and the existing BCD field comes back unchanged:
    // the type and size asked for do not count.
    EXPECT_EQ(stock->AddField(QStringLiteral("importe"), TFieldType::String, 10), stock->Amount);

    TField* label = stock->AddField(QStringLiteral("Etiqueta"), TFieldType::String, 30);
    EXPECT_TRUE(label->Calculated());
    EXPECT_EQ(label->Size(), 30);
    EXPECT_NE(dynamic_cast<TkxStringField*>(label), nullptr);
    EXPECT_EQ(label->parent(), &owner);
    EXPECT_EQ(label->DataSet(), ds);

    // The calculated field is filled by the dataset's calculation.
    ds->OnCalcFields = [&](TDataSet*) { label->SetAsString(u'#' + stock->Code->AsString()); };
    ds->Open();
    AddRow(ds, 7, QStringLiteral("Clavo"), "1");
    EXPECT_EQ(label->AsString(), QStringLiteral("#7"));

    try {
        stock->AddField(QStringLiteral("Raro"), TFieldType::Unknown);
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El campo 'Raro' es de tipo desconocido"));
    }
}

TEST_F(MemData, MakerFailureFreesTheNewField)
{
    // An open dataset takes no new field, so the next call fails and has to free the field it was
    // making.
    stock->DataSet()->Open();
    const QObjectList before = owner.children();
    EXPECT_THROW(stock->AddIntegerField(QStringLiteral("Extra")), EDatabaseError);
    EXPECT_EQ(owner.children(), before);
}

TEST_F(MemData, RebuildKeepsRedeclaredFieldsAndDropsTheOthers)
{
    TkxMemoryDataSet* ds = stock->DataSet();
    // A field that someone else attached stays, after the declared ones.
    auto* extra = new TIntegerField(&owner);
    // This field is unknown to DefineFields, so a rebuild must neither drop it nor put it among
    // the declared ones.
    extra->SetFieldName(QStringLiteral("Ajeno"));
    extra->SetDataSet(ds);
    TkxBCDField* amount = stock->Amount;
    // An unusual width serves as a mark. It would be lost if the rebuild made a new field or reset
    // the old one.
    amount->SetDisplayWidth(33);

    stock->WithNotes = true;
    stock->RebuildFields();
    EXPECT_EQ(FieldNames(ds),
              QStringList({"Codigo", "Descripcion", "Almacen", "Unidades", "Peso", "Importe", "Notas", "Fecha", "Ajeno"}));
    EXPECT_EQ(stock->Amount, amount);
    EXPECT_EQ(amount->DisplayWidth(), 33);

    // Becomes null when the field is deleted, which tells a deleted field from one that is only
    // detached.
    QPointer<TField> notes = ds->FieldByName(QStringLiteral("Notas"));
    ds->Open();
    AddRow(ds, 1, QStringLiteral("Tuerca"), "3");
    stock->WithNotes = false;
    // Rebuilding while open loses the row added above: the old records do not fit the new set of
    // fields.
    stock->RebuildFields();
    EXPECT_TRUE(notes.isNull());
    EXPECT_EQ(ds->FindField(QStringLiteral("Notas")), nullptr);
    // Open again, empty, over the current fields.
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 0);
    AddRow(ds, 2, QStringLiteral("Perno"), "4");
    // Reads through the component's own pointer, which shows that it still names a field of the
    // reopened dataset.
    EXPECT_EQ(stock->Description->AsString(), QStringLiteral("Perno"));
    // Seven declared fields take the indexes 0 to 6, so the foreign field ends at 7.
    EXPECT_EQ(extra->Index(), ds->Fields().size() - 1);
}

TEST_F(MemData, DataSetFreedFromOutsideIsForgotten)
{
    QPointer<TField> code = stock->Code;
    // Goes behind the component's back. It must notice the deletion and answer null instead of
    // keeping the old pointer.
    delete stock->DataSet();
    EXPECT_EQ(stock->DataSet(), nullptr);
    const int declarations = stock->Declarations;
    stock->RebuildFields();
    // Without a dataset the rebuild returns before declaring anything, so the counter does not
    // move.
    EXPECT_EQ(stock->Declarations, declarations);
    // The fields stay with their owner, detached.
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code->DataSet(), nullptr);
}

TEST_F(MemData, FieldsGoWithTheComponent)
{
    QPointer<TField> code = stock->Code;
    QPointer<TDataSet> ds = stock->DataSet();
    ds->Open();
    AddRow(ds, 1, QStringLiteral("Tuerca"), "3");
    // The fields are children of the owner and not of the component, so the component has to
    // delete them itself, here with the dataset still open and holding a row.
    delete stock;
    EXPECT_TRUE(ds.isNull());
    EXPECT_TRUE(code.isNull());
    EXPECT_TRUE(owner.children().isEmpty());
}
