/*
 * Keeps the tables behind the product data sheet: characteristics, nutrition analysis types and
 * standards. Characteristics can be loaded from a tab-separated text file, which is first read and
 * checked as a whole into rows and only then appended record by record. The nutrition types can be
 * filled from a fixed list in the code. Both bulk writes go through the component itself with its
 * controls disabled, so the component must be ready to append before they are called.
 */
#include "products/dmFichaTecnica.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxTxtFil.h"
#include "products/productsSchema.h"

namespace products {

namespace {

// Disables a component's controls while alive.
struct TSheetControlsOff {
    // Working through the destructor, it enables the controls again even when a post throws
    // halfway through a load.
    explicit TSheetControlsOff(TkxDataComponent* dc) : m_dc(dc) { m_dc->DisableControls(); }
    ~TSheetControlsOff() { m_dc->EnableControls(); }
    TkxDataComponent* m_dc;
};

// Blank text, text that is not a whole number and numbers outside the range of int all give the
// fallback; surrounding blanks are ignored. So " 12 " gives 12 and "1,5" gives the fallback.
int SheetInt(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// ------------------------------------------------------------ characteristics

QList<TCaracterFileRow> ReadCaracteresFile(const QString& fileName, int keySize)
{
    QList<TCaracterFileRow> rows;
    TkxTextFile file;
    file.SetFileName(fileName);
    file.SetMode(TkxTextFileMode::Read);
    file.SetEncoding(TkxTextFileEncoding::Windows1252);
    file.Open();
    // Closes the file on every way out, including the exceptions thrown below for a bad line.
    // Errors of the close itself are swallowed, since an exception leaving a destructor would end
    // the program.
    struct Closer {
        TkxTextFile& f;
        ~Closer()
        {
            try {
                f.Close();
            } catch (const EkxBase&) {
            }
        }
    } closer{file};
    int line = 0;
    while (!file.Eof()) {
        ++line;
        // The line is copied before Next moves the file on. Advancing here, ahead of the
        // `continue`, also keeps a skipped line from being read forever.
        const QString text = file.Line;
        file.Next();
        // The first line is taken as headings and never becomes a row. Skipped lines still count,
        // so the numbers in error messages match the file.
        if (line == 1 || text.trimmed().isEmpty()) continue;
        const QStringList fields = text.split(u'\t');
        TCaracterFileRow row;
        row.Line = line;
        // A line "3", "COLOR", "10" split by tabs gives group 3, key COLOR and position 10. A
        // missing or unreadable group gives -1: the row is still returned, but its key is not
        // checked and LoadFromFile passes over it.
        row.Grupo = SheetInt(fields.value(0), -1);
        row.Clave = fields.value(1).trimmed();
        row.Posicion = SheetInt(fields.value(2), 0);
        if (row.Grupo >= 0) {
            if (row.Clave.isEmpty()) throw EkxException(QStringLiteral("Línea %1: falta la clave").arg(line));
            // A key size of 0 switches the length check off; LoadFromFile passes 0 when the column
            // is not found.
            if (keySize > 0 && row.Clave.size() > keySize)
                throw EkxException(QStringLiteral("Línea %1: la clave \"%2\" tiene más de %3 caracteres")
                                       .arg(line)
                                       .arg(row.Clave)
                                       .arg(keySize));
        }
        rows << row;
    }
    return rows;
}

void TdcFichaTecnicaCaracteres::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("FichaTecnicaCaracteres"));
}

void TdcFichaTecnicaCaracteres::DefineFields()
{
    SetCaption(QStringLiteral("Ficha Técnica (Características)"));
    Decorate<TkxSmallintField>("Grupo", QStringLiteral("Grupo"))->SetRequired(true);
    Decorate<TkxStringField>("Clave", QStringLiteral("Clave"), 40)->SetRequired(true);
    Decorate<TkxIntegerField>("Posicion", QStringLiteral("Posición"));
}

int TdcFichaTecnicaCaracteres::LoadFromFile(const QString& fileName)
{
    const TkxColumnDecl* clave = FindColumn(products::Table(QStringLiteral("FichaTecnicaCaracteres")), QStringLiteral("Clave"));
    // The whole file is parsed before the first Append, so a line with a missing or overlong key
    // throws while nothing has been stored yet.
    const QList<TCaracterFileRow> rows = ReadCaracteresFile(fileName, clave ? clave->Size : 0);
    TSheetControlsOff off(this);
    int stored = 0;
    for (const TCaracterFileRow& row : rows) {
        if (row.Grupo < 0) continue;
        Append();
        try {
            FieldByName(QStringLiteral("Grupo"))->SetAsInteger(row.Grupo);
            FieldByName(QStringLiteral("Clave"))->SetAsString(row.Clave);
            FieldByName(QStringLiteral("Posicion"))->SetAsInteger(row.Posicion);
            Post();
            ++stored;
        } catch (const EkxBase&) {
            // A row that cannot be stored is dropped and the loop goes on with the next, so the
            // result may be lower than the number of rows in the file. Cancel runs only if the
            // record is still pending, leaving the component ready for the next Append.
            if (GetState() != TDataSetState::Browse) Cancel();
        }
    }
    return stored;
}

// ------------------------------------------------------------ nutrition analysis types

const QList<TdcFichaTecnicaTiposAnalisisNutricional::TStandardType>&
TdcFichaTecnicaTiposAnalisisNutricional::StandardTypes()
{
    // The order of this list decides the positions SeedStandardTypes writes, so a type inserted in
    // the middle shifts those after it.
    static const QList<TStandardType> types{
        {"Valor energético (kJ)", 0},    {"Valor energético (kCal)", 2000}, {"Grasas (g)", 70},
        {"Grasas saturadas (g)", 20},    {"Hidratos de carbono (g)", 260},  {"Azúcares (g)", 90},
        {"Fibra alimentaria (g)", 0},    {"Proteinas (g)", 50},             {"Sal (g)", 6},
    };
    return types;
}

void TdcFichaTecnicaTiposAnalisisNutricional::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("FichaTecnicaTiposAnalisisNutricional"));
}

