// "Embalajes" (VE303): the packages of one delivery note, by position, in an
// editable grid. The note's window opens it with its header component and
// the note's number; that component is shared (its edits are the caller's),
// otherwise the window reads the note itself.
//
// A package of a note sent by EDI is added, changed or deleted only after
// "¿Desea modificarlo?" is answered Yes (which forgets the sending); No
// leaves everything as it was, without a message. A new package goes after
// the last one (last position + 10000). The SSCC cell button draws a new
// code (asking before it replaces one); a typed code whose check digit
// does not hold asks "SSCC: Valor Incorrecto" (OK keeps it, Cancel drops
// the entry). "Contenido" opens what the package carries; "Asignar Líneas
// Albarán" builds a package from the lines still to pack; the packing list
// and the labels print after a question when some product line is not
// fully packed.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <functional>

class QAction;
class QMenu;
class TField;

namespace masters {
class TdcContadores;
}

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasEmbalajes;
class TdcAlbaranesVentasLin;

namespace qzVE303 {
extern const QString kSubstituirSSCC; // "¿Desea substituir el número actual?"
extern const QString kRepartoIncompleto; // "El reparto de las líneas no se ha completado correctamente. ¿Desea Continuar?"
} // namespace qzVE303

class TqzVE303 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    // The cell button of EAN: a new SSCC for the current package.
    void GenerateSSCC();
    // The cell button of CALContenido: the package posted, then its contents.
    void ShowContenido();
    // "Asignar Líneas Albarán": a package from the lines still to pack.
    void AssignLineas();
    void PrintPackingList();
    void PrintEtiquetas();
    // False when some product line is not fully packed and the user does
    // not want to go on.
    bool CheckRepartoLineas();
    // The EDI question before a package changes; false: leave it.
    bool CheckEnvioEDI();
    // Posts the note when it is being edited.
    void PostCabecera();

    QString Numero() const;

    // Shows a window this one opens and waits for it (ShowModuleModal when
    // not set).
    std::function<int(TkxModuleForm*)> MostrarModal;

    TdcAlbaranesVentasCab* dcCabecera = nullptr;
    TdcAlbaranesVentasEmbalajes* dcEmbalajes = nullptr;
    TdcAlbaranesVentasLin* dcLineas = nullptr;
    masters::TdcContadores* dcContadores = nullptr;
    QMenu* maEmbalajes = nullptr;
    QAction* actAsignar = nullptr;
    QAction* actPackingList = nullptr;
    QAction* actEtiquetas = nullptr;

private:
    void SelectEmbalajes();
    void ValidateSSCC(TField* field);
    void Imprimir(const QString& clase, const QString& tabla);
    int Modal(TkxModuleForm* window);

    bool m_ownCabecera = false;
    int m_nuevaPos = 0;
};

} // namespace sales
