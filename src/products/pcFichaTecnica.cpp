/*
 * Numbers, creates, moves between states and deletes the technical sheets of a product, each keyed
 * by company, product and revision. Creation reads the model first, then writes the header and the
 * lines through separate data components inside one transaction. State changes and deletion work
 * on the record the caller's component stands on, so the sheet must be selected beforehand. The
 * refusals are raised before the first write, so a refused action has changed nothing.
 */
#include "products/pcFichaTecnica.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "products/dmProductos.h"
#include "products/dmProductosFichaTecnica.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

#include <memory>

namespace products {

namespace {

const QString kFichaCod = QStringLiteral("CodProducto");
const QString kFichaRev = QStringLiteral("Revision");

// The values follow the order of kFichaCod and kFichaRev, since SelectLineas pairs them by
// position; the company is not part of this key.
Variant FichaKey(const QString& cod, int revision) { return VarArrayOf({Variant(cod), Variant(revision)}); }

// Selects the lines of one sheet of a company in the order given.
void SelectLineas(TkxDataComponent& dc, int empresa, const QString& cod, int revision, const QString& orden)
{
    dc.SelectWhereForCompany(empresa, {kFichaCod, kFichaRev}, 0, orden, FichaKey(cod, revision),
                             VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

// Appends to `destino` a copy of every line of `origen` (every field but the
// company and those the database writes), for the new sheet.
void CopiarLineas(TkxDataComponent& origen, TkxDataComponent& destino, const QString& cod, int revision)
{
    TDataSet* from = origen.DataSet();
    for (from->First(); !from->Eof(); from->Next()) {
        destino.Append();
        for (TField* f : from->Fields()) {
            // Copying Empresa would put the model's company number on the new line when the model
            // belongs to another company.
            if (f->Calculated() || f->FieldName().compare(QStringLiteral("Empresa"), Qt::CaseInsensitive) == 0) continue;
            TField* to = destino.FindField(f->FieldName());
            if (!to || to->Calculated() || to->ReadOnly() || to->DataType() == TFieldType::AutoInc) continue;
            to->SetValue(f->Value());
        }
        // The loop above has also copied the model's product and revision, so the new key is set
        // after it and before Post; set earlier, it would be overwritten.
        destino.FieldByName(kFichaCod)->SetAsString(cod);
        destino.FieldByName(kFichaRev)->SetAsInteger(revision);
        destino.Post();
    }
}

// Copies a picture of the model's folder into the new one: a missing
// picture is skipped, an existing target kept.
void CopiarImagen(const QString& carpetaOrigen, const QString& carpetaDestino, const QString& nombre)
{
    const QString from = LinkedFilePath(carpetaOrigen, nombre);
    if (!QFile::exists(from)) return;
    const QString to = LinkedFilePath(carpetaDestino, nombre);
    if (QFile::exists(to)) return;
    // QFile::copy creates no directories, so the first picture of a new sheet needs its folder
    // made here. The tests above come first, so a model without pictures leaves no empty folder
    // behind.
    QDir().mkpath(LinkedFolderPath(carpetaDestino));
    QFile::copy(from, to);
}

} // namespace

const QString& MensajeFichaSoloEdicion()
{
    static const QString text = QStringLiteral("Solo es posible modificar/borrar la ficha si el estado es \"Edición\"");
    return text;
}

// Rests on the numeric order of the state constants: a state added below kFichaElaborada would
// become editable and deletable too.
bool FichaModificable(int estado) { return estado < kFichaElaborada; }

int SiguienteRevisionFichaTecnica(TkxConnection& connection, const QString& codProducto)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT MAX(Revision) FROM ProductosFichaTecnica WHERE Empresa = :PARAM_EMPRESA AND "
                                "CodProducto = :PARAM_PRODUCTO"));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(codProducto);
    q.Open();
    // MAX over no rows still gives one row, holding NULL, so the IsNull test is what recognises a
    // product without sheets. Gaps are not filled: revisions 1, 2 and 5 give 6.
    return (q.IsEmpty() || q.Fields()[0]->IsNull()) ? 1 : q.Fields()[0]->AsInteger() + 1;
}

QString MensajeRevisionVigente(int revision)
{
    const QString r = QString::number(revision);
    return QStringLiteral("La revisión \"") + r + QStringLiteral("\" aún esta vigente.") + QStringLiteral("\r\n") +
           QStringLiteral("Para poner esta revisión como vigente, antes deberá cambiar a estado histórico la revisión \"") + r +
           u'"';
}

