// The product card (menu "Almacén > Productos > Entrar", code PR002): one
// product with its stock in the card's warehouse (the central one, or the
// user's centre's), opened on the product the link names, else on the one
// the user saw last. "Nuevo" (F6) proposes the next code of counter 2
// (given back when unused); a code typed over a product moves to that
// product, a barcode read with the reader's prefix to the product of the
// barcode. The alias follows the name while they are equal; a category
// brings its accounting group; a VAT-inclusive price typed becomes the net
// tariff; cost changes offer the new tariff and, once saved, the special
// tariffs. Traceability, restricted and phytosanitary products follow their
// rules; "Calcular Coste..." costs a kit; the information bar shows "BAJA",
// "BLOQUEADO" and the warning text. Every sub-window opens by class name,
// the product component shared where it edits the product's rows. A user
// whose products permission is not 0 only reads.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <memory>

class TField;
class TkxMemoryDataComponent;

namespace products {
class TdcProductos;
class TdcProductosCategorias;
}
namespace stock {
class TdcProductosStocks;
class TNumeracionProductos;
class TqzBuscarPorEAN;
class TqzExisteProducto;
}

namespace products {

class TqzPR002 : public TkxMFData {
public:
    explicit TqzPR002(QObject* caller = nullptr, bool embedded = false);
    ~TqzPR002() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Find() override;
    void GoTo() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;
    void DataReloaded() override;
    QString LinkedFilesFolder() const override;

    // Registers a new product from outside (a purchase line): a new record
    // with the code (when given), reference and usual supplier, the window
    // shown modally; the code saved, or empty.
    QString NuevoProducto(const QString& codigo, const QString& referencia, int proveedor);
    // A product made for a supplier's reference without showing the card:
    // the next code of counter 2 (the reference when the counter gives
    // none), the reference, the supplier as the usual one and the reference
    // as its name, stored with the card's defaults; its code.
    QString CrearProductoProveedor(int proveedor, const QString& referencia);

    // The actions, in the order of their menus.
    void AsignarCodigoAutomatico();
    void AsignarEAN();
    void CodigoTecleado(const QString& texto);
    void CopiarAnterior();
    void CopiarModelo();
    void Duplicar();
    void CalcularCoste();
    void RecalcularTarifasVenta();
    void ECommerce();
    // Whether "eCommerce" is offered for the product shown.
    bool ECommerceActivo() const;
    void ClasificacionFitosanitaria();
    // With the installation's name entry by measures: the measures dialog
    // (TqzPR010E) modally; on OK the product's name takes its text.
    void NombrePorMedidas();
    // Opens a sub-window by class name: with the product component (when
    // `conComponente`), the code (or `valor`) as link value, modally when
    // asked (then freed: nullptr returned); the product saved first when
    // `guardar`. Nullptr when the class does not exist.
    TkxModuleForm* AbrirVentana(const QString& className, bool conComponente, bool modal, bool guardar,
                                const Variant& valor = Variant());

    // The card's warehouse and the code of the product shown before the
    // last insert began.
    const QString& Almacen() const { return m_almacen; }
    const QString& CodigoAnterior() const { return m_codigoAnterior; }
    QString Codigo() const;

    TdcProductos* dcProductos = nullptr;
    stock::TdcProductosStocks* dcStocks = nullptr;
    TkxMemoryDataComponent* Variables = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actCodigoAutomatico = nullptr;
    QAction* actCopiarAnterior = nullptr;
    QAction* actCopiarModelo = nullptr;
    QAction* actDuplicar = nullptr;
    QAction* actRecalcularTarifas = nullptr;
    QAction* actCalcularCoste = nullptr;
    QAction* actECommerce = nullptr;
    QAction* actEstadisticas = nullptr;
    QAction* actVariantes = nullptr;
    QAction* actUsadoEn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildFieldHooks();
    void FilaStock();
    void LlenarVariables();
    void SetVariable(const QString& name, const QString& value);
    void CosteCambiado();
    void OfrecerTarifa();
    void TarifasEspeciales();
    void CopiarDe(const QString& origen);
    void MostrarProducto(const QString& codigo);

    TdcProductos* m_check = nullptr;
    TdcProductosCategorias* m_categorias = nullptr;
    stock::TqzBuscarPorEAN* m_ean = nullptr;
    std::unique_ptr<stock::TNumeracionProductos> m_numeracion;
    std::function<QString(int)> m_proveedores;
    QString m_almacen;
    QString m_codigoAnterior;
    QString m_nombreAnterior;
    bool m_recalculoPendiente = false;
    bool m_ocupado = false;
    bool m_generandoEAN = false;
    bool m_clasificando = false;
    bool m_nuevoProducto = false;
    bool m_tecleando = false;
    bool m_precioConIVA = false;
    // Counts the sale tariffs typed (or set by any rule but the tariff's own
    // recalculation): a recalculation offered before the last one is dropped.
    unsigned m_tarifaTecleada = 0;
    bool m_soloLectura = false;
    bool m_nombrePorMedidas = false;
};

} // namespace products
