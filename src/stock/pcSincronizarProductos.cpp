/*
 * Copies a product within a company or into another one, under the same code or a new one.
 * DuplicarProducto settles the destination company and code, asks before going on with an existing
 * code and calls CopiarProducto, which runs CopyProducto in one transaction. CopyProducto makes
 * the product through CopyProductoBase only when the destination lacks it, then adds the price,
 * variant and unit rows that are missing. CopyProductoBase first brings over the master rows the
 * product refers to. TDuplicacionProducto carries the request in and the outcome out.
 */
#include "stock/pcSincronizarProductos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/dmTransporte.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosConjuntos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/dmProductosTarifas.h"
#include "products/dmProductosVariantes.h"
#include "products/puGenerarEAN.h"
#include "stock/pcFichaProducto.h"

#include <QSet>

#include <memory>

namespace stock {

namespace {

// Makes a component with no owner, so the unique_ptr alone deletes it at the end of its scope. The
// copies below use one for the source and another for the destination, because each holds a single
// current row and both rows are needed at once.
template <class DC>
std::unique_ptr<DC> HacerSinc(TkxConnection* connection)
{
    return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, connection));
}

// The key text of a row by the fields.
QString ClaveFila(const TkxDataComponent& dc, const QStringList& campos)
{
    // Joined in the order of the field list, so NumVariante 2 with Atributo COLOR gives "2|COLOR".
    // Keys can be compared only when both sides were built from the same list.
    QStringList partes;
    for (const QString& campo : campos) partes << dc.FieldByName(campo)->AsString();
    return partes.join(u'|');
}

// Appends to `destino` a copy of each row of the source product in
// `empresaOrigen` that the destination product lacks (by the fields
// `clave`), the fields `excluidos` left out, with the company and the
// product field set. A row the destination refuses (its checks) is
// cancelled and the next one tried; an error of the database itself, after
// which a transaction cannot go on on every backend, stops the copy.
void CopiarFilasEntreEmpresas(TkxDataComponent& origen, TkxDataComponent& destino, int empresaOrigen, int empresaDestino,
                 const QString& campo, const QString& producto, const QString& productoDestino, const QString& orden,
                 const QStringList& excluidos, const QStringList& clave)
{
    if (!origen.SelectWhereForCompany(empresaOrigen, {campo}, 0, orden, Variant(producto), Variant(QStringLiteral("="))))
        return;
    destino.SelectWhereForCompany(empresaDestino, {campo}, 0, orden, Variant(productoDestino), Variant(QStringLiteral("=")));
    QSet<QString> existentes;
    for (destino.First(); !destino.Eof(); destino.Next()) existentes.insert(ClaveFila(destino, clave));
    QStringList fuera = excluidos;
    fuera << QStringLiteral("Empresa");
    for (origen.First(); !origen.Eof(); origen.Next()) {
        // Existing rows are kept as they are, not updated: with units UD and CAJA at the source
        // and UD at the destination, only CAJA is copied.
        if (existentes.contains(ClaveFila(origen, clave))) continue;
        destino.Append();
        CopyRecordFields(origen.DataSet(), destino.DataSet(), fuera, true);
        // Set after the copy: the company was left out of it and the product field came over with
        // the source's code, so both get the destination's values here.
        destino.GetCompanyField()->SetValue(empresaDestino);
        destino.FieldByName(campo)->SetAsString(productoDestino);
        // The handlers are tried in order, so the two that rethrow must stay ahead of EkxBase,
        // which would take any of its descendants as a refused row. Exceptions outside EkxBase
        // leave the loop as well.
        try {
            destino.Post();
        } catch (const EDBEngineError&) {
            throw;
        } catch (const EAbort&) {
            throw;
        } catch (const EkxBase&) {
            destino.Cancel();
        }
    }
}

} // namespace

