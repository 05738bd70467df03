// The rules of a product's technical sheets behind their windows: the next
// revision number, the edit refusal outside "Edición", the state change
// with its stamps, the new revision made from a model (one transaction,
// pictures copied after it commits) and the deletion of a sheet with its
// folder of linked files.
#pragma once

#include <QString>

#include <functional>

class TkxConnection;

namespace products {

class TdcProductosFichaTecnica;

// "Solo es posible modificar/borrar la ficha si el estado es \"Edición\"".
const QString& MensajeFichaSoloEdicion();
// True when a sheet in that state may be changed or deleted (only "Edición").
bool FichaModificable(int estado);

// The product's highest revision in the current company + 1 (1 without any).
int SiguienteRevisionFichaTecnica(TkxConnection& connection, const QString& codProducto);

// The state change of the sheet on the component's current record (posted).
// The user must have the right to restricted areas ("No tiene permiso para
// realizar esta acción"); "Vigente" needs the sheet approved ("La Ficha no
// esta Aprobada") and no other revision of the product in force (the
// message names it). Stamps: Edición clears the approval and elaboration,
// Elaborada clears the approval and stamps the elaboration, Aprobada stamps
// the approval (and the elaboration when missing); every change stamps
// CambioEstadoPor / FechaCambioEstado. Any other move is free.
void CambiarEstadoFichaTecnica(TdcProductosFichaTecnica& ficha, int nuevoEstado);
// The refusal of the state change's Vigente rule for revision r.
QString MensajeRevisionVigente(int revision);

// A new revision, blank or copied from a model.
struct TNuevaFichaTecnica {
    QString CodProducto;   // the product the sheet is made for
    QString NombreProducto;
    int Revision = 0;
    bool Modelo = true;     // copy a model
    int OrigenEmpresa = 0;
    QString OrigenProducto;
    int OrigenRevision = 0;
};
// "No existe la Ficha Técnica del Producto Modelo".
const QString& MensajeModeloInexistente();
// "No ha seleccionado que quiere Copiar el Modelo pero ha seleccionado un
// código de Producto a Duplicar".
const QString& MensajeModeloNoSeleccionado();

// Writes the new revision in the current company: with a model, its header
// fields (less the company, the state, the description and every stamp)
// and the lines of the four line tables, all in one transaction; then,
// when the model is of the current company, its pictures "Logo.jpg" and
// "EsquemaPaletizacion.jpg" into the new sheet's folder (a missing one
// skipped, an existing target kept). Raises EStop with the messages above.
void CrearFichaTecnica(TkxConnection& connection, const TNuevaFichaTecnica& nueva);

// Deletes the sheet of the component's current record: refused outside
// "Edición" (EStop with MensajeFichaSoloEdicion). Then its folder is
// removed with what it holds, under the linked-files root only, when
// `borrarCarpeta` says yes (asked only when the folder exists).
void BorrarFichaTecnica(TdcProductosFichaTecnica& ficha, const std::function<bool(const QString& carpeta)>& borrarCarpeta);

} // namespace products
