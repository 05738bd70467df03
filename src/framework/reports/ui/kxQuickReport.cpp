/*
 * Sizes, lays out and paints a banded report on the design surface, and registers its classes and
 * special properties for stored designs. The report turns page measurements in millimetres into
 * pixels, sizes itself and stacks its bands; a band whose size, position, kind or parent band
 * changes asks the report to stack again, and a flag in the report stops that from recursing.
 * Printed controls share a paint routine fed by two virtual methods, which rotated texts, shapes
 * and pictures replace with their own. The registered accessors at the end convert stored values
 * and apply them through setters or a repaint.
 */
#include "framework/reports/ui/kxQuickReport.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/reports/ui/kxDesignReport.h"

#include <QChildEvent>
#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using V = TkxTextValue;

// ---------------------------------------------------------------------------
// Print event and data binding

QString TkxQRPrintTextSource::DoPrint(QString text)
{
    // This class is not a QObject, so the cross-cast finds the control it is mixed into and passes
    // that as sender. The handler edits the local copy of text, which is then returned; without a
    // handler the text comes back as it was.
    if (OnPrint) OnPrint(dynamic_cast<QObject*>(this), text);
    return text;
}

// The pointer is held as a QPointer to QObject, which turns null when the data set is destroyed,
// so a deleted data set reads as none.
TDataSet* TkxQRDataBinding::DataSet() const { return dynamic_cast<TDataSet*>(m_dataSet.data()); }

void TkxQRDataBinding::SetDataSet(TDataSet* dataSet)
{
    // DataSetName is left as it was; RecordDataSetName has to be called to bring it in line with
    // the new data set.
    m_dataSet = dataSet;
    // The binding is no widget itself, so the cast looks for the control around it. The repaint is
    // needed because some captions show the data set's name.
    if (auto* self = dynamic_cast<QWidget*>(this)) self->update();
}

QObject* TkxQRDataBinding::DataSetObject() const { return m_dataSet.data(); }

// Anything but a data set leaves the component without one.
void TkxQRDataBinding::SetDataSetObject(QObject* dataSet) { SetDataSet(dynamic_cast<TDataSet*>(dataSet)); }

void TkxQRDataBinding::RecordDataSetName()
{
    // With no data set the old name stays, so a reference that could not be resolved keeps its
    // name for a later attempt.
    if (TDataSet* ds = DataSet()) m_dataSetName = ComponentName(ds);
}

