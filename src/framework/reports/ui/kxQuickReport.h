// The components of a banded page-report design: the report, its bands and
// the controls printed on them. Stored designs name only these classes; the
// run-time designer places them (its "Report" palette page) and the design
// text keeps their stored properties. Here they are design-time controls:
// each paints what it stands for; the printing engine reads them.
//
// Data-bound components (sub-detail band, data text, data image, data
// barcode, rotated data text, rich data text) hold their data set and, in
// DataSetName, that data set's name, so that a stored design names its data
// sets and can be bound again by name. Labels, data texts, expressions,
// rotated labels and rotated data texts have a print event (sender, var
// text) that may change their text just before it prints.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class TDataSet;

// The print event: the control and the text it is about to print.
using TkxQRPrintEvent = std::function<void(QObject* sender, QString& text)>;

// What a control with a print event adds.
class TkxQRPrintTextSource {
public:
    virtual ~TkxQRPrintTextSource() = default;
    TkxQRPrintEvent OnPrint;
    // The text as it prints: text after the print event (when assigned).
    QString DoPrint(QString text);
};

// What a data-bound component adds: its data set and that data set's name.
class TkxQRDataBinding {
public:
    virtual ~TkxQRDataBinding() = default;
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* dataSet);
    QString DataSetName() const { return m_dataSetName; }
    void SetDataSetName(const QString& name) { m_dataSetName = name; }
    // The data set as an object (the designer's value list reads it).
    QObject* DataSetObject() const;
    void SetDataSetObject(QObject* dataSet);
    // Copies the name of the data set, when one is set, into DataSetName.
    void RecordDataSetName();

private:
    QPointer<QObject> m_dataSet;
    QString m_dataSetName;
};

// ---------------------------------------------------------------------------
// The report and its bands

class TkxQRCustomBand;

class TkxQuickReport : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("DesignContainer", "True")
    Q_PROPERTY(TUnits Units READ Units WRITE SetUnits)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
public:
    enum TUnits { MM, Inches, Pixels, Characters, Native };
    Q_ENUM(TUnits)
    enum TOrientation { poPortrait, poLandscape };
    Q_ENUM(TOrientation)
    enum TPaperSize { A4, A3, A5, Letter, Legal, Custom };
    Q_ENUM(TPaperSize)

    explicit TkxQuickReport(QWidget* parent = nullptr);

    TUnits Units() const { return m_units; }
    void SetUnits(TUnits units) { m_units = units; }
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);

    // The page (sizes in millimetres).
    struct TPage {
        TOrientation Orientation = poPortrait;
        TPaperSize PaperSize = A4;
        double Width = 210, Length = 297; // of a custom paper
        double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
        bool operator==(const TPage&) const = default;
    };
    const TPage& Page() const { return m_page; }
    void SetPage(const TPage& page);
    // Width and height of the page in millimetres, as oriented.
    QSizeF PageSizeMM() const;
    // Millimetres as pixels of the design at its zoom.
    int ToPixels(double mm) const;

    // The bands, in the order they print: by kind, each child band after
    // the band it belongs to.
    QList<TkxQRCustomBand*> Bands() const;
    // Places the bands one under the other across the printable width.
    void ArrangeBands();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FitPage();
    TUnits m_units = MM;
    int m_zoom = 100;
    TPage m_page;
    bool m_arranging = false;
};

class TkxQRCustomBand : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("DesignContainer", "True")
public:
    enum TBandType {
        rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter, rbSubDetail,
        rbColumnHeader, rbOverlay, rbChild
    };
    Q_ENUM(TBandType)
    explicit TkxQRCustomBand(QWidget* parent = nullptr);
    virtual TBandType Kind() const = 0;
    // The caption the designer paints in the band.
    virtual QString DesignCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
};

class TkxQRBand : public TkxQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(TBandType BandType READ BandType WRITE SetBandType)
    Q_PROPERTY(bool ForceNewPage READ ForceNewPage WRITE SetForceNewPage)
public:
    explicit TkxQRBand(QWidget* parent = nullptr);
    TBandType BandType() const { return m_type; }
    void SetBandType(TBandType type);
    TBandType Kind() const override { return m_type; }
    // The band starts a new page whenever something else already printed
    // on the page below its headers (a detail band: one record a page).
    bool ForceNewPage() const { return m_forceNewPage; }
    void SetForceNewPage(bool value) { m_forceNewPage = value; }

private:
    TBandType m_type = rbTitle;
    bool m_forceNewPage = false;
};

