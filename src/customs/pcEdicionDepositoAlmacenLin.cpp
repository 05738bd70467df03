// The deposit lines' rules: numbering, the defaults from the header and
// the line before, the product with its unit and VAT, exits stored
// negative, the amount, the checks before a post and the exit refused
// beyond the batch's stock.
#include "customs/pcEdicionDepositoAlmacen.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"

namespace customs {

namespace {

const QString kSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

// Regimes 2, 4 and 5 go without a VAT type: LinBeforePost accepts a priced line that has none, and
// AssignTipoIVALin clears it on a line without a product.
bool SinIVA(int regimen) { return regimen == 2 || regimen == 4 || regimen == 5; }

} // namespace

void TpcEdicionDepositoAlmacen::InstalarLineas()
{
    TDataSet* ds = m_lin->DataSet();
    ds->BeforeInsert = [this](TDataSet*) { LinBeforeInsert(); };
    ds->AfterInsert = [this](TDataSet*) { m_productoEdicion.clear(); };
    // A closed deposit refuses the edit with a beep and an abort that carries no message.
    // Otherwise a header still being edited is posted first, so the line works on a stored header.
    ds->BeforeEdit = [this](TDataSet*) {
        if (Cerrado()) {
            Beep();
            throw EAbort(QString());
        }
        if (Editando(m_cab->DataSet())) m_cab->Post();
    };
    ds->AfterEdit = [this](TDataSet*) {
        CargarCifrasProducto();
        // Remembers the product the edit started with, so entering the same code again does not
        // overwrite a description, unit or VAT type changed by hand.
        m_productoEdicion = LinCampo("Producto")->AsString();
    };
    ds->BeforePost = [this](TDataSet*) { LinBeforePost(); };
    ds->AfterPost = [this](TDataSet*) { RecalcularSuma(); };
    ds->BeforeDelete = [this](TDataSet*) {
        if (Cerrado()) {
            Beep();
            throw EAbort(QString());
        }
    };
    ds->AfterDelete = [this](TDataSet*) { RecalcularSuma(); };
    // The stock check and the write must share one transaction, because the rows locked by the
    // check have to stay held until the write commits. Rewrites under m_reaplicando go straight
    // through without the check.
    m_lin->Query()->PostBracket = [this](const TRowValues& values, bool inserting, const std::function<void()>& write) {
        if (m_reaplicando) return write();
        RunInTransaction(*m_connection, [&] {
            ComprobarStockSalida(values, inserting);
            write();
        });
    };
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        for (const char* cifra : {"Unidades", "Cantidad", "CantidadDUA", "Precio", "Importe", "IVA", "RE", "CantPorUnidadMedida"})
            LinCampo(cifra)->SetAsInteger(0);
        LinCampo("Situacion")->SetAsInteger(0);
        LinCampo("Numero")->SetValue(CabCampo("Numero")->Value());
        LinCampo("Linea")->SetAsInteger(m_nuevaLinea);
        if (CabCampo("RegimenIVA")->AsInteger() != 2 && !masters::RegistroEmpresaActiva().TipoIVA.isEmpty())
            LinCampo("TipoIVA")->SetAsString(masters::RegistroEmpresaActiva().TipoIVA);
        if (!CabCampo("Almacen")->AsString().isEmpty()) LinCampo("Almacen")->SetAsString(CabCampo("Almacen")->AsString());
        // Setting the product runs its change handler, which fills the description and unit and
        // replaces the company's VAT type set above with the product's. LinBeforeInsert has
        // emptied m_productoEdicion, otherwise the repeated code could pass as unchanged and bring
        // none of this.
        if (!m_productoAnterior.isEmpty()) LinCampo("Producto")->SetAsString(m_productoAnterior);
        if (!m_partidaAnterior.isEmpty()) LinCampo("Partida")->SetAsString(m_partidaAnterior);
    };
    LinCampo("Producto")->OnValidate = [this](TField* f) {
        if (m_reaplicando || f->AsString().trimmed().isEmpty()) return;
        Productos()->SelectByPKOrRaise(Variant(f->AsString()));
        m_productos->ConfirmProductoWarnings();
    };
    LinCampo("Producto")->OnChange = [this](TField*) {
        if (!m_reaplicando) CambioProducto();
    };
    LinCampo("UnidadMedida")->OnValidate = [this](TField* f) {
        const QString producto = LinCampo("Producto")->AsString();
        const QString unidad = f->AsString();
        if (m_reaplicando || producto.isEmpty() || unidad.isEmpty()) return;
        Productos()->SelectByPKOrRaise(Variant(producto));
        // The product's base unit is accepted without a row of its own in the units table; another
        // unit must have one for this product or the lookup raises.
        if (unidad.compare(m_productos->FieldByName(QStringLiteral("UnidadMedidaBase"))->AsString(), Qt::CaseInsensitive) == 0)
            return;
        UnidadesMed()->SelectByPKOrRaise(VarArrayOf({Variant(producto), Variant(unidad)}));
    };
    LinCampo("UnidadMedida")->OnChange = [this](TField*) {
        if (!m_reaplicando) CambioUnidadMedida();
    };
    // The product's figures in the line's new warehouse.
    LinCampo("Almacen")->OnChange = [this](TField*) {
        if (!m_reaplicando) CargarCifrasProducto();
    };
    LinCampo("TipoIVA")->OnValidate = [this](TField* f) {
        if (!f->AsString().isEmpty()) m_tiposIVA->SelectByPKOrRaise(Variant(f->AsString()));
    };
    LinCampo("TipoIVA")->OnChange = [this](TField*) { AsignarIVA(); };
    for (const char* nombre : {"Cantidad", "CantidadDUA", "Unidades"})
        LinCampo(nombre)->OnChange = [this](TField* f) { CambioCantidad(f); };
    for (const char* nombre : {"Precio", "IVA", "RE"})
        LinCampo(nombre)->OnChange = [this](TField*) {
            // While m_cambiandoCantidad is up, another handler is already setting the price or the
            // amount; recalculating here would overwrite an amount the user has just typed.
            if (!m_cambiandoCantidad) CalcImporte();
        };
    LinCampo("Importe")->OnChange = [this](TField*) { CambioImporte(); };
}

