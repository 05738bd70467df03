// "Seleccionar Productos Consumidos por el Cliente" (VE508): the products a
// customer bought (pcConsumoCliente.h), several of them marked at once;
// the products already in the calling document (the link value, codes
// joined with "|"; a whole number alone is the customer instead) drawn
// grey. "Conforme" returns one code ("PK") or the
// marked codes ("MS", joined with "|").
#pragma once

#include "framework/windows/kxModulFind.h"

#include <QStringList>

class QPainter;
class TColumn;

namespace products {
class TdcProductos;
class TdcProductosCategorias;
} // namespace products

namespace sales {

class TdcClientes;

class TqzVE508 : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void BeforeShowModule() override;
    // A row is picked by "Conforme" only.
    void SelectRecord() override {}

    // What the caller gives: the customer's filter and the document's
    // products (the same as a filter on Clientes.Codigo and the link value).
    void SetCliente(int cliente, const QStringList& productosDocumento);

    void Conforme();
    void VerFicha();
    void Explorar();
    void VerStocks();
    void VerHistorico();

    const QStringList& ProductosDocumento() const { return m_productosDocumento; }
    // Whether a product is in the calling document.
    bool EnDocumento(const QString& codigo) const;
    // Whether the grid draws that row of the result grey.
    bool FilaGris(int fila);

    TdcClientes* dcClientes = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    products::TdcProductosCategorias* dcCategorias = nullptr;

private:
    void DrawCell(QPainter* painter, const QRect& rect, int dataCol, TColumn* column);
    QString ProductoActual() const;

    QStringList m_productosDocumento;
    QString m_filtroCliente;
};

} // namespace sales
