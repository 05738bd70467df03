/*
 * Loads the base texts and their translations from one joined query into a memory table, and
 * writes single rows of it back to the database. Build reads the languages first, because they
 * decide the columns, and then folds the joined rows into one table row per Id. While it runs, the
 * building flag keeps the hooks set by AttachSaving from writing the loaded rows back.
 * SaveCurrentRow and DeleteCurrentRow act on the table's current row through two data components
 * that are created when first needed and then kept.
 */
#include "masters/qzTextos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/dmTextos.h"

namespace masters {

namespace {

// The memory table: its columns follow the languages it is given.
class TTablaTextos : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;
    // Has to be set before the fields are rebuilt, since DefineFields makes one column from each
    // code.
    QStringList Languages;

protected:
    void DefineFields() override
    {
        AddIntegerField(QStringLiteral("Id"));
        auto* texto = AddStringField(QStringLiteral("Texto"), 500);
        texto->SetRequired(true);
        for (const QString& code : Languages) {
            auto* f = AddStringField(code, 1000);
            f->SetDisplayLabel(code);
            f->SetDisplayWidth(25);
        }
        texto->SetDisplayLabel(QStringLiteral("Texto Base"));
        texto->SetDisplayWidth(40);
    }
};

// An empty text passes too. A sign or separator makes it fail, so "2024" is digits only and "12,5"
// is not.
bool OnlyDigits(const QString& text)
{
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

struct TqzTextos::Private {
    TkxConnection* connection = nullptr;
    // Open only while Build reads the language codes.
    TdcIdiomas* idiomas = nullptr;
    TTablaTextos* table = nullptr;
    // Created together with traducciones by the first save or delete, so testing this pointer
    // alone covers both.
    TdcTextos* textos = nullptr;
    TdcTextosIdiomas* traducciones = nullptr;
    // True while Build fills the table; the hooks of AttachSaving do nothing meanwhile.
    bool building = false;
};

TqzTextos::TqzTextos(QObject* owner, TkxConnection* connection) : QObject(owner), d(new Private)
{
    d->connection = connection ? connection : MainConnection();
    d->idiomas = CreateDataComponent<TdcIdiomas>(this, d->connection);
    d->idiomas->DisableControls();
    d->table = CreateMemoryDataComponent<TTablaTextos>(this, QStringLiteral("TablaTextos"));
    Build();
}

// Defined here, where Private is complete, as unique_ptr needs in order to delete it.
TqzTextos::~TqzTextos() = default;

TkxMemoryDataSet* TqzTextos::GetTable() const
{
    return d->table->DataSet();
}

const QStringList& TqzTextos::Languages() const
{
    return d->table->Languages;
}

void TqzTextos::Build()
{
    TkxMemoryDataSet* table = GetTable();
    table->DisableControls();
    d->building = true;
    // Restores the flag and the controls on every way out of Build, an exception from a query
    // included.
    struct Enable {
        TkxMemoryDataSet* t;
        bool& building;
        ~Enable()
        {
            building = false;
            t->EnableControls();
        }
    } enable{table, d->building};
    table->Close();
    QStringList languages;
    d->idiomas->SelectAll(QStringLiteral("Codigo"));
    for (d->idiomas->First(); !d->idiomas->Eof(); d->idiomas->Next())
        languages << d->idiomas->FieldByName(QStringLiteral("Codigo"))->AsString();
    d->idiomas->Close();
    d->table->Languages = languages;
    d->table->RebuildFields();
    table->Open();

    TkxQuery query;
    query.SetConnection(d->connection);
    // The left join keeps a base text without translations, as one row with a null Idioma.
    // Ordering by Id after TextoBase keeps the rows of one text together even when two base texts
    // are equal, and the grouping below depends on that.
    query.SetSQL({QStringLiteral("SELECT Id, TextoBase, Idioma, Texto"), QStringLiteral("FROM Textos"),
                  QStringLiteral("LEFT JOIN TextosIdiomas ON Textos.Id = TextosIdiomas.MasterId"),
                  QStringLiteral("ORDER BY Textos.TextoBase, Textos.Id")});
    query.Open();
    TField* id = query.FieldByName(QStringLiteral("Id"));
    TField* base = query.FieldByName(QStringLiteral("TextoBase"));
    TField* idioma = query.FieldByName(QStringLiteral("Idioma"));
    TField* texto = query.FieldByName(QStringLiteral("Texto"));
    bool pending = false;
    qint64 previous = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        const qint64 rowId = id->AsLargeInt();
        // A change of Id closes one table row and starts the next. Query rows with Ids 4, 4, 7
        // give two table rows: the first is posted when 7 arrives, the second after the loop. The
        // pending flag covers the first row, when there is nothing to post yet.
        if (!pending || rowId != previous) {
            if (pending) table->Post();
            table->Append();
            table->FieldByName(QStringLiteral("Id"))->SetAsInteger(static_cast<int>(rowId));
            table->FieldByName(QStringLiteral("Texto"))->SetAsString(base->AsString());
            pending = true;
            previous = rowId;
        }
        if (!idioma->IsNull() && !texto->AsString().trimmed().isEmpty()) {
            // A translation whose language has no column is passed over. The two name tests keep a
            // language code equal to "Id" or "Texto" from overwriting the row's key or its base
            // text.
            if (TField* column = table->FindField(idioma->AsString()); column && column->FieldName() != QLatin1String("Id") &&
                                                                       column->FieldName() != QLatin1String("Texto"))
                column->SetAsString(texto->AsString());
        }
    }
    // The last text has no following Id to close it; with an empty query there is nothing to post.
    if (pending) table->Post();
    query.Close();
    table->SortBy(QStringLiteral("Texto"));
    table->First();
}

void TqzTextos::AttachSaving()
{
    TkxMemoryDataSet* table = GetTable();
    // Runs before the post, so the Id that SaveCurrentRow puts in a new row is posted along with
    // the rest of it.
    table->BeforePost = [this](TDataSet*) {
        if (!d->building) SaveCurrentRow();
    };
    table->BeforeDelete = [this](TDataSet*) {
        if (!d->building) DeleteCurrentRow();
    };
}

void TqzTextos::SaveCurrentRow()
{
    TkxMemoryDataSet* table = GetTable();
    if (!d->textos) {
        d->textos = CreateDataComponent<TdcTextos>(this, d->connection);
        d->textos->DisableControls();
        d->traducciones = CreateDataComponent<TdcTextosIdiomas>(this, d->connection);
        d->traducciones->DisableControls();
    }
    TdcTextos* textos = d->textos;
    TdcTextosIdiomas* traducciones = d->traducciones;
    TField* idField = table->FieldByName(QStringLiteral("Id"));
    // The cleaned text goes to the database only; the memory row keeps what was typed.
    const QString t = CleanTextoBase(table->FieldByName(QStringLiteral("Texto"))->AsString());
    int id = idField->IsNull() ? 0 : idField->AsInteger();
    // A null Id marks a row that has not been stored in Textos yet.
    const bool isNew = idField->IsNull();
    RunInTransaction(*d->connection, [&] {
        if (isNew) {
            // Opens the component (no row has the number 0) to append to it.
            textos->SelectByPK(Variant(0));
            textos->Append();
            try {
                textos->FieldByName(QStringLiteral("TextoBase"))->SetAsString(t);
                textos->Post();
            } catch (...) {
                // Leaves the insert state, so that the component, which is kept for later saves,
                // can be used again after the error.
                textos->Cancel();
                throw;
            }
            // Read back after the post, because the translations below need the new number as
            // their MasterId.
            id = textos->FieldByName(QStringLiteral("Id"))->AsInteger();
        } else {
            textos->SelectByPKOrRaise(Variant(id));
            // The comparison respects case, so changing "total" to "Total" is stored, while an
            // unchanged text causes no write.
            if (textos->FieldByName(QStringLiteral("TextoBase"))->AsString() != t) {
                textos->Edit();
                textos->FieldByName(QStringLiteral("TextoBase"))->SetAsString(t);
                textos->Post();
            }
        }
        for (const QString& code : Languages()) {
            const QString v = CleanTextoBase(table->FieldByName(code)->AsString());
            // The key is the pair of base text number and language code, in that order.
            const bool exists = traducciones->SelectByPK(Variant(VariantList{Variant(id), Variant(code)}));
            try {
                if (!v.isEmpty()) {
                    if (exists) {
                        if (traducciones->FieldByName(QStringLiteral("Texto"))->AsString() == v) continue;
                        traducciones->Edit();
                    } else {
                        traducciones->Append();
                        traducciones->FieldByName(QStringLiteral("MasterId"))->SetAsInteger(id);
                        traducciones->FieldByName(QStringLiteral("Idioma"))->SetAsString(code);
                    }
                    traducciones->FieldByName(QStringLiteral("Texto"))->SetAsString(v);
                    traducciones->Post();
                } else if (exists) {
                    traducciones->Delete();
                }
            } catch (...) {
                // A failure in the delete, or in the comparison, can come with no edit open, and
                // then there is nothing to cancel.
                if (traducciones->GetState() != TDataSetState::Browse) traducciones->Cancel();
                throw;
            }
        }
    });
    // Set only once the transaction has ended well. After an error the Id stays null, so the next
    // save adds the text again instead of looking for a number that was rolled back.
    if (isNew) idField->SetAsInteger(id);
}

void TqzTextos::DeleteCurrentRow()
{
    TField* idField = GetTable()->FieldByName(QStringLiteral("Id"));
    // A row that was never saved has nothing to delete in the database.
    if (idField->IsNull()) return;
    if (!d->textos) {
        d->textos = CreateDataComponent<TdcTextos>(this, d->connection);
        d->textos->DisableControls();
        d->traducciones = CreateDataComponent<TdcTextosIdiomas>(this, d->connection);
        d->traducciones->DisableControls();
    }
    // A base text already gone is accepted here, whereas SaveCurrentRow raises an error for it.
    if (d->textos->SelectByPK(Variant(idField->AsInteger()))) d->textos->Delete();
}

bool TqzTextos::LocateText(const QString& linkValue, QString& text, bool& missing)
{
    missing = false;
    text = linkValue.trimmed();
    if (text.isEmpty() || OnlyDigits(text)) return false;
    const QChar last = text.back();
    // One mark at most is removed: "Total:" becomes "Total", but "Total.:" becomes "Total.".
    if (last == u',' || last == u'.' || last == u':' || last == u';') text.chop(1);
    TkxMemoryDataSet* table = GetTable();
    table->CheckBrowseMode();
    // The partial match may stop at a longer entry, such as "Totales" for "Total", so the full
    // comparison below decides whether the text was really found.
    const bool found = table->Locate(QStringLiteral("Texto"), Variant(text), loCaseInsensitive | loPartialKey);
    if (found && table->FieldByName(QStringLiteral("Texto"))->AsString().compare(text, Qt::CaseInsensitive) == 0)
        return true;
    // The nearest entry of the order by Texto.
    table->First();
    // Relies on the table being ordered by Texto and stops at the first entry not below the text.
    // With entries "Alta" and "Coste", "Baja" stops at "Coste", while "Zona" runs past the end and
    // is brought back to the last row.
    while (!table->Eof() &&
           Variant::Compare(table->FieldByName(QStringLiteral("Texto"))->Value(), Variant(text), true) < 0)
        table->Next();
    if (table->Eof()) table->Last();
    missing = true;
    return true;
}

} // namespace masters
