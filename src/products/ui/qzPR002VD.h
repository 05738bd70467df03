// The variant definition of a product ("Variantes", opened from the card
// with its product component): the product's dimension names and its
// template, with the values of each dimension docked below (TqzPR002VA1 to
// TqzPR002VA3). Choosing a template fills the dimension names from it and
// adds its values to the product's own (asking first when the product has
// values); the number of dimensions is written when the window closes.
// Menus: "Plantillas" > "Crear/Modificar" (the templates, TqzPR035),
// "Variantes" > "Tarifas y más..." (Alt+T, TqzPR002VT) and "Stocks"
// (Ctrl+S, TqzPR002VS). The product is not deleted here.
#pragma once

#include "framework/data/kxFields.h"
#include "framework/windows/kxUMFData.h"

#include <array>
#include <functional>

namespace products {

class TdcProductos;

class TqzPR002VD : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    ~TqzPR002VD() override;
    bool CloseQuery() override;
    void mfOnCreate() override;
    void DoneModule() override;
    void OpenData() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void Navigate(int kind) override;

    // Saves the window's changes and shows the grid window modally.
    void AbrirVentana(const QString& className);
    // Writes DimVariantes from the dimension names when it differs.
    void ActualizarDimensiones();

    TdcProductos* dcProductos = nullptr;

private:
    void Restaurar();
    void PlantillaValidate(TField* field);
    void PlantillaChange(TField* field);

    bool m_ownProduct = false;
    bool m_restored = false;
    std::function<void(TField*)> m_oldValidate, m_oldChange;
    struct TLookupGuardado {
        TkxLookUpList* List = nullptr;
        TkxLookUpListClass Class;
    };
    std::array<TLookupGuardado, 3> m_lookups;
};

} // namespace products