void TdcFichaTecnicaTiposAnalisisNutricional::DefineFields()
{
    SetCaption(QStringLiteral("Ficha Técnica Tipos Análisis Nutricional"));
    Decorate<TkxStringField>("Clave", QStringLiteral("Clave"), 30)->SetRequired(true);
    Decorate<TkxFloatField>("ValorIRAdultos", QStringLiteral("Valor IR Adultos"));
    Decorate<TkxIntegerField>("Posicion", QStringLiteral("Posición"));
}

int TdcFichaTecnicaTiposAnalisisNutricional::SeedStandardTypes()
{
    TSheetControlsOff off(this);
    int position = 0, written = 0;
    for (const TStandardType& t : StandardTypes()) {
        // Positions run 10, 20 and so on up to 90 for the nine types, which leaves room to place
        // another type between two of them.
        position += 10;
        Append();
        FieldByName(QStringLiteral("Clave"))->SetAsString(QString::fromUtf8(t.Clave));
        FieldByName(QStringLiteral("ValorIRAdultos"))->SetAsFloat(t.ValorIRAdultos);
        FieldByName(QStringLiteral("Posicion"))->SetAsInteger(position);
        // Nothing is caught here, unlike in LoadFromFile: a failed post ends the seeding and the
        // exception reaches the caller.
        Post();
        ++written;
    }
    return written;
}

// ------------------------------------------------------------ standards

void TdcFichaTecnicaNormas::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("FichaTecnicaNormas"));
}

void TdcFichaTecnicaNormas::DefineFields()
{
    SetCaption(QStringLiteral("Ficha Técnica Normas"));
    Decorate<TkxSmallintField>("Grupo", QStringLiteral("Grupo"))->SetRequired(true);
    Decorate<TkxStringField>("Clave", QStringLiteral("Clave"), 30)->SetRequired(true);
    Decorate("Texto", QStringLiteral("Texto"));
    Decorate<TkxIntegerField>("Posicion", QStringLiteral("Posición"));
}

void RegisterFichaTecnica()
{
    RegisterDataComponentClass<TdcFichaTecnicaCaracteres>();
    RegisterDataComponentClass<TdcFichaTecnicaTiposAnalisisNutricional>();
    RegisterDataComponentClass<TdcFichaTecnicaNormas>();
}

} // namespace products
