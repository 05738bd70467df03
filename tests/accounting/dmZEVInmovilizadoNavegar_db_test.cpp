// Moving through the fixed assets and the list of their categories, on a
// real database once per backend: first, prior, next and last go by the
// asset's number (as a number, not as text) among the company's assets
// only, and a step past either end stays where it was; the categories'
// list of the "Categoria" field offers each category the company's assets
// use, once, in order, and a new one after a refresh.
#include "accounting/dmZEVAnalitica.h"

#include "journalDatabase.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"

using namespace accounting;

namespace {

class Inmovilizado : public JournalDatabase {
protected:
    void Bien(int empresa, int codigo, const char* categoria)
    {
        Exec(QStringLiteral("INSERT INTO ZEVInmovilizado (Empresa, Codigo, Nombre, Categoria) VALUES (%1, %2, 'Bien %2', %3)")
                 .arg(empresa)
                 .arg(codigo)
                 .arg(categoria ? QStringLiteral("'%1'").arg(QString::fromUtf8(categoria)) : QStringLiteral("NULL")));
    }
    void SetUp() override
    {
        JournalDatabase::SetUp();
        // Company 1: 2, 5 and 11 (11 sorts before 2 as text); company 2: 7.
        Bien(1, 5, "Vehículos");
        Bien(1, 11, "Mobiliario");
        Bien(1, 2, "Vehículos");
        Bien(2, 7, "Maquinaria");
    }
};

TEST_F(Inmovilizado, NavigationGoesByTheAssetNumberWithinTheCompany)
{
    auto dc = Make<TdcZEVInmovilizado>();
    const auto codigo = [&] { return dc->FieldByName(QStringLiteral("Codigo"))->AsInteger(); };
    enum { Primero = 0, Anterior = 1, Siguiente = 2, Ultimo = 3 };
    const struct {
        int direccion;
        bool encontrado;
        int codigo;
    } pasos[] = {
        {Primero, true, 2},  {Siguiente, true, 5}, {Siguiente, true, 11}, {Siguiente, false, 11},
        {Anterior, true, 5}, {Ultimo, true, 11},   {Anterior, true, 5},   {Anterior, true, 2},
        {Anterior, false, 2},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(std::to_string(p.direccion) + " -> " + std::to_string(p.codigo));
        EXPECT_EQ(dc->Navigate(p.direccion), p.encontrado);
        EXPECT_EQ(codigo(), p.codigo);
        EXPECT_EQ(dc->DataSet()->RecordCount(), 1); // the row selected by its key
    }
    // From an asset selected by its number, the next one.
    ASSERT_TRUE(dc->SelectByPK(Variant(5)));
    EXPECT_TRUE(dc->Navigate(Siguiente));
    EXPECT_EQ(codigo(), 11);
}

TEST_F(Inmovilizado, TheCategoryListOffersTheCategoriesInUse)
{
    auto dc = Make<TdcZEVInmovilizado>();
    TField* categoria = dc->FieldByName(QStringLiteral("Categoria"));
    TkxFieldAnnex* annex = GetFieldAnnex(categoria);
    ASSERT_NE(annex, nullptr);
    std::unique_ptr<TkxLookUpList> lista(CreateLookupList(nullptr, annex->LookupListClass));
    ASSERT_NE(lista, nullptr);
    EXPECT_NE(dynamic_cast<TluZEVInmovilizadoCategorias*>(lista.get()), nullptr);
    const auto listadas = [&] {
        QStringList valores;
        TDataSet* ds = lista->GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) valores << ds->FieldByName(QStringLiteral("Categoria"))->AsString();
        return valores;
    };
    // The list reads the program's database.
    TkxConnection* previa = MainConnection();
    SetMainConnection(conn.get());
    lista->InitList();
    lista->RefreshList();
    EXPECT_EQ(listadas(), (QStringList{"Mobiliario", "Vehículos"}));

    // A category used since shows on the next drop-down.
    Bien(1, 20, "Equipos");
    lista->RefreshList();
    EXPECT_EQ(listadas(), (QStringList{"Equipos", "Mobiliario", "Vehículos"}));

    // Another company's list.
    Session().CurrentCompany = 2;
    lista->RefreshList();
    EXPECT_EQ(listadas(), QStringList{QStringLiteral("Maquinaria")});
    lista.reset();
    SetMainConnection(previa);
}

} // namespace
