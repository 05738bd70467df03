/*
 * Turns a report design into finished pages by drawing its bands into one QPicture per page.
 * Prepare sorts the bands by kind, walks the records of OnNeedData or DataSet and hands the bands
 * to PrintBand, which places them at a running height and starts new pages. Control texts come
 * from fields, expressions and the running totals in m_sums. Accumulate has to add a record before
 * its bands print, because a printed band sets its own totals back to zero. Positions are pixels
 * at 96 dpi until EndPage passes the page size on in points.
 */
#include "framework/reports/ui/kxQRPrinter.h"

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxLazyLibrary.h"
#include "framework/data/kxDataSet.h"
#include "framework/reports/kxReportExpression.h"
#include "framework/reports/ui/kxReportPreview.h"

#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------------------
// Expressions

namespace {

// Declared ahead because the accessor below needs it as its starting value.
Variant EvaluateInContext(const QString& expression, const TkxQRExprContext& context);

} // namespace

// Returns a reference to the one shared evaluator, so an assignment to it changes how every report
// evaluates. If it is left empty, TkxQRPrinter::Evaluate falls back to EvaluateSimpleExpression.
TkxQRExpressionEvaluator& ReportExpressionEvaluator()
{
    static TkxQRExpressionEvaluator evaluator = EvaluateInContext;
    return evaluator;
}

