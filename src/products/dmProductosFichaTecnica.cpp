/*
 * Describes to the data layer a product's technical data sheet, revision by revision, and its
 * lines of texts, characteristics, nutrition figures and standards. Each component names its table
 * in GetParams and labels, restricts and links its fields in DefineFields; the nutrition lines
 * also read the ration from the sheet they are attached to and calculate from it. Two kinds of
 * drop-down list serve the fields: catalogue lists filtered through a data component, and lists of
 * values already used, queried from the sheet tables themselves. Both filter by key values that
 * reach them in the order of the field's prefix. The sheet's folder on disk is named and deleted
 * here too.
 */
#include "products/dmProductosFichaTecnica.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxSession.h"
#include "masters/pcSeleccionEmpresa.h"
#include "products/dmFichaTecnica.h"
#include "products/productsFields_p.h"
#include "products/productsSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace products {

namespace {

// The two columns that tie a line to its sheet; the sheet and its four line components share these
// names, so they must match the column names in every one of those tables.
const QString kFichaCodProducto = QStringLiteral("CodProducto");
const QString kFichaRevision = QStringLiteral("Revision");

// The lambda captures nothing and works only with the owner and connection the list passes to it.
// Its return type is written out so that every DC yields the same factory type.
template <class DC>
TkxDataComponentLookUpList::TComponentFactory FichaFactory()
{
    return [](QObject* owner, TkxConnection* connection) -> TkxDataComponent* {
        return CreateDataComponent<DC>(owner, connection);
    };
}

// An option field: a small integer shown as the texts of the list.
TField* FichaOptions(const TkxDataComponent& dc, const QString& name, const QString& label, const QStringList& texts,
                int width = -1)
{
    // A width of -1 goes on to Decorate as it is when the caller gives none.
    TField* f = dc.Decorate(name, label, width);
    f->SetDisplayFormat(JoinOptions(texts));
    return f;
}

// When the field has an annex the mark goes there as InputKind 1, and the field's own read-only
// flag is left alone. Code in this unit still assigns to fields marked this way, such as Estado in
// OnNewRecord and Operador in BeforePost.
void FichaReadOnly(TField* f)
{
    if (TkxFieldAnnex* annex = GetFieldAnnex(f))
        annex->InputKind = 1;
    else
        f->SetReadOnly(true);
}

// The product and revision of a line: required, taken from the sheet.
void FichaKeyFields(const TkxDataComponent& dc, const QString& revisionLabel)
{
    TField* cod = dc.Decorate(kFichaCodProducto, QStringLiteral("Cód. Producto"));
    cod->SetRequired(true);
    FichaReadOnly(cod);
    TField* rev = dc.Decorate(kFichaRevision, revisionLabel);
    rev->SetRequired(true);
    FichaReadOnly(rev);
}

// The closing pair of fields that all four line components have in common; EstiloTexto picks one
// of the texts of EstilosTextoFichaTecnica.
void FichaLineFields(const TkxDataComponent& dc)
{
    dc.Decorate(QStringLiteral("Comentario"), QStringLiteral("Comentario"));
    FichaOptions(dc, QStringLiteral("EstiloTexto"), QStringLiteral("Estilo Texto"), EstilosTextoFichaTecnica(), 5);
}

// The prefix names fields of the same row, separated by semicolons, whose values go to the list as
// its filter. Their order matters, because the lists read them by position: group first, then key.
// The field must already have its annex, as the result of GetFieldAnnex is used directly.
void FichaLookup(TField* f, const TkxLookUpListClass& list, const QString& prefix = QString())
{
    GetFieldAnnex(f)->LookupListClass = list;
    GetFieldAnnex(f)->KeyPrefixFields = prefix;
}

// A user number that the program fills in and the user only sees. The list is found by its
// registered name, not by its type as the other lists here are, so this unit needs no header for
// it.
void FichaUserField(const TkxDataComponent& dc, const char* name, const QString& label)
{
    TField* f = dc.Decorate(QString::fromLatin1(name), label);
    FichaReadOnly(f);
    GetFieldAnnex(f)->LookupListClass = LookUpListClassByName(QStringLiteral("TluUsuarios"));
}

// The key values handed to a list by its edit control, as a list.
VariantList FichaLookupValues(const TkxLookUpList& list)
{
    // The key comes in three shapes and leaves in one. An array such as (2, "pH") gives two
    // values, a single 2 gives a list of one, and a null or empty key gives an empty list, which
    // each caller handles in its own way.
    Variant key;
    list.GetLookupKey(key);
    if (key.IsArray()) return key.ToArray();
    if (key.IsNull() || key.IsEmpty()) return {};
    return {key};
}

// The numbers of the companies denied to the current user's group; none for
// the administrators or without a rights library.
QList<int> CompaniasDenegadas(TkxConnection& connection)
{
    // An empty result means that nothing is restricted, so callers add no condition for it.
    QList<int> denied;
    const QString& sql = masters::DeniedCompaniesQuery();
    if (sql.isEmpty() || IsAdministrator()) return denied;
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(sql);
    // The group is bound as a parameter, and the rows are read by position: the first column of
    // the rights query must be the company number.
    q.ParamByName(QStringLiteral("PARAM_GRUPO")).SetAsString(CurrentUserGroup());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) denied << q.Fields()[0]->AsInteger();
    return denied;
}

} // namespace

