// "Remesa Cobros" (menu "Cartera > Cobros > Remesar", code CA640): one
// collection remittance at a time with its bills and their running total,
// on its own connection. "Nueva Remesa" (F6) appends one, numbered from
// counter 16 when saved ("Asignar Automático" and "Contadores..." on the
// number's pop-up); "Añadir Efectos..." picks bills in "Seleccionar Efectos
// a Cobrar" (TqzCA640A), preset to the mandate kind and the bank's suffix
// of a SEPA remittance; "Excluir Efecto" and "Ver Efecto" act on the
// current line; "Procesar..." (F9), "Generar Archivo Bancario...",
// "Contabilizar..." and "Retroceder..." (Alt+F9) run the remittance's
// process (treasury/puRemesasCobros.h) with the dialogs of TqzCA640C and
// TqzCA640D; "Imprimir Lista..." opens "Listado Remesa Cobros" (TqzCA640B)
// on this remittance. Find opens "Buscar Remesas Cobros" (TqzCA641).
#pragma once

#include "framework/windows/kxUMFData.h"

#include <memory>

class QMenu;

namespace portfolio {
class TdcRemesasCobros;
}

namespace treasury {

class TpuRemesaCobros;
class TdmRemesasCobrosLin;
class TdmVariablesRemesa;

class TqzCA640 : public TkxMFData {
public:
    explicit TqzCA640(QObject* caller = nullptr, bool embedded = false);
    ~TqzCA640() override;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void DataChanged() override;
    void DataReloaded() override;
    void Navigate(int kind) override;
    void Find() override;
    void AfterShowModule() override;
    void UpdateEditActions() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;

    portfolio::TdcRemesasCobros* dcRemesas = nullptr;
    TdmRemesasCobrosLin* dmLineas = nullptr;
    TdmVariablesRemesa* dmVariables = nullptr;
    std::unique_ptr<TpuRemesaCobros> Proceso;

    QAction* actAnadir = nullptr;
    QAction* actExcluir = nullptr;
    QAction* actVerEfecto = nullptr;
    QAction* actNueva = nullptr;
    QAction* actProcesar = nullptr;
    QAction* actImprimirLista = nullptr;
    QAction* actImprimirRecibos = nullptr;
    QAction* actGenerarArchivo = nullptr;
    QAction* actContabilizar = nullptr;
    QAction* actRetroceder = nullptr;
    QMenu* mnuNumero = nullptr;

    void CargarLineas();

private:
    void BuildMenus();
    void BuildHooks();
    void ActualizarAcciones();
    bool HayRemesa() const;
    int Estado() const;
    int LineaActual() const;
    void AnadirEfectos();
    void ExcluirEfecto();
    void VerEfecto();
    void Procesar();
    void GenerarArchivo();
    void Contabilizar();
    void Retroceder();
    // The journal-entry window on the posted remittance's entry.
    void MostrarAsiento();
    void ImprimirLista();
    void ImprimirRecibos();
    void AbrirModal(const QString& clase, const Variant& valor);

    QString m_cargada;
};

} // namespace treasury
