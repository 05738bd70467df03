// "Asiento" (ZEV521, Contable › Asientos › Entrar): the record window in
// which journal entries are typed, looked at, passed to the journal and
// back, copied and linked to files, on the design it ships
// (qzZEV521Diseno). Every rule is TpcEdicionAsientos's; the window gives
// its hooks real windows (the sub-account and centre finders, the input
// box, the windows opened by class name, the bills of an account, the bill
// selections), feeds it the grid's column and key events, and adds the
// menus. Opened on [Ejercicio, Numero] it shows that entry, on
// [Ejercicio, Numero, Linea] that line too; without a start value the
// entry shown last by the user. A window opened for a copied entry
// registers the copied lines' invoices when shown and, when closed on that
// entry still in the draft, offers to pass it to the journal.
#pragma once

#include "framework/windows/kxUMFData.h"

class QMenu;
class TkxDBGrid;

namespace accounting {

class TpcEdicionAsientos;

class TqzZEV521 : public TkxMFData {
    Q_OBJECT
public:
    explicit TqzZEV521(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV521() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void UpdateEditActions() override;
    void OpenData() override;
    void DataChanged() override;
    void StateChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    QString LinkedFilesFolder() const override;
    void AfterShowModule() override;
    bool CloseQuery() override;

    // The relative folder of an entry's linked files: ZEVAsientos, the year
    // and the number written with 7 digits, joined by "\".
    static QString CarpetaVinculos(int ejercicio, int numero);

    // Set by whoever creates the window for a copied entry.
    bool Duplicado = false;

    // The actions of the menus.
    void CancelarCobrosPendientes();
    void CancelarPagosPendientes();
    void PasarAlDiarioYNuevo();
    void PasarAlDiario();
    void PasarAlBorrador();
    // "Duplicar...": the copy dialog (TqzZEV521D) modally; on OK a window
    // for the copy.
    void Duplicar();
    // Enables the actions by the entry's state.
    void ActualizarAcciones();

    // The key [Ejercicio, Numero] of the entry shown (unassigned when none).
    Variant ClaveAsiento() const;
    // The lines' grid of the design.
    TkxDBGrid* Rejilla() const;

    TpcEdicionAsientos* Edicion = nullptr;

    QAction* actCancelarCobros = nullptr;
    QAction* actCancelarPagos = nullptr;
    QAction* actFicha = nullptr;
    QAction* actExtracto = nullptr;
    QAction* actCartera = nullptr;
    QAction* actInsertarLinea = nullptr;
    QAction* actVerRegistroFactura = nullptr;
    QAction* actCancelarEfecto = nullptr;
    QAction* actNuevoAsiento = nullptr;
    QAction* actBuscar = nullptr;
    QAction* actPasarAlDiarioYNuevo = nullptr;
    QAction* actPasarAlDiario = nullptr;
    QAction* actPasarAlBorrador = nullptr;
    QAction* actDuplicar = nullptr;
    QAction* actArchivosVinculados = nullptr;
    QAction* actAbrirDocumentoOrigen = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildHooks();
    // The grid's events into the rules, once the design is in place.
    void EnlazarRejilla();
    void CancelarEfectosCartera(int clase);
    // Selects the line and gives the Cuenta column the focus.
    void IrALinea(const Variant& linea);
    bool EsBorrador() const;

    QMenu* m_mnuLineas = nullptr;
    bool m_rejillaEnlazada = false;
    bool m_mostrado = false;
    int m_ejercicioInicial = 0;
    int m_numeroInicial = 0;
};

} // namespace accounting
