// "Importar Datos Lector" (PR900): the options of a barcode reader's import,
// opened by the stock journals' and the transfers' "Importar Datos de
// Lector" (never by class name). "&Iniciar" runs the reader's download
// program of this computer (none when empty; under the progress window with
// "Cancelar" and a time limit), reads the data file (reader, code with its
// batch and "ddmmyy" expiry date, quantity in, out), shows each reading
// with its incidences in "Resultado Lectura Datos Lector" (PR900R, whose
// "Ok" accepts them) and closes with the readings grouped by product, batch
// and expiry date. The data file goes to the folder "Ok" beside it only
// once the caller's lines of it are kept (TLecturaLector::AlGrabar).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/stockLectores.h"
#include "stock/ui/stockLectoresUi.h"

namespace stock {

// The rows the caller sets: the exit warehouse (with its caption), the entry
// warehouse when shown, and the new-location row when given a caption.
struct TFilasLector {
    QString AlmacenSalida;
    QString TituloSalida = QString::fromUtf8("Almacén Salida");
    bool MostrarEntrada = false;
    QString AlmacenEntrada;
    QString TituloUbicacion;
};

class TqzPR900 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    // Builds the rows (the per-user file, and warehouse when none is given).
    void Preparar(const TFilasLector& filas);

    // After OK: the warehouses, the new location, the grouped rows and the
    // move of the file once the lines are kept.
    const TLecturaLector& Lectura() const { return m_lectura; }
    // The readings of the last run, as shown.
    const QList<TLecturaDatosLector>& Lecturas() const { return m_lecturas; }
    // The time the download program is given.
    int LimiteProgramaMs = 5 * 60 * 1000;

private:
    QString Valor(const QString& nombre) const;
    TFilasLector m_filas;
    TLecturaLector m_lectura;
    QList<TLecturaDatosLector> m_lecturas;
};

// "Resultado Lectura Datos Lector": the readings; "Ok" accepts them.
class TqzPR900R : public TqzResultadoLector {
    Q_OBJECT
public:
    explicit TqzPR900R(QObject* caller = nullptr, bool embedded = false);
};

// The warning when the file read cannot go into the folder "Ok" beside it.
QString AvisoFicheroNoMovido(const QString& fichero);
// The reader import of a stock journal or a transfer: the window with its
// rows, shown modally; true with what it read on OK.
bool LeerDatosLectorVentana(QObject* llamador, const TFilasLector& filas, TLecturaLector& lectura);

} // namespace stock