namespace {

// Matches the component name, the object name or the data set's own name, ignoring case. The
// master is tried first and then the list in order, so the first match wins when names repeat.
// Null entries are skipped.
TDataSet* DataSetNamed(const TkxQRExprContext& context, const QString& name)
{
    // A copy of the list, so that putting the master in front leaves the context as it was.
    QList<TDataSet*> all = context.DataSets;
    if (context.Master) all.prepend(context.Master);
    for (TDataSet* ds : all)
        if (ds && (ComponentName(ds).compare(name, Qt::CaseInsensitive) == 0 ||
                   ds->objectName().compare(name, Qt::CaseInsensitive) == 0 ||
                   ds->Name().compare(name, Qt::CaseInsensitive) == 0))
            return ds;
    return nullptr;
}

// Splits at the first dot: "Lineas.Importe" looks for the field Importe in the data set Lineas and
// nowhere else, giving null when either is absent. A name without a dot is looked up in the master
// and then in the other data sets, so the master wins when several have the field.
TField* FieldOf(const TkxQRExprContext& context, const QString& reference)
{
    const int dot = reference.indexOf(u'.');
    if (dot > 0) {
        TDataSet* ds = DataSetNamed(context, reference.left(dot));
        return ds ? ds->FindField(reference.mid(dot + 1)) : nullptr;
    }
    if (context.Master)
        if (TField* f = context.Master->FindField(reference)) return f;
    for (TDataSet* ds : context.DataSets)
        if (ds)
            if (TField* f = ds->FindField(reference)) return f;
    return nullptr;
}

// The report expressions over the context: PAGENUMBER, then the fields of
// the data sets; an error prints as its text.
Variant EvaluateInContext(const QString& expression, const TkxQRExprContext& context)
{
    TkxReportExprEnv env;
    // The lookup holds the context by reference and must not outlive this call. PAGENUMBER is
    // tested before the fields, so a field of that name is reached only with its data set in
    // front. An empty optional means an unknown name, which differs from a known field whose value
    // is null.
    env.Field = [&context](const QString& dataSet, const QString& name) -> std::optional<Variant> {
        if (dataSet.isEmpty() && name.compare(u"PAGENUMBER", Qt::CaseInsensitive) == 0)
            return Variant(static_cast<long long>(context.PageNumber));
        if (dataSet.isEmpty()) {
            if (TField* f = FieldOf(context, name)) return f->Value();
            return std::nullopt;
        }
        TDataSet* ds = DataSetNamed(context, dataSet);
        TField* f = ds ? ds->FindField(name) : nullptr;
        if (!f) return std::nullopt;
        return f->Value();
    };
    // Without a Failed flag the caller gets just a value. With one, as the barcodes ask, it can
    // tell an error message from real text.
    if (!context.Failed) return ReportExpressionValue(expression, env);
    const TkxReportResult result = EvaluateReportExpression(expression, env);
    *context.Failed = result.IsError;
    return result.IsError ? Variant(QStringLiteral("Error: ") + result.ErrorText) : result.Value;
}

// The whole expression has to be a single SUM call for its argument to be captured:
// "SUM(Lineas.Importe)" gives "Lineas.Importe". "SUM(Importe) + 1" does not match and goes to the
// ordinary evaluator.
const QRegularExpression& SumPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*SUM\\s*\\((.*)\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

// Tries the forms from the strictest to the loosest: quoted text, page number, whole number,
// money, field reference. What fits none of them, or names an unknown field, comes back as its own
// text. PAGENUMBER and whole numbers have to be tested early, since the first also looks like a
// field name and the second could be read as money.
Variant EvaluateSimpleExpression(const QString& expression, const TkxQRExprContext& context)
{
    const QString e = expression.trimmed();
    if (e.isEmpty()) return Variant::Null();
    // The length test keeps a single quote mark from serving as both ends. Doubled quotes inside
    // become one, so 'a''b' gives a'b.
    if (e.size() >= 2 && e.startsWith(u'\'') && e.endsWith(u'\''))
        return Variant(e.mid(1, e.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    if (e.compare(u"PAGENUMBER", Qt::CaseInsensitive) == 0) return Variant(static_cast<long long>(context.PageNumber));
    bool isInt = false;
    const long long n = e.toLongLong(&isInt);
    if (isInt) return Variant(n);
    if (const auto m = Money::FromSqlText(e)) return Variant(*m);
    static const QRegularExpression reference(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    if (reference.match(e).hasMatch())
        if (TField* f = FieldOf(context, e)) return f->Value();
    return Variant(expression);
}

QString FormatReportValue(const Variant& value, const QString& mask)
{
    switch (value.Type()) {
    case TVarType::Null:
    case TVarType::Unassigned: return {};
    case TVarType::Bool: return value.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Int:
    case TVarType::Double:
    case TVarType::Money: {
        if (mask.isEmpty())
            return value.Type() == TVarType::Money ? value.ToMoney().Format(2) : value.ToString();
        // Only two things are taken from the mask: the count of characters after the point, at
        // most 4, and whether it has a comma. "#,##0.00" has its point at index 5 of 8 characters,
        // so 8 - 5 - 1 = 2 decimals, and its comma sets the second argument of Format. A mask
        // without a point gives no decimals.
        const int point = mask.indexOf(u'.');
        const int decimals = point < 0 ? 0 : std::min<int>(4, static_cast<int>(mask.size() - point - 1));
        const Money m = value.Type() == TVarType::Int ? Money::FromInt(value.ToInt64())
                      : value.Type() == TVarType::Money ? value.ToMoney()
                                                        : Money::FromDouble(value.ToDouble());
        return m.Format(decimals, mask.contains(u','));
    }
    default: return value.ToString();
    }
}

// ---------------------------------------------------------------------------
// Barcodes

namespace {

// libzint, loaded when the first barcode is drawn (kxLazyLibrary.h).
#define KX_ZINT_FUNCTIONS(X) X(ZBarcode_Create) X(ZBarcode_Delete) X(ZBarcode_Encode) X(ZBarcode_Buffer_Vector)

KX_LAZY_API(TZintApi, Zint, KX_ZINT_FUNCTIONS, KX_SONAME_ZINT, "dibujar códigos de barras")

} // namespace

// Stretches the barcode to fill the box and returns true once it is painted. Every refusal (empty
// text, empty box, wrong digits, a libzint error) returns false before the painter is touched, so
// the caller's page keeps its state.
bool PaintBarcode(QPainter& painter, const QRectF& box, TkxQRDBBarcode::TBarcodeType type, const QString& text)
{
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0) return false;
    QByteArray data = text.toUtf8();
    if (type == TkxQRDBBarcode::bcEAN13) {
        // Twelve digits are accepted as well as thirteen, because libzint works out the missing
        // check digit itself.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{12,13}$"));
        if (!digits.match(text).hasMatch()) return false;
    } else if (type == TkxQRDBBarcode::bcGS1128) {
        // An SSCC element string: "00" and 18 digits, handed to libzint with
        // its application identifier in brackets.
        static const QRegularExpression sscc(QStringLiteral("^00([0-9]{18})$"));
        const QRegularExpressionMatch m = sscc.match(text);
        if (!m.hasMatch()) return false;
        data = QByteArrayLiteral("[00]") + m.captured(1).toLatin1();
    }
    const TZintApi& zint = Zint();
    // The symbol is released by libzint's own delete function on every way out. The vector read
    // below belongs to it, so the symbol has to live until the drawing ends.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(zint.ZBarcode_Create(), zint.ZBarcode_Delete);
    if (!symbol) return false;
    symbol->symbology = type == TkxQRDBBarcode::bcEAN13    ? BARCODE_EANX
                        : type == TkxQRDBBarcode::bcGS1128 ? BARCODE_GS1_128
                                                           : BARCODE_CODE128;
    symbol->input_mode = type == TkxQRDBBarcode::bcGS1128 ? GS1_MODE : UNICODE_MODE;
    // Codes below ZINT_ERROR are warnings that still leave a usable barcode, so only those from
    // ZINT_ERROR up refuse it.
    if (zint.ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size())) >= ZINT_ERROR)
        return false;
    if (zint.ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) return false;
    const zint_vector* v = symbol->vector;
    // Both sizes are divisors in the scaling below.
    if (v->width <= 0 || v->height <= 0) return false;
    painter.save();
    painter.translate(box.topLeft());
    // The two directions scale separately, so the proportions follow the box: a vector 200 wide in
    // a box 100 wide is drawn at 0.5 across, whatever the factor down.
    painter.scale(box.width() / v->width, box.height() / v->height);
    // An outline would widen the bars and narrow the gaps a scanner measures, so they are filled
    // without a pen. The pen comes back for the text under them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        painter.drawRect(QRectF(r->x, r->y, r->width, r->height));
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        QFont f = painter.font();
        // The size is in the vector's units, which the painter already scales. Qt refuses a pixel
        // size of zero, hence the minimum of 1.
        f.setPixelSize(std::max(1, static_cast<int>(s->fsize)));
        painter.setFont(f);
        const QString t = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        // When libzint gives no width, one font size per character is taken as a generous
        // estimate.
        const double w = s->width > 0 ? s->width : s->fsize * s->length;
        const int align = s->halign == 1 ? Qt::AlignLeft : s->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        // The x of a text is its left edge, right edge or centre, depending on its alignment:
        // centred at 50 with width 40 it starts at 30. The rectangle below begins one font size
        // above y and reaches 0.2 of it below, leaving room under the baseline.
        const double left = s->halign == 1 ? s->x : s->halign == 2 ? s->x - w : s->x - w / 2;
        painter.drawText(QRectF(left, s->y - s->fsize, w, s->fsize * 1.2), align | Qt::AlignBottom, t);
    }
    painter.restore();
    return true;
}

// ---------------------------------------------------------------------------
// The engine

struct TkxQRPrinter::TState {
    TkxPreparedPages* Pages = nullptr;
    // The painter draws into the picture and must go first. Members are destroyed in reverse
    // order, so this order of declaration also holds when an exception abandons a page.
    std::unique_ptr<QPicture> Picture;
    std::unique_ptr<QPainter> Painter;
    double Y = 0;        // where the next band goes (96 dpi pixels)
    double Bottom = 0;   // where the page footer starts
    double BodyTop = 0;  // where the page's first band below its headers goes
    double Left = 0;
    QSizeF PagePixels;
    bool InPage = false;
    QList<TkxQRCustomBand*> PageHeaders, Titles, ColumnHeaders, PageFooters;
};

TkxQRPrinter::TkxQRPrinter(TkxQuickReport& report) : m_report(report) {}

// Built anew at each call, so that expressions see the current page number and data sets.
TkxQRExprContext TkxQRPrinter::Context() const { return {DataSet, DataSets, m_pageNumber}; }

Variant TkxQRPrinter::Evaluate(const QString& expression, bool* failed) const
{
    TkxQRExprContext context = Context();
    context.Failed = failed;
    const auto& evaluator = ReportExpressionEvaluator();
    return evaluator ? evaluator(expression, context) : EvaluateSimpleExpression(expression, context);
}

// Design pixels (at the report's zoom) to pixels at 96 dots per inch.
double TkxQRPrinter::Scale() const { return 100.0 / std::max(1, m_report.Zoom()); }

// Looks for the data set in the binding, then by the binding's data set name, and at last takes
// the report's own. A missing field, a null or a data set without records gives an empty text. The
// mask applies to numeric fields only; money without a mask goes through FormatReportValue with an
// empty one, and the rest use the field's display text.
QString TkxQRPrinter::FieldText(const TkxQRDataBinding& binding, const QString& field, const QString& mask) const
{
    TDataSet* ds = binding.DataSet();
    if (!ds && !binding.DataSetName().isEmpty()) {
        TkxQRExprContext c = Context();
        ds = DataSetNamed(c, binding.DataSetName());
    }
    if (!ds) ds = DataSet;
    // A data set holding only the record being inserted (a working record)
    // prints it.
    if (!ds || !ds->Active() || ds->IsEmpty()) return {};
    TField* f = ds->FindField(field);
    if (!f || f->IsNull()) return {};
    const TFieldType t = f->DataType();
    const bool numeric = t == TFieldType::Integer || t == TFieldType::Smallint || t == TFieldType::Word ||
                         t == TFieldType::Float || t == TFieldType::Currency || t == TFieldType::BCD;
    if (numeric && !mask.isEmpty()) return FormatReportValue(f->Value(), mask);
    if (t == TFieldType::Currency || t == TFieldType::BCD) return FormatReportValue(f->Value(), {});
    return f->DisplayText();
}

// Gives the text a control prints for the current record, empty for kinds without text. Most kinds
// pass it through DoPrint, which is not const and may change the control, hence the casts.
// ChildBandPrints also calls this, so DoPrint can run more than once for one printed band.
QString TkxQRPrinter::ControlText(const QWidget& control)
{
    QString text;
    if (const auto* label = qobject_cast<const TkxQRLabel*>(&control)) {
        text = label->Caption();
        return const_cast<TkxQRLabel*>(label)->DoPrint(text);
    }
    if (const auto* rotate = qobject_cast<const TkxQRRotateLabel*>(&control))
        return const_cast<TkxQRRotateLabel*>(rotate)->DoPrint(rotate->Caption());
    if (const auto* db = qobject_cast<const TkxQRDBText*>(&control))
        return const_cast<TkxQRDBText*>(db)->DoPrint(FieldText(*db, db->DataField(), db->Mask()));
    if (const auto* dbr = qobject_cast<const TkxQRDBRotateText*>(&control))
        return const_cast<TkxQRDBRotateText*>(dbr)->DoPrint(FieldText(*dbr, dbr->DataField(), {}));
    if (const auto* rich = qobject_cast<const TkxQRDBRichText*>(&control))
        return FieldText(*rich, rich->DataField(), {});
    if (const auto* expr = qobject_cast<const TkxQRExpr*>(&control)) {
        Variant value;
        // A SUM is not evaluated here. It shows the total Accumulate has gathered since the band
        // last printed.
        if (SumPattern().match(expr->Expression()).hasMatch()) {
            const auto it = m_sums.find(expr);
            value = Variant(it == m_sums.end() ? Money() : it->second);
        } else {
            value = Evaluate(expr->Expression());
        }
        return const_cast<TkxQRExpr*>(expr)->DoPrint(FormatReportValue(value, expr->Mask()));
    }
    if (const auto* memo = qobject_cast<const TkxQRExprMemo*>(&control)) {
        static const QRegularExpression braces(QStringLiteral("\\{([^}]*)\\}"));
        QStringList lines;
        for (const QString& line : memo->Lines()) {
            QString out;
            qsizetype at = 0;
            // Copies the text between the braces and puts the value in place of each pair: on page
            // 3, "Hoja {PAGENUMBER} bis" becomes "Hoja 3 bis". The variable at holds the end of
            // the last match, so the rest of the line is added after the loop, and a line without
            // braces stays whole.
            for (auto it = braces.globalMatch(line); it.hasNext();) {
                const auto m = it.next();
                out += line.mid(at, m.capturedStart() - at);
                out += FormatReportValue(Evaluate(m.captured(1)), {});
                at = m.capturedEnd();
            }
            lines << out + line.mid(at);
        }
        return lines.join(u'\n');
    }
    if (const auto* bar = qobject_cast<const TkxQRDBBarcode*>(&control)) {
        // An expression takes precedence over the data field. Only numbers and strings become
        // barcode text; other results, nulls included, give an empty one, which PaintBarcode
        // refuses.
        if (!bar->Expression().trimmed().isEmpty()) {
            bool failed = false; // an error prints an empty barcode
            const Variant v = Evaluate(bar->Expression(), &failed);
            if (failed) return {};
            if (v.Type() == TVarType::Int || v.Type() == TVarType::Double || v.Type() == TVarType::Money ||
                v.Type() == TVarType::String)
                return v.ToString();
            return {};
        }
        TDataSet* ds = bar->DataSet();
        if (!ds || !ds->Active() || ds->RecordCount() == 0) return {};
        TField* f = ds->FindField(bar->DataField());
        if (!f || f->IsNull()) return {};
        switch (f->DataType()) {
        case TFieldType::String: return f->AsString();
        case TFieldType::Integer:
        case TFieldType::Smallint:
        case TFieldType::Word: return QString::number(f->AsLargeInt());
        // Fifteen significant digits keep 0.1 as "0.1", where seventeen would bring out the binary
        // rounding.
        case TFieldType::Float: return QString::number(f->AsFloat(), 'g', 15);
        case TFieldType::Currency:
        case TFieldType::BCD: return f->AsCurrency().ToSqlText();
        default: return {}; // dates, blobs, ...: nothing
        }
    }
    return text;
}

// Only enabled field texts, rich field texts and expressions are looked at. A band that has none
// of them, for instance one with just fixed labels, prints only when PrintIfEmpty is set.
bool TkxQRPrinter::ChildBandPrints(const TkxQRChildBand& band)
{
    if (band.PrintIfEmpty()) return true;
    bool prints = false;
    for (QObject* o : band.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isEnabled()) continue;
        if (!qobject_cast<TkxQRDBText*>(w) && !qobject_cast<TkxQRDBRichText*>(w) && !qobject_cast<TkxQRExpr*>(w))
            continue;
        prints = !ControlText(*w).trimmed().isEmpty();
    }
    return prints;
}

