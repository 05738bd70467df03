// The designs the product card and its statistics ship: pages of labelled
// edits in columns, each edit bound to a field of one of the window's
// datasets. A window takes its design from here only while the user has
// none stored (a redesigned window keeps the user's).
#pragma once

#include <QList>
#include <QString>

class TDataSet;
class TkxMFData;

namespace products {

class TqzPR002;
class TqzPR002E;

struct TCampoDiseno {
    TDataSet* DataSet = nullptr;
    QString Campo;
};
using TColumnaDiseno = QList<TCampoDiseno>;
struct TPaginaDiseno {
    QString Titulo;
    QList<TColumnaDiseno> Columnas;
};

// The design text of the pages (fields the datasets lack are left out).
QString TextoDiseno(const QList<TPaginaDiseno>& paginas);
// Stores the design as the window's when it has none.
void InstalarDiseno(TkxMFData& window, const QList<TPaginaDiseno>& paginas);

void InstalarDisenoFicha(TqzPR002& window);
void InstalarDisenoEstadisticas(TqzPR002E& window);

} // namespace products
