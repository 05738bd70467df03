// Memory data components: an in-memory table declared in code the way a
// data component declares a database table. Lists that are not tables
// (notifications, summaries built by a process, the rows of a tax form)
// live in one.
#pragma once

#include "framework/data/kxDataSet.h"

#include <QObject>
#include <QString>
#include <memory>
#include <utility>

class TkxStringField;
class TkxBCDField;
class TkxDateTimeField;
class TkxFloatField;
class TkxIntegerField;
class TkxLargeintField;
class TkxSmallintField;

// The in-memory dataset: the dataset model already keeps appended records,
// edits, deletes, locates and sorts them; nothing is added here.
class TkxMemoryDataSet : public TDataSet {
public:
    explicit TkxMemoryDataSet(QObject* owner = nullptr) : TDataSet(owner) {}
};

// Owns one memory dataset and declares its fields in DefineFields. The
// fields are framework fields (with their annex) owned by the component's
// owner; they are freed with the component.
class TkxMemoryDataComponent : public QObject {
public:
    // Creates the dataset; component and dataset take the same name. The
    // fields are declared by Initialize() (C++ cannot call the subclass's
    // DefineFields from here): use CreateMemoryDataComponent.
    TkxMemoryDataComponent(QObject* owner, const QString& name = QString());
    ~TkxMemoryDataComponent() override;

    // Construction steps that call the subclass: RebuildFields.
    void Initialize();

    // The dataset; nullptr once it was freed from outside.
    TkxMemoryDataSet* DataSet() const;

    // Closes the dataset, declares the fields again and reopens it when it
    // was open (its records are dropped). A field declared again with the
    // same name and class keeps its object; fields no longer declared are
    // freed. Does nothing when the dataset is gone.
    void RebuildFields();

    // --- field makers: the framework field, named and attached to the dataset
    // (freed again when attaching fails). A size of 0 raises EkxException
    // "<name>: No se ha indicado la longitud del campo".
    TkxStringField* AddStringField(const QString& name, int size);
    TkxBCDField* AddBCDField(const QString& name);
    TkxDateTimeField* AddDateTimeField(const QString& name);
    TkxFloatField* AddFloatField(const QString& name);
    TkxIntegerField* AddIntegerField(const QString& name);
    TkxLargeintField* AddLargeintField(const QString& name);
    TkxSmallintField* AddSmallintField(const QString& name);
    // A data field like `model`: its name and type (a memo kept as a string
    // of `textSize` characters, as a string of no size is), caption, display
    // format and width, alignment and visibility. nullptr for a type the
    // table does not keep (pictures and other blobs).
    TField* AddFieldLike(const TField& model, int textSize = 255);
    // The dataset's field of that name, or a new calculated field of the
    // type (size applied to strings). A type without a field class raises
    // EDatabaseError "El campo '<name>' es de tipo desconocido".
    TField* AddField(const QString& name, TFieldType type, int size = 0);

protected:
    // Declares the fields with the makers above; empty in the base.
    virtual void DefineFields() {}

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Creates a memory data component of class T and declares its fields. When
// the declaration fails the component is freed and the error goes on.
template <class T, class... Args>
T* CreateMemoryDataComponent(QObject* owner, const QString& name = QString(), Args&&... args)
{
    std::unique_ptr<T> dc(new T(owner, name, std::forward<Args>(args)...));
    dc->Initialize();
    return dc.release();
}
