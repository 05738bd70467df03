/*
 * Loads, edits and renumbers the line grids that hang from one technical sheet, tied to it by
 * CodProducto and Revision. A subclass's mfOnCreate calls Configurar with its lines component,
 * group, order and step; from then on OpenData, Recargar or a master change runs CargarLineas,
 * which selects the rows, hands an empty result to SinLineas and ends in DespuesDeCargar. Hooks on
 * the lines' query repost the sheet before an insert, edit or delete, unless Interno marks the
 * write as the grid's own. Moves and renumbering read positions and identities into parallel
 * lists, get a plan of changes from them and write it in one transaction.
 */
#include "products/ui/qzPR051Secciones.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDlgs.h"
#include "framework/data/kxFields.h"
#include "products/dmFichaTecnica.h"
#include "products/dmProductosFichaTecnica.h"
#include "products/pcProductosDetalle.h"
#include "products/ui/qzProductoDetalle.h"

namespace products {

namespace {
const QString kCodProducto = QStringLiteral("CodProducto");
const QString kRevision = QStringLiteral("Revision");
const QString kPosicion = QStringLiteral("Posicion");
} // namespace

// ------------------------------------------------------------ the base

TqzPR051Base::~TqzPR051Base()
{
    // The callback is dropped before the master is detached: by now the subclass part is
    // destroyed, so a reload set off here would reach SinLineas with no override left. dcLineas is
    // still null if Configurar never ran.
    if (dcLineas) {
        dcLineas->OnMasterChange = nullptr;
        dcLineas->SetMasterDataSet(nullptr);
    }
}

// Must run before the other methods, which use dcLineas and dcFichaTecnica without a null check. A
// negative grupo or an empty campoGrupo means no group filter, and an empty titulo leaves the
// title untouched.
void TqzPR051Base::Configurar(TkxDataComponent* lineas, const QString& campoGrupo, int grupo, const QString& orden,
                              const QString& columnas, int paso, const QString& titulo)
{
    dcLineas = lineas;
    CampoGrupo = campoGrupo;
    Grupo = grupo;
    Orden = orden;
    Paso = paso;
    // A caller that is itself a sheet component is used directly, so host and grid share one
    // cursor. With no caller, or one of another type, the cast gives null and the grid creates its
    // own sheet.
    dcFichaTecnica = dynamic_cast<TdcProductosFichaTecnica*>(Link().Caller.data());
    m_compartida = dcFichaTecnica != nullptr;
    if (!dcFichaTecnica) dcFichaTecnica = CreateDataComponent<TdcProductosFichaTecnica>(this, Connection());
    DataSets().Add(dcFichaTecnica->Query());
    SetDataSet(dcFichaTecnica->Query());
    if (m_compartida) SetSharedDataSet(true);
    SetCaptionFields(QStringLiteral("Revision"));
    dcLineas->SetMasterDataSet(dcFichaTecnica->Query());
    dcLineas->SetMasterFields(QStringLiteral("CodProducto;Revision"));
    // A master change made by the lines' own re-post of the sheet is not one.
    dcLineas->OnMasterChange = [this](TkxDataComponent*) {
        if (!m_reposting) CargarLineas();
    };
    DataSets().Add(dcLineas->Query());
    SetGridDataSet(dcLineas->Query());
    if (!titulo.isEmpty()) SetTitle(titulo);
    SetDefaultColumns(columnas);

    TDataSet* q = dcLineas->Query();
    dcLineas->OnNewRecordHandler = [this](TkxDataComponent*) {
        // A new line must carry the group, or the filter in CargarLineas would miss it on the next
        // load.
        if (Grupo >= 0 && !CampoGrupo.isEmpty()) dcLineas->FieldByName(CampoGrupo)->SetAsInteger(Grupo);
        dcLineas->FieldByName(kPosicion)->SetAsInteger(NuevaPosicionLinea(PosicionRecordada, Paso));
    };
    // This hook runs while the cursor is still on the line current before the insert, so its
    // position can be kept for OnNewRecordHandler, which needs it to place the new line. An empty
    // grid counts as position 0.
    Antes(q->BeforeInsert, [this](TDataSet* ds) {
        if (!Interno) Repostear();
        PosicionRecordada = ds->IsEmpty() ? 0 : ds->FieldByName(kPosicion)->AsInteger();
    });
    Antes(q->BeforeEdit, [this](TDataSet*) {
        if (!Interno) Repostear();
    });
    Antes(q->BeforeDelete, [this](TDataSet*) {
        if (!Interno) Repostear();
    });
    // An earlier AfterDelete handler is kept and runs first, on the rows as the delete left them,
    // before any renumbering.
    auto previous = q->AfterDelete;
    q->AfterDelete = [this, previous](TDataSet* ds) {
        if (previous) previous(ds);
        if (RenumerarAlBorrar()) Renumerar(0);
    };
}

void TqzPR051Base::Repostear()
{
    m_reposting = true;
    // The guard clears the flag even when RepostMaster throws. Left on, it would make the
    // master-change callback ignore later changes of sheet.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_reposting};
    dcLineas->RepostMaster();
}

void TqzPR051Base::OpenData()
{
    // SinLineas receives this flag, which lets a subclass treat an empty grid at opening
    // differently from one found after a later master change.
    m_abriendo = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_abriendo};
    // A shared sheet already stands where the host put it, so selecting by key is left to a grid
    // with its own sheet. The explicit load below is needed in the shared case, where nothing here
    // moves the master.
    if (!m_compartida) dcFichaTecnica->SelectByPK(Link().InputValue);
    CargarLineas();
}

