/*
 * Loads report definitions from tab-separated files into a header table and a line table. The
 * folder import hands its files one by one to Importar, which checks the first line before it
 * touches the database, clears out any report with the same code, posts the new header and then
 * walks the "LI" lines. Two neighbouring "LI" lines with the same key become the left and right
 * halves of one record, so their order in the file matters.
 */
#include "accounting/qzZEVInformesIE.h"

#include "accounting/dmZEVModelos.h"
#include "accounting/qzZEVModelosAsientoIE.h"
#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProgramFolder.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxTxtFil.h"

#include <QDir>

namespace accounting {

namespace {

// A digit written as text ("0" to "9" by text comparison) as its number
// (0 when it is none); else the letter's value.
int ValorOpcion(const QString& text, const QHash<QString, int>& letras, int otra)
{
    // Whole strings are compared, not single characters: "12" lies between "0" and "9" and gives
    // 12, "1x" passes too but gives 0, and "95" sorts after "9" and so goes to the letters.
    if (text >= QLatin1String("0") && text <= QLatin1String("9")) return text.toInt();
    return letras.value(text, otra);
}

} // namespace

TqzZEVInformesIE::TqzZEVInformesIE(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection), m_cab(CreateDataComponent<TdcZEVInformesCab>(this, connection)),
      m_lin(CreateDataComponent<TdcZEVInformesLin>(this, connection))
{
}

QString TqzZEVInformesIE::GetCarpetaPredefinida()
{
    return ProgramZEVFile(QStringLiteral("Informes"));
}

bool TqzZEVInformesIE::ImportarPredefinidos()
{
    return ImportarCarpeta(GetCarpetaPredefinida());
}

bool TqzZEVInformesIE::ImportarCarpeta(const QString& carpeta)
{
    const QDir dir(carpeta);
    // QDir ignores case in name filters unless told otherwise, so "nurinf01.txt" is taken as well.
    const QStringList ficheros = dir.entryList({QStringLiteral("NURINF*.TXT")}, QDir::Files, QDir::Name);
    // When two files carry the same code, the later one by name replaces the earlier. An error in
    // one file leaves the rest unread.
    for (const QString& f : ficheros) Importar(QString(), dir.filePath(f));
    return !ficheros.isEmpty();
}

void TqzZEVInformesIE::Importar(const QString& codigoDado, const QString& fichero)
{
    TkxTextFile file;
    file.SetFileName(fichero);
    file.SetMode(TkxTextFileMode::Read);
    file.Open();
    const QStringList primera = file.Line.split(u'\t');
    if (file.Eof() || primera.value(0) != QLatin1String("CA"))
        RaiseStop(QStringLiteral("El Contenido del fichero no es valido"));
    // value() yields an empty text for a missing column, so a short first line gives an empty code
    // or name, not an index error.
    const QString codigo = codigoDado.trimmed().isEmpty() ? primera.value(1).trimmed() : codigoDado.trimmed();
    static const QHash<QString, int> estilos{{QStringLiteral("N"), 0}, {QStringLiteral("S"), 1}, {QStringLiteral("G"), 2},
                                             {QStringLiteral("D"), 2}};
    static const QHash<QString, int> impresion{{QStringLiteral("S"), 0}, {QStringLiteral("N"), 1}, {QStringLiteral(">"), 2},
                                               {QStringLiteral("<"), 3}, {QStringLiteral("C"), 1}};
    try {
        // The report of that code is replaced, its lines with it.
        if (m_cab->SelectByPK(Variant(codigo))) {
            TkxDBCommand borrar;
            borrar.SetConnection(m_connection);
            borrar.SetCommandText(QStringLiteral("DELETE FROM ZEVInformesLin WHERE Codigo = :CODIGO"));
            borrar.ParamByName(QStringLiteral("CODIGO")).SetValue(Variant(codigo));
            borrar.Execute();
            m_cab->Delete();
        }
        m_cab->AppendRecord();
        m_cab->FieldByName(QStringLiteral("Codigo"))->SetAsString(codigo);
        m_cab->FieldByName(QStringLiteral("Nombre"))->SetAsString(primera.value(2).trimmed());
        m_cab->Post();

        int lineas = 0;
        // A starting key that differs from an empty one, so the first "LI" line opens a record
        // even when its key is blank.
        QString anterior = QStringLiteral("!");
        // The loop starts on the "CA" line still held in Line, which the tag test passes over.
        for (; !file.Eof(); file.Next()) {
            const QStringList p = file.Line.split(u'\t');
            if (p.value(0) != QLatin1String("LI")) continue;
            const QString clave = p.value(1).trimmed();
            const QString lado = p.value(2);
            // Only the blanks at the end go; leading ones stay part of the text.
            QString texto = p.value(3);
            while (texto.endsWith(u' ')) texto.chop(1);
            QString formula = p.value(6).trimmed();
            // Older files split a long formula over two more columns.
            if (p.size() == 9) formula += (p.value(7) + p.value(8)).trimmed();
            const int estilo = ValorOpcion(p.value(4), estilos, 3);
            const int imprimir = ValorOpcion(p.value(5), impresion, 0);
            // Only neighbours pair up: keys 5, 5, 7, 5 give records 1, 2 and 3. The style is taken
            // from the line that opens the record.
            if (clave != anterior) {
                m_lin->AppendRecord();
                m_lin->FieldByName(QStringLiteral("Codigo"))->SetAsString(codigo);
                m_lin->FieldByName(QStringLiteral("Linea"))->SetAsInteger(++lineas);
                m_lin->FieldByName(QStringLiteral("EstiloLetra"))->SetAsInteger(estilo);
                m_lin->Post();
                anterior = clave;
            }
            const QString sufijo = lado == QLatin1String("2") ? QStringLiteral("D")
                                   : lado == QLatin1String("1") ? QStringLiteral("I")
                                                                : QString();
            if (sufijo.isEmpty()) continue;
            m_lin->Edit();
            AsignarTextoDefinicion(m_lin->FieldByName(QStringLiteral("Texto") + sufijo), texto);
            AsignarTextoDefinicion(m_lin->FieldByName(QStringLiteral("Formula") + sufijo), formula);
            m_lin->FieldByName(QStringLiteral("Imprimir") + sufijo)->SetAsInteger(imprimir);
            m_lin->Post();
        }
    } catch (...) {
        // Drops the half-filled record, so the components are not left in insert or edit state
        // when the error goes on to the caller.
        CancelarPendientes({m_cab, m_lin});
        throw;
    }
    file.Close();
}

} // namespace accounting
