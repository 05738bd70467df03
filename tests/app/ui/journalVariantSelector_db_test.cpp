// The sizes of a product with variants typed into a stock journal as a
// user does it, on both backends, with keys and clicks only: "Almacén >
// Entradas/Salidas > Entrar", F6, the polo shirt typed on a new line with
// its size M and 3 units, then at once the button of its "Cantidad" (F2
// in the cell just typed): the products' "Selector de Variantes" lists the sizes
// with the line's 3 on M. Esc closes it and leaves the journal as it was;
// opened again, 2 typed on S and 1 on L, "Módulo > Guardar y Cerrar"
// makes one line per size with its quantity, shown in the journal's grid.
#include "app/ui/deliveryNoteWalkSupport.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/menuWalkTestSupport.h"
#include "app/ui/variantSelectorWalkSupport.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/ui/qzPR002VU.h"
#include "stock/ui/qzPR310.h"
#include "support/ui/kxTestShots.h"

#include <algorithm>

using namespace app;
using namespace kxpaseo;

namespace {

std::string J(const QStringList& list) { return list.join(u'|').toStdString(); }

class JournalVariantSelector : public KxDatedMenuWalk {
protected:
    JournalVariantSelector() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}

    // What the user has before: the first attribute titled "Talla", the
    // polo shirt PV in sizes S, M and L, the counter of the journals.
    void Datos()
    {
        masters::SetParametroEmpresa(form->Connection(), e, QStringLiteral("ProAtributo1Titulo"), QStringLiteral("Talla"));
        masters::LoadActiveCompanySettings(form->Connection());
        Productos({{"PV", "Polo", "Normal", "9"}});
        Exec(QStringLiteral("UPDATE Productos SET DimVariantes = 1 WHERE Empresa = %1 AND Codigo = 'PV'").arg(e));
        for (const char* talla : {"S", "M", "L"})
            Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (%1, 'PV', 1, '%2')")
                     .arg(e)
                     .arg(QLatin1String(talla)));
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (%1, 13, 1, %2, 'E0000')")
                 .arg(e)
                 .arg(Fecha(QDate(2000, 1, 1))));
    }
    // The journal's saved lines, the fields given joined by "|", by size.
    QStringList Lineas(const char* campos)
    {
        return Rows(QStringLiteral("SELECT %1 FROM DiarioMovProductosLin WHERE Empresa = %2 AND CodDiario = 0 ORDER BY Atributo1")
                        .arg(QLatin1String(campos))
                        .arg(e));
    }
};

// The rows of the grid that name a product.
QStringList ConProducto(const QStringList& filas)
{
    QStringList out;
    for (const QString& f : filas)
        if (!f.section(u'|', 0, 0).isEmpty()) out << f;
    return out;
}

TEST_F(JournalVariantSelector, SizesTypedInTheSelectorOfTheQuantityBecomeLines)
{
    StartForKeys(*form);
    ASSERT_TRUE(form->CompanyOpen()) << J(messages);
    e = Session().CurrentCompany;
    Datos();

    auto* w = dynamic_cast<stock::TqzPR310*>(
        Menu(form.get(), QString::fromUtf8("Almacén"), QStringLiteral("Entradas/Salidas"), QStringLiteral("Entrar")));
    ASSERT_NE(w, nullptr) << J(messages);
    Tecla(Qt::Key_F6);
    Escribir(w, QStringLiteral("Motivo"), QStringLiteral("Temporada"));
    TkxBaseDBGrid* grid = Rejilla(w, QStringLiteral("Producto"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(KxColumnaRejilla(grid, QStringLiteral("Talla")), 0);
    Clic(grid->viewport(), QPoint(30, 10));
    TabHasta(grid, QStringLiteral("Producto"));
    Teclear(QStringLiteral("PV"));
    TabHasta(grid, QStringLiteral("Talla"));
    Teclear(QStringLiteral("M"));
    TabHasta(grid, QStringLiteral("Cantidad"));
    // The 3 typed, its button at once: the selector gets the 3.
    Teclear(QStringLiteral("3"));

    // The selector on the line: the sizes, the line's 3 on M; Esc.
    QStringList vistas;
    QString titulo;
    bool cerrado = false;
    KxWhenShown<products::TqzPR002VU>(form.get(), [&](products::TqzPR002VU* v) {
        Esperar([v] { return DelanteConTeclado(v); });
        titulo = v->windowTitle();
        TkxBaseDBGrid* g = Rejilla(v, QStringLiteral("Unidades"));
        // The sizes, then the line's quantity on its size.
        Esperar([&] {
            vistas = KxFilasRejilla(g, {QStringLiteral("Variante"), QStringLiteral("Unidades")});
            return vistas.contains(QStringLiteral("M|3"));
        });
        QPointer<products::TqzPR002VU> guard(v);
        Tecla(Qt::Key_Escape);
        Esperar([&guard] { return !guard || !guard->isVisible(); });
        cerrado = !guard || !guard->isVisible();
        // A window Esc left open would hold the walk for ever.
        if (guard && guard->isVisible()) guard->close();
    });
    KxBotonCelda(grid, QStringLiteral("Cantidad"));
    Esperar([&] { return !vistas.isEmpty() && DelanteConTeclado(w); });
    EXPECT_TRUE(cerrado);
    EXPECT_TRUE(titulo.contains(QStringLiteral("Selector de Variantes"))) << titulo.toStdString();
    QStringList ordenadas = vistas;
    ordenadas.sort();
    EXPECT_EQ(J(ordenadas), "L||M|3|S|") << J(vistas) << J(messages);
    EXPECT_EQ(J(Lineas("Atributo1, Cantidad")), "") << J(messages);

    // Again: 2 on S and 1 on L typed into their cells, "Módulo > Guardar y
    // Cerrar".
    QStringList tallas;
    KxWhenShown<products::TqzPR002VU>(form.get(), [&](products::TqzPR002VU* v) {
        tallas = KxTeclearVariantes(v, {{"S", "2"}, {"L", "1"}}, [v] { KxSaveShot(v, "pr002vu_walk_diario.png"); });
    });
    KxBotonCelda(grid, QStringLiteral("Cantidad"));
    Esperar([&] { return !tallas.isEmpty() && DelanteConTeclado(w); });
    Esperar([&] { return Lineas("Atributo1").size() == 3; });

    // One line per size with its quantity, on screen and saved.
    QStringList filas = ConProducto(KxFilasRejilla(
        grid, {QStringLiteral("Producto"), QStringLiteral("Talla"), QStringLiteral("Cantidad"), QStringLiteral("Tipo Mov.")}));
    filas.sort();
    EXPECT_EQ(J(filas), "PV|L|1|Entrada|PV|M|3|Entrada|PV|S|2|Entrada") << J(messages);
    EXPECT_EQ(J(Lineas("Producto, Atributo1, Cantidad, Unidades, Tipo")), "PV|L|1|1|0|PV|M|3|3|0|PV|S|2|2|0") << J(messages);
    KxSaveCheckedShot(w, KxTestFilePath(QStringLiteral("pr310_walk_variantes.png")), {QStringLiteral("Polo")});
    // The new line the selector left: Esc drops it.
    Tecla(Qt::Key_Escape);
}

} // namespace
