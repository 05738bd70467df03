// "Importar Albaranes de Ventas a Albaranes de Compra" (PV330, Compras ›
// Utilidades › "Importar Albaranes Venta"): the sales delivery notes of an
// origin company ("Empresa Origen", the current one by default) copied as
// purchase delivery notes of the current company. The filters page holds
// the user's filters of the sales notes and the options (the series of the
// new notes' counter, their supplier, whether the products are copied over
// the destination's); "Siguiente >" lists the origin company's notes with
// the sum of their lines, once the user's rights on that company are
// checked; "Finalizar" copies the ticked notes in one TpuCopiarAlbaran run
// and lists the purchase notes made in "Documentos Generados" (PV330A),
// empty when nothing was ticked; a refused run lists nothing. The wizard's
// query works on a connection of its own, the copy on another.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulQryWizard.h"

#include <QStringList>

class TDataSet;
class TkxConnection;
class TkxProcessUnit;

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TpuCopiarAlbaran;

class TqzPV330 : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzPV330() override;

    void mfOnCreate() override;
    // Reads the origin company and refuses one the user may not read.
    void BeforeQuery() override;
    void BuildQuery() override;
    void ExecuteSelection() override;

    // The options of the filters page.
    int EmpresaOrigen() const;
    int SerieDestino() const;
    int ProveedorDestino() const;
    bool SincronizarProductos() const;

    // Copies the ticked notes in one run; the list of the notes made after
    // a committed run.
    void CopiarSeleccion();

    // "ListaResultado": Numero of each purchase note made by the last run.
    TDataSet* ListaResultado() const { return m_resultado; }
    TpuCopiarAlbaran* Proceso() const { return m_copiar; }

private:
    void AlbaranCopiado(TkxProcessUnit* sender);

    TkxConnection* m_connection = nullptr;
    TdcAlbaranesVentasCab* m_cab = nullptr;
    TdcAlbaranesVentasLin* m_lin = nullptr;
    TDataSet* m_resultado = nullptr;
    TpuCopiarAlbaran* m_copiar = nullptr;
    int m_empresa = 0;
};

// "Documentos Generados" (PV330A): the purchase notes a copy made, over
// the wizard's list. Read-only; Enter or a double click opens the row's
// note in the purchase delivery-note window.
class TqzPV330A : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    ~TqzPV330A() override;

    void mfOnCreate() override;
    void OpenRecord() override;

    void SetResultList(TDataSet* lista);
    TDataSet* ResultList() const { return m_lista; }

private:
    TDataSet* m_lista = nullptr;
};

} // namespace sales