// ------------------------------------------------------------ option lists

const QStringList& GruposCaracteresFichaTecnica()
{
    // Rows store a number and the list supplies its text by position, so reordering these texts or
    // inserting one in the middle would change what existing rows show. The same holds for the
    // other option lists below.
    static const QStringList texts{QStringLiteral("Organolepticos"),
                                   QStringLiteral("Físico Químicos"),
                                   QStringLiteral("Microbiológicos"),
                                   QStringLiteral("Utilización y Conservación"),
                                   QStringLiteral("Envase"),
                                   QStringLiteral("Embalaje"),
                                   QStringLiteral("Paletización"),
                                   QStringLiteral("Alérgenos")};
    return texts;
}

// The groups of the standards lines; TluFichaTecnicaNormas filters its catalogue by the same
// number.
const QStringList& GruposNormasFichaTecnica()
{
    static const QStringList texts{QStringLiteral("Etiquetado"), QStringLiteral("Calidad"), QStringLiteral("Otras")};
    return texts;
}

// Shared by the sheet's AnalisisNutricionalUnidadMedida and the hidden UnidadMedida of each
// nutrition line.
const QStringList& UnidadesAnalisisNutricional()
{
    static const QStringList texts{QStringLiteral("g"), QStringLiteral("ml")};
    return texts;
}

// The states of a sheet. The Estado field that shows them is read-only for the user, and a new
// sheet starts at kFichaEdicion.
const QStringList& EstadosFichaTecnica()
{
    static const QStringList texts{QStringLiteral("Edición"), QStringLiteral("Elaborada"), QStringLiteral("Aprobada"),
                                   QStringLiteral("Vigente"), QStringLiteral("Histórico")};
    return texts;
}

// The groups of the text lines; the list of texts used before is filtered by this number, so a
// text from one group is not offered in another.
const QStringList& GruposTextosFichaTecnica()
{
    static const QStringList texts{QStringLiteral("Descripcion"), QStringLiteral("Ingredientes"),
                                   QStringLiteral("Proceso Productivo"), QStringLiteral("Claims"),
                                   QStringLiteral("Grupos Sensibles")};
    return texts;
}

// The first entry is empty and stands for a line without any style. The rest are fixed
// combinations of bold, underline and italic, so one number holds the whole style.
const QStringList& EstilosTextoFichaTecnica()
{
    static const QStringList texts{QString(),
                                   QStringLiteral("Negrito"),
                                   QStringLiteral("Subrayado"),
                                   QStringLiteral("Cursivo"),
                                   QStringLiteral("Negr. y Subr."),
                                   QStringLiteral("Negr. y Curs."),
                                   QStringLiteral("Subr. y Curs."),
                                   QStringLiteral("Negr., Subr. y Curs.")};
    return texts;
}

// ------------------------------------------------------------ the sheet's folder

QString CarpetaFichaTecnica(const QString& codProducto, int revision)
{
    // A relative path with one folder per revision: product A10 at revision 3 gives
    // Productos\A10\Ficha Tecnica\3. Changing the pattern would separate existing sheets from the
    // folders they already have.
    return QStringLiteral("Productos\\%1\\Ficha Tecnica\\%2").arg(codProducto).arg(revision);
}

// Puts the relative folder through LinkedFolderPath, which gives the path that the disk operations
// use.
QString RutaCarpetaFichaTecnica(const QString& codProducto, int revision)
{
    return LinkedFolderPath(CarpetaFichaTecnica(codProducto, revision));
}