TSincronizarProductos::TSincronizarProductos(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

TSincronizarProductos::~TSincronizarProductos() = default;

// Brings one master row, looked up by its code, to the destination company. A row already there is
// left untouched, so calling it again with the same code adds nothing. A code that the source
// company lacks raises and ends the copy. The two components must be different objects of the same
// type, as both current rows are used at once.
void TSincronizarProductos::CopyMaestro(TkxDataComponent& origen, TkxDataComponent& destino, int empresaOrigen,
                                         const QString& codigo, int empresaDestino)
{
    if (codigo.trimmed().isEmpty()) return;
    if (destino.SelectByPKForCompany(empresaDestino, Variant(codigo))) return;
    origen.SelectByPKForCompanyOrRaise(empresaOrigen, Variant(codigo));
    destino.Append();
    CopyRecordFields(origen.DataSet(), destino.DataSet(), {QStringLiteral("Empresa")}, true);
    destino.GetCompanyField()->SetValue(empresaDestino);
    destino.Post();
}

// Writes the product's own row and its note, but no prices, variants or units. An existing
// destination product is edited, not refused, so a direct call overwrites it; CopyProducto avoids
// that by calling it only for a missing one. The master rows go first so that they exist when the
// product is posted.
void TSincronizarProductos::CopyProductoBase(int empresaOrigen, const QString& producto, const QString& productoDestino,
                                             int empresaDestino)
{
    CheckCopiaProducto(empresaDestino);
    if (producto.trimmed().isEmpty()) return;
    auto origen = HacerSinc<products::TdcProductos>(m_connection);
    origen->SelectByPKForCompanyOrRaise(empresaOrigen, Variant(producto));
    const auto valor = [&](const char* campo) { return origen->FieldByName(QString::fromLatin1(campo))->AsString(); };
    {
        auto a = HacerSinc<products::TdcProductosCategorias>(m_connection);
        auto b = HacerSinc<products::TdcProductosCategorias>(m_connection);
        CopyMaestro(*a, *b, empresaOrigen, valor("Categoria"), empresaDestino);
    }
    {
        auto a = HacerSinc<masters::TdcTiposIVA>(m_connection);
        auto b = HacerSinc<masters::TdcTiposIVA>(m_connection);
        CopyMaestro(*a, *b, empresaOrigen, valor("TipoIVA"), empresaDestino);
        CopyMaestro(*a, *b, empresaOrigen, valor("TipoIVAEspecial"), empresaDestino);
    }
    {
        auto a = HacerSinc<masters::TdcGruposContablesProductos>(m_connection);
        auto b = HacerSinc<masters::TdcGruposContablesProductos>(m_connection);
        CopyMaestro(*a, *b, empresaOrigen, valor("GrupoContable"), empresaDestino);
    }
    {
        auto a = HacerSinc<masters::TdcUnidadesMedida>(m_connection);
        auto b = HacerSinc<masters::TdcUnidadesMedida>(m_connection);
        for (const char* campo : {"UnidadMedidaBase", "UnidadMedidaCompra", "UnidadMedidaVenta"})
            CopyMaestro(*a, *b, empresaOrigen, valor(campo), empresaDestino);
    }
    auto destino = HacerSinc<products::TdcProductos>(m_connection);
    if (destino->SelectByPKForCompany(empresaDestino, Variant(productoDestino))) destino->Edit();
    else destino->Append();
    CopyRecordFields(origen->DataSet(), destino->DataSet(),
                     {QStringLiteral("Empresa"), QStringLiteral("TCActualizada"), QStringLiteral("TVActualizada"),
                      QStringLiteral("FechaAlta"), QStringLiteral("Actualizado"), QStringLiteral("Operador"),
                      QStringLiteral("PreveedorHabitual"), QStringLiteral("ProveedorUltimo")},
                     true);
    destino->GetCompanyField()->SetValue(empresaDestino);
    // Codigo is not among the fields left out above, so it has to be set after the copy to replace
    // the source's code.
    destino->FieldByName(QStringLiteral("Codigo"))->SetAsString(productoDestino);
    destino->Post();

    auto nota = HacerSinc<products::TdcProductosNotas>(m_connection);
    // A source without a note leaves a note at the destination as it is.
    if (!nota->SelectByPKForCompany(empresaOrigen, Variant(producto))) return;
    const QString texto = nota->FieldByName(QStringLiteral("Notas"))->AsString();
    auto notaDestino = HacerSinc<products::TdcProductosNotas>(m_connection);
    if (notaDestino->SelectByPKForCompany(empresaDestino, Variant(productoDestino))) {
        notaDestino->Edit();
    } else {
        notaDestino->Append();
        notaDestino->GetCompanyField()->SetValue(empresaDestino);
        notaDestino->FieldByName(QStringLiteral("Producto"))->SetAsString(productoDestino);
    }
    notaDestino->FieldByName(QStringLiteral("Notas"))->SetAsString(texto);
    notaDestino->Post();
}

// Fills in what the destination lacks. When the product already exists there, its row and note
// stay as they are and only the rows missing by key are added.
void TSincronizarProductos::CopyProducto(int empresaOrigen, const QString& producto, const QString& productoDestino,
                                         int empresaDestino)
{
    CheckCopiaProducto(empresaDestino);
    if (producto.trimmed().isEmpty()) return;
    {
        auto destino = HacerSinc<products::TdcProductos>(m_connection);
        if (!destino->SelectByPKForCompany(empresaDestino, Variant(productoDestino)))
            CopyProductoBase(empresaOrigen, producto, productoDestino, empresaDestino);
    }
    {
        auto a = HacerSinc<products::TdcProductosTarifas>(m_connection);
        auto b = HacerSinc<products::TdcProductosTarifas>(m_connection);
        // Contador is left out of the copy and of the key; two prices are the same when Tarifa,
        // Unidad and FechaInicio agree.
        CopiarFilasEntreEmpresas(*a, *b, empresaOrigen, empresaDestino, QStringLiteral("Producto"), producto, productoDestino,
                    QStringLiteral("Tarifa"), {QStringLiteral("Contador")},
                    {QStringLiteral("Tarifa"), QStringLiteral("Unidad"), QStringLiteral("FechaInicio")});
    }
    {
        auto a = HacerSinc<products::TdcProductosVariantes>(m_connection);
        auto b = HacerSinc<products::TdcProductosVariantes>(m_connection);
        CopiarFilasEntreEmpresas(*a, *b, empresaOrigen, empresaDestino, QStringLiteral("CodProducto"), producto, productoDestino,
                    QStringLiteral("NumVariante, Atributo"), {}, {QStringLiteral("NumVariante"), QStringLiteral("Atributo")});
    }
    {
        auto a = HacerSinc<products::TdcProductosUnidadesMed>(m_connection);
        auto b = HacerSinc<products::TdcProductosUnidadesMed>(m_connection);
        CopiarFilasEntreEmpresas(*a, *b, empresaOrigen, empresaDestino, QStringLiteral("Producto"), producto, productoDestino,
                    QStringLiteral("UnidadMedida"), {}, {QStringLiteral("UnidadMedida")});
    }
}

// ------------------------------------------------------------ checks and runs

void CheckCopiaProducto(int empresaDestino)
{
    products::CheckPermisoProductos();
    TkxToolRights rights;
    rights.Companies = {empresaDestino};
    CheckToolRights(rights);
}

void CopiarProducto(TkxConnection* connection, int empresaOrigen, const QString& producto, const QString& productoDestino,
                    int empresaDestino)
{
    CheckCopiaProducto(empresaDestino);
    TkxConnection* conn = connection ? connection : MainConnection();
    try {
        RunInTransaction(*conn, [&] {
            TSincronizarProductos copia(nullptr, conn);
            // CopyProducto opens no transaction itself, so the product, its masters and its rows
            // stand or fall with this one.
            copia.CopyProducto(empresaOrigen, producto, productoDestino, empresaDestino);
        });
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The message puts product, destination and company ahead of the cause, as in "No se ha
        // copiado el Producto A1 en A2 de la Empresa 3: ", while an EAbort has already passed
        // through unchanged.
        RaiseStop(QStringLiteral("No se ha copiado el Producto ") + producto + QStringLiteral(" en ") + productoDestino +
                  QStringLiteral(" de la Empresa ") + QString::number(empresaDestino) + QStringLiteral(": ") +
                  KxExceptionMessage(e));
    }
}

QString PropuestaCodigoDestino(int empresaDestino, const QString& origen)
{
    // With current company 1, destination 2 proposes the source's code, and destinations 0 and 1
    // the automatic one.
    return empresaDestino != 0 && empresaDestino != CurrentCompany() ? origen : kCodigoAutomatico;
}

void DuplicarProducto(TkxConnection* connection, TDuplicacionProducto& d)
{
    TkxConnection* conn = connection ? connection : MainConnection();
    // The outcome is reset first, so an early exit leaves Copiado false even when the struct is
    // reused.
    d.Copiado = false;
    d.Conjunto = false;
    d.Empresa = d.EmpresaDestino != 0 ? d.EmpresaDestino : CurrentCompany();
    // Nothing is read or drawn before the user's rights are checked.
    CheckCopiaProducto(d.Empresa);
    {
        TkxQuery empresa;
        empresa.SetConnection(conn);
        empresa.SetSQL({QStringLiteral("SELECT ID FROM Empresa WHERE ID = :PARAM_EMPRESA")});
        empresa.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(d.Empresa);
        empresa.Open();
        if (empresa.IsEmpty())
            throw EkxDCRecordNotFound(
                QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(QString::number(d.Empresa), QStringLiteral("Empresa")));
    }
    auto productos = HacerSinc<products::TdcProductos>(conn);
    productos->SelectByPKOrRaise(Variant(d.Origen));
    QString destino = d.Destino.trimmed();
    std::unique_ptr<masters::TdcContadores> contadores;
    QString numero;
    if (d.Empresa == CurrentCompany()) {
        if (destino.isEmpty() || destino.compare(kCodigoAutomatico, Qt::CaseInsensitive) == 0) {
            contadores = HacerSinc<masters::TdcContadores>(conn);
            // The number is drawn before the existence check and the copy, so the ways out below
            // that make no copy have to go through devolver.
            numero = contadores->GetNextNumber(kContadorProductos, 0, QDate::currentDate(), false, QStringLiteral("00000"));
            destino = numero;
        } else if (destino.compare(d.Origen, Qt::CaseInsensitive) == 0) {
            RaiseStop(QStringLiteral("El Código del Producto Destino no puede ser igual al Origen si la empresa de destino es "
                                     "la misma que la origen"));
        }
    } else if (destino.isEmpty()) {
        destino = d.Origen;
    }
    d.Codigo = destino;
    const auto devolver = [&] {
        // numero is filled only when the counter was used, so a typed code is never returned to
        // it.
        if (contadores && !numero.isEmpty()) contadores->ReturnNumber(kContadorProductos, 0, QDate::currentDate(), numero);
    };
    auto existente = HacerSinc<products::TdcProductos>(conn);
    // The question is asked only for a code that exists, drawn or typed; a no ends with Copiado
    // false and Codigo already filled.
    if (existente->SelectByPKForCompany(d.Empresa, Variant(destino)) &&
        !WarningYesNo(QStringLiteral("El Coódigo ") + destino + QStringLiteral(" ya existe. ¿Desea continuar?"), QString(), 2)) {
        devolver();
        return;
    }
    try {
        CopiarProducto(conn, CurrentCompany(), d.Origen, destino, d.Empresa);
    } catch (...) {
        devolver();
        throw;
    }
    d.Copiado = true;
    auto lineas = HacerSinc<products::TdcProductosConjuntos>(conn);
    // Tells the caller whether the source has lines as a Conjunto; those lines are not copied
    // here.
    d.Conjunto = lineas->SelectWhere({QStringLiteral("Conjunto")}, 0, QStringLiteral("Linea"), Variant(d.Origen),
                                     Variant(QStringLiteral("=")));
}

} // namespace stock