TDataSet* FindReportDataSet(const QObject* from, const QString& name)
{
    if (name.isEmpty()) return nullptr;
    const QObject* root = from;
    // Climbs from the component to its outermost owner. A report host met on the way is asked
    // first, the nearest one before those further out, so its data sets win over a component of
    // the same name; root ends up as the topmost object.
    for (const QObject* o = from; o; o = o->parent()) {
        if (const auto* host = qobject_cast<const TkxDesignReport*>(o))
            for (TDataSet* ds : host->InsertedDataSets())
                if (ComponentName(ds).compare(name, Qt::CaseInsensitive) == 0 ||
                    ds->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    return ds;
        root = o;
    }
    // findChildren returns descendants without the object itself, so root is added by hand, ahead
    // of them.
    QList<QObject*> candidates{const_cast<QObject*>(root)};
    candidates += root->findChildren<QObject*>();
    for (QObject* candidate : candidates) {
        auto* ds = dynamic_cast<TDataSet*>(candidate);
        if (ds && (ComponentName(ds).compare(name, Qt::CaseInsensitive) == 0 ||
                   ds->objectName().compare(name, Qt::CaseInsensitive) == 0))
            return ds;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The report

namespace {

struct TPaper {
    TkxQuickReport::TPaperSize size;
    double width, length; // millimetres, portrait
};
// Custom has no entry here, which is how PageSizeMM knows to keep the page's own Width and Length.
// A new named paper size needs a row, or it would be treated as custom too.
constexpr TPaper kPapers[] = {{TkxQuickReport::A4, 210, 297},
                              {TkxQuickReport::A3, 297, 420},
                              {TkxQuickReport::A5, 148, 210},
                              {TkxQuickReport::Letter, 215.9, 279.4},
                              {TkxQuickReport::Legal, 215.9, 355.6}};

// Order in which the kinds of band print.
int BandRank(TkxQRCustomBand::TBandType type)
{
    // The ranks differ from the order of the enum: rbTitle is declared before rbPageHeader but
    // ranks after it. Changing a rank moves the bands on the design as well, since ArrangeBands
    // follows the same order.
    switch (type) {
    case TkxQRCustomBand::rbPageHeader: return 0;
    case TkxQRCustomBand::rbTitle: return 1;
    case TkxQRCustomBand::rbColumnHeader: return 2;
    case TkxQRCustomBand::rbGroupHeader: return 3;
    case TkxQRCustomBand::rbDetail: return 4;
    case TkxQRCustomBand::rbSubDetail: return 5;
    case TkxQRCustomBand::rbGroupFooter: return 6;
    case TkxQRCustomBand::rbSummary: return 7;
    case TkxQRCustomBand::rbPageFooter: return 8;
    case TkxQRCustomBand::rbOverlay: return 9;
    // Bands takes child bands out before it sorts, so this rank does not decide where they go;
    // their parent band does.
    case TkxQRCustomBand::rbChild: return 10;
    }
    return 10;
}

} // namespace

TkxQuickReport::TkxQuickReport(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    // Gives the report its page size from the start: A4 at zoom 100 is 794 by 1123 pixels.
    FitPage();
}

void TkxQuickReport::SetZoom(int zoom)
{
    // Zoom is a percentage, and values outside 10 to 400 are pulled to the nearer limit rather
    // than refused.
    m_zoom = std::clamp(zoom, 10, 400);
    FitPage();
}

void TkxQuickReport::SetPage(const TPage& page)
{
    m_page = page;
    FitPage();
}

QSizeF TkxQuickReport::PageSizeMM() const
{
    // Starts from the custom size and replaces it when the paper is one of the named sizes, so
    // Width and Length have no effect while, say, A4 is chosen.
    QSizeF size(m_page.Width, m_page.Length);
    for (const TPaper& p : kPapers)
        if (p.size == m_page.PaperSize) size = QSizeF(p.width, p.length);
    // Sizes are kept in portrait form and swapped here, custom ones included: A4 in landscape
    // gives 297 by 210.
    return m_page.Orientation == poLandscape ? size.transposed() : size;
}

// Based on 96 pixels to the inch and rounded to the nearest pixel: 10 mm is 37.8, so 38 pixels at
// zoom 100, and 18.9, so 19, at zoom 50.
int TkxQuickReport::ToPixels(double mm) const { return static_cast<int>(std::lround(mm / 25.4 * 96 * m_zoom / 100)); }

void TkxQuickReport::FitPage()
{
    const QSizeF mm = PageSizeMM();
    // The resize must come first, because ArrangeBands works out the band width from the report's
    // current width. The bands are then arranged in any case, as margins can change while the page
    // size stays the same.
    resize(ToPixels(mm.width()), ToPixels(mm.height()));
    ArrangeBands();
}

QList<TkxQRCustomBand*> TkxQuickReport::Bands() const
{
    QList<TkxQRCustomBand*> all;
    // Looks at direct children only; a band nested inside another widget is not part of the
    // report's order.
    for (QObject* o : children())
        if (auto* band = qobject_cast<TkxQRCustomBand*>(o)) all << band;
    QList<TkxQRCustomBand*> ordered;
    QList<TkxQRCustomBand*> main;
    for (TkxQRCustomBand* b : all)
        if (b->Kind() != TkxQRCustomBand::rbChild) main << b;
    // The sort is stable, so bands of equal rank, such as two detail bands, keep their order among
    // the report's children.
    std::stable_sort(main.begin(), main.end(),
                     [](TkxQRCustomBand* a, TkxQRCustomBand* b) { return BandRank(a->Kind()) < BandRank(b->Kind()); });
    // Each band, then the chain of child bands that follow it.
    std::function<void(TkxQRCustomBand*)> add = [&](TkxQRCustomBand* band) {
        // Adds the band before looking for its children, then goes down each chain in full. With
        // C1 belonging to title T and C2 to C1, the result is T, C1, C2, ahead of a second child
        // of T that comes later among the children.
        ordered << band;
        for (TkxQRCustomBand* b : all)
            if (auto* child = qobject_cast<TkxQRChildBand*>(b); child && child->ParentBand() == band && !ordered.contains(b))
                add(child);
    };
    for (TkxQRCustomBand* b : main) add(b);
    // Picks up child bands that no main band leads to: those without a parent band, with one
    // outside this report, or whose parent bands form a ring. Thus each band of the report appears
    // exactly once.
    for (TkxQRCustomBand* b : all)
        if (!ordered.contains(b)) ordered << b; // child bands of no band
    return ordered;
}

void TkxQuickReport::ArrangeBands()
{
    // setGeometry below can raise move and resize events in the bands, and their handlers call
    // back into this method. The flag makes those nested calls return at once instead of
    // recursing.
    if (m_arranging) return;
    m_arranging = true;
    const int left = ToPixels(m_page.LeftMargin);
    // Keeps bands at least 10 pixels wide when the margins take up nearly the whole page.
    const int bandWidth = std::max(10, width() - left - ToPixels(m_page.RightMargin));
    int y = ToPixels(m_page.TopMargin);
    for (TkxQRCustomBand* band : Bands()) {
        // A widget that has not been shown yet also counts as hidden, so the second test limits
        // the skip to bands hidden by an explicit call. Bands still waiting for their first show
        // get their place.
        if (band->isHidden() && band->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        // A band decides its own height only; left, top and width are set here. At zoom 100 with a
        // 10 mm top margin the first band starts at 38, and if it is 40 high the next starts at
        // 78.
        band->setGeometry(left, y, bandWidth, band->height());
        y += band->height();
    }
    m_arranging = false;
}

bool TkxQuickReport::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    // ChildAdded would be too early: the child may still be under construction, so the cast to a
    // band in Bands would fail. By ChildPolished its class is complete. Removal closes the gap a
    // band leaves.
    if (event->type() == QEvent::ChildRemoved || event->type() == QEvent::ChildPolished) ArrangeBands();
    return result;
}

void TkxQuickReport::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The constructor turns automatic background filling off, so the white paper is painted here.
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DotLine));
    // The dotted frame marks the printable area. A one pixel outline extends one pixel past the
    // rectangle's width and height, hence the -1 on both.
    p.drawRect(QRect(ToPixels(m_page.LeftMargin), ToPixels(m_page.TopMargin),
                     width() - ToPixels(m_page.LeftMargin) - ToPixels(m_page.RightMargin) - 1,
                     height() - ToPixels(m_page.TopMargin) - ToPixels(m_page.BottomMargin) - 1));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------
// Bands

TkxQRCustomBand::TkxQRCustomBand(QWidget* parent) : QWidget(parent) { resize(100, 40); }

namespace {

QString BandTypeName(TkxQRCustomBand::TBandType type)
{
    // Yields the enum key as written in the code, for example "rbDetail".
    return QString::fromLatin1(QMetaEnum::fromType<TkxQRCustomBand::TBandType>().valueToKey(type));
}

void RearrangeParent(QWidget* band)
{
    // Does nothing for a band whose parent is not a report, including one without a parent.
    if (auto* report = qobject_cast<TkxQuickReport*>(band->parentWidget())) report->ArrangeBands();
}

} // namespace

QString TkxQRCustomBand::DesignCaption() const { return BandTypeName(Kind()); }

void TkxQRCustomBand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setPointSize(7);
    p.setFont(f);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(rect().adjusted(2, 0, -2, -1), Qt::AlignLeft | Qt::AlignBottom, DesignCaption());
}

