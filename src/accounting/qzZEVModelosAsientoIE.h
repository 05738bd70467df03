// The entry models (ZEVModelosAsientoCab and their lines) read from a
// tab-separated text file, Windows-1252, CR LF:
//   "[ZEV ASIENTOS MODELO]" TAB "1.0"                          first line
//   "[CAB]" TAB Codigo TAB Descripcion TAB Grupo TAB Comentario  a model
//   "[LIN]" TAB Linea TAB Descripcion TAB Cuenta TAB Signo TAB Importe TAB
//           LibroFras TAB TipoIVA TAB Condicion TAB Cartera      its lines
// A line belongs to the last "[CAB]" above it; Importe is the line's amount
// formula as text. A new database loads the models the program ships
// ("ZEV/ZEVModelosAsiento.txt" of its data folder).
#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>

class TField;
class TkxConnection;
class TkxDataComponent;

namespace accounting {

// A value of the accounting definition files back into its field: an
// empty text clears it, a number goes to a whole-number field (options are
// written as their numbers) as a number, any other text as text.
void AsignarTextoDefinicion(TField* field, const QString& text);
// An import of definitions that stopped: the pending insert or edit of each
// component is cancelled, what was posted stays.
void CancelarPendientes(std::initializer_list<TkxDataComponent*> componentes);

class TdcZEVModelosAsientoCab;
class TdcZEVModelosAsientoLin;

class TqzZEVModelosAsientoIE : public QObject {
public:
    TqzZEVModelosAsientoIE(QObject* owner, TkxConnection* connection);

    // Reads such a file: a file whose first 21 characters, upper-cased, are
    // not "[ZEV ASIENTOS MODELO]" stops with "El contenido del fichero <name>
    // es desconocido". A "[CAB]" line replaces the model of its code (its
    // old lines go with it) with the values given (an empty value leaves the
    // field empty); a "[LIN]" line appends a line to the model appended
    // last; other lines are passed over. No transaction: an error ends the
    // import, with what was posted before it kept.
    void Importar(const QString& fichero);
    // Importar of GetFicheroPredefinido.
    void ImportarPredefinidos();
    // "ZEV/ZEVModelosAsiento.txt" of the program's data folder.
    static QString GetFicheroPredefinido();

private:
    TkxConnection* m_connection;
    TdcZEVModelosAsientoCab* m_cab;
    TdcZEVModelosAsientoLin* m_lin;
};

} // namespace accounting
