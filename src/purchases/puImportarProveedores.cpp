#include "purchases/puImportarProveedores.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxClassRecord.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxEDD.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxPostChecks.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxTxtFil.h"
#include "purchases/dmProveedores.h"

#include <QDate>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

namespace purchases {

namespace {

struct TCampoImportado {
    TkxRecordField* columna;
    TField* campo;
};

bool EsFecha(TFieldType t) { return t == TFieldType::Date || t == TFieldType::DateTime || t == TFieldType::Time; }

TkxRecordFieldType TipoColumna(TFieldType t)
{
    switch (t) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::Largeint: return TkxRecordFieldType::Integer;
    case TFieldType::Boolean: return TkxRecordFieldType::Boolean;
    case TFieldType::Float: return TkxRecordFieldType::Float;
    case TFieldType::Currency:
    case TFieldType::BCD: return TkxRecordFieldType::Currency;
    default: return EsFecha(t) ? TkxRecordFieldType::Date : TkxRecordFieldType::Text;
    }
}

// The column's value into the field; a blank column never overwrites.
void Asignar(const TCampoImportado& c)
{
    if (c.columna->Value().trimmed().isEmpty() || !c.campo->CanModify()) return;
    switch (c.columna->FieldType) {
    case TkxRecordFieldType::Boolean: c.campo->SetAsBoolean(c.columna->GetAsBoolean()); break;
    case TkxRecordFieldType::Date: c.campo->SetValue(Variant(c.columna->GetAsDate())); break;
    case TkxRecordFieldType::Integer: c.campo->SetAsInteger(c.columna->GetAsInteger()); break;
    case TkxRecordFieldType::Float: c.campo->SetAsFloat(c.columna->GetAsFloat()); break;
    case TkxRecordFieldType::Currency: c.campo->SetAsCurrency(c.columna->GetAsCurrency()); break;
    default: c.campo->SetText(c.columna->Value()); break;
    }
}

// New rows written together: about 1,000 rows of a file a statement.
constexpr int kFilasPorLote = 1000;

// A key as a text, its values joined, to compare the keys of the file's
// lines with those of the stored rows.
QString TextoClave(const Variant& clave)
{
    if (!clave.IsArray()) return clave.ToString();
    QStringList partes;
    for (const Variant& v : clave.Elements()) partes << v.ToString();
    return partes.join(QChar(0x1f));
}

// The keys of the rows the table holds for the open company.
QSet<QString> ClavesGuardadas(TkxConnection& connection, bool cuentas)
{
    const QString sql = cuentas ? QStringLiteral("SELECT Proveedor, Codigo FROM ProveedoresCtaPago WHERE Empresa = :E")
                                : QStringLiteral("SELECT Codigo FROM Proveedores WHERE Empresa = :E");
    QSet<QString> claves;
    for (const VariantList& fila : KxPreparedRows(connection, sql, {{QStringLiteral("E"), Variant(CurrentCompany())}}))
        claves.insert(TextoClave(fila.size() == 1 ? fila.first() : Variant(fila)));
    return claves;
}

} // namespace

