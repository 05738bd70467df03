// "Producto Imagen" (PR008I): the picture file of a product, named after
// its code ("/" and "\" as "_") in the company's folder of product
// pictures; without that folder the window says so. The link component
// decides whose picture it is: a product component (shared), a record that
// names a set (CodConjunto, as a production order does: shared, made the
// window's main data and shown only, with no way to change the picture),
// or else a product of the window's own selected by the link value. The
// picture is read on opening and on every move of the record. A user who
// may not change products only sees it.
#pragma once

#include "framework/windows/kxModulJPG.h"

#include <QPointer>

class TDataSet;
class TkxDataComponent;

namespace products {

class TdcProductos;

class TqzPR008I : public TkxFormJPG {
    Q_OBJECT
public:
    using TkxFormJPG::TkxFormJPG;
    ~TqzPR008I() override;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;
    bool CanDeleteImage() override { return !m_soloVer; }

    // The code whose picture is shown.
    QString Codigo() const;
    // Shown only: no menu, no popup menu, no button panel.
    bool SoloVer() const { return m_soloVer; }

    TkxDataComponent* dcOrigen = nullptr;
    TdcProductos* dcProductos = nullptr;

private:
    void Mostrar();
    void HacerSoloVer();
    QPointer<TDataSet> m_escuchado; // the dataset whose moves are followed
    int m_listener = 0;
    QString m_campo;
    bool m_propio = false;
    bool m_soloVer = false;
    bool m_abierta = false;
};

} // namespace products