void CambiarEstadoFichaTecnica(TdcProductosFichaTecnica& ficha, int nuevoEstado)
{
    if (SinAccesoRestringido()) RaiseStop(QStringLiteral("No tiene permiso para realizar esta acción"));
    // A number outside the known states returns without change or message, but only after the
    // right has been tested, so a user without it is refused whatever state is asked for.
    if (nuevoEstado < kFichaEdicion || nuevoEstado > kFichaHistorico) return;
    const QString cod = ficha.FieldByName(kFichaCod)->AsString();
    const int revision = ficha.FieldByName(kFichaRev)->AsInteger();
    if (nuevoEstado == kFichaVigente) {
        // Approval is read from the stamp, not from Estado, so a historic sheet that kept its
        // AprobadoPor can come back into force. The list of state names is indexed with the state
        // constant and must keep the same order.
        if (ficha.FieldByName(QStringLiteral("AprobadoPor"))->IsNull())
            RaiseStop(QStringLiteral("La Ficha no esta ") + EstadosFichaTecnica().at(kFichaAprobada));
        TkxQuery q;
        q.SetConnection(ficha.Connection());
        q.SetSQLText(QStringLiteral("SELECT Revision FROM ProductosFichaTecnica WHERE Empresa = :PARAM_EMPRESA AND "
                                    "CodProducto = :PARAM_PRODUCTO AND Estado = 3 ORDER BY Revision"));
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(cod);
        q.Open();
        if (!q.IsEmpty()) RaiseStop(MensajeRevisionVigente(q.Fields()[0]->AsInteger()));
    }
    const QDateTime now = QDateTime::currentDateTime();
    const int user = CurrentUserNumber();
    const auto set = [&](const char* por, const char* fecha) {
        ficha.FieldByName(QString::fromLatin1(por))->SetAsInteger(user);
        ficha.FieldByName(QString::fromLatin1(fecha))->SetAsDateTime(now);
    };
    const auto clear = [&](const char* por, const char* fecha) {
        ficha.FieldByName(QString::fromLatin1(por))->Clear();
        ficha.FieldByName(QString::fromLatin1(fecha))->Clear();
    };
    ficha.Edit();
    try {
        switch (nuevoEstado) {
        case kFichaEdicion:
            // Going back to Edición or Elaborada drops AprobadoPor, which the Vigente rule above
            // requires, so the sheet has to be approved again.
            clear("AprobadoPor", "FechaAprobado");
            clear("ElaboradoPor", "FechaElaborado");
            break;
        case kFichaElaborada:
            clear("AprobadoPor", "FechaAprobado");
            set("ElaboradoPor", "FechaElaborado");
            break;
        case kFichaAprobada:
            set("AprobadoPor", "FechaAprobado");
            // An existing elaboration stamp is kept; a sheet that goes straight from Edición to
            // Aprobada gets both stamps, with the same user and time.
            if (ficha.FieldByName(QStringLiteral("ElaboradoPor"))->IsNull()) set("ElaboradoPor", "FechaElaborado");
            break;
        default: break;
        }
        ficha.FieldByName(QStringLiteral("Estado"))->SetAsInteger(nuevoEstado);
        set("CambioEstadoPor", "FechaCambioEstado");
        ficha.Post();
    } catch (...) {
        // When setting a field or Post fails, the pending edit is dropped so that the component
        // does not stay in edit mode with half the stamps. The caller still gets the original
        // exception.
        if (ficha.GetState() != TDataSetState::Browse) ficha.Cancel();
        throw;
    }
    (void)revision;
}

const QString& MensajeModeloInexistente()
{
    static const QString text = QStringLiteral("No existe la Ficha Técnica del Producto Modelo");
    return text;
}

const QString& MensajeModeloNoSeleccionado()
{
    static const QString text = QStringLiteral(
        "No ha seleccionado que quiere Copiar el Modelo pero ha seleccionado un código de Producto a Duplicar");
    return text;
}

