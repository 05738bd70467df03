/*
 * Checks the Intrastat data of delivery notes, groups their lines into a declaration table in
 * memory and writes that table to a text file. Calcular asks the reader registered for the flow
 * for its lines and hands each to AcumularLinea, which fills or extends rows of m_tabla.
 * ComprobarDeclaracionIntrastat and GenerarFichero then walk the same table and move its cursor. A
 * reader therefore has to be registered before Calcular, and Calcular run before the check and the
 * file.
 */
#include "tax/qzIntrastat.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxTxtFil.h"
#include "masters/qzParametrosEmpresa.h"

#include <algorithm>

namespace tax {

namespace {

const QString kSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");
const QString kNoCero = QStringLiteral("No puede ser 0");
const QString kIncorrecto = QStringLiteral("Valor Incorrecto");
const QString kDebeSerCero = QStringLiteral("El valor debe ser 0");

// The noreturn mark lets callers treat a failed check as the end of the path, so no return follows
// any of the calls.
[[noreturn]] void RaiseIntrastatError(const QString& caption, const QString& message)
{
    throw EkxDCError(caption + QStringLiteral(": ") + message);
}

// A value of spaces alone counts as blank, the same as an empty one.
void Rellenado(const QString& value, const QString& caption)
{
    if (value.trimmed().isEmpty()) RaiseIntrastatError(caption, kSinRellenar);
}

// Zero has no sign here: 3 and -5 are opposite, but 0 and -5 are not.
bool SignosOpuestos(Money a, Money b) { return (a > Money() && b < Money()) || (a < Money() && b > Money()); }

// The value when the reference asks for one (not 0, of the reference's
// sign), else 0.
void SegunReferencia(bool pedido, Money valor, Money referencia, const QString& caption)
{
    if (pedido) {
        // Zero has to be caught first, because SignosOpuestos lets it pass. With a reference of 5,
        // a value of 0 gives kNoCero, -2 gives kIncorrecto and 2 is accepted.
        if (valor.IsZero()) RaiseIntrastatError(caption, kNoCero);
        if (SignosOpuestos(valor, referencia)) RaiseIntrastatError(caption, kIncorrecto);
    } else if (!valor.IsZero()) {
        RaiseIntrastatError(caption, kDebeSerCero);
    }
}

} // namespace

void CheckIntrastatCabecera(const QString& incoterms, const QString& naturaleza, const QString& modoTransporte,
                            const QString& /*puerto*/)
{
    // Rellenado throws, so the order of these calls decides which caption the user sees when
    // several values are blank.
    Rellenado(incoterms, QStringLiteral("Incoterms (Intrastat)"));
    Rellenado(naturaleza, QStringLiteral("Intrastat - Naturaleza Transacción"));
    Rellenado(modoTransporte, QStringLiteral("Intrastat - Modo Transporte"));
}

void CheckIntrastatLinea(const QString& codigoNC, const QString& paisOrigen, int regimenEstadistico, Money unidades,
                         Money cantidad, Money importe, Money unidadSuplementaria, Money masaNeta, Money importeFacturado,
                         Money /*valorEstadistico*/)
{
    // AcumularLinea follows the same rule: a line with a blank code is stored there as not to
    // declare.
    if (codigoNC.trimmed().isEmpty()) return;
    Rellenado(paisOrigen, QStringLiteral("Intrastat - País Origen"));
    if (regimenEstadistico == 0) RaiseIntrastatError(QStringLiteral("Intrastat - Rég. Estadís."), kSinRellenar);
    SegunReferencia(!cantidad.IsZero(), masaNeta, cantidad, QStringLiteral("Intrastat - Masa Neta"));
    // The sign is compared with the units, not with the quantity. Units 10 and quantity 10 require
    // a supplementary unit of 0; units 10 and quantity 25 require one above 0.
    SegunReferencia(cantidad != unidades, unidadSuplementaria, unidades, QStringLiteral("Intrastat - Und. Suplementaria"));
    SegunReferencia(!importe.IsZero(), importeFacturado, importe, QStringLiteral("Intrastat - Imp. Facturado"));
}

QString NombreFlujoIntrastat(int flujo)
{
    // Any number other than 1 reads as an arrival, the same fallback Calcular uses, so the name
    // and the rows agree.
    return flujo == static_cast<int>(TFlujoIntrastat::Expedicion) ? QStringLiteral("Expedición")
                                                                  : QStringLiteral("Introducción");
}

namespace {

// The array lives inside the function and is built on the first call, so a library may register
// its reader during static start-up in any order. A slot holds an empty function until then, which
// is what Calcular tests.
TLectorIntrastat& LectorIntrastatRegistrado(TFlujoIntrastat flujo)
{
    static TLectorIntrastat lectores[2];
    return lectores[flujo == TFlujoIntrastat::Expedicion ? 1 : 0];
}

TField* CampoIS(const TDSIntrastat* t, const char* name) { return t->DataSet()->FieldByName(QString::fromLatin1(name)); }

// A null amount counts as zero, so sums and the file need no case of their own for it.
Money DineroIS(const TField* f) { return f->IsNull() ? Money() : f->AsCurrency(); }

} // namespace

void RegisterLectorIntrastat(TFlujoIntrastat flujo, TLectorIntrastat lector)
{
    // A second registration for the same flow replaces the first.
    LectorIntrastatRegistrado(flujo) = std::move(lector);
}

const TLectorIntrastat& LectorIntrastat(TFlujoIntrastat flujo) { return LectorIntrastatRegistrado(flujo); }

// The field names are looked up as text in Campos, ComprobarDeclaracionIntrastat and
// GenerarFichero. Renaming one here compiles without complaint, so those three have to be changed
// with it.
void TDSIntrastat::DefineFields()
{
    const auto texto = [this](const char* name, int size, const char* label, int width) {
        TField* f = static_cast<TField*>(AddStringField(QString::fromLatin1(name), size));
        f->SetDisplayLabel(QString::fromUtf8(label));
        f->SetDisplayWidth(width);
    };
    const auto importe = [this](const char* name, const char* label, const char* format) {
        TField* f = static_cast<TField*>(AddBCDField(QString::fromLatin1(name)));
        f->SetDisplayLabel(QString::fromUtf8(label));
        f->SetDisplayFormat(QString::fromLatin1(format));
    };
    TField* declarar = static_cast<TField*>(AddSmallintField(QStringLiteral("Declarar")));
    declarar->SetDisplayLabel(QStringLiteral("Declarar"));
    texto("EstadoMiembro", 2, "Estado Miembro", 8);
    texto("Provincia", 2, "Província", 8);
    texto("CondicionesdeEntrega", 3, "Condicionesde Entrega", 10);
    texto("NaturalezaTransaccion", 2, "Naturaleza Transacción", 10);
    texto("ModoDeTransporte", 1, "Modo Transporte", 10);
    texto("PuertodeCarga_Descarga", 5, "Puerto de Carga/Descarga", 14);
    texto("CodigoNC", 15, "Mercancia / Cód. N.C.", 10);
    texto("PaisOrigen", 2, "País Origen", 8);
    TField* regimen = static_cast<TField*>(AddSmallintField(QStringLiteral("RegimenEstadistico")));
    regimen->SetDisplayLabel(QStringLiteral("Régimen Estadístico"));
    regimen->SetDisplayWidth(15);
    importe("MasaNeta", "Masa Neta (Kg.)", "#,##0.00##;; ");
    importe("UnidadSuplementaria", "Unidad Suplementaria", "#,##0.####;; ");
    importe("ImporteFactura", "Importe Factura", "#,##0.00##;; ");
    importe("ValorEstadistico", "Valor Estadístico", "#,##0.00##;; ");
    // Holds the note numbers that AcumularLinea joins with "|", which is why it is far longer than
    // the other texts.
    texto("Albaranes", 2000, "Lista de Albaranes Agrupados", 30);
    texto("Descripcion", 255, "Descripción", 30);
}

TqzIntrastat::TqzIntrastat(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection),
      m_tabla(CreateMemoryDataComponent<TDSIntrastat>(this, QStringLiteral("DSIntrastat")))
{
    // Opened at once so that AcumularLinea can append rows even before Calcular has run.
    m_tabla->DataSet()->Open();
}

TqzIntrastat::~TqzIntrastat() = default;

bool TqzIntrastat::Calcular(int flujo, const QString& periodo, bool porFechaAlbaran)
{
    const TFlujoIntrastat elFlujo =
        flujo == static_cast<int>(TFlujoIntrastat::Expedicion) ? TFlujoIntrastat::Expedicion : TFlujoIntrastat::Introduccion;
    const TLectorIntrastat& lector = LectorIntrastat(elFlujo);
    // Refused before anything is reset, so the rows and pending notes of an earlier calculation
    // stay as they were.
    if (!lector)
        throw EStop(QStringLiteral("La declaración de ") + NombreFlujoIntrastat(flujo) +
                    QStringLiteral(" necesita los albaranes de ese flujo, que este programa no lleva."));
    m_pendientes.clear();
    bool resultado = true;
    TDataSet* t = m_tabla->DataSet();
    // Lives until the function ends, also when the reader or a row throws.
    TDisableControlsScope sinControles(t);
    // A postcode of "28013" gives "28". It is read before the loop because AcumularLinea puts it
    // in each key and row.
    Provincia = masters::TqzParametrosEmpresa(m_connection).GetCPostal().left(2);
    if (Provincia.trimmed().isEmpty())
        ShowWarning(QStringLiteral("Debe rellenar el código postal en los datos de la empresa. Vaya a: Sistema - "
                                   "Empresas - Modificar-Borrar"));
    t->Close();
    t->Open();
    // The grouping state is reset together with the table; otherwise a first line whose key equals
    // the last one of the previous run would be summed into a row that is gone.
    m_primera = true;
    m_claveAnterior.clear();
    // Only neighbouring lines are merged, so the reader's order shapes the result: keys A, A, B, A
    // give three rows, not two.
    for (const TLineaIntrastat& l : lector(*m_connection, periodo, porFechaAlbaran)) {
        AcumularLinea(l);
        // A pending note still goes into the rows; it only turns the result to false and has its
        // number listed.
        if (l.Estado < 1) {
            resultado = false;
            // The binary search finds the place that keeps the list sorted and shows whether the
            // number is there already. With "A1" and "A3" listed, "A2" goes between them, and a
            // second line of "A2" adds nothing.
            const auto it = std::lower_bound(m_pendientes.begin(), m_pendientes.end(), l.Numero);
            if (it == m_pendientes.end() || *it != l.Numero) m_pendientes.insert(it, l.Numero);
        }
    }
    t->First();
    return resultado;
}

// The pointers are kept across the Close and Open in Calcular, so the table's fields must outlive
// a reopening.
const TqzIntrastat::TCamposTabla& TqzIntrastat::Campos()
{
    if (!m_campos) {
        const auto c = [this](const char* name) { return CampoIS(m_tabla, name); };
        // The values are matched to the members of TCamposTabla by position alone. A field added
        // to one list has to be added at the same place in the other.
        m_campos = TCamposTabla{c("Declarar"),           c("EstadoMiembro"), c("Provincia"),
                                c("CondicionesdeEntrega"), c("NaturalezaTransaccion"), c("ModoDeTransporte"),
                                c("PuertodeCarga_Descarga"), c("CodigoNC"), c("PaisOrigen"),
                                c("RegimenEstadistico"), c("MasaNeta"), c("UnidadSuplementaria"),
                                c("ImporteFactura"), c("ValorEstadistico"), c("Albaranes"),
                                c("Descripcion")};
    }
    return *m_campos;
}

void TqzIntrastat::AcumularLinea(const TLineaIntrastat& l)
{
    // Note number, state, description and amounts are left out, so lines of different notes can
    // share a row; the row keeps the description of its first line.
    const QString clave = QString::number(l.Declarar) + l.EstadoMiembro + Provincia + l.Incoterms + l.Naturaleza +
                          l.ModoTransporte + l.Puerto + l.CodigoNC + l.PaisOrigen +
                          QString::number(l.RegimenEstadistico);
    // The key takes the flag as read, while the row stores this one: a line flagged 1 with a blank
    // code is stored as 0.
    const int declarar = l.Declarar == 1 && !l.CodigoNC.trimmed().isEmpty() ? 1 : 0;
    TDataSet* t = m_tabla->DataSet();
    const TCamposTabla& c = Campos();
    const auto texto = [](TField* f, const QString& value) {
        // Blank text is stored as null instead of as spaces.
        if (value.trimmed().isEmpty()) f->Clear();
        else f->SetAsString(value);
    };
    if (m_primera || clave != m_claveAnterior) {
        t->Append();
        c.Declarar->SetAsInteger(declarar);
        texto(c.EstadoMiembro, l.EstadoMiembro);
        c.Provincia->SetAsString(Provincia);
        texto(c.Condiciones, l.Incoterms);
        texto(c.Naturaleza, l.Naturaleza);
        texto(c.Modo, l.ModoTransporte);
        texto(c.Puerto, l.Puerto);
        texto(c.CodigoNC, l.CodigoNC);
        texto(c.PaisOrigen, l.PaisOrigen);
        c.Regimen->SetAsInteger(l.RegimenEstadistico);
        c.MasaNeta->SetAsCurrency(l.MasaNeta);
        c.UnidadSuplementaria->SetAsCurrency(l.UnidadSuplementaria);
        c.ImporteFactura->SetAsCurrency(l.ImporteFacturado);
        c.ValorEstadistico->SetAsCurrency(l.ValorEstadistico);
        texto(c.Albaranes, l.Numero);
        texto(c.Descripcion, l.Descripcion);
        m_claveAnterior = clave;
        m_primera = false;
    } else {
        // The open group is the last row appended, wherever the cursor was left.
        t->Last();
        t->Edit();
        const auto sumar = [](TField* f, Money v) { f->SetAsCurrency(DineroIS(f) + v); };
        sumar(c.MasaNeta, l.MasaNeta);
        sumar(c.UnidadSuplementaria, l.UnidadSuplementaria);
        sumar(c.ImporteFactura, l.ImporteFacturado);
        sumar(c.ValorEstadistico, l.ValorEstadistico);
        // Notes A1 and then A2 in one group give "A1|A2".
        c.Albaranes->SetAsString(c.Albaranes->AsString() + u'|' + l.Numero);
    }
    t->Post();
}

// An error leaves the loop with the cursor on the faulty row; only a full pass returns to the
// first row.
int ComprobarDeclaracionIntrastat(TDSIntrastat& tabla)
{
    TDataSet* t = tabla.DataSet();
    TField* clave = CampoIS(&tabla, "CodigoNC");
    int sinDeclarar = 0;
    t->First();
    while (!t->Eof()) {
        if (CampoIS(&tabla, "Declarar")->AsInteger() == 1) {
            // The port is not in this list, as CheckIntrastatCabecera does not require it either.
            for (const char* c : {"EstadoMiembro", "Provincia", "CondicionesdeEntrega", "NaturalezaTransaccion",
                                  "ModoDeTransporte", "CodigoNC", "PaisOrigen"})
                if (CampoIS(&tabla, c)->AsString().trimmed().isEmpty())
                    RaiseFieldError(CampoIS(&tabla, c), kSinRellenar, clave);
            if (CampoIS(&tabla, "RegimenEstadistico")->AsInteger() <= 0)
                RaiseFieldError(CampoIS(&tabla, "RegimenEstadistico"), kSinRellenar, clave);
        } else {
            ++sinDeclarar;
        }
        t->Next();
    }
    t->First();
    return sinDeclarar;
}

QString NumeroFicheroIntrastat(Money valor, int decimales)
{
    // The value is rounded before it becomes text, and only then is the point changed: 1234.5 with
    // two decimals gives "1234,5".
    QString texto = valor.Rounded(decimales).ToSqlText();
    return texto.replace(u'.', u',');
}

// Writes the rows as they stand, without checking them, so ComprobarDeclaracionIntrastat has to
// come before it.
void TqzIntrastat::GenerarFichero(const QString& fichero)
{
    TkxTextFile f;
    f.SetFileName(fichero);
    f.SetMode(TkxTextFileMode::Rewrite);
    f.SetEncoding(TkxTextFileEncoding::Windows1252);
    f.Open();
    TDataSet* t = m_tabla->DataSet();
    TDisableControlsScope sinControles(t);
    t->First();
    while (!t->Eof()) {
        if (CampoIS(m_tabla, "Declarar")->AsInteger() == 1) {
            // Fields are told apart by position: eight texts, the regime and four amounts. A blank
            // port still adds its empty field, so the later ones do not shift.
            QStringList campos;
            for (const char* c : {"EstadoMiembro", "Provincia", "CondicionesdeEntrega", "NaturalezaTransaccion",
                                  "ModoDeTransporte", "PuertodeCarga_Descarga", "CodigoNC", "PaisOrigen"})
                campos << CampoIS(m_tabla, c)->AsString();
            campos << QString::number(CampoIS(m_tabla, "RegimenEstadistico")->AsInteger());
            // Mass and supplementary units keep up to three decimals, the two money amounts up to
            // two.
            campos << NumeroFicheroIntrastat(DineroIS(CampoIS(m_tabla, "MasaNeta")), 3);
            campos << NumeroFicheroIntrastat(DineroIS(CampoIS(m_tabla, "UnidadSuplementaria")), 3);
            campos << NumeroFicheroIntrastat(DineroIS(CampoIS(m_tabla, "ImporteFactura")), 2);
            campos << NumeroFicheroIntrastat(DineroIS(CampoIS(m_tabla, "ValorEstadistico")), 2);
            f.Line = campos.join(u';');
            f.WriteLine();
        }
        t->Next();
    }
    t->First();
    f.Close();
}

QString NombreFicheroIntrastat(int flujo, const QString& periodoComoFechas)
{
    // Period text usually brings slashes: flow 1 with "1/3" becomes "Intrastat Expedición - 1-3"
    // after the loop below.
    QString nombre = QStringLiteral("Intrastat ") + NombreFlujoIntrastat(flujo) + QStringLiteral(" - ") + periodoComoFechas;
    // Only what a file name may hold: folder separators and other reserved
    // characters become "-", and no ".." is left.
    for (QChar& c : nombre)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|' || c.unicode() < 32)
            c = u'-';
    while (nombre.contains(QStringLiteral(".."))) nombre.replace(QStringLiteral(".."), QStringLiteral("."));
    return nombre.trimmed();
}

} // namespace tax
