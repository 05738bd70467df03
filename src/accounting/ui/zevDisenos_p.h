// The pieces the accounting windows' shipped designs are written from: the
// text of a stored design (objects nested two spaces a level, lines ended
// with CR LF), a label with its edit, a panel of rows of labelled edits, the
// grid panel, and the storing of a design when the database has none.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TkxConnection;

namespace accounting::disenos {

// The lines of a design's text.
class TTextoDiseno {
public:
    void Linea(int nivel, const QString& text);
    // The form's opening: the form object of the class with its size and the
    // designer's area filling it (its objects go at level 2).
    void Inicio(const QString& clase, int ancho, int alto);
    // Closes the designer's area and the form.
    void Fin();
    // The lines joined with CR LF, the last one ended too.
    QString Texto() const;

private:
    QStringList FLineas;
};

// The text between quotes in a design (a quote doubled).
QString Literal(const QString& s);

// A label and the edit of a field on it. The label is named "lbl" + Nombre
// and reads Etiqueta + ":"; Derecha sets it right-aligned at its fixed width.
struct TEtiquetaEdit {
    QString Nombre;
    QString Campo;
    QString Etiqueta;
    int Left = 0;
    int Top = 0;
    int AnchoEtiqueta = 0;
    bool Derecha = false;
    int LeftEdit = 0;
    int AnchoEdit = 0;
    int Orden = 0;
    QString Fuente;
};
void EtiquetaEdit(TTextoDiseno& t, int nivel, const TEtiquetaEdit& e);

// Pages of labelled edits in columns: a page control (level 2) with a tab
// per page, each column 430 wide, one field of the dataset a row below the
// other, its label right-aligned 150 wide and its edit as wide as the field
// needs; a field the dataset lacks is skipped.
struct TPaginaCampos {
    const char* Titulo;
    QList<QList<const char*>> Columnas;
};
void PaginasCampos(TTextoDiseno& t, TDataSet* ds, const QList<TPaginaCampos>& paginas);

// A field of a row of labelled edits: each edit follows the one before, after
// its label.
struct TCampoFila {
    QString Campo;
    QString Etiqueta;
    int Ancho = 0;
    // The label's width; 0: six pixels a character and eight more.
    int AnchoEtiqueta = 0;
};
using TFilas = QList<QList<TCampoFila>>;

// A field of a row and its edit's width, labelled with the field's caption
// in the dataset (its name when the dataset lacks it).
struct TCampoAncho {
    const char* Campo;
    int Ancho;
};
TFilas FilasDeCampos(TDataSet* ds, const QList<QList<TCampoAncho>>& filas);

// A panel (level 2) of rows of labelled edits over the dataset; the objects
// are named Prefijo + field. Orden is the tab order of the next object.
void PanelFilas(TTextoDiseno& t, const QString& nombre, const QString& align, int ancho, int alto, TDataSet* ds,
                const TFilas& filas, const QString& prefijo, int& orden);

// The grid panel (level 2) of the lines under a header Top high.
void PanelRejilla(TTextoDiseno& t, int top, int ancho, int alto, int orden, const QString& columnas, TDataSet* lineas);

// Stores the text as the class's design ("Form", type 1) when the database
// has none; the text is made only then.
void AsegurarDiseno(TkxConnection* connection, const QString& clase, const std::function<QString()>& diseno);

} // namespace accounting::disenos