// True means that nothing is left at the path, including when there was nothing to begin with, so
// a repeated call does no harm. False means that the path lies outside the root or that the
// removal failed.
bool BorrarCarpetaFichaTecnica(const QString& codProducto, int revision)
{
    const QString path = RutaCarpetaFichaTecnica(codProducto, revision);
    // QFileInfo::exists follows links and answers false for a link whose target is gone. The
    // separate isSymLink test keeps such a link from being taken for an absent folder and left
    // behind.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return true;
    // The folder itself must be a real folder under the root: a link in its
    // place is removed as a link, never followed.
    if (info.isSymLink()) return QFile::remove(path);
    // The product code is part of the path, so the path is checked against the root before
    // anything is removed recursively; outside it nothing is deleted.
    if (!IsUnderFolder(LinkedFilesRoot(), path)) return false;
    QDir dir(path);
    // removeRecursively goes on past a file it cannot delete and then returns false, so after a
    // failure part of the contents may already be gone.
    return dir.removeRecursively();
}

// ------------------------------------------------------------ nutrition figures

TValoresRacion CalcularValoresRacion(double valor, std::optional<double> valorIRAdultos, double racion, double base)
{
    // Results that cannot be calculated stay unset instead of becoming 0. With a value of 10, a
    // reference intake of 50, a ration of 200 and a base of 100, IR is 10 * 100 / 50 = 20,
    // ValorRacion is 10 * 200 / 100 = 20 and IRRacion is 20 * 100 / 50 = 40.
    TValoresRacion r;
    // A missing reference and a reference of 0 are treated alike: both percentages stay unset and
    // the division by zero is avoided, while the ration value is still calculated.
    const double ir = valorIRAdultos.value_or(0);
    if (ir != 0) r.IR = valor * 100 / ir;
    if (base > 0) r.ValorRacion = valor * racion / base;
    // Needs the ration value from the step before, so a base of 0 or less leaves this percentage
    // unset as well.
    if (ir != 0 && r.ValorRacion) r.IRRacion = *r.ValorRacion * 100 / ir;
    return r;
}

// ------------------------------------------------------------ the sheet

void TdcProductosFichaTecnica::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosFichaTecnica"));
}

void TdcProductosFichaTecnica::DefineFields()
{
    SetCaption(QStringLiteral("Productos Ficha Técnica"));
    TField* cod = Decorate(kFichaCodProducto, QStringLiteral("Cód. Producto"));
    cod->SetRequired(true);
    FichaReadOnly(cod);
    TField* rev = Decorate(kFichaRevision, QStringLiteral("Nº Revisión"));
    rev->SetRequired(true);
    GetFieldAnnex(rev)->InputKind = 2;
    Decorate(QStringLiteral("FechaRevision"), QStringLiteral("Fecha Revisión"))->SetRequired(true);
    // Required yet read-only for the user, so a new sheet depends on OnNewRecord to give it a
    // value.
    TField* estado = FichaOptions(*this, QStringLiteral("Estado"), QStringLiteral("Estado"), EstadosFichaTecnica(), 12);
    estado->SetRequired(true);
    FichaReadOnly(estado);
    Decorate(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
    Decorate(QStringLiteral("Pack"), QStringLiteral("Pack"));
    fields::Code(*this, QStringLiteral("CodigoEnvase"), QStringLiteral("Código Envase"));
    fields::Code(*this, QStringLiteral("CodigoFCE"), QStringLiteral("Código FCE"));
    fields::Code(*this, QStringLiteral("CodigoSID"), QStringLiteral("Código SID"));
    // Offers the print formats that other sheets already use. It has no prefix because its list
    // has no key columns to filter by.
    FichaLookup(fields::Code(*this, QStringLiteral("FormatoImpresion"), QStringLiteral("FormatoImpresion")),
           LookUpListClassOf<TluProductosFichaTecnicaFormatoImpresion>());
    Decorate(QStringLiteral("Comentario"), QStringLiteral("Comentario"));
    Decorate(QStringLiteral("AnalisisNutricionalCant"), QStringLiteral("Análisis Nutricional Cant."))->SetRequired(true);
    FichaOptions(*this, QStringLiteral("AnalisisNutricionalUnidadMedida"), QStringLiteral("Análisis Nutricional Unidad"),
            UnidadesAnalisisNutricional(), 8)
        ->SetRequired(true);
    Decorate(QStringLiteral("AnalisisNutricionalRacionCant"), QStringLiteral("Análisis Nutricional Ración Cant."))
        ->SetRequired(true);
    Decorate(QStringLiteral("AnalisisNutricionalRacionesEnvase"), QStringLiteral("Análisis Nutricional Raciones Envase"))
        ->SetRequired(true);
    Decorate(QStringLiteral("AnalisisNutricionalTexto"), QStringLiteral("Análisis Nutricional Texto"));
    Decorate(QStringLiteral("AnalisisNutricionalRacionTexto"), QStringLiteral("Análisis Nutricional Ración Texto"));
    for (const auto& [name, label] : {std::pair{"FechaCreado", "Fecha Creado"}, std::pair{"FechaModificado", "Fecha Modificado"}}) {
        TField* f = Decorate(QString::fromLatin1(name), QString::fromUtf8(label));
        FichaReadOnly(f);
    }
    FichaUserField(*this, "Operador", QStringLiteral("Usuario"));
    // The names and dates of drawing up, approval and state change are display only here;
    // BeforePost stamps Operador and the created and modified dates, but none of these.
    FichaUserField(*this, "ElaboradoPor", QStringLiteral("Elaborada Por"));
    FichaReadOnly(Decorate(QStringLiteral("FechaElaborado"), QStringLiteral("Fecha Elaborada")));
    FichaUserField(*this, "AprobadoPor", QStringLiteral("Aprobado Por"));
    FichaReadOnly(Decorate(QStringLiteral("FechaAprobado"), QStringLiteral("Fecha Aprobada")));
    FichaReadOnly(Decorate(QStringLiteral("FechaCambioEstado"), QStringLiteral("Fecha Cambio Estado")));
    FichaUserField(*this, "CambioEstadoPor", QStringLiteral("Cambio Estado Por"));
    // The free fields are numbered columns: four texts, then three each of decimals, integers and
    // dates. The loop limits must agree with the columns of the table.
    for (int n = 1; n <= 4; ++n) Decorate(QStringLiteral("LibreTexto%1").arg(n), QStringLiteral("Libre Texto %1").arg(n));
    for (int n = 1; n <= 3; ++n) {
        Decorate(QStringLiteral("LibreNumerico%1").arg(n), QStringLiteral("Libre Númerico %1").arg(n));
        Decorate(QStringLiteral("LibreEntero%1").arg(n), QStringLiteral("Libre Entero %1").arg(n));
        Decorate(QStringLiteral("LibreFecha%1").arg(n), QStringLiteral("Libre Fecha %1").arg(n));
    }
}

// Gives a value to the required fields that have a sensible default. CodProducto, Revision and
// FechaRevision are required too but are not set here, so they must be filled before the post.
void TdcProductosFichaTecnica::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("Estado"))->SetAsInteger(kFichaEdicion);
    // Figures per 100 with a ration of 200: until the user changes them, each nutrition line shows
    // a ration value of twice its own value.
    FieldByName(QStringLiteral("AnalisisNutricionalCant"))->SetAsFloat(100);
    FieldByName(QStringLiteral("AnalisisNutricionalRacionCant"))->SetAsFloat(200);
    // The field is required, and an explicit 0 satisfies that where a null would not.
    FieldByName(QStringLiteral("AnalisisNutricionalRacionesEnvase"))->SetAsFloat(0);
    FieldByName(QStringLiteral("AnalisisNutricionalUnidadMedida"))->SetAsInteger(1);
}

