#include "framework/data/kxClientDataSet.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDeclaredFields_p.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kNoFieldSize = QStringLiteral(": No se ha indicado la longitud del campo");
const QString kCannotSave = QStringLiteral("No se puede guardar el fichero \"%1\": %2");
const QString kCannotLoad = QStringLiteral("No se puede leer el fichero \"%1\": %2");
const QString kFileMissing = QStringLiteral("el fichero no existe");
const QString kClosedDataSet = QStringLiteral("%1: no se puede hacer esta operación con los datos cerrados.");
// Name of the one table of a record-set file, and the schema name under
// which the file is attached to the working connection.
const QString kTable = QStringLiteral("RecordSet");
const QString kSchema = QStringLiteral("rs");

// The client dataset proper: the dataset model, able to open over records
// read from a file without running the record events of each one.
class TClientDataSet final : public TDataSet {
public:
    using TDataSet::TDataSet;

    void OpenWith(std::vector<TRecord> records)
    {
        Close();
        m_loaded = std::move(records);
        try {
            Open();
        } catch (...) {
            m_loaded.clear();
            throw;
        }
    }

protected:
    void InternalOpen() override
    {
        m_records = std::move(m_loaded);
        m_loaded.clear();
    }

private:
    std::vector<TRecord> m_loaded;
};

// The data fields (those kept in a record): the dataset places their values
// first in a record, in field order.
QList<TField*> DataFields(const TDataSet* ds)
{
    QList<TField*> out;
    for (TField* f : ds->Fields())
        if (!f->Calculated()) out.append(f);
    return out;
}

// A value read from a file in the form the field keeps it.
Variant ToFieldValue(const TField* f, const Variant& v)
{
    if (v.IsEmpty()) return Variant::Null();
    switch (f->DataType()) {
    case TFieldType::String:
    case TFieldType::Memo: return v.Type() == TVarType::String ? v : Variant(v.ToString());
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::Largeint:
    case TFieldType::AutoInc: return Variant(static_cast<long long>(v.ToInt64()));
    case TFieldType::Boolean: return v.ToBool();
    case TFieldType::Float:
    case TFieldType::Currency: return v.ToDouble();
    case TFieldType::BCD: return v.ToMoney();
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: {
        QDateTime dt = v.ToDateTime();
        if (!dt.isValid()) return Variant::Null();
        if (f->DataType() == TFieldType::Date) dt.setTime(QTime(0, 0));
        return dt;
    }
    case TFieldType::Blob: return v.ToBlob();
    case TFieldType::Unknown: break;
    }
    return v;
}

// A private in-memory connection with the file attached as kSchema.
std::unique_ptr<TkxDbDriver> AttachFile(const QString& file)
{
    std::unique_ptr<TkxDbDriver> driver = CreateSQLiteDriver();
    TkxConnectParams params;
    params.Database = QStringLiteral(":memory:");
    driver->Open(params);
    // The path travels as a parameter, never inside the SQL text.
    std::unique_ptr<TkxDbStatement> attach = driver->Prepare(QStringLiteral("ATTACH DATABASE ?1 AS ") + kSchema);
    attach->Bind(0, file);
    attach->Execute();
    return driver;
}

void WriteFile(const QString& file, const TDataSet* ds, const QList<TField*>& fields)
{
    const TkxDialect& dialect = SQLiteDialect();
    std::unique_ptr<TkxDbDriver> driver = AttachFile(file);
    // A self-contained file (no write-ahead log beside it), on disk before it is renamed.
    driver->ExecScript(QStringLiteral("PRAGMA %1.journal_mode = DELETE; PRAGMA %1.synchronous = FULL").arg(kSchema));
    QStringList columns, names, placeholders;
    for (int k = 0; k < fields.size(); ++k) {
        const QString name = dialect.QuoteIdentifier(fields[k]->FieldName());
        names.append(name);
        columns.append(name + u' ' + dialect.ColumnType(fields[k]->DataType(), fields[k]->Size()));
        placeholders.append(dialect.Placeholder(k + 1));
    }
    driver->ExecScript(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(kSchema, kTable, columns.join(QStringLiteral(", "))));
    driver->Begin();
    {
        std::unique_ptr<TkxDbStatement> insert = driver->Prepare(
            QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                .arg(kSchema, kTable, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))));
        // Each value bound where it is kept, without a copy.
        const Variant null = Variant::Null();
        std::vector<int> indexes;
        for (const TField* f : fields) indexes.push_back(f->Index());
        for (int r = 0; r < ds->RecordCount(); ++r) {
            const TRowValues& values = ds->RecordValues(r);
            for (int k = 0; k < fields.size(); ++k) {
                const int index = indexes[k];
                const Variant& v = index >= 0 && index < static_cast<int>(values.size()) ? values[index] : null;
                insert->Bind(k, v.IsUnassigned() ? null : v);
            }
            insert->Execute();
        }
    }
    driver->Commit();
    driver->ExecScript(QStringLiteral("DETACH DATABASE ") + kSchema);
    driver->Close();
}

std::vector<TRecord> ReadFile(const QString& file, const QList<TField*>& fields)
{
    std::unique_ptr<TkxDbDriver> driver = AttachFile(file);
    driver->ExecScript(QStringLiteral("PRAGMA query_only = ON"));
    std::vector<TRecord> records;
    std::unique_ptr<TkxDbStatement> select = driver->Prepare(QStringLiteral("SELECT * FROM %1.%2").arg(kSchema, kTable));
    select->Execute();
    // Position among the data fields of each column; -1 for a column without a field.
    std::vector<int> target(select->ColumnCount(), -1);
    for (int c = 0; c < select->ColumnCount(); ++c) {
        for (int k = 0; k < fields.size(); ++k) {
            if (fields[k]->FieldName().compare(select->Column(c).Name, Qt::CaseInsensitive) == 0) {
                target[c] = k;
                break;
            }
        }
    }
    while (select->Next()) {
        TRecord rec;
        rec.Values.assign(fields.size(), Variant::Null());
        for (int c = 0; c < static_cast<int>(target.size()); ++c)
            if (target[c] >= 0) rec.Values[target[c]] = ToFieldValue(fields[target[c]], select->Value(c));
        records.push_back(std::move(rec));
    }
    return records;
}

