#include "purchases/ui/qzPV302P.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmAlmacenes.h"
#include "purchases/pcRecibirPendientes.h"
#include "purchases/puServirDocumentosCompras.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace purchases {

namespace {

const QString kPv291Proveedor = QStringLiteral("Proveedor");
const QString kPv291NumeroAlbaran = QStringLiteral("NumeroAlbaran");
const QString kPv291FechaAlbaran = QStringLiteral("FechaAlbaran");
const QString kPv291Almacen = QStringLiteral("Almacen");
const QString kPv291Serie = QStringLiteral("Serie");

// Opens a window by its class name on a key; the factory's message when the
// program has no such window.
void Pv302AbrirPorClase(const QString& clase, const Variant& clave)
{
    TkxModuleForm* w = CreateModule(clase);
    w->Link().InputValue = clave;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

} // namespace

// ------------------------------------------------------------ PV202X

void TqzPV202X::mfOnCreate()
{
    SetTitle(QStringLiteral("Pendientes de Recibir"));
    m_conexion = NewConnectionLike(*MainConnection(), this);
    m_query = new TkxQuery(this);
    m_query->SetConnection(m_conexion);
    m_query->SetSQL(QStringList{QStringLiteral("SELECT DocumentosComprasLin.*")} << SqlPedidosConLineas(QStringLiteral("FROM  DocumentosComprasCab"))
                                                                          << SqlOtrasLineasPendientes());
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    SetLinea(QString(), QString(), 0);
    SetGridMode(1);
    SetDefaultColumns(QStringLiteral("Numero;Producto;Descripcion;FechaEntrega;Cantidad;NumeroOP;NumeroOT;"));
    AddOkMenu();
}

void TqzPV202X::SetLinea(const QString& producto, const QString& pedido, int linea)
{
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->ParamByName(QStringLiteral("PARAM_PEDIDO")).SetAsString(pedido);
    m_query->ParamByName(QStringLiteral("PARAM_LINEA")).SetAsInteger(linea);
}

void TqzPV202X::OpenData()
{
    m_query->Close();
    m_query->Open();
    m_query->SetReadOnly(true);
    SetGridDataSet(m_query);
    if (!m_query->IsEmpty()) setWindowTitle(Title() + QStringLiteral(": ") + m_query->FieldByName(QStringLiteral("Producto"))->AsString());
}

void TqzPV202X::OpenRecord()
{
    if (!m_query->Active() || m_query->IsEmpty()) return;
    Pv302AbrirPorClase(QStringLiteral("TqzPV202"), Variant(VariantList{m_query->FieldByName(QStringLiteral("TipoDoc"))->Value(),
                                                                  m_query->FieldByName(QStringLiteral("Numero"))->Value()}));
}

// ------------------------------------------------------------ PV302P

void TqzPV302P::mfOnCreate()
{
    SetTitle(QStringLiteral("Productos en Pedidos Pendientes"));
    m_reglas = new TpcRecibirPendientes(this, MainConnection());
    TDataSet* pendientes = m_reglas->Pendientes();
    DataSets().Add(pendientes);
    SetDataSet(pendientes);
    SetGridDataSet(pendientes);
    SetDefaultColumns(QStringLiteral(
        "CantRecibida;TotCantRecibida;Descripcion;Referencia;Producto;Numero;PedidoVentaNumero;NumeroOT;Almacen;TotCantRecibida;"));
    SetGridMode(0);
    // Typed in place, the editor always shown.
    if (TkxDBGrid* grid = Grid()) grid->SetOptions(grid->Options() | dgEditing | dgAlwaysShowEditor);
    QMenu* documentos = AddMenu(QStringLiteral("Documentos"), QStringLiteral("mnuDocumentos"));
    AddAction(QStringLiteral("Pedido Venta"), documentos, 0, QStringLiteral("actPedidoVenta"), QString(),
              [this] { AbrirDocumento("PedidoVentaNumero", QStringLiteral("TqzVE202")); });
    AddAction(QStringLiteral("Orden de Trabajo"), documentos, 0, QStringLiteral("actOrdenTrabajo"), QString(),
              [this] { AbrirDocumento("NumeroOT", QStringLiteral("TqzOT002")); });
    AddOkMenu();
}

void TqzPV302P::OpenData()
{
    if (m_cargado) return;
    m_reglas->LoadPendientes();
    m_cargado = true;
}

void TqzPV302P::OpenRecord()
{
    TkxBusyStatus busy(QStringLiteral("Creando Albaran"));
    m_reglas->Aceptar();
    SetModalResult(mrOk);
}

bool TqzPV302P::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier)
            return TkxModuleDBForm::eventFilter(watched, event);
    }
    return TkxModuleFormGrid::eventFilter(watched, event);
}

void TqzPV302P::GridDblClick()
{
    TField* campo = Grid() ? Grid()->GetSelectedField() : nullptr;
    const QString columna = campo ? campo->FieldName() : QString();
    if (columna == QLatin1String("PedidoVentaNumero")) AbrirDocumento("PedidoVentaNumero", QStringLiteral("TqzVE202"));
    else if (columna == QLatin1String("NumeroOT")) AbrirDocumento("NumeroOT", QStringLiteral("TqzOT002"));
}

void TqzPV302P::AbrirDocumento(const char* campo, const QString& clase)
{
    TDataSet* t = m_reglas->Pendientes();
    if (t->IsEmpty()) return;
    const QString numero = t->FieldByName(QLatin1String(campo))->AsString().trimmed();
    if (numero.isEmpty()) return;
    Pv302AbrirPorClase(clase, Variant(VariantList{Variant(2), Variant(numero)}));
}

