/*
 * Keeps the result list of a posting run in memory and shows it in a modal grid. A caller creates
 * the list, adds its rows and passes it to ShowResultadoAsientos, which writes the warnings into
 * it before the grid opens. The window works on that same dataset, so the cursor it leaves is what
 * OpenRecord reads to open an entry.
 */
#include "accounting/ui/qzZEVResultadoAsientos.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "framework/data/kxDBConnection.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"

namespace accounting {

namespace {

class TmdListaAsientos : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // The names given here are the ones the functions below look up as text, so a renamed field
    // must be renamed there too.
    void DefineFields() override
    {
        TField* titulo = AddStringField(QStringLiteral("Titulo"), 50);
        titulo->SetDisplayLabel(QStringLiteral("Titulo Asiento"));
        titulo->SetDisplayWidth(30);
        TField* fecha = AddDateTimeField(QStringLiteral("Fecha"));
        fecha->SetAlignment(Qt::AlignHCenter);
        AddIntegerField(QStringLiteral("Empresa"));
        AddSmallintField(QStringLiteral("Ejercicio"));
        TField* numero = AddIntegerField(QStringLiteral("Numero"));
        numero->SetDisplayLabel(QStringLiteral("Número Asiento"));
        TField* aviso = AddStringField(QStringLiteral("Aviso"), 200);
        aviso->SetDisplayLabel(QStringLiteral("Aviso"));
        aviso->SetDisplayWidth(40);
    }
};

} // namespace

TDataSet* CreateListaAsientosDataSet(QObject* owner)
{
    auto* dc = CreateMemoryDataComponent<TmdListaAsientos>(owner, QStringLiteral("ListaAsientos"));
    TDataSet* ds = dc->DataSet();
    ds->Open();
    return ds;
}

// The list must be open. Aviso is not set here; AnotarCuentasError fills it later.
void AddListaAsientos(TDataSet* lista, int empresa, int16_t ejercicio, const QString& titulo,
                      const QDateTime& fecha, int numero)
{
    lista->Append();
    lista->FieldByName(QStringLiteral("Empresa"))->SetAsInteger(empresa);
    lista->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(ejercicio);
    lista->FieldByName(QStringLiteral("Titulo"))->SetAsString(titulo);
    lista->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    lista->FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
    lista->Post();
}

// Walks the list with its own cursor, so the caller's position is lost and the list ends on its
// first row.
void AnotarCuentasError(TDataSet* lista, TkxConnection& connection)
{
    if (!lista || !lista->Active()) return;
    TField* empresa = lista->FieldByName(QStringLiteral("Empresa"));
    TField* ejercicio = lista->FieldByName(QStringLiteral("Ejercicio"));
    TField* numero = lista->FieldByName(QStringLiteral("Numero"));
    TField* aviso = lista->FieldByName(QStringLiteral("Aviso"));
    // One read per company and year of the list.
    QMap<std::pair<int, int>, QMap<int, QStringList>> leidas;
    for (lista->First(); !lista->Eof(); lista->Next()) {
        const std::pair<int, int> clave{static_cast<int>(empresa->AsInteger()), static_cast<int>(ejercicio->AsInteger())};
        auto it = leidas.find(clave);
        // The result is stored even when it holds no accounts, so a company and year without
        // missing accounts is not read again for its next row.
        if (it == leidas.end()) it = leidas.insert(clave, CuentasErrorAsientos(connection, clave.first, clave.second));
        const QStringList cuentas = it->value(static_cast<int>(numero->AsInteger()));
        // With accounts 43000001 and 43000002 the text is the error's name, then ":  43000001,
        // 43000002"; an entry without such accounts gets an empty text.
        const QString texto =
            cuentas.isEmpty() ? QString() : NombreTipoError(4) + QStringLiteral(":  ") + cuentas.join(QStringLiteral(", "));
        // A row whose text already matches is not edited. One whose accounts are no longer
        // reported differs from the empty text and has its old warning cleared.
        if (aviso->AsString() == texto) continue;
        lista->Edit();
        aviso->SetAsString(texto);
        lista->Post();
    }
    lista->First();
}

void ShowResultadoAsientos(TDataSet* lista, TkxConnection* connection)
{
    if (!connection) connection = MainConnection();
    // Without a connection the list is still shown, just with the warnings it already has.
    if (connection) AnotarCuentasError(lista, *connection);
    auto* w = dynamic_cast<TqzZEVResultadoAsientos*>(CreateModule(QStringLiteral("TqzZEVResultadoAsientos")));
    if (!w) return;
    w->SetLista(lista);
    try {
        w->ShowModuleModal();
    } catch (...) {
        // The window is freed before the exception goes on to the caller; the list is not freed
        // here.
        FreeModule(w);
        throw;
    }
    FreeModule(w);
}

void TqzZEVResultadoAsientos::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Asientos Generados"));
    SetGridMode(1);
}

void TqzZEVResultadoAsientos::SetLista(TDataSet* lista)
{
    SetGridDataSet(lista);
    if (lista) lista->First();
}

void TqzZEVResultadoAsientos::OpenRecord()
{
    TDataSet* ds = GetGridDataSet();
    if (!ds || ds->IsEmpty()) return;
    // The entry window is given only year and number, so a row of another company would be looked
    // up without its company. The check must come before the window is created.
    if (ds->FieldByName(QStringLiteral("Empresa"))->AsInteger() != CurrentCompany())
        throw EStop(QStringLiteral("Este Asiento pertenece a otra Empresa. Para Visualizarlo debe cambiar de Empresa"));
    const int numero = static_cast<int>(ds->FieldByName(QStringLiteral("Numero"))->AsInteger());
    // A row without a positive number has no entry to open.
    if (numero <= 0) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzZEV521"));
    // The key goes as year, then number, and is set together with its kind before the window is
    // shown.
    window->Link().InputValue =
        Variant(VariantList{Variant(static_cast<int>(ds->FieldByName(QStringLiteral("Ejercicio"))->AsInteger())),
                            Variant(numero)});
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace accounting