// Owner of new fields: the dataset; the component once the dataset is gone.
QObject* FieldOwner(QObject* component, TDataSet* ds)
{
    return ds ? static_cast<QObject*>(ds) : component;
}

} // namespace

struct TkxClientDataSet::Private {
    QPointer<TClientDataSet> dataSet;
    TkxDeclaredFields fields;
};

TkxClientDataSet::TkxClientDataSet(QObject* owner, const QString& name) : QObject(owner), d(std::make_unique<Private>())
{
    setObjectName(name);
    d->dataSet = new TClientDataSet(this);
    d->dataSet->setObjectName(name);
    d->dataSet->SetName(name);
}

TkxClientDataSet::~TkxClientDataSet()
{
    // The fields are the dataset's: they go with it.
    delete d->dataSet.data();
}

void TkxClientDataSet::Initialize()
{
    Rebuild();
}

TDataSet* TkxClientDataSet::DataSet() const
{
    return d->dataSet.data();
}

void TkxClientDataSet::Rebuild()
{
    // Closing drops the records: opening again gives the empty table.
    d->fields.Redeclare(d->dataSet, [this] { DefineFields(); });
}

TStringField* TkxClientDataSet::AddStringField(const QString& name, int size)
{
    if (size == 0) throw EkxException(name + kNoFieldSize);
    TClientDataSet* ds = d->dataSet.data();
    TStringField* f =
        d->fields.Make<TStringField>(ds, name, [owner = FieldOwner(this, ds)] { return new TStringField(owner); });
    f->SetSize(size);
    return f;
}

TBCDField* TkxClientDataSet::AddBCDField(const QString& name)
{
    TClientDataSet* ds = d->dataSet.data();
    return d->fields.Make<TBCDField>(ds, name, [owner = FieldOwner(this, ds)] { return new TBCDField(owner); });
}

TIntegerField* TkxClientDataSet::AddIntegerField(const QString& name)
{
    TClientDataSet* ds = d->dataSet.data();
    return d->fields.Make<TIntegerField>(ds, name, [owner = FieldOwner(this, ds)] { return new TIntegerField(owner); });
}

TLargeintField* TkxClientDataSet::AddLargeintField(const QString& name)
{
    TClientDataSet* ds = d->dataSet.data();
    return d->fields.Make<TLargeintField>(ds, name, [owner = FieldOwner(this, ds)] { return new TLargeintField(owner); });
}

TSmallintField* TkxClientDataSet::AddSmallintField(const QString& name)
{
    TClientDataSet* ds = d->dataSet.data();
    return d->fields.Make<TSmallintField>(ds, name, [owner = FieldOwner(this, ds)] { return new TSmallintField(owner); });
}

TDateField* TkxClientDataSet::AddDateField(const QString& name)
{
    TClientDataSet* ds = d->dataSet.data();
    return d->fields.Make<TDateField>(ds, name, [owner = FieldOwner(this, ds)] { return new TDateField(owner); });
}

TDateTimeField* TkxClientDataSet::AddDateTimeField(const QString& name)
{
    TClientDataSet* ds = d->dataSet.data();
    return d->fields.Make<TDateTimeField>(ds, name, [owner = FieldOwner(this, ds)] { return new TDateTimeField(owner); });
}

void TkxClientDataSet::SaveToFile(const QString& path)
{
    TClientDataSet* ds = d->dataSet.data();
    if (!ds || !ds->Active()) throw EDatabaseError(kClosedDataSet.arg(objectName()));
    ds->CheckBrowseMode();
    const QFileInfo target(path);
    const QString finalPath = target.absoluteFilePath();
    // A new file beside the old one; removed again unless it takes the old one's place.
    QTemporaryFile temp(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) throw EDatabaseError(kCannotSave.arg(path, temp.errorString()));
    temp.close();
    const QString tempPath = temp.fileName();
    try {
        WriteFile(tempPath, ds, DataFields(ds));
    } catch (const EkxBase& e) {
        throw EDatabaseError(kCannotSave.arg(path, e.Message()));
    }
    // The new file takes the permissions of the one it replaces; a new one
    // is readable by all and writable by its owner, as files usually are.
    QFile::setPermissions(tempPath, target.exists() ? QFile::permissions(finalPath)
                                                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                          QFile::ReadOther);
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(finalPath).constData()) != 0)
        throw EDatabaseError(kCannotSave.arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false);
}

void TkxClientDataSet::LoadFromFile(const QString& path)
{
    TClientDataSet* ds = d->dataSet.data();
    if (!ds) throw EDatabaseError(kClosedDataSet.arg(objectName()));
    // Attaching a missing file would create it.
    if (!QFileInfo(path).isFile()) throw EDatabaseError(kCannotLoad.arg(path, kFileMissing));
    std::vector<TRecord> records;
    try {
        records = ReadFile(QFileInfo(path).absoluteFilePath(), DataFields(ds));
    } catch (const EkxBase& e) {
        throw EDatabaseError(kCannotLoad.arg(path, e.Message()));
    }
    ds->OpenWith(std::move(records));
}