void TdcProductosFichaTecnica::BeforePost()
{
    TkxDataComponent::BeforePost();
    // The time is taken once, so on the first post the created and modified dates are identical.
    const QDateTime now = QDateTime::currentDateTime();
    FieldByName(QStringLiteral("FechaModificado"))->SetAsDateTime(now);
    TField* creado = FieldByName(QStringLiteral("FechaCreado"));
    // Filled only while null, so later posts keep the original creation date. The modified date
    // and Operador are overwritten on every post.
    if (creado->IsNull()) creado->SetAsDateTime(now);
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

// Works from the current row, so the dataset must stand on the intended sheet when it is called;
// to remove a deleted sheet's folder, take the path before the row goes.
QString TdcProductosFichaTecnica::Carpeta() const
{
    return CarpetaFichaTecnica(FieldByName(kFichaCodProducto)->AsString(), FieldByName(kFichaRevision)->AsInteger());
}

// ------------------------------------------------------------ lines

void TdcProductosFichaTecnicaTextos::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosFichaTecnicaTextos"));
}

void TdcProductosFichaTecnicaTextos::DefineFields()
{
    SetCaption(QStringLiteral("Productos Ficha Técnica Textos"));
    FichaKeyFields(*this, QStringLiteral("Revisión"));
    // The group is required but closed to the user, so whoever adds the line has to set it. It
    // also decides which texts the Texto list offers.
    TField* grupo = FichaOptions(*this, QStringLiteral("Grupo"), QStringLiteral("Grupo"), GruposTextosFichaTecnica(), 12);
    grupo->SetRequired(true);
    FichaReadOnly(grupo);
    FichaReadOnly(Decorate(QStringLiteral("id"), QStringLiteral("Id")));
    Decorate(QStringLiteral("Posicion"), QStringLiteral("Posición"));
    FichaLookup(Decorate(QStringLiteral("Texto"), QStringLiteral("Texto"), 250),
           LookUpListClassOf<TluProductosFichaTecnicaTextos>(), QStringLiteral("Grupo"));
    FichaLineFields(*this);
}