void TkxQRCustomBand::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new height shifts the bands below it, and a new width is set back to the printable width.
    RearrangeParent(this);
}

void TkxQRCustomBand::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Position follows from the print order, so a band dragged elsewhere returns to its place in
    // the stack.
    RearrangeParent(this);
}

TkxQRBand::TkxQRBand(QWidget* parent) : TkxQRCustomBand(parent) {}

void TkxQRBand::SetBandType(TBandType type)
{
    m_type = type;
    // The kind decides the band's rank, so a new kind can move it past other bands.
    RearrangeParent(this);
    update();
}

TkxQRChildBand::TkxQRChildBand(QWidget* parent) : TkxQRCustomBand(parent) {}

void TkxQRChildBand::SetParentBand(TkxQRCustomBand* band)
{
    // Held as a QPointer: when the parent band is destroyed this becomes null, and Bands then
    // lists this one among the child bands of no band.
    m_parentBand = band;
    RearrangeParent(this);
}

QString TkxQRChildBand::DesignCaption() const
{
    // Gives, for example, "rbChild (Title1)", or plain "rbChild" without a parent band.
    return m_parentBand ? BandTypeName(Kind()) + QStringLiteral(" (") + m_parentBand->objectName() + u')'
                        : BandTypeName(Kind());
}

