/*
 * Loads entry models from one tagged text file into a header table and a line table. Importar
 * checks the heading and then goes through the file once: a "[CAB]" line replaces a model and sets
 * the current code, and the "[LIN]" lines after it are appended under that code. The two free
 * functions, which fill a field from text and cancel unfinished records, serve the report import
 * as well.
 */
#include "accounting/qzZEVModelosAsientoIE.h"

#include "accounting/dmZEVModelos.h"
#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProgramFolder.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxTxtFil.h"

namespace accounting {

namespace {

// Compared with the upper-cased start of the first line, so it has to stay in capitals itself.
const QString kCabeceraModelos = QStringLiteral("[ZEV ASIENTOS MODELO]");

// The line's columns after its tag, in file order.
const char* const kColumnasLinea[] = {"Linea",  "Descripcion", "Cuenta",    "Signo",  "Importe",
                                      "LibroFras", "TipoIVA",  "Condicion", "Cartera"};

bool EsEntero(TFieldType type)
{
    return type == TFieldType::Smallint || type == TFieldType::Integer || type == TFieldType::Word ||
           type == TFieldType::Largeint;
}

} // namespace

void AsignarTextoDefinicion(TField* field, const QString& text)
{
    // The field type decides: "007" becomes 7 in a whole-number field but stays "007" in a text
    // field. Text that is no number is handed over as text even for a whole-number field.
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (text.isEmpty()) field->Clear();
    else if (EsEntero(field->DataType()) && ok) field->SetAsInteger(n);
    else field->SetAsString(text);
}

void CancelarPendientes(std::initializer_list<TkxDataComponent*> componentes)
{
    for (TkxDataComponent* c : componentes)
        if (c->GetState() != TDataSetState::Browse) c->Cancel();
}

TqzZEVModelosAsientoIE::TqzZEVModelosAsientoIE(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection),
      m_cab(CreateDataComponent<TdcZEVModelosAsientoCab>(this, connection)),
      m_lin(CreateDataComponent<TdcZEVModelosAsientoLin>(this, connection))
{
}

QString TqzZEVModelosAsientoIE::GetFicheroPredefinido()
{
    return ProgramZEVFile(QStringLiteral("ZEVModelosAsiento.txt"));
}

void TqzZEVModelosAsientoIE::ImportarPredefinidos()
{
    Importar(GetFicheroPredefinido());
}

void TqzZEVModelosAsientoIE::Importar(const QString& fichero)
{
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Read);
    file.Open();
    // Checked before any record is touched, so a wrong file leaves the existing models as they
    // were.
    if (file.Eof() || file.Line.left(kCabeceraModelos.size()).toUpper() != kCabeceraModelos)
        RaiseStopFmt(QStringLiteral("El contenido del fichero %s es desconocido"), {Variant(fichero)});
    // Lives outside the loop because the "[LIN]" lines take their code from the last "[CAB]" read.
    QString codigo;
    try {
        for (file.Next(); !file.Eof(); file.Next()) {
            const QString etiqueta = file.Line.left(5).toUpper();
            // Position 6 skips the 5 characters of the tag and the TAB after it: "[CAB]", TAB,
            // "V1", TAB, "Ventas" gives "V1" and "Ventas".
            const QStringList values = file.Line.mid(6).split(u'\t');
            if (etiqueta == QLatin1String("[CAB]")) {
                codigo = values.value(0).trimmed();
                // The model of that code is replaced, its lines with it.
                if (m_cab->SelectByPK(Variant(codigo))) {
                    TkxDBCommand borrar;
                    borrar.SetConnection(m_connection);
                    borrar.SetCommandText(QStringLiteral("DELETE FROM ZEVModelosAsientoLin WHERE Codigo = :CODIGO"));
                    // The code is read from the record found, so the lines must be deleted before
                    // the header is.
                    borrar.ParamByName(QStringLiteral("CODIGO")).SetValue(m_cab->FieldByName(QStringLiteral("Codigo"))->Value());
                    borrar.Execute();
                    m_cab->Delete();
                }
                m_cab->AppendRecord();
                AsignarTextoDefinicion(m_cab->FieldByName(QStringLiteral("Codigo")), codigo);
                const char* const columnas[] = {"Descripcion", "Grupo", "Comentario"};
                // Shifted by one, since value 0 is the code.
                for (int i = 0; i < 3; ++i)
                    AsignarTextoDefinicion(m_cab->FieldByName(QString::fromLatin1(columnas[i])), values.value(i + 1).trimmed());
                m_cab->Post();
            } else if (etiqueta == QLatin1String("[LIN]")) {
                m_lin->AppendRecord();
                AsignarTextoDefinicion(m_lin->FieldByName(QStringLiteral("Codigo")), codigo);
                // The 9 is the length of kColumnasLinea; a new column needs both changed. Values
                // missing at the end of a line come back empty and clear their fields.
                for (int i = 0; i < 9; ++i)
                    AsignarTextoDefinicion(m_lin->FieldByName(QString::fromLatin1(kColumnasLinea[i])), values.value(i).trimmed());
                m_lin->Post();
            }
        }
    } catch (...) {
        CancelarPendientes({m_cab, m_lin});
        throw;
    }
    file.Close();
}

} // namespace accounting