void TqzPR051Base::Navigate(int kind)
{
    // With a shared sheet this moves the host's cursor too. The lines are not read here; they
    // follow through OnMasterChange.
    if (!dcFichaTecnica->Navigate(kind)) WarningBeep();
}

void TqzPR051Base::Recargar() { CargarLineas(); }

bool TqzPR051Base::FichaEnEdicion() const
{
    if (!dcFichaTecnica->GetActive() || dcFichaTecnica->IsEmpty()) return false;
    return dcFichaTecnica->FieldByName(QStringLiteral("Estado"))->AsInteger() == kFichaEdicion;
}

// Prefilling posts real detail rows, so the sheet must already be out of insert state and have
// both halves of the key that the lines refer to.
bool TqzPR051Base::PuedePrellenar() const
{
    if (!dcFichaTecnica->GetActive() || dcFichaTecnica->GetState() == TDataSetState::Insert) return false;
    if (dcFichaTecnica->IsEmpty()) return false;
    if (dcFichaTecnica->FieldByName(kCodProducto)->AsString().isEmpty()) return false;
    if (dcFichaTecnica->FieldByName(kRevision)->IsNull()) return false;
    return FichaEnEdicion();
}

void TqzPR051Base::CargarLineas()
{
    if (!dcFichaTecnica->GetActive()) return;
    // The three lists run in parallel: entry i of each forms one condition. With Grupo 2 there are
    // three conditions, the last being CampoGrupo = 2; with Grupo -1 just the product and revision
    // remain.
    QStringList campos{kCodProducto, kRevision};
    VariantList valores{dcFichaTecnica->FieldByName(kCodProducto)->Value(), dcFichaTecnica->FieldByName(kRevision)->Value()};
    VariantList operadores{QStringLiteral("="), QStringLiteral("=")};
    if (Grupo >= 0 && !CampoGrupo.isEmpty()) {
        campos << CampoGrupo;
        valores << Variant(Grupo);
        operadores << Variant(QStringLiteral("="));
    }
    dcLineas->SelectWhere(campos, 0, Orden, Variant(valores), Variant(operadores));
    // SinLineas may add rows, so DespuesDeCargar comes after it and sees the final content, filled
    // or empty.
    if (dcLineas->IsEmpty()) SinLineas(m_abriendo);
    DespuesDeCargar();
}

// Going to the last row first makes BeforeInsert remember that row's position. The new row stays
// in insert state, unposted, and Interno spares the sheet a repost for a line the user did not ask
// for.
void TqzPR051Base::LineaVacia()
{
    TInterno interno(Interno);
    dcLineas->Last();
    dcLineas->Append();
}

// Scans from the first row and stops on the first match, leaving the cursor there; after a miss
// the cursor is at the end. Text identities ignore case, so "ab" finds "AB", while other types
// compare by value.
bool TqzPR051Base::IrALinea(const Variant& valor)
{
    const QString campo = CampoIdentidad();
    dcLineas->First();
    while (!dcLineas->Eof()) {
        TField* f = dcLineas->FieldByName(campo);
        const bool igual = f->DataType() == TFieldType::String
                               ? f->AsString().compare(valor.ToString(), Qt::CaseInsensitive) == 0
                               : f->Value() == valor;
        if (igual) return true;
        dcLineas->Next();
    }
    return false;
}