TkxQRSubDetail::TkxQRSubDetail(QWidget* parent) : TkxQRCustomBand(parent) {}

QString TkxQRSubDetail::DesignCaption() const
{
    // Prefers the name of the bound data set and falls back on the stored DataSetName, so a band
    // not bound yet still shows which data it expects.
    const QString name = DataSet() ? ComponentName(DataSet()) : DataSetName();
    return name.isEmpty() ? BandTypeName(Kind()) : BandTypeName(Kind()) + QStringLiteral(": ") + name;
}

TkxQRGroup::TkxQRGroup(QWidget* parent) : TkxQRCustomBand(parent) {}

void TkxQRGroup::SetExpression(const QString& expression)
{
    m_expression = expression;
    update();
}

QString TkxQRGroup::DesignCaption() const
{
    return m_expression.isEmpty() ? BandTypeName(Kind()) : BandTypeName(Kind()) + QStringLiteral(": ") + m_expression;
}

// ---------------------------------------------------------------------------
// Printed controls

TkxQRPrintable::TkxQRPrintable(QWidget* parent) : QWidget(parent) { resize(65, 17); }

Qt::Alignment TkxQRPrintable::QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignCenter;
    case taLeftJustify: break;
    }
    // Left alignment is also the result for a value outside the enum.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void TkxQRPrintable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    // Both the alignment and the caption come from virtual methods, so most controls change what
    // they show by overriding those and leave the painting alone.
    p.drawText(rect().adjusted(1, 0, -1, 0), PaintAlignment(), DesignCaption());
}

TkxQRCustomText::TkxQRCustomText(QWidget* parent) : TkxQRPrintable(parent) {}

void TkxQRCustomText::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void TkxQRCustomText::SetWordWrap(bool value)
{
    m_wordWrap = value;
    update();
}

int TkxQRCustomText::PaintAlignment() const
{
    // Built as an int because drawText takes alignment and text flags such as TextWordWrap
    // combined in one value.
    int a = static_cast<int>(QtAlignment(m_alignment));
    if (m_wordWrap) a |= Qt::TextWordWrap;
    return a;
}

TkxQRLabel::TkxQRLabel(QWidget* parent) : TkxQRCustomText(parent) {}

void TkxQRLabel::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

TkxQRDBText::TkxQRDBText(QWidget* parent) : TkxQRCustomText(parent) {}

void TkxQRDBText::SetDataField(const QString& field)
{
    m_dataField = field;
    update();
}

// Starts 72 wide and without AutoSize.
TkxQRExpr::TkxQRExpr(QWidget* parent) : TkxQRCustomText(parent)
{
    // The base class starts with AutoSize on, so it has to be switched off here.
    SetAutoSize(false);
    resize(72, height());
}

