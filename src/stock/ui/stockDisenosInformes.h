// The stored design of a page report as the program ships it: bands of
// bold captions and data fields at their places, then the data sets the
// design names.
#pragma once

#include <QString>
#include <QStringList>

namespace stock {

class TDisenoPagina {
public:
    // "object <nombre>_Form: TkxDesignReport" on an A4 page, 20 margins.
    explicit TDisenoPagina(const QString& nombre);
    // A band of a detail ("rbDetail", a new page each) or, with a data
    // set, a sub-detail over its rows.
    void Banda(const QString& nombre, int alto, const QString& dataSet = QString());
    void Rotulo(int x, int y, int ancho, const QString& texto);
    void Dato(int x, int y, int ancho, const QString& dataSet, const QString& campo);
    // Closes the bands and names the data sets; lines end in CR LF.
    QString Texto(const QStringList& dataSets);

private:
    void Caja(int x, int y, int ancho);
    QStringList m_l;
    int m_n = 0;
    bool m_banda = false;
};

} // namespace stock
