/*
 * Common ground for the windows that search bills: Cartera(), Titulo() and ModuloEfecto() supply
 * the side of the portfolio, the title and the window that opens a bill. BuildQuery turns the
 * link's value or the typed text into a search request, and SelectRecord returns the chosen key to
 * a lookup caller or opens the bill with it.
 */
#include "treasury/ui/qzCA400Base.h"

#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"
#include "portfolio/qzBuscarEfectos.h"

#include <QLineEdit>

namespace treasury {

namespace {
const QString kEfectos = QStringLiteral("Efectos");
}

void TqzCA400Base::mfOnCreate()
{
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, MainConnection());
    // The number from Cartera() is cast straight to the enum, and BuildQuery passes the same
    // number to the search, so it must be a valid TCartera value.
    dcEfectos->SetTipoCartera(static_cast<portfolio::TCartera>(Cartera()));
    DesignQueryMaker()->Sources.Add(dcEfectos);
    QueryMaker()->SetConnection(MainConnection());
    // The component is a source of both query makers: the design one, which the user's view is
    // built on, and the one that runs.
    QueryMaker()->Sources.Add(dcEfectos);
    SetTitle(Titulo());
    AddSelectMenu();
}

void TqzCA400Base::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"FechaFra", "Cuenta", "Nombre", "Documento", "NumeroVto", "FechaVto", "ImportePdte", "TipoEfecto", "Cancelado"})
        design.Columns.Add(kEfectos, QString::fromLatin1(f));
    for (const char* f : {"Cuenta", "Nombre", "Documento", "FechaFra", "FechaVto", "ImportePdte", "TipoEfecto", "Cancelado"})
        design.Filters.Add(kEfectos, QString::fromLatin1(f));
    // Invoice date is the first sort key; Cuenta only orders bills that share a date.
    design.Order.Add(kEfectos, QStringLiteral("FechaFra"), true);
    design.Order.Add(kEfectos, QStringLiteral("Cuenta"), true);
}

void TqzCA400Base::BuildQuery()
{
    CopyDesign();
    portfolio::TBuscarEfectos busqueda;
    busqueda.Cartera = Cartera();
    // A locate value wins over the typed text, which is read only in simple mode. With neither,
    // the request carries just the Cartera.
    if (!LocateValue().IsEmpty()) {
        busqueda.ConVinculo = true;
        busqueda.Vinculo = LocateValue().ToString();
    } else if (SimpleMode()) {
        busqueda.Texto = edtTexto->text();
    }
    portfolio::AbrirBuscarEfectos(*QueryMaker(), busqueda, !SimpleMode());
}

void TqzCA400Base::SelectRecord()
{
    // The key comes from the result fields of the query that ran, and the same value serves both
    // the lookup answer and the bill window.
    const Variant numero = QueryMaker()->ResultFields.GetValues();
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = numero;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* efecto = CreateModule(ModuloEfecto());
    if (!efecto) return;
    efecto->Link().InputValue = numero;
    efecto->Link().SetInputKind(QStringLiteral("PK"));
    efecto->ShowModule();
}

} // namespace treasury
