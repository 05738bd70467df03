/*
 * Describes, loads and searches the tables of countries, postcodes and languages. Both imports
 * read their whole file into memory through ReadGeoFile, check its lines with the helpers below
 * and only then write, inside one transaction, so a refused line leaves nothing of the file
 * behind. Countries go one at a time through their data component, because a stored one may need a
 * new name; postcodes are only added, through a bulk inserter. The postcode search and the exact
 * lookup read the same table with bound parameters, and RellenarLugar copies a place found by the
 * lookup into a record.
 */
#include "masters/dmAuxiliaresGeo.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxTxtFil.h"
#include "masters/mastersSchema.h"

#include <QSet>

namespace masters {

namespace {

// Gives 0 when the schema has no such column. CheckLength takes 0 as "no limit", so the names
// passed here must match the schema for the check to have effect.
int ColumnSize(const char* table, const char* column)
{
    const TkxColumnDecl* c = FindColumn(masters::Table(QString::fromLatin1(table)), QString::fromLatin1(column));
    return c ? c->Size : 0;
}

// Leaves by exception, so callers need no return or else after it. Inside RunInTransaction this
// exception is also what makes the block fail.
[[noreturn]] void BadLine(int line, const QString& why)
{
    throw EkxException(QStringLiteral("Línea %1: %2").arg(line).arg(why));
}

// The limit itself is allowed: with a size of 30, a value of 30 characters passes and one of 31
// raises. Length is counted by QString, in UTF-16 units, not in bytes.
void CheckLength(int line, const QString& value, int size, const QString& caption)
{
    if (size > 0 && value.size() > size)
        BadLine(line, QStringLiteral("%1 \"%2\" tiene más de %3 caracteres").arg(caption, value).arg(size));
}

// The characters a code field refuses.
bool HasRefusedCodeCharacter(const QString& code)
{
    // One of these characters anywhere in the code is enough to refuse it. An empty code passes,
    // so the caller has to deal with that case itself.
    static const QString refused = QStringLiteral("\"%&'*|");
    for (const QChar c : code)
        if (refused.contains(c)) return true;
    return false;
}

} // namespace

// ------------------------------------------------------------ components

void TdcPaises::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Paises"));
    SetCaption(QStringLiteral("Paises"));
}

void TdcPaises::DefineFields()
{
    auto* codigo = Decorate<TkxStringField>(QStringLiteral("Codigo"), QStringLiteral("Código"));
    codigo->GetAnnex()->SetIsCode(true);
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QStringLiteral("Nombre"), 30);
    Decorate<TkxStringField>(QStringLiteral("CodigoIntraestat"), QStringLiteral("Cód. Intraestat"));
    Decorate<TkxStringField>(QStringLiteral("CodigoFiscal"), QStringLiteral("Cód. Fiscal"));
}

void TdcCodigosPostales::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("CodigosPostales"));
    SetCaption(QStringLiteral("Codigos Postales"));
}

void TdcCodigosPostales::DefineFields()
{
    // The annex holds the list's class, not a list, so the field definition creates no TluPaises
    // here.
    Decorate<TkxStringField>(QStringLiteral("Pais"), QStringLiteral("País"))->GetAnnex()->LookupListClass =
        LookUpListClassOf<TluPaises>();
    Decorate<TkxStringField>(QStringLiteral("Codigo"), QStringLiteral("Código"));
    Decorate<TkxStringField>(QStringLiteral("Poblacion"), QStringLiteral("Población"), 40);
    Decorate<TkxStringField>(QStringLiteral("Estado"), QStringLiteral("Provincia"));
}

void TdcIdiomas::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("Idiomas"));
    SetCaption(QStringLiteral("Idiomas"));
}

void TdcIdiomas::DefineFields()
{
    auto* codigo = Decorate<TkxStringField>(QStringLiteral("Codigo"), QStringLiteral("Código"));
    codigo->GetAnnex()->SetIsCode(true);
    Decorate<TkxStringField>(QStringLiteral("Descripcion"), QStringLiteral("Descripción"), 30);
}

// The base class receives a factory instead of a finished component: it supplies the owner and the
// connection when it wants the TdcPaises created.
TluPaises::TluPaises(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcPaises>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Descripcion"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN001"));
}

// Built like TluPaises, but the list names only Codigo where the country list names Codigo and
// Descripcion.
TluIdiomas::TluIdiomas(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcIdiomas>(o, connection);
          },
          QStringLiteral("Codigo"), QStringLiteral("Codigo"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzGN028"));
}

// ------------------------------------------------------------ data files