namespace {
// The grid's controls switched off while the lines are re-read and
// rewritten, on again on every path.
struct TSinControles {
    explicit TSinControles(TkxDataComponent* dc) : dc(dc) { dc->DisableControls(); }
    ~TSinControles() { dc->EnableControls(); }
    // Copying is barred because the copy's destructor would enable the controls a second time for
    // a single disable.
    TSinControles(const TSinControles&) = delete;
    TSinControles& operator=(const TSinControles&) = delete;
    TkxDataComponent* dc;
};
} // namespace

void TqzPR051Base::LeerLineas(QList<int>& posiciones, QList<Variant>& identidades)
{
    // Any sort is cleared before reading, since the list indexes stand for the line order the
    // plans work on. Index i means the same line in both lists.
    dcLineas->SetSort(QString());
    dcLineas->Refresh();
    posiciones.clear();
    identidades.clear();
    dcLineas->First();
    while (!dcLineas->Eof()) {
        posiciones << dcLineas->FieldByName(kPosicion)->AsInteger();
        identidades << dcLineas->FieldByName(CampoIdentidad())->Value();
        dcLineas->Next();
    }
}

// Lines are found again by identity, not by row number, because posting a new Posicion may shift
// the rows. An identity that is no longer there throws, which abandons the whole set of changes.
void TqzPR051Base::Escribir(const QList<TCambioPosicion>& cambios, const QList<Variant>& identidades)
{
    if (cambios.isEmpty()) return;
    TkxConnection* conexion = dcLineas->Connection();
    try {
        RunInTransaction(*conexion, [&] {
            for (const TCambioPosicion& c : cambios) {
                if (!IrALinea(identidades.at(c.Indice))) throw EkxException(QStringLiteral("Error"));
                dcLineas->Edit();
                dcLineas->FieldByName(kPosicion)->SetAsInteger(c.Posicion);
                dcLineas->Post();
            }
        });
    } catch (...) {
        // The rows on screen follow the database again.
        if (dcLineas->GetState() != TDataSetState::Browse) dcLineas->Cancel();
        dcLineas->Refresh();
        // Rethrown so that an enclosing transaction, as in TqzPR051BaseTextos::InsertarLinea,
        // fails too.
        throw;
    }
}

void TqzPR051Base::Renumerar(int direccion)
{
    if (!dcLineas->GetActive()) return;
    // A pending edit is posted first so that its line takes part in the reading below.
    if (dcLineas->GetState() != TDataSetState::Browse) dcLineas->Post();
    TInterno interno(Interno);
    // The refreshes lose the cursor, so the current line is remembered by identity; a null value
    // stands for an empty grid.
    const Variant recordada = dcLineas->IsEmpty() ? Variant() : dcLineas->FieldByName(CampoIdentidad())->Value();
    const TSinControles sinControles(dcLineas);
    QList<int> posiciones;
    QList<Variant> identidades;
    LeerLineas(posiciones, identidades);
    int indice = -1;
    for (int i = 0; i < identidades.size() && !recordada.IsNull(); ++i) {
        const bool igual = identidades[i].ToString().compare(recordada.ToString(), Qt::CaseInsensitive) == 0;
        if (igual) {
            indice = i;
            break;
        }
    }
    // A move needs a known line; without one, direction falls back to 0, a plain renumbering. With
    // identities A, B, C and B remembered, indice is 1 and SubirLinea passes -1 with it.
    Escribir(PlanRenumerarLineas(posiciones, indice, indice < 0 ? 0 : direccion, Paso), identidades);
    dcLineas->Refresh();
    if (!recordada.IsNull()) IrALinea(recordada);
}

void TqzPR051Base::InsertarLinea()
{
    if (!dcLineas->GetActive()) return;
    if (dcLineas->GetState() != TDataSetState::Browse) dcLineas->Post();
    // Standing on the last row makes the BeforeInsert hook remember its position, so the new line
    // is placed from the end.
    dcLineas->Last();
    dcLineas->Append();
}

// ------------------------------------------------------------ texts

void TqzPR051BaseTextos::mfOnCreate()
{
    // The id in the order settles lines that share a position, and is also the identity used for
    // renumbering.
    Configurar(CreateDataComponent<TdcProductosFichaTecnicaTextos>(this, Connection()), QStringLiteral("Grupo"), GrupoTextos(),
               QStringLiteral("Posicion,id"), QStringLiteral("Texto;EstiloTexto"), 1, Titulo());
}

void TqzPR051BaseTextos::SinLineas(bool apertura)
{
    // The blank line appears at opening; a later reload that finds no texts leaves the grid empty.
    if (apertura) LineaVacia();
}