void TkxQRExpr::SetExpression(const QString& expression)
{
    m_expression = expression;
    update();
}

TkxQRExprMemo::TkxQRExprMemo(QWidget* parent) : TkxQRCustomText(parent) { SetAutoSize(false); }

void TkxQRExprMemo::SetLines(const QStringList& lines)
{
    m_lines = lines;
    update();
}

namespace {

// Shared by the two rotated texts. The text is centred whatever the control's Alignment and
// WordWrap say, since PaintAlignment is not consulted.
void PaintRotated(QWidget* w, const QString& text, int angle)
{
    QPainter p(w);
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
    p.drawRect(w->rect().adjusted(0, 0, -1, -1));
    p.setPen(w->palette().color(QPalette::WindowText));
    // Moves the origin to the middle of the control, so that the rotation turns the text about its
    // centre and not about the top left corner.
    p.translate(w->rect().center());
    // QPainter turns clockwise for positive angles; the minus sign makes a positive Angle turn the
    // text counterclockwise, so 90 reads from bottom to top.
    p.rotate(-angle);
    // Centred on the moved origin and twice the control's size: for 65 by 17 it runs from -65 to
    // 65 and from -17 to 17. AlignCenter then puts the middle of the text on the point of
    // rotation.
    const QRect box(-w->width(), -w->height(), 2 * w->width(), 2 * w->height());
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

TkxQRRotateLabel::TkxQRRotateLabel(QWidget* parent) : TkxQRCustomText(parent) {}

void TkxQRRotateLabel::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TkxQRRotateLabel::SetAngle(int angle)
{
    // Any number of degrees is accepted; values 360 apart look the same.
    m_angle = angle;
    update();
}

void TkxQRRotateLabel::paintEvent(QPaintEvent*) { PaintRotated(this, DesignCaption(), m_angle); }

TkxQRDBRotateText::TkxQRDBRotateText(QWidget* parent) : TkxQRCustomText(parent) {}

void TkxQRDBRotateText::SetDataField(const QString& field)
{
    m_dataField = field;
    update();
}

void TkxQRDBRotateText::SetAngle(int angle)
{
    m_angle = angle;
    update();
}

void TkxQRDBRotateText::paintEvent(QPaintEvent*) { PaintRotated(this, DesignCaption(), m_angle); }

TkxQRDBRichText::TkxQRDBRichText(QWidget* parent) : TkxQRPrintable(parent) { resize(100, 50); }

void TkxQRDBRichText::SetDataField(const QString& field)
{
    m_dataField = field;
    update();
}

TkxQRShape::TkxQRShape(QWidget* parent) : TkxQRPrintable(parent) { resize(65, 65); }

void TkxQRShape::SetShape(TShapeType shape)
{
    m_shape = shape;
    update();
}

void TkxQRShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // fromRgb ignores the alpha bits, so a plain 0xRRGGBB value gives an opaque colour. A pen
    // width of 0 still draws a line one pixel wide.
    p.setPen(QPen(QColor::fromRgb(PenColor), PenWidth));
    p.setBrush(QColor::fromRgb(BrushColor));
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // The brush fills the rectangle and the circle; the other shapes are bare lines and show the
    // pen alone.
    switch (m_shape) {
    case qrsRectangle: p.drawRect(r); break;
    case qrsCircle: p.drawEllipse(r); break;
    case qrsVertLine: p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom()); break;
    case qrsHorLine: p.drawLine(r.left(), r.center().y(), r.right(), r.center().y()); break;
    case qrsTopAndBottom:
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        break;
    case qrsRightAndLeft:
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topRight(), r.bottomRight());
        break;
    }
}

TkxQRImage::TkxQRImage(QWidget* parent) : TkxQRPrintable(parent) { resize(105, 105); }

void TkxQRImage::SetPicture(const QByteArray& picture)
{
    m_picture = picture;
    update();
}

void TkxQRImage::SetStretch(bool value)
{
    m_stretch = value;
    update();
}

void TkxQRImage::SetCenter(bool value)
{
    m_center = value;
    update();
}