void TpcEdicionDepositoAlmacen::LinBeforeInsert()
{
    if (Cerrado()) {
        Beep();
        throw EAbort(QString());
    }
    if (Editando(m_cab->DataSet())) m_cab->Post();
    ClearDataSetSort(m_lin->DataSet());
    // Numbers advance by 10000 from the last line, so 20000 is followed by 30000 and there is room
    // between them. OnNewRecordHandler writes the number into the line.
    m_nuevaLinea = UltimaLinea() + 10000;
    const bool hay = m_lin->GetActive() && !m_lin->IsEmpty();
    // Taken before the insert, while the cursor is still on an existing line; in
    // OnNewRecordHandler the fields already belong to the new one.
    m_productoAnterior = hay ? LinCampo("Producto")->AsString() : QString();
    m_partidaAnterior = hay ? LinCampo("Partida")->AsString() : QString();
    // The new line's product (the one before's) is a change of product.
    m_productoEdicion.clear();
}

void TpcEdicionDepositoAlmacen::LinBeforePost()
{
    // Rewrites by ReaplicarLineas and Facturar pass without these checks, so a stored line that
    // lacks a value can still be recalculated or receive its delivery note.
    if (m_reaplicando) return;
    const TField* key = LinCampo("Producto");
    const bool producto = !key->AsString().trimmed().isEmpty();
    if (!LinCampo("Precio")->AsCurrency().IsZero() && !SinIVA(CabCampo("RegimenIVA")->AsInteger()) &&
        LinCampo("TipoIVA")->AsString().trimmed().isEmpty())
        RaiseFieldError(LinCampo("TipoIVA"), kSinRellenar, key);
    if (producto && LinCampo("Almacen")->AsString().trimmed().isEmpty())
        RaiseFieldError(LinCampo("Almacen"), kSinRellenar, key);
    // An exit that moves units must name its batch, which ComprobarStockSalida needs to measure
    // the stock, and a Destinatario other than 0. Without a product or units neither is asked for.
    if (LinCampo("TipoMov")->AsInteger() == kSalida && producto && !LinCampo("Unidades")->AsCurrency().IsZero()) {
        if (LinCampo("Partida")->AsString().trimmed().isEmpty()) RaiseFieldError(LinCampo("Partida"), kSinRellenar, key);
        if (LinCampo("Destinatario")->AsInteger() == 0) RaiseFieldError(LinCampo("Destinatario"), kSinRellenar, key);
    }
}

