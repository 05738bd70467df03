// The quick label of a supplier on a real database, once per backend: the
// lines as the label prints them, worked out by hand for each supplier.
#include "purchases/pcEtiquetasProveedores.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

class EtiquetaProveedor : public ComprasDbTest {};

TEST_F(EtiquetaProveedor, TheLabelHasTheNamesAddressCountryTelephoneAndContact)
{
    Exec("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')");
    Exec("INSERT INTO Paises (Codigo, Descripcion) VALUES ('PT', '')");
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, DirFiscal1, DirFiscal2, CPostal, Poblacion, Estado, Pais, "
         "Telefono1, Responsable) VALUES (1, 1, 'Ferretería Sol', 'Hierros del Sol, S.L.', 'Calle Mayor 3', '', ' 09001 ', 'Burgos', "
         "'Burgos', 'ES', '947000000', 'Ana Ruiz')");
    // Trade and fiscal names alike but for letter case and blanks.
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, DirFiscal1, DirFiscal2, CPostal, Poblacion, Pais) VALUES "
         "(1, 2, 'Ferretería Sol', ' FERRETERÍA SOL ', 'Rua Nova 1', 'Bloco 2', '1000', 'Lisboa', 'PT')");
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, CPostal, Poblacion) VALUES (1, 3, 'Tres', '75001', 'Paris')");
    struct Case {
        int proveedor;
        const char* text;
    };
    const Case cases[] = {
        {1, "Ferretería Sol\nHierros del Sol, S.L.\nCalle Mayor 3\n09001 Burgos (Burgos)\nEspaña\n\nTel.: 947000000\n\nA.A.: Ana Ruiz"},
        {2, "Ferretería Sol\nRua Nova 1\nBloco 2\n1000 Lisboa\nPT"},
        {3, "Tres\n75001 Paris"},
        {99, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextoEtiquetaProveedor(conn.get(), c.proveedor).toStdString(), c.text) << c.proveedor;
}

} // namespace