void TkxQRImage::paintEvent(QPaintEvent* event)
{
    QPixmap picture;
    // With no picture, or with bytes that Qt cannot decode, the control falls back on the ordinary
    // dotted frame and caption, so it stays visible in the designer.
    if (m_picture.isEmpty() || !picture.loadFromData(m_picture)) return TkxQRPrintable::paintEvent(event);
    QPainter p(this);
    if (m_stretch) {
        // Fills the control without keeping the picture's proportions, and takes precedence over
        // Center.
        p.drawPixmap(rect(), picture);
        return;
    }
    QPoint at;
    // A picture larger than the control gets a negative offset, so its middle shows: 205 wide in a
    // control of 105 starts at -50. Without Center it starts at the top left corner.
    if (m_center) at = QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    p.drawPixmap(at, picture);
}

TkxQRDBImage::TkxQRDBImage(QWidget* parent) : TkxQRPrintable(parent) { resize(105, 105); }

void TkxQRDBImage::SetDataField(const QString& field)
{
    m_dataField = field;
    update();
}

QString TkxQRDBImage::DesignCaption() const
{
    // As in the sub-detail band, the bound data set's name comes first and the stored one stands
    // in for it.
    const QString name = DataSet() ? ComponentName(DataSet()) : DataSetName();
    return u'(' + name + u'.' + m_dataField + u')';
}

TkxQRDBBarcode::TkxQRDBBarcode(QWidget* parent) : TkxQRPrintable(parent) { resize(105, 40); }

void TkxQRDBBarcode::SetDataField(const QString& field)
{
    m_dataField = field;
    update();
}

void TkxQRDBBarcode::SetExpression(const QString& expression)
{
    m_expression = expression;
    update();
}

QString TkxQRDBBarcode::DesignCaption() const
{
    // An expression wins over the field. One of blanks alone counts as none, but otherwise it is
    // shown untrimmed.
    if (!m_expression.trimmed().isEmpty()) return m_expression;
    return m_dataField.isEmpty() ? objectName() : m_dataField;
}

// ---------------------------------------------------------------------------
// Registration

