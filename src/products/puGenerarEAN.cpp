#include "products/puGenerarEAN.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/dmProductos.h"
#include "products/kxEAN.h"

#include <QDate>

namespace products {

namespace {

// A failed save goes back to where the product was, inside the run's
// transaction, so that the run can go on (on PostgreSQL an error would
// otherwise spoil the whole transaction).
const QString kSavepoint = QStringLiteral("kx_generar_ean");

} // namespace

void CheckPermisoProductos()
{
    if (Session().UserLoggedIn && Session().UserProductsRight != 0)
        throw EStop(QStringLiteral("No tiene permiso para modificar Productos"));
}

TpuGenerarEAN::TpuGenerarEAN(QObject* owner, TkxConnection* connection) : TkxProcessUnit(owner)
{
    ProcessConnection = connection ? connection : CreateFormsConnection(this).release();
    ProcessName = QStringLiteral("Generar Códigos EAN");
    m_productos = CreateDataComponent<TdcProductos>(this, ProcessConnection);
}

QString TpuGenerarEAN::Resumen() const
{
    return QStringLiteral("Se han generado ") + QString::number(m_generados) + QStringLiteral(" EAN's");
}

void TpuGenerarEAN::BeforeProcess()
{
    m_generados = 0;
    CheckPermisoProductos();
    m_fabricante = masters::GetParametroEmpresa(ProcessConnection, CurrentCompany(), kParametroEANFabricante);
    // A manufacturer number that cannot lead a code stops the run before
    // any number is drawn.
    CodigoEAN13(m_fabricante, 0);
}

void TpuGenerarEAN::ProcessStep()
{
    for (int i = 0; i < Productos.size(); ++i) {
        if (OnProducto) OnProducto(Productos.at(i), i + 1, static_cast<int>(Productos.size()));
        Generar(Productos.at(i));
        DoProgress();
    }
}

void TpuGenerarEAN::Generar(const QString& codigo)
{
    m_productos->SelectByPKOrRaise(Variant(codigo));
    if (!m_contadores) m_contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    const QString number = m_contadores->GetNextNumber(kContadorEAN, 0, QDate::currentDate());
    const qint64 item = masters::SplitCounterNumber(number).Number;
    // Above 99999 the code would not be an EAN-13: the run stops here and is
    // rolled back, the counter with it.
    const QString ean = CodigoEAN13(m_fabricante, item);
    ProcessConnection->ExecuteDirect(QStringLiteral("SAVEPOINT ") + kSavepoint);
    try {
        m_productos->Edit();
        m_productos->FieldByName(QStringLiteral("CodBarras"))->SetAsString(ean);
        m_productos->Post();
        ProcessConnection->ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        ++m_generados;
    } catch (const std::exception& e) {
        m_productos->Cancel();
        ProcessConnection->ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        ProcessConnection->ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        Incidences().Add(QStringLiteral("Error al guardar el Producto: ") + codigo + QStringLiteral("\r\n\r\nDetalles: ") +
                             KxExceptionMessage(e),
                         kxIncidenceWarning);
    }
}

} // namespace products
