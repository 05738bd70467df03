// "Declaración 347" (ZEV569, Impuestos › Declaración): the yearly
// declaration of operations with third parties. TqzZEV569 is the window
// over a scratch record of options (the year "Ejercicio", the minimum
// "Importe Minimo", the declarant and the totals by key); the grid of the
// declared list, TqzZEV569L ("Declararados"), docked in it, computes the
// list again at every change of the year or the minimum, lets the rows be
// corrected or deleted, opens the invoices behind a row with a double
// click and writes the file and the letters. TqzZEV569C ("Carta 347")
// asks the key and the template of the letters.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxUMFDataRO.h"
#include "framework/data/kxMoney.h"

namespace accounting {
class TdcZEVTemporal;
class TdcZEVCuentas;
} // namespace accounting

namespace tax {

class TNUR347;

// The lowest minimum amount the window takes.
Money MinimoLeido347(const QString& texto);

class TqzZEV569 : public TkxMFDataRO {
    Q_OBJECT
public:
    explicit TqzZEV569(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV569() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void OpenData() override;
    void ExecuteCommand(uint8_t kind) override;
    void DataChanged() override;
    void UpdateCaption() override;
    void Navigate(int) override {}
    bool CloseQuery() override;
    void AfterShowModule() override;

    accounting::TdcZEVTemporal* dcTemporal = nullptr;
    int Ejercicio() const { return m_ejercicio; }
    Money Minimo() const { return m_minimo; }

private:
    // Runs the command on every docked list.
    template <class F>
    void EnCadaLista(F&& f);
    int m_ejercicio = 0;
    Money m_minimo;
};

class TqzZEV569L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzZEV569L(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV569L() override;

    void mfOnCreate() override;
    void OpenData() override;
    void MainDataChange() override;
    void Navigate(int kind) override;
    void GridDblClick() override;
    // Esc drops a row's pending correction and goes on to the window the
    // list is docked in; the options record is never cancelled from here.
    bool QueryEscape() override;

    void Buscar();
    void Imprimir();
    void GenerarCartas();
    void BorrarConIncidencias();
    void GenerarArchivo();

    TNUR347* Calculo = nullptr;
    accounting::TdcZEVTemporal* dcTemporal = nullptr;
    // Where the letters go: the documents folder's "Cartas 347".
    static QString CarpetaCartas();

private:
    void Recalcular();
    int m_ejercicio = -1;
    Money m_minimo;
    bool m_calculado = false;
};

class TqzZEV569C : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    // "A" for the first item, "B" otherwise.
    QString Clave() const;
    QString Modelo() const;
    void SetModelo(const QString& fichero);
    // The folder the letters go to ("Carpeta Destino Cartas").
    QString Carpeta() const;
    void SetCarpeta(const QString& carpeta);
};

} // namespace tax