namespace {

template <class W> void RegisterWidgetClass()
{
    RegisterComponentClass(W::staticMetaObject, [](QObject* parent) -> QObject* {
        // A parent that is not a widget casts to null, and the component is then created without a
        // parent.
        return new W(qobject_cast<QWidget*>(parent));
    });
}

bool IsIdentifier(const QString& name)
{
    // Compiled once and reused. "Orders2" passes; "Order Lines", "2Orders" and an empty name do
    // not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// "DataSet = name": the name of the data set (when it can be written as a
// name); read once the whole text is there, among the design's data sets.
template <class W> void RegisterDataSetReference()
{
    TkxPropertyAccess access;
    access.Name = QStringLiteral("DataSet");
    access.Read = [](const QObject* o) -> std::optional<V> {
        // The static cast relies on this accessor being registered for W's own meta object, as
        // done below.
        const TDataSet* ds = static_cast<const W*>(o)->DataSet();
        const QString name = ds ? ComponentName(ds) : QString();
        // Covers two cases at once: no data set, which leaves the name empty, and a name with
        // characters an identifier cannot hold.
        if (!IsIdentifier(name)) return std::nullopt;
        return V::Identifier(name);
    };
    access.Write = [](QObject* o, const V& v) {
        if (v.kind != V::Kind::Identifier) InvalidDesignValue();
        auto* w = static_cast<W*>(o);
        // The word nil clears the data set, and so does a name that is not found. DataSetName is
        // not touched either way.
        w->SetDataSet(v.text.compare(u"nil", Qt::CaseInsensitive) == 0 ? nullptr : FindReportDataSet(w, v.text));
    };
    access.AfterLoading = true;
    RegisterComponentProperty(W::staticMetaObject, access);
}

// "DataSource = name" of older barcode designs: the data set of the data
// source of that name (at most 30 characters) among the components of the
// design becomes the barcode's. Nothing is ever written under that name.
void RegisterBarcodeDataSource()
{
    TkxPropertyAccess access;
    access.Name = QStringLiteral("DataSource");
    access.Read = [](const QObject*) -> std::optional<V> { return std::nullopt; };
    access.Write = [](QObject* o, const V& v) {
        if (v.kind != V::Kind::Identifier) InvalidDesignValue();
        // The cut applies to the stored text only, so a component whose own name is longer than 30
        // characters is not matched.
        const QString name = v.text.left(30);
        const QObject* root = o;
        while (root->parent()) root = root->parent();
        // Starts from the outermost owner, which is itself not among the candidates.
        for (QObject* candidate : root->findChildren<QObject*>())
            if (candidate->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                // The first component of that name ends the search even when it is not a data
                // source; the barcode then keeps the data set it had.
                if (auto* source = qobject_cast<TDataSource*>(candidate))
                    static_cast<TkxQRDBBarcode*>(o)->SetDataSet(source->DataSet());
                return;
            }
    };
    access.AfterLoading = true;
    RegisterComponentProperty(TkxQRDBBarcode::staticMetaObject, access);
}

// A property of the page of the report.
void RegisterPageProperty(const char* name, std::function<V(const TkxQuickReport::TPage&)> read,
                          std::function<void(TkxQuickReport::TPage&, const V&)> write)
{
    RegisterComponentProperty(
        TkxQuickReport::staticMetaObject,
        {QString::fromLatin1(name),
         [read](const QObject* o) -> std::optional<V> { return read(static_cast<const TkxQuickReport*>(o)->Page()); },
         [write](QObject* o, const V& v) {
             auto* report = static_cast<TkxQuickReport*>(o);
             // Works on a copy, so the report's page stays as it is until SetPage takes the
             // finished result and refits the page and its bands.
             TkxQuickReport::TPage page = report->Page();
             write(page, v);
             report->SetPage(page);
         }});
}

template <class E> V EnumValue(E value)
{
    return V::Identifier(QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(value)));
}

template <class E> E EnumOf(const V& v)
{
    if (v.kind != V::Kind::Identifier) InvalidDesignValue();
    const QMetaEnum e = QMetaEnum::fromType<E>();
    // Compares with the enum's key names ignoring case, so "polandscape" gives poLandscape.
    // Numbers were already refused above, as only identifiers are accepted.
    for (int i = 0; i < e.keyCount(); ++i)
        if (v.text.compare(QLatin1StringView(e.key(i)), Qt::CaseInsensitive) == 0) return static_cast<E>(e.value(i));
    InvalidDesignValue();
}

double MillimetresOf(const V& v)
{
    const auto n = v.ToNumber();
    // Accepts 0 to 10000 inclusive; text that is not a number is refused like one out of range.
    if (!n || *n < 0 || *n > 10000) InvalidDesignValue();
    return *n;
}

// Page.Orientation, Page.PaperSize, Page.Width, Page.Length and the four
// margins, in millimetres.
void RegisterPageProperties()
{
    using P = TkxQuickReport::TPage;
    RegisterPageProperty(
        "Page.Orientation", [](const P& p) { return EnumValue(p.Orientation); },
        [](P& p, const V& v) { p.Orientation = EnumOf<TkxQuickReport::TOrientation>(v); });
    RegisterPageProperty(
        "Page.PaperSize", [](const P& p) { return EnumValue(p.PaperSize); },
        [](P& p, const V& v) { p.PaperSize = EnumOf<TkxQuickReport::TPaperSize>(v); });
    // Pointers to members let one pair of functions serve all six measurements. The lambdas
    // capture the pointer by value, since this table is gone when the function returns.
    const std::pair<const char*, double P::*> sizes[] = {
        {"Page.Width", &P::Width},           {"Page.Length", &P::Length},
        {"Page.LeftMargin", &P::LeftMargin}, {"Page.TopMargin", &P::TopMargin},
        {"Page.RightMargin", &P::RightMargin}, {"Page.BottomMargin", &P::BottomMargin}};
    for (const auto& [name, member] : sizes)
        RegisterPageProperty(
            name, [member](const P& p) { return V::Float(p.*member); },
            [member](P& p, const V& v) { p.*member = MillimetresOf(v); });
}

// Pen.Color, Pen.Width and Brush.Color of a shape.
void RegisterShapeProperties()
{
    const QMetaObject& meta = TkxQRShape::staticMetaObject;
    RegisterComponentProperty(meta, {QStringLiteral("Brush.Color"),
                                     [](const QObject* o) -> std::optional<V> {
                                         return DesignColorValue(static_cast<const TkxQRShape*>(o)->BrushColor);
                                     },
                                     [](QObject* o, const V& v) {
                                         // The colours and the pen width are plain public fields
                                         // without setters, so each accessor has to ask for the
                                         // repaint itself.
                                         static_cast<TkxQRShape*>(o)->BrushColor = DesignColorOf(v);
                                         static_cast<TkxQRShape*>(o)->update();
                                     }});
    RegisterComponentProperty(meta, {QStringLiteral("Pen.Color"),
                                     [](const QObject* o) -> std::optional<V> {
                                         return DesignColorValue(static_cast<const TkxQRShape*>(o)->PenColor);
                                     },
                                     [](QObject* o, const V& v) {
                                         static_cast<TkxQRShape*>(o)->PenColor = DesignColorOf(v);
                                         static_cast<TkxQRShape*>(o)->update();
                                     }});
    RegisterComponentProperty(meta, {QStringLiteral("Pen.Width"),
                                     [](const QObject* o) -> std::optional<V> {
                                         return V::Integer(static_cast<const TkxQRShape*>(o)->PenWidth);
                                     },
                                     [](QObject* o, const V& v) {
                                         const int64_t w = DesignInteger(v);
                                         // The range is checked on the 64-bit value, before the
                                         // cast to int could cut a large number down to one that
                                         // looks valid.
                                         if (w < 0 || w > 100) InvalidDesignValue();
                                         static_cast<TkxQRShape*>(o)->PenWidth = static_cast<int>(w);
                                         static_cast<TkxQRShape*>(o)->update();
                                     }});
}

} // namespace