void TpcEdicionDepositoAlmacen::ComprobarStockSalida(const TRowValues& values, bool inserting)
{
    const auto valor = [&](const char* campo) -> const Variant& { return values[LinCampo(campo)->Index()]; };
    const QString producto = valor("Producto").IsNull() ? QString() : valor("Producto").ToString();
    const Money unidades = valor("Unidades").IsNull() ? Money() : valor("Unidades").ToMoney();
    if (valor("TipoMov").ToInt() != kSalida || producto.trimmed().isEmpty() || unidades.IsZero()) return;
    const QString partida = valor("Partida").ToString();
    const QString almacen = valor("Almacen").IsNull() ? QString() : valor("Almacen").ToString();
    const int empresa = CurrentCompany();
    // The batch's entries are held until the write commits: a second
    // program's exit of it waits here and then counts this one.
    KxPreparedRows(*m_connection,
                   QStringLiteral("SELECT Linea FROM DepositoAlmacenLin WHERE Empresa = :EMPRESA AND Producto = :PRODUCTO AND "
                                  "Partida = :PARTIDA AND TipoMov = 0") +
                       m_connection->Dialect().ForUpdate(),
                   {{QStringLiteral("EMPRESA"), Variant(empresa)},
                    {QStringLiteral("PRODUCTO"), Variant(producto)},
                    {QStringLiteral("PARTIDA"), Variant(partida)}});
    // The units the line held before this edit, as stored now.
    Money anteriores;
    if (!inserting) {
        const QList<VariantList> filas = KxPreparedRows(
            *m_connection,
            QStringLiteral("SELECT Unidades, Producto, Partida, Almacen, TipoMov FROM DepositoAlmacenLin WHERE Empresa = :EMPRESA AND "
                           "Numero = :NUMERO AND Linea = :LINEA"),
            {{QStringLiteral("EMPRESA"), Variant(empresa)},
             {QStringLiteral("NUMERO"), valor("Numero")},
             {QStringLiteral("LINEA"), valor("Linea")}});
        if (!filas.isEmpty()) {
            const VariantList& f = filas.first();
            const bool misma = f.value(1).ToString() == producto && f.value(2).ToString() == partida &&
                               (f.value(3).IsNull() ? QString() : f.value(3).ToString()) == almacen;
            // The old units count just when product, batch and warehouse are unchanged. If one of
            // them differs, they belong to another stock figure and must not be given back to this
            // one.
            if (misma && !f.value(0).IsNull()) anteriores = f.value(0).ToMoney();
        }
    }
    const Money stock =
        m_stockAlmacen->Execute(empresa, CabCampo("VenCliente")->AsInteger(), partida, almacen, producto);
    // Exit units are negative and the stock figure already includes the stored line, so its old
    // units are taken out. With 10 in stock and a stored exit of -5, changing it to -12 gives 10 -
    // 12 + 5 = 3 and passes; -16 gives -1 and stops. A new exit of -10 passes with exactly zero
    // left.
    if (stock + unidades - anteriores < Money()) RaiseStop(kStockInsuficientePartida + partida);
}

