// Document print formats: a format is a named set of page designs, one per
// kind of document (FormatosDocumentosCab, FormatosDocumentosLin). The
// company parameters give each document series a format; a document print
// asks ChooseDocumentPrint for the design of its series and kind, and
// prints it in the copies and language it was given.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"

#include <QString>
#include <QStringList>

class TkxConnection;

// The document kinds (FormatosDocumentosLin.TipoDoc).
enum class TDocumentKind : int {
    PresupuestoVentas = 0,
    PedidoVentas = 1,
    AlbaranVentas = 2,
    FacturaVentas = 3,
    ReciboCobros = 4,
    PedidoCompras = 5,
    Ticket = 6,
    PresupuestoCompras = 7,
    FacturaSimplificada = 8,
};

// The captions of the kinds, in value order ("Presupuesto Ventas" ...
// "Factura Simplificada").
const QStringList& DocumentKindCaptions();

// The message of a document print without a design for its kind.
inline constexpr const char* kNoDocumentFormat = "No Existe el Formato para la Impresión de este Documento";

class TdcFormatosDocumentosCab : public TkxDataComponent {
public:
    TdcFormatosDocumentosCab(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    // First, prior, next and last by Codigo.
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }
};

class TdcFormatosDocumentosLin : public TkxDataComponent {
public:
    TdcFormatosDocumentosLin(QObject* owner, TkxConnection* connection, const QString& name = QString());

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
};

// The formats by Codigo: code and description listed, the code stored.
class TluFormatosDocumentosCab : public TkxDataComponentLookUpList {
public:
    explicit TluFormatosDocumentosCab(QObject* owner = nullptr);
};

// The design of the format's kind; raises EStop kNoDocumentFormat when the
// format has no line for the kind (or the line's design is empty).
QString ReadDocumentFormatDesign(TkxConnection* connection, const QString& format, int kind);

// What a document print needs: the design text, how many copies, in which
// language.
struct TkxDocumentPrint {
    QString Format;   // the format code the design came from
    QString Design;   // the page design, as stored
    int Copies = 1;
    int Language = 1; // 1 Castellano, 2 Català
};

// The design of a document of the series (1..26, "A" to "Z"; 0 or another
// number: the format of series A) and kind, in the company's format for the
// series (GetSeriesDocumentFormat, kxUtilsCompany.h), or in the format
// given when it is not empty (a print window's option). Copies below 1 and
// a language other than 1 or 2 stop the print with a message that says so;
// no design stops it with kNoDocumentFormat.
TkxDocumentPrint ChooseDocumentPrint(TkxConnection* connection, int series, TDocumentKind kind, int copies = 1,
                                     int language = 1, const QString& format = QString());

// Registers the components and the lookup list by name.
void RegisterFormatosDocumentos();
