// What the editing components of the stock documents (the journals, the
// transfers) share: the connection, the hooks the windows answer (the
// information bar, the beep, a module window, the lines grid's column, the
// variant selector), the lookups made on first use and the small helpers of
// their rules. Each document's component derives from it and tells it its
// header and lines (FijarDatos) in its constructor.
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QList>
#include <QString>
#include <functional>

class TDataSet;
class TField;
class TkxConnection;
class TkxDataComponent;

namespace masters {
class TdcCentros;
class TdcContadores;
} // namespace masters
namespace products {
class TdcProductos;
class TdcProductosUnidadesMed;
class TqzExisteVariante;
} // namespace products

namespace stock {

class TqzBuscarPorEAN;
struct TVarianteDiario;

class TpcEdicionStock : public TkxProcedureComponent {
public:
    ~TpcEdicionStock() override;

    TkxConnection* Connection() const { return m_connection; }

    // ===== hooks the window sets (the tests answer them) =================
    // The window's information bar.
    std::function<void(const QString& texto)> MostrarInfo;
    // A warning beep.
    std::function<void()> Pitido;
    // Opens a module window by class name with a link value.
    std::function<void(const QString& clase, const Variant& valor, bool modal)> AbrirModulo;
    // The lines grid goes to a column (empty: the first) and takes the focus.
    std::function<void(const QString& campo)> EnfocarColumnaLinea;
    // The variant selector (TqzPR002VU) on the product, its attributes and
    // quantity: true and the rows picked.
    std::function<bool(const QString& producto, const QString& atributo1, const QString& atributo2,
                       const QString& atributo3, Money cantidad, QList<TVarianteDiario>& variantes)>
        ElegirVariantes;

    // The lookups, made on first use.
    products::TdcProductos* Productos();
    products::TdcProductosUnidadesMed* UnidadesMed();
    masters::TdcContadores* Contadores();
    TqzBuscarPorEAN* BuscarEAN();
    products::TqzExisteVariante* ExisteVariante();

protected:
    // On the program's shared connection (MainConnection()) unless one is
    // given.
    TpcEdicionStock(QObject* owner, TkxConnection* connection);
    // The header and lines data components the field helpers read.
    void FijarDatos(TkxDataComponent* cab, TkxDataComponent* lin);

    void Info(const QString& texto) const;
    void Beep() const;
    void Abrir(const QString& clase, const Variant& valor, bool modal) const;
    static bool Editando(const TDataSet* ds);
    TField* CabCampo(const char* nombre) const;
    TField* LinCampo(const char* nombre) const;
    // The series (series 1 when the centre has none) and warehouse of the
    // centre read into `centros`; nothing when the code is blank or no
    // centre has it (then raising when it is required).
    static void LeerCentroStock(masters::TdcCentros* centros, const QString& centro, bool obligatorio, int& serie,
                                QString& almacen);
    // The highest line number of the lines read (0: none).
    int UltimaLinea() const;
    // The line's packages from its units and units a package (none when
    // that is 0).
    void CalcularEnvases();

    TkxConnection* m_connection;
    // The lookups once made (null until first used).
    products::TdcProductos* m_productos = nullptr;
    products::TdcProductosUnidadesMed* m_unidadesMed = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    TqzBuscarPorEAN* m_buscarEAN = nullptr;
    products::TqzExisteVariante* m_existeVariante = nullptr;

private:
    TkxDataComponent* m_datosCab = nullptr;
    TkxDataComponent* m_datosLin = nullptr;
};

} // namespace stock