void CrearFichaTecnica(TkxConnection& connection, const TNuevaFichaTecnica& nueva)
{
    // Read before the transaction opens, so a missing model stops the action with nothing to roll
    // back. The null owner leaves the component's lifetime to the unique_ptr.
    std::unique_ptr<TdcProductosFichaTecnica> modelo(CreateDataComponent<TdcProductosFichaTecnica>(nullptr, &connection));
    if (nueva.Modelo) {
        if (!modelo->SelectByPKForCompany(nueva.OrigenEmpresa, FichaKey(nueva.OrigenProducto, nueva.OrigenRevision)))
            RaiseStop(MensajeModeloInexistente());
    } else if (!nueva.OrigenProducto.trimmed().isEmpty()) {
        RaiseStop(MensajeModeloNoSeleccionado());
    }
    RunInTransaction(connection, [&] {
        std::unique_ptr<TdcProductosFichaTecnica> ficha(CreateDataComponent<TdcProductosFichaTecnica>(nullptr, &connection));
        ficha->SelectByPK(FichaKey(nueva.CodProducto, nueva.Revision));
        ficha->Append();
        if (nueva.Modelo) {
            // Names are in lower case because the test below lowers the field name; an entry with
            // a capital would not match. CodProducto and Revision are not in the set: they are
            // copied and then replaced by the new values further down.
            static const QSet<QString> kNoCopiar{
                QStringLiteral("empresa"),       QStringLiteral("estado"),         QStringLiteral("descripcion"),
                QStringLiteral("fechacreado"),   QStringLiteral("fechamodificado"), QStringLiteral("operador"),
                QStringLiteral("elaboradopor"),  QStringLiteral("fechaelaborado"), QStringLiteral("aprobadopor"),
                QStringLiteral("fechaaprobado"), QStringLiteral("fechacambioestado"), QStringLiteral("cambioestadopor")};
            for (TField* f : modelo->DataSet()->Fields()) {
                if (f->Calculated() || f->IsNull() || kNoCopiar.contains(f->FieldName().toLower())) continue;
                if (TField* to = ficha->FindField(f->FieldName())) to->SetValue(f->Value());
            }
        }
        ficha->FieldByName(QStringLiteral("Descripcion"))->SetAsString(nueva.NombreProducto);
        ficha->FieldByName(kFichaCod)->SetAsString(nueva.CodProducto);
        ficha->FieldByName(kFichaRev)->SetAsInteger(nueva.Revision);
        // An invalid QTime beside a valid date gives midnight, so the field holds today's date
        // without a time of day.
        ficha->FieldByName(QStringLiteral("FechaRevision"))->SetAsDateTime(QDateTime(QDate::currentDate(), QTime()));
        ficha->Post();
        // Leaves just the lambda, so the transaction ends normally with the blank header as its
        // whole work.
        if (!nueva.Modelo) return;
        struct TTabla {
            TkxDataComponent* (*Make)(TkxConnection*);
            const char* Orden;
        };
        const TTabla tablas[] = {
            {[](TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcProductosFichaTecnicaTextos>(nullptr, c); },
             "Grupo, Posicion, id"},
            {[](TkxConnection* c) -> TkxDataComponent* {
                 return CreateDataComponent<TdcProductosFichaTecnicaCaracteres>(nullptr, c);
             },
             "GrupoCaracter, Posicion, ClaveCaracter"},
            {[](TkxConnection* c) -> TkxDataComponent* { return CreateDataComponent<TdcProductosFichaTecnicaNormas>(nullptr, c); },
             "GrupoNormas, Posicion, ClaveNorma"},
            {[](TkxConnection* c) -> TkxDataComponent* {
                 return CreateDataComponent<TdcProductosFichaTecnicaAnalisisNutricional>(nullptr, c);
             },
             "Posicion, Clave"},
        };
        for (const TTabla& t : tablas) {
            std::unique_ptr<TkxDataComponent> origen(t.Make(&connection));
            std::unique_ptr<TkxDataComponent> destino(t.Make(&connection));
            SelectLineas(*origen, nueva.OrigenEmpresa, nueva.OrigenProducto, nueva.OrigenRevision, QString::fromLatin1(t.Orden));
            SelectLineas(*destino, CurrentCompany(), nueva.CodProducto, nueva.Revision, QString::fromLatin1(t.Orden));
            CopiarLineas(*origen, *destino, nueva.CodProducto, nueva.Revision);
        }
    });
    // The pictures, once the sheet is written, and only from this company.
    if (nueva.Modelo && nueva.OrigenEmpresa == CurrentCompany()) {
        // A file copy cannot be rolled back, hence its place outside the transaction. The folder
        // is asked for by product and revision with no company, so these calls cannot point at
        // another company's model.
        const QString from = CarpetaFichaTecnica(nueva.OrigenProducto, nueva.OrigenRevision);
        const QString to = CarpetaFichaTecnica(nueva.CodProducto, nueva.Revision);
        for (const QString& nombre : {QStringLiteral("Logo.jpg"), QStringLiteral("EsquemaPaletizacion.jpg")})
            CopiarImagen(from, to, nombre);
    }
}

void BorrarFichaTecnica(TdcProductosFichaTecnica& ficha, const std::function<bool(const QString& carpeta)>& borrarCarpeta)
{
    if (!FichaModificable(ficha.FieldByName(QStringLiteral("Estado"))->AsInteger())) RaiseStop(MensajeFichaSoloEdicion());
    // The key is read before Delete, since afterwards the component no longer stands on this sheet
    // and its folder could not be worked out.
    const QString cod = ficha.FieldByName(kFichaCod)->AsString();
    const int revision = ficha.FieldByName(kFichaRev)->AsInteger();
    ficha.Delete();
    const QString path = RutaCarpetaFichaTecnica(cod, revision);
    if (!QDir(path).exists()) return;
    // With the record deleted first, a Delete that raises leaves the linked files in place. An
    // empty borrarCarpeta counts as No.
    if (borrarCarpeta && borrarCarpeta(CarpetaFichaTecnica(cod, revision))) BorrarCarpetaFichaTecnica(cod, revision);
}

} // namespace products