void TqzPR051BaseTextos::InsertarLinea()
{
    if (!dcLineas->GetActive()) return;
    if (dcLineas->GetState() != TDataSetState::Browse) dcLineas->Post();
    if (dcLineas->IsEmpty()) {
        TqzPR051Base::InsertarLinea();
        return;
    }
    // The sheet is posted again first: outside "Edición" nothing moves.
    {
        TDataSet* q = dcLineas->Query();
        // Called by hand because the writes below run with Interno on and would skip the repost.
        // If it throws, no line has moved yet.
        if (q->BeforeEdit) q->BeforeEdit(q);
    }
    const Variant recordada = dcLineas->FieldByName(QStringLiteral("id"))->Value();
    int nueva = -1;
    {
        TInterno interno(Interno);
        const TSinControles sinControles(dcLineas);
        QList<int> posiciones;
        QList<Variant> identidades;
        LeerLineas(posiciones, identidades);
        const int indice = identidades.indexOf(recordada);
        const QList<TCambioPosicion> cambios = PlanInsertarTexto(posiciones, indice < 0 ? 0 : indice, nueva);
        // Shifted lines and the new line belong to one transaction, so a failed insert does not
        // leave a gap among the others.
        RunInTransaction(*dcLineas->Connection(), [&] {
            Escribir(cambios, identidades);
            if (nueva >= 0) {
                PosicionRecordada = nueva - Paso;
                dcLineas->Append();
                // Set explicitly because Append's own BeforeInsert hook takes PosicionRecordada
                // from the row under the cursor, which need not be the one before nueva.
                dcLineas->FieldByName(QStringLiteral("Posicion"))->SetAsInteger(nueva);
                dcLineas->Post();
            }
        });
    }
    dcLineas->Refresh();
    // On the new line.
    dcLineas->First();
    while (!dcLineas->Eof() && dcLineas->FieldByName(QStringLiteral("Posicion"))->AsInteger() != nueva) dcLineas->Next();
}

// ------------------------------------------------------------ characteristics

void TqzPR051BaseCaracteres::mfOnCreate()
{
    // Created before Configurar, which installs the master-change callback that can lead to
    // SinLineas and so to this catalogue.
    dcCatalogo = CreateDataComponent<TdcFichaTecnicaCaracteres>(this, Connection());
    Configurar(CreateDataComponent<TdcProductosFichaTecnicaCaracteres>(this, Connection()), QStringLiteral("GrupoCaracter"),
               GrupoCaracteres(), QStringLiteral("Posicion,ClaveCaracter"), Columnas(), 1, Titulo());
}

void TqzPR051BaseCaracteres::SinLineas(bool)
{
    if (PuedePrellenar()) {
        TInterno interno(Interno);
        dcCatalogo->SelectWhere({QStringLiteral("Grupo")}, 0, QStringLiteral("Posicion"), Variant(Grupo), Variant(QStringLiteral("=")));
        dcCatalogo->First();
        while (!dcCatalogo->Eof()) {
            // Posicion comes from OnNewRecordHandler: each Append starts from the row just posted,
            // so the lines keep the catalogue's order.
            dcLineas->Append();
            dcLineas->FieldByName(QStringLiteral("ClaveCaracter"))->SetAsString(dcCatalogo->FieldByName(QStringLiteral("Clave"))->AsString());
            dcLineas->Post();
            dcCatalogo->Next();
        }
        dcLineas->First();
    }
    // Reached with no lines when the sheet may not be prefilled or the catalogue has none for this
    // group.
    if (dcLineas->IsEmpty()) LineaVacia();
}

void TqzPR051AL::mfOnCreate()
{
    // The base runs first, since it creates dcLineas and its fields.
    TqzPR051BaseCaracteres::mfOnCreate();
    TField* clave = dcLineas->FieldByName(QStringLiteral("ClaveCaracter"));
    clave->SetDisplayWidth(100);
    TField* valor = dcLineas->FieldByName(QStringLiteral("Valor"));
    valor->SetDisplayLabel(QStringLiteral("Contine"));
    valor->SetDisplayWidth(10);
    valor->SetAlignment(Qt::AlignHCenter);
    if (auto* texto = dynamic_cast<TkxStringField*>(valor))
        *texto->GetAnnex()->GetOptions() = QStringList{QStringLiteral("no"), QStringLiteral("SI")};
}

// ------------------------------------------------------------ norms