// The first image with AutoHeight decides the height: its scaled top plus the picture's own
// pixels, which are not scaled. At zoom 50 the scale is 2, so an image at 10 with a picture 200
// high gives 220. Without a readable picture the band takes no height. Other bands use their
// design height, scaled.
double TkxQRPrinter::BandHeight(const TkxQRCustomBand& band) const
{
    for (QObject* o : band.children())
        if (auto* image = qobject_cast<TkxQRDBImage*>(o); image && image->AutoHeight()) {
            TDataSet* ds = image->DataSet();
            TField* f = ds && ds->Active() && ds->RecordCount() > 0 ? ds->FindField(image->DataField()) : nullptr;
            if (!f || f->DataType() != TFieldType::Blob) return 0;
            QPixmap picture;
            if (!picture.loadFromData(f->Value().ToBlob())) return 0;
            return image->y() * Scale() + picture.height();
        }
    return band.height() * Scale();
}

void TkxQRPrinter::PaintControl(QPainter& p, QWidget& control, const QPointF& origin)
{
    const double s = Scale();
    // Design positions are scaled and then moved to the band's origin: at zoom 50 a control at x
    // 30 lies 60 pixels right of it.
    const QRectF box(origin.x() + control.x() * s, origin.y() + control.y() * s, control.width() * s,
                     control.height() * s);
    // Pen, brush, font and any turning of the axes are undone by the restore at the end, so no
    // control affects the next one.
    p.save();
    // Sizes in pixels of the page (96 dpi), so that the pages print alike on
    // every device: a font in points would be sized again by the device.
    const auto pageFont = [&control] {
        QFont f = control.font();
        // 10 points become 10 * 96 / 72 = 13.3, rounded to 13 pixels. A font already set in pixels
        // reports a negative point size and is kept.
        if (f.pointSizeF() > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSizeF() * 96 / 72))));
        return f;
    };
    QFont font = pageFont();
    p.setFont(font);
    p.setPen(Qt::black);
    if (auto* shape = qobject_cast<TkxQRShape*>(&control)) {
        p.setPen(QPen(QColor::fromRgb(shape->PenColor), shape->PenWidth));
        p.setBrush(QColor::fromRgb(shape->BrushColor));
        const QRectF r = box;
        switch (shape->Shape()) {
        case TkxQRShape::qrsRectangle: p.drawRect(r); break;
        case TkxQRShape::qrsCircle: p.drawEllipse(r); break;
        case TkxQRShape::qrsVertLine: p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom())); break;
        case TkxQRShape::qrsHorLine: p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())); break;
        case TkxQRShape::qrsTopAndBottom:
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        case TkxQRShape::qrsRightAndLeft:
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.drawLine(r.topRight(), r.bottomRight());
            break;
        }
    } else if (auto* image = qobject_cast<TkxQRImage*>(&control)) {
        QPixmap picture;
        if (picture.loadFromData(image->Picture())) {
            if (image->Stretch()) p.drawPixmap(box, picture, picture.rect());
            else p.drawPixmap(image->Center() ? box.center() - QPointF(picture.width() / 2.0, picture.height() / 2.0)
                                              : box.topLeft(), picture);
        }
    } else if (auto* dbImage = qobject_cast<TkxQRDBImage*>(&control)) {
        TDataSet* ds = dbImage->DataSet();
        TField* f = ds && ds->Active() && ds->RecordCount() > 0 ? ds->FindField(dbImage->DataField()) : nullptr;
        QPixmap picture;
        if (f && f->DataType() == TFieldType::Blob && picture.loadFromData(f->Value().ToBlob())) {
            // AutoHeight comes before Stretch, because BandHeight has reserved exactly the
            // picture's natural height.
            if (dbImage->AutoHeight()) p.drawPixmap(QPointF(box.left(), box.top()), picture);
            else if (dbImage->Stretch()) p.drawPixmap(box, picture, picture.rect());
            else p.drawPixmap(box.topLeft(), picture);
        }
    } else if (auto* bar = qobject_cast<TkxQRDBBarcode*>(&control)) {
        if (bar->isEnabled()) PaintBarcode(p, box, bar->BarType(), ControlText(*bar));
    } else if (auto* rich = qobject_cast<TkxQRDBRichText*>(&control)) {
        const QString text = ControlText(*rich);
        QTextDocument doc;
        doc.setDefaultFont(font);
        // Text that looks like HTML is laid out as such, the rest as plain text. The rectangle
        // passed to drawContents clips what runs below the box.
        if (Qt::mightBeRichText(text)) doc.setHtml(text);
        else doc.setPlainText(text);
        doc.setTextWidth(box.width());
        p.translate(box.topLeft());
        doc.drawContents(&p, QRectF(0, 0, box.width(), box.height()));
    } else if (qobject_cast<TkxQRRotateLabel*>(&control) || qobject_cast<TkxQRDBRotateText*>(&control)) {
        const int angle = qobject_cast<TkxQRRotateLabel*>(&control) ? qobject_cast<TkxQRRotateLabel*>(&control)->Angle()
                                                                     : qobject_cast<TkxQRDBRotateText*>(&control)->Angle();
        const QString text = ControlText(control);
        // The origin moves to the centre of the box, so the text turns around its middle. QPainter
        // turns clockwise for positive angles, so the minus makes Angle count the other way.
        p.translate(box.center());
        p.rotate(-angle);
        p.drawText(QRectF(-box.width(), -box.height(), 2 * box.width(), 2 * box.height()), Qt::AlignCenter, text);
    } else if (auto* t = qobject_cast<TkxQRCustomText*>(&control)) {
        const QString text = ControlText(control);
        // The print event may have set the control's font for this record.
        p.setFont(pageFont());
        int align = t->Alignment() == TkxQRCustomText::taRightJustify ? Qt::AlignRight
                  : t->Alignment() == TkxQRCustomText::taCenter       ? Qt::AlignHCenter
                                                                      : Qt::AlignLeft;
        align |= Qt::AlignTop;
        if (t->WordWrap() || text.contains(u'\n')) align |= Qt::TextWordWrap;
        QRectF r = box;
        // An AutoSize text grows to the right (or left when right-aligned).
        if (t->AutoSize() && !t->WordWrap()) {
            // Two pixels are added against rounding. A box from 50 to 100 with a right-aligned
            // text 80 wide needs 82, so its left edge moves to 18 and the right one stays.
            const double w = p.fontMetrics().horizontalAdvance(text) + 2;
            if (w > r.width()) {
                if (t->Alignment() == TkxQRCustomText::taRightJustify) r.setLeft(r.right() - w);
                else r.setWidth(w);
            }
        }
        p.drawText(r, align, text);
    }
    p.restore();
}

