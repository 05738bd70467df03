// Client datasets: an in-memory table with the dataset library's plain
// field classes, declared in code, that can be kept in a record-set file.
// The tax-agency record sets derive from it, and the tax-agency library
// links this unit too, so it uses nothing but the dataset model and the
// database driver layer.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <utility>

class TDataSet;
class TStringField;
class TBCDField;
class TIntegerField;
class TLargeintField;
class TSmallintField;
class TDateField;
class TDateTimeField;

class TkxClientDataSet : public QObject {
public:
    // Creates the dataset; component and dataset take the same name. The
    // fields are declared by Initialize() (C++ cannot call the subclass's
    // DefineFields from here): use CreateClientDataSet.
    TkxClientDataSet(QObject* owner, const QString& name = QString());
    ~TkxClientDataSet() override;

    // Construction steps that call the subclass: Rebuild.
    void Initialize();

    // The dataset; nullptr once it was freed from outside.
    TDataSet* DataSet() const;

    // Closes the dataset, declares the fields again and reopens it, when it
    // was open, as an empty table of the current field list. A field declared
    // again with the same name and class keeps its object; fields no longer
    // declared are freed. Does nothing when the dataset is gone.
    void Rebuild();

    // --- field makers: the plain field class, owned by the dataset, named and
    // attached to it (freed again when attaching fails). A size of 0 raises
    // EkxException "<name>: No se ha indicado la longitud del campo".
    TStringField* AddStringField(const QString& name, int size);
    TBCDField* AddBCDField(const QString& name);
    TIntegerField* AddIntegerField(const QString& name);
    TLargeintField* AddLargeintField(const QString& name);
    TSmallintField* AddSmallintField(const QString& name);
    TDateField* AddDateField(const QString& name);
    TDateTimeField* AddDateTimeField(const QString& name);

    // --- the record-set file: one SQLite file with one table "RecordSet",
    // a typed column per data field, nulls kept.
    // Writes the records of the open dataset (a pending edit is posted
    // first). The file is written under a temporary name in the same folder
    // and then renamed over the old one, so that readers see either the old
    // file or the whole new one.
    void SaveToFile(const QString& path);
    // Replaces the records with those of the file and opens the dataset.
    // Columns are matched to fields by name; columns without a field are
    // ignored and fields without a column stay null. On failure the dataset
    // is left as it was.
    void LoadFromFile(const QString& path);

protected:
    // Declares the fields with the makers above; empty in the base.
    virtual void DefineFields() {}

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Creates a client dataset of class T and declares its fields. When the
// declaration fails the component is freed and the error goes on.
template <class T, class... Args>
T* CreateClientDataSet(QObject* owner, const QString& name = QString(), Args&&... args)
{
    std::unique_ptr<T> cds(new T(owner, name, std::forward<Args>(args)...));
    cds->Initialize();
    return cds.release();
}