void TdcProductosFichaTecnicaCaracteres::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosFichaTecnicaCaracteres"));
}

void TdcProductosFichaTecnicaCaracteres::DefineFields()
{
    SetCaption(QStringLiteral("Productos Ficha Técnica Características"));
    FichaKeyFields(*this, QStringLiteral("Nº Revisión"));
    TField* grupo =
        FichaOptions(*this, QStringLiteral("GrupoCaracter"), QStringLiteral("Grupo"), GruposCaracteresFichaTecnica(), 12);
    grupo->SetRequired(true);
    FichaReadOnly(grupo);
    // The fields build on each other: the group filters the catalogue of keys, and group and key
    // together filter the values and details used before. Each prefix names the fields in the
    // order in which the list reads them.
    FichaLookup(Decorate(QStringLiteral("ClaveCaracter"), QStringLiteral("Clave"), 25),
           LookUpListClassOf<TluFichaTecnicaCaracteres>(), QStringLiteral("GrupoCaracter"));
    FichaLookup(Decorate(QStringLiteral("Valor"), QStringLiteral("Valor"), 50),
           LookUpListClassOf<TluProductosFichaTecnicaCaracteres>(), QStringLiteral("GrupoCaracter;ClaveCaracter"));
    FichaLookup(Decorate(QStringLiteral("Detalles"), QStringLiteral("Detalles"), 20),
           LookUpListClassOf<TluProductosFichaTecnicaCaracteresDetalles>(), QStringLiteral("GrupoCaracter;ClaveCaracter"));
    FichaLineFields(*this);
    Decorate(QStringLiteral("Posicion"), QStringLiteral("Posición"));
}

void TdcProductosFichaTecnicaAnalisisNutricional::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosFichaTecnicaAnalisisNutricional"));
}

void TdcProductosFichaTecnicaAnalisisNutricional::DefineFields()
{
    SetCaption(QStringLiteral("Productos Ficha Tecnica Análisis Nutricional"));
    FichaKeyFields(*this, QStringLiteral("Nº Revisión"));
    TField* clave = Decorate(QStringLiteral("Clave"), QStringLiteral("Clave"), 25);
    clave->SetRequired(true);
    FichaLookup(clave, LookUpListClassOf<TluFichaTecnicaTiposAnalisisNutricional>());
    // The sign is chosen from texts placed in the annex's option list, not from numbers with a
    // display format as FichaOptions does. The empty first entry stands for an exact value.
    TField* signo = Decorate(QStringLiteral("SignoValor"), QStringLiteral("Signo Valor"), 5);
    *GetFieldAnnex(signo)->GetOptions() = QStringList{QString(), QStringLiteral("<"), QStringLiteral("<=")};
    TField* valor = Decorate(QStringLiteral("Valor"), QStringLiteral("Valor"));
    valor->SetRequired(true);
    valor->SetDisplayFormat(QStringLiteral("#,##0.###;;"));
    // A blank reference intake is kept as null and not as 0, and OnCalcFields passes that null on
    // as no value.
    GetFieldAnnex(Decorate(QStringLiteral("ValorIRAdultos"), QStringLiteral("Valor I.R. Adultos")))->NullIfBlank = true;
    TField* ninyos = Decorate(QStringLiteral("ValorIRNinyos"), QStringLiteral("Valor I.R. Niños"));
    GetFieldAnnex(ninyos)->NullIfBlank = true;
    FichaReadOnly(ninyos);
    // The children's reference and the line's own unit are defined but hidden; neither takes part
    // in the calculation.
    ninyos->SetVisible(false);
    FichaOptions(*this, QStringLiteral("UnidadMedida"), QStringLiteral("Análisis Nutricional Unidad"), UnidadesAnalisisNutricional(), 8)
        ->SetVisible(false);
    Decorate(QStringLiteral("Posicion"), QStringLiteral("Posición"))->SetRequired(true);
    FichaLineFields(*this);
    // These columns are not in the table, so they are added as new fields where the others are
    // only decorated. OnCalcFields finds them by name, so a name changed here must change there
    // too.
    const auto calculated = [this](const char* name, const QString& label, const char* format) {
        TField* f = AddField(QString::fromLatin1(name), TFieldType::Float);
        f->SetDisplayLabel(label);
        f->SetDisplayFormat(QString::fromLatin1(format));
    };
    calculated("CAL_IR", QStringLiteral("% I.R."), "#,##0.0;; ");
    calculated("CAL_ValorRacion", QStringLiteral("Valor Ración"), "#,##0.###;; ");
    calculated("CAL_IR_Racion", QStringLiteral("% I.R. Ración"), "#,##0.0;; ");
}

