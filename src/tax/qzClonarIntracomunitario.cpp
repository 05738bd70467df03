/*
 * Makes or refreshes the issued-book counterpart of a received invoice, in the same year, with its
 * header and its VAT bases. The two headers point at each other through NumeroVinculado. The first
 * run draws a number, creates the issued header and writes both links; a later run finds that
 * header through the link, leaves it as it stands and replaces only the bases. Execute checks the
 * book and provides the transaction, and Clonar does the work inside it, since the headers, links
 * and bases have to be kept or dropped together.
 */
#include "tax/qzClonarIntracomunitario.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"

#include <memory>
#include <vector>

namespace tax {

using namespace accounting;

namespace {

const QString kNumero = QStringLiteral("Numero");
const QString kLibro = QStringLiteral("Libro");
const QString kEjercicio = QStringLiteral("Ejercicio");
const QString kVinculado = QStringLiteral("NumeroVinculado");

// The columns of a table that a copy carries over: all but the company,
// the key's book and number, and those named.
QStringList Copiables(const QString& table, const QStringList& sin)
{
    QStringList names;
    // Read from the declared schema, so a column added to the table later is copied as well unless
    // it is named in `sin`. Ejercicio is not left out, which is how the copy gets the year of its
    // source.
    for (const TkxColumnDecl& c : accounting::Table(table).Columns) {
        if (c.Name == QLatin1String("Empresa") || c.Name == kLibro || c.Name == kNumero || sin.contains(c.Name))
            continue;
        names << c.Name;
    }
    return names;
}

Variant Clave(int ejercicio, TLibroIVA libro, int numero)
{
    // The order year, book, number must match the column list in SeleccionarBases, which pairs
    // names and values by position.
    return Variant(VariantList{Variant(ejercicio), Variant(static_cast<int>(libro)), Variant(numero)});
}

// The bases of one invoice of a book, selected in line order.
void SeleccionarBases(TdcZEVFacturasIVA& bases, int ejercicio, TLibroIVA libro, int numero)
{
    bases.SelectWhere({kEjercicio, kLibro, kNumero}, 0, QStringLiteral("Lin"), Clave(ejercicio, libro, numero),
                      Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")),
                                          Variant(QStringLiteral("="))}));
}

