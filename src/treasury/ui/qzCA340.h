// The payment remittances window "Transferencias / Cheques" (menu "Cartera
// > Pagos > Transferencias / Cheques", code CA340): one remittance of bills
// to pay through a bank, by cheques or promissory notes or by SEPA
// transfer, with its bills in the grid and their "Total Remesa". "Añadir
// Efectos..." picks bills to pay in the wizard "Seleccionar Efectos a
// Pagar" (TqzCA340A); "Procesar..." (F9) remits and settles them, writes
// the transfer file into the folder asked and offers the posting
// ("Contabilizar Pagos", TqzCA340D); "Retroceder..." (Alt+F9) steps it
// back. The number takes "Asignar Automático" and "Contadores..." from its
// pop-up menu, and a number typed moves to that remittance, as in "Remesa
// Cobros" (qzNumeroRemesa). The road itself is TpcRemesasPagos; the window
// asks and shows.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <memory>

class QMenu;
class TkxMemoryDataSet;

namespace portfolio {
class TdcRemesasPagos;
}

namespace treasury {

class TpcRemesasPagos;

class TqzCA340 : public TkxMFData {
public:
    explicit TqzCA340(QObject* caller = nullptr, bool embedded = false);
    ~TqzCA340() override;
    void mfOnCreate() override;
    void OpenData() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void LoadUserSettings() override;
    // "Buscar Relaciones de Pagos" as a pick; the remittance chosen shown.
    void Find() override;

    void AnadirEfectos();
    void ExcluirEfecto();
    void VerEfecto();
    void Procesar();
    void ImprimirLista();
    void ImprimirCheques();
    void GenerarArchivoBancario();
    void Contabilizar();
    void Retroceder();
    // The remittance's bills into the grid, and their total.
    void CargarLineas();

    portfolio::TdcRemesasPagos* dcRemesas = nullptr;
    TkxMemoryDataSet* Lineas = nullptr;
    TkxMemoryDataSet* Variables = nullptr;

private:
    QString Numero() const;
    int Estado() const;
    // The next number of counter 17 for the series and date (inserting);
    // series 0 is the field error "No puede quedarse sin rellenar.".
    void AsignarNumero();
    void ActualizarAcciones();
    void Recargar();
    void AbrirAsiento(const QString& numero);
    std::unique_ptr<TpcRemesasPagos> m_remesas;
    bool m_cargando = false;
    QAction* actAnadir = nullptr;
    QAction* actExcluir = nullptr;
    QAction* actProcesar = nullptr;
    QAction* actCheques = nullptr;
    QAction* actArchivo = nullptr;
    QAction* actContabilizar = nullptr;
    QAction* actRetroceder = nullptr;
};

} // namespace treasury
