#include "purchases/puImportarProveedores.h"

#include "framework/data/kxClassRecord.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxEDD.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxTxtFil.h"
#include "purchases/dmProveedores.h"

#include <QDate>
#include <QList>

#include <memory>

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
    int importados = 0;
    RunInTransaction(*connection, [&] {
        file.Open();
        for (int linea = 1; !file.Eof(); ++linea, file.Next()) {
            if (linea < definicion.StartRow) continue;
            if (file.Line.trimmed().isEmpty()) continue;
            registro->ClearValues();
            registro->SetAsText(file.Line);
            const Variant clave = cuentas ? Variant(VariantList{Variant(static_cast<long long>(proveedor->GetAsInteger())),
                                                                Variant(codigo->Value().trimmed())})
                                          : Variant(static_cast<long long>(codigo->GetAsInteger()));
            if (dc->SelectByPK(clave))
                dc->Edit();
            else
                dc->Append();
            for (const TCampoImportado& c : campos) Asignar(c);
            if (estado)
                estado(QStringLiteral("Codigo: ") + (cuentas ? proveedor->Value().trimmed() + u'.' + codigo->Value().trimmed()
                                                             : codigo->Value().trimmed()));
            dc->Post();
            ++importados;
        }
        file.Close();
    });
    return importados;
}

} // namespace purchases