void RegisterReportComponentClasses()
{
    // Only classes that can be placed are listed. The shared bases are left out; TkxQRCustomBand
    // could not be created at all, as its Kind is pure virtual.
    RegisterWidgetClass<TkxQuickReport>();
    RegisterWidgetClass<TkxQRLabel>();
    RegisterWidgetClass<TkxQRDBText>();
    RegisterWidgetClass<TkxQRExpr>();
    RegisterWidgetClass<TkxQRExprMemo>();
    RegisterWidgetClass<TkxQRBand>();
    RegisterWidgetClass<TkxQRChildBand>();
    RegisterWidgetClass<TkxQRSubDetail>();
    RegisterWidgetClass<TkxQRShape>();
    RegisterWidgetClass<TkxQRImage>();
    RegisterWidgetClass<TkxQRDBImage>();
    RegisterWidgetClass<TkxQRGroup>();
    RegisterWidgetClass<TkxQRDBBarcode>();
    RegisterWidgetClass<TkxQRRotateLabel>();
    RegisterWidgetClass<TkxQRDBRotateText>();
    RegisterWidgetClass<TkxQRDBRichText>();
    // One line for each class that mixes in TkxQRDataBinding. A new data-bound class needs its own
    // here as well as its class registration above, or its DataSet reference gets no such
    // accessor.
    RegisterDataSetReference<TkxQRSubDetail>();
    RegisterDataSetReference<TkxQRDBText>();
    RegisterDataSetReference<TkxQRDBImage>();
    RegisterDataSetReference<TkxQRDBBarcode>();
    RegisterDataSetReference<TkxQRDBRotateText>();
    RegisterDataSetReference<TkxQRDBRichText>();
    RegisterBarcodeDataSource();
    RegisterPageProperties();
    RegisterShapeProperties();
}