QList<TGeoFileRow> ReadGeoFile(const QString& fileName, int minFields, int maxFields)
{
    QList<TGeoFileRow> rows;
    TkxTextFile file;
    file.SetFileName(fileName);
    file.SetMode(TkxTextFileMode::Read);
    file.SetEncoding(TkxTextFileEncoding::Windows1252);
    file.Open();
    int line = 0;
    while (!file.Eof()) {
        ++line;
        // Copied before Next, which moves the file on to another line.
        const QString text = file.Line;
        file.Next();
        // Trimming removes tabs too, so a line made only of tabs counts as blank and is not
        // checked for its number of fields.
        if (text.trimmed().isEmpty()) continue;
        // The split keeps empty parts, so "ES", a tab, "28001" and two more tabs still give four
        // fields. Trimming the text before the split would lose the empty fields at the end.
        QStringList fields = text.split(u'\t');
        // Both limits are allowed: with 1 and 2, a line of one or two fields passes and one of
        // three stops the reading.
        if (fields.size() < minFields || fields.size() > maxFields) {
            file.Close();
            BadLine(line, QStringLiteral("se esperaban %1 campos separados por tabuladores y hay %2")
                              .arg(minFields == maxFields ? QString::number(maxFields)
                                                          : QStringLiteral("de %1 a %2").arg(minFields).arg(maxFields))
                              .arg(fields.size()));
        }
        for (QString& f : fields) f = f.trimmed();
        rows.append({line, fields});
    }
    file.Close();
    return rows;
}

int ImportPaises(TkxConnection& connection, const QString& fileName)
{
    // The name may be missing from a line; Fields.value(1) then gives an empty string where an
    // index would be out of range.
    const QList<TGeoFileRow> rows = ReadGeoFile(fileName, 1, 2);
    // Every line is checked before anything is written.
    const int codeSize = ColumnSize("Paises", "Codigo"), nameSize = ColumnSize("Paises", "Descripcion");
    for (const TGeoFileRow& row : rows) {
        const QString& code = row.Fields[0];
        if (code.isEmpty()) continue;
        if (HasRefusedCodeCharacter(code))
            BadLine(row.Line, QStringLiteral("el código \"%1\" contiene caracteres no válidos").arg(code));
        CheckLength(row.Line, code, codeSize, QStringLiteral("el código"));
        CheckLength(row.Line, row.Fields.value(1), nameSize, QStringLiteral("el nombre"));
    }
    int read = 0;
    RunInTransaction(connection, [&] {
        // Created on the connection that holds the transaction, so its posts belong to it. The
        // component is destroyed with the block, so its controls are not enabled again.
        std::unique_ptr<TdcPaises> paises(CreateDataComponent<TdcPaises>(nullptr, &connection));
        paises->DisableControls();
        for (const TGeoFileRow& row : rows) {
            const QString& code = row.Fields[0];
            // The same skip as in the checking loop, so the count returned leaves out lines
            // without a code.
            if (code.isEmpty()) continue;
            const QString name = row.Fields.value(1);
            try {
                // A stored country is posted only when its name differs, yet it counts as read
                // either way. A code repeated in the file is not an error: the later line finds
                // the country just posted and its name wins.
                if (paises->SelectByPK(Variant(code))) {
                    if (paises->FieldByName(QStringLiteral("Descripcion"))->AsString() != name) {
                        paises->Edit();
                        paises->FieldByName(QStringLiteral("Descripcion"))->SetAsString(name);
                        paises->Post();
                    }
                } else {
                    paises->Append();
                    paises->FieldByName(QStringLiteral("Codigo"))->SetAsString(code);
                    paises->FieldByName(QStringLiteral("Descripcion"))->SetAsString(name);
                    paises->Post();
                }
            } catch (const EkxBase& e) {
                // The pending edit or insert is dropped first; then the database's message is
                // raised again with the line number, and that exception leaves the block.
                if (paises->GetState() != TDataSetState::Browse && paises->GetActive()) paises->Cancel();
                BadLine(row.Line, e.Message());
            }
            ++read;
        }
    });
    return read;
}

void InsertCodigosPostales(TkxConnection& connection, const std::vector<TCodigoPostalRow>& rows,
                           const std::function<void()>& step)
{
    RunInTransaction(connection, [&] {
        TkxBulkInserter insert(connection, QStringLiteral("CodigosPostales"),
                               {QStringLiteral("Pais"), QStringLiteral("Codigo"), QStringLiteral("Poblacion"),
                                QStringLiteral("Estado")});
        for (const TCodigoPostalRow& row : rows) {
            // Empty town or province are stored as null, as a post of the component does.
            VariantList values;
            values.reserve(4);
            // The positions follow the column list given to the inserter: 0 and 1, country and
            // postcode, stay strings even when empty, while 2 and 3 may become null.
            for (int c = 0; c < 4; ++c) values.push_back(row[c].isEmpty() && c >= 2 ? Variant() : Variant(row[c]));
            insert.Add(values);
            if (step) step();
        }
        // Sends the rows the inserter may still hold. It has to stay inside the transaction, so
        // that a failure here undoes the earlier rows as well.
        insert.Flush();
    });
}