void TpcEdicionDepositoAlmacen::CambioProducto()
{
    if (!Editando(m_lin->DataSet())) return;
    const QString codigo = LinCampo("Producto")->AsString();
    if (codigo.isEmpty()) {
        CargarCifrasProducto();
        return;
    }
    // Defaults are copied when the code differs, ignoring case, from the one already loaded and
    // the product exists. Otherwise the line keeps its texts, and just the unit's figures are
    // worked out again below.
    if (codigo.compare(m_productoEdicion, Qt::CaseInsensitive) != 0 && Productos()->SelectByPK(Variant(codigo))) {
        auto prod = [this](const char* nombre) { return m_productos->FieldByName(QString::fromLatin1(nombre)); };
        LinCampo("Descripcion")->SetAsString(prod("Nombre")->AsString());
        for (const char* a : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) LinCampo(a)->SetValue(prod(a)->Value());
        // The free fields are copied where the product has a value, so a null one leaves the
        // line's own in place; the attributes above are copied even when null.
        for (const char* libre : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
            if (!prod(libre)->IsNull()) LinCampo(libre)->SetValue(prod(libre)->Value());
        const QString venta = prod("UnidadMedidaVenta")->AsString();
        const QString unidad = venta.isEmpty() ? prod("UnidadMedidaBase")->AsString() : venta;
        {
            // The flag silences the unit's own validation and change handlers; CambioUnidadMedida
            // then runs once at the end, after the VAT type is set too.
            TBandera guarda(m_reaplicando);
            if (unidad.isEmpty()) LinCampo("UnidadMedida")->Clear();
            else LinCampo("UnidadMedida")->SetAsString(unidad);
        }
        AssignTipoIVALin();
        m_productoEdicion = codigo;
    }
    CambioUnidadMedida();
}

void TpcEdicionDepositoAlmacen::CambioUnidadMedida()
{
    if (!Editando(m_lin->DataSet())) return;
    const QString producto = LinCampo("Producto")->AsString();
    const QString unidad = LinCampo("UnidadMedida")->AsString();
    Money factor;
    if (!producto.isEmpty() && !unidad.isEmpty() && UnidadesMed()->SelectByPK(VarArrayOf({Variant(producto), Variant(unidad)})))
        factor = m_unidadesMed->GetCantidad();
    LinCampo("CantPorUnidadMedida")->SetAsCurrency(factor);
    {
        // Raised so that writing Unidades does not set off CambioCantidad's work. Units entered by
        // hand are kept when Cantidad is zero, as they were not derived from it.
        TBandera guarda(m_cambiandoCantidad);
        if (!LinCampo("Cantidad")->AsCurrency().IsZero()) LinCampo("Unidades")->SetAsCurrency(m_lin->CalcUnidades());
    }
    CalcImporte();
    CargarCifrasProducto();
}

void TpcEdicionDepositoAlmacen::CambioCantidad(TField* campo)
{
    // Writing a field below can fire this handler again; the flag turns those nested calls away at
    // once.
    if (m_cambiandoCantidad || !Editando(m_lin->DataSet())) return;
    TBandera guarda(m_cambiandoCantidad);
    // Exits are held negative whichever sign is typed: 5 becomes -5, and -5 stays.
    if (LinCampo("TipoMov")->AsInteger() == kSalida && campo->AsCurrency() > Money())
        campo->SetAsCurrency(-campo->AsCurrency());
    if (campo == LinCampo("Cantidad")) LinCampo("Unidades")->SetAsCurrency(m_lin->CalcUnidades());
    if (campo != LinCampo("Unidades")) m_lin->CalcImporte(Decimales());
}

void TpcEdicionDepositoAlmacen::CalcImporte()
{
    if (!Editando(m_lin->DataSet())) return;
    // Without the flag the new amount would set off CambioImporte, which would work the price back
    // from the amount just calculated.
    TBandera guarda(m_cambiandoCantidad);
    m_lin->CalcImporte(Decimales());
}

void TpcEdicionDepositoAlmacen::CambioImporte()
{
    if (m_cambiandoCantidad || !Editando(m_lin->DataSet())) return;
    TBandera guarda(m_cambiandoCantidad);
    TField* importe = LinCampo("Importe");
    if (LinCampo("TipoMov")->AsInteger() == kSalida && importe->AsCurrency() > Money())
        importe->SetAsCurrency(-importe->AsCurrency());
    const Money dua = LinCampo("CantidadDUA")->AsCurrency();
    // A typed amount sets the price backwards: on an exit with CantidadDUA -20, an amount of 50
    // becomes -50 and the price 2.50. At zero CantidadDUA there is nothing to divide by and the
    // price stays. The flag keeps the new price from recalculating the amount just typed.
    if (!dua.IsZero()) LinCampo("Precio")->SetAsCurrency(importe->AsCurrency() / dua);
}

void TpcEdicionDepositoAlmacen::AssignTipoIVALin()
{
    const int regimen = CabCampo("RegimenIVA")->AsInteger();
    const QString producto = LinCampo("Producto")->AsString();
    if (!producto.isEmpty() && Productos()->SelectByPK(Variant(producto))) {
        const QString normal = m_productos->FieldByName(QStringLiteral("TipoIVA"))->AsString();
        const QString especial = m_productos->FieldByName(QStringLiteral("TipoIVAEspecial"))->AsString();
        QString tipo;
        // Regimes 0 and 1 take the product's normal type, 3 takes its special one or the normal
        // one if that is blank; another regime leaves the type empty.
        if (regimen == 0 || regimen == 1) tipo = normal;
        else if (regimen == 3) tipo = especial.isEmpty() ? normal : especial;
        if (tipo.isEmpty()) LinCampo("TipoIVA")->Clear();
        else LinCampo("TipoIVA")->SetAsString(tipo);
    } else if (SinIVA(regimen)) {
        LinCampo("TipoIVA")->Clear();
    } else if (LinCampo("TipoIVA")->AsString().isEmpty() && !masters::RegistroEmpresaActiva().TipoIVA.isEmpty()) {
        LinCampo("TipoIVA")->SetAsString(masters::RegistroEmpresaActiva().TipoIVA);
    }
    // The rates are read again even when the type stays the same, since RE depends on the regime:
    // going from 0 to 1 keeps the type but brings in RE.
    AsignarIVA();
}

void TpcEdicionDepositoAlmacen::AsignarIVA()
{
    const QString tipo = LinCampo("TipoIVA")->AsString();
    Money iva, re;
    if (!tipo.isEmpty() && m_tiposIVA->SelectByPK(Variant(tipo))) {
        iva = m_tiposIVA->FieldByName(QStringLiteral("IVA"))->AsCurrency();
        if (CabCampo("RegimenIVA")->AsInteger() == 1) re = m_tiposIVA->FieldByName(QStringLiteral("RE"))->AsCurrency();
    }
    LinCampo("IVA")->SetAsCurrency(iva);
    LinCampo("RE")->SetAsCurrency(re);
}

void TpcEdicionDepositoAlmacen::ReaplicarLineas(bool tipoIVA)
{
    if (m_reaplicando || !m_lin->GetActive() || m_lin->IsEmpty()) return;
    // Starting a line edit posts an open header, so a header still without a number stops the run
    // here.
    if (Editando(m_cab->DataSet()) && CabCampo("Numero")->AsString().trimmed().isEmpty()) return;
    // The flag lets each line be stored without LinBeforePost's checks or the stock check.
    // NoValidar is raised with it, and its old value is restored on both ways out.
    TBandera guarda(m_reaplicando);
    const bool noValidar = m_lin->NoValidar;
    m_lin->NoValidar = true;
    try {
        for (m_lin->First(); !m_lin->Eof(); m_lin->Next()) {
            // Its edit reads its product's figures again.
            m_lin->Edit();
            if (tipoIVA) AssignTipoIVALin();
            m_lin->CalcImporte(Decimales());
            m_lin->Post();
        }
    } catch (...) {
        m_lin->NoValidar = noValidar;
        throw;
    }
    m_lin->NoValidar = noValidar;
    m_lin->First();
}

} // namespace customs