void TqzPR051BaseNormas::mfOnCreate()
{
    Configurar(CreateDataComponent<TdcProductosFichaTecnicaNormas>(this, Connection()), QStringLiteral("GrupoNormas"), GrupoNormas(),
               QStringLiteral("Posicion,ClaveNorma"), QStringLiteral("ClaveNorma;Detalles;EstiloTexto"), 1, Titulo());
}

// Norms have no catalogue to fill from, so an empty load gives a blank line, at opening or later.
void TqzPR051BaseNormas::SinLineas(bool) { LineaVacia(); }

// ------------------------------------------------------------ nutrition

void TqzPR051AN::mfOnCreate()
{
    dcCatalogo = CreateDataComponent<TdcFichaTecnicaTiposAnalisisNutricional>(this, Connection());
    auto* lineas = CreateDataComponent<TdcProductosFichaTecnicaAnalisisNutricional>(this, Connection());
    Configurar(lineas, QString(), -1, QStringLiteral("Posicion,Clave"),
               QStringLiteral("Clave;SignoValor;Valor;CAL_IR;CAL_ValorRacion;CAL_IR_Racion;EstiloTexto"), 10, QString());
    // Follows Configurar, which decides whether dcFichaTecnica is the host's sheet or an own one.
    lineas->FichaTecnica = dcFichaTecnica;
    TField* clave = lineas->FieldByName(QStringLiteral("Clave"));
    // The key is checked and read on a component of its own: the prefill
    // walks dcCatalogo meanwhile.
    auto* tipo = CreateDataComponent<TdcFichaTecnicaTiposAnalisisNutricional>(this, Connection());
    ExigirCodigoEnMaestro(clave, tipo);
    // Taken after ExigirCodigoEnMaestro, so a handler set by that call would be kept and run
    // first.
    auto previous = clave->OnChange;
    clave->OnChange = [this, tipo, previous](TField* f) {
        if (previous) previous(f);
        const QString codigo = f->AsString().trimmed();
        // An empty or unknown code leaves ValorIRAdultos as it was.
        if (codigo.isEmpty() || !tipo->SelectByPK(Variant(codigo))) return;
        dcLineas->FieldByName(QStringLiteral("ValorIRAdultos"))->SetValue(tipo->FieldByName(QStringLiteral("ValorIRAdultos"))->Value());
    };
}

void TqzPR051AN::SinLineas(bool)
{
    if (PuedePrellenar()) {
        TInterno interno(Interno);
        dcCatalogo->SelectAll(QStringLiteral("Posicion"));
        dcCatalogo->First();
        while (!dcCatalogo->Eof()) {
            dcLineas->Append();
            dcLineas->FieldByName(QStringLiteral("Clave"))->SetAsString(dcCatalogo->FieldByName(QStringLiteral("Clave"))->AsString());
            dcLineas->FieldByName(QStringLiteral("Valor"))->SetAsFloat(0);
            dcLineas->FieldByName(QStringLiteral("ValorIRAdultos"))->SetValue(dcCatalogo->FieldByName(QStringLiteral("ValorIRAdultos"))->Value());
            dcLineas->Post();
            dcCatalogo->Next();
        }
        dcLineas->First();
    }
    if (dcLineas->IsEmpty()) LineaVacia();
}

void TqzPR051AN::DespuesDeCargar()
{
    if (!dcFichaTecnica->GetActive() || dcFichaTecnica->IsEmpty()) return;
    // The stored unit is an index into the list; with three units, 3 or -1 gives an empty unit
    // name instead of reading out of range.
    const int unidad = dcFichaTecnica->FieldByName(QStringLiteral("AnalisisNutricionalUnidadMedida"))->AsInteger();
    const QStringList& unidades = UnidadesAnalisisNutricional();
    const TCaptionsNutricion c =
        CaptionsNutricion(dcFichaTecnica->FieldByName(QStringLiteral("AnalisisNutricionalCant"))->AsFloat(),
                          unidad >= 0 && unidad < unidades.size() ? unidades[unidad] : QString(),
                          dcFichaTecnica->FieldByName(QStringLiteral("AnalisisNutricionalRacionCant"))->AsFloat());
    dcLineas->FieldByName(QStringLiteral("Valor"))->SetDisplayLabel(c.Valor);
    dcLineas->FieldByName(QStringLiteral("CAL_IR"))->SetDisplayLabel(c.IR);
    dcLineas->FieldByName(QStringLiteral("CAL_ValorRacion"))->SetDisplayLabel(c.ValorRacion);
    dcLineas->FieldByName(QStringLiteral("CAL_IR_Racion"))->SetDisplayLabel(c.IRRacion);
}

} // namespace products
