// "Buscar Dirección Envío" (VE004B): the ship-to addresses of one customer
// (the link's input value: the code, or the code and a text to start the
// search with), searched as pcDireccionesEnvio.h describes; picking one
// returns its code.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace sales {

class TdcClientesDirEnvio;

class TqzVE004B : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;
    void BeforeShowModule() override;

    int Cliente() const { return m_cliente; }
    void SetCliente(int cliente) { m_cliente = cliente; }

    TdcClientesDirEnvio* dcDirEnvio = nullptr;

private:
    int m_cliente = 0;
    QString m_texto;
};

} // namespace sales
