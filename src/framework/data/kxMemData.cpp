/*
 * Gives tables declared in code their in-memory dataset and its fields. A rebuild runs the
 * subclass's DefineFields, which calls the makers; these attach each field to the component's
 * dataset and record it in one list of declared fields, through which fields are later redeclared
 * and freed. The dataset can be deleted from outside, so it is held by a pointer that turns null
 * by itself.
 */
#include "framework/data/kxMemData.h"

#include "framework/data/kxDeclaredFields_p.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"

#include <QPointer>

namespace {

const QString kNoFieldSize = QStringLiteral(": No se ha indicado la longitud del campo");
const QString kUnknownFieldType = QStringLiteral("El campo '%1' es de tipo desconocido");

// The framework field class of a type; nullptr for a type without one.
TField* CreateFieldOfType(QObject* owner, TFieldType type)
{
    // Without a default branch, a compiler that checks switches over enums can point out a type
    // added later. Float and Currency, like Date and DateTime, share a class and are told apart by
    // the type passed on.
    switch (type) {
    case TFieldType::String: return new TkxStringField(owner);
    case TFieldType::Smallint: return new TkxSmallintField(owner);
    case TFieldType::Integer: return new TkxIntegerField(owner);
    case TFieldType::Word: return new TkxWordField(owner);
    case TFieldType::Largeint: return new TkxLargeintField(owner);
    case TFieldType::AutoInc: return new TkxAutoIncField(owner);
    case TFieldType::Boolean: return new TBooleanField(owner);
    case TFieldType::Float:
    case TFieldType::Currency: return new TkxFloatField(owner, type);
    case TFieldType::BCD: return new TkxBCDField(owner);
    case TFieldType::Date:
    case TFieldType::DateTime: return new TkxDateTimeField(owner, type);
    case TFieldType::Time: return new TkxTimeField(owner);
    case TFieldType::Memo: return new TkxMemoField(owner);
    case TFieldType::Blob: return new TkxBlobField(owner);
    case TFieldType::Unknown: break;
    }
    return nullptr;
}

} // namespace

struct TkxMemoryDataComponent::Private {
    QPointer<TkxMemoryDataSet> dataSet;
    TkxDeclaredFields fields;
};

TkxMemoryDataComponent::TkxMemoryDataComponent(QObject* owner, const QString& name)
    : QObject(owner), d(std::make_unique<Private>())
{
    setObjectName(name);
    // As a child of the component it would be freed by Qt, but only in the QObject destructor,
    // when the field list is already gone; the destructor below deletes it earlier.
    d->dataSet = new TkxMemoryDataSet(this);
    d->dataSet->setObjectName(name);
    d->dataSet->SetName(name);
}

TkxMemoryDataComponent::~TkxMemoryDataComponent()
{
    // The dataset first, so that no field leaves an open dataset behind.
    delete d->dataSet.data();
    // The fields normally belong to the component's owner and would outlive the component without
    // this call.
    d->fields.FreeAll();
}

void TkxMemoryDataComponent::Initialize()
{
    RebuildFields();
}

TkxMemoryDataSet* TkxMemoryDataComponent::DataSet() const
{
    return d->dataSet.data();
}

void TkxMemoryDataComponent::RebuildFields()
{
    // DefineFields runs again on each rebuild, so an override must declare the full set each time:
    // what it leaves out is freed.
    d->fields.Redeclare(d->dataSet, [this] { DefineFields(); });
}

namespace {

// Owner of the fields: the component's owner, the component itself without one.
QObject* FieldOwner(QObject* component)
{
    return component->parent() ? component->parent() : component;
}

} // namespace

TkxStringField* TkxMemoryDataComponent::AddStringField(const QString& name, int size)
{
    if (size == 0) throw EkxException(name + kNoFieldSize);
    TkxStringField* f = d->fields.Make<TkxStringField>(d->dataSet.data(), name,
                                                       [this] { return new TkxStringField(FieldOwner(this)); });
    // Set on whatever Make returns, so a field object kept from an earlier declaration gets the
    // new length too.
    f->SetSize(size);
    return f;
}