// Fills the three calculated columns from the line's own figures and the amounts of the attached
// sheet.
void TdcProductosFichaTecnicaAnalisisNutricional::OnCalcFields()
{
    // Used when no sheet is attached, open and filled. The ration is then 0, so a line of 10 with
    // a reference of 50 still shows 20 % I.R., while its ration value and ration percentage are 0,
    // not blank.
    double racion = 0, base = 100;
    // The order of the tests matters: the pointer first, then the open dataset, and only then
    // whether it has a row to read.
    if (FichaTecnica && FichaTecnica->DataSet()->Active() && !FichaTecnica->DataSet()->IsEmpty()) {
        racion = FichaTecnica->FieldByName(QStringLiteral("AnalisisNutricionalRacionCant"))->AsFloat();
        base = FichaTecnica->FieldByName(QStringLiteral("AnalisisNutricionalCant"))->AsFloat();
    }
    TField* ir = FieldByName(QStringLiteral("ValorIRAdultos"));
    const TValoresRacion r =
        CalcularValoresRacion(FieldByName(QStringLiteral("Valor"))->AsFloat(),
                              ir->IsNull() ? std::nullopt : std::optional<double>(ir->AsFloat()), racion, base);
    const auto put = [this](const char* name, const std::optional<double>& value) {
        TField* f = FieldByName(QString::fromLatin1(name));
        // A result that could not be calculated clears the field, so the column stays blank and
        // cannot be mistaken for a real 0.
        if (value)
            f->SetAsFloat(*value);
        else
            f->Clear();
    };
    put("CAL_IR", r.IR);
    put("CAL_ValorRacion", r.ValorRacion);
    put("CAL_IR_Racion", r.IRRacion);
}

void TdcProductosFichaTecnicaNormas::GetParams(TkxDCParams& params)
{
    params.Table = &products::Table(QStringLiteral("ProductosFichaTecnicaNormas"));
}

void TdcProductosFichaTecnicaNormas::DefineFields()
{
    SetCaption(QStringLiteral("Productos Ficha Técnica Normas"));
    FichaKeyFields(*this, QStringLiteral("Revisión"));
    TField* grupo = FichaOptions(*this, QStringLiteral("GrupoNormas"), QStringLiteral("Grupo"), GruposNormasFichaTecnica(), 12);
    grupo->SetRequired(true);
    FichaReadOnly(grupo);
    // Chained like the characteristics: GrupoNormas filters the catalogue of keys, and group and
    // key together filter the details used before.
    FichaLookup(Decorate(QStringLiteral("ClaveNorma"), QStringLiteral("Clave"), 30), LookUpListClassOf<TluFichaTecnicaNormas>(),
           QStringLiteral("GrupoNormas"));
    FichaLookup(Decorate(QStringLiteral("Detalles"), QStringLiteral("Detalles"), 40),
           LookUpListClassOf<TluProductosFichaTecnicaNormasDetalles>(), QStringLiteral("GrupoNormas;ClaveNorma"));
    Decorate(QStringLiteral("Pais"), QStringLiteral("País"))->SetVisible(false);
    Decorate(QStringLiteral("Posicion"), QStringLiteral("Posición"));
    FichaLineFields(*this);
}

// ------------------------------------------------------------ catalogue lists

namespace {

// Selects the catalogue's rows of the group given as the first key value.
void FichaSelectGroup(TkxDataComponentLookUpList& list)
{
    // Without a data component there is nothing to filter, so the list is left as it is.
    TkxDataComponent* dc = list.DataComponent();
    if (!dc) return;
    const VariantList values = FichaLookupValues(list);
    // Without a key value the group becomes -1, which no option list uses, so the list comes out
    // empty instead of showing the whole catalogue. With a key of 2 it selects the rows where
    // Grupo = 2, by Posicion and then Clave.
    const int grupo = values.isEmpty() ? -1 : values.first().ToInt();
    dc->SelectWhere({QStringLiteral("Grupo")}, 0, QStringLiteral("Posicion, Clave"), Variant(grupo), Variant(QStringLiteral("=")));
}

} // namespace

// Clave is both the stored and the displayed column, so what the user picks is exactly what the
// line keeps.
TluFichaTecnicaCaracteres::TluFichaTecnicaCaracteres(QObject* owner)
    : TkxDataComponentLookUpList(owner, FichaFactory<TdcFichaTecnicaCaracteres>(), QStringLiteral("Clave"), QStringLiteral("Clave"),
                                 QStringLiteral("Posicion, Clave"))
{
    SetConnection(MainConnection());
    SetModuleName(QStringLiteral("TqzGN054"));
}