int ImportarFicheroProveedores(TkxConnection* connection, TImportacionProveedores kind, const QString& fichero,
                               const QString& estructura, const std::function<void(const QString&)>& estado)
{
    const bool cuentas = kind == TImportacionProveedores::CuentasPago;
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Read);

    std::unique_ptr<TkxDataComponent> owner;
    TkxDataComponent* dc = cuentas ? static_cast<TkxDataComponent*>(CreateDataComponent<TdcProveedoresCtaPago>(nullptr, connection))
                                   : CreateDataComponent<TdcProveedores>(nullptr, connection);
    owner.reset(dc);

    TkxExternalDefinitionData definicion;
    definicion.FileName = estructura;
    definicion.LoadFromFile();
    TkxRecord* registro = definicion.DataRecord();
    if (registro->Fields().Count() == 0)
        RaiseStop(QStringLiteral("No hay campos definidos para ser importados, verificar la estructura"));

    // Only the table's own columns are bound; the company is the open one.
    QList<TCampoImportado> campos;
    TkxRecordField* codigo = nullptr;
    TkxRecordField* proveedor = nullptr;
    for (int i = 0; i < registro->Fields().Count(); ++i) {
        TkxRecordField* columna = registro->Fields()[i];
        if (columna->FieldName().isEmpty()) continue;
        TField* campo = dc->FindField(columna->FieldName());
        if (!campo || campo->FieldKind() != TFieldKind::Data ||
            campo->FieldName().compare(QStringLiteral("Empresa"), Qt::CaseInsensitive) == 0)
            continue;
        columna->FieldType = TipoColumna(campo->DataType());
        if (columna->FieldType == TkxRecordFieldType::Date && columna->Format().isEmpty()) columna->SetFormat(definicion.GetDateFormat());
        campos.append({columna, campo});
        if (campo->FieldName().compare(QStringLiteral("Codigo"), Qt::CaseInsensitive) == 0) codigo = columna;
        if (campo->FieldName().compare(QStringLiteral("Proveedor"), Qt::CaseInsensitive) == 0) proveedor = columna;
    }
    if (!codigo) RaiseStop(QStringLiteral("Campo \"Código\" no definido en estructura"));
    if (cuentas && !proveedor) RaiseStop(QStringLiteral("Campo \"Proveedor\" no definido en estructura"));

    // The file's code page: the OEM one (850) for files of MS-DOS programs.
    file.SetEncoding(definicion.Origin == 1 ? TkxTextFileEncoding::Oem850 : TkxTextFileEncoding::Windows1252);

    // The new rows are written in batches, unless a customer's script runs
    // on the component's events (it may read the rows written before).
    const bool scripts = dc->HasCustomEvents();
    std::optional<TkxBatchedInserts> lote;
    TkxLookupCheckMemo memo(*connection);
    // The keys stored (read once, then those the import writes) and those
    // of the new rows not yet written.
    QSet<QString> guardadas, pendientes;
    // The component's rows are read again once a batch is written (its
    // dataset keeps every row posted since).
    bool releer = true;
    const auto escribir = [&] {
        if (!lote) return;
        lote->Flush();
        guardadas.unite(pendientes);
        pendientes.clear();
        releer = true;
    };
    int importados = 0;
    RunInTransaction(*connection, [&] {
        if (!scripts) {
            guardadas = ClavesGuardadas(*connection, cuentas);
            lote.emplace(*dc->Query());
        }
        file.Open();
        for (int linea = 1; !file.Eof(); ++linea, file.Next()) {
            if (linea < definicion.StartRow) continue;
            if (file.Line.trimmed().isEmpty()) continue;
            registro->ClearValues();
            registro->SetAsText(file.Line);
            const Variant clave = cuentas ? Variant(VariantList{Variant(static_cast<long long>(proveedor->GetAsInteger())),
                                                                Variant(codigo->Value().trimmed())})
                                          : Variant(static_cast<long long>(codigo->GetAsInteger()));
            const QString texto = TextoClave(clave);
            // A key of a row still to be written: written first, then found.
            if (pendientes.contains(texto)) escribir();
            const bool buscar = !lote || releer || guardadas.contains(texto);
            const bool existe = buscar && dc->SelectByPK(clave);
            if (buscar) releer = false;
            if (existe)
                dc->Edit();
            else
                dc->Append();
            for (const TCampoImportado& c : campos) Asignar(c);
            if (estado)
                estado(QStringLiteral("Codigo: ") + (cuentas ? proveedor->Value().trimmed() + u'.' + codigo->Value().trimmed()
                                                             : codigo->Value().trimmed()));
            try {
                dc->Post();
            } catch (const EDBEngineError&) {
                throw; // the database's own (PostgreSQL then writes nothing more)
            } catch (...) {
                // A row of an earlier line that the database refuses is the
                // first fault of the file: its error is the one given.
                escribir();
                throw;
            }
            ++importados;
            if (!lote || existe) continue;
            pendientes.insert(TextoClave(dc->GetPKValues()));
            if (lote->Pending() >= kFilasPorLote) escribir();
        }
        escribir();
        file.Close();
    });
    return importados;
}

} // namespace purchases