// A band that prints after another (its ParentBand).
class TkxQRChildBand : public TkxQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(TkxQRCustomBand* ParentBand READ ParentBand WRITE SetParentBand)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)
public:
    explicit TkxQRChildBand(QWidget* parent = nullptr);
    TBandType Kind() const override { return rbChild; }
    TkxQRCustomBand* ParentBand() const { return m_parentBand; }
    void SetParentBand(TkxQRCustomBand* band);
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool value) { m_printIfEmpty = value; }
    QString DesignCaption() const override;

private:
    QPointer<TkxQRCustomBand> m_parentBand;
    bool m_printIfEmpty = false;
};

// A band printed once per record of its data set.
class TkxQRSubDetail : public TkxQRCustomBand, public TkxQRDataBinding {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet READ DataSetObject WRITE SetDataSetObject STORED false)
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)
public:
    explicit TkxQRSubDetail(QWidget* parent = nullptr);
    TBandType Kind() const override { return rbSubDetail; }
    QString DesignCaption() const override;
};

// A group header: a new group starts when Expression changes.
class TkxQRGroup : public TkxQRCustomBand {
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(TkxQRCustomBand* FooterBand READ FooterBand WRITE SetFooterBand)
public:
    explicit TkxQRGroup(QWidget* parent = nullptr);
    TBandType Kind() const override { return rbGroupHeader; }
    QString Expression() const { return m_expression; }
    void SetExpression(const QString& expression);
    TkxQRCustomBand* FooterBand() const { return m_footer; }
    void SetFooterBand(TkxQRCustomBand* band) { m_footer = band; }
    QString DesignCaption() const override;

private:
    QString m_expression;
    QPointer<TkxQRCustomBand> m_footer;
};

// ---------------------------------------------------------------------------
// Printed controls

class TkxQRPrintable : public QWidget {
    Q_OBJECT
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    explicit TkxQRPrintable(QWidget* parent = nullptr);
    // What the designer shows in the control.
    virtual QString DesignCaption() const { return objectName(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The text alignment of the painted caption.
    virtual int PaintAlignment() const { return Qt::AlignLeft | Qt::AlignVCenter; }
    static Qt::Alignment QtAlignment(TAlignment alignment);
};

// Alignment, AutoSize and WordWrap of the text controls.
class TkxQRCustomText : public TkxQRPrintable {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TkxQRCustomText(QWidget* parent = nullptr);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);

protected:
    int PaintAlignment() const override;

private:
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
    bool m_wordWrap = false;
};

class TkxQRLabel : public TkxQRCustomText, public TkxQRPrintTextSource {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TkxQRLabel(QWidget* parent = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QString DesignCaption() const override { return m_caption; }

private:
    QString m_caption;
};

class TkxQRDBText : public TkxQRCustomText, public TkxQRDataBinding, public TkxQRPrintTextSource {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet READ DataSetObject WRITE SetDataSetObject STORED false)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)
public:
    explicit TkxQRDBText(QWidget* parent = nullptr);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString& field);
    QString Mask() const { return m_mask; }
    void SetMask(const QString& mask) { m_mask = mask; }
    QString DesignCaption() const override { return m_dataField.isEmpty() ? objectName() : m_dataField; }

private:
    QString m_dataField;
    QString m_mask;
};

class TkxQRExpr : public TkxQRCustomText, public TkxQRPrintTextSource {
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
public:
    explicit TkxQRExpr(QWidget* parent = nullptr);
    QString Expression() const { return m_expression; }
    void SetExpression(const QString& expression);
    QString Mask() const { return m_mask; }
    void SetMask(const QString& mask) { m_mask = mask; }
    QString DesignCaption() const override { return m_expression.isEmpty() ? objectName() : m_expression; }

private:
    QString m_expression;
    QString m_mask;
};

// Several lines of text with expressions inside braces.
class TkxQRExprMemo : public TkxQRCustomText {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
public:
    explicit TkxQRExprMemo(QWidget* parent = nullptr);
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList& lines);
    QString DesignCaption() const override { return m_lines.isEmpty() ? objectName() : m_lines.join(u'\n'); }

private:
    QStringList m_lines;
};