// Opens a page and prints its headers. The number goes up first, so that OnStartPage and the
// header expressions already see the new page.
void TkxQRPrinter::StartPage(TState& state)
{
    ++m_pageNumber;
    if (OnStartPage) OnStartPage();
    state.Picture = std::make_unique<QPicture>();
    state.Painter = std::make_unique<QPainter>(state.Picture.get());
    // The picture spans the whole page, so that it is placed as drawn.
    state.Painter->setPen(Qt::NoPen);
    state.Painter->setBrush(Qt::NoBrush);
    state.Painter->drawRect(QRectF(QPointF(0, 0), state.PagePixels));
    state.InPage = true;
    const TkxQuickReport::TPage& page = m_report.Page();
    // Margins are in millimetres, 25.4 to the inch: 10 mm are 37.8 pixels. Y and Bottom must both
    // be set before the first band prints, since PrintBand reads them.
    state.Y = page.TopMargin / 25.4 * 96;
    double footer = 0;
    // The footer heights are taken off the page now, so that the body bands break before reaching
    // that space.
    for (TkxQRCustomBand* b : state.PageFooters) footer += BandHeight(*b);
    state.Bottom = state.PagePixels.height() - page.BottomMargin / 25.4 * 96 - footer;
    // Headers may not break the page: a break would call StartPage again from inside itself.
    for (TkxQRCustomBand* b : state.PageHeaders) PrintBand(b, state, false);
    // The title prints on the first page between the page header and the
    // column header.
    if (m_pageNumber == 1)
        for (TkxQRCustomBand* b : state.Titles) PrintBand(b, state);
    for (TkxQRCustomBand* b : state.ColumnHeaders) PrintBand(b, state, false);
    // Taken after the headers and the title, so that PrintBand can tell whether the body of this
    // page is still empty.
    state.BodyTop = state.Y;
}