// The selection depends on the group of the row being edited, taken from GrupoCaracter through the
// field's prefix.
void TluFichaTecnicaCaracteres::RefreshList() { FichaSelectGroup(*this); }

TluFichaTecnicaTiposAnalisisNutricional::TluFichaTecnicaTiposAnalisisNutricional(QObject* owner)
    : TkxDataComponentLookUpList(owner, FichaFactory<TdcFichaTecnicaTiposAnalisisNutricional>(), QStringLiteral("Clave"),
                                 QStringLiteral("Clave"), QStringLiteral("Posicion, Clave"))
{
    SetConnection(MainConnection());
    SetModuleName(QStringLiteral("TqzGN055"));
}

// Nutrition keys have no groups, so the whole catalogue is loaded and no key value is read.
void TluFichaTecnicaTiposAnalisisNutricional::RefreshList()
{
    if (DataComponent()) DataComponent()->SelectAll(QStringLiteral("Posicion, Clave"));
}

TluFichaTecnicaNormas::TluFichaTecnicaNormas(QObject* owner)
    : TkxDataComponentLookUpList(owner, FichaFactory<TdcFichaTecnicaNormas>(), QStringLiteral("Clave"), QStringLiteral("Clave"),
                                 QStringLiteral("Posicion, Clave"))
{
    SetConnection(MainConnection());
    SetModuleName(QStringLiteral("TqzGN056"));
}

// The group arrives here from the GrupoNormas prefix of the standards line.
void TluFichaTecnicaNormas::RefreshList() { FichaSelectGroup(*this); }

// ------------------------------------------------------------ values used before

TkxLookUpListUsadosFichaTecnica::TkxLookUpListUsadosFichaTecnica(QObject* owner, const QString& table,
                                                                 const QString& column, const QStringList& keyColumns)
    : TkxLookUpList(owner), m_table(table), m_column(column), m_keyColumns(keyColumns)
{
}

// The query needs no delete of its own: InitList creates it with the list as its owner.
TkxLookUpListUsadosFichaTecnica::~TkxLookUpListUsadosFichaTecnica() = default;

// Builds the query without opening it; RefreshList binds the values and opens it. For the Valor
// list, with companies 2 and 5 denied, it amounts to SELECT DISTINCT Valor FROM
// ProductosFichaTecnicaCaracteres WHERE GrupoCaracter = :PARAM_GRUPO AND ClaveCaracter =
// :PARAM_CLAVE AND Empresa NOT IN (2, 5) ORDER BY Valor, with table and key names quoted.
void TkxLookUpListUsadosFichaTecnica::InitList()
{
    TkxLookUpList::InitList();
    // Created once and reused when InitList runs again; it is closed first because its connection
    // and text may change.
    if (!m_query) {
        m_query = new TkxQuery(this);
        m_query->SetName(QStringLiteral("qLookUpList"));
    }
    m_query->Close();
    TkxConnection* connection = MainConnection();
    m_query->SetConnection(connection);
    // Key columns pair with these parameters by position, so at most two are used: the first is
    // bound as an integer group and the second as a text key.
    static const QStringList kParams{QStringLiteral("PARAM_GRUPO"), QStringLiteral("PARAM_CLAVE")};
    QStringList conditions;
    for (int i = 0; i < m_keyColumns.size() && i < kParams.size(); ++i)
        conditions << TkxDialect::QuoteIdentifier(m_keyColumns[i]) + QStringLiteral(" = :") + kParams[i];
    // Only the companies the user's group may use (their numbers are
    // integers read from the database, never typed text).
    if (connection) {
        // The denied companies are written into the SQL text here, so a change of rights takes
        // effect at the next InitList and not at a mere refresh.
        const QList<int> denied = CompaniasDenegadas(*connection);
        if (!denied.isEmpty()) {
            QStringList numbers;
            for (int c : denied) numbers << QString::number(c);
            conditions << QStringLiteral("Empresa NOT IN (%1)").arg(numbers.join(QStringLiteral(", ")));
        }
    }
    const QString column = TkxDialect::QuoteIdentifier(m_column);
    QStringList lines{QStringLiteral("SELECT DISTINCT ") + column, QStringLiteral("FROM ") + TkxDialect::QuoteIdentifier(m_table)};
    if (!conditions.isEmpty()) lines << QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
    lines << QStringLiteral("ORDER BY ") + column;
    // The text is replaced only when it differs, so an unchanged query is not set again.
    if (m_query->GetSQL() != lines) m_query->SetSQL(lines);
    SetListDataSet(m_query);
    SetKeyFieldName(m_column);
    SetListFieldNames(m_column);
}

