// What the two checking windows of the tax declarations share ("Cuadre y
// Liquidación IVA", ZEV568, and "Cuadre y Resumen IRPF", ZEV564): a period
// typed or picked in the field "Periodo" of a scratch record, remembered
// per user, above docked grids of totals that recompute whenever the period
// changes. TqzZEVCuadre is the main window, TqzZEVCuadreTotales the base of
// its docked grids.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxUMFDataRO.h"

#include <memory>

class TkxConnection;

namespace accounting {
class TdcZEVTemporal;
class TNURVerificarAsientosEnElBorradorConRegistroFactura;
} // namespace accounting

namespace tax {

// The message of a double click on a row without account.
extern const QString kDobleClicCuenta; // "Haga Doble clic sobre una línea con número de cuenta"

// The design of a checking window: the period field above the docked
// grids of the classes given: two one above the other, more two by two.
QString DisenoCuadre(const QString& clase, TDataSet* temporal, const QStringList& docked);
// Writes the design when the store holds none for the window.
void AsegurarDisenoCuadre(TkxConnection* connection, const QString& clase, TDataSet* temporal, const QStringList& docked);

// Moves the scratch record of a docked grid as the navigation kind says
// (0 first, 1 prior, 2 next, 3 last); a beep when it cannot move.
void NavegarTemporal(TDataSet* temporal, int kind);
// Shows the list window of the class modally with the field filters given
// (table, field, expression), freeing it afterwards.
void MostrarListadoConFiltros(const QString& clase, QObject* caller, const QList<QStringList>& filtros);

class TqzZEVCuadre : public TkxMFDataRO {
    Q_OBJECT
public:
    explicit TqzZEVCuadre(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEVCuadre() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void OpenData() override;
    void DataChanged() override;
    void UpdateCaption() override;
    void ExecuteCommand(uint8_t kind) override;
    void ReloadData() override;
    void Navigate(int) override {}
    void AfterShowModule() override;

    // The period as the user wrote it.
    const QString& Periodo() const { return m_periodo; }
    accounting::TdcZEVTemporal* dcTemporal = nullptr;

protected:
    // The window's title and the classes of its docked grids.
    virtual QString Titulo() const = 0;
    virtual QStringList Docked() const = 0;
    // Runs the double-click action of the docked window of the class.
    void DetalleDe(const QString& clase);
    // Prints the grid of the docked window of the class.
    void ImprimirDe(const QString& clase);

private:
    QString m_periodo;
    std::unique_ptr<accounting::TNURVerificarAsientosEnElBorradorConRegistroFactura> m_verificar;
};

// A docked grid of totals: on the caller's scratch record when docked (or
// one of its own), the totals' row set in browse mode, computed empty
// ("NULO") on opening and again, with totals, at every change of the
// period.
class TqzZEVCuadreTotales : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzZEVCuadreTotales(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEVCuadreTotales() override;

    void mfOnCreate() override;
    void OpenData() override;
    void MainDataChange() override;
    void Navigate(int kind) override;

    accounting::TdcZEVTemporal* dcTemporal = nullptr;
    QString Periodo() const;

protected:
    // The title, the grid's columns, the totals' row set and their
    // computation.
    virtual QString Titulo() const = 0;
    virtual QString Columnas() const = 0;
    virtual TDataSet* Totales() = 0;
    virtual void Calcular(const QString& periodo, bool totales) = 0;
    // The connection the totals read on: the window's own.
    TkxConnection* ConexionTotales() const { return Connection(); }
    // Shows the list window of the class modally with the filters given
    // (table, field, expression).
    void MostrarConFiltros(const QString& clase, const QList<QStringList>& filtros);
    // The account's journal lines of the period (TqzZEV541D); an empty
    // account (a total or empty row) shows kDobleClicCuenta instead.
    void DetalleCuenta(const QString& cuenta);
};

} // namespace tax