void TkxQRPrinter::EndPage(TState& state)
{
    if (!state.InPage) return;
    // Jumps to the space kept free by StartPage, so the footers sit at the foot of the page even
    // when the body is short.
    state.Y = state.Bottom;
    for (TkxQRCustomBand* b : state.PageFooters) PrintBand(b, state, false);
    // The recording is complete only once the painter has ended, so this comes before the picture
    // is handed over.
    state.Painter->end();
    const QSizeF mm = m_report.PageSizeMM();
    // Pages are measured in points, 72 to the inch: a width of 210 mm becomes 595.3.
    state.Pages->AddPage(*state.Picture, QSizeF(mm.width() / 25.4 * 72, mm.height() / 25.4 * 72));
    state.Painter.reset();
    state.Picture.reset();
    state.InPage = false;
}

// Prints a band, then its child bands, which may have children of their own. A null band is
// ignored. With mayBreak false, as for headers and footers, it stays on the current page whatever
// its height.
void TkxQRPrinter::PrintBand(TkxQRCustomBand* band, TState& state, bool mayBreak)
{
    if (!band) return;
    const double h = BandHeight(*band);
    if (auto* own = qobject_cast<TkxQRBand*>(band);
        mayBreak && own && own->ForceNewPage() && state.InPage && state.Y > state.BodyTop + 0.01) {
        // A band that asks for a new page gets one only if something has printed below the
        // headers, which avoids a page with nothing but headers. The 0.01 absorbs rounding in the
        // sums of heights.
        EndPage(state);
        StartPage(state);
    }
    if (mayBreak && state.Y + h > state.Bottom + 0.01 && state.Y > m_report.Page().TopMargin / 25.4 * 96 + 0.01) {
        // With Y at 900, a band 150 high and Bottom at 1000, the band would end at 1050 and moves
        // to a new page. This is tested once, not in a loop, so a band taller than the body prints
        // there and runs past Bottom instead of breaking forever.
        EndPage(state);
        StartPage(state);
    }
    const QPointF origin(state.Left, state.Y);
    for (QObject* o : band->children()) {
        auto* control = qobject_cast<QWidget*>(o);
        if (!control || qobject_cast<TkxQRCustomBand*>(control)) continue;
        // Qt also reports a child widget as hidden when it was never shown, as in a report that
        // has not been on screen. The second test limits the skip to controls hidden or shown by
        // an explicit call.
        if (control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        PaintControl(*state.Painter, *control, origin);
    }
    state.Y += h;
    // The sums of the band have printed: they start again.
    for (QObject* o : band->children())
        if (auto* expr = qobject_cast<TkxQRExpr*>(o); expr && m_sums.count(expr)) m_sums[expr] = Money();
    // The child bands.
    for (QObject* o : m_report.children())
        if (auto* child = qobject_cast<TkxQRChildBand*>(o); child && child->ParentBand() == band)
            if (ChildBandPrints(*child)) PrintBand(child, state, mayBreak);
}

// Adds the current record of the source to the totals. For the main data set it takes the sums
// that do not name a sub-detail's data set; for a sub-detail, just those that name it. So with a
// sub-detail over Lineas, SUM(Lineas.Importe) grows once per line and SUM(Total) once per main
// record, and neither is counted twice.
void TkxQRPrinter::Accumulate(TDataSet* source)
{
    QList<TDataSet*> subDetails;
    for (TkxQRCustomBand* b : m_report.Bands())
        if (auto* sub = qobject_cast<TkxQRSubDetail*>(b); sub && sub->DataSet()) subDetails << sub->DataSet();
    const TkxQRExprContext context = Context();
    for (auto& [expr, sum] : m_sums) {
        const QString inner = SumPattern().match(expr->Expression()).captured(1).trimmed();
        const int dot = inner.indexOf(u'.');
        TDataSet* named = dot > 0 ? DataSetNamed(context, inner.left(dot)) : nullptr;
        const bool ofSubDetail = named && subDetails.contains(named);
        if (source == DataSet ? ofSubDetail : named != source) continue;
        const Variant v = Evaluate(inner);
        // Texts and nulls add nothing, so a record without an amount leaves the total as it was.
        if (v.Type() == TVarType::Int || v.Type() == TVarType::Double || v.Type() == TVarType::Money)
            sum += v.Type() == TVarType::Money ? v.ToMoney()
                 : v.Type() == TVarType::Int   ? Money::FromInt(v.ToInt64())
                                               : Money::FromDouble(v.ToDouble());
    }
}

// Runs the whole report and returns its page count. Pages, page number and totals start afresh, so
// the same object can be run again.
int TkxQRPrinter::Prepare(TkxPreparedPages& pages)
{
    pages.Clear();
    pages.SetResolution(96);
    m_pageNumber = 0;
    m_sums.clear();
    // All sums are registered before any record is read, because Accumulate and the reset in
    // PrintBand deal only with the entries already in the map.
    for (TkxQRExpr* expr : m_report.findChildren<TkxQRExpr*>())
        if (SumPattern().match(expr->Expression()).hasMatch()) m_sums[expr] = Money();

    TState state;
    state.Pages = &pages;
    const QSizeF mm = m_report.PageSizeMM();
    // A sheet of 210 by 297 mm becomes about 794 by 1123 pixels.
    state.PagePixels = QSizeF(mm.width() / 25.4 * 96, mm.height() / 25.4 * 96);
    state.Left = m_report.Page().LeftMargin / 25.4 * 96;

    QList<TkxQRCustomBand*> details, summaries;
    QList<TkxQRGroup*> groups;
    QList<TkxQRSubDetail*> subDetails;
    for (TkxQRCustomBand* b : m_report.Bands()) {
        if (b->isHidden() && b->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        switch (b->Kind()) {
        case TkxQRCustomBand::rbPageHeader: state.PageHeaders << b; break;
        case TkxQRCustomBand::rbColumnHeader: state.ColumnHeaders << b; break;
        case TkxQRCustomBand::rbPageFooter: state.PageFooters << b; break;
        case TkxQRCustomBand::rbTitle: state.Titles << b; break;
        case TkxQRCustomBand::rbDetail: details << b; break;
        case TkxQRCustomBand::rbSummary: summaries << b; break;
        case TkxQRCustomBand::rbGroupHeader:
            // The order of the bands gives the group levels: the first one found is the outermost.
            if (auto* g = qobject_cast<TkxQRGroup*>(b)) groups << g;
            break;
        case TkxQRCustomBand::rbSubDetail:
            if (auto* s = qobject_cast<TkxQRSubDetail*>(b)) subDetails << s;
            break;
        default: break; // group footers print with their group; child bands after their band
        }
    }

    // With a need-data handler, whether there is a first record is known
    // before the first page starts.
    bool more = OnNeedData ? OnNeedData() : false;
    StartPage(state);

    // The values of the group expressions as text, outermost first. A group changes when its text
    // differs from that of the record before.
    const auto groupValues = [&] {
        QStringList values;
        for (TkxQRGroup* g : groups) values << Evaluate(g->Expression()).ToString();
        return values;
    };
    // Closes the groups from the innermost out to the given level: with three groups and level 1,
    // the footers of 2 and then 1 print, and group 0 stays open.
    const auto printFooters = [&](int fromLevel) {
        for (int i = static_cast<int>(groups.size()) - 1; i >= fromLevel; --i)
            if (groups[i]->FooterBand()) PrintBand(groups[i]->FooterBand(), state);
    };
    // Each record is added to the totals before its bands print, so a sum in a detail band already
    // includes it. Every active sub-detail is then walked from its first row to its last for this
    // one record.
    const auto printRecord = [&] {
        Accumulate(DataSet);
        for (TkxQRCustomBand* b : details) PrintBand(b, state);
        for (TkxQRSubDetail* sub : subDetails) {
            TDataSet* ds = sub->DataSet();
            if (!ds || !ds->Active()) continue;
            for (ds->First(); !ds->Eof(); ds->Next()) {
                Accumulate(ds);
                PrintBand(sub, state);
            }
        }
    };

    if (OnNeedData) {
        QStringList current;
        bool first = true;
        // The handler both moves to the next record and tells whether there is one, so it is
        // called exactly once for each round.
        while (more) {
            const QStringList values = groupValues();
            // Starts at the number of groups, meaning no change, or at 0 for the first record so
            // that every header prints. With groups country and city, going from ES/Madrid to
            // ES/Bilbao gives level 1 and reopens the city only. A change of country gives level 0
            // and reopens both, even if the city text is the same.
            int level = first ? 0 : static_cast<int>(groups.size());
            for (int i = 0; !first && i < values.size(); ++i)
                if (values[i] != current[i]) {
                    level = i;
                    break;
                }
            // Runs before printRecord adds the new record, so the sums in these footers cover just
            // the group that ends.
            if (!first) printFooters(level);
            for (int i = level; i < groups.size(); ++i) PrintBand(groups[i], state);
            current = values;
            first = false;
            printRecord();
            more = OnNeedData();
        }
        // Closes all groups still open after the last record. Without any record no header has
        // printed, so no footer does either.
        if (!first) printFooters(0);
    } else if (DataSet && DataSet->Active()) {
        QStringList current;
        bool first = true;
        // The loop has no step of its own, because the body moves the data set to look ahead.
        for (DataSet->First(); !DataSet->Eof();) {
            const QStringList values = groupValues();
            int level = first ? 0 : static_cast<int>(groups.size());
            for (int i = 0; !first && i < values.size(); ++i)
                if (values[i] != current[i]) {
                    level = i;
                    break;
                }
            for (int i = level; i < groups.size(); ++i) PrintBand(groups[i], state);
            current = values;
            first = false;
            printRecord();
            // A group ends before the next record that changes it: its
            // footer prints with the last record of the group current.
            DataSet->Next();
            // The groups left open by the last record are closed after the loop.
            if (DataSet->Eof()) break;
            const QStringList next = groupValues();
            int changed = -1;
            for (int i = 0; i < next.size(); ++i)
                if (next[i] != current[i]) {
                    changed = i;
                    break;
                }
            if (changed >= 0) {
                // Steps back so that the footers read the last record of the group, then returns
                // to the one already found. Both moves are needed: without the second, the same
                // record would print again and the loop would not advance.
                DataSet->Prior();
                printFooters(changed);
                DataSet->Next();
            }
        }
        if (!first) {
            // The data set stands past its end here, so the last record is made current again for
            // the closing footers.
            if (DataSet->RecordCount() > 0) DataSet->Last();
            printFooters(0);
        }
    } else {
        // Without a handler or an active data set the detail bands print once, which serves
        // reports of fixed text and expressions.
        printRecord();
    }
    // Summaries follow the last group footers and may still start a new page. A page was opened
    // before the records, so even a report without data yields at least one.
    for (TkxQRCustomBand* b : summaries) PrintBand(b, state);
    EndPage(state);
    return pages.PageCount();
}

void PrintPreparedPages(const TkxPreparedPages& pages, QPrinter& printer) { pages.PaintPages(printer); }

int ExportReportToPDF(const QString& fileName, TkxQRPrinter& report, TkxPreparedPages& pages)
{
    // Prepare empties the pages it is given before filling them, so earlier content is lost. They
    // stay filled after the export, and the caller can go on to show or print the same pages.
    const int count = report.Prepare(pages);
    ExportPagesToPDF(fileName, &pages);
    return count;
}