// ------------------------------------------------------------ PV291

void TqzPV291::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QString::fromUtf8("Crear Albarán a partir de Pedidos"));
    btnStart->setText(QStringLiteral("Siguiente >"));
    TkxDataSheetNode* proveedor = OptionSheet->Add(QStringLiteral("Proveedor"), kPv291Proveedor, ntString);
    proveedor->LookupModule = QStringLiteral("TqzPV010");
    OptionSheet->Add(QString::fromUtf8("Nº Albarán Proveedor"), kPv291NumeroAlbaran, ntString);
    OptionSheet->Add(QString::fromUtf8("Fecha Albarán"), kPv291FechaAlbaran, ntDate);
    TkxDataSheetNode* almacen = OptionSheet->Add(QStringLiteral("Almacen"), kPv291Almacen, ntString);
    almacen->LookupListClass = [](QObject* o) -> TkxLookUpList* { return new products::TluAlmacenes(o); };
    TkxDataSheetNode* serie = OptionSheet->Add(QStringLiteral("Serie"), kPv291Serie, ntList);
    serie->Items() << QString();
    for (char c = 'A'; c <= 'Z'; ++c) serie->Items() << QString(QChar::fromLatin1(c));
}

void TqzPV291::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kPv291Proveedor)->SetValue(ReadUserString(kPv291Proveedor, QString()));
    OptionSheet->NodeByName(kPv291Almacen)->SetValue(ReadUserString(kPv291Almacen, QString()));
    OptionSheet->NodeByName(kPv291Serie)->SetValue(Variant(static_cast<long long>(ReadUserInteger(kPv291Serie, 0))));
}

void TqzPV291::SaveUserSettings()
{
    TkxModuleOptionsForm::SaveUserSettings();
    WriteUserString(kPv291Proveedor, OptionSheet->NodeByName(kPv291Proveedor)->GetValue().ToString());
    WriteUserString(kPv291Almacen, OptionSheet->NodeByName(kPv291Almacen)->GetValue().ToString());
    WriteUserInteger(kPv291Serie, OptionSheet->NodeByName(kPv291Serie)->GetValue().ToInt());
}

void TqzPV291::Execute()
{
    const auto nodo = [this](const QString& nombre) { return OptionSheet->NodeByName(nombre); };
    const auto texto = [&](const QString& nombre) { return nodo(nombre)->GetValue().ToString().trimmed(); };
    const auto falta = [&](const QString& nombre) {
        RaiseStop(QStringLiteral("Debe rellenar el campo ") + nodo(nombre)->GetCaption());
    };
    const Variant fechaValor = nodo(kPv291FechaAlbaran)->GetValue();
    const QDate fecha = fechaValor.IsEmpty() ? QDate() : fechaValor.ToDateTime().date();
    if (!fecha.isValid()) falta(kPv291FechaAlbaran);
    if (texto(kPv291Proveedor).isEmpty()) falta(kPv291Proveedor);
    if (texto(kPv291NumeroAlbaran).isEmpty()) falta(kPv291NumeroAlbaran);
    const int serie = nodo(kPv291Serie)->GetValue().ToInt();
    if (serie == 0) falta(kPv291Serie);
    if (texto(kPv291Almacen).isEmpty()) falta(kPv291Almacen);
    const int proveedor = texto(kPv291Proveedor).toInt();
    const QString provAlbaran = texto(kPv291NumeroAlbaran);

    // Another note of the supplier with the same number.
    TkxQuery otro;
    otro.SetConnection(MainConnection());
    otro.SetSQL({QStringLiteral("SELECT Numero, Fecha FROM AlbaranesComprasCab WHERE Empresa = :EMPRESA AND Numero <> :NUMERO AND "
                                "ComProveedor = :PROVEEDOR AND ProvAlbaran = :PROVALBARAN")});
    otro.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(CurrentCompany());
    otro.ParamByName(QStringLiteral("NUMERO")).SetAsString(provAlbaran);
    otro.ParamByName(QStringLiteral("PROVEEDOR")).SetAsInteger(proveedor);
    otro.ParamByName(QStringLiteral("PROVALBARAN")).SetAsString(provAlbaran);
    otro.SetMaxRecords(1);
    otro.Open();
    if (!otro.IsEmpty()) {
        const QString numero = otro.FieldByName(QStringLiteral("Numero"))->AsString();
        const QString dia = otro.FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(QStringLiteral("dd-MM-yyyy"));
        if (WarningYesNo(QString::fromUtf8("Ya existe otro albarán de este proveedor con la misma numeración y con fecha ") + dia +
                             QString::fromUtf8(". ¿Desea verlo?"),
                         QString(), 2)) {
            Pv302AbrirPorClase(QStringLiteral("TqzPV302"), Variant(numero));
            return;
        }
    }

    auto* picker = dynamic_cast<TqzPV302P*>(CreateModule(QStringLiteral("TqzPV302P"), this));
    if (!picker) return;
    TpcRecibirPendientes* reglas = picker->Reglas();
    reglas->Proveedor = proveedor;
    reglas->Almacen = texto(kPv291Almacen);
    reglas->Fecha = fecha;
    reglas->Serie = serie;
    reglas->ProvAlbaran = provAlbaran;
    reglas->NumAlbaran.clear();
    const bool hecho = picker->ShowModuleModal() == mrOk;
    const QString albaran = reglas->NumAlbaran;
    FreeModule(picker);
    nodo(kPv291FechaAlbaran)->SetValue(Variant());
    nodo(kPv291NumeroAlbaran)->SetValue(QString());
    if (hecho) Pv302AbrirPorClase(QStringLiteral("TqzPV302"), Variant(albaran));
}

} // namespace purchases