int ImportCodigosPostales(TkxConnection& connection, const QString& fileName, const TGeoProgress& progress)
{
    const QList<TGeoFileRow> lines = ReadGeoFile(fileName, 4, 4);
    std::vector<TCodigoPostalRow> rows;
    rows.reserve(lines.size());
    QSet<std::pair<QString, QString>> seen;
    seen.reserve(lines.size());
    const int sizes[4] = {ColumnSize("CodigosPostales", "Pais"), ColumnSize("CodigosPostales", "Codigo"),
                          ColumnSize("CodigosPostales", "Poblacion"), ColumnSize("CodigosPostales", "Estado")};
    for (const TGeoFileRow& line : lines) {
        const QStringList& f = line.Fields;
        // Tested before the country, so a line lacking both is skipped, while one with a postcode
        // but no country raises.
        if (f[1].isEmpty()) continue;
        if (f[0].isEmpty()) BadLine(line.Line, QStringLiteral("falta el país del código postal \"%1\"").arg(f[1]));
        CheckLength(line.Line, f[0], sizes[0], QStringLiteral("el país"));
        CheckLength(line.Line, f[1], sizes[1], QStringLiteral("el código postal"));
        CheckLength(line.Line, f[2], sizes[2], QStringLiteral("la población"));
        CheckLength(line.Line, f[3], sizes[3], QStringLiteral("la provincia"));
        // The key is the pair, so "28001" may appear once for "ES" and once for "PT". The
        // comparison is exact: "es" and "ES" count as different countries here.
        const std::pair<QString, QString> key{f[0], f[1]};
        if (seen.contains(key))
            BadLine(line.Line, QStringLiteral("el código postal \"%1\" del país \"%2\" está repetido").arg(f[1], f[0]));
        seen.insert(key);
        rows.push_back({f[0], f[1], f[2], f[3]});
    }
    // The total is taken after the skips, so it equals the number of steps that a complete load
    // reports.
    if (progress.Start) progress.Start(static_cast<int>(rows.size()), QStringLiteral("Cargando Tabla de Codigos Postales"));
    InsertCodigosPostales(connection, rows, progress.Step);
    return static_cast<int>(rows.size());
}

void SearchCodigosPostales(TkxConnection& connection, TkxQuery& query, const QString& text, int maxRows)
{
    // Closed before the text is looked at, so a blank search also clears the rows of the previous
    // one.
    query.Close();
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return;
    QString pattern = typed;
    // The added "%" makes every search match from the start: "mad" becomes "mad%", "28*1" becomes
    // "28%1%", and "*drid" becomes "%drid%", which matches anywhere in the value.
    pattern.replace(u'*', u'%');
    pattern += u'%';
    const TkxDialect& d = connection.Dialect();
    const QString p = QStringLiteral(":PARAM_PATRON");
    query.SetConnection(&connection);
    // The one parameter appears in all three conditions and is set once. The sort is part of the
    // statement, so a limited result holds the first rows by postcode and country.
    query.SetSQL({QStringLiteral("SELECT CodigosPostales.Codigo, CodigosPostales.Poblacion, CodigosPostales.Estado, "
                                 "CodigosPostales.Pais"),
                  QStringLiteral("FROM CodigosPostales"),
                  QStringLiteral("WHERE ") + d.LikeCI(QStringLiteral("CodigosPostales.Codigo"), p) + QStringLiteral(" OR ") +
                      d.LikeCI(QStringLiteral("CodigosPostales.Poblacion"), p) + QStringLiteral(" OR ") +
                      d.LikeCI(QStringLiteral("CodigosPostales.Estado"), p),
                  QStringLiteral("ORDER BY CodigosPostales.Codigo, CodigosPostales.Pais") +
                      (maxRows > 0 ? d.Limit(maxRows) : QString())});
    query.ParamByName(QStringLiteral("PARAM_PATRON")).SetValue(Variant(pattern));
    query.Open();
}

// Matches the whole postcode as given, without trimming or wildcards. The values are copied into
// the list, so the result outlives the local query; an unknown postcode gives an empty list.
QList<TLugarCodigoPostal> LugaresCodigoPostal(TkxConnection* connection, const QString& codigo)
{
    TkxQuery q;
    q.SetConnection(connection);
    q.SetSQL({QStringLiteral("SELECT Codigo, Poblacion, Estado, Pais FROM CodigosPostales WHERE Codigo = :PARAM_CODIGO")});
    q.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(codigo);
    q.Open();
    QList<TLugarCodigoPostal> lugares;
    for (q.First(); !q.Eof(); q.Next())
        lugares.append({q.FieldByName(QStringLiteral("Codigo"))->AsString(), q.FieldByName(QStringLiteral("Poblacion"))->AsString(),
                        q.FieldByName(QStringLiteral("Estado"))->AsString(), q.FieldByName(QStringLiteral("Pais"))->AsString()});
    return lugares;
}

// Town and province are replaced even when the place has them empty. The record must have the
// fields Poblacion, Estado and Pais.
void RellenarLugar(TkxDataComponent& record, const TLugarCodigoPostal& lugar)
{
    record.FieldByName(QStringLiteral("Poblacion"))->SetAsString(lugar.Poblacion);
    record.FieldByName(QStringLiteral("Estado"))->SetAsString(lugar.Provincia);
    TField* pais = record.FieldByName(QStringLiteral("Pais"));
    if (pais->AsString().trimmed().isEmpty()) pais->SetAsString(lugar.Pais);
}

} // namespace masters
