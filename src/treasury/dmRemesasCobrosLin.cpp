/*
 * Fills two in-memory data sets that are read-only to the user: the bills of a collection
 * remittance and a single record with its total and bank name. Llenar replaces the whole set of
 * lines, while SetTotal and SetNombreBanco each change one field of the single record through
 * Escribir. Writes in both go through TEscritura, which lifts the read-only state for the length
 * of a scope.
 */
#include "treasury/dmRemesasCobrosLin.h"

#include "framework/data/kxFields.h"

#include <functional>

namespace treasury {

namespace {

// Opens the read-only set for the window's own writes.
struct TEscritura {
    TDataSet* ds;
    explicit TEscritura(TDataSet* d) : ds(d) { ds->SetReadOnly(false); }
    // Runs on an exception too, so a failed write does not leave the set open to the user.
    ~TEscritura() { ds->SetReadOnly(true); }
};

// Turns a stored option number into its text. A number outside the list gives an empty text and
// not an error: with two options, 1 gives the second and 2 gives nothing.
QString Opcion(const QStringList& opciones, int valor)
{
    return valor >= 0 && valor < opciones.size() ? opciones.at(valor) : QString();
}

// An invalid date empties the field, so a bill without that date shows a blank.
void Fecha(TField* f, const QDate& d)
{
    if (d.isValid()) f->SetAsDateTime(QDateTime(d, QTime(0, 0)));
    else f->Clear();
}

} // namespace

void TdmRemesasCobrosLin::DefineFields()
{
    // The labels are read as UTF-8 because some carry accents, such as "Número".
    const auto etiqueta = [](TField* f, const char* label) { f->SetDisplayLabel(QString::fromUtf8(label)); };
    etiqueta(AddIntegerField(QStringLiteral("Numero")), "Número");
    etiqueta(AddStringField(QStringLiteral("Documento"), 15), "Documento");
    etiqueta(AddSmallintField(QStringLiteral("NumeroVto")), "Vto.");
    etiqueta(AddStringField(QStringLiteral("TipoEfecto"), 12), "Tipo Efecto");
    etiqueta(AddStringField(QStringLiteral("Cuenta"), 12), "Cuenta");
    TField* nombre = AddStringField(QStringLiteral("Nombre"), 50);
    etiqueta(nombre, "Nombre");
    nombre->SetDisplayWidth(30);
    TField* ccc = AddStringField(QStringLiteral("CCC"), 30);
    etiqueta(ccc, "IBAN");
    ccc->SetDisplayWidth(26);
    etiqueta(AddStringField(QStringLiteral("BIC"), 15), "BIC");
    etiqueta(AddIntegerField(QStringLiteral("Dias")), "Dias para Vto.");
    etiqueta(AddDateTimeField(QStringLiteral("FechaFra")), "Fecha Factura");
    etiqueta(AddDateTimeField(QStringLiteral("FechaVto")), "Fecha Vto.");
    TField* importe = AddBCDField(QStringLiteral("ImportePdte"));
    etiqueta(importe, "Importe Pdte.");
    importe->SetDisplayFormat(QStringLiteral("#,##0.00"));
    TField* cancelado = AddStringField(QStringLiteral("Cancelado"), 2);
    etiqueta(cancelado, "Cancelado");
    cancelado->SetAlignment(Qt::AlignHCenter);
    etiqueta(AddStringField(QStringLiteral("Comentario"), 60), "Comentario");
    etiqueta(AddStringField(QStringLiteral("TipoMandato"), 15), "Tipo Mandato");
    etiqueta(AddStringField(QStringLiteral("ReferenciaMandato"), 35), "Referencia Mandato");
    etiqueta(AddDateTimeField(QStringLiteral("FechaFirmaMandato")), "Fecha Firma Mandato");
    etiqueta(AddStringField(QStringLiteral("TipoPago"), 15), "Tipo Pago");
    etiqueta(AddStringField(QStringLiteral("TipoAdeudo"), 4), "Tipo Adeudo");
    etiqueta(AddStringField(QStringLiteral("Sufijo"), 3), "Sufijo");
}

void TdmRemesasCobrosLin::Llenar(const QList<TLineaRemesaCobro>& lineas)
{
    // The position in each list is the number stored in the line: mandate 0 is "Directo", 1 is
    // "B2B". Reordering the texts would change what existing lines show.
    static const QStringList mandatos{QStringLiteral("Directo"), QStringLiteral("B2B"), QStringLiteral("Otro")};
    static const QStringList pagos{QStringLiteral("Recurrente"), QStringLiteral("Único")};
    TDataSet* ds = DataSet();
    // Has to stand before the first Append, since the set is read-only outside this scope.
    TEscritura escritura(ds);
    ds->DisableControls();
    // Closing and reopening drops the previous lines, so a second call does not add to the first.
    ds->Close();
    ds->Open();
    for (const TLineaRemesaCobro& l : lineas) {
        ds->Append();
        const auto f = [ds](const char* n) { return ds->FieldByName(QString::fromLatin1(n)); };
        f("Numero")->SetAsInteger(l.Numero);
        f("Documento")->SetAsString(l.Documento);
        f("NumeroVto")->SetAsInteger(l.NumeroVto);
        f("TipoEfecto")->SetAsString(l.TipoEfecto);
        f("Cuenta")->SetAsString(l.Cuenta);
        f("Nombre")->SetAsString(l.Nombre);
        f("CCC")->SetAsString(l.CCC);
        f("BIC")->SetAsString(l.BIC);
        f("Dias")->SetAsInteger(l.Dias);
        Fecha(f("FechaFra"), l.FechaFra);
        Fecha(f("FechaVto"), l.FechaVto);
        f("ImportePdte")->SetAsCurrency(l.ImportePdte);
        // Any value other than 0 shows as "Si".
        f("Cancelado")->SetAsString(l.Cancelado != 0 ? QStringLiteral("Si") : QStringLiteral("No"));
        f("Comentario")->SetAsString(l.Comentario);
        f("TipoMandato")->SetAsString(Opcion(mandatos, l.TipoMandato));
        f("ReferenciaMandato")->SetAsString(l.ReferenciaMandato);
        Fecha(f("FechaFirmaMandato"), l.FechaFirmaMandato);
        f("TipoPago")->SetAsString(Opcion(pagos, l.TipoPago));
        f("TipoAdeudo")->SetAsString(l.TipoAdeudo);
        f("Sufijo")->SetAsString(l.Sufijo);
        ds->Post();
    }
    // Appending leaves the last line current, so the set is moved back to the first.
    ds->First();
    ds->EnableControls();
}

void TdmVariablesRemesa::DefineFields()
{
    TField* total = AddBCDField(QStringLiteral("TotalRemesa"));
    total->SetDisplayLabel(QStringLiteral("Total Remesa"));
    total->SetDisplayFormat(QStringLiteral("#,##0.00"));
    AddStringField(QStringLiteral("CALNombreBanco"), 50)->SetDisplayLabel(QStringLiteral("Nombre Banco / Gestor"));
}

namespace {

// Keeps the set at one record: the first write appends it and later ones edit it. The change runs
// between Append or Edit and Post, before this returns, so the callers' lambdas can capture by
// reference.
void Escribir(TDataSet* ds, const std::function<void()>& cambio)
{
    TEscritura escritura(ds);
    if (!ds->Active()) ds->Open();
    if (ds->IsEmpty()) ds->Append();
    else ds->Edit();
    cambio();
    ds->Post();
}

} // namespace

// Leaves the bank name as it was, since only this field of the record is written; SetNombreBanco
// likewise keeps the total. The two can be called in either order.
void TdmVariablesRemesa::SetTotal(Money total)
{
    TDataSet* ds = DataSet();
    Escribir(ds, [&] { ds->FieldByName(QStringLiteral("TotalRemesa"))->SetAsCurrency(total); });
}

void TdmVariablesRemesa::SetNombreBanco(const QString& nombre)
{
    TDataSet* ds = DataSet();
    Escribir(ds, [&] { ds->FieldByName(QStringLiteral("CALNombreBanco"))->SetAsString(nombre); });
}

} // namespace treasury