class TkxQRRotateLabel : public TkxQRCustomText, public TkxQRPrintTextSource {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
public:
    explicit TkxQRRotateLabel(QWidget* parent = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    int Angle() const { return m_angle; }
    void SetAngle(int angle);
    QString DesignCaption() const override { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    int m_angle = 0;
};

class TkxQRDBRotateText : public TkxQRCustomText, public TkxQRDataBinding, public TkxQRPrintTextSource {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet READ DataSetObject WRITE SetDataSetObject STORED false)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(int Angle READ Angle WRITE SetAngle)
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)
public:
    explicit TkxQRDBRotateText(QWidget* parent = nullptr);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString& field);
    int Angle() const { return m_angle; }
    void SetAngle(int angle);
    QString DesignCaption() const override { return m_dataField.isEmpty() ? objectName() : m_dataField; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_dataField;
    int m_angle = 0;
};

class TkxQRDBRichText : public TkxQRPrintable, public TkxQRDataBinding {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet READ DataSetObject WRITE SetDataSetObject STORED false)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)
public:
    explicit TkxQRDBRichText(QWidget* parent = nullptr);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString& field);
    QString DesignCaption() const override { return m_dataField.isEmpty() ? objectName() : m_dataField; }

private:
    QString m_dataField;
};

// Pen.Color, Pen.Width and Brush.Color are stored through registered properties.
class TkxQRShape : public TkxQRPrintable {
    Q_OBJECT
    Q_PROPERTY(TShapeType Shape READ Shape WRITE SetShape)
public:
    enum TShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };
    Q_ENUM(TShapeType)
    explicit TkxQRShape(QWidget* parent = nullptr);
    TShapeType Shape() const { return m_shape; }
    void SetShape(TShapeType shape);
    uint32_t PenColor = 0;          // 0xRRGGBB
    int PenWidth = 1;
    uint32_t BrushColor = 0xFFFFFF; // 0xRRGGBB

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TShapeType m_shape = qrsRectangle;
};

class TkxQRImage : public TkxQRPrintable {
    Q_OBJECT
    Q_PROPERTY(QByteArray Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
public:
    explicit TkxQRImage(QWidget* parent = nullptr);
    // The picture file's bytes (PNG, JPEG, ...); empty: none.
    QByteArray Picture() const { return m_picture; }
    void SetPicture(const QByteArray& picture);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value);
    bool Center() const { return m_center; }
    void SetCenter(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray m_picture;
    bool m_stretch = false;
    bool m_center = false;
};

class TkxQRDBImage : public TkxQRPrintable, public TkxQRDataBinding {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet READ DataSetObject WRITE SetDataSetObject STORED false)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool AutoHeight READ AutoHeight WRITE SetAutoHeight)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)
public:
    explicit TkxQRDBImage(QWidget* parent = nullptr);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString& field);
    bool AutoHeight() const { return m_autoHeight; }
    void SetAutoHeight(bool value) { m_autoHeight = value; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool value) { m_stretch = value; }
    bool Center() const { return m_center; }
    void SetCenter(bool value) { m_center = value; }
    // "(" data set name "." field name ")".
    QString DesignCaption() const override;

protected:
    int PaintAlignment() const override { return Qt::AlignCenter; }

private:
    QString m_dataField;
    bool m_autoHeight = false;
    bool m_stretch = false;
    bool m_center = false;
};

// A barcode of a field or of an expression.
class TkxQRDBBarcode : public TkxQRPrintable, public TkxQRDataBinding {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet READ DataSetObject WRITE SetDataSetObject STORED false)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)
    Q_PROPERTY(TBarcodeType BarType READ BarType WRITE SetBarType)
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)
public:
    // The symbologies printed: Code 128, EAN-13 and GS1-128 (an SSCC with
    // application identifier 00: the text "00" and 18 digits, printed as
    // "(00)" and the digits).
    enum TBarcodeType { bcCode128, bcEAN13, bcGS1128 };
    Q_ENUM(TBarcodeType)
    explicit TkxQRDBBarcode(QWidget* parent = nullptr);
    TBarcodeType BarType() const { return m_barType; }
    void SetBarType(TBarcodeType type) { m_barType = type; update(); }
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString& field);
    QString Expression() const { return m_expression; }
    void SetExpression(const QString& expression);
    QString DesignCaption() const override;

protected:
    int PaintAlignment() const override { return Qt::AlignCenter; }

private:
    QString m_dataField;
    QString m_expression;
    TBarcodeType m_barType = bcCode128;
};

// The data set a stored name refers to from a component of a design: among
// the data sets a report host offers while designing, then among the
// components of the design's outermost owner (data set name or object name,
// case ignored); nullptr when none.
TDataSet* FindReportDataSet(const QObject* from, const QString& name);

// Registers the report and its components as classes of stored designs.
void RegisterReportComponentClasses();
