// The rules of a technical sheet's section lines that touch no database: the
// positions the section grids give, renumber and swap (written by the grids
// in one transaction), the captions of the nutrition columns, the printed
// style of each line's EstiloTexto, the paragraph a text group prints as and
// the copies a print makes.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace products {

// ---------------------------------------------------------------------------
// Positions of the lines of one section

// The position of a new line: the current line's position plus the step
// (1 for texts, characteristics and norms, 10 for the nutrition analysis).
int NuevaPosicionLinea(int posicionActual, int paso);

// One write of a renumber or a move: the line at Indice (0-based, in the
// grid's detail order) gets Posicion.
struct TCambioPosicion {
    int Indice = 0;
    int Posicion = 0;
    bool operator==(const TCambioPosicion&) const = default;
};

// The writes that renumber the lines of a section, given their positions in
// detail order, and then move the line at `indice` one place: direction 0
// only renumbers, -1 moves up, +1 down. Renumbering gives the n-th line
// (from 1) n x paso when it differs. The move swaps the line with its
// neighbour through the line's negated position (b to -b, the neighbour to
// b, the line to the neighbour's e), so the key never repeats between
// writes; the first line up and the last one down are only renumbered. The
// caller writes the whole list in one transaction.
QList<TCambioPosicion> PlanRenumerarLineas(const QList<int>& posiciones, int indice, int direccion, int paso);

// The writes that make room for a text line inserted at the current line
// (`indice`, 0-based, in detail order): from the last line back to the
// current one each position goes up by one. `nuevaPosicion` receives the
// position the new line takes (the current line's former one), or -1 when
// there is no line to shift (an empty group, or an index outside it).
QList<TCambioPosicion> PlanInsertarTexto(const QList<int>& posiciones, int indice, int& nuevaPosicion);

// ---------------------------------------------------------------------------
// Nutrition analysis captions

struct TCaptionsNutricion {
    QString Valor;       // "100 ml"
    QString IR;          // "% I.R. (100 ml)"
    QString ValorRacion; // "200 ml"
    QString IRRacion;    // "% I.R. Ración (200 ml)"
};

// The captions of the nutrition grid's value columns, from the sheet's base
// quantity, its serving and the display text of the unit.
TCaptionsNutricion CaptionsNutricion(double cantidad, const QString& unidad, double racion);

// ---------------------------------------------------------------------------
// Printing

// The font style a line's EstiloTexto prints in: 1 bold, 2 underline,
// 3 italic, 4 bold and underline, 5 bold and italic, 6 italic and underline,
// 7 all three; any other value plain.
struct TEstiloTexto {
    bool Negrita = false;
    bool Subrayado = false;
    bool Cursiva = false;
    bool operator==(const TEstiloTexto&) const = default;
};
TEstiloTexto EstiloDeTexto(int estiloTexto);

// One line of a text group, in print order.
struct TLineaParrafo {
    QString Texto;
    int EstiloTexto = 0;
};

// One run of a printed paragraph: a text and its style.
struct TTramoParrafo {
    QString Texto;
    TEstiloTexto Estilo;
    bool operator==(const TTramoParrafo&) const = default;
};

// The runs of the paragraph a text group prints as: each line's text,
// translated (`traducir`, which keeps a trailing punctuation mark), in the
// line's own style, and from the second line on a plain ", " before it.
QList<TTramoParrafo> TramosParrafo(const QList<TLineaParrafo>& lineas,
                                   const std::function<QString(const QString&)>& traducir = {});

// The copies a sheet prints: the "Copias" option when it is 1 to 100, else 1.
int CopiasFichaTecnica(int copias);

} // namespace products
