// The copy of a product into the same or another company of the database,
// with the masters it names that the destination lacks (category, VAT
// types, accounting group, units of measure), its note, and its tariffs,
// variants and units of measure; and the duplication of a product that the
// product card's "Duplicar" runs.
#pragma once

#include <QObject>
#include <QString>

class TkxConnection;
class TkxDataComponent;

namespace products {
class TdcProductos;
}

namespace stock {

// The copier. Every write goes through the connection given (the program's
// shared one without it), so a caller's transaction holds the whole copy.
class TSincronizarProductos : public QObject {
public:
    explicit TSincronizarProductos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TSincronizarProductos() override;

    // Both copies first check the user's rights on the destination company
    // (CheckCopiaProducto): a refusal writes nothing.
    //
    // The product record (written whether the destination has it or not,
    // all its fields but Empresa, TCActualizada, TVActualizada, FechaAlta,
    // Actualizado, Operador, PreveedorHabitual and ProveedorUltimo), the
    // masters it names that the destination company lacks, and its note.
    // Nothing for an empty code; a missing source product or master raises
    // the key error.
    void CopyProductoBase(int empresaOrigen, const QString& producto, const QString& productoDestino, int empresaDestino);
    // CopyProductoBase when the destination has no such product (an existing
    // one keeps its data), then the tariffs, variants and units of measure
    // the destination product lacks; a row the destination refuses is left
    // out without a word.
    void CopyProducto(int empresaOrigen, const QString& producto, const QString& productoDestino, int empresaDestino);

private:
    void CopyMaestro(TkxDataComponent& origen, TkxDataComponent& destino, int empresaOrigen, const QString& codigo,
                     int empresaDestino);
    TkxConnection* m_connection;
};

// Refuses, before anything is written, a copy of products by a user who
// may not change products (EStop) or into a company his group may not work
// in (EkxException with the refusal of the data rights).
void CheckCopiaProducto(int empresaDestino);

// CopyProducto in one transaction, after the checks: either the whole copy
// is written or nothing, and a failure raises EStop saying what failed.
void CopiarProducto(TkxConnection* connection, int empresaOrigen, const QString& producto, const QString& productoDestino,
                    int empresaDestino);

// The destination code the duplication proposes: the source code for
// another company, "[Automatico]" for the current one (or 0).
QString PropuestaCodigoDestino(int empresaDestino, const QString& origen);
inline const QString kCodigoAutomatico = QStringLiteral("[Automatico]");

// The duplication of a product of the current company.
struct TDuplicacionProducto {
    QString Origen;
    QString Destino;        // as typed: "[Automatico]", empty or a code
    int EmpresaDestino = 0; // 0: the current company
    // Results.
    int Empresa = 0;        // the destination company
    QString Codigo;         // the destination code used
    bool Copiado = false;   // false: declined onto an existing product
    bool Conjunto = false;  // the source has kit lines
};
// Runs it: the checks, the destination code (the next number of counter 2
// for an automatic one in the current company; the source code for an
// empty one in another company; the source code itself refused in the
// current company), the question before writing onto an existing product
// (No copies nothing) and the copy in one transaction.
void DuplicarProducto(TkxConnection* connection, TDuplicacionProducto& d);

} // namespace stock
