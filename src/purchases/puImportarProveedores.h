// The text imports of suppliers ("Importar Proveedores") and of their
// payment accounts ("Importar Dir. Pago Proveedores"): the lines of a text
// file read through a structure file (.edd, TkxExternalDefinitionData)
// into Proveedores or ProveedoresCtaPago, in one transaction. Only the
// structure's named columns that are columns of the table are imported
// (never the company); the row of each line is found by its key (Codigo;
// Proveedor and Codigo for accounts) and edited, else appended; a blank
// column keeps the stored value. A row that breaks a rule of its
// component stops and rolls the whole import back. The stored keys are read
// once and the new rows written in batches (TkxBatchedInserts): a row that
// the database refuses when its batch is written is still the fault given,
// when it comes before the line whose rule stops the import.
#pragma once

#include <QString>

#include <functional>

class TkxConnection;

namespace purchases {

enum class TImportacionProveedores { Proveedores, CuentasPago };

// Imports the file and returns the rows written. Stops (EStop) with "No
// hay campos definidos para ser importados, verificar la estructura" for
// a structure without columns, "Campo \"Código\" no definido en
// estructura" (and, for accounts, "Campo \"Proveedor\" no definido en
// estructura") before any line is read; `estado` gets "Codigo: " and the
// key of each row before it is posted.
int ImportarFicheroProveedores(TkxConnection* connection, TImportacionProveedores kind, const QString& fichero,
                               const QString& estructura, const std::function<void(const QString&)>& estado = {});

} // namespace purchases