TkxBCDField* TkxMemoryDataComponent::AddBCDField(const QString& name)
{
    return d->fields.Make<TkxBCDField>(d->dataSet.data(), name, [this] { return new TkxBCDField(FieldOwner(this)); });
}

TkxDateTimeField* TkxMemoryDataComponent::AddDateTimeField(const QString& name)
{
    return d->fields.Make<TkxDateTimeField>(d->dataSet.data(), name,
                                            [this] { return new TkxDateTimeField(FieldOwner(this)); });
}

TkxFloatField* TkxMemoryDataComponent::AddFloatField(const QString& name)
{
    return d->fields.Make<TkxFloatField>(d->dataSet.data(), name,
                                         [this] { return new TkxFloatField(FieldOwner(this)); });
}

TkxIntegerField* TkxMemoryDataComponent::AddIntegerField(const QString& name)
{
    return d->fields.Make<TkxIntegerField>(d->dataSet.data(), name,
                                           [this] { return new TkxIntegerField(FieldOwner(this)); });
}

TkxLargeintField* TkxMemoryDataComponent::AddLargeintField(const QString& name)
{
    return d->fields.Make<TkxLargeintField>(d->dataSet.data(), name,
                                            [this] { return new TkxLargeintField(FieldOwner(this)); });
}

TField* TkxMemoryDataComponent::AddFieldLike(const TField& model, int textSize)
{
    const QString& name = model.FieldName();
    TField* f = nullptr;
    // Several types fold into the makers at hand, so the copy's type can differ from the model's:
    // Boolean becomes Smallint, AutoInc becomes Integer and Currency becomes BCD.
    switch (model.DataType()) {
    case TFieldType::String:
    // A String of size 40 stays at 40; a Memo reporting size 0 takes textSize, 255 unless the
    // caller passes another. If textSize is 0 as well, AddStringField raises its length error.
    case TFieldType::Memo: f = AddStringField(name, model.Size() > 0 ? model.Size() : textSize); break;
    case TFieldType::Smallint:
    case TFieldType::Boolean: f = AddSmallintField(name); break;
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc: f = AddIntegerField(name); break;
    case TFieldType::Largeint: f = AddLargeintField(name); break;
    case TFieldType::Float: f = AddFloatField(name); break;
    case TFieldType::Currency:
    case TFieldType::BCD: f = AddBCDField(name); break;
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: f = AddDateTimeField(name); break;
    default: return nullptr;
    }
    f->SetDisplayLabel(model.DisplayLabel());
    f->SetDisplayFormat(model.DisplayFormat());
    // Only a width set on the model is copied; otherwise the copy keeps its own default.
    if (model.DisplayWidthSet()) f->SetDisplayWidth(model.DisplayWidth());
    f->SetAlignment(model.Alignment());
    f->SetVisible(model.Visible());
    return f;
}

TkxSmallintField* TkxMemoryDataComponent::AddSmallintField(const QString& name)
{
    return d->fields.Make<TkxSmallintField>(d->dataSet.data(), name,
                                            [this] { return new TkxSmallintField(FieldOwner(this)); });
}

TField* TkxMemoryDataComponent::AddField(const QString& name, TFieldType type, int size)
{
    TkxMemoryDataSet* ds = d->dataSet.data();
    // A name already in the dataset wins: that field comes back as it is, and its type and size
    // are not compared with those asked for.
    if (ds)
        if (TField* existing = ds->FindField(name)) return existing;
    // The test keeps a spare of another kind or type from being reused under this name.
    TField* f = d->fields.TakeSpare(ds, name, [type](TField* s) { return s->Calculated() && s->DataType() == type; });
    if (!f) {
        // Held by unique_ptr until SetDataSet has succeeded, so an exception while attaching frees
        // the field; after that the list of declared fields keeps it.
        std::unique_ptr<TField> made(CreateFieldOfType(FieldOwner(this), type));
        if (!made) throw EDatabaseError(kUnknownFieldType.arg(name));
        made->SetFieldName(name);
        made->SetFieldKind(TFieldKind::Calculated);
        made->SetDataSet(ds);
        f = made.release();
        d->fields.Add(f);
    }
    if (type == TFieldType::String) f->SetSize(size);
    return f;
}