// Does nothing until InitList has made the query. The parameters are bound before the query is
// opened or refreshed, so the rows match the current row's group and key.
void TkxLookUpListUsadosFichaTecnica::RefreshList()
{
    if (!m_query) return;
    const VariantList values = FichaLookupValues(*this);
    // value(i) returns a default Variant when the key is too short, so each parameter the query
    // has is bound even without a group or key.
    if (m_keyColumns.size() > 0) m_query->ParamByName(QStringLiteral("PARAM_GRUPO")).SetAsInteger(values.value(0).ToInt());
    if (m_keyColumns.size() > 1) m_query->ParamByName(QStringLiteral("PARAM_CLAVE")).SetAsString(values.value(1).ToString());
    if (!m_query->Active()) {
        m_query->Open();
        return;
    }
    // An open query is refreshed first; if that throws, it is closed and opened again. An error
    // from the second attempt is not caught and reaches the caller.
    try {
        m_query->Refresh();
    } catch (const std::exception&) {
        m_query->Close();
        m_query->Open();
    }
}

// With no key columns the query has no parameters, and the list covers the formats of all sheets
// in the permitted companies.
TluProductosFichaTecnicaFormatoImpresion::TluProductosFichaTecnicaFormatoImpresion(QObject* owner)
    : TkxLookUpListUsadosFichaTecnica(owner, QStringLiteral("ProductosFichaTecnica"), QStringLiteral("FormatoImpresion"), {})
{
}

// Filtered by group alone, so only PARAM_GRUPO exists and RefreshList leaves PARAM_CLAVE out.
TluProductosFichaTecnicaTextos::TluProductosFichaTecnicaTextos(QObject* owner)
    : TkxLookUpListUsadosFichaTecnica(owner, QStringLiteral("ProductosFichaTecnicaTextos"), QStringLiteral("Texto"),
                                      {QStringLiteral("Grupo")})
{
}

// The column order must match the field's prefix, GrupoCaracter;ClaveCaracter, because values are
// bound by position; swapping them would bind the key as the group number.
TluProductosFichaTecnicaCaracteres::TluProductosFichaTecnicaCaracteres(QObject* owner)
    : TkxLookUpListUsadosFichaTecnica(owner, QStringLiteral("ProductosFichaTecnicaCaracteres"), QStringLiteral("Valor"),
                                      {QStringLiteral("GrupoCaracter"), QStringLiteral("ClaveCaracter")})
{
}

// Same table and filter as the list of values, but it collects the Detalles column.
TluProductosFichaTecnicaCaracteresDetalles::TluProductosFichaTecnicaCaracteresDetalles(QObject* owner)
    : TkxLookUpListUsadosFichaTecnica(owner, QStringLiteral("ProductosFichaTecnicaCaracteres"), QStringLiteral("Detalles"),
                                      {QStringLiteral("GrupoCaracter"), QStringLiteral("ClaveCaracter")})
{
}

TluProductosFichaTecnicaNormasDetalles::TluProductosFichaTecnicaNormasDetalles(QObject* owner)
    : TkxLookUpListUsadosFichaTecnica(owner, QStringLiteral("ProductosFichaTecnicaNormas"), QStringLiteral("Detalles"),
                                      {QStringLiteral("GrupoNormas"), QStringLiteral("ClaveNorma")})
{
}

// Makes the classes known to the framework, so it must run before any of them is requested by
// name. The shared base TkxLookUpListUsadosFichaTecnica is not registered: it needs a table and
// column that only its derived lists supply.
void RegisterProductosFichaTecnica()
{
    RegisterDataComponentClass<TdcProductosFichaTecnica>();
    RegisterDataComponentClass<TdcProductosFichaTecnicaTextos>();
    RegisterDataComponentClass<TdcProductosFichaTecnicaCaracteres>();
    RegisterDataComponentClass<TdcProductosFichaTecnicaAnalisisNutricional>();
    RegisterDataComponentClass<TdcProductosFichaTecnicaNormas>();
    RegisterLookUpListClass<TluFichaTecnicaCaracteres>();
    RegisterLookUpListClass<TluFichaTecnicaTiposAnalisisNutricional>();
    RegisterLookUpListClass<TluFichaTecnicaNormas>();
    RegisterLookUpListClass<TluProductosFichaTecnicaFormatoImpresion>();
    RegisterLookUpListClass<TluProductosFichaTecnicaTextos>();
    RegisterLookUpListClass<TluProductosFichaTecnicaCaracteres>();
    RegisterLookUpListClass<TluProductosFichaTecnicaCaracteresDetalles>();
    RegisterLookUpListClass<TluProductosFichaTecnicaNormasDetalles>();
}

} // namespace products
