/*
 * Describes the table of banks keyed by BIC and fills it from a file. IsValidBIC is the one test
 * of a code's shape, shared by the component's Validate and by ImportBancosBIC, so a typed bank
 * and an imported one meet the same rule and the same message. The import makes two passes: the
 * first checks the lines and collects rows in memory, the second inserts those rows in one
 * transaction.
 */
#include "masters/dmAuxiliaresBancos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"

#include <QSet>

namespace masters {

namespace {

// Being noreturn, it lets the callers go on without a return or continue: the first bad line ends
// the import.
[[noreturn]] void BadBankLine(int line, const QString& why)
{
    // The reason goes in last, so a "%1" inside a database message is left as it is.
    throw EkxException(QStringLiteral("Línea %1: %2").arg(line).arg(why));
}

QString BadBicMessage(const QString& bic)
{
    return QStringLiteral("El código BIC \"%1\" no es válido").arg(bic);
}

// Compares the ranges by hand because QChar::isLetter also accepts accented and non-Latin letters.
bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

struct TBancoRow {
    int Line = 0;
    QString Bic, Entidad, Nombre;
};

} // namespace

bool IsValidBIC(const QString& bic)
{
    const QString t = bic.trimmed();
    if (t.size() != 8 && t.size() != 11) return false;
    // Positions 0 to 5 take letters only, the later ones digits too: "ABCDES2A" passes, while
    // "ABCDE12A" fails at position 5.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const bool ok = i < 6 ? IsAsciiLetter(c) : IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
        if (!ok) return false;
    }
    return true;
}

// ------------------------------------------------------------ component

void TdcBancosBIC::GetParams(TkxDCParams& params)
{
    params.Table = &masters::Table(QStringLiteral("BancosBIC"));
}

void TdcBancosBIC::DefineFields()
{
    SetCaption(QStringLiteral("Tabla Bancos (BIC)"));
    auto* bic = Decorate<TkxStringField>(QStringLiteral("CodigoBIC"), QStringLiteral("Cód. BIC"), 18);
    bic->SetRequired(true);
    bic->SetEditMask(QString());
    bic->GetAnnex()->SetIsCode(true);
    bic->GetAnnex()->UpperCase = true;
    bic->GetAnnex()->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new TluBancosBIC(owner); };
    auto* entidad = Decorate<TkxStringField>(QStringLiteral("CodigoEntidadEs"), QStringLiteral("Cód. Entidad ES"), 5);
    entidad->GetAnnex()->SetIsCode(true);
    entidad->GetAnnex()->UpperCase = true;
    Decorate<TkxStringField>(QStringLiteral("Nombre"), QStringLiteral("Nombre"), 80);
}

void TdcBancosBIC::Validate()
{
    // An empty code passes here; DefineFields marks the field as required.
    const QString bic = FieldByName(QStringLiteral("CodigoBIC"))->AsString();
    if (!bic.isEmpty() && !IsValidBIC(bic)) throw EStop(BadBicMessage(bic));
}

TluBancosBIC::TluBancosBIC(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* {
              return CreateDataComponent<TdcBancosBIC>(o, connection);
          },
          QStringLiteral("CodigoBIC"), QStringLiteral("CodigoBIC;Nombre"), QStringLiteral("CodigoBIC"))
{
    SetConnection(MainConnection());
    SetModuleName(QStringLiteral("TqzGN044"));
}

// ------------------------------------------------------------ file of banks

int ImportBancosBIC(TkxConnection& connection, const QString& fileName, const TGeoProgress& progress)
{
    const QList<TGeoFileRow> lines = ReadGeoFile(fileName, 1, 3);
    const TkxColumnDecl* entidadColumn = FindColumn(masters::Table(QStringLiteral("BancosBIC")), QStringLiteral("CodigoEntidadEs"));
    // The limit comes from the schema, so it follows the column. Zero, when the column is not
    // found, turns the length check off.
    const int entidadSize = entidadColumn ? entidadColumn->Size : 0;
    std::vector<TBancoRow> rows;
    rows.reserve(lines.size());
    QSet<QString> seen;
    for (const TGeoFileRow& line : lines) {
        // QStringList::value gives an empty text for a field the line lacks, so a short line does
        // not fail here. Upper case comes before the duplicate check, so "abcdes2a" and "ABCDES2A"
        // count as the same bank.
        const QString bic = line.Fields.value(0).toUpper();
        if (bic.isEmpty()) continue;
        if (!IsValidBIC(bic)) BadBankLine(line.Line, BadBicMessage(bic));
        if (seen.contains(bic)) BadBankLine(line.Line, QStringLiteral("el código BIC \"%1\" está repetido").arg(bic));
        seen.insert(bic);
        const QString entidad = line.Fields.value(1).toUpper();
        if (entidadSize > 0 && entidad.size() > entidadSize)
            BadBankLine(line.Line, QStringLiteral("el código de entidad \"%1\" tiene más de %2 caracteres").arg(entidad).arg(entidadSize));
        // The line number travels with the row, both to match it in the second pass and to name it
        // in a database error.
        rows.push_back({line.Line, bic, entidad, line.Fields.value(2).left(100)});
    }
    if (progress.Start) progress.Start(static_cast<int>(lines.size()), QStringLiteral("Cargando Tabla Bancos (BIC)"));
    RunInTransaction(connection, [&] {
        TkxDBCommand insert;
        insert.SetConnection(&connection);
        insert.SetCommandText(QStringLiteral(
            "INSERT INTO BancosBIC (CodigoBIC, CodigoEntidadEs, Nombre) VALUES (:CODIGO, :ENTIDAD, :NOMBRE)"));
        size_t next = 0;
        for (const TGeoFileRow& line : lines) {
            if (next < rows.size() && rows[next].Line == line.Line) {
                const TBancoRow& row = rows[next++];
                // The command is reused for each row, so all three parameters are set every time;
                // one left out would keep the previous bank's value.
                insert.ParamByName(QStringLiteral("CODIGO")).SetValue(Variant(row.Bic));
                // An empty code or name is stored as null, as a post of the component does.
                insert.ParamByName(QStringLiteral("ENTIDAD")).SetValue(row.Entidad.isEmpty() ? Variant() : Variant(row.Entidad));
                insert.ParamByName(QStringLiteral("NOMBRE")).SetValue(row.Nombre.isEmpty() ? Variant() : Variant(row.Nombre));
                try {
                    insert.Execute();
                } catch (const EkxBase& e) {
                    // Thrown again with the line number, the error must still leave the lambda for
                    // the transaction to be undone.
                    BadBankLine(row.Line, e.Message());
                }
            }
            // Skipped lines step too, because the total given to Start counts them.
            if (progress.Step) progress.Step();
        }
    });
    return static_cast<int>(rows.size());
}

void RegisterAuxiliaresBancos()
{
    RegisterDataComponentClass<TdcBancosBIC>();
    RegisterLookUpListClass<TluBancosBIC>();
}

} // namespace masters
