// What a change of a purchase invoice's VAT rows does to the invoice, on
// both backends, without windows, over one invoice written in SQL (net 100,
// withholding 15, financing 2, outlays 5): ImporteIVA becomes the rows'
// quotas, VAT and surcharge, and TotalFactura (net + VAT - withholding -
// financing + outlays, worked out by hand) follows in the same save; the
// invoice is not written when the quotas equal its VAT; the warning comes
// only when the invoice has bills and they no longer add up to the total.
#include "purchases/pcIVAFacturaCompras.h"

#include "asientoComprasDbTest.h"
#include "framework/data/kxDataSet.h"
#include "purchases/dmFacturasCompras.h"

namespace {

using namespace purchases;

class IVAFacturaCompras : public AsientoComprasDbTest {};

TEST_F(IVAFacturaCompras, TheVatRowsGiveTheInvoicesVatAndTotalAndTheBillsAreCompared)
{
    const struct {
        const char* Nombre;
        QList<TFactura::TIVA> IVAs;
        const char* CuotasRE; // the surcharge quota of the first row
        QList<const char*> Efectos;
        bool Escrita;
        const char* Guardado; // ImporteIVA|TotalFactura
        bool Aviso;
    } casos[] = {
        {"the rows equal the invoice's VAT", {{"G21", "100", "21", "21"}}, "0", {"109"}, false, "21|109", false},
        {"one row's quota down by one", {{"G21", "100", "21", "20"}}, "0", {"109"}, true, "20|108", true},
        {"bills adding up to the new total", {{"G21", "100", "21", "20"}}, "0", {"54", "54"}, true, "20|108", false},
        {"no bills", {{"G21", "100", "21", "20"}}, "0", {}, true, "20|108", false},
        {"two rows with a surcharge", {{"G21", "60", "21", "12.6"}, {"R10", "40", "10", "4"}}, "3.12", {"107.72"}, true,
         "19.72|107.72", false},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nombre);
        TFactura f;
        f.Numero = QStringLiteral("FC%1").arg(++n, 4, 10, QChar(u'0'));
        f.Neto = "100";
        f.IVA = "21";
        f.IRPF = "15";
        f.Finan = "2";
        f.Suplidos = "5";
        f.Total = "109";
        f.Lineas = {{"MER", "100"}};
        f.IVAs = c.IVAs;
        f.Efectos = c.Efectos;
        Escribir(f);
        Exec(QStringLiteral("UPDATE FacturasComprasIVA SET CuotaRE = %1 WHERE Numero = '%2' AND Tipo = '%3'")
                 .arg(QString::fromLatin1(c.CuotasRE), f.Numero, QString::fromLatin1(c.IVAs.first().Tipo)));
        auto factura = Make<TdcFacturasCompras>();
        ASSERT_TRUE(factura->SelectByPK(Variant(f.Numero)));
        auto iva = Make<TdcFacturasComprasIVA>();
        iva->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Tipo"), VarArrayOf({Variant(f.Numero)}),
                         VarArrayOf({Variant(QStringLiteral("="))}));
        iva->DataSet()->Last();
        EXPECT_EQ(AjustarImporteIVA(*factura, SumaCuotasIVA(iva->DataSet())), c.Escrita);
        // The scan keeps the row it stood on.
        EXPECT_EQ(iva->DataSet()->RecNo(), iva->DataSet()->RecordCount());
        EXPECT_EQ(KxNumbersInOneForm(
                      KxQueryRows(*conn, QStringLiteral("SELECT ImporteIVA, TotalFactura FROM FacturasCompras WHERE Numero = '%1'").arg(f.Numero), true)),
                  KxNumbersInOneForm({QString::fromLatin1(c.Guardado)}));
        EXPECT_EQ(AvisoEfectosFactura(*factura), c.Aviso ? kEfectosNoSumanTotal : QString());
    }
}

} // namespace