void Clonar(TdcZEVFacturasCab& recibida)
{
    TkxConnection* connection = recibida.Connection();
    const int ejercicio = recibida.FieldByName(kEjercicio)->AsInteger();
    const int numero = recibida.FieldByName(kNumero)->AsInteger();
    const int vinculado = recibida.FieldByName(kVinculado)->AsInteger();

    std::unique_ptr<TdcZEVFacturasCab> emitida(CreateDataComponent<TdcZEVFacturasCab>(nullptr, connection));
    emitida->SetEmitidas(true);
    int numeroEmitida = 0;
    // A link alone is not enough, the issued invoice must still exist. With NumeroVinculado 57 and
    // issued invoice 57 present, only its bases are redone; if 57 is gone, a new copy is made and
    // its number replaces the old link.
    if (vinculado != 0 && emitida->SelectByPK(Clave(ejercicio, TLibroIVA::Emitidas, vinculado))) {
        numeroEmitida = vinculado;
    } else {
        // A new copy in the issued book, issued on the day it is registered.
        // The next register number of the issued book, drawn from the year.
        std::unique_ptr<TdcZEVEjercicios> ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, connection));
        // Places the component on the invoice's year before a number is drawn from it; a year that
        // cannot be found stops the cloning here.
        ejercicios->SelectByPKForCompanyOrRaise(CurrentCompany(), Variant(ejercicio));
        numeroEmitida = ejercicios->NextNumeroFacturaVenta();
        const QStringList columnas =
            Copiables(QStringLiteral("ZEVFacturasCab"),
                      {kVinculado, QStringLiteral("CreadoPor"), QStringLiteral("FechaCreado"),
                       QStringLiteral("Actualizado"), QStringLiteral("ActualizadoPor")});
        emitida->AppendRecord();
        for (const QString& c : columnas) {
            // The SII columns tell of the received invoice's own registration, so they do not pass
            // to the copy, which gets its own state below.
            if (c.startsWith(QLatin1String("SII_"))) continue;
            emitida->FieldByName(c)->SetValue(recibida.FieldByName(c)->Value());
        }
        // These assignments come after the loop so that they win over copied values. For received
        // invoice 12 copied as 57, the copy gets Numero 57 and NumeroVinculado 12.
        emitida->FieldByName(kNumero)->SetAsInteger(numeroEmitida);
        emitida->FieldByName(QStringLiteral("FechaEmision"))->SetValue(recibida.FieldByName(QStringLiteral("Fecha"))->Value());
        emitida->FieldByName(kVinculado)->SetAsInteger(numero);
        emitida->FieldByName(QStringLiteral("SII_Estado"))->SetAsInteger(static_cast<int>(TEstadoSII::NoNecesario));
        emitida->Post();
        // The other half of the link, written to the caller's own record, which must still be on
        // the received invoice. Without it the next run would not find the copy and would make a
        // second one.
        recibida.Edit();
        recibida.FieldByName(kVinculado)->SetAsInteger(numeroEmitida);
        recibida.Post();
    }

    // The bases of the copy are those of the received invoice.
    std::unique_ptr<TdcZEVFacturasIVA> origen(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, connection));
    SeleccionarBases(*origen, ejercicio, TLibroIVA::Recibidas, numero);
    const QStringList columnas = Copiables(QStringLiteral("ZEVFacturasIVA"), {});
    // The source bases are held in memory, one list per line with its values in the order of
    // `columnas`, which the writing loop relies on to pair them again.
    std::vector<VariantList> filas;
    for (origen->First(); !origen->Eof(); origen->Next()) {
        VariantList fila;
        for (const QString& c : columnas) fila << origen->FieldByName(c)->Value();
        filas.push_back(std::move(fila));
    }
    std::unique_ptr<TdcZEVFacturasIVA> destino(CreateDataComponent<TdcZEVFacturasIVA>(nullptr, connection));
    // Bases left by an earlier run are deleted and written anew rather than matched line by line,
    // so one since removed from the received invoice does not linger. A source without bases
    // leaves the copy without any.
    SeleccionarBases(*destino, ejercicio, TLibroIVA::Emitidas, numeroEmitida);
    while (!destino->IsEmpty()) destino->Delete();
    for (const VariantList& fila : filas) {
        destino->Append();
        for (int i = 0; i < columnas.size(); ++i) destino->FieldByName(columnas[i])->SetValue(fila[i]);
        // Year and line number came with the copied columns; book and number were left out by
        // Copiables and are set here to the issued invoice's.
        destino->FieldByName(kLibro)->SetAsInteger(static_cast<int>(TLibroIVA::Emitidas));
        destino->FieldByName(kNumero)->SetAsInteger(numeroEmitida);
        destino->Post();
    }
}

} // namespace

void TqzClonarIntracomunitario::Execute(TdcZEVFacturasCab& recibida)
{
    if (recibida.FieldByName(kLibro)->AsInteger() != static_cast<int>(TLibroIVA::Recibidas))
        throw EStop(QStringLiteral("Solo se permite clonar registros desde el libro de compras"));
    TkxConnection* connection = recibida.Connection();
    // Inside a caller's transaction the work simply joins it: commit and rollback stay with the
    // caller, and errors reach him unwrapped.
    if (connection->InTransaction()) {
        Clonar(recibida);
        return;
    }
    connection->BeginTrans();
    try {
        Clonar(recibida);
        connection->CommitTrans();
    } catch (const std::exception& e) {
        // Undone before the error is reported, so the connection is out of the transaction when
        // the EStop reaches the caller.
        connection->RollbackTrans();
        throw EStop(QStringLiteral("Error Grave al vincular Factura Intracomunitaria. Detalles Error: ") +
                    KxExceptionMessage(e));
    }
}

} // namespace tax
