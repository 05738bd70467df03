// Form 349, the recapitulative declaration of intra-community operations:
// the declared list (one row per operator and operation key, plus one row
// per rectifying invoice and key) computed from the VAT books of a period
// on the invoices' issue date, its row checks, its totals and its file of
// 500-character records (Windows-1252, CR LF).
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TkxConnection;

namespace accounting {
class TNURSaldosConexion;
}

namespace tax {

// The option texts of the operation keys, value = position: "", "A -
// Adquisiciones Bienes", "E - Entregas Bienes", ... "H - Entregas Bienes
// Art. 27.12 Rep. Fiscal".
const QStringList& ClavesOperacion349();
// 1 to 7.
bool ClaveValida349(int clave);
// The key letter: the first character of the option text; blank for none.
QString LetraClave349(int clave);
// Issued book (not 0): key 2, true for kind 4 ("Intracomunitario
// Entrega"); received book: key 1, true for kinds 2 ("Intracom.
// Adquisición") and 9 ("Intracom. B. Inv. Adquisición").
bool IncluirFactura349(int libro, int tipo, int& clave);

// The year and code of a form 349 period: a month "01" to "12", a quarter
// "1T" to "4T" or the year "0A". Any other text, or whole months that are
// neither, stop with EStop "El periodo debe ser un mes, un trimestre o el
// año".
void PeriodoDeclaracion349(const QString& periodo, int& ejercicio, QString& codigo);
// The file name: the identifier + "_" + the year + the code + ".349",
// kept to file-name characters.
QString NombreArchivo349(const QString& nif, int ejercicio, const QString& codigo);

// The declared list, data set "ds349".
class Tdc349 : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override;
};

class TNUR349 : public QObject {
public:
    explicit TNUR349(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TNUR349() override;

    TkxMemoryDataSet* DataSet() const;
    const QString& Periodo() const { return m_periodo; }

    // Fills the list from the books of the period (blank: does nothing),
    // sorted on key and identifier.
    void Calcular(const QString& periodo);
    // Some row carries an incidence.
    bool HayIncidencias() const;
    // Kind 1: the operator rows and the sum of their Importe; kind 2: the
    // rectification rows and the sum of their RectBase.
    void Totales(int tipo, int& cuenta, Money& importe) const;
    // Writes the file from the list as it stands; an existing file is
    // replaced after a question (no stops silently, EAbort), a failure
    // half way leaves the old file or none.
    void GenerarArchivo(const QString& fichero, int ejercicio, const QString& personaContacto, const QString& telefono,
                        const QString& nombreDeclarante, const QString& nifDeclarante, const QString& periodo);
    // The row check, before each post: "NIF Incorrecto", "País
    // Incorrecto", "Clave Incorrecta", "Nombre Incorrecto", "La Base no
    // puede ser negativa", joined by "; " into Incidencia.
    void ValidarRegistro(TDataSet* ds);

    // Progress: phase, task, step, steps.
    std::function<void(const QString& fase, const QString& tarea, int paso, int pasos)> OnProgreso;

private:
    std::unique_ptr<accounting::TNURSaldosConexion> m_conexion;
    Tdc349* m_lista;
    QString m_periodo;
};

} // namespace tax
