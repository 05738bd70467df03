// Unit kxModelList: "Lista Vistas", a grid window over the stored designs
// of one window class and kind (_Modules). Whoever opens it names the
// window class, the design type and, optionally, the design to stand on;
// opened to pick ("LOOKUP"), it returns the chosen design's name.
#pragma once

#include "framework/windows/kxModulGrid.h"

class TkxDCFormStore;

class TkxModelList : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    QString FormClassName;
    int DesignType = 0;
    QString DesignName;
    TkxDCFormStore* Store() const { return m_store; }

    void mfOnCreate() override;
    void OpenData() override;
    void OpenRecord() override;

private:
    TkxDCFormStore* m_store = nullptr;
};
