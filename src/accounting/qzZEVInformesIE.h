// The financial report definitions (ZEVInformesCab and their lines) read
// from tab-separated text files, one report a file, Windows-1252, CR LF:
//   "CA" TAB Codigo TAB Nombre                                     first line
//   "LI" TAB Linea TAB "1" TAB TextoI TAB EstiloLetra TAB ImprimirI TAB FormulaI TAB
//   "LI" TAB Linea TAB "2" TAB TextoD TAB EstiloLetra TAB ImprimirD TAB FormulaD TAB
// The file's line numbers only pair the two halves: the lines are numbered
// 1, 2, 3 ... in file order. A new database loads the reports the program
// ships, the files "NURINF*.TXT" of "ZEV/Informes" in its data folder.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;

namespace accounting {

class TdcZEVInformesCab;
class TdcZEVInformesLin;

class TqzZEVInformesIE : public QObject {
public:
    TqzZEVInformesIE(QObject* owner, TkxConnection* connection);

    // Reads one report: a first line whose first value is not "CA" stops
    // with "El Contenido del fichero no es valido". The report's code is
    // codigo (trimmed) or, when empty, the file's; a report of that code is
    // replaced (its old lines go with it). A style written as a letter reads
    // N 0, S 1, G or D 2, any other 3; a print rule S 0, N or C 1, > 2, < 3,
    // any other 0. No transaction.
    void Importar(const QString& codigo, const QString& fichero);
    // Imports every file "NURINF*.TXT" of the folder under its own code, in
    // name order; false when there is none.
    bool ImportarCarpeta(const QString& carpeta);
    // ImportarCarpeta of GetCarpetaPredefinida.
    bool ImportarPredefinidos();
    // "ZEV/Informes" of the program's data folder.
    static QString GetCarpetaPredefinida();

private:
    TkxConnection* m_connection;
    TdcZEVInformesCab* m_cab;
    TdcZEVInformesLin* m_lin;
};

} // namespace accounting
